#pragma once
// The framework core may not reach the database layer built on it.
#include "comXML/utlOpenXML.h"
#include "common2/db/utlStdDB.h"

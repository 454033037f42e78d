#pragma once
// A header that includes only layers below its own.
#include "common2/db/utlStdDB.h"
#include "platform/vcl/Classes.h"

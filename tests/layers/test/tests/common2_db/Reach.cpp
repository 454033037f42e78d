// A test of the database layer that reaches the base forms above it.
#include "common2/db/utlStdDB.h"
#include "common/utlNEdit.h"

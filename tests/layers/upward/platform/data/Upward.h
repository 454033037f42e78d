#pragma once
// A platform header that reaches up into the base forms: the check must fail.
#include "platform/jet/JetEngine.h"
#include "common/utlNEdit.h"

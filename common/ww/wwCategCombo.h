#pragma once
// The category combo box lives in unit wwCateg with its list and menus; this
// name stays for code that still includes it.
#include "common/ww/wwCateg.h"

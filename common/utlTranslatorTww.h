#pragma once
// The translator plug-in of the grid and lookup pack: grids, lookup dialog
// combos, combo boxes and navigator buttons.
//
// What the plug-in expects of these controls (platform/widgets): they answer
// their pack class names (TwwDBGrid, TwwDBLookupComboDlg, TwwDBComboBox,
// TwwNavButton); the grid (platform/widgets/DBGrids.h) keeps its column lines
// in Selected (one line per column with the tab-separated parts field name,
// display width, title, read-only flag and group title) and rebuilds its
// columns with ApplySelected; another control with column lines (the lookup
// dialog combo) offers them as the Qt property "Selected" and may offer the
// invokable method "ApplySelected()"; a lookup dialog combo has the properties
// "caption" and "toolTip"; a combo box is a QComboBox or has the property
// "Items" (QStringList); a navigator button has "toolTip".
#include "common/utlTranslatorStd.h"

bool TranslateWwPlugin(QObject *component, const TTranslatorPropertyProc &callback);

// Puts a title into the first column line of a grid that begins with the
// field name (compared without regard to case); True for a grid.
bool SetGridColumnTitle(QObject *grid, const QString &fieldName, const QString &title);

void utlTranslatorTww_Initialize();
void utlTranslatorTww_Finalize();

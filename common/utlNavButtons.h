#pragma once
// The navigator buttons of the framework's windows: the tables a window
// builds its navigator from (names, styles and German hints; the translation
// tables give the English ones by the component name) and the picture
// numbers of the framework's default image list that the buttons, menu items
// and glyphs show. A window names its buttons and pictures through these,
// never by a bare number, so that one image list change is one edit here.
#include "platform/widgets/DBNavigator.h"

#include <span>

// Picture numbers in the framework's default image list.
enum TkvcPicture : int {
    kpicEditingLocked = 6,  // the editing toggle while editing is locked
    kpicEditingAllowed = 7, // ... while editing is allowed
    kpicScan = 12,
    kpicClose = 14,
    kpicCopyRow = 21,
    kpicCancel = 23,
    kpicRefresh = 25,
    kpicInsert = 27,
    kpicDelete = 29,
    kpicEditingUnavailable = 32, // ... when the window offers no editing
    kpicPost = 33,
    kpicSaveAs = 33,
    kpicPrintSetup = 46,
    kpicNoBorder = 62,
    kpicPrint = 80,
    kpicPrintList = 82,
    kpicFirst = 86,
    kpicPriorPage = 88,
    kpicPrior = 90,
    kpicNext = 92,
    kpicNextPage = 94,
    kpicLast = 96,
    kpicSaveBookmark = 98,
    kpicRestoreBookmark = 100,
    kpicFilter = 102,
    // The picture menu of images in the data.
    kpicInsertOle = 161,
    kpicInsertGraphic = 160,
    kpicOpenGraphic = 162,
    kpicSaveGraphic = 163,
    kpicDeleteGraphic = 164,
    // The language flags: kpicFlags alone is the neutral one, kpicFlags + a
    // language id (7 German, 9 English) that language's flag.
    kpicFlags = 8,
};

// One button of a navigator table. A custom button without a hint is a
// separator: it is added disabled.
struct TkvcNavButtonDef
{
    TwwNavButtonStyle Style;
    const char *Name;
    const char *Hint; // German, UTF-8
};

// The navigator of a data window: moves, bookmarks, the edit commands,
// refresh and close, in two groups.
extern const TkvcNavButtonDef kDataWindowNavButtons[18];
// The moves of a record browser (a page is ten records).
extern const TkvcNavButtonDef kBrowseNavButtons[6];

// Adds the buttons in order with their hints; answers the last one added.
TwwNavButton *AddNavButtons(TwwDBNavigator *navigator, std::span<const TkvcNavButtonDef> buttons);
// Buttons added after a window's layout is made come last in its focus
// chain; this puts them where the navigator stands, so the window's first
// focus falls on the navigator as when the buttons were made with it, not on
// the first grid of the layout.
void PutNavButtonsFirstInFocusChain(TwwDBNavigator *navigator);

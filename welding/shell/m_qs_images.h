#pragma once
// The main window's pictures: the image sets drawn for this program, one
// folder of numbered SVG files per image list ("nav" for the navigator and
// menu images, "master" for master data and calculators, "wps", "pqr",
// "cert" for the planner's windows). A file's number is its index in the list;
// numbers without a file stay empty, so the indexes the program names keep
// their places.
#include <QString>

class QIcon;
class TImageList;

// Fills `list` with the set's images at `size` pixels (16 small, 32 large).
// Answers the number of pictures loaded.
int LoadImageSet(TImageList *list, const QString &set, int size);

// The program's own icon (the main window's, and the one the desktop shows).
// Its sizes are drawn on a thread of their own from the first call; the
// first picture of it asked for waits for them.
QIcon ApplicationIcon();

// Starts drawing every picture of the sets on a worker thread while the
// program goes on starting; the first picture asked for waits for that work
// and takes what it drew. Pictures are drawn once in a run either way.
void BeginDrawingImageSets();

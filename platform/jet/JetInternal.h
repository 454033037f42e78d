#pragma once
// Pieces of the engine shared between its own source files.
#include <QChar>
#include <QStringView>

// LIKE on texts that are already case-folded (pattern, text and escape).
bool JetLikeFolded(QStringView foldedPattern, QStringView foldedText, QChar foldedEscape);
// The order of the collation JETTEXT on UTF-8 texts (<0, 0, >0).
int JetCollateUtf8(const char *a, int lengthA, const char *b, int lengthB);
// The order of the collation JETDATE: texts that are dates compare as dates.
int JetCollateDate(const char *a, int lengthA, const char *b, int lengthB);

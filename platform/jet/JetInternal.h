#pragma once
// Pieces of the engine shared between its own source files.
#include <QChar>
#include <QStringView>

// LIKE on texts that are already case-folded (pattern, text and escape).
bool JetLikeFolded(QStringView foldedPattern, QStringView foldedText, QChar foldedEscape);

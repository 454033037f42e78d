#pragma once
// The Windows code page 1252 ("ANSI" of western European Windows), by a table:
// files, hashes and settings of the older program hold their text in it.
#include <QByteArray>
#include <QString>

// Text to code page 1252; a character the code page lacks becomes '?', as
// Windows converts it.
QByteArray ToAnsi1252(const QString &text);
// Code page 1252 bytes to text; the five bytes the code page leaves undefined
// stay the control characters of the same number, as Windows reads them.
QString FromAnsi1252(const QByteArray &bytes);

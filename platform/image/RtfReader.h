#pragma once
// A small RTF reader: the text of a rich-text document with its paragraph
// breaks, bold, italic and underline; tables, pictures and fonts are left out.
#include <QByteArray>
#include <QString>

class QTextDocument;

// Fills the document; False when the bytes are no RTF ("{\rtf" missing).
bool ReadRtf(const QByteArray &rtf, QTextDocument &document);

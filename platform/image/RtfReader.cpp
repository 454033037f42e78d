/*
 * Turns RTF bytes into formatted text in a QTextDocument in one pass. ReadRtf gathers characters
 * in `pending`, and flush inserts them with the format of the current State, so a flush has to
 * come before bold, italic or underline change and before a paragraph break. An opening brace
 * saves the State on a stack and a closing one brings it back, which ends formatting and skipping
 * with their group. Unknown control words are passed over.
 */
#include "platform/image/RtfReader.h"

#include <QStringDecoder>
#include <QTextCursor>
#include <QTextDocument>
#include <QVector>
#include <cctype>

namespace {
struct State
{
    bool bold = false;
    bool italic = false;
    bool underline = false;
    // Drops the text of the current group; groups inside it inherit the mark, and the closing
    // brace lifts it.
    bool skip = false;
    int uc = 1;
};

// Groups whose content is data or lies outside the body text. With fldinst skipped, a field shows
// its result and not its instruction.
bool isDestinationToSkip(const QByteArray &word)
{
    static const char *const names[] = {
        "fonttbl",      "colortbl",          "stylesheet", "info",      "pict",      "header",
        "footer",       "headerl",           "headerr",    "footerl",   "footerr",   "object",
        "listtable",    "listoverridetable", "rsidtbl",    "themedata", "datastore", "generator",
        "latentstyles", "xmlnstbl",          "filetbl",    "revtbl",    "fldinst"};
    for (const char *n : names)
        if (word == n)
            return true;
    return false;
}
}

bool ReadRtf(const QByteArray &rtf, QTextDocument &document)
{
    // Cleared before the test, so refused input leaves the document empty.
    document.clear();
    if (!rtf.trimmed().startsWith("{\\rtf"))
        return false;
    QTextCursor cursor(&document);
    QVector<State> stack;
    State state;
    QString pending;
    QStringDecoder ansi("Windows-1252");
    // Qt may have been built without Windows-1252; Latin-1 agrees with it except for bytes 0x80 to
    // 0x9F.
    if (!ansi.isValid())
        ansi = QStringDecoder(QStringDecoder::Latin1);
    int skipChars = 0;

    auto flush = [&]() {
        if (pending.isEmpty())
            return;
        QTextCharFormat f;
        f.setFontWeight(state.bold ? QFont::Bold : QFont::Normal);
        f.setFontItalic(state.italic);
        f.setFontUnderline(state.underline);
        cursor.insertText(pending, f);
        pending.clear();
    };
    auto emitText = [&](const QString &s) {
        if (state.skip)
            return;
        // Each call counts as one character, so a fallback written as \'3f is swallowed as a
        // whole.
        if (skipChars > 0) {
            --skipChars;
            return;
        }
        pending += s;
    };

    const int n = rtf.size();
    for (int i = 0; i < n; ++i) {
        const char c = rtf.at(i);
        if (c == '{') {
            flush();
            stack.push_back(state);
        } else if (c == '}') {
            flush();
            if (stack.isEmpty())
                break;
            state = stack.takeLast();
        } else if (c == '\\') {
            if (i + 1 >= n)
                break;
            const char next = rtf.at(i + 1);
            if (next == '\\' || next == '{' || next == '}') {
                emitText(QString(QLatin1Char(next)));
                ++i;
            } else if (next == '\'') {
                // Four characters in all: \'e9 is byte 0xE9, an e with an acute accent. The jump
                // by 3 and the loop's own step pass over them, even when the digits are bad.
                if (i + 3 < n) {
                    bool ok = false;
                    const char byte = char(rtf.mid(i + 2, 2).toInt(&ok, 16));
                    if (ok)
                        emitText(ansi.decode(QByteArray(1, byte)));
                }
                i += 3;
            } else if (next == '*') {
                // Marks a destination that a reader may ignore; here its whole group is skipped.
                state.skip = true;
                ++i;
            } else if (next == '~') {
                emitText(QString(QChar(0xA0)));
                ++i;
            } else if (next == '\n' || next == '\r') {
                // A backslash before a line end is a paragraph break. Of a CR LF pair the LF is
                // left to the branch for plain line ends.
                flush();
                if (!state.skip)
                    cursor.insertBlock();
                ++i;
            } else if (!std::isalpha(static_cast<unsigned char>(next))) {
                ++i; // other control symbols carry no text
            } else {
                int j = i + 1;
                while (j < n && std::isalpha(static_cast<unsigned char>(rtf.at(j))))
                    ++j;
                const QByteArray word = rtf.mid(i + 1, j - i - 1);
                int k = j;
                if (k < n && (rtf.at(k) == '-' || std::isdigit(static_cast<unsigned char>(rtf.at(k))))) {
                    ++k;
                    while (k < n && std::isdigit(static_cast<unsigned char>(rtf.at(k))))
                        ++k;
                }
                const bool hasParam = k > j;
                // A word without a number counts as 1: \b turns bold on, \b0 turns it off.
                const int param = hasParam ? rtf.mid(j, k - j).toInt() : 1;
                // One space after a control word ends the word and is not text.
                if (k < n && rtf.at(k) == ' ')
                    ++k;
                i = k - 1;
                if (isDestinationToSkip(word)) {
                    state.skip = true;
                } else if (word == "par" || word == "line" || word == "row") {
                    flush();
                    if (!state.skip)
                        cursor.insertBlock();
                } else if (word == "tab" || word == "cell") {
                    emitText(QStringLiteral("\t"));
                } else if (word == "b" || word == "i" || word == "ul" || word == "ulnone") {
                    flush();
                    if (word == "b")
                        state.bold = param != 0;
                    else if (word == "i")
                        state.italic = param != 0;
                    else
                        state.underline = word == "ul" && param != 0;
                } else if (word == "plain") {
                    flush();
                    state.bold = state.italic = state.underline = false;
                } else if (word == "uc") {
                    state.uc = param;
                } else if (word == "u") {
                    const int code = param < 0 ? param + 65536 : param;
                    emitText(QString(QChar(char16_t(code))));
                    skipChars = state.uc;
                } else if (word == "emdash") {
                    emitText(QString(QChar(0x2014)));
                } else if (word == "endash") {
                    emitText(QString(QChar(0x2013)));
                } else if (word == "bullet") {
                    emitText(QString(QChar(0x2022)));
                }
            }
        } else if (c == '\r' || c == '\n') {
            // line ends in the source carry no meaning
        } else {
            emitText(QString(QLatin1Char(c)));
        }
    }
    flush();
    return true;
}

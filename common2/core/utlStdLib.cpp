/*
 * Backs the rest of the program with small free functions over Qt and POSIX calls: text searching
 * and joining, SQL dates, temporary and archive files, command-line switches and a few window
 * helpers. Most keep nothing between calls and hand results back through reference parameters or
 * return values. Two file-level variables are the exception: an argument list that can replace the
 * real command line, and a flag that MakeTempFileName raises so that utlStdLibFinalise knows to
 * delete the per-process folder. MakeTempFileName and MakeArchiveFileName pass their free-text
 * parts through EncodeFileName before joining them to a folder, and tree deletion uses lstat so
 * that links are not followed.
 */
#include "common2/core/utlStdLib.h"

#include "platform/vcl/Classes.h"
#include "platform/widgets/Forms.h"
#include "platform/win/MessageBoxService.h"
#include "platform/win/SpecialFolders.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMimeDatabase>
#include <QSaveFile>
#include <QWidget>

#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Raised by MakeTempFileName once the per-process folder exists and lowered by
// DeleteProcessTempDir. While it is false, utlStdLibFinalise deletes nothing.
bool g_processTempUsed = false;
// Empty means that no replacement was set; switches are then looked up in
// QCoreApplication::arguments().
QStringList g_arguments;

// The space after \x07 is a bound itself and also ends the hex escape; a hexadecimal digit in its
// place would be read as part of the escape.
const QLatin1String kWordBounds("\x07 '\"!\r\n\t");

// Positions just outside the text count as bounds, so posWord can test the characters on both
// sides of a match without checking for the ends first.
bool isWordBound(const QString &text, int index)
{
    if (index < 0 || index >= text.size())
        return true;
    return QString(kWordBounds).contains(text.at(index));
}

// Format(format, [n]) for the integer forms the callers use: %d, %5d, %-5d, %.3d, %%.
QString formatNumber(const QString &format, int n)
{
    // Every number form in the format receives the same n. With n = 42, "%-5d|" gives "42", three
    // blanks and "|", while "%5d" puts the three blanks in front.
    QString out;
    for (int i = 0; i < format.size(); ++i) {
        const QChar c = format.at(i);
        if (c != QLatin1Char('%')) {
            out += c;
            continue;
        }
        int j = i + 1;
        if (j < format.size() && format.at(j) == QLatin1Char('%')) {
            out += QLatin1Char('%');
            i = j;
            continue;
        }
        bool left = false;
        if (j < format.size() && format.at(j) == QLatin1Char('-')) {
            left = true;
            ++j;
        }
        int width = 0;
        while (j < format.size() && format.at(j).isDigit())
            width = width * 10 + format.at(j++).digitValue();
        int precision = -1;
        if (j < format.size() && format.at(j) == QLatin1Char('.')) {
            precision = 0;
            ++j;
            while (j < format.size() && format.at(j).isDigit())
                precision = precision * 10 + format.at(j++).digitValue();
        }
        if (j < format.size()
            && (format.at(j) == QLatin1Char('d') || format.at(j) == QLatin1Char('D') || format.at(j) == QLatin1Char('s')
                || format.at(j) == QLatin1Char('S'))) {
            // The sign is kept apart because the precision counts digits only: n = -7 with "%.3d"
            // is padded to "007" first and then becomes "-007". Padding after adding the sign
            // would put zeros before the minus. The width is applied last and does include the
            // sign.
            QString number = QString::number(std::abs(n));
            if (precision > 0)
                number = number.rightJustified(precision, QLatin1Char('0'));
            if (n < 0)
                number.prepend(QLatin1Char('-'));
            out += left ? number.leftJustified(width) : number.rightJustified(width);
            i = j;
        } else {
            // An unknown form is not an error. Only the "%" is copied and i stays on it, so the
            // characters that follow are copied as plain text and "%x" comes out unchanged.
            out += c;
        }
    }
    return out;
}

QString appTitle()
{
    // The result becomes part of a folder name, hence the encoding: a "/" in the title would
    // otherwise add a folder level. With neither name set, EncodeFileName supplies "@".
    QString title = QGuiApplication::applicationDisplayName();
    if (title.isEmpty())
        title = QCoreApplication::applicationName();
    return EncodeFileName(title);
}

// Creates the file only when it does not exist yet; True when made.
bool createExclusive(const QString &file)
{
    // O_EXCL makes the test and the creation one step, so two processes trying the same name
    // cannot both succeed. Any failure, not just an existing file, gives false. The descriptor is
    // closed at once because callers need only the reserved name.
    const int fd = ::open(QFile::encodeName(file).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    ::close(fd);
    return true;
}

bool fileExists(const QString &file)
{
    // lstat looks at the entry itself, so a link whose target is missing still counts as a taken
    // name.
    struct stat st
    {};
    return lstat(QFile::encodeName(file).constData(), &st) == 0;
}

// Empties the folder depth first but leaves the folder itself to the caller. Entries that cannot
// be examined or deleted are passed over, so the result is best effort and no error is reported.
// One directory stream stays open per nesting level during the recursion.
void deleteBelow(const QByteArray &folder)
{
    DIR *dir = opendir(folder.constData());
    if (!dir)
        return;
    while (dirent *entry = readdir(dir)) {
        const QByteArray name(entry->d_name);
        if (name == "." || name == "..")
            continue;
        const QByteArray path = folder + '/' + name;
        struct stat st
        {};
        if (lstat(path.constData(), &st) != 0)
            continue;
        // A link is removed itself; what it points to is never touched.
        if (S_ISDIR(st.st_mode)) {
            // The contents must go first, since rmdir removes only an empty folder.
            deleteBelow(path);
            ::rmdir(path.constData());
        } else {
            ::unlink(path.constData());
        }
    }
    closedir(dir);
}

} // namespace

// --- strings and lists -------------------------------------------------------------

bool SplitAtString(const QString &text, const QString &separator, QStringList &list, bool trim)
{
    list.clear();
    if (text.isEmpty())
        return false;
    // An empty separator yields the whole text as one part instead of being handed to split. With
    // ",", the text "a,,b" gives three parts, the middle one empty.
    list = separator.isEmpty() ? QStringList{text} : text.split(separator, Qt::KeepEmptyParts);
    if (trim)
        for (QString &s : list)
            s = s.trimmed();
    return true;
}

bool SplitAtChar(const QString &text, QChar separator, QStringList &list, bool trim)
{
    return SplitAtString(text, QString(separator), list, trim);
}

// In the numbered form every item, including the last, is followed by a blank or line break; in
// the plain form separators stand only between items. For {"a", "", "b"} with jslNumbered and
// jslSkipEmpty, the format "%d. " gives "1. a 2. b " with a blank at the end. In the plain form
// jslLineBreaks takes the place of the separator.
void JoinStringList(const QStringList &list, int flags, const QString &separatorOrFormat, QString &text)
{
    text.clear();
    QStringList written;
    const bool numbered = flags & jslNumbered;
    const QString lineBreak = QStringLiteral("\r\n");
    for (int i = 0; i < list.size(); ++i) {
        const QString &item = list.at(i);
        if ((flags & jslSkipEmpty) && item.isEmpty())
            continue;
        // The comparison is exact, so "A" and "a" are both kept. Each item is checked against all
        // items before it, which makes the cost grow with the square of the list length.
        if ((flags & jslSkipDuplicates) && list.mid(0, i).contains(item, Qt::CaseSensitive))
            continue;
        if (numbered) {
            // The number comes from the items already written, not from i, so skipped items leave
            // no gaps in the numbering.
            text += formatNumber(separatorOrFormat, int(written.size()) + 1);
            text += item;
            text += (flags & jslLineBreaks) ? lineBreak : QStringLiteral(" ");
        } else {
            if (!written.isEmpty())
                text += (flags & jslLineBreaks) ? lineBreak : separatorOrFormat;
            text += item;
        }
        written.append(item);
    }
}

bool IncTrailingNumber(QString &text, int maxLength)
{
    if (text.isEmpty()) {
        text = QStringLiteral("1");
        return true;
    }
    int start = int(text.size());
    // Stopping at 1 keeps the first character out of the number: "9" has no number by this rule
    // and becomes "91". The limit of 128 admits ASCII digits only, because the increment below
    // works on character codes.
    while (start > 1 && text.at(start - 1).isDigit() && text.at(start - 1).unicode() < 128)
        --start;
    const QString digits = text.mid(start);
    if (digits.isEmpty()) {
        if (text.size() >= maxLength)
            return false;
        text += QLatin1Char('1');
        return true;
    }
    // One more digit is needed only when all digits are nines.
    const bool allNines = digits.count(QLatin1Char('9')) == digits.size();
    if (allNines && text.size() >= maxLength)
        return false;
    // The digits are incremented as text, so the number may be longer than an integer type can
    // hold and leading zeros survive: "a007" becomes "a008" and "a099" becomes "a100".
    QString number = digits;
    int i = int(number.size()) - 1;
    while (i >= 0) {
        if (number.at(i) == QLatin1Char('9')) {
            number[i] = QLatin1Char('0');
            --i;
        } else {
            number[i] = QChar(number.at(i).unicode() + 1);
            break;
        }
    }
    // i falls below zero only when every digit was a nine and has turned to zero; "99" is now "00"
    // and becomes "100". This is the one case where a text with a number grows, as the length
    // check above assumes.
    if (i < 0)
        number.prepend(QLatin1Char('1'));
    text = text.left(start) + number;
    return true;
}

QChar UpCaseChar(QChar c)
{
    return c.toUpper();
}

// The mask runs parallel to the pattern, and places beyond its end accept any character. Its first
// place is not consulted. For the text "1xab", pattern "xAb" and mask "?Aa", the match starts at
// the "x": "a" equals "A" without regard to case, "b" matches exactly, and the result is 2.
int StrPosMask(const QString &text, const QString &pattern, const QString &mask)
{
    if (pattern.isEmpty())
        return 0;
    for (int start = 0; start + pattern.size() <= text.size(); ++start) {
        if (text.at(start) != pattern.at(0))
            continue;
        bool ok = true;
        for (int k = 1; k < pattern.size() && ok; ++k) {
            const QChar m = k < mask.size() ? mask.at(k) : QLatin1Char('?');
            const QChar t = text.at(start + k);
            const QChar p = pattern.at(k);
            if (m == QLatin1Char('A'))
                ok = t.toUpper() == p.toUpper();
            else if (m == QLatin1Char('a'))
                ok = t == p;
        }
        if (ok)
            return start + 1;
    }
    return 0;
}

void TextBeforeChar(const QString &text, QChar c, QString &result)
{
    // Without the character the whole text is the result, not an empty one.
    const int at = int(text.indexOf(c));
    result = at < 0 ? text : text.left(at);
}

int CountCharBefore(const QString &text, QChar c, int limit)
{
    int count = 0;
    // The limit is a position from 1 and is itself excluded: in "a,b,c" with limit 4 only the
    // comma at position 2 counts, giving 1.
    for (int i = 0; i < text.size() && i + 1 < limit; ++i)
        if (text.at(i) == c)
            ++count;
    return count;
}

namespace {
// Shared search behind StrPosWord and StrPosWordOutsideParens; it compares case exactly and
// returns a position from 1.
int posWord(const QString &text, const QString &word, bool outsideParens)
{
    if (word.isEmpty())
        return 0;
    int from = 0;
    while (true) {
        const int at = int(text.indexOf(word, from));
        if (at < 0)
            return 0;
        if (isWordBound(text, at - 1) && isWordBound(text, at + int(word.size()))) {
            if (!outsideParens)
                return at + 1;
            const QStringView before = QStringView(text).left(at);
            // Equal counts of both parentheses before the match stand for being outside them. In
            // "(a AND b) AND c" the first "AND" has one "(" and no ")" before it and is passed
            // over; the second has one of each, so the result is 11.
            if (before.count(QLatin1Char('(')) == before.count(QLatin1Char(')')))
                return at + 1;
        }
        // Moves on by one character rather than by the word's length, so that an occurrence
        // overlapping the rejected one is still found.
        from = at + 1;
    }
}
} // namespace

int StrPosWord(const QString &text, const QString &word)
{
    return posWord(text, word, false);
}

int StrPosWordOutsideParens(const QString &text, const QString &word)
{
    return posWord(text, word, true);
}

int StrICompNil(const QString &a, const QString &b)
{
    // A null and an empty QString compare as equal here and in StrCompNil.
    return QString::compare(a, b, Qt::CaseInsensitive);
}

int StrCompNil(const QString &a, const QString &b)
{
    return QString::compare(a, b, Qt::CaseSensitive);
}

bool IsInStringList(const QStringList &list, const QString &text)
{
    return list.contains(text, Qt::CaseInsensitive);
}

bool IsOneOfText(const QString &text, const QStringList &texts)
{
    return texts.contains(text, Qt::CaseInsensitive);
}

// Signs are refused along with every other non-digit, so "+5" and "-5" give the default. Digits
// that exceed the range of int also give the default, because toInt then clears ok.
bool TryStrToIntStrict(const QString &text, int &value, int defaultValue)
{
    const QString t = text.trimmed();
    bool ok = !t.isEmpty();
    for (const QChar c : t)
        if (c.unicode() < '0' || c.unicode() > '9')
            ok = false;
    int v = 0;
    if (ok)
        v = t.toInt(&ok);
    value = ok ? v : defaultValue;
    return ok;
}

int StrScanSet(const QString &text, const QString &set)
{
    for (int i = 0; i < text.size(); ++i)
        if (set.contains(text.at(i)))
            return i + 1;
    return 0;
}

int StrScanNth(const QString &text, QChar c, int n)
{
    if (n < 1)
        return 0;
    // The counter goes down only on a match, as the right side of && is evaluated only then.
    for (int i = 0; i < text.size(); ++i)
        if (text.at(i) == c && --n == 0)
            return i + 1;
    return 0;
}

int PosFrom(const QString &text, const QString &sub, int start)
{
    if (start < 1)
        start = 1;
    const int at = int(text.indexOf(sub, start - 1));
    return at < 0 ? 0 : at + 1;
}

void CopyFromPos(const QString &text, int start, int length, QString &result)
{
    if (start < 1)
        start = 1;
    // A start beyond the end gives an empty text, and a length running past the end is cut to what
    // is there.
    result = length < 0 ? text.mid(start - 1) : text.mid(start - 1, length);
}

// Stops at the first character that is not a hexadecimal digit: "1G" gives 1 and "0x1F" gives 0,
// since the "x" ends it. No digits at all also gives 0, so the result does not tell that from a
// real zero. Beyond 16 digits the leading ones are shifted out of the 64 bits.
quint64 HexToIntN(const QString &text, int n)
{
    quint64 value = 0;
    for (int i = 0; i < text.size() && i < n; ++i) {
        const ushort c = text.at(i).unicode();
        int d = -1;
        if (c >= '0' && c <= '9')
            d = c - '0';
        else if (c >= 'a' && c <= 'f')
            d = c - 'a' + 10;
        else if (c >= 'A' && c <= 'F')
            d = c - 'A' + 10;
        if (d < 0)
            break;
        value = value * 16 + quint64(d);
    }
    return value;
}

int WideStrLComp(const QString &a, const QString &b, int n)
{
    const int c = QStringView(a).left(n).compare(QStringView(b).left(n), Qt::CaseSensitive);
    // Reduces the sign of the comparison to exactly -1, 0 or 1, so callers may test for these
    // values.
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

// --- yes/no and text tables ---------------------------------------------------------

void BoolToYesNo(bool value, QString &text)
{
    text = value ? QStringLiteral("yes") : QStringLiteral("no");
}

bool IsYesText(const QString &text)
{
    // The text is not trimmed, so surrounding blanks make the answer false.
    return IsOneOfText(
        text, {QStringLiteral("yes"), QStringLiteral("true"), QStringLiteral("enable"), QStringLiteral("tak")});
}

bool FindTextPair(const QStringList &pairs, int count, const QString &key, QString &value)
{
    // The count is in pairs, not in elements. The second condition protects against a count that
    // is too large and ignores a last key without a value. The first matching key wins.
    for (int i = 0; i < count && 2 * i + 1 < pairs.size(); ++i) {
        if (QString::compare(pairs.at(2 * i), key, Qt::CaseInsensitive) == 0) {
            value = pairs.at(2 * i + 1);
            return true;
        }
    }
    value.clear();
    return false;
}

void LookupTextPair(const QStringList &pairs, const QString &key, QString &value)
{
    FindTextPair(pairs, int(pairs.size() / 2), key, value);
}

bool FindTextTriple(const QStringList &triples, int lastIndex, const QString &key, QString &value1, QString &value2)
{
    // lastIndex is inclusive, hence the + 1: with 5, elements 0 to 5 form two triples, starting at
    // 0 and 3. A larger index than the list allows is cut to its size, and an incomplete last
    // triple is not examined.
    const int end = std::min(lastIndex + 1, int(triples.size()));
    for (int i = 0; i + 2 < end; i += 3) {
        if (QString::compare(triples.at(i), key, Qt::CaseInsensitive) == 0) {
            value1 = triples.at(i + 1);
            value2 = triples.at(i + 2);
            return true;
        }
    }
    value1.clear();
    value2.clear();
    return false;
}

// --- dates in SQL text -------------------------------------------------------------

void DateToSQLText(bool quote, bool nullWhenZero, QString &text, TDateTime date)
{
    // Zero stands for "no date". Neither NULL nor the empty text is ever quoted, since the
    // function returns before the quoting step.
    if (date == 0) {
        text = nullWhenZero ? QStringLiteral("NULL") : QString();
        return;
    }
    int y = 0, m = 0, d = 0;
    DecodeDate(date, y, m, d);
    text = QStringLiteral("%1-%2-%3")
               .arg(y, 4, 10, QLatin1Char('0'))
               .arg(m, 2, 10, QLatin1Char('0'))
               .arg(d, 2, 10, QLatin1Char('0'));
    if (quote)
        text = QLatin1Char('\'') + text + QLatin1Char('\'');
}

// On failure the date keeps its former value. Only lengths 10 and 19 are accepted, so fractions of
// a second, time zones and a "T" between date and time are refused.
bool StrToDateISO(const QString &text, TDateTime &date, bool nullAllowed)
{
    // Only these exact texts count as no date; the same day with a time appended goes through
    // normal parsing.
    if (nullAllowed && (text.isEmpty() || text == QLatin1String("NULL") || text == QLatin1String("1899-12-30"))) {
        date = 0;
        return true;
    }
    // Positions count from 1 as elsewhere here. Each character is checked first because toInt
    // alone would accept a sign or blanks, as in "+5". In "2024-05-06 07:08:09" position 12 with
    // length 2 gives the hour, 7.
    auto number = [&](int pos, int len, int &out) {
        const QString part = text.mid(pos - 1, len);
        for (const QChar c : part)
            if (c.unicode() < '0' || c.unicode() > '9')
                return false;
        out = part.toInt();
        return true;
    };
    int y = 0, m = 0, d = 0;
    // The length test comes first and guards the at() calls, which require an index inside the
    // text.
    const bool dateShape = text.size() >= 10 && text.at(4) == QLatin1Char('-') && text.at(7) == QLatin1Char('-');
    if (!dateShape || !number(1, 4, y) || !number(6, 2, m) || !number(9, 2, d))
        return false;
    TDateTime result = 0;
    if (text.size() == 10) {
        if (!TryEncodeDate(y, m, d, result))
            return false;
        date = result;
        return true;
    }
    if (text.size() != 19 || text.at(10) != QLatin1Char(' ') || text.at(13) != QLatin1Char(':')
        || text.at(16) != QLatin1Char(':'))
        return false;
    int h = 0, n = 0, s = 0;
    if (!number(12, 2, h) || !number(15, 2, n) || !number(18, 2, s) || h > 23 || n > 59 || s > 59)
        return false;
    if (!TryEncodeDate(y, m, d, result))
        return false;
    date = result + EncodeTime(h, n, s, 0);
    return true;
}

// --- folders and files -------------------------------------------------------------

void GetTempPathFile(const QString &name, QString &file)
{
    const QString temp = UserTempPath();
    // With no temporary folder the bare name is returned, which is relative to the current folder.
    file = temp.isEmpty() ? name : temp + QLatin1Char('/') + name;
}

void GetTempDir(const QString &environmentVariable, const QString &subFolder, QString &folder)
{
    if (!environmentVariable.isEmpty()) {
        // A value from the variable is used as it is, without the sub folder, and one longer than
        // 270 characters is ignored. The folder is only named here, not created.
        const QString value = qEnvironmentVariable(environmentVariable.toLocal8Bit().constData());
        if (!value.isEmpty() && value.size() <= 270) {
            folder = value;
            return;
        }
    }
    const QString temp = UserTempPath();
    if (!temp.isEmpty()) {
        folder = subFolder.isEmpty() ? temp : temp + QLatin1Char('/') + subFolder;
        return;
    }
    const QString env = qEnvironmentVariable("TMPDIR");
    folder = env.isEmpty() ? QString() : env + QLatin1Char('/') + subFolder;
}

void GetLongPath(const QString &path, QString &longPath)
{
    // canonicalFilePath also resolves links and gives an empty text for a path that does not
    // exist; the path is then returned unchanged.
    const QString canonical = QFileInfo(path).canonicalFilePath();
    longPath = canonical.isEmpty() ? path : canonical;
}

void GetAppDataDir(QString &folder)
{
    folder = SpecialFolderPath(CSIDL_APPDATA);
    if (folder.isEmpty())
        folder = SpecialFolderPath(CSIDL_PERSONAL);
    if (folder.isEmpty())
        folder = ProgramDir();
}

void GetCommonFilesDir(QString &folder)
{
    folder = SpecialFolderPath(CSIDL_PROGRAM_FILES_COMMON);
    if (folder.isEmpty())
        folder = QStringLiteral("/usr/share");
}

bool GetSpecialFolder(int folderId, QString &path)
{
    path = SpecialFolderPath(folderId);
    return !path.isEmpty();
}

void ExpandEnvVars(const QString &text, QString &result)
{
    QString out;
    int i = 0;
    while (i < text.size()) {
        const int start = int(text.indexOf(QLatin1Char('%'), i));
        if (start < 0) {
            out += text.mid(i);
            break;
        }
        const int end = int(text.indexOf(QLatin1Char('%'), start + 1));
        if (end < 0) {
            out += text.mid(i);
            break;
        }
        out += text.mid(i, start - i);
        // The closing "%" of a failed name may open the next one, so only the first "%" is
        // consumed. In "50% of %HOME%" the name " of " is tried first; when it is not set, the
        // scan resumes after the first "%" and then finds HOME. Inserted values are not expanded
        // again.
        const QString name = text.mid(start + 1, end - start - 1);
        const QByteArray key = name.toLocal8Bit();
        if (!name.isEmpty() && qEnvironmentVariableIsSet(key.constData())) {
            out += qEnvironmentVariable(key.constData());
            i = end + 1;
        } else {
            // Not a variable: keep the "%" and go on after it.
            out += QLatin1Char('%');
            i = start + 1;
        }
    }
    // When the expansion exceeds 256 characters, the whole text is returned unexpanded rather than
    // cut.
    result = out.size() > 256 ? text : out;
}

QString SharedTempDir()
{
    const QString temp = UserTempPath();
    return temp.isEmpty() ? QString() : temp + QLatin1Char('/') + appTitle() + QStringLiteral("$kvc$");
}

QString ProcessTempDir()
{
    const QString temp = UserTempPath();
    // The process id keeps running instances apart, so one can delete its folder at exit without
    // touching another's files.
    return temp.isEmpty() ? QString()
                          : temp + QLatin1Char('/') + appTitle() + QStringLiteral("$kvctemp$")
                                + QString::number(QCoreApplication::applicationPid());
}

// Tries names until one can be created. With base "rep" and extension "txt" these are "rep.txt",
// "rep_0.temp.txt", "rep_1.temp.txt" and so on. The extension is expected without a dot, as none
// is stripped. The file exists when this returns, and in the shared folder nothing here deletes it
// later.
void MakeTempFileName(const QString &extension, bool shared, const QString &baseName, QString &file)
{
    file.clear();
    const QString folder = shared ? SharedTempDir() : ProcessTempDir();
    if (folder.isEmpty() || !CreatePrivateFolder(folder))
        return;
    // Set as soon as the folder exists, even if no file can be made in it afterwards, so that the
    // folder is still removed at the end.
    if (!shared)
        g_processTempUsed = true;
    const QString ext = EncodeFileName(extension);
    if (!baseName.isEmpty()) {
        const QString base = EncodeFileName(baseName);
        const QString first = folder + QLatin1Char('/') + base + QLatin1Char('.') + ext;
        if (createExclusive(first)) {
            file = first;
            return;
        }
        for (int n = 0; n < 100000; ++n) {
            const QString candidate = folder + QLatin1Char('/') + base + QLatin1Char('_') + QString::number(n)
                                      + QStringLiteral(".temp.") + ext;
            if (createExclusive(candidate)) {
                file = candidate;
                return;
            }
        }
        return;
    }
    for (int n = 0; n < 100000; ++n) {
        const QString candidate =
            folder + QStringLiteral("/$kvctemp$") + QString::number(n) + QStringLiteral(".temp.") + ext;
        if (createExclusive(candidate)) {
            file = candidate;
            return;
        }
    }
}

void DeleteDirTree(const QString &folder, bool removeFolder)
{
    if (folder.isEmpty())
        return;
    // cleanPath also drops a trailing slash. With the slash, lstat would follow a link to its
    // target and the check for a link below would not see it.
    const QByteArray path = QFile::encodeName(QDir::cleanPath(folder));
    struct stat st
    {};
    if (lstat(path.constData(), &st) != 0)
        return;
    if (!S_ISDIR(st.st_mode)) {
        // A link in place of the folder: only the link goes, and only when asked.
        if (removeFolder && S_ISLNK(st.st_mode))
            ::unlink(path.constData());
        return;
    }
    deleteBelow(path);
    if (removeFolder)
        ::rmdir(path.constData());
}

void DeleteProcessTempDir()
{
    // The path is worked out again from the application title and process id, so the title must
    // still be the one in use when the folder was created.
    DeleteDirTree(ProcessTempDir(), true);
    g_processTempUsed = false;
}

void ExtractFileExtNoDot(const QString &file, QString &ext)
{
    const int slash = int(std::max(file.lastIndexOf(QLatin1Char('/')), file.lastIndexOf(QLatin1Char('\\'))));
    const int dot = int(file.lastIndexOf(QLatin1Char('.')));
    // The dot must come after the last slash of either kind, so "/a.b/c" has no extension. A
    // leading dot counts as well: ".profile" gives "profile". With neither dot nor slash both
    // positions are -1 and the result is empty.
    ext = dot > slash ? file.mid(dot + 1) : QString();
}

void EncodeFileName(const QString &text, QString &name)
{
    const QString t = text.trimmed();
    if (t.isEmpty()) {
        name = QStringLiteral("@");
        return;
    }
    auto hex = [](QChar c) {
        return QLatin1Char('%') + QString::number(c.unicode(), 16).toUpper().rightJustified(2, QLatin1Char('0'));
    };
    // A name of dots alone would name this or the upper folder.
    const bool onlyDots = t.count(QLatin1Char('.')) == t.size();
    QString out;
    for (const QChar c : t) {
        // "%" is encoded too, so that a percent sign in the text cannot be mistaken for an escape:
        // "a/b" becomes "a%2Fb" and a literal "a%2Fb" becomes "a%252Fb".
        if (c == QLatin1Char('"') || c == QLatin1Char('%') || c == QLatin1Char('/') || c == QLatin1Char(':')
            || c == QLatin1Char('\\') || (onlyDots && c == QLatin1Char('.')))
            out += hex(c);
        else
            out += c;
    }
    name = out;
}

QString EncodeFileName(const QString &text)
{
    QString name;
    EncodeFileName(text, name);
    return name;
}

// The file is not created, so the name is merely free at the moment of the check and not reserved
// as in MakeTempFileName.
void MakeArchiveFileName(const QString &baseFolder, qint64 number, const QString &extension, QString &file,
                         const QString &name, TDateTime date)
{
    QString ext = extension;
    if (ext.startsWith(QLatin1Char('.')))
        ext.remove(0, 1);
    ext = ext.isEmpty() ? QStringLiteral("gif") : EncodeFileName(ext);
    int y = 0, m = 0, d = 0;
    DecodeDate(date, y, m, d);
    // arg() applies to the literal alone, before the base folder is joined, so a "%1" within the
    // base folder stays untouched. May 2024 gives "/2024/05".
    const QString folder = QDir::cleanPath(baseFolder)
                           + QStringLiteral("/%1/%2").arg(y, 4, 10, QLatin1Char('0')).arg(m, 2, 10, QLatin1Char('0'));
    QDir().mkpath(folder);
    // Blank names are caught first because EncodeFileName would turn them into "@" and the
    // fallback stem would not be used.
    const QString safeName = name.trimmed().isEmpty() ? QString() : EncodeFileName(name);
    QString stem;
    if (safeName.isEmpty())
        stem = number > 0 ? QString::number(number) : QStringLiteral("file");
    else
        stem = number > 0 ? safeName + QLatin1Char('-') + QString::number(number) : safeName;
    file = folder + QLatin1Char('/') + stem + QLatin1Char('.') + ext;
    // The padding to two digits is a minimum: after "-99" comes "-100".
    for (int i = 1; fileExists(file); ++i)
        file = folder + QLatin1Char('/') + stem + QLatin1Char('-')
               + QString::number(i).rightJustified(2, QLatin1Char('0')) + QLatin1Char('.') + ext;
}

int GetPathKind(const QString &path)
{
    if (path.isEmpty())
        return 0;
    struct stat st
    {};
    const QByteArray native = QFile::encodeName(path);
    // stat follows links, so a link with a missing target lands in the ENOENT case. No other call
    // may come between a failed stat and the switch, or errno could change.
    if (stat(native.constData(), &st) == 0)
        return (path.startsWith(QLatin1String("//")) || path.startsWith(QLatin1String("\\\\"))) ? 2 : 1;
    switch (errno) {
    case EACCES:
    case EPERM: return 3;
    case ENOTDIR: return 5;
    case ENOENT: {
        const QString parent = QFileInfo(path).absolutePath();
        return QFileInfo(parent).isDir() ? 4 : 5;
    }
    default: return 4;
    }
}

void GetFileTypeName(const QString &extension, QString &name)
{
    QString ext = extension;
    if (ext.startsWith(QLatin1Char('.')))
        ext.remove(0, 1);
    // Matching by extension alone needs no existing file, so a made-up name is enough. Unknown
    // extensions yield the default type, which is reported as an empty name.
    const QMimeType type = QMimeDatabase().mimeTypeForFile(QStringLiteral("x.") + ext, QMimeDatabase::MatchExtension);
    name = (type.isValid() && !type.isDefault()) ? type.comment() : QString();
}

namespace {
bool writeAtomically(const QString &file, const QByteArray &bytes)
{
    const QString folder = QFileInfo(file).absolutePath();
    if (!QDir().mkpath(folder))
        return false;
    // QSaveFile writes to a temporary file and puts it in place of the target in commit(). On
    // every failure path before that an existing file keeps its old content.
    QSaveFile out(file);
    if (!out.open(QIODevice::WriteOnly))
        return false;
    if (out.write(bytes) != bytes.size()) {
        out.cancelWriting();
        return false;
    }
    return out.commit();
}
} // namespace

bool SaveTextFile(const QString &file, const QString &text)
{
    // Refused before anything is touched, so an empty text neither creates the folder nor clears
    // an existing file.
    if (text.isEmpty())
        return false;
    return writeAtomically(file, text.toLocal8Bit());
}

bool SaveWideTextFile(const QString &file, const QString &text)
{
    if (text.isEmpty())
        return false;
    QByteArray bytes;
    bytes.reserve(text.size() * 2);
    for (const QChar c : text) {
        // Low byte first by explicit masking and shifting, so the file is the same whatever the
        // machine's byte order: U+0142 is written as 42 01.
        bytes.append(char(c.unicode() & 0xFF));
        bytes.append(char(c.unicode() >> 8));
    }
    return writeAtomically(file, bytes);
}

// The offset counts bytes, not characters. A byte-order mark is not recognised and would become
// the first character unless the offset skips it. On failure the text keeps its former value.
bool LoadWideTextFile(const QString &file, QString &text, qint64 offset)
{
    QFile in(file);
    if (!in.open(QIODevice::ReadOnly))
        return false;
    if (offset > 0 && !in.seek(offset))
        return false;
    const QByteArray bytes = in.readAll();
    QString out;
    out.reserve(bytes.size() / 2);
    // uchar prevents bytes from 0x80 up being sign-extended, which would fill the upper half of
    // the unit with ones. A single byte left at the end is dropped.
    for (qsizetype i = 0; i + 1 < bytes.size(); i += 2)
        out += QChar(ushort(uchar(bytes.at(i)) | (ushort(uchar(bytes.at(i + 1))) << 8)));
    text = out;
    return true;
}

// --- command line --------------------------------------------------------------------

bool GetCmdLineSwitchValue(const QStringList &arguments, const QString &switchName, QString &value)
{
    if (switchName.isEmpty())
        return false;
    // Index 0 is the program. The first matching argument wins and the name is only a prefix, so
    // looking for "d" also accepts "-dir" with the value "ir". A separator such as ":" or "="
    // remains part of the value. Without a match the value is left unchanged.
    for (int i = 1; i < arguments.size(); ++i) {
        const QString &arg = arguments.at(i);
        if (arg.size() < 1 + switchName.size())
            continue;
        if (arg.at(0) != QLatin1Char('-') && arg.at(0) != QLatin1Char('/'))
            continue;
        if (QStringView(arg).mid(1, switchName.size()).compare(switchName, Qt::CaseInsensitive) != 0)
            continue;
        QString rest = arg.mid(1 + switchName.size());
        if (rest.startsWith(QLatin1Char('"'))) {
            // The search starts at 1 to pass the opening quote, and anything after the closing one
            // is dropped. A missing closing quote is tolerated and the rest is taken whole.
            const int close = int(rest.indexOf(QLatin1Char('"'), 1));
            rest = close < 0 ? rest.mid(1) : rest.mid(1, close - 1);
        }
        value = rest;
        return true;
    }
    return false;
}

bool GetCmdLineSwitchValue(const QString &switchName, QString &value)
{
    return GetCmdLineSwitchValue(g_arguments.isEmpty() ? QCoreApplication::arguments() : g_arguments, switchName,
                                 value);
}

void SetCommandLineArguments(const QStringList &arguments)
{
    g_arguments = arguments;
}

// --- windows and controls ------------------------------------------------------------

int AppMessageBox(const QString &text, int flags)
{
    MessageBoxRequest request;
    request.caption = Application::Title();
    if (request.caption.isEmpty())
        request.caption = QCoreApplication::applicationName();
    request.text = text;
    switch (flags & 0xF0) {
    case MB_ICONERROR: request.type = mtError; break;
    case MB_ICONQUESTION: request.type = mtConfirmation; break;
    case MB_ICONWARNING: request.type = mtWarning; break;
    case MB_ICONINFORMATION: request.type = mtInformation; break;
    default: request.type = mtCustom; break;
    }
    // The array keeps the order in which the MB_DEFBUTTON flags count the buttons; unused places
    // hold mbNone.
    TMsgDlgBtn order[3] = {mbOK, mbNone, mbNone};
    switch (flags & 0x0F) {
    case MB_OKCANCEL:
        order[0] = mbOK;
        order[1] = mbCancel;
        break;
    case MB_ABORTRETRYIGNORE:
        order[0] = mbAbort;
        order[1] = mbRetry;
        order[2] = mbIgnore;
        break;
    case MB_YESNOCANCEL:
        order[0] = mbYes;
        order[1] = mbNo;
        order[2] = mbCancel;
        break;
    case MB_YESNO:
        order[0] = mbYes;
        order[1] = mbNo;
        break;
    case MB_RETRYCANCEL:
        order[0] = mbRetry;
        order[1] = mbCancel;
        break;
    default: break;
    }
    request.buttons = order[0] | order[1] | order[2];
    const int def = (flags & MB_DEFBUTTON3) ? 2 : ((flags & MB_DEFBUTTON2) ? 1 : 0);
    // A default pointing to an unused place falls back to the first button. MB_YESNOCANCEL with
    // MB_DEFBUTTON2 picks No, but MB_YESNO with MB_DEFBUTTON3 picks Yes.
    request.defaultButton = order[def] != mbNone ? order[def] : order[0];
    return int(ModalResultOf(MessageBoxService::ask(QApplication::activeWindow(), request)));
}

bool TrySetFocus(QWidget *control)
{
    try {
        // isVisible is also false while a parent is hidden, so a control on a hidden page is
        // refused.
        if (!control || !control->isEnabled() || !control->isVisible() || control->focusPolicy() == Qt::NoFocus)
            return false;
        control->setFocus(Qt::OtherFocusReason);
        return true;
    } catch (...) {
        return false;
    }
}

void ShowHourglass()
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
}

void HideHourglass()
{
    // Qt keeps override cursors on a stack. Emptying it means one call ends any number of
    // ShowHourglass calls, but it also removes override cursors set elsewhere.
    while (QApplication::overrideCursor())
        QApplication::restoreOverrideCursor();
}

bool FindComponentOfClass(QObject *form, const char *className, QObject *&component)
{
    component = nullptr;
    if (!form)
        return false;
    // findChildren searches all levels but does not include the form itself.
    for (QObject *child : form->findChildren<QObject *>()) {
        if (InheritsFromClass(child, className)) {
            component = child;
            return true;
        }
    }
    return false;
}

QObject *GetOwnerFormOrModule(QObject *component)
{
    for (QObject *o = component; o; o = o->parent()) {
        // A form embedded in another widget is not a window, so the class is tested as well as
        // isWindow. Any top-level widget qualifies, whether or not it is a TForm.
        if (auto *w = qobject_cast<QWidget *>(o); w && (w->isWindow() || qobject_cast<TForm *>(w)))
            return o;
        if (InheritsFromClass(o, "TDataModule"))
            return o;
    }
    return nullptr;
}

void CloseActiveMDIChild()
{
    if (QMdiArea *area = Application::MDIArea())
        if (QMdiSubWindow *frame = area->activeSubWindow())
            frame->close();
}

// Bit 2 takes precedence over bit 1: states 2 and 3 use set2, 0 uses clear1 and 1 uses other. The
// font is an in-out value: with bit 2 set and no highlight it keeps the caller's colour, so it
// must be initialised before the call.
void SetGridCellColors(int stateBits, bool focused, bool highlighted, QColor &brush, QColor &font)
{
    struct Row
    {
        QColor set2, clear1, other;
    };
    static const Row kRows[4] = {
        {QColor(224, 240, 224), QColor(192, 223, 192), QColor(208, 231, 231)}, // focused, highlighted
        {QColor(192, 220, 192), QColor(160, 156, 160), QColor(176, 172, 176)}, // focused
        {QColor(240, 176, 176), QColor(255, 255, 255), QColor(208, 213, 208)}, // highlighted
        {QColor(160, 160, 160), QColor(192, 192, 192), QColor(144, 144, 144)}, // neither
    };
    // Focus selects the upper or lower two rows and highlight the first of each two: focused
    // without highlight gives 0 + 1, the second row.
    const Row &row = kRows[(focused ? 0 : 2) + (highlighted ? 0 : 1)];
    const bool has2 = stateBits & 2;
    brush = has2 ? row.set2 : ((stateBits & 1) == 0 ? row.clear1 : row.other);
    if (!has2 || highlighted)
        font = QColor(0, 0, 0);
}

void utlStdLibInitialise() {}

void utlStdLibFinalise()
{
    if (g_processTempUsed)
        DeleteProcessTempDir();
}

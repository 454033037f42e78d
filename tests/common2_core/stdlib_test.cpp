/*
 * Exercises the general helpers for text, dates, files, the command line and the user interface,
 * mostly with tables of inputs and expected results. Many of these helpers return whether they
 * succeeded and write their result through a reference, so the tests check both. Tests that need
 * only their arguments stand alone; the others use the framework fixture for its temporary folder
 * and its scripted message boxes. Environment variables and command-line arguments belong to the
 * whole process, so the tests that set them take them back afterwards.
 */
#include "FrameworkFixture.h"

#include "common2/core/utlStdLib.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>

#include <sys/stat.h>
#include <unistd.h>

// The number is the greatest length allowed for the result. "Copy9" with 5 fails and stays as it
// was because "Copy10" needs 6 characters. A lone digit counts as text, so "5" becomes "51",
// whereas "12" becomes "13".
TEST(StdLibStrings, IncTrailingNumber)
{
    const struct
    {
        const char *in;
        int max;
        bool ok;
        const char *out;
    } cases[] = {
        {"Copy", 10, true, "Copy1"}, {"Copy9", 5, false, "Copy9"}, {"Copy9", 6, true, "Copy10"},
        {"5", 3, true, "51"},        {"", 3, true, "1"},           {"abc9", 10, true, "abc10"},
        {"a199", 10, true, "a200"},  {"Copy", 4, false, "Copy"},   {"Copy8", 5, true, "Copy9"},
        {"x99", 3, false, "x99"},    {"12", 5, true, "13"},
    };
    for (const auto &c : cases) {
        QString text = c.in;
        EXPECT_EQ(IncTrailingNumber(text, c.max), c.ok) << c.in << "/" << c.max;
        EXPECT_EQ(text, c.out) << c.in << "/" << c.max;
    }
}

TEST(StdLibStrings, SplitAndJoin)
{
    QStringList list;
    // Empty text gives no pieces at all, not one empty piece.
    EXPECT_FALSE(SplitAtChar("", ',', list, true));
    EXPECT_TRUE(list.isEmpty());
    // The last argument trims each piece. The blank middle piece becomes empty but keeps its
    // place.
    ASSERT_TRUE(SplitAtChar(" a , ,b", ',', list, true));
    EXPECT_EQ(list, (QStringList{"a", "", "b"}));
    // A separator at the end yields one more, empty piece.
    ASSERT_TRUE(SplitAtString("a<>b<>", "<>", list, false));
    EXPECT_EQ(list, (QStringList{"a", "b", ""}));
    // no piece is cut, however long
    ASSERT_TRUE(SplitAtChar("x," + QString(20000, 'y'), ',', list, false));
    EXPECT_EQ(list.last().size(), 20000);
    ASSERT_TRUE(SplitAtString(QString(15000, 'z') + "<>" + QString(30000, 'y'), "<>", list, true));
    EXPECT_EQ(list.first().size(), 15000);
    EXPECT_EQ(list.last().size(), 30000);

    const struct
    {
        QStringList items;
        // As the cases show, 1 leaves out empty items, 2 leaves out repeated ones, 0x10 uses line
        // breaks, and 8 takes the separator as a format for a running number. Numbers are given
        // after empty items are dropped, so "x", "", "y" become 1 and 2. With 8 the blank or line
        // break also follows the last item.
        int flags;
        const char *sep;
        const char *out;
    } cases[] = {
        {{"a", "", "a", "b"}, 1 | 2, ", ", "a, b"},
        {{"a", "", "a", "b"}, 0, ", ", "a, , a, b"},
        {{"a", "", "b"}, 0x10 | 1, ", ", "a\r\nb"},
        {{"x", "y"}, 8, "%d. ", "1. x 2. y "},
        {{"x", "", "y"}, 8 | 1 | 0x10, "(%d) ", "(1) x\r\n(2) y\r\n"},
        {{}, 0, ",", ""},
    };
    for (const auto &c : cases) {
        QString text;
        JoinStringList(c.items, c.flags, c.sep, text);
        EXPECT_EQ(text, c.out) << c.items.join('|').toStdString() << " flags " << c.flags;
    }
}

// Positions count from 1, and 0 means not found.
TEST(StdLibStrings, PositionsAndSearches)
{
    // The word must stand by itself: a letter before it rules the match out, while blanks, tabs,
    // line ends and quotes are accepted as borders.
    EXPECT_EQ(StrPosWord("SELECT xFROM y", "FROM"), 0);
    EXPECT_EQ(StrPosWord("SELECT x FROM y", "FROM"), 10);
    EXPECT_EQ(StrPosWord("FROM", "FROM"), 1);
    EXPECT_EQ(StrPosWord("a\tFROM\r\n", "FROM"), 3);
    EXPECT_EQ(StrPosWord("'FROM'", "FROM"), 2);
    // The inner FROM at 18 lies within parentheses and is passed over.
    EXPECT_EQ(StrPosWordOutsideParens("SELECT (SELECT a FROM b) FROM c", "FROM"), 26);
    EXPECT_EQ(StrPosWordOutsideParens("x IN (SELECT a FROM b)", "FROM"), 0);

    // The mask has one sign for each pattern character: "a" compares exactly, "A" ignores case and
    // "?" accepts anything. Here "B" matches "b" because its sign is "A".
    EXPECT_EQ(StrPosMask("xxABcd", "Abcd", "aAaa"), 3); // the first character is compared exactly
    EXPECT_EQ(StrPosMask("xxabcd", "Abcd", "aAaa"), 0);
    EXPECT_EQ(StrPosMask("WHERE a=1", "WHxRE", "aa?aa"), 1);
    EXPECT_EQ(StrPosMask("where", "wHERE", "aAAAA"), 1);

    QString r;
    TextBeforeChar("abc.def", '.', r);
    EXPECT_EQ(r, "abc");
    // Without the separator the whole text is returned.
    TextBeforeChar("abc", '.', r);
    EXPECT_EQ(r, "abc");
    // The quotes stand at 2, 4 and 6, and two of them lie before position 5.
    EXPECT_EQ(CountCharBefore("a'b'c'd", '\'', 5), 2);
    EXPECT_EQ(StrScanSet("abc;d", ";,"), 4);
    EXPECT_EQ(StrScanSet("abc", ";,"), 0);
    EXPECT_EQ(StrScanNth("a.b.c.d", '.', 2), 4);
    EXPECT_EQ(StrScanNth("a.b", '.', 2), 0);
    // The search begins at the third character, but the result still counts from the start of the
    // text. A start below 1 searches from the beginning.
    EXPECT_EQ(PosFrom("abcabc", "bc", 3), 5);
    EXPECT_EQ(PosFrom("abcabc", "bc", -1), 2);
    EXPECT_EQ(PosFrom("abcabc", "x", 1), 0);
    CopyFromPos("abcdef", 3, 2, r);
    EXPECT_EQ(r, "cd");
    // A count of -1 takes the rest of the text.
    CopyFromPos("abcdef", 3, -1, r);
    EXPECT_EQ(r, "cdef");
    // Reading stops at the first character that is no hex digit, so "1F" gives 31. The second
    // argument limits the digits read, as the next line shows with 2.
    EXPECT_EQ(HexToIntN("1Fz", 8), 31u);
    EXPECT_EQ(HexToIntN("ABCDEF", 2), 0xABu);
    // Only the first three characters are compared; the fourth decides in the next line.
    EXPECT_EQ(WideStrLComp("abcX", "abcY", 3), 0);
    EXPECT_EQ(WideStrLComp("abcX", "abcY", 4), -1);
    EXPECT_EQ(StrICompNil("ABC", "abc"), 0);
    EXPECT_NE(StrCompNil("ABC", "abc"), 0);
    // A null string and an empty one are equal.
    EXPECT_EQ(StrICompNil(QString(), ""), 0);
    EXPECT_TRUE(IsInStringList({"Alpha", "Beta"}, "beta"));
    EXPECT_TRUE(IsOneOfText("GAMMA", {"alpha", "gamma"}));
    EXPECT_EQ(UpCaseChar(QChar(0xE4)), QChar(0xC4));

    const struct
    {
        const char *text;
        bool ok;
        int value;
    } ints[] = {{" 42 ", true, 42}, {"", false, -1}, {"-5", false, -1}, {"4a", false, -1}, {"007", true, 7}};
    for (const auto &c : ints) {
        int v = 0;
        // Blanks around the digits are allowed, a sign is not. On failure the default is written,
        // and since v starts at 0 the -1 must come from the call.
        EXPECT_EQ(TryStrToIntStrict(c.text, v, -1), c.ok) << c.text;
        EXPECT_EQ(v, c.value) << c.text;
    }
}

TEST(StdLibStrings, YesNoAndTextTables)
{
    QString t;
    BoolToYesNo(true, t);
    EXPECT_EQ(t, "yes");
    BoolToYesNo(false, t);
    EXPECT_EQ(t, "no");
    // Case does not matter, but the list of words is fixed: "tak" is accepted, while "ja" and "1"
    // below are not.
    for (const char *yes : {"yes", "TRUE", "Enable", "tak"})
        EXPECT_TRUE(IsYesText(yes)) << yes;
    for (const char *no : {"no", "ja", "", "1"})
        EXPECT_FALSE(IsYesText(no)) << no;

    // Keys and values alternate in one flat list.
    const QStringList pairs{"de", "Deutsch", "EN", "English"};
    LookupTextPair(pairs, "en", t);
    EXPECT_EQ(t, "English");
    // An unknown key empties the output; the "English" of the earlier lookup must not remain.
    LookupTextPair(pairs, "fr", t);
    EXPECT_TRUE(t.isEmpty());
    EXPECT_TRUE(FindTextPair(pairs, 2, "DE", t));
    EXPECT_EQ(t, "Deutsch");
    // The second argument bounds the search: with 1, the key "EN" at index 2 is not reached.
    EXPECT_FALSE(FindTextPair(pairs, 1, "en", t));
    const QStringList triples{"a", "1", "2", "b", "3", "4"};
    QString v1, v2;
    EXPECT_TRUE(FindTextTriple(triples, 5, "B", v1, v2));
    EXPECT_EQ(v1 + v2, "34");
    // Bounded by 2, the search does not get to "b" at index 3; with 5 it did.
    EXPECT_FALSE(FindTextTriple(triples, 2, "b", v1, v2));
}

TEST(StdLibDates, IsoDatesInSql)
{
    QString t;
    // The first argument asks for quotes, the second for NULL in place of the zero date. NULL
    // itself is written without quotes.
    DateToSQLText(true, true, t, EncodeDate(2004, 6, 5));
    EXPECT_EQ(t, "'2004-06-05'");
    // The half day is noon, and the time is not written.
    DateToSQLText(false, true, t, EncodeDate(2004, 6, 5) + 0.5);
    EXPECT_EQ(t, "2004-06-05");
    DateToSQLText(true, true, t, 0);
    EXPECT_EQ(t, "NULL");
    DateToSQLText(true, false, t, 0);
    EXPECT_TRUE(t.isEmpty());

    const struct
    {
        const char *text;
        bool nullAllowed;
        bool ok;
        double value;
    } cases[] = {
        {"2004-06-15 10:20:30", false, true, EncodeDate(2004, 6, 15) + EncodeTime(10, 20, 30, 0)},
        {"2004-06-15", false, true, EncodeDate(2004, 6, 15)},
        {"2004-6-15", false, false, 0},
        {"2004-02-30", false, false, 0},
        {"2004-06-15T10:20:30", false, false, 0},
        {"2004-06-15 25:00:00", false, false, 0},
        {"", true, true, 0},
        {"NULL", true, true, 0},
        {"1899-12-30", true, true, 0},
        {"", false, false, 0},
        {"abcd-ef-gh", false, false, 0},
    };
    // The form is strict: two digits for month and day, a blank before the time, and values that
    // exist in the calendar and on the clock. Day 0 of TDateTime is 30 December 1899, which is why
    // that date gives the same value as an empty text or NULL.
    for (const auto &c : cases) {
        TDateTime d = -1;
        EXPECT_EQ(StrToDateISO(c.text, d, c.nullAllowed), c.ok) << c.text;
        // After a failure the output is not looked at, so callers get no promise about it here.
        if (c.ok) {
            EXPECT_DOUBLE_EQ(d, c.value) << c.text;
        }
    }
}

using StdLibFiles = FrameworkFixture;

TEST_F(StdLibFiles, FileNamesAndArchiveFolders)
{
    const struct
    {
        const char *in, *out;
    } names[] = {{" a/b ", "a%2Fb"}, {"", "@"},    {"   ", "@"},   {"a:b\\c\"d%e", "a%3Ab%5Cc%22d%25e"},
                 {"..", "%2E%2E"},   {".", "%2E"}, {"a.b", "a.b"}, {"../../etc/passwd", "..%2F..%2Fetc%2Fpasswd"}};
    // Blanks at the ends are cut and a name with nothing left becomes "@". Dots are encoded only
    // if they are the whole name; in "../../etc/passwd" the encoded slashes already make it one
    // name. The percent sign is encoded as well, which keeps a literal "%2F" apart from an encoded
    // slash.
    for (const auto &n : names)
        EXPECT_EQ(EncodeFileName(n.in), n.out) << n.in;

    QString ext;
    ExtractFileExtNoDot("/x.y/file.tar.gz", ext);
    EXPECT_EQ(ext, "gz");
    // A dot in a folder name does not count as the start of an extension.
    ExtractFileExtNoDot("/x.y/file", ext);
    EXPECT_TRUE(ext.isEmpty());

    const QString base = temp.file("arc");
    const TDateTime june = EncodeDate(2004, 6, 17);
    QString file;
    // The call makes the year and month folders itself but not the file, which is why the test
    // creates it before asking again.
    MakeArchiveFileName(base, 7, ".tif", file, "scan", june);
    EXPECT_EQ(file, base + "/2004/06/scan-7.tif");
    EXPECT_TRUE(QFileInfo(base + "/2004/06").isDir());
    QFile(file).open(QIODevice::WriteOnly);
    // The name is now taken, so a two-digit counter is put before the extension.
    MakeArchiveFileName(base, 7, ".tif", file, "scan", june);
    EXPECT_EQ(file, base + "/2004/06/scan-7-01.tif");
    // With no number, name or extension, the defaults "file" and ".gif" are used.
    MakeArchiveFileName(base, 0, "", file, "", june);
    EXPECT_EQ(file, base + "/2004/06/file.gif");
    // The dot before the extension is added if missing, and the number alone serves as the name.
    MakeArchiveFileName(base, 12, "eml", file, "", june);
    EXPECT_EQ(file, base + "/2004/06/12.eml");
    // Outside names stay inside the archive folder.
    MakeArchiveFileName(base, 0, "../x", file, "../../evil", june);
    EXPECT_EQ(QFileInfo(file).absolutePath(), base + "/2004/06");
    MakeArchiveFileName(base, 0, "eml", file, "..", june);
    EXPECT_EQ(QFileInfo(file).absolutePath(), base + "/2004/06");
}

TEST_F(StdLibFiles, TemporaryFilesArePrivateAndExclusive)
{
    QString a, b, c, d;
    MakeTempFileName("pdf", false, "", a);
    // The first file exists already when the second name is chosen, so the same request must lead
    // to another name.
    MakeTempFileName("pdf", false, "", b);
    ASSERT_FALSE(a.isEmpty());
    EXPECT_NE(a, b);
    EXPECT_TRUE(QFileInfo(a).fileName().startsWith("$kvctemp$0.temp."));
    EXPECT_TRUE(QFile::exists(a));
    const QString folder = QFileInfo(a).absolutePath();
    EXPECT_EQ(folder, ProcessTempDir());
    EXPECT_TRUE(folder.contains("$kvctemp$" + QString::number(QCoreApplication::applicationPid())));
    // The word struct is needed because a function has the same name.
    struct stat st
    {};
    ASSERT_EQ(stat(QFile::encodeName(folder).constData(), &st), 0);
    // Only the owner may enter the folder. The mask removes the file type bits, which stat returns
    // in the same field.
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    ASSERT_EQ(stat(QFile::encodeName(a).constData(), &st), 0);
    // Group and others have no rights to the file; the owner's bits are not checked.
    EXPECT_EQ(st.st_mode & 0077, 0u);

    MakeTempFileName("xml", true, "report", c);
    MakeTempFileName("xml", true, "report", d);
    // A named file keeps its plain name only while the shared folder has no "report.xml"; the
    // second request finds it there and gets a counter.
    EXPECT_EQ(QFileInfo(c).fileName(), "report.xml");
    EXPECT_EQ(QFileInfo(d).fileName(), "report_0.temp.xml");
    EXPECT_TRUE(QFileInfo(c).absolutePath().endsWith("$kvc$"));

    // The per-process folder goes at the end, the shared one stays; a link
    // inside is removed without touching what it points to.
    const QString outside = temp.file("outside");
    QDir().mkpath(outside);
    QFile(outside + "/keep.txt").open(QIODevice::WriteOnly);
    // The link makes the folder appear to hold "outside", so a removal that followed links would
    // delete keep.txt.
    ASSERT_EQ(symlink(QFile::encodeName(outside).constData(), QFile::encodeName(folder + "/link").constData()), 0);
    frameworkFinalise();
    EXPECT_FALSE(QFileInfo::exists(folder));
    EXPECT_TRUE(QFile::exists(outside + "/keep.txt"));
    EXPECT_TRUE(QFile::exists(c));
    // Starts the framework again, so the test ends with it running as it was at the beginning.
    frameworkInitialise();
}

TEST_F(StdLibFiles, DeleteDirTreeKeepsTheFolderWhenAsked)
{
    const QString root = temp.file("tree");
    QDir().mkpath(root + "/a/b");
    QFile(root + "/a/b/f.txt").open(QIODevice::WriteOnly);
    // With false the contents go, nested folders included, and the folder itself remains.
    DeleteDirTree(root, false);
    EXPECT_TRUE(QFileInfo(root).isDir());
    EXPECT_TRUE(QDir(root).isEmpty());
    DeleteDirTree(root, true);
    EXPECT_FALSE(QFileInfo::exists(root));
    DeleteDirTree(temp.file("missing"), true); // nothing to do, no failure
}

// The kinds seen here are 0 for an empty path, 1 for an existing file or folder, 3 for a folder
// that may not be entered, 4 for a missing name in an existing folder, and 5 for a missing folder.
// A file used as a folder also gives 5.
TEST_F(StdLibFiles, PathKinds)
{
    const QString existing = temp.file("there.txt");
    QFile(existing).open(QIODevice::WriteOnly);
    EXPECT_EQ(GetPathKind(""), 0);
    EXPECT_EQ(GetPathKind(existing), 1);
    EXPECT_EQ(GetPathKind(temp.path()), 1);
    EXPECT_EQ(GetPathKind(temp.file("missing.txt")), 4);
    EXPECT_EQ(GetPathKind(temp.file("no/such/folder/x.txt")), 5);
    EXPECT_EQ(GetPathKind(existing + "/x"), 5);
    // Permission bits do not stop the root user, so the locked case can be tried only by others.
    if (geteuid() != 0) {
        const QString locked = temp.file("locked");
        QDir().mkpath(locked);
        chmod(QFile::encodeName(locked).constData(), 0);
        EXPECT_EQ(GetPathKind(locked + "/x"), 3);
        // The rights are given back so that the temporary folder can be cleaned up.
        chmod(QFile::encodeName(locked).constData(), 0700);
    }
}

TEST_F(StdLibFiles, TextFiles)
{
    const QString file = temp.file("sub/dir/a.txt");
    // Empty text is refused and leaves no file behind.
    EXPECT_FALSE(SaveTextFile(file, ""));
    EXPECT_FALSE(QFile::exists(file));
    // The missing folders "sub/dir" are made on the way.
    ASSERT_TRUE(SaveTextFile(file, QString::fromUtf8("Grüße")));
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(f.readAll()), QString::fromUtf8("Grüße"));

    const QString wide = temp.file("w.txt");
    EXPECT_FALSE(SaveWideTextFile(wide, ""));
    ASSERT_TRUE(SaveWideTextFile(wide, QString::fromUtf8("Aä€")));
    // Three characters of two bytes each, with no byte order mark. UTF-8 would also come to 6
    // here, so the reading from offset 2 below is what settles the encoding.
    EXPECT_EQ(QFileInfo(wide).size(), 6);
    QString back;
    ASSERT_TRUE(LoadWideTextFile(wide, back, 0));
    EXPECT_EQ(back, QString::fromUtf8("Aä€"));
    // The offset counts bytes: 2 skips exactly the "A".
    ASSERT_TRUE(LoadWideTextFile(wide, back, 2));
    EXPECT_EQ(back, QString::fromUtf8("ä€"));
    EXPECT_FALSE(LoadWideTextFile(temp.file("none"), back, 0));
}

TEST_F(StdLibFiles, FoldersAndEnvironment)
{
    QString folder;
    qputenv("TESSARO_TEST_DIR", "/some/where");
    // A variable that is set gives the folder as it is, without the subfolder; only the fallback
    // to the user's temporary folder adds it.
    GetTempDir("TESSARO_TEST_DIR", "sub", folder);
    EXPECT_EQ(folder, "/some/where");
    qunsetenv("TESSARO_TEST_DIR");
    GetTempDir("TESSARO_TEST_DIR", "sub", folder);
    EXPECT_EQ(folder, UserTempPath() + "/sub");
    GetTempDir("", "", folder);
    EXPECT_EQ(folder, UserTempPath());
    GetTempPathFile("x.tmp", folder);
    EXPECT_EQ(folder, UserTempPath() + "/x.tmp");

    qputenv("TESSARO_TEST_VAR", "value");
    QString out;
    // An unknown variable and a percent sign without a partner stay in the text.
    ExpandEnvVars("a %TESSARO_TEST_VAR% b %NOT_SET_ANYWHERE% 100%", out);
    EXPECT_EQ(out, "a value b %NOT_SET_ANYWHERE% 100%");
    // A value of 300 characters is not inserted, and the reference is left standing.
    qputenv("TESSARO_TEST_VAR", QByteArray(300, 'x'));
    ExpandEnvVars("%TESSARO_TEST_VAR%", out);
    EXPECT_EQ(out, "%TESSARO_TEST_VAR%");
    qunsetenv("TESSARO_TEST_VAR");

    GetAppDataDir(folder);
    EXPECT_FALSE(folder.isEmpty());
    GetCommonFilesDir(folder);
    EXPECT_FALSE(folder.isEmpty());
    EXPECT_FALSE(GetSpecialFolder(0x7777, folder));
    // The odd ending "/./" must vanish, and links in the path are resolved.
    GetLongPath(temp.path() + "/./", folder);
    EXPECT_EQ(folder, QFileInfo(temp.path()).canonicalFilePath());
    GetFileTypeName("pdf", out);
    EXPECT_FALSE(out.isEmpty());
}

TEST(StdLibCommandLine, SwitchValues)
{
    const struct
    {
        QStringList args;
        const char *name;
        bool found;
        const char *value;
    } cases[] = {
        {{"prog", "-csProvider=X"}, "cs", true, "Provider=X"},
        {{"prog", "-CS\"a b\""}, "cs", true, "a b"},
        {{"prog", "-csa b"}, "cs", true, "a b"},
        {{"prog", "/lngDir/tmp/lng"}, "lngdir", true, "/tmp/lng"},
        {{"prog", "x-csA"}, "cs", false, ""},
        {{"-csFromArgvZero"}, "cs", false, ""},
        {{"prog", "-other", "-cs"}, "cs", true, ""},
        {{"prog"}, "cs", false, ""},
    };
    // A switch starts with "-" or "/", ignores case and has its value directly behind it, with
    // surrounding quotes removed. The first argument is the program and is skipped. A bare "-cs"
    // is found with an empty value, which differs from not being found.
    for (const auto &c : cases) {
        QString value;
        EXPECT_EQ(GetCmdLineSwitchValue(c.args, c.name, value), c.found) << c.args.join(' ').toStdString();
        EXPECT_EQ(value, c.value) << c.args.join(' ').toStdString();
    }
    SetCommandLineArguments({"prog", "-lngDirX"});
    QString value;
    // This form takes no list and reads the arguments stored just before.
    EXPECT_TRUE(GetCmdLineSwitchValue("lngDir", value));
    EXPECT_EQ(value, "X");
    SetCommandLineArguments({});
}

TEST_F(StdLibFiles, MessageBoxFocusAndGridColours)
{
    boxes->answer(mbNo);
    EXPECT_EQ(AppMessageBox("Weiter?", MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2), IDNO);
    EXPECT_EQ(boxes->last().buttons, mbYesNo);
    // The second button of a yes/no box is No, so the flag must arrive as that default.
    EXPECT_EQ(boxes->last().defaultButton, mbNo);
    EXPECT_EQ(boxes->last().type, mtConfirmation);
    EXPECT_FALSE(boxes->last().caption.isEmpty());

    EXPECT_FALSE(TrySetFocus(nullptr));
    QWidget window;
    auto *edit = new QLineEdit(&window);
    EXPECT_FALSE(TrySetFocus(edit)); // not visible yet
    window.show();
    EXPECT_TRUE(TrySetFocus(edit));
    edit->setEnabled(false);
    // A visible control that is disabled is refused as well.
    EXPECT_FALSE(TrySetFocus(edit));

    QObject *found = nullptr;
    EXPECT_TRUE(FindComponentOfClass(&window, "QLineEdit", found));
    EXPECT_EQ(found, edit);
    EXPECT_FALSE(FindComponentOfClass(&window, "QPushButton", found));
    EXPECT_EQ(GetOwnerFormOrModule(edit), &window);
    EXPECT_EQ(GetOwnerFormOrModule(nullptr), nullptr);

    ShowHourglass();
    ShowHourglass();
    HideHourglass();
    // Qt keeps override cursors on a stack, so one cursor for each call would leave one behind.
    // Nothing is left, hence repeated showing does not add up and one hiding ends it.
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);

    const struct
    {
        int state;
        bool focused, highlighted;
        QColor brush;
        bool fontBlack;
    } colours[] = {
        {2, true, true, QColor(224, 240, 224), true},   {0, true, true, QColor(192, 223, 192), true},
        {1, true, true, QColor(208, 231, 231), true},   {2, true, false, QColor(192, 220, 192), false},
        {0, true, false, QColor(160, 156, 160), true},  {1, false, true, QColor(208, 213, 208), true},
        {0, false, true, QColor(255, 255, 255), true},  {2, false, false, QColor(160, 160, 160), false},
        {0, false, false, QColor(192, 192, 192), true}, {1, false, false, QColor(144, 144, 144), true},
    };
    for (const auto &c : colours) {
        // The font starts in a colour that is not black, so the black cases prove that it was
        // written. In the table, only state 2 without highlighting gives another font colour.
        QColor brush, font(1, 2, 3);
        SetGridCellColors(c.state, c.focused, c.highlighted, brush, font);
        EXPECT_EQ(brush, c.brush) << c.state << c.focused << c.highlighted;
        EXPECT_EQ(font == QColor(0, 0, 0), c.fontBlack) << c.state << c.focused << c.highlighted;
    }
}

// The cells of the PQR list worked out from a record's values.
#include "welding/pqr/u_pqr_report_texts.h"

#include <gtest/gtest.h>

namespace {

// Feeds fixed values to the functions behind the list's cells, so neither database nor window is
// needed. A cell is one string whose lines are separated by \r. The columns depend on each other:
// the filler text reports through two flags whether its first and second block fill three lines,
// and the process and thickness texts take such flags to stay level with the blocks. The decimal
// comma is set here, so the expected texts do not depend on the machine's locale.
TFormatSettings german()
{
    TFormatSettings fs;
    fs.DecimalSeparator = QLatin1Char(',');
    return fs;
}

TEST(PqrListTexts, TheNumberLosesOneLeadingZero)
{
    EXPECT_EQ(PqrListNumberText(QStringLiteral("0815")), QStringLiteral("815"));
    EXPECT_EQ(PqrListNumberText(QStringLiteral("0042")), QStringLiteral("042"));
    EXPECT_EQ(PqrListNumberText(QStringLiteral("815")), QStringLiteral("815"));
    EXPECT_EQ(PqrListNumberText(QString()), QString());
}

TEST(PqrListTexts, LongDimensionsWrapAfterTheSlashOrTheTwelfthCharacter)
{
    const struct
    {
        const char *in, *out;
    } cases[] = {
        {"1234567890/12", "1234567890/\r12"},     // 13 characters, slash 11th
        {"ABCDEFGHIJKLMNOP", "ABCDEFGHIJKL\rMNOP"}, // 16 without slash
        {"ABCDEFGHIJKL", "ABCDEFGHIJKL"},          // exactly 12
        {"12x20/ 300x400", "12x20/\r300x400"},     // the rest is trimmed
        {"", ""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(PqrWrappedDimension(QLatin1String(c.in)), QLatin1String(c.out)) << c.in;
    // The parts are joined by line breaks; an empty last part takes its break with it, so no blank
    // line follows.
    EXPECT_EQ(PqrProductText(QStringLiteral("Rohr"), QStringLiteral("10"), QStringLiteral("D 60")),
              QStringLiteral("Rohr\r10\rD 60"));
    EXPECT_EQ(PqrProductText(QStringLiteral("Blech"), QStringLiteral("10"), QString()), QStringLiteral("Blech\r10"));
}

TEST(PqrListTexts, RangesInBothForms)
{
    const TFormatSettings fs = german();
    // A limit of 0 counts as not given: 0 and 12 leave only the upper one, two zeros leave an
    // empty cell.
    EXPECT_EQ(PqrRangeText(3, 12.5, fs), QStringLiteral("3 - 12,5"));
    EXPECT_EQ(PqrRangeText(0, 12, fs), QStringLiteral("<= 12"));
    EXPECT_EQ(PqrRangeText(3, 0, fs), QStringLiteral(">= 3"));
    EXPECT_EQ(PqrRangeText(0, 0, fs), QString());
    // Diameters with one limit use the strict signs < and >, where the other ranges use <= and >=.
    EXPECT_EQ(PqrDiameterRangeText(0, 60, fs), QStringLiteral("< 60"));
    EXPECT_EQ(PqrDiameterRangeText(25, 0, fs), QStringLiteral("> 25"));
    EXPECT_EQ(PqrDiameterRangeText(25, 60, fs), QStringLiteral("25 - 60"));
}

TEST(PqrListTexts, FillerBlocksAndTheProcessesBesideThem)
{
    TPqrFillerText only[3] = {{QStringLiteral("K52"), QStringLiteral("K52"), QString(), QString()}, {}, {}};
    bool three[2];
    // Designation equal to the trade name and no material number: an empty line.
    EXPECT_EQ(PqrFillerColumnText(only, three), QStringLiteral("K52\r"));
    EXPECT_FALSE(three[0]);

    // The first block has name with gas, designation and number, hence three lines and a set flag.
    // W2 repeats its name as designation, which is dropped, so it has two lines and the flag stays
    // false.
    TPqrFillerText full[3] = {
        {QStringLiteral("K52"), QStringLiteral("G3Si1"), QStringLiteral("1.5125"), QStringLiteral("M21")},
        {QStringLiteral("W2"), QStringLiteral("W2"), QStringLiteral("1.1"), QString()},
        {QStringLiteral("W3"), QStringLiteral("W3"), QString(), QString()}};
    EXPECT_EQ(PqrFillerColumnText(full, three), QStringLiteral("K52 ; M21\rG3Si1\r1.5125\rW2\r1.1\rW3"));
    EXPECT_TRUE(three[0]);
    EXPECT_FALSE(three[1]);

    const QString processes[3] = {QStringLiteral("135"), QStringLiteral("141"), QString()};
    // Three breaks put 141 on the fourth line, beside W2, because the first filler block takes
    // three lines. The empty third process adds nothing.
    EXPECT_EQ(PqrProcessColumnText(processes, three), QStringLiteral("135\r\r\r141"));
}

TEST(PqrListTexts, TheThicknessColumnTakesTheTestedFormAsSoonAsAFurtherProcessIsGiven)
{
    const TFormatSettings fs = german();
    const bool flat[2] = {false, false};
    TPqrThicknessInput in;
    in.SeamKind = QStringLiteral("Kehlnaht");
    in.Tested[0][0] = 3;
    in.Tested[0][1] = 10;
    in.RangeLower = 3;
    in.RangeUpper = 20;
    in.DiameterUpper = 60;
    // With one process the tested 3 to 10 is left out and the range 3 to 20 is shown; a fillet
    // seam is marked "a", a butt seam "s".
    EXPECT_EQ(PqrThicknessColumnText(in, flat, fs), QStringLiteral("a: 3 - 20 / D: < 60"));
    in.SeamKind = QStringLiteral("Stumpfnaht");
    in.Process3 = QStringLiteral("111"); // process 2 empty, process 3 set
    // Only the upper limit is set, so this process reads "<= 8". The empty second process leaves
    // no line of its own.
    in.Tested[2][1] = 8;
    EXPECT_EQ(PqrThicknessColumnText(in, flat, fs), QStringLiteral("s: 3 - 10\rs: <= 8\r²) s: 3 - 20 / D: < 60"));
    const bool tall[2] = {true, true};
    // The set first flag adds two breaks after the first line, so the next process starts on line
    // four, as in the process column.
    EXPECT_EQ(PqrThicknessColumnText(in, tall, fs),
              QStringLiteral("s: 3 - 10\r\r\rs: <= 8\r²) s: 3 - 20 / D: < 60"));
    EXPECT_EQ(PqrLineCount(QStringLiteral("a\rb\rc")), 3);
}

} // namespace

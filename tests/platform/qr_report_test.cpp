// Page layout of the band report engine: page breaks, the bands of a page,
// groups, suppressed bands, sub-details, system data and stretching.
#include "platform/qr/QRControls.h"
#include "platform/qr/QRReport.h"

#include <QFontMetricsF>
#include <QImage>

#include <gtest/gtest.h>

namespace {

// 480 design pixels are 127 mm: a small page whose bands are multiples of 48 px.
constexpr int Row = 48;

// Keeps the order of the page's items, which the tests compare by index. Shapes, lines and
// pictures are left out.
QStringList texts(const TQRPage &page)
{
    QStringList out;
    for (const TQRPageItem &item : page.Items())
        if (item.kind == TQRPageItem::Text)
            out << item.text;
    return out;
}

// Joins the pages without a mark between them, so a test about page breaks has to use texts() page
// by page.
QStringList allTexts(const TQuickRep &rep)
{
    QStringList out;
    for (const auto &p : rep.Pages())
        out << texts(*p);
    return out;
}

// With the prefix "row " this gives the number of printed data rows, whatever their numbers are.
int countPrefix(const QStringList &list, const QString &prefix)
{
    int n = 0;
    for (const QString &s : list)
        if (s.startsWith(prefix))
            ++n;
    return n;
}

// Returns the first item whose text matches exactly, or nullptr. A prepared report makes new
// pages, so use the pointer before the next Prepare.
const TQRPageItem *findText(const TQRPage &page, const QString &text)
{
    for (const TQRPageItem &item : page.Items())
        if (item.kind == TQRPageItem::Text && item.text == text)
            return &item;
    return nullptr;
}

// Gives each test an empty report on a small page whose layout can be worked out by hand. A test
// adds rows with fill, adds bands, adjusts them, and then calls Prepare; the results are read from
// the generated pages.
class ReportTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        rep.setObjectName(QStringLiteral("qr_test"));
        rep.ReportTitle = QStringLiteral("Test list");
        // Custom makes Width and Length count. 127 mm without margins hold exactly ten bands of 48
        // px.
        rep.Page.PaperSize = Custom;
        rep.Page.Width = 100;
        rep.Page.Length = 127;
        rep.Page.TopMargin = rep.Page.BottomMargin = rep.Page.LeftMargin = rep.Page.RightMargin = 0;
        rep.DataSet = &data;
        data.SetColumns({QStringLiteral("grp"), QStringLiteral("name"), QStringLiteral("amount")});
    }

    void fill(int rows)
    {
        // Three rows share a group by integer division: rows 1 to 3 get G0, row 4 gets (4 - 1) / 3
        // = 1, so G1. The amount equals the row number. Rows are appended, so a second call adds
        // to those already there.
        for (int i = 1; i <= rows; ++i)
            data.AppendRow({QStringLiteral("G%1").arg((i - 1) / 3), QStringLiteral("row %1").arg(i), i});
    }

    // The order of these calls is the order in rep.Bands(), by which some tests find the title or
    // the footer. Without a caption the band starts with no control on it.
    TQRBand *band(TQRBandType type, int height, const QString &caption = QString())
    {
        auto *b = new TQRBand(&rep, type);
        b->Height = height;
        if (!caption.isEmpty())
            label(b, caption);
        return b;
    }

    TQRLabel *label(QObject *band, const QString &caption)
    {
        auto *l = new TQRLabel(band);
        l->Caption = caption;
        return l;
    }

    // Reads from the fixture's data unless another source is given, as the sub-detail test does.
    TQRDBText *dbText(QObject *band, const QString &field, IQRDataSource *source = nullptr)
    {
        auto *t = new TQRDBText(band);
        t->DataSet = source ? source : &data;
        t->DataField = field;
        t->Width = 200;
        return t;
    }

    // Page header, title, detail and page footer of the usual list.
    void standardBands()
    {
        // Uses header 1, title 2 and footer 1 of the ten slots. The detail band is kept in the
        // fixture so that tests can attach handlers and controls to it; the footer is created
        // last, and tests rely on that.
        band(rbPageHeader, Row, QStringLiteral("header"));
        band(rbTitle, 2 * Row, QStringLiteral("title"));
        detail = band(rbDetail, Row);
        dbText(detail, QStringLiteral("name"));
        band(rbPageFooter, Row, QStringLiteral("footer"));
    }

    TQuickRep rep;
    TQRMemoryDataSource data{QStringLiteral("qry_test")};
    TQRBand *detail = nullptr;
};

TEST_F(ReportTest, PageBreaksPutTitleOnFirstPageAndHeaderFooterOnEvery)
{
    fill(20);
    standardBands();
    band(rbSummary, Row, QStringLiteral("summary"));
    rep.Prepare();

    // Body: 480 - header 48 - footer 48 = 384 px = 8 rows; the title takes 2 on page 1.
    ASSERT_EQ(rep.PageCount(), 3);
    // 20 rows split as 8 - 2 = 6 beside the title, then 8, then the remaining 6, which leaves room
    // for the summary on page 3.
    const int perPage[] = {6, 8, 6};
    for (int p = 0; p < 3; ++p) {
        const QStringList t = texts(*rep.Pages().at(p));
        EXPECT_EQ(t.count(QStringLiteral("header")), 1) << "page " << p + 1;
        EXPECT_EQ(t.count(QStringLiteral("footer")), 1) << "page " << p + 1;
        EXPECT_EQ(t.count(QStringLiteral("title")), p == 0 ? 1 : 0) << "page " << p + 1;
        EXPECT_EQ(countPrefix(t, QStringLiteral("row ")), perPage[p]) << "page " << p + 1;
        EXPECT_EQ(t.count(QStringLiteral("summary")), p == 2 ? 1 : 0);
    }
    // Index 0 is the page header, so index 1 is the first row after the six of page 1.
    EXPECT_EQ(texts(*rep.Pages().at(1)).at(1), QStringLiteral("row 7"));
    // The footer sits at the bottom of the page; the title under the header.
    const TQRPage &first = *rep.Pages().at(0);
    // 48 px are 12.7 mm or 127 page units. The footer starts after nine such slots, 9 * 127 =
    // 1143, and the title after one.
    EXPECT_NEAR(findText(first, QStringLiteral("footer"))->rect.top(), 1143.0, 0.01);
    EXPECT_NEAR(findText(first, QStringLiteral("title"))->rect.top(), 127.0, 0.01);
    EXPECT_EQ(texts(*rep.Pages().at(2)).last(), QStringLiteral("footer"));
    EXPECT_TRUE(rep.QRPrinter()->Complete());
    EXPECT_EQ(rep.Pages().at(0)->SizeMM(), QSizeF(100, 127));
}

TEST_F(ReportTest, OptionsLeaveOutFirstHeaderAndLastFooter)
{
    fill(20);
    standardBands();
    // Clears the flags that ask for the header on the first page and the footer on the last; the
    // other pages keep theirs.
    rep.Options = 0;
    rep.Prepare();
    ASSERT_GE(rep.PageCount(), 2);
    EXPECT_EQ(texts(*rep.Pages().first()).count(QStringLiteral("header")), 0);
    EXPECT_EQ(texts(*rep.Pages().at(1)).count(QStringLiteral("header")), 1);
    EXPECT_EQ(texts(*rep.Pages().first()).count(QStringLiteral("footer")), 1);
    EXPECT_EQ(texts(*rep.Pages().last()).count(QStringLiteral("footer")), 0);
}

TEST_F(ReportTest, ColumnHeaderOnEveryPageAfterTitle)
{
    fill(12);
    standardBands();
    // Created after the footer yet printed below the title: the band type decides the position,
    // not the order of creation.
    band(rbColumnHeader, Row, QStringLiteral("columns"));
    rep.Prepare();
    ASSERT_EQ(rep.PageCount(), 2);
    EXPECT_EQ(texts(*rep.Pages().at(0)).mid(0, 4), QStringList({"header", "title", "columns", "row 1"}));
    // The column header leaves 7 slots. Page 1 gives 2 of them to the title and prints rows 1 to
    // 5; page 2 takes rows 6 to 12.
    EXPECT_EQ(texts(*rep.Pages().at(1)).mid(0, 3), QStringList({"header", "columns", "row 6"}));
}

TEST_F(ReportTest, GroupHeaderAndFooterOnChangeOfExpression)
{
    fill(7); // G0: rows 1-3, G1: rows 4-6, G2: row 7
    // Long enough for all bands on one page, so no page break gets into the expected sequence.
    rep.Page.Length = 1000;
    auto *group = new TQRGroup(&rep);
    group->Expression = QStringLiteral("grp");
    group->Height = 20;
    // The handler receives the field's text by reference and may change it before it is printed.
    dbText(group, QStringLiteral("grp"))->OnPrint = [](QObject *, QString &v) { v = QStringLiteral("begin ") + v; };
    detail = band(rbDetail, 20);
    dbText(detail, QStringLiteral("name"));
    auto *footer = new TQRBand(&rep, rbGroupFooter);
    footer->Height = 20;
    group->FooterBand = footer;
    // Must still show the group that has ended, although the change is noticed at the first record
    // of the next one.
    dbText(footer, QStringLiteral("grp"))->OnPrint = [](QObject *, QString &v) { v = QStringLiteral("end ") + v; };
    auto *sum = new TQRExpr(footer);
    sum->Expression = QStringLiteral("'sum ' + STR(SUM(amount))");
    // Starts the sum afresh for each group: 6, 15, 7. Without it the totals would run on as 6, 21,
    // 28.
    sum->ResetAfterPrint = true;
    band(rbSummary, 20, QStringLiteral("summary"));
    rep.Prepare();

    EXPECT_EQ(allTexts(rep),
              QStringList({"begin G0", "row 1", "row 2", "row 3", "end G0", "sum 6", "begin G1", "row 4", "row 5",
                           "row 6", "end G1", "sum 15", "begin G2", "row 7", "end G2", "sum 7", "summary"}));
}

TEST_F(ReportTest, ForceNewPageStartsEveryGroupOnItsOwnPage)
{
    fill(7);
    rep.Page.Length = 1000;
    auto *group = new TQRGroup(&rep);
    group->Expression = QStringLiteral("grp");
    group->Height = 20;
    group->ForceNewPage = true;
    detail = band(rbDetail, 20);
    dbText(detail, QStringLiteral("name"));
    rep.Prepare();
    // Three groups, three pages: the first group must not leave an empty page in front of it.
    ASSERT_EQ(rep.PageCount(), 3);
    EXPECT_EQ(texts(*rep.Pages().at(1)).first(), QStringLiteral("row 4"));
}

TEST_F(ReportTest, BandSuppressedByItsBeforePrint)
{
    fill(6);
    standardBands();
    int suppressed = 0;
    detail->BeforePrint = [this](TQRCustomBand *, bool &print) {
        // Lets the rows with even amounts through: 2, 4 and 6 of the six.
        print = data.FieldValue(QStringLiteral("amount")).toInt() % 2 == 0;
    };
    // AfterPrint is called for suppressed bands too, with printed false, which is how the three
    // left out are counted.
    detail->AfterPrint = [&](TQRCustomBand *, bool printed) { suppressed += printed ? 0 : 1; };
    auto *child = new TQRChildBand(&rep, detail);
    child->Height = 10;
    label(child, QStringLiteral("child"));
    rep.Prepare();
    const QStringList t = allTexts(rep);
    EXPECT_EQ(countPrefix(t, QStringLiteral("row ")), 3);
    EXPECT_FALSE(t.contains(QStringLiteral("row 1")));
    EXPECT_TRUE(t.contains(QStringLiteral("row 2")));
    EXPECT_EQ(suppressed, 3);
    // A child band follows its parent only when the parent printed.
    EXPECT_EQ(t.count(QStringLiteral("child")), 3);
    // indexOf finds the first child text; it has to follow row 2 directly, as row 1 printed
    // neither itself nor its child.
    EXPECT_EQ(t.indexOf(QStringLiteral("child")), t.indexOf(QStringLiteral("row 2")) + 1);
}

TEST_F(ReportTest, SystemDataPageNumberAndPageCount)
{
    fill(20);
    standardBands();
    // Relies on the order in standardBands: the footer is created last and the title is at index
    // 1.
    auto *footer = rep.Bands().last();
    auto *num = new TQRSysData(footer);
    num->Data = qrsPageNumber;
    num->Text = QStringLiteral("Seite ");
    auto *count = new TQRSysData(footer);
    count->Data = qrsPageCount;
    count->Text = QStringLiteral("von ");
    auto *title = new TQRSysData(rep.Bands().at(1));
    title->Data = qrsReportTitle;
    auto *no = new TQRSysData(detail);
    no->Data = qrsDetailNo;
    no->Text = QStringLiteral("#");
    rep.Prepare();
    ASSERT_EQ(rep.PageCount(), 3);
    // The total is known once the last page is laid out, yet "von 3" must also stand on page 1, so
    // the count has to be filled in afterwards.
    for (int p = 0; p < 3; ++p) {
        const QStringList t = texts(*rep.Pages().at(p));
        EXPECT_TRUE(t.contains(QStringLiteral("Seite %1").arg(p + 1))) << t.join('|').toStdString();
        EXPECT_TRUE(t.contains(QStringLiteral("von 3")));
    }
    EXPECT_TRUE(texts(*rep.Pages().at(0)).contains(QStringLiteral("Test list")));
    // The detail number runs on across page breaks instead of starting again on each page.
    EXPECT_TRUE(allTexts(rep).contains(QStringLiteral("#20")));
}

TEST_F(ReportTest, PageNumberTextWhileGenerating)
{
    fill(20);
    standardBands();
    QList<int> seen;
    auto *footer = rep.Bands().last();
    // The caption is empty, but the handler supplies a text, and that text is what prints.
    auto *l = label(footer, QString());
    l->OnPrint = [&](QObject *, QString &v) {
        seen << rep.QRPrinter()->PageCount();
        v = QStringLiteral("p%1").arg(rep.PageNumber());
    };
    rep.Prepare();
    // The handler runs once per page while pages are still being made, so it sees the pages so far
    // and not the final total.
    EXPECT_EQ(seen, QList<int>({1, 2, 3}));
    EXPECT_TRUE(texts(*rep.Pages().at(2)).contains(QStringLiteral("p3")));
}

TEST_F(ReportTest, EmptyDataSetFollowsPrintIfEmpty)
{
    standardBands();
    band(rbSummary, Row, QStringLiteral("summary"));
    rep.Prepare();
    ASSERT_EQ(rep.PageCount(), 1);
    // Without records the detail band is missing, while the other bands print as usual.
    EXPECT_EQ(texts(*rep.Pages().first()), QStringList({"header", "title", "summary", "footer"}));

    // Now an empty data set gives no page at all, and the page of the previous run must be gone as
    // well.
    rep.PrintIfEmpty = false;
    rep.Prepare();
    EXPECT_EQ(rep.PageCount(), 0);
}

TEST_F(ReportTest, ReportBeforePrintMayCancelAndOpenData)
{
    standardBands();
    // The rows are added while Prepare is already under way; they print only if the engine reads
    // the data after this handler.
    rep.BeforePrint = [this](TQuickRep *, bool &) { fill(2); };
    rep.Prepare();
    EXPECT_EQ(countPrefix(allTexts(rep), QStringLiteral("row ")), 2);

    // Replaces the first handler, so no further rows are added. Cancelling has to leave zero
    // pages, not those of the run before.
    rep.BeforePrint = [](TQuickRep *, bool &print) { print = false; };
    rep.Prepare();
    EXPECT_EQ(rep.PageCount(), 0);
}

TEST_F(ReportTest, NeedDataWithoutDataSetAndSingleDetailOtherwise)
{
    rep.DataSet = nullptr;
    detail = band(rbDetail, 20);
    auto *l = label(detail, QString());
    l->OnPrint = [this](QObject *, QString &v) { v = QStringLiteral("record %1").arg(rep.RecordNumber()); };
    rep.Prepare();
    // With neither a data set nor OnNeedData the detail band prints exactly once.
    EXPECT_EQ(allTexts(rep), QStringList({"record 1"}));

    int left = 3;
    // Asked before each record: left is 3, 2 and 1 for three records, and the fourth call finds 0
    // and ends the report.
    rep.OnNeedData = [&](QObject *, bool &more) { more = left-- > 0; };
    rep.Prepare();
    EXPECT_EQ(allTexts(rep), QStringList({"record 1", "record 2", "record 3"}));
}

TEST_F(ReportTest, SubDetailPrintsItsRecordsAfterEveryMasterRecord)
{
    fill(2);
    rep.Page.Length = 1000;
    TQRMemoryDataSource items(QStringLiteral("cert2_QE"), {QStringLiteral("owner"), QStringLiteral("item")});
    detail = band(rbDetail, 20);
    dbText(detail, QStringLiteral("name"));
    // The detail band reopens the sub-detail's data for its record.
    detail->BeforePrint = [&](TQRCustomBand *, bool &) {
        // Without clearing, the items of the first master record would print again under the
        // second.
        items.Clear();
        // Master row n gets n items, so row 1 has one and row 2 has two. This must happen before
        // the sub-detail starts reading, which is why it sits in the detail band's BeforePrint.
        const int n = data.FieldValue(QStringLiteral("amount")).toInt();
        for (int i = 1; i <= n; ++i)
            items.AppendRow({n, QStringLiteral("item %1.%2").arg(n).arg(i)});
    };
    auto *sub = new TQRSubDetail(&rep);
    sub->DataSet = &items;
    sub->Height = 20;
    dbText(sub, QStringLiteral("item"), &items);
    auto *subHeader = new TQRBand(&rep, rbGroupHeader);
    subHeader->Height = 20;
    label(subHeader, QStringLiteral("items:"));
    sub->HeaderBand = subHeader;
    auto *subFooter = new TQRBand(&rep, rbGroupFooter);
    subFooter->Height = 20;
    auto *count = new TQRExpr(subFooter);
    count->Expression = QStringLiteral("'count ' + STR(COUNT)");
    // Restarts the count for each master record; otherwise the second footer would say 3 instead
    // of 2.
    count->ResetAfterPrint = true;
    sub->FooterBand = subFooter;
    rep.Prepare();
    EXPECT_EQ(allTexts(rep), QStringList({"row 1", "items:", "item 1.1", "count 1", "row 2", "items:", "item 2.1",
                                          "item 2.2", "count 2"}));
}

TEST_F(ReportTest, StretchingLabelGrowsTheBand)
{
    fill(4);
    standardBands();
    auto *memo = new TQRMemo(detail);
    // Too low for six lines at 20 px; AutoStretch lets the memo grow, and the band has to grow
    // with it.
    memo->Width = 60;
    memo->Height = 20;
    memo->AutoStretch = true;
    memo->Lines = QStringList({"one", "two", "three", "four", "five", "six"});
    rep.Prepare();
    // Six lines of a 10 pt font need more than the band's 48 px: fewer rows fit.
    const TQRPage &p = *rep.Pages().first();
    const TQRPageItem *r1 = findText(p, QStringLiteral("row 1"));
    const TQRPageItem *r2 = findText(p, QStringLiteral("row 2"));
    ASSERT_TRUE(r1 && r2);
    // The distance between the tops of two successive rows is the height the first band really
    // took.
    const double rowHeight = r2->rect.top() - r1->rect.top();
    EXPECT_GT(rowHeight, QRPixelsToPageUnits(Row) + 1);
    // Six lines as they are laid out (six line spacings), rounded up to whole design pixels.
    QImage pageUnits(4, 4, QImage::Format_RGB32);
    // 10000 dots per metre are 10 per millimetre, so the font metrics come out in page units and
    // compare directly with item positions.
    pageUnits.setDotsPerMeterX(10000);
    pageUnits.setDotsPerMeterY(10000);
    // Measured through QRPrintFont, because the engine may replace the designed font with another
    // one.
    const QFontMetricsF fm(QRPrintFont(memo->Font), &pageUnits);
    EXPECT_NEAR(rowHeight, 6 * fm.lineSpacing(), QRPixelsToPageUnits(2) + 0.01);
}

TEST_F(ReportTest, NewPageRequestedFromAHandler)
{
    fill(4);
    standardBands();
    detail->BeforePrint = [this](TQRCustomBand *, bool &) {
        // The request comes while row 3 is about to print: that row itself must move to the new
        // page, not the one after it.
        if (data.RecNo() == 3)
            rep.NewPage();
    };
    rep.Prepare();
    ASSERT_EQ(rep.PageCount(), 2);
    EXPECT_EQ(texts(*rep.Pages().at(1)).at(1), QStringLiteral("row 3"));
}

TEST_F(ReportTest, OversizedBandsAndASummaryThatDoesNotFit)
{
    fill(9); // 6 rows on page 1, 3 on page 2
    standardBands();
    // Six slots, but page 2 has 8 - 3 = 5 left, one too few.
    band(rbSummary, 6 * Row, QStringLiteral("summary"));
    rep.Prepare();
    // Page 2 holds rows 7-9 (3 of 8 slots): the summary of 6 slots goes to page 3.
    ASSERT_EQ(rep.PageCount(), 3);
    EXPECT_EQ(texts(*rep.Pages().at(2)), QStringList({"header", "summary", "footer"}));

    // A band taller than any page is printed once on a page of its own, not forever.
    detail->Height = 20 * Row;
    rep.Prepare();
    EXPECT_EQ(countPrefix(allTexts(rep), QStringLiteral("row ")), 9);
    // At most one page for each of the nine rows, one for the title and one for the summary.
    EXPECT_LE(rep.PageCount(), 11);
}

TEST_F(ReportTest, ControlsAnswerTheirClassNames)
{
    standardBands();
    auto *b = rep.Bands().first();
    // The checks after the loop pick entries by index (0, 2 and 9), so the order of this table
    // matters.
    const std::pair<QObject *, const char *> cases[] = {{new TQRLabel(b), "TQRLabel"},
                                                        {new TQRDBText(b), "TQRDBText"},
                                                        {new TQRExpr(b), "TQRExpr"},
                                                        {new TQRSysData(b), "TQRSysData"},
                                                        {new TQRShape(b), "TQRShape"},
                                                        {new TQRImage(b), "TQRImage"},
                                                        {new TQRDBImage(b), "TQRDBImage"},
                                                        {new TQRMemo(b), "TQRMemo"},
                                                        {new TQRRichText(b), "TQRRichText"},
                                                        {new TPsQRLabel(b), "TPsQRLabel"},
                                                        {b, "TQRBand"},
                                                        {new TQRChildBand(&rep), "TQRChildBand"},
                                                        {new TQRSubDetail(&rep), "TQRSubDetail"},
                                                        {new TQRGroup(&rep), "TQRGroup"},
                                                        {&rep, "TQuickRep"}};
    for (const auto &[obj, name] : cases)
        EXPECT_EQ(ClassNameOf(obj), QString::fromLatin1(name));
    // Looks at base classes as well: a TPsQRLabel also counts as a TQRLabel.
    EXPECT_TRUE(InheritsFromClass(cases[9].first, "TQRLabel"));
    // Texts the translator reaches by property name.
    auto *l = qobject_cast<TQRLabel *>(cases[0].first);
    // For an unknown name Qt would just create a dynamic property and leave the member alone, so
    // the member is compared to show that the property is really connected to it.
    l->setProperty("Caption", QStringLiteral("Datum"));
    EXPECT_EQ(l->Caption, QStringLiteral("Datum"));
    rep.setProperty("ReportTitle", QStringLiteral("List"));
    EXPECT_EQ(rep.ReportTitle, QStringLiteral("List"));
    cases[2].first->setProperty("Expression", QStringLiteral("DATE"));
    EXPECT_EQ(qobject_cast<TQRExpr *>(cases[2].first)->Expression, QStringLiteral("DATE"));
}

TEST_F(ReportTest, LabelGeometryAlignmentAndColours)
{
    fill(1);
    detail = band(rbDetail, Row);
    detail->Color = 0xEEEEEE;
    auto *right = label(detail, QStringLiteral("right"));
    // The box reaches from 100 to 300 px. The label shrinks to its text, so its left edge moves
    // and the right one stays at 300.
    right->SetBounds(100, 0, 200, 20);
    right->Alignment = taRightJustify;
    right->FontColor = clRed;
    auto *shape = new TQRShape(detail);
    shape->SetBounds(0, 30, 96, 4);
    shape->Shape = qrsHorLine;
    shape->Pen.Width = 3;
    rep.Prepare();
    const TQRPage &p = *rep.Pages().first();
    const TQRPageItem *t = findText(p, QStringLiteral("right"));
    ASSERT_TRUE(t);
    // An auto-sized label aligned right keeps its right edge.
    EXPECT_NEAR(t->rect.right(), QRPixelsToPageUnits(300), 0.01);
    EXPECT_LT(t->rect.width(), QRPixelsToPageUnits(200));
    EXPECT_EQ(t->textColor, QColor(255, 0, 0));
    // The checks inside the loop do not run when no such item exists; these flags turn a missing
    // background or line into a failure.
    bool background = false, line = false;
    for (const TQRPageItem &item : p.Items()) {
        if (item.kind == TQRPageItem::Rect && item.brushColor == QColor(0xEE, 0xEE, 0xEE))
            background = true;
        if (item.kind == TQRPageItem::Line) {
            line = true;
            // The line runs through the middle of its box, 30 + 4 / 2 = 32 px, and its 96 px are
            // one inch or 254 page units.
            EXPECT_NEAR(item.line.y1(), QRPixelsToPageUnits(32), 0.01);
            EXPECT_NEAR(item.line.length(), 254.0, 0.01);
            // The pen width arrives as designed; unlike the coordinates it is not converted to
            // page units.
            EXPECT_EQ(item.penWidth, 3);
        }
    }
    EXPECT_TRUE(background);
    EXPECT_TRUE(line);
}

TEST_F(ReportTest, ExpressionErrorsStopTheReportWithAMessage)
{
    fill(1);
    detail = band(rbDetail, Row);
    auto *e = new TQRExpr(detail);
    e->Expression = QStringLiteral("nosuchfield + 1");
    // The unknown field comes up while printing, so the exception leaves Prepare midway. The
    // running state must be reset all the same, or the second Prepare could not be relied on.
    EXPECT_THROW(rep.Prepare(), EQRExpressionError);
    EXPECT_FALSE(rep.IsRunning());
    // A field may be qualified with the name of its data source. The amount of row 1 is 1, so the
    // result is 2.
    e->Expression = QStringLiteral("qry_test.amount * 2");
    rep.Prepare();
    EXPECT_EQ(allTexts(rep), QStringList({"2"}));
}

TEST(QRRichText, RtfFieldsPrintTheirText)
{
    // Hex escapes become characters (e4 is ä, b0 is °), the font table yields no text, and the
    // blank that ends a control word is dropped. The \par between the lines becomes a newline, the
    // closing one leaves none behind.
    EXPECT_EQ(QRRtfToPlainText(QStringLiteral(
                  "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Arial;}}\\f0\\fs20 Vorw\\'e4rmen auf 150\\'b0C\\par "
                  "zweite {\\b Zeile}\\par}")),
              QStringLiteral("Vorw\u00e4rmen auf 150\u00b0C\nzweite Zeile"));
    // Text without an RTF header comes back unchanged, so a field may hold either kind.
    EXPECT_EQ(QRRtfToPlainText(QStringLiteral("plain")), QStringLiteral("plain"));
    EXPECT_EQ(QRRtfToPlainText(QStringLiteral("{\\rtf1 a\\u8364?b}")), QStringLiteral("a\u20acb"));
}

} // namespace

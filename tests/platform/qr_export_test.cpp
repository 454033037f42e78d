// Export filters and the engine's own report file.
#include "platform/qr/QRControls.h"
#include "platform/qr/QRExport.h"
#include "platform/qr/QRReport.h"

#include "support/MissingModules.h"
#include "support/TempFolder.h"

#include <QFile>
#include <QProcess>
#include <QXmlStreamReader>
#include <gtest/gtest.h>

namespace {

// Gives an empty string when the file cannot be opened, so a missing export fails the comparison.
// The file is opened without text mode, which keeps the \r\n line ends visible to the tests.
QString readAll(const QString &fileName)
{
    QFile f(fileName);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

class ExportTest : public ::testing::Test
{
protected:
    // Builds a page of three lines with two columns each, six texts in all. Prepare comes last
    // because the filters read the finished pages, not the bands; a test that changes the report
    // or its data has to prepare again.
    void SetUp() override
    {
        rep.ReportTitle = QStringLiteral("Gase");
        rep.DataSet = &data;
        data.SetColumns({QStringLiteral("kurz"), QStringLiteral("norm")});
        data.AppendRow({QStringLiteral("M21"), QStringLiteral("ISO 14175, \"Ar\"")});
        data.AppendRow({QStringLiteral("I1"), QStringLiteral("Argon")});
        auto *header = new TQRBand(&rep, rbColumnHeader);
        header->Height = 20;
        auto *h1 = new TQRLabel(header);
        h1->Caption = QStringLiteral("Bezeichnung");
        auto *h2 = new TQRLabel(header);
        h2->Caption = QStringLiteral("EN-Norm");
        h2->Left = 200;
        auto *detail = new TQRBand(&rep, rbDetail);
        detail->Height = 20;
        auto *a = new TQRDBText(detail);
        a->DataSet = &data;
        a->DataField = QStringLiteral("kurz");
        // The right column is created first: lines still read from left to right.
        auto *b = new TQRDBText(detail);
        b->DataSet = &data;
        b->DataField = QStringLiteral("norm");
        // The same left edge as the second heading, which lets the text export line both up in one
        // column.
        b->SetBounds(200, 0, 300, 17);
        a->SetBounds(0, 0, 150, 17);
        rep.Prepare();
    }

    TQuickRep rep;
    TQRMemoryDataSource data{QStringLiteral("qry")};
    TempFolder tmp;
};

TEST_F(ExportTest, LinesOfTextFormats)
{
    TQRCSVFilter csv;
    csv.Export(rep.Pages(), tmp.file("l.csv"), rep.ReportTitle);
    // A field holding the separator or a quote is put in quotes and its inner quotes are doubled.
    // The last line ends with \r\n too.
    EXPECT_EQ(readAll(tmp.file("l.csv")),
              QStringLiteral("Bezeichnung,EN-Norm\r\nM21,\"ISO 14175, \"\"Ar\"\"\"\r\nI1,Argon\r\n"));
    // With a semicolon the comma no longer needs quoting, but the quotes inside the text still do.
    csv.Separator = QLatin1Char(';');
    csv.Export(rep.Pages(), tmp.file("l.csv"), rep.ReportTitle);
    EXPECT_TRUE(readAll(tmp.file("l.csv")).contains(QStringLiteral("M21;\"ISO 14175, \"\"Ar\"\"\"\r\n")));

    TQRTextFilter text;
    text.Export(rep.Pages(), tmp.file("l.txt"), rep.ReportTitle);
    const QStringList lines = readAll(tmp.file("l.txt")).split('\n');
    ASSERT_GE(lines.size(), 3);
    EXPECT_TRUE(lines.at(0).startsWith(QStringLiteral("Bezeichnung")));
    // Columns are kept by padding: the second cell starts at the same character position as its
    // heading.
    EXPECT_EQ(lines.at(1).indexOf(QStringLiteral("ISO")), lines.at(0).indexOf(QStringLiteral("EN-Norm")));

    TQRRTFFilter rtf;
    rtf.Export(rep.Pages(), tmp.file("l.rtf"), rep.ReportTitle);
    EXPECT_TRUE(readAll(tmp.file("l.rtf")).startsWith(QStringLiteral("{\\rtf1")));
    EXPECT_TRUE(readAll(tmp.file("l.rtf")).contains(QStringLiteral("I1\\tab Argon\\par")));
}

TEST_F(ExportTest, MarkupFormatsAreWellFormed)
{
    const QString files[] = {tmp.file("l.xml")};
    TQRXMLSFilter xml;
    xml.Export(rep.Pages(), files[0], rep.ReportTitle);
    for (const QString &f : files) {
        SCOPED_TRACE(f.toStdString());
        QXmlStreamReader r(readAll(f));
        QStringList texts;
        // The loop also ends at a parse error, so hasError has to be asked afterwards. Whitespace
        // between elements is skipped.
        while (!r.atEnd())
            if (r.readNext() == QXmlStreamReader::Characters && !r.isWhitespace())
                texts << r.text().toString();
        EXPECT_FALSE(r.hasError()) << r.errorString().toStdString();
        EXPECT_TRUE(texts.contains(QStringLiteral("ISO 14175, \"Ar\"")));
    }
    TQRHTMLFilter html;
    // The title carries angle brackets to show that it is escaped as well as the cell texts.
    html.Export(rep.Pages(), tmp.file("l.html"), QStringLiteral("<Gase>"));
    const QString h = readAll(tmp.file("l.html"));
    EXPECT_TRUE(h.contains(QStringLiteral("<title>&lt;Gase&gt;</title>")));
    EXPECT_TRUE(h.contains(QStringLiteral("ISO 14175, &quot;Ar&quot;")));
}

TEST_F(ExportTest, MetafilePerPageWithTextRecords)
{
    const QByteArray wmf = TQRWMFFilter::PageMetafile(*rep.Pages().first());
    // Reads a 16-bit value with the low byte first. The cast to quint8 keeps bytes of 0x80 and
    // above from turning negative where char is signed.
    auto word = [&](int at) { return int(quint8(wmf.at(at))) | (int(quint8(wmf.at(at + 1))) << 8); };
    // The fixed parts take 22 + 18 = 40 bytes, so this guards the fixed offsets read below.
    ASSERT_GT(wmf.size(), 40);
    EXPECT_EQ(word(0), 0xCDD7);
    EXPECT_EQ(word(2), 0x9AC6);
    EXPECT_EQ(word(14), 254);
    int sum = 0;
    // The checksum at byte 20 is the exclusive or of the ten words before it, bytes 0 to 19.
    for (int i = 0; i < 10; ++i)
        sum ^= word(2 * i);
    EXPECT_EQ(word(20), sum);
    // The records run from the header to the end record without a gap.
    const int totalWords = word(22 + 6) | (word(22 + 8) << 16);
    // The length is counted in 16-bit words and leaves out the first 22 bytes.
    EXPECT_EQ(totalWords * 2, wmf.size() - 22);
    int at = 22 + 18, texts = 0, last = -1;
    // Each record starts with its size in words, two words long, and then its function number. At
    // least 6 bytes must remain to read them.
    while (at + 6 <= wmf.size()) {
        const int size = word(at) | (word(at + 2) << 16);
        last = word(at + 4);
        texts += last == 0x0A32 ? 1 : 0;
        // A record cannot be shorter than its own three-word head. A size of 0 would also keep the
        // loop from moving on, so the test has to stop here.
        ASSERT_GE(size, 3);
        at += size * 2;
    }
    // Ending exactly at the file size proves that the sizes chain without a gap. The last function
    // number is 0, the end record, and the six texts are three lines of two columns.
    EXPECT_EQ(at, wmf.size());
    EXPECT_EQ(last, 0);
    EXPECT_EQ(texts, 6);
    EXPECT_TRUE(wmf.contains("ISO 14175"));

    // Sixty more rows push the report onto a second page, since the filter writes one file per
    // page.
    for (int i = 0; i < 60; ++i)
        data.AppendRow({QStringLiteral("x%1").arg(i), QString()});
    rep.Prepare();
    ASSERT_EQ(rep.PageCount(), 2);
    TQRWMFFilter filter;
    filter.Export(rep.Pages(), tmp.file("seite.WMF"), QString());
    // The page number goes before the extension, which keeps its upper case.
    EXPECT_TRUE(QFile::exists(tmp.file("seite_P1.WMF")));
    EXPECT_TRUE(QFile::exists(tmp.file("seite_P2.WMF")));
}

TEST_F(ExportTest, FiltersRegisterWhileTheyExist)
{
    // Compared against a starting count, because other filters may already be registered.
    const qsizetype before = QRExportFilterLibrary().size();
    {
        TQRPDFFilter pdf;
        TPsQRPDFFilter ps;
        EXPECT_EQ(QRExportFilterLibrary().size(), before + 2);
        EXPECT_EQ(pdf.FilterText(), QStringLiteral("PDF Files (*.pdf)"));
        // Taking a filter out by hand and putting it back must leave a single entry, so that the
        // count is back at its start once both filters are destroyed.
        UnregisterQRExportFilter(&ps);
        EXPECT_FALSE(QRExportFilterLibrary().contains(&ps));
        RegisterQRExportFilter(&ps);
        EXPECT_TRUE(QRExportFilterLibrary().contains(&ps));
        rep.ExportToFilter(&ps, tmp.file("r.pdf"));
        EXPECT_TRUE(readAll(tmp.file("r.pdf")).startsWith(QStringLiteral("%PDF")));
    }
    EXPECT_EQ(QRExportFilterLibrary().size(), before);
}

TEST_F(ExportTest, SavedReportLoadsBackPageForPage)
{
    // The picture joins the first band, and Prepare has to run again before it appears on a page.
    auto *img = new TQRImage(rep.Bands().first());
    QImage picture(8, 4, QImage::Format_RGB32);
    picture.fill(Qt::red);
    img->SetPicture(picture);
    img->Left = 500;
    rep.Prepare();
    QRSavePages(rep.Pages(), tmp.file("r.qrp"));
    const TQRPageList loaded = QRLoadPages(tmp.file("r.qrp"));
    ASSERT_EQ(loaded.size(), rep.Pages().size());
    const auto &a = rep.Pages().first()->Items();
    const auto &b = loaded.first()->Items();
    // An assertion rather than an expectation, because the loop indexes both lists with the same
    // counter.
    ASSERT_EQ(a.size(), b.size());
    for (size_t i = 0; i < a.size(); ++i) {
        EXPECT_EQ(a[i].kind, b[i].kind);
        EXPECT_EQ(a[i].text, b[i].text);
        EXPECT_EQ(a[i].rect, b[i].rect);
        EXPECT_EQ(a[i].font, b[i].font);
    }
    // Comparing the drawn pages also covers what the loop leaves out, such as the pixels of the
    // picture.
    EXPECT_EQ(QRPageToImage(*loaded.first(), 30), QRPageToImage(*rep.Pages().first(), 30));

    EXPECT_THROW(QRLoadPages(tmp.file("missing.qrp")), EInOutError);
    QFile junk(tmp.file("junk.qrp"));
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    junk.write("not a report");
    // Closed before loading so that the content has reached the disk. A missing file and a file of
    // another kind raise the same exception type.
    junk.close();
    EXPECT_THROW(QRLoadPages(tmp.file("junk.qrp")), EInOutError);
}

} // namespace

namespace {

// A page of one line per case: the text as the report printed it, bold or not.
TQRPageList sheetPage(const QList<QPair<QString, bool>> &cells)
{
    // The canvas draws into the page through a plain pointer, so the shared pointer has to hold
    // the page while the canvas is in use.
    auto page = std::make_shared<TQRPage>(QSizeF(210, 297));
    TQRCanvas canvas(page.get());
    double y = 50;
    for (const auto &cell : cells) {
        canvas.Font.setBold(cell.second);
        canvas.TextOut(100, y, cell.first);
        // The step in height keeps the texts on separate lines, so each one becomes a row of its
        // own.
        y += 60;
    }
    return {page};
}

// The cells of the first column as a spreadsheet reader sees them: type, value, number format, bold.
QStringList readColumn(const QString &file)
{
    const QString python = QStringLiteral("/usr/bin/python3");
    QProcess proc;
    // With -c, Python puts the first further argument into sys.argv[1], so the file name needs no
    // quoting inside the script.
    proc.start(python, {QStringLiteral("-c"), QStringLiteral(R"(
import sys, openpyxl, datetime
ws = openpyxl.load_workbook(sys.argv[1]).active
for (c,) in ws.iter_rows(min_col=1, max_col=1):
    v = c.value
    kind = 'date' if isinstance(v, datetime.datetime) else type(v).__name__
    if isinstance(v, datetime.datetime): v = v.strftime('%Y-%m-%d')
    print('%s|%s|%s|%s' % (kind, v, c.number_format, 'bold' if c.font.b else ''))
)"),
                        file});
    // A failure comes back as a list of one line, so the comparison in the test prints the error
    // output of Python.
    if (!proc.waitForFinished(30000) || proc.exitCode() != 0)
        return {QStringLiteral("reader failed: ") + QString::fromUtf8(proc.readAllStandardError())};
    return QString::fromUtf8(proc.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

} // namespace

TEST(SpreadsheetFilter, WithoutTheWorkbookModuleNothingIsWrittenAndTheModuleIsNamed)
{
    TempFolder tmp;
    TQRExcelFilter xlsx;
    // Has to live during Export, as the module is looked for in its folder. FAIL leaves the test
    // at once, so the check for the file runs only after the expected exception.
    MissingModules missing;
    try {
        xlsx.Export(sheetPage({{"Schweißnähte", true}}), tmp.file("s.xlsx"), QStringLiteral("Liste"));
        FAIL() << "written without the module";
    } catch (const EInOutError &e) {
        EXPECT_TRUE(e.Message().contains(QLatin1String("\"libtessaro_xlsx.so\" is missing")))
            << e.Message().toStdString();
    }
    EXPECT_FALSE(QFile::exists(tmp.file("s.xlsx")));
}

TEST(SpreadsheetFilter, NumbersAndDatesGoInAsSuchAndBoldStaysBold)
{
    TempFolder tmp;
    TQRExcelFilter xlsx;
    // Besides plain numbers and a date, the rows hold texts that only look like one: 0815 would
    // lose its leading zero, 31.02.2026 is no real day, and 12,5 mm carries a unit. These have to
    // stay text.
    const TQRPageList pages = sheetPage({{"Schweißnähte", true},
                                         {"1.234,5", false},
                                         {"12", true},
                                         {"-3,25", false},
                                         {"0815", false},
                                         {"19.12.2026", false},
                                         {"31.02.2026", false},
                                         {"1.2.3", false},
                                         {"12,5 mm", false}});
    xlsx.Export(pages, tmp.file("s.xlsx"), QStringLiteral("Liste"));
    // The number format follows the printed text: 1.234,5 has grouping and one decimal and gives
    // #,##0.0, while -3,25 gives 0.00. Bold is kept apart from the type, as the 12 shows.
    EXPECT_EQ(readColumn(tmp.file("s.xlsx")),
              (QStringList{"str|Schweißnähte|General|bold", "float|1234.5|#,##0.0|", "int|12|0|bold",
                           "float|-3.25|0.00|", "str|0815|General|", "date|2026-12-19|dd.mm.yyyy|",
                           "str|31.02.2026|General|", "str|1.2.3|General|", "str|12,5 mm|General|"}));
    // A report written with a decimal point reads alike.
    xlsx.FormatSettings.DecimalSeparator = QLatin1Char('.');
    // Both separators are swapped together. With the earlier settings the comma in 1,234.5 would
    // be the decimal sign.
    xlsx.FormatSettings.ThousandSeparator = QLatin1Char(',');
    xlsx.Export(sheetPage({{"1,234.5", false}, {"7.25", false}}), tmp.file("p.xlsx"), QString());
    EXPECT_EQ(readColumn(tmp.file("p.xlsx")), (QStringList{"float|1234.5|#,##0.0|", "float|7.25|0.00|"}));
}

TEST(MetafileFilter, TextsAreWrittenInCodePage1252)
{
    TQRPage page(QSizeF(100, 50));
    TQRCanvas canvas(&page);
    canvas.TextOut(10, 10, QStringLiteral("€ – „Naht“ Ø ü ∑"));
    const QByteArray wmf = TQRWMFFilter::PageMetafile(page);
    // Each character becomes one byte, for example € is 0x80 and Ø is 0xD8. The sum sign has no
    // place in this code page and is written as a question mark.
    const QByteArray expected("\x80 \x96 \x84Naht\x93 \xD8 \xFC ?");
    EXPECT_TRUE(wmf.contains(expected)) << wmf.toHex().toStdString();
}

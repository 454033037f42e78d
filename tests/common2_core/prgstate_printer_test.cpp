// Printer settings per printer and the print-to-file name. The offscreen
// platform has no printers: a PDF printer stands for them.
#include "common2/core/PrnFile.h"
#include "platform/win/KeyStore.h"
#include "support/TempFolder.h"

#include <QFile>
#include <QPainter>
#include <gtest/gtest.h>

namespace {

// Runs TkvcPrinter against a QPrinter that writes PDF and checks what it leaves in the key store,
// in the QPrinter and on disk. The fixture points the user part of the key store at a temporary
// folder, so a test selects a printer, changes something and reads the stored value back through
// stored(). Printing goes through printPage(), which takes one page from BeginDoc to EndDoc.
// PrnFileName is global state, so InitializePrnFile and FinalizePrnFile bracket the tests.
class PrinterSettings : public ::testing::Test
{
protected:
    void SetUp() override
    {
        InitializePrnFile();
        KeyStore::SetUserFolder(tmp.file("user"));
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(tmp.file("printer.pdf"));
    }
    void TearDown() override
    {
        FinalizePrnFile();
        KeyStore::SetUserFolder(QString());
    }
    QString stored(const QString &device, const QString &name)
    {
        // A failed read leaves this marker in place, which keeps a missing value apart from a
        // stored empty one.
        QString v = "<missing>";
        KeyStore::ReadString(TRegRoot::CurrentUser, "Software\\KVC\\Printer\\" + PrinterKeyName(device), name, v);
        return v;
    }
    bool printPage(TkvcPrinter &p)
    {
        QPainter painter;
        // BeginDoc and EndDoc work on the same painter, so it has to live across both; if BeginDoc
        // fails, nothing is drawn or ended.
        if (!p.BeginDoc(painter))
            return false;
        painter.drawText(100, 100, "page");
        return p.EndDoc(painter);
    }

    // Declared before printer, so the folder outlives the QPrinter whose output file lies in it.
    TempFolder tmp;
    QPrinter printer{QPrinter::ScreenResolution};
};

} // namespace

TEST_F(PrinterSettings, KeyNames)
{
    // Backslashes would split the name into subkeys, so each becomes an underscore: \\srv\Laser
    // has three of them and gives __srv_Laser.
    EXPECT_EQ(PrinterKeyName("\\\\srv\\Laser"), "__srv_Laser");
    const QString longName = QString(40, QLatin1Char('p'));
    // Names are cut to 31 characters, so two printers that agree in their first 31 share one key.
    EXPECT_EQ(PrinterKeyName(longName), QString(31, QLatin1Char('p')));
    EXPECT_EQ(PrinterKeyName(QString(31, QLatin1Char('q'))).size(), 31);
    EXPECT_EQ(PrinterSettingsKey("HP"), "Software\\KVC\\Printer\\HP");
}

TEST_F(PrinterSettings, PaperSourceNumbersMapBothWays)
{
    // The round trip fails if two of these numbers share a paper source, since one of them would
    // come back as the other.
    for (int n : {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 14, 15})
        EXPECT_EQ(PaperSourceToNumber(PaperSourceFromNumber(n)), n) << n;
    EXPECT_EQ(PaperSourceFromNumber(DMBIN_AUTO), QPrinter::Auto);
    EXPECT_EQ(PaperSourceFromNumber(DMBIN_MANUAL), QPrinter::Manual);
    EXPECT_EQ(PaperSourceFromNumber(260), QPrinter::CustomSource);
}

TEST_F(PrinterSettings, SourceRememberedAndRestoredPerPrinter)
{
    TkvcPrinter p(&printer);
    const QString laser = "\\\\srv\\Laser";
    TDeviceMode chosen;
    chosen.deviceName = laser;
    // This bit marks defaultSource as valid; without it the value is not stored, as the "Plain"
    // printer below shows.
    chosen.fields = DM_DEFAULTSOURCE;
    chosen.defaultSource = 7;
    p.SetPrinter(laser, "", "", &chosen);
    EXPECT_EQ(stored(laser, "Source"), "7");
    EXPECT_EQ(printer.paperSource(), QPrinter::Auto);

    // Another printer, then the laser again without a device mode.
    TDeviceMode other;
    other.deviceName = "Desk";
    other.fields = DM_DEFAULTSOURCE;
    other.defaultSource = DMBIN_MANUAL;
    p.SetPrinter("Desk", "", "", &other);
    EXPECT_EQ(printer.paperSource(), QPrinter::Manual);
    // The QPrinter stands at Manual after "Desk", so Auto can come only from the 7 stored for the
    // laser.
    p.SetPrinter(laser, "", "", nullptr);
    EXPECT_EQ(printer.paperSource(), QPrinter::Auto);
    ASSERT_TRUE(p.DeviceMode().has_value());
    EXPECT_EQ(p.DeviceMode()->defaultSource, 7);
    EXPECT_EQ(p.DeviceName(), laser);

    // A device mode whose source is not marked valid remembers nothing.
    TDeviceMode noSource;
    noSource.deviceName = "Plain";
    noSource.defaultSource = 2;
    p.SetPrinter("Plain", "", "", &noSource);
    EXPECT_EQ(stored("Plain", "Source"), "<missing>");
}

TEST_F(PrinterSettings, MissingOrBadSourceChangesNothing)
{
    TkvcPrinter p(&printer);
    printer.setPaperSource(QPrinter::Lower);
    p.SetPrinter("Unknown", "", "", nullptr);
    EXPECT_EQ(printer.paperSource(), QPrinter::Lower);
    ASSERT_TRUE(KeyStore::WriteString(TRegRoot::CurrentUser, PrinterSettingsKey("Bad"), "Source", "tray"));
    p.SetPrinter("Bad", "", "", nullptr);
    EXPECT_EQ(printer.paperSource(), QPrinter::Lower);
    // With no usable number stored, the device mode still exists and carries the source the
    // QPrinter already had, here Lower.
    ASSERT_TRUE(p.DeviceMode().has_value());
    EXPECT_EQ(p.DeviceMode()->defaultSource, DMBIN_LOWER);
}

TEST_F(PrinterSettings, CopiesRecordedPerPrinter)
{
    TkvcPrinter p(&printer);
    EXPECT_THROW(p.SetNumCopies(2), EPrinter) << "no printer selected yet";
    const QString longName = QString(40, QLatin1Char('p'));
    p.SetPrinter(longName, "", "", nullptr);
    p.SetNumCopies(3);
    EXPECT_EQ(printer.copyCount(), 3);
    EXPECT_EQ(stored(longName, "Copies"), "3");
    QString v;
    // stored() shortens the name through PrinterKeyName itself, so this read spells out the
    // 31-character key.
    EXPECT_TRUE(
        KeyStore::ReadString(TRegRoot::CurrentUser, "Software\\KVC\\Printer\\" + QString(31, 'p'), "Copies", v));
    try {
        // The selection belongs to the TkvcPrinter: a new one on the same QPrinter has none and
        // throws.
        TkvcPrinter fresh(&printer);
        fresh.SetNumCopies(1);
        FAIL() << "no exception";
    } catch (const EPrinter &e) {
        EXPECT_EQ(e.Message(), QString::fromUtf8("Operation auf ausgewähltem Drucker nicht verfügbar"));
    }
}

TEST_F(PrinterSettings, PrintToFileAppliesToOneJob)
{
    TkvcPrinter p(&printer);
    PrnFileName = tmp.file("job.ps");
    ASSERT_TRUE(printPage(p));
    // The job uses the name up and puts the QPrinter's own output file back, so a caller sets
    // PrnFileName again for each job.
    EXPECT_TRUE(PrnFileName.isEmpty());
    EXPECT_TRUE(QFile::exists(tmp.file("job.ps")));
    EXPECT_FALSE(QFile::exists(tmp.file("printer.pdf")));
    EXPECT_EQ(printer.outputFileName(), tmp.file("printer.pdf"));

    ASSERT_TRUE(printPage(p));
    EXPECT_TRUE(QFile::exists(tmp.file("printer.pdf"))) << "the next job prints to the printer again";
    EXPECT_GT(QFile(tmp.file("printer.pdf")).size(), 0);
}

TEST_F(PrinterSettings, ProgramPrinterAndFinalisation)
{
    PrnFileName = "x.ps";
    TkvcPrinter &a = Printer();
    EXPECT_EQ(&a, &Printer());
    ASSERT_NE(a.Printer(), nullptr);
    // TearDown finalises once more, so FinalizePrnFile has to bear a second call.
    FinalizePrnFile();
    EXPECT_TRUE(PrnFileName.isEmpty());
}

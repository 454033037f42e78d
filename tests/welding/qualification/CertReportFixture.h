/*
 * Base for tests that print the welders' reports and read the result back as text. Rows go in
 * through db, while dm connects to the same delivered file. A test inserts its rows, calls
 * openWindow and hands printed a function that starts a report, for example through clickNav. The
 * preview handler set there keeps the pages in lastPages and writes them to a PDF, whose text
 * comes back page by page for has to compare. Language, report state and preview handler are
 * global, so SetUp and TearDown put them into a known state.
 */
#pragma once
// The welders' reports on a real database file: the welders' window over a
// delivered database with a fixed today, the preview written to PDF and the
// PDF read back page by page with QtPdf.
#include "support/DeliveredDatabase.h"
#include "support/ScriptedMessageBoxes.h"
#include "support/TempFolder.h"

#include "welding/qualification/w_tuv_cert_personal.h"
#include "welding/shell/dm_DataModule.h"

#include "common/utlBitMap.h"
#include "common/utlStdReport.h"
#include "common2/adodb/mmADOQuery.h"
#include "common2/core/utlLocalize.h"
#include "platform/jet/JetEngine.h"
#include "platform/qr/QROutput.h"
#include "platform/qr/QRReport.h"
#include "platform/widgets/DBNavigator.h"

#include <QPdfDocument>
#include <QRegularExpression>
#include <QVariantList>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

class CertReportFixture : public ::testing::Test
{
protected:
    static inline const QDate kToday = QDate(2027, 1, 31);

    void SetUp() override
    {
        db.open(delivered.fileName(), delivered.key(), false);
        dm = std::make_unique<TDataMod>(nullptr, QStringList{"Tessaro", "-cs", delivered.connectionString()},
                                        delivered.programFile());
        ASSERT_TRUE(dm->Connected());
        SetReportNormalOutput(true);
        ClearReportState();
        SetCurrentLanguage(7);
    }
    void TearDown() override
    {
        SetQRPreviewHandler(nullptr);
        form.reset();
        SetCurrentLanguage(7);
    }

    void welder(int id, const char *nr, const char *surname, const QVariant &given, const QVariant &status = {},
                const QVariant &cost = {}, const QVariant &personal = {})
    {
        db.execute("INSERT INTO qs_persn (schweisser_id, schweisser_nr, nachname, vorname, schwr_status, kostenstelle, "
                   "personal_nr, geburtsdatum, geburtsort) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)",
                   {id, nr, QString::fromUtf8(surname), given, status, cost, personal, QDate(1980, 5, 17), "Kassel"});
    }
    // A certificate with one test piece (piece 2 added with `second`).
    void cert(int id, int welder, const char *type, const QDate &current, const QDate &maximum, const char *nr,
              const char *designation, bool second = false)
    {
        // Values without a parameter are fixed or derived from id: the test date is 2 March 2026,
        // and id 5 gives WPS-5. With second, piece 2 gets the same designation with " FW" added.
        db.execute("INSERT INTO qs_z_287 (zeugnis_id, schweisser_id, cert_type, zeug_regelwerk, gueltig_aktuell, "
                   "gueltig_max, pruef_nr, pruefdatum, pruefer, schwanw_nr) VALUES (?, ?, ?, 'EN 287-1', ?, ?, ?, ?, "
                   "'TÜV Nord', ?)",
                   {id, welder, type, current, maximum, nr, QDate(2026, 3, 2), QStringLiteral("WPS-%1").arg(id)});
        piece(id, 1, designation);
        if (second)
            piece(id, 2, (QByteArray(designation) + " FW").constData());
    }
    void piece(int id, int nr, const char *designation)
    {
        db.execute("INSERT INTO qs_z_prf (zeugnis_id, zeugnis_teil_nr, zeugnis_bez, prozess) VALUES (?, ?, ?, "
                   "'MAG-Schweißen')",
                   {id, nr, QString::fromUtf8(designation)});
    }

    void openWindow()
    {
        form.reset(CreateForm<Tw_tuv_cert_personal_form>());
        // The form asks this function for the date, so what it derives from Today depends on
        // kToday and not on the day of the run.
        form->Today = [] { return kToday; };
        form->show();
    }

    // Clicks a print button of the window's navigator.
    void clickNav(const char *name)
    {
        auto *nav = form->findChild<TwwDBNavigator *>(QStringLiteral("DBNavigator"));
        ASSERT_NE(nav, nullptr);
        TwwNavButton *b = nav->ButtonByName(QLatin1String(name));
        ASSERT_NE(b, nullptr);
        // A failed ASSERT leaves clickNav but not the calling test, which goes on without the
        // click.
        ASSERT_TRUE(b->isEnabled());
        b->Click();
    }
    // Runs `print` with the preview written to PDF; the text of each page.
    QStringList printed(const std::function<void()> &print, const QString &name)
    {
        const QString pdf = temp.file(name + QStringLiteral(".pdf"));
        previews = 0;
        lastPages.clear();
        SetQRPreviewHandler([&](TQRPrinter *printer) {
            ++previews;
            lastPages = printer->Pages();
            QRExportPdf(printer->Pages(), pdf, name);
        });
        print();
        EXPECT_FALSE(ReportState().Running);
        QStringList pages;
        QPdfDocument doc;
        // Without a preview, or with a PDF that does not load, the list is empty, so a caller has
        // to check its size before taking a page. If print opens several previews, the last one
        // decides the PDF and lastPages, and previews holds their number.
        if (previews == 0 || doc.load(pdf) != QPdfDocument::Error::None)
            return pages;
        for (int i = 0; i < doc.pageCount(); ++i)
            pages << doc.getAllText(i).text();
        return pages;
    }
    // The reader may split words where the font kerns: compare without blanks.
    static QString letters(QString text)
    {
        static const QRegularExpression blanks(QStringLiteral("\\s"));
        return text.remove(blanks);
    }
    static bool has(const QString &page, const QString &text) { return letters(page).contains(letters(text)); }

    WeldingUnits units;
    DeliveredDatabase delivered;
    JetDatabase db;
    TempFolder temp;
    ScriptedMessageBoxes boxes;
    // Members are destroyed in reverse order, so the data module goes before the message boxes,
    // the folder and the database objects declared above it.
    std::unique_ptr<TDataMod> dm;
    std::unique_ptr<Tw_tuv_cert_personal_form> form;
    int previews = 0;
    TQRPageList lastPages;
};

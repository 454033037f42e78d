#pragma once
// What the diagram windows' tests share: the program's units, settings in a
// temporary folder, a preview that writes the report's pages to a PDF file,
// and readers for what the windows show.
#include "common2_diagram/RecordingCanvas.h"
#include "support/DeliveredDatabase.h"
#include "support/TempFolder.h"

#include "common/utlStdForm.h"
#include "common/utlStdReport.h"
#include "common2/core/utlLocalize.h"
#include "common2/core/utlPrgState.h"
#include "platform/qr/QROutput.h"
#include "platform/qr/QRReport.h"
#include "platform/win/KeyStore.h"

#include <QApplication>
#include <QLineEdit>
#include <QPalette>
#include <QPdfDocument>
#include <QPdfSelection>
#include <gtest/gtest.h>

class DiagramFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        KeyStore::SetUserFolder(tmp.file(QStringLiteral("user")));
        KeyStore::SetMachineFolder(tmp.file(QStringLiteral("machine")));
        PrgStateXMLFile = tmp.file(QStringLiteral("Tessaro.cfg.xml"));
        forgetEntries();
        SetCurrentLanguage(7);
        ClearReportState();
        pdf = tmp.file(QStringLiteral("diagram.pdf"));
        // The preview writes what it would show into a PDF file.
        SetQRPreviewHandler([this](TQRPrinter *printer) {
            ++previews;
            QRExportPdf(printer->Pages(), pdf, printer->Title);
        });
    }
    void TearDown() override
    {
        SetQRPreviewHandler(nullptr);
        forgetEntries();
        SetCurrentLanguage(7);
        KeyStore::SetUserFolder(QString());
        KeyStore::SetMachineFolder(QString());
    }
    // Both windows start from their design texts.
    static void forgetEntries()
    {
        for (const char *e : {"Ni", "C", "Mn", "Cr", "Mo", "Si", "Ti", "Nb"})
            DeletePrgStateKey(QStringLiteral("~\\DiagramCrNi\\") + QLatin1String(e));
        for (const char *e : {"C", "Si", "Mn", "Cr", "Mo", "Ni", "Nb", "N"})
            DeletePrgStateKey(QStringLiteral("~\\De Long\\") + QLatin1String(e));
    }
    // Switches the window's language as the program's switch does for its windows.
    static void switchLanguage(TkvcEachForm *form, quint16 language)
    {
        SetCurrentLanguage(language);
        form->SetLanguage(language);
    }
    static void type(QLineEdit *edit, const QString &text)
    {
        edit->selectAll();
        edit->insert(text);
    }
    static bool red(const QLineEdit *e) { return e->palette().color(QPalette::Text) == QColor(Qt::red); }
    // The text of every page of the written PDF, read back with QtPdf.
    QStringList pdfPages(QPdfDocument &doc)
    {
        QStringList pages;
        if (doc.load(pdf) != QPdfDocument::Error::None)
            return pages;
        for (int i = 0; i < doc.pageCount(); ++i)
            pages << doc.getAllText(i).text();
        return pages;
    }

    WeldingUnits units;
    TempFolder tmp;
    QString pdf;
    int previews = 0;
};

// The Ghostscript route to PDF: the pages, drawn as vectors with their text,
// are turned into a PDF of the same pages, sizes, text and title by
// Ghostscript; the program is started
// with an argument list, waited for and checked; without Ghostscript on the
// PATH the route is not offered and a request for it is answered with a
// clear message and no file.
#include "CommonFixture.h"
#include "support/ScriptedMessageBoxes.h"

#include "common/U_QREPPDF.h"
#include "common/appexec.h"
#include "common/utlBitMap.h"
#include "common2/core/utlStdLib.h"
#include "platform/qr/QRReport.h"
#include "platform/win/SpecialFolders.h"

#include <QDir>
#include <QFile>
#include <QPdfDocument>
#include <QStandardPaths>
#include <gtest/gtest.h>

namespace {

std::shared_ptr<TQRPage> page(const QSizeF &mm, const QString &text)
{
    auto p = std::make_shared<TQRPage>(mm);
    TQRPageItem item;
    item.kind = TQRPageItem::Text;
    item.rect = QRectF(200, 200, 1200, 100);
    item.text = text;
    item.font = QFont(QStringLiteral("Arial"), 14);
    item.textColor = Qt::black;
    p->Add(item);
    TQRPageItem frame;
    frame.kind = TQRPageItem::Rect;
    frame.rect = QRectF(100, 100, mm.width() * 10 - 200, mm.height() * 10 - 200);
    frame.penColor = Qt::black;
    frame.penWidth = 5;
    p->Add(frame);
    return p;
}

class GhostscriptRoute : public CommonFixture
{
protected:
    void SetUp() override
    {
        CommonFixture::SetUp();
        SetUserTempPathOverride(temp.file(QStringLiteral("tmp")));
        m_path = qgetenv("PATH");
        ResetGhostscriptSearch();
    }
    void TearDown() override
    {
        qputenv("PATH", m_path);
        ResetGhostscriptSearch();
        DeleteProcessTempDir();
        SetUserTempPathOverride(QString());
        CommonFixture::TearDown();
    }
    // A PATH on which no Ghostscript lies.
    void hideGhostscript()
    {
        QDir().mkpath(temp.file(QStringLiteral("emptybin")));
        qputenv("PATH", temp.file(QStringLiteral("emptybin")).toLocal8Bit());
        ResetGhostscriptSearch();
    }
    QByteArray m_path;
};

TEST_F(GhostscriptRoute, TwoPagesBecomeATwoPagePdfOfTheirSizes)
{
    if (!GhostscriptPdfAvailable())
        GTEST_SKIP() << "gs is not installed";
    const TQRPageList pages = {page(QSizeF(210, 297), QStringLiteral("Seite 1")),
                               page(QSizeF(297, 210), QStringLiteral("Seite 2"))};
    // A name with a blank, a per-cent sign and a quote stays one argument.
    const QString pdf = temp.file(QStringLiteral("Naht liste %d \"1\".pdf"));
    WritePdfThroughGhostscript(pages, pdf, QStringLiteral("Nahtliste"));
    QPdfDocument doc;
    ASSERT_EQ(doc.load(pdf), QPdfDocument::Error::None);
    ASSERT_EQ(doc.pageCount(), 2);
    EXPECT_NEAR(doc.pagePointSize(0).width(), 595, 2);
    EXPECT_NEAR(doc.pagePointSize(0).height(), 842, 2);
    EXPECT_NEAR(doc.pagePointSize(1).width(), 842, 2);
    EXPECT_NEAR(doc.pagePointSize(1).height(), 595, 2);
    // The page picture is there: the rendered page is not blank.
    const QImage rendered = doc.render(0, QSize(595, 842));
    int dark = 0;
    for (int y = 0; y < rendered.height(); ++y)
        for (int x = 0; x < rendered.width(); ++x)
            dark += qGray(rendered.pixel(x, y)) < 128;
    EXPECT_GT(dark, 100);
    // The temporary files are gone.
    EXPECT_TRUE(
        QDir(ProcessTempDir()).entryList({QStringLiteral("*.ps"), QStringLiteral("*.pdf")}, QDir::Files).isEmpty());
}

TEST_F(GhostscriptRoute, TheTextAndAGermanTitleReadBack)
{
    if (!GhostscriptPdfAvailable())
        GTEST_SKIP() << "gs is not installed";
    const QString pdf = temp.file(QStringLiteral("bericht.pdf"));
    WritePdfThroughGhostscript({page(QSizeF(210, 297), QStringLiteral("Prüfbericht Schweißnaht Größe"))}, pdf,
                               QStringLiteral("Prüfbericht Ä/ö (1)"));
    QPdfDocument doc;
    ASSERT_EQ(doc.load(pdf), QPdfDocument::Error::None);
    // Text, not a picture of it: the reader finds the words, umlauts and all.
    EXPECT_TRUE(doc.getAllText(0).text().simplified().contains(QStringLiteral("Prüfbericht Schweißnaht Größe")))
        << doc.getAllText(0).text().toStdString();
    EXPECT_EQ(doc.metaData(QPdfDocument::MetaDataField::Title).toString(), QStringLiteral("Prüfbericht Ä/ö (1)"));
}

TEST_F(GhostscriptRoute, PdfPathIsAbsoluteWithThePdfEnding)
{
    const QString here = QDir::currentPath();
    EXPECT_EQ(GhostscriptPdfPath(QStringLiteral("liste")), here + QStringLiteral("/liste.pdf"));
    EXPECT_EQ(GhostscriptPdfPath(QStringLiteral("/a/b/liste.txt")), QStringLiteral("/a/b/liste.pdf"));
    EXPECT_EQ(GhostscriptPdfPath(QStringLiteral("\"/a/b/liste.PDF\"")), QStringLiteral("/a/b/liste.pdf"));
}

TEST_F(GhostscriptRoute, AFailingConversionIsReportedAndLeavesTheOldFile)
{
    if (!GhostscriptPdfAvailable())
        GTEST_SKIP() << "gs is not installed";
    const QString pdf = temp.file(QStringLiteral("old.pdf"));
    {
        QFile f(pdf);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("old");
    }
    // A "Ghostscript" that fails: the error is raised, the old file stays.
    const QString bin = temp.file(QStringLiteral("fakebin"));
    QDir().mkpath(bin);
    QFile fake(bin + QStringLiteral("/gs"));
    ASSERT_TRUE(fake.open(QIODevice::WriteOnly));
    fake.write("#!/bin/sh\necho broken >&2\nexit 3\n");
    fake.close();
    fake.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    qputenv("PATH", bin.toLocal8Bit());
    ResetGhostscriptSearch();
    try {
        WritePdfThroughGhostscript({page(QSizeF(210, 297), QStringLiteral("x"))}, pdf, QString());
        FAIL() << "no error";
    } catch (const EAppExecWinExec &e) {
        EXPECT_TRUE(e.Message().contains(QStringLiteral("code 3"))) << e.Message().toStdString();
        EXPECT_TRUE(e.Message().contains(QStringLiteral("broken")));
    }
    QFile f(pdf);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("old"));
}

TEST_F(GhostscriptRoute, WithoutGhostscriptTheRouteIsNotOfferedAndARequestIsTold)
{
    hideGhostscript();
    EXPECT_FALSE(GhostscriptPdfAvailable());
    TQuickRep report;
    quint16 allowed = 0xFFFF;
    quint8 kind = rokNone;
    PrepareReportOutputKinds(&report, allowed, kind);
    EXPECT_FALSE(allowed & (1u << 8));
    ScriptedMessageBoxes boxes{mbOK};
    const QString pdf = temp.file(QStringLiteral("none.pdf"));
    WriteReportFile(&report, rokPdfGs, 0, pdf);
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_TRUE(boxes.last().text.contains(QStringLiteral("Ghostscript"))) << boxes.last().text.toStdString();
    EXPECT_FALSE(QFile::exists(pdf));

    qputenv("PATH", m_path);
    ResetGhostscriptSearch();
    if (GhostscriptPdfAvailable()) {
        allowed = 0xFFFF;
        kind = rokNone;
        PrepareReportOutputKinds(&report, allowed, kind);
        EXPECT_TRUE(allowed & (1u << 8));
    }
}

TEST_F(GhostscriptRoute, ProgramStartsAreCheckedAndArgumentsStayWhole)
{
    TAppExec exec;
    EXPECT_EQ(exec.ErrNo(), -1);
    exec.ExeName = temp.file(QStringLiteral("no-such-program"));
    exec.Wait = true;
    EXPECT_THROW(exec.Execute(), EAppExecWinExec);
    EXPECT_EQ(exec.ErrNo(), 2);
    EXPECT_EQ(TAppExec::ErrNoText(2), QStringLiteral("File was not found"));
    EXPECT_EQ(TAppExec::ErrNoText(40), QStringLiteral("No error"));
    EXPECT_TRUE(TAppExec::ErrNoText(30).isEmpty());

    // One argument with a blank and a semicolon reaches the program as one,
    // and nothing of it runs as a command.
    const QString marker = temp.file(QStringLiteral("marker"));
    exec.ExeName = QStandardPaths::findExecutable(QStringLiteral("test"));
    ASSERT_FALSE(exec.ExeName.isEmpty());
    exec.ExeParams = {QStringLiteral("a b; touch ") + marker, QStringLiteral("="),
                      QStringLiteral("a b; touch ") + marker};
    exec.Execute();
    EXPECT_EQ(exec.ErrNo(), 0);
    EXPECT_FALSE(QFile::exists(marker));

    exec.ExeName = QStandardPaths::findExecutable(QStringLiteral("sleep"));
    exec.ExeParams = {QStringLiteral("5")};
    exec.TimeoutMs = 200;
    EXPECT_THROW(exec.Execute(), EAppExecWinExec);

    exec.SetExePath(QStringLiteral("/tmp/"));
    EXPECT_EQ(exec.ExePath(), QStringLiteral("/tmp"));
    exec.SetExePath(QStringLiteral("/"));
    EXPECT_EQ(exec.ExePath(), QStringLiteral("/"));
    exec.SetExePath(temp.file(QStringLiteral("missing")));
    EXPECT_THROW(exec.Execute(), EAppExecChDir);
}

} // namespace

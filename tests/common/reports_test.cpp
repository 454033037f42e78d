// Reports end to end over a real table: the runner's lock and release, the
// report window's languages and page texts, output to preview, PDF and
// picture files, the preview window and its save, load and export filters.
#include "CommonFixture.h"
#include "support/ScriptedMessageBoxes.h"

#include "common/U_QREPPDF.h"
#include "common/utlBitMap.h"
#include "common/utlQRPrevDlg.h"
#include "common/utlQRunit.h"
#include "common/utlStdReport.h"
#include "common/utlTranslReport.h"
#include "common/utlTranslatorTQR.h"
#include "common2/core/kvcCommonComp.h"
#include "common2/core/utlAbstractDBProcedures.h"
#include "common2/core/utlLocalize.h"
#include "common2/core/utlPrgState.h"
#include "platform/data/ADODB.h"
#include "platform/data/DB.h"
#include "platform/image/ImageWriters.h"
#include "platform/jet/JetEngine.h"
#include "platform/qr/QRControls.h"
#include "platform/qr/QRDataSetSource.h"
#include "platform/qr/QRExport.h"
#include "platform/qr/QROutput.h"
#include "platform/qr/QRReport.h"
#include "platform/vcl/SysUtils.h"
#include "platform/widgets/Forms.h"
#include "platform/widgets/Messages.h"

#include <QDir>
#include <QFile>
#include <QImageReader>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QSplitter>
#include <QStandardPaths>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QXmlStreamReader>

#ifdef HAVE_QTPDF
#include <QPdfDocument>
#include <QPdfSelection>
#endif

namespace {

// The report window the tests print: a title with bilingual labels, one
// line per weld, and a page footer with the page text and print date.
class TWeldListReport : public TkvcForm4QReport
{
    Q_OBJECT
public:
    // Builds the whole report in code, with all parts owned through the window. The data set is
    // left unset here, so whoever creates the window must set it on both the report and the text
    // field, as makeForm does.
    TWeldListReport()
    {
        setObjectName(QStringLiteral("rpt_welds"));
        rep = new TQuickRep(this);
        rep->setObjectName(QStringLiteral("QuickRep1"));
        rep->ReportTitle = QStringLiteral("Nahtliste");
        auto *title = new TQRBand(rep, rbTitle);
        title->setObjectName(QStringLiteral("TitleBand1"));
        title->Height = 40;
        de = new TQRLabel(title);
        de->setObjectName(QStringLiteral("ql_titel__de"));
        de->Caption = QStringLiteral("Schweißnähte");
        en = new TQRLabel(title);
        en->setObjectName(QStringLiteral("ql_titel__en"));
        en->Caption = QStringLiteral("Welds");
        en->Left = 300;
        // The English label is not printed itself. It holds the caption that the language switch
        // moves into the visible German label.
        en->Enabled = false;
        auto *detail = new TQRBand(rep, rbDetail);
        detail->Height = 40;
        text = new TQRDBText(detail);
        text->DataField = QStringLiteral("bez");
        text->Width = 300;
        auto *footer = new TQRBand(rep, rbPageFooter);
        footer->Height = 30;
        page = new TQRLabel(footer);
        page->Width = 200;
        sheet = new TQRLabel(footer);
        sheet->Left = 250;
        printed = new TQRLabel(footer);
        printed->Left = 400;
        printed->Width = 250;
        // Runs each time the footer is printed, so the captions are rewritten for the page at
        // hand. The first text shows the page with the total, the second a bare number lowered by
        // one.
        footer->BeforePrint = [this](TQRCustomBand *, bool &) {
            FormatReportPageNumber(rep, highest, 2, 0, page->Caption);
            // A separate variable keeps this second call from touching the total in "highest".
            int unused = -1;
            FormatReportPageNumber(rep, unused, 1, -1, sheet->Caption);
            FormatReportPrintDate(printed->Caption);
        };
    }
    TQuickRep *rep;
    TQRLabel *de, *en, *page, *sheet, *printed;
    TQRDBText *text;
    // Highest page number met so far. It outlives a run, which is why the total is right from the
    // second Prepare on: the first run prints "Page 1 of 1" on page 1, the second "Page 3 of 3" on
    // page 3.
    int highest = 0;
};

// Gives the tests a real database file with 60 welds, which print on three pages. The hook for
// enabling the main window is replaced by a recorder, so lock and release show up as a list such
// as {false, true}.
class ReportsTest : public CommonFixture
{
protected:
    void SetUp() override
    {
        CommonFixture::SetUp();
        path = temp.file(QStringLiteral("welds.mdb"));
        JetDatabase db;
        db.open(path, QString(), true);
        QString sql = QStringLiteral("CREATE TABLE qs_naht (naht_id INTEGER PRIMARY KEY, bez TEXT(30));");
        for (int i = 1; i <= 60; ++i)
            sql += QStringLiteral("INSERT INTO qs_naht VALUES (%1, 'Naht %1');").arg(i);
        db.executeNative(sql);
        // The file is closed here before the ADO connection opens it again.
        db.close();
        conn = new TADOConnection(&owner);
        conn->SetConnectionString(QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=%1").arg(path));
        conn->SetLoginPrompt(false);
        query = new TADOQuery(&owner);
        query->SetConnection(conn);
        query->SetSQLText(QStringLiteral("SELECT * FROM qs_naht ORDER BY naht_id"));
        query->Open();
        SetReportNormalOutput(true);
        // Notes whether the main window was to be enabled or locked, and whether a busy callback
        // came along; no window is changed.
        SetReportMainFormEnabler([this](bool on, const std::function<void()> &busy) {
            mainEnabled.append(on);
            hadBusy.append(bool(busy));
        });
        // The report state is global, so whatever an earlier test left is dropped before this one
        // begins.
        ClearReportState();
    }
    // The hooks hold lambdas that refer to the fixture or to locals of a test, so they are cleared
    // before those go away. The form is deleted while its query still exists; query and connection
    // belong to "owner" and go with the fixture object.
    void TearDown() override
    {
        SetReportMainFormEnabler(nullptr);
        SetQRPreviewHandler(nullptr);
        SetReportNormalOutput(true);
        delete form;
        CommonFixture::TearDown();
    }
    // The raw pointer is kept in "form" and deleted by TearDown, which knows just the last one. A
    // test therefore calls this once, or deletes the form and clears the pointer itself.
    TWeldListReport *makeForm()
    {
        form = new TWeldListReport;
        form->rep->DataSet = QRDataSourceOf(query);
        form->text->DataSet = form->rep->DataSet;
        return form;
    }
    // Sorted by name, so the result can be compared with a literal list.
    QStringList files(const QString &pattern) const
    {
        return QDir(temp.path()).entryList({pattern}, QDir::Files, QDir::Name);
    }

    QString path;
    QObject owner;
    TADOConnection *conn = nullptr;
    TADOQuery *query = nullptr;
    TWeldListReport *form = nullptr;
    QList<bool> mainEnabled, hadBusy;
};

// --- the runner ----------------------------------------------------------------------------------------------

TEST_F(ReportsTest, RunnerLocksAndReleasesDataSetAndMainWindow)
{
    // Moves from the first record to the fifth. The position is noted before the report begins,
    // since EndReport has to bring the query back to it.
    query->MoveBy(4);
    const QVariant before = query->FieldByName(QStringLiteral("naht_id"))->Value();
    QObject *report = nullptr;
    ASSERT_TRUE(BeginReport(ReportClassOf<TWeldListReport>(), report, query, nullptr, 1, 9));
    ASSERT_NE(report, nullptr);
    // Watches the object itself, because EndReport clears the variable at once while the object is
    // deleted later.
    QPointer<QObject> alive(report);
    EXPECT_TRUE(ReportState().Running);
    EXPECT_TRUE(query->ControlsDisabled());
    EXPECT_EQ(mainEnabled, QList<bool>{false});
    EXPECT_EQ(hadBusy, QList<bool>{true});
    auto *f = dynamic_cast<TWeldListReport *>(report);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->de->Caption, QStringLiteral("Welds")); // English through the partner label
    EXPECT_EQ(AttachedReport(), f->rep);
    // Stands in for printing, which runs through the records. Without this move the check of the
    // restored position would prove nothing.
    query->Last();

    // A second print while the first is open changes nothing and aborts silently.
    QObject *second = nullptr;
    // The refused call leaves its variable null and sets Refused. Callers pair each begin with an
    // end, so the next EndReport belongs to the refused print and must not end the running one.
    EXPECT_THROW(BeginReport(ReportClassOf<TWeldListReport>(), second, nullptr, nullptr, 1, 0), EAbort);
    EXPECT_EQ(second, nullptr);
    EXPECT_TRUE(ReportState().Refused);
    // A copy of the pointer, so that "report" keeps its value for the real EndReport further down.
    QObject *stray = reinterpret_cast<QObject *>(report);
    EndReport(stray); // consumes the refusal only
    EXPECT_TRUE(ReportState().Running);

    EndReport(report);
    EXPECT_EQ(report, nullptr);
    EXPECT_FALSE(ReportState().Running);
    EXPECT_FALSE(ReportState().Releasing);
    EXPECT_FALSE(query->ControlsDisabled());
    EXPECT_EQ(query->FieldByName(QStringLiteral("naht_id"))->Value(), before);
    EXPECT_EQ(mainEnabled, (QList<bool>{false, true}));
    // Delivers the deferred deletions that are waiting. Until this has run the report object still
    // exists, although the variable is null and the state is released.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(alive.isNull());
}

// A main window that keeps the messages posted to it.
class RecordingMainWindow : public QWidget
{
public:
    // Message number, first and second parameter, in the order of arrival.
    QList<std::tuple<int, qintptr, qintptr>> messages;
    // Posted messages are kept and reported as handled. Everything else goes on to QWidget,
    // without which showing and hiding the window would not work.
    bool event(QEvent *e) override
    {
        if (e->type() == TMessageEvent::EventType()) {
            auto *m = static_cast<TMessageEvent *>(e);
            messages.append({m->Msg, m->WParam, m->LParam});
            return true;
        }
        return QWidget::event(e);
    }
};

// With flags 1 the main window is shown and message 2441 is posted. Adding 8, or passing 16 alone,
// leaves the window hidden and posts nothing.
TEST_F(ReportsTest, EndReportShowsTheMainWindowAndPostsTheReportEndMessage)
{
    RecordingMainWindow main;
    Application::SetMainForm(&main);
    struct Case
    {
        quint8 flags;
        bool shown;
    } cases[] = {{1, true}, {8 | 1, false}, {16, false}};
    for (const Case &c : cases) {
        SCOPED_TRACE(int(c.flags));
        // Each case starts from a hidden window and an empty list, so the result of the case
        // before cannot pass for its own.
        main.hide();
        main.messages.clear();
        QObject *report = nullptr;
        ASSERT_TRUE(BeginReport(ReportClassOf<TWeldListReport>(), report, nullptr, nullptr, c.flags, 0));
        EndReport(report);
        // The message is posted, not sent, and arrives when the event queue is worked off.
        QApplication::processEvents();
        EXPECT_EQ(main.isVisible(), c.shown);
        if (c.shown)
            EXPECT_EQ(main.messages, (QList<std::tuple<int, qintptr, qintptr>>{{2441, 0, 0}}));
        else
            EXPECT_TRUE(main.messages.isEmpty());
    }
    // The main window is a local variable, so the global pointer to it is cleared before it is
    // destroyed.
    Application::SetMainForm(nullptr);
}

// No refusal is pending here, unlike in the runner test, so EndReport has to compare the object it
// is given. A foreign object is logged and left alone: neither object is deleted, the variable
// keeps its value and the report goes on running.
TEST_F(ReportsTest, EndReportWithAnotherVariableLeavesBothObjectsAlone)
{
    QObject *report = nullptr;
    ASSERT_TRUE(BeginReport(ReportClassOf<TWeldListReport>(), report, nullptr, nullptr, 1, 0));
    QPointer<QObject> running(report);
    auto *other = new QObject(&owner);
    QPointer<QObject> otherAlive(other);
    QObject *wrong = other;
    QStringList log;
    // The hook captures the local "log". It is taken out right after the call, before an assertion
    // could leave the test with the hook still set.
    FrameworkGlobals.WriteLogProc = [&](const QString &text, TDebugOptions, int) {
        log << text;
        return true;
    };
    EndReport(wrong);
    FrameworkGlobals.WriteLogProc = nullptr;
    ASSERT_EQ(log.size(), 1);
    EXPECT_TRUE(log.first().contains(QStringLiteral("not the running report")));
    // Had either object been marked for deletion, it would go now. The checks of the two QPointers
    // mean something just because of this call.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(otherAlive.isNull());
    EXPECT_EQ(wrong, other);
    EXPECT_FALSE(running.isNull());
    EXPECT_TRUE(ReportState().Running);
    EXPECT_FALSE(ReportState().Releasing);
    EXPECT_EQ(mainEnabled, QList<bool>{false}); // the main window stays locked for the running report
    EndReport(report);
    EXPECT_FALSE(ReportState().Running);
    EXPECT_EQ(mainEnabled, (QList<bool>{false, true}));
}

// The window is shown and then minimised, as a user would leave it. Bringing it back must not
// leave the stay-on-top flag set, or it would cover other windows from then on.
TEST_F(ReportsTest, RestoredPreviewComesBackWithoutStayingOnTop)
{
    QObject *report = nullptr;
    ASSERT_TRUE(BeginReport(ReportClassOf<TWeldListReport>(), report, nullptr, nullptr, 1, 0));
    QWidget preview;
    preview.show();
    preview.showMinimized();
    SetReportPreviewForm(&preview);
    RestoreReportPreview();
    EXPECT_FALSE(preview.isMinimized());
    EXPECT_TRUE(preview.isVisible());
    EXPECT_FALSE(preview.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    // The preview is a local variable, so the registered pointer is cleared before it goes out of
    // scope.
    SetReportPreviewForm(nullptr);
    EndReport(report);
}

// The report language is taken from the argument and, when that is 0, from the program's language.
// So {1, 0, 9} gives "Welds" through the program language and {1, 9, 7} gives it through the
// argument. Flag 128 turns the switch off: the caption stays German although 9 is asked for.
TEST_F(ReportsTest, LanguageFlagsAndPlainReportWindows)
{
    struct Case
    {
        quint8 flags;
        quint16 lang;
        quint16 ui;
        const char *caption;
    } cases[] = {{1, 0, 7, "Schweißnähte"}, {1, 0, 9, "Welds"}, {1, 9, 7, "Welds"}, {128 | 1, 9, 7, "Schweißnähte"}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.caption);
        SetCurrentLanguage(c.ui);
        QObject *report = nullptr;
        ASSERT_TRUE(BeginReport(ReportClassOf<TWeldListReport>(), report, nullptr, nullptr, c.flags, c.lang));
        EXPECT_EQ(static_cast<TWeldListReport *>(report)->de->Caption, QString::fromUtf8(c.caption));
        EndReport(report);
    }
    // A plain window (not a report window base) gets the label switch too; flags 8 leave the main window alone.
    mainEnabled.clear();
    QObject *report = nullptr;
    // The factory returns a bare widget, so the label switch has to find the labels among the
    // children of the window and cannot rely on a method of the report base class.
    ASSERT_TRUE(BeginReport(
        [](QObject *) -> QObject * {
            auto *w = new QWidget;
            auto *rep = new TQuickRep(w);
            auto *band = new TQRBand(rep, rbTitle);
            auto *a = new TQRLabel(band);
            a->setObjectName(QStringLiteral("ql_datum__de"));
            a->Caption = QStringLiteral("Datum");
            auto *b = new TQRLabel(band);
            b->setObjectName(QStringLiteral("ql_datum__en"));
            b->Caption = QStringLiteral("Date");
            return w;
        },
        report, nullptr, nullptr, 8, 9));
    EXPECT_EQ(report->findChild<TQRLabel *>(QStringLiteral("ql_datum__de"))->Caption, QStringLiteral("Date"));
    EndReport(report);
    EXPECT_TRUE(mainEnabled.isEmpty());
}

// The window is built and then fails while its language is set, when query, owner and main window
// are already locked. The exception must reach the caller with all of that undone.
TEST_F(ReportsTest, AReportFailingWhileBegunIsFreedAndReleasesEverything)
{
    // Static because a local struct cannot use the automatic variables of the function around it.
    static QPointer<TQuickRep> made;
    struct Failing : TkvcForm4QReport
    {
        Failing() { made = new TQuickRep(this); }
        void SetReportLanguage(quint16) override { throw EDatabaseError(QStringLiteral("broken")); }
    };
    // Disabled beforehand, so that finding it enabled afterwards shows that the failure path did
    // it.
    QWidget ownerForm;
    ownerForm.setEnabled(false);
    QObject *report = nullptr;
    EXPECT_THROW(BeginReport(ReportClassOf<Failing>(), report, query, &ownerForm, 1, 9), EDatabaseError);
    EXPECT_EQ(report, nullptr);
    // The report is a child of the failed window, so its end shows that the window was freed. No
    // events are processed before this check: the deletion must be immediate, unlike the deferred
    // one in EndReport.
    EXPECT_TRUE(made.isNull());
    EXPECT_FALSE(query->ControlsDisabled());
    EXPECT_TRUE(ownerForm.isEnabled());
    EXPECT_EQ(mainEnabled, (QList<bool>{false, true}));
    EXPECT_FALSE(ReportState().Running);
    EndReport(report); // nothing to end
    // The next report starts from a clean state.
    ASSERT_TRUE(BeginReport(ReportClassOf<TWeldListReport>(), report, nullptr, nullptr, 1, 0));
    EndReport(report);
}

// While a report runs, its owner window may not close, but other windows may; after EndReport the
// owner may close again. The database error box names the class and object name of the report
// window, then the message on a new line.
TEST_F(ReportsTest, OwnerCloseCheckAndDatabaseErrorBoxes)
{
    QWidget ownerForm, other;
    QObject *report = nullptr;
    ASSERT_TRUE(BeginReport(ReportClassOf<TWeldListReport>(), report, nullptr, &ownerForm, 1, 0));
    EXPECT_FALSE(CanCloseReportOwner(&ownerForm));
    EXPECT_TRUE(CanCloseReportOwner(&other));

    ScriptedMessageBoxes boxes({mbOK, mbOK, mbOK});
    ShowReportDatabaseError(QStringLiteral("lost"), report);
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_EQ(boxes.last().text, QStringLiteral("Exception in (TWeldListReport)rpt_welds\r\nlost"));
    EXPECT_EQ(boxes.last().type, mtError);
    // A window without a report inside gives no box, so the count stays at 1.
    QWidget none;
    ShowReportDatabaseError(QStringLiteral("lost"), &none);
    EXPECT_EQ(boxes.count(), 1);
    // The window now holds two reports and is reported once for each of them: one box from before
    // and two new ones make 3.
    new TQuickRep(report);
    ShowReportDatabaseError(QStringLiteral("lost"), report);
    EXPECT_EQ(boxes.count(), 3);
    EndReport(report);
    EXPECT_TRUE(CanCloseReportOwner(&ownerForm));
}

// --- report window texts -------------------------------------------------------------------------------------

TEST_F(ReportsTest, BilingualLabelSwitch)
{
    // The partner of a label is sought on its own band, so two bands are set up. The labels cover
    // a plain pair, a pair split over the bands, a pair with a language that is not switched,
    // captions holding several languages and a name without the prefix.
    QObject root;
    auto *band1 = new TQRBand(&root), *band2 = new TQRBand(&root);
    auto label = [](QObject *band, const char *name, const char *caption) {
        auto *l = new TQRLabel(band);
        l->setObjectName(QLatin1String(name));
        l->Caption = QString::fromUtf8(caption);
        return l;
    };
    auto *de = label(band1, "ql_datum__de", "Datum");
    auto *en = label(band1, "ql_datum__en", "Date");
    auto *lonely = label(band1, "ql_ort__de", "Ort");
    label(band2, "ql_ort__en", "Place");
    auto *fr = label(band1, "ql_nom__fr", "Nom");
    auto *frPartner = label(band1, "ql_nom__de", "Name");
    auto *gde = label(band1, "ql_pruef__de", "Prüfer");
    auto *ef = label(band1, "ql_pruef__EF", "Examiner / Examinateur");
    auto *gef = label(band1, "ql_norm__GEF", "Norm / Standard / Norme");
    auto *gef2 = label(band1, "ql_x__GEF", "Nur / Zwei");
    auto *plain = label(band1, "qlnot__de", "bleibt");
    // With no steps given and mode 0, German and English change places.
    SwitchReportLabels(&root, {}, 0);
    EXPECT_EQ(de->Caption, QStringLiteral("Date"));
    EXPECT_EQ(en->Caption, QStringLiteral("Datum"));
    EXPECT_EQ(lonely->Caption, QStringLiteral("Ort")); // partner on another band
    EXPECT_EQ(fr->Caption, QStringLiteral("Nom"));
    EXPECT_EQ(frPartner->Caption, QStringLiteral("Name"));
    // The EF label holds English and French in one caption. Just its first part trades places with
    // the German label, and the French part stays where it is.
    EXPECT_EQ(gde->Caption, QStringLiteral("Examiner"));
    EXPECT_EQ(ef->Caption, QStringLiteral("Prüfer / Examinateur"));
    // A GEF label carries all three languages and needs no partner: parts one and two are swapped
    // within the caption and part three stays.
    EXPECT_EQ(gef->Caption, QStringLiteral("Standard / Norm / Norme"));
    // With two parts given, the missing third counts as empty, which leaves the separator at the
    // end.
    EXPECT_EQ(gef2->Caption, QStringLiteral("Zwei / Nur / "));
    EXPECT_EQ(plain->Caption, QStringLiteral("bleibt"));

    QString base;
    qint16 code = 0;
    // The name is split into the part between prefix and suffix and a language code. The name
    // "qlnot__de" lacks the underscore after "ql" and is refused, which is also why its caption
    // was left alone above.
    EXPECT_TRUE(ParseReportLabelName(ef, base, code));
    EXPECT_EQ(base, QStringLiteral("pruef"));
    EXPECT_EQ(code, ReportLabelCodeEF);
    EXPECT_FALSE(ParseReportLabelName(plain, base, code));
    // Copy mode with given steps.
    SwitchReportLabels(&root, {{9, 7, 0}}, 1);
    // The swap had put "Datum" into the English label, and copying brings it back into the German
    // one.
    EXPECT_EQ(de->Caption, QStringLiteral("Datum"));
}

// The report has printed nothing yet. The expected numbers fit page 0 plus the offset, with a
// result below 1 shown as 1: offset 4 gives "4", offset 0 gives "1". The total appears with flag 2
// alone; it is taken as it stands, hence "Page 1 of 0", and without that flag a total of 5 is left
// out.
TEST_F(ReportsTest, PageNumberPrintDateAndShapeWidths)
{
    TQuickRep rep;
    struct Case
    {
        quint8 flags;
        int offset;
        quint16 lang;
        int highest;
        const char *text;
    } cases[] = {{0, 0, 7, -1, "Seite 1"},
                 {1, 4, 7, -1, "4"},
                 {4, 2, 9, -1, "Sheet No 2"},
                 {2, 0, 9, 0, "Page 1 of 0"},
                 {0, 0, 7, 5, "Seite 1"}};
    for (const Case &c : cases) {
        SetCurrentLanguage(c.lang);
        int highest = c.highest;
        QString text;
        FormatReportPageNumber(&rep, highest, c.flags, c.offset, text);
        EXPECT_EQ(text, QString::fromUtf8(c.text));
    }
    SetCurrentLanguage(9);
    QString date;
    FormatReportPrintDate(date);
    EXPECT_EQ(date, QStringLiteral("printed on  ") + DateToStr(Date()));

    QObject root;
    auto *h3 = new TQRShape(&root);
    h3->setObjectName(QStringLiteral("Linie_H03"));
    auto *two = new TQRShape(&root);
    two->Pen.Width = 2;
    auto *bad = new TQRShape(&root);
    bad->setObjectName(QStringLiteral("x_Hzz"));
    bad->Pen.Width = 4;
    SetReportShapeWidths(&root, true);
    // The width comes from the digits after "_H" in the name, so H03 gives 3. A shape without such
    // a name keeps its pen width, and "_Hzz", which has no number, falls back to 1 in place of its
    // 4.
    EXPECT_EQ(h3->Pen.Width, 3);
    EXPECT_EQ(two->Pen.Width, 2);
    EXPECT_EQ(bad->Pen.Width, 1);
    // With false, all shapes are drawn with width 1, whatever their name or design says.
    SetReportShapeWidths(&root, false);
    EXPECT_EQ(h3->Pen.Width, 1);
    EXPECT_EQ(two->Pen.Width, 1);
    SetReportShapeWidths(&root, true);
    EXPECT_EQ(two->Pen.Width, 2); // the design width was kept in the tag
}

// Sets the language on the window directly, without the runner, and reads the texts from the
// generated pages. That shows what is printed, not just what the labels hold.
TEST_F(ReportsTest, PageTextsAndLanguageOnGeneratedPages)
{
    SetCurrentLanguage(9);
    makeForm()->SetReportLanguage(9);
    form->rep->Prepare();
    // Pages 0 to 2 are read below, so a smaller count has to stop the test here.
    ASSERT_EQ(form->rep->PageCount(), 3);
    const QString first = form->rep->Pages().at(0)->PlainText();
    EXPECT_TRUE(first.contains(QStringLiteral("Welds")));
    EXPECT_FALSE(first.contains(QStringLiteral("Schweißnähte")));
    EXPECT_TRUE(first.contains(QStringLiteral("Page 1 of 1"))); // total known after a first run
    EXPECT_TRUE(first.contains(QStringLiteral("printed on  ") + DateToStr(Date())));
    form->rep->Prepare();
    EXPECT_TRUE(form->rep->Pages().at(2)->PlainText().contains(QStringLiteral("Page 3 of 3")));
    // A page text with offset -1 shows 1 on the first page, not 0.
    auto texts = [&](int page) {
        QStringList out;
        for (const TQRPageItem &item : form->rep->Pages().at(page)->Items())
            out << item.text;
        return out;
    };
    EXPECT_TRUE(texts(0).contains(QStringLiteral("1")));
    EXPECT_FALSE(texts(0).contains(QStringLiteral("0")));
    // The third page less one gives 2.
    EXPECT_TRUE(texts(2).contains(QStringLiteral("2")));
}

// The plug-in returns true for a component it takes care of, whether or not a text was changed,
// and false for one it leaves to others. The return value and the text are therefore checked
// apart.
TEST_F(ReportsTest, TranslatorPluginClaimsReportComponents)
{
    TQuickRep rep;
    rep.ReportTitle = QStringLiteral("Liste");
    auto *band = new TQRBand(&rep);
    auto *label = new TQRLabel(band);
    label->Caption = QStringLiteral("Datum");
    auto *bilingual = new TQRLabel(band);
    bilingual->setObjectName(QStringLiteral("ql_d__de"));
    bilingual->Caption = QStringLiteral("Datum");
    auto *expr = new TQRExpr(band);
    expr->Expression = QStringLiteral("'Datum'");
    auto *sys = new TQRSysData(band);
    TQRShape shape;
    const TTranslatorPropertyProc english = [](const QString &, const QString &current, int, int &length, int,
                                               QString &buffer) {
        buffer = current == QStringLiteral("Datum") ? QStringLiteral("Date") : current + QStringLiteral("!");
        length = int(buffer.size());
        return true;
    };
    EXPECT_TRUE(TranslateQRComponent(label, english));
    EXPECT_EQ(label->Caption, QStringLiteral("Date"));
    EXPECT_TRUE(TranslateQRComponent(bilingual, english));
    // Claimed but left as it was: a label with a language suffix gets its text from the label
    // switch, and translating it here as well would spoil the pair.
    EXPECT_EQ(bilingual->Caption, QStringLiteral("Datum"));
    EXPECT_TRUE(TranslateQRComponent(&rep, english));
    EXPECT_EQ(rep.ReportTitle, QStringLiteral("Liste!"));
    EXPECT_TRUE(TranslateQRComponent(expr, english));
    // The expression is passed as a whole with its quotes. It therefore does not equal "Datum" and
    // gets the "!" added.
    EXPECT_EQ(expr->Expression, QStringLiteral("'Datum'!"));
    EXPECT_TRUE(TranslateQRComponent(band, english));
    EXPECT_TRUE(TranslateQRComponent(sys, english));
    EXPECT_FALSE(TranslateQRComponent(&shape, english));
    EXPECT_FALSE(TranslateQRComponent(label, nullptr));
    // The program's units register the plug-in ahead of every other one.
    ASSERT_FALSE(TranslatorPlugins().isEmpty());
    EXPECT_EQ(TranslatorPlugins().first(), TranslateQRComponent);
    utlTranslatorTQR_Finalize();
    EXPECT_FALSE(TranslatorPlugins().contains(TranslateQRComponent));
    // The list of plug-ins is global, so the registration just removed is put back for the tests
    // that follow.
    utlTranslatorTQR_Initialize();
}

// --- output --------------------------------------------------------------------------------------------------

TEST_F(ReportsTest, NormalOutputPreviewsAndStripFileExt)
{
    int previews = 0;
    // The handler is given pages that are already complete. During the preview the query is still
    // locked, and it is released once ShowReport returns.
    SetQRPreviewHandler([&](TQRPrinter *printer) {
        ++previews;
        EXPECT_EQ(printer->PageCount(), 3);
        EXPECT_TRUE(query->ControlsDisabled());
    });
    makeForm();
    ShowReport(form->rep, 2);
    EXPECT_EQ(previews, 1);
    EXPECT_FALSE(query->ControlsDisabled());

    // Endings are compared without regard to case and handed back as written, such as ".JPEG".
    // Quotes around the name are dropped, and a dot in a folder name does not count. An empty list
    // accepts whatever ending there is; an ending that is not listed stays on the name and nothing
    // is reported as found.
    struct Case
    {
        const char *in;
        QStringList exts;
        bool removed;
        const char *out;
        const char *found;
    } cases[] = {{"a.b/c.JPEG", {"jpg", "jpeg"}, true, "a.b/c", ".JPEG"},
                 {"\"x.tif\"", {"tif"}, true, "x", ".tif"},
                 {"x.pdf", {"bmp"}, false, "x.pdf", ""},
                 {"dir.v/name", {}, false, "dir.v/name", ""},
                 {"dir/name.txt", {}, true, "dir/name", ".txt"}};
    for (const Case &c : cases) {
        QString name = QString::fromUtf8(c.in), found;
        EXPECT_EQ(StripFileExt(name, c.exts, &found), c.removed) << c.in;
        EXPECT_EQ(name, QString::fromUtf8(c.out));
        EXPECT_EQ(found, QString::fromUtf8(c.found));
    }
    QString filter;
    GetReportFileFilter(0x80 | rokTiff, filter);
    EXPECT_EQ(filter, QStringLiteral("TIFF Files|*.tif"));
}

// The file types are passed as numbers: 1 BMP, 2 TIFF, 3 GIF, 4 JPEG. A TIFF takes all three pages
// in one file, while the others write a file per page with "_P" and the page number before the
// ending. The ending is kept as given, also in capitals.
TEST_F(ReportsTest, PictureFilesPerPage)
{
    makeForm();
    const QString base = temp.file(QStringLiteral("weld"));
    ShowReportEx(
        form->rep, nullptr, 2, [&](QString &n) { n = base + QStringLiteral(".tif"); }, true, 0);
    EXPECT_EQ(TiffPageCount(base + QStringLiteral(".tif")), 3);
    ShowReportEx(
        form->rep, nullptr, 1, [&](QString &n) { n = base + QStringLiteral(".bmp"); }, true, 0);
    ShowReportEx(
        form->rep, nullptr, 4, [&](QString &n) { n = base + QStringLiteral(".JPEG"); }, true, 0);
    ShowReportEx(
        form->rep, nullptr, 3, [&](QString &n) { n = base + QStringLiteral(".gif"); }, true, 0);
    EXPECT_EQ(files(QStringLiteral("weld_P*.bmp")), (QStringList{"weld_P1.bmp", "weld_P2.bmp", "weld_P3.bmp"}));
    EXPECT_EQ(files(QStringLiteral("weld_P*.JPEG")).size(), 3);
    EXPECT_EQ(files(QStringLiteral("weld_P*.gif")).size(), 3);
    QImageReader bmp(base + QStringLiteral("_P1.bmp"));
    const QImage page1 = bmp.read();
    EXPECT_FALSE(page1.isNull());
    EXPECT_TRUE(page1.isGrayscale() || page1.depth() == 1); // these prints are monochrome
    EXPECT_FALSE(QImageReader(base + QStringLiteral("_P2.JPEG")).read().isNull());
    const QImage gif = ReadGif(base + QStringLiteral("_P3.gif"));
    EXPECT_EQ(gif.size(), page1.size());

    // A one-page report: a GIF without page suffix, a BMP with "_P1".
    TQuickRep single;
    auto *band = new TQRBand(&single, rbTitle);
    (new TQRLabel(band))->Caption = QStringLiteral("eins");
    const QString one = temp.file(QStringLiteral("one"));
    // The GIF gets a full name and the BMP a name without an ending, to which both "_P1" and
    // ".bmp" are added.
    ExportReportGif(&single, false, one + QStringLiteral(".gif"));
    ExportReportBmp(&single, false, one);
    EXPECT_FALSE(ReadGif(one + QStringLiteral(".gif")).isNull());
    EXPECT_TRUE(QFile::exists(one + QStringLiteral("_P1.bmp")));
    EXPECT_EQ(QImageReader(one + QStringLiteral("_P1.bmp")).read().depth(), 8);
}

// The report cancels itself in BeforePrint. For each of the five file types the user must be told
// that there are no pages, and no file may be left behind.
TEST_F(ReportsTest, AnEmptyReportWrittenToAFileSaysSo)
{
    TQuickRep empty;
    (new TQRLabel(new TQRBand(&empty, rbTitle)))->Caption = QStringLiteral("nie");
    empty.BeforePrint = [](TQuickRep *, bool &print) { print = false; };
    const QString base = temp.file(QStringLiteral("empty"));
    for (int fileType : {1, 2, 3, 4, 5}) {
        SCOPED_TRACE(fileType);
        // Made anew in each round, so the count starts at 0 and one box per file type can be
        // required.
        ScriptedMessageBoxes boxes({mbOK});
        ShowReportEx(
            &empty, nullptr, fileType, [&](QString &n) { n = base; }, true, 0);
        ASSERT_EQ(boxes.count(), 1);
        EXPECT_EQ(boxes.last().type, mtInformation);
        EXPECT_TRUE(boxes.last().text.contains(QStringLiteral("keine Seiten"))) << boxes.last().text.toStdString();
    }
    EXPECT_TRUE(files(QStringLiteral("empty*")).isEmpty());
    // A report with pages says nothing.
    makeForm();
    ScriptedMessageBoxes none;
    ShowReportEx(
        form->rep, nullptr, 5, [&](QString &n) { n = base; }, true, 0);
    EXPECT_EQ(none.count(), 0);
    // The name was given without an ending, and ".pdf" was added.
    EXPECT_EQ(files(QStringLiteral("empty*")), QStringList{"empty.pdf"});
}

TEST_F(ReportsTest, PdfFileAndPerRecordFileSets)
{
    makeForm();
    const QString pdf = temp.file(QStringLiteral("list.pdf"));
    ShowReportEx(
        form->rep, nullptr, 5, [&](QString &n) { n = pdf; }, true, 0);
    ASSERT_TRUE(QFile::exists(pdf));
#ifdef HAVE_QTPDF
    QPdfDocument doc;
    ASSERT_EQ(doc.load(pdf), QPdfDocument::Error::None);
    EXPECT_EQ(doc.pageCount(), 3);
    // Page indexes start at 0 here, so record 30 is expected on the second page.
    EXPECT_TRUE(doc.getAllText(1).text().contains(QStringLiteral("Naht 30")));
#endif
    // Per record: the record number goes before the ending of every file.
    TADOQuery three(&owner);
    three.SetConnection(conn);
    three.SetSQLText(QStringLiteral("SELECT * FROM qs_naht WHERE naht_id <= 3"));
    three.Open();
    TQuickRep single;
    single.DataSet = QRDataSourceOf(&three);
    auto *band = new TQRBand(&single, rbTitle);
    (new TQRLabel(band))->Caption = QStringLiteral("Satz");
    SetReportGraphicOutput(true);
    // Registered before OutputReport, which opens the dialog and waits for it. The last format
    // item is chosen, a PDF one, with an ending in capitals to see that it is kept: "cert.PDF"
    // becomes "cert_L1.PDF" for the first record.
    WhenModalShown(QStringLiteral("SetBitMapForm"), [&](QWidget *w) {
        auto *f = static_cast<TSetBitMapForm *>(w);
        f->fne->setText(temp.file(QStringLiteral("cert.PDF")));
        f->FormatItems.last()->setChecked(true);
        f->findChild<QPushButton *>(QStringLiteral("b_ok"))->click();
    });
    OutputReport(&single, 0, rokNone, rofPerRecord, nullptr, nullptr);
    EXPECT_EQ(files(QStringLiteral("cert*")), (QStringList{"cert_L1.PDF", "cert_L2.PDF", "cert_L3.PDF"}));
    EXPECT_FALSE(three.ControlsDisabled());
    // The choices made in the dialog are remembered for next time, split into folder and name. The
    // format is stored as plain "PDF", though the item picked carries a number.
    QString folder, name, format;
    ReadPrgStateStr(QStringLiteral("Print"), QStringLiteral("PicturesDirectory"), folder);
    ReadPrgStateStr(QStringLiteral("Print"), QStringLiteral("PicturesName"), name);
    ReadPrgStateStr(QStringLiteral("Print"), QStringLiteral("PictureFormat"), format);
    EXPECT_EQ(QDir(folder), QDir(temp.path()));
    EXPECT_EQ(name, QStringLiteral("cert.PDF"));
    EXPECT_EQ(format, QStringLiteral("PDF"));
}

// The print button leads to the normal preview even though a file name was entered. Cancelling
// does nothing at all, so the count stays at 1.
TEST_F(ReportsTest, GraphicOutputDialogPrintButtonPreviews)
{
    int previews = 0;
    SetQRPreviewHandler([&](TQRPrinter *) { ++previews; });
    SetReportGraphicOutput(true);
    EXPECT_TRUE(IsReportGraphicOutput());
    makeForm();
    QStringList items;
    WhenModalShown(QStringLiteral("SetBitMapForm"), [&](QWidget *w) {
        auto *f = static_cast<TSetBitMapForm *>(w);
        for (QRadioButton *b : f->FormatItems)
            items << b->text();
        f->fne->setText(QStringLiteral("egal"));
        f->findChild<QPushButton *>(QStringLiteral("b_print"))->click();
    });
    ShowReport(form->rep, 0);
    EXPECT_EQ(previews, 1);
    // "PDF (3)", the PostScript route, only where Ghostscript is installed.
    QStringList expected{"BMP", "TIF", "GIF", "JPG", "PDF", "PDF (2)"};
    // The extra entry goes between "JPG" and "PDF", so "PDF (2)" remains the last one. The test
    // for file sets picks the last entry and depends on this.
    if (GhostscriptPdfAvailable())
        expected.insert(4, QStringLiteral("PDF (3)"));
    EXPECT_EQ(items, expected);
    WhenModalShown(QStringLiteral("SetBitMapForm"),
                   [&](QWidget *w) { w->findChild<QPushButton *>(QStringLiteral("b_cancel"))->click(); });
    ShowReport(form->rep, 0);
    EXPECT_EQ(previews, 1);
}

TEST_F(ReportsTest, PreviewCallShowsTheProgramsPreviewUntilItCloses)
{
    // Installs the program's own preview in place of a test handler; TearDown takes it out again.
    utlQRPrevDlg_Initialize();
    makeForm();
    int seen = 0;
    // ShowReport does not return while the preview is open, so the window has to be closed from a
    // timer that runs inside its event loop. The function looks for the visible window and calls
    // itself again after 10 ms until it is there.
    std::function<void()> closeIt = [&]() {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (w->isVisible() && w->objectName() == QLatin1String("kvcQRStandardPreview")) {
                auto *p = static_cast<TkvcQRStandardPreview *>(w);
                ++seen;
                EXPECT_EQ(ReportPreviewForm(), p);
                EXPECT_EQ(p->Thumbs()->rowCount(), 3);
                p->Button(QStringLiteral("ExitButton"))->click();
                return;
            }
        QTimer::singleShot(10, closeIt);
    };
    // Started before ShowReport; it fires as soon as the preview's event loop runs.
    QTimer::singleShot(0, closeIt);
    ShowReport(form->rep, 0);
    EXPECT_EQ(seen, 1);
    EXPECT_EQ(ReportPreviewForm(), nullptr);
}

// --- the preview window ---------------------------------------------------------------------------------------

class PreviewTest : public ReportsTest
{
protected:
    // The pages are generated here, so the preview windows of these tests start out with a
    // finished report.
    void SetUp() override
    {
        ReportsTest::SetUp();
        makeForm();
        form->rep->Prepare();
    }
    // The window is returned open, without waiting for it to close. It works on the printer of
    // "form", so it must be gone before TearDown deletes the form; held as a local variable of the
    // test, it is.
    std::unique_ptr<TkvcQRStandardPreview> open()
    {
        auto p = std::make_unique<TkvcQRStandardPreview>(nullptr, form->rep->QRPrinter());
        p->ShowPreview();
        return p;
    }
};

TEST_F(PreviewTest, PagesThumbnailsKeysAndSearch)
{
    auto p = open();
    EXPECT_EQ(p->objectName(), QStringLiteral("kvcQRStandardPreview"));
    EXPECT_EQ(ReportPreviewForm(), p.get());
    EXPECT_EQ(p->windowTitle(), QStringLiteral("Report Preview : Nahtliste"));
    EXPECT_EQ(p->PreviewControl()->PageCount(), 3);
    EXPECT_EQ(p->Thumbs()->rowCount(), 3);
    EXPECT_EQ(p->StatusText(1), QStringLiteral("Seite 1 von 3"));
    EXPECT_EQ(p->StatusText(2), QStringLiteral("Nahtliste"));
    // Rows count from 0 and pages from 1, so row 1 leads to page 2.
    p->Thumbs()->setCurrentCell(1, 0);
    EXPECT_EQ(p->PreviewControl()->PageNumber(), 2);
    QTest::keyClick(p.get(), Qt::Key_PageDown, Qt::ControlModifier);
    EXPECT_EQ(p->PreviewControl()->PageNumber(), 3);
    // On the last page the key has no effect: the page stays 3 and the thumbnail selection has
    // followed to row 2.
    QTest::keyClick(p.get(), Qt::Key_PageDown);
    EXPECT_EQ(p->PreviewControl()->PageNumber(), 3);
    EXPECT_EQ(p->Thumbs()->currentRow(), 2);
    QTest::keyClick(p.get(), Qt::Key_Home);
    EXPECT_EQ(p->StatusText(1), QStringLiteral("Seite 1 von 3"));
    // A thumbnail shows its page's picture.
    QImage cell(p->Thumbs()->viewport()->size(), QImage::Format_RGB32);
    p->Thumbs()->viewport()->render(&cell);
    EXPECT_FALSE(cell.isNull());

    // The second argument asks for matching case. Without it "naht 60" finds "Naht 60" and the
    // preview jumps to page 3. With it nothing is found, and the list shows one disabled line
    // saying so.
    p->SearchText(QStringLiteral("naht 60"), false);
    ASSERT_EQ(p->SearchResults()->count(), 1);
    EXPECT_EQ(p->SearchResults()->item(0)->text(), QStringLiteral("Page 3"));
    EXPECT_EQ(p->PreviewControl()->PageNumber(), 3);
    p->SearchText(QStringLiteral("naht 60"), true);
    EXPECT_EQ(p->SearchResults()->item(0)->text(), QStringLiteral("No matching text"));
    EXPECT_FALSE(p->SearchResults()->isEnabled());
    // Closing also withdraws the window as the registered preview.
    p->close();
    EXPECT_EQ(ReportPreviewForm(), nullptr);
}

// The sizes are set on the report before the window is opened. They do not show at first, since
// the window starts maximised, but they are what it goes back to when restored.
TEST_F(PreviewTest, OpensMaximisedWithTheReportsSizeAsItsRestoredSize)
{
    form->rep->PreviewWidth = 640;
    form->rep->PreviewHeight = 480;
    auto p = open();
    QApplication::processEvents();
    EXPECT_TRUE(p->windowState().testFlag(Qt::WindowMaximized));
    EXPECT_EQ(p->WindowState(), wsMaximized);
    EXPECT_EQ(p->normalGeometry().size(), QSize(640, 480));
}

TEST_F(PreviewTest, PrintWithoutAPrinterShowsTheErrorAndThePreviewGoesOn)
{
    // Through the runner: the report is begun, previewed and ended by its caller.
    utlQRPrevDlg_Initialize();
    // SetUp's form is not used here because the runner creates its own. The pointer is cleared so
    // that TearDown does not delete it twice.
    delete form;
    form = nullptr;
    QObject *report = nullptr;
    ASSERT_TRUE(BeginReport(ReportClassOf<TWeldListReport>(), report, nullptr, nullptr, 1, 0));
    auto *f = static_cast<TWeldListReport *>(report);
    // BeginReport makes the window without data, so report and text field are connected here, as
    // makeForm does it elsewhere.
    f->rep->DataSet = QRDataSourceOf(query);
    f->text->DataSet = f->rep->DataSet;
    ScriptedMessageBoxes boxes({mbOK, mbOK});
    // Noted while the preview is open and checked after ShowReport has returned, when the window
    // can no longer be asked.
    int pageAfterError = 0;
    bool exitEnabled = false;
    std::function<void()> drive = [&]() {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (w->isVisible() && w->objectName() == QLatin1String("kvcQRStandardPreview")) {
                auto *p = static_cast<TkvcQRStandardPreview *>(w);
                // Printing fails inside this click. The clicks after it show that the error ended
                // in its message box: the preview turns to page 2 and its exit button still works.
                p->Button(QStringLiteral("Print"))->click();
                p->Button(QStringLiteral("nextPage"))->click();
                pageAfterError = p->PreviewControl()->PageNumber();
                exitEnabled = p->Button(QStringLiteral("ExitButton"))->isEnabled();
                p->Button(QStringLiteral("ExitButton"))->click();
                return;
            }
        QTimer::singleShot(10, drive);
    };
    QTimer::singleShot(0, drive);
    // An exception that got out of the preview is turned into a test failure here, so that
    // EndReport still runs and releases the report.
    try {
        ShowReport(f->rep, 0);
    } catch (...) {
        ADD_FAILURE() << "an error of the preview's print button left the preview";
    }
    EndReport(report);
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_EQ(boxes.last().type, mtError);
    EXPECT_TRUE(boxes.last().text.contains(QStringLiteral("printer"), Qt::CaseInsensitive))
        << boxes.last().text.toStdString();
    EXPECT_EQ(pageAfterError, 2);
    EXPECT_TRUE(exitEnabled);
    EXPECT_EQ(ReportPreviewForm(), nullptr);
}

// Refusing action 19 takes away the buttons for printer setup, printing, saving and loading.
// Fitting the toolbar to a new width must not bring them back.
TEST_F(PreviewTest, HiddenButtonsStayHiddenWhenTheWindowIsResized)
{
    AbstractDBProcedures.IsActionAllowedProc = [](QWidget *, TDataSet *, quint8 action, quint8) {
        return action != 19;
    };
    auto p = open();
    // The check of rights is removed once the window is open, so the resizing below has to go by
    // what the window itself remembers.
    AbstractDBProcedures.IsActionAllowedProc = nullptr;
    for (const QSize &size : {QSize(300, 300), QSize(1400, 900), QSize(700, 500)}) {
        p->resize(size);
        QApplication::processEvents();
        for (const char *b : {"PrintSetup", "Print", "SaveReport", "LoadReport"}) {
            EXPECT_FALSE(p->ButtonVisible(QLatin1String(b))) << b;
            EXPECT_FALSE(p->Button(QLatin1String(b))->isVisible()) << b << " at " << size.width();
        }
        // At width 300 the toolbar may have no room for this button. At 1400 and 700 it has to be
        // visible, so the layout did not simply hide everything.
        EXPECT_TRUE(p->Button(QStringLiteral("nextPage"))->isVisible() || size.width() < 400);
    }
}

TEST_F(PreviewTest, ButtonsHavePicturesProgressEndsAndThumbnailsFollowThePane)
{
    auto p = open();
    p->resize(1000, 700);
    QApplication::processEvents();
    // Every button has a picture of its own.
    QList<qint64> keys;
    for (const char *b :
         {"b_viewthumbs", "ZoomFit", "ZoomToWidth", "Zoom100", "FirstPage", "PreviousPage", "nextPage", "LastPage",
          "GotoPageButton", "FindButton", "PrintSetup", "Print", "SaveReport", "LoadReport", "ExitButton"}) {
        const QIcon icon = p->Button(QLatin1String(b))->icon();
        ASSERT_FALSE(icon.isNull()) << b;
        const QImage img = icon.pixmap(24, 24).toImage();
        // Counts the pixels that are not fully transparent; an icon that exists but is blank
        // fails. The pixels are read in one run as 32-bit values, which leaves no padding between
        // the rows.
        EXPECT_GT(std::count_if(reinterpret_cast<const QRgb *>(img.constBits()),
                                reinterpret_cast<const QRgb *>(img.constBits()) + img.width() * img.height(),
                                [](QRgb c) { return qAlpha(c) > 0; }),
                  20)
            << b;
        keys << icon.cacheKey();
    }
    // The pages are complete: the progress panel is empty, not "0%".
    EXPECT_EQ(p->StatusText(0), QString());
    // Small steps are not shown, to spare the panel. From nothing 3 is skipped and 7 appears; 10
    // is just three further and leaves "7%", while 12 is five further and is shown. At 100 the
    // panel is emptied.
    p->ShowProgress(3);
    EXPECT_EQ(p->StatusText(0), QString());
    p->ShowProgress(7);
    EXPECT_EQ(p->StatusText(0), QStringLiteral("7%"));
    p->ShowProgress(10);
    EXPECT_EQ(p->StatusText(0), QStringLiteral("7%"));
    p->ShowProgress(12);
    EXPECT_EQ(p->StatusText(0), QStringLiteral("12%"));
    p->ShowProgress(100);
    EXPECT_EQ(p->StatusText(0), QString());
    // The thumbnail column is as wide as its pane allows, also after the pane grows.
    auto *split = qobject_cast<QSplitter *>(p->LeftPane()->parentWidget());
    ASSERT_NE(split, nullptr);
    for (int width : {200, 380}) {
        // The two sizes add up to the window width of 1000 set above, so the pane gets the width
        // asked for. The column must then fill the pane's view except for 4 pixels.
        split->setSizes({width, 1000 - width});
        QApplication::processEvents();
        EXPECT_EQ(p->Thumbs()->columnWidth(0), p->Thumbs()->viewport()->width() - 4) << width;
    }
}

// The setting is written before the window opens, since that is when it decides about the
// thumbnail pane. Clicking the button shows the pane and stores "yes", so the choice holds for the
// next preview.
TEST_F(PreviewTest, ThumbSettingAndEnglishHints)
{
    WritePrgStateStr(QStringLiteral("Reports"), QStringLiteral("ShowThumbs"), QStringLiteral("no"));
    SetCurrentLanguage(9);
    auto p = open();
    EXPECT_FALSE(p->LeftPane()->isVisible());
    EXPECT_EQ(p->Button(QStringLiteral("PreviousPage"))->toolTip(), QStringLiteral("Prevoius page"));
    EXPECT_EQ(p->StatusText(1), QStringLiteral("Page 1 of 3"));
    p->Button(QStringLiteral("b_viewthumbs"))->click();
    EXPECT_TRUE(p->LeftPane()->isVisible());
    QString value;
    ReadPrgStateStr(QStringLiteral("Reports"), QStringLiteral("ShowThumbs"), value);
    EXPECT_EQ(value, QStringLiteral("yes"));
}

TEST_F(PreviewTest, SavedPreviewLoadsBackIdenticalAndForeignFilesAreRefused)
{
    auto p = open();
    const QString qrp = temp.file(QStringLiteral("list.qrp"));
    p->SaveReportTo(qrp, nullptr);
    // Taken before loading: both windows use the same printer, and loading puts the pages from the
    // file in place of those it holds.
    const TQRPageList original = form->rep->Pages();
    auto q = std::make_unique<TkvcQRStandardPreview>(nullptr, form->rep->QRPrinter());
    ASSERT_TRUE(q->LoadReportFrom(qrp));
    EXPECT_TRUE(q->LoadedFromFile());
    EXPECT_EQ(q->StatusText(2), qrp);
    const TQRPageList loaded = form->rep->QRPrinter()->Pages();
    ASSERT_EQ(loaded.size(), original.size());
    for (int i = 0; i < loaded.size(); ++i) {
        EXPECT_EQ(loaded.at(i)->SizeMM(), original.at(i)->SizeMM());
        EXPECT_EQ(loaded.at(i)->Items().size(), original.at(i)->Items().size());
        EXPECT_EQ(loaded.at(i)->PlainText(), original.at(i)->PlainText());
        // Comparing the drawn pages also catches what the texts cannot show, such as a lost
        // position, font or line.
        EXPECT_EQ(QRPageToImage(*loaded.at(i), 30), QRPageToImage(*original.at(i), 30));
    }

    // One answer for each of the three loads that fail: a missing file, a foreign one and one cut
    // short.
    ScriptedMessageBoxes boxes({mbOK, mbOK, mbOK});
    EXPECT_FALSE(q->LoadReportFrom(temp.file(QStringLiteral("missing.qrp"))));
    EXPECT_EQ(boxes.last().text, QStringLiteral("File does not exist"));
    const QString foreign = temp.file(QStringLiteral("foreign.qrp"));
    QFile f(foreign);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("PK\x03\x04 not a report at all");
    // Closed before loading, so that the bytes are in the file when it is read; the shortened
    // report below is handled the same way.
    f.close();
    EXPECT_FALSE(q->LoadReportFrom(foreign));
    EXPECT_TRUE(boxes.last().text.contains(QStringLiteral("foreign.qrp")));
    // A saved report cut short.
    QFile whole(qrp);
    ASSERT_TRUE(whole.open(QIODevice::ReadOnly));
    const QByteArray data = whole.readAll();
    QFile cut(temp.file(QStringLiteral("cut.qrp")));
    ASSERT_TRUE(cut.open(QIODevice::WriteOnly));
    cut.write(data.left(data.size() / 2));
    cut.close();
    EXPECT_FALSE(q->LoadReportFrom(cut.fileName()));
    EXPECT_EQ(boxes.count(), 3);
    EXPECT_EQ(q->PreviewControl()->PageCount(), 3); // the pages shown are kept
}

// Goes through the export filters in the library, so one added later is covered by the loop as
// well. A filter with an ending not named in a branch lands in the last one and must write the
// weld names as readable UTF-8 text.
TEST_F(PreviewTest, EveryExportFilterWritesAFileItsReaderOpens)
{
    CreateExportFilterModule();
    quint16 allowed = 0;
    quint8 kind = rokPreview;
    PrepareReportOutputKinds(form->rep, allowed, kind);
    QStringList endings;
    for (TQRExportFilter *f : QRExportFilterLibrary())
        endings << f->Extension();
    for (const char *e : {"csv", "xlsx", "html", "pdf", "rtf", "txt", "wmf", "xml"})
        EXPECT_TRUE(endings.contains(QLatin1String(e))) << e;
    auto p = open();
    // Gives empty data when the file cannot be opened, so the check for empty data also covers a
    // file that was not written.
    auto read = [](const QString &name) {
        QFile f(name);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    };
    for (TQRExportFilter *f : QRExportFilterLibrary()) {
        // The filter's name is part of the file name, so two filters with the same ending do not
        // overwrite each other's output.
        const QString name = temp.file(QStringLiteral("out_%1.%2").arg(f->objectName(), f->Extension()));
        SCOPED_TRACE(name.toStdString());
        p->SaveReportTo(name, f);
        const QString ext = f->Extension();
        // Pictures are written one file per page with "_P" and the number, so no file with the
        // plain name is expected and the common read below is skipped.
        if (ext == QLatin1String("wmf")) {
            const QByteArray first = read(temp.file(QStringLiteral("out_%1_P1.wmf").arg(f->objectName())));
            // Stops before the single bytes are read if the file is too short. They are cast to
            // quint8 because a signed char would make values such as 0xD7 negative and the
            // comparison fail.
            ASSERT_GT(first.size(), 22);
            EXPECT_EQ(quint8(first.at(0)), 0xD7);
            EXPECT_EQ(quint8(first.at(3)), 0x9A);
            EXPECT_EQ(files(QStringLiteral("out_%1_P*.wmf").arg(f->objectName())).size(), 3);
            continue;
        }
        const QByteArray data = read(name);
        ASSERT_FALSE(data.isEmpty());
        if (ext == QLatin1String("pdf")) {
            EXPECT_TRUE(data.startsWith("%PDF"));
#ifdef HAVE_QTPDF
            QPdfDocument doc;
            ASSERT_EQ(doc.load(name), QPdfDocument::Error::None);
            EXPECT_EQ(doc.pageCount(), 3);
            EXPECT_TRUE(doc.getAllText(2).text().contains(QStringLiteral("Naht 60")));
#endif
        } else if (ext == QLatin1String("xml")) {
            QXmlStreamReader r(data);
            // The reader reports errors as it goes, so the document has to be read to its end
            // before hasError says anything about the whole.
            while (!r.atEnd())
                r.readNext();
            EXPECT_FALSE(r.hasError());
            EXPECT_TRUE(QString::fromUtf8(data).contains(QStringLiteral("Naht 17")));
        } else if (ext == QLatin1String("rtf")) {
            EXPECT_TRUE(data.startsWith("{\\rtf1"));
            EXPECT_TRUE(data.contains("Naht 17"));
        } else if (ext == QLatin1String("xlsx")) {
            EXPECT_TRUE(data.startsWith("PK"));
            const QString unzip = QStandardPaths::findExecutable(QStringLiteral("unzip"));
            // Where the unzip program is not installed, the look inside the workbook is left out
            // and the check of the first two bytes has to do.
            if (unzip.isEmpty())
                continue;
            QProcess proc;
            // With -p the entry goes to standard output, so nothing is unpacked to disk.
            proc.start(unzip, {QStringLiteral("-p"), name, QStringLiteral("xl/sharedStrings.xml")});
            ASSERT_TRUE(proc.waitForFinished(10000));
            const QString strings = QString::fromUtf8(proc.readAllStandardOutput());
            EXPECT_TRUE(strings.contains(QStringLiteral("<t>Naht 1</t>")));
            EXPECT_TRUE(strings.contains(QStringLiteral("<t>Schweißnähte</t>")));
            QProcess sheet;
            sheet.start(unzip, {QStringLiteral("-p"), name, QStringLiteral("xl/worksheets/sheet1.xml")});
            ASSERT_TRUE(sheet.waitForFinished(10000));
            const QString cells = QString::fromUtf8(sheet.readAllStandardOutput());
            // Texts sit in the shared strings and cells in the sheet, so both entries are needed.
            // Finding A1 and A2 shows that the output runs over more than one row.
            EXPECT_TRUE(cells.contains(QStringLiteral("r=\"A1\"")));
            EXPECT_TRUE(cells.contains(QStringLiteral("r=\"A2\"")));
        } else {
            EXPECT_TRUE(QString::fromUtf8(data).contains(QStringLiteral("Naht 17")));
        }
    }
}

} // namespace

#include "reports_test.moc"

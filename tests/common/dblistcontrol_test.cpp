// The attached-documents list over a real database file: dropped files and
// e-mails become document records with archived copies, every document is
// listed, deletes hit the chosen document, and read-only data takes no drop.
#include "CommonFixture.h"
#include "support/ScriptedMessageBoxes.h"

#include "common/kvcDBListControl.h"
#include "common/utlStdDropTarget.h"
#include "common2/adodb/mmStdADODB.h"
#include "common2/core/utlLocalize.h"
#include "common2/core/utlStdLib.h"
#include "common2/db/utlAbstractBase.h"
#include "common2/db/utlAbstractUserPerm.h"
#include "common2/db/utlMSJetBase.h"
#include "platform/data/ADODB.h"
#include "platform/jet/JetEngine.h"
#include "platform/win/Shell.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMenu>
#include <QMimeData>
#include <QTest>
#include <QUrl>
#include <memory>
#include <sys/stat.h>

namespace {

// Runs the attached-documents list against a Jet database and an archive folder in a temporary
// directory. SetUp creates the table and opens the connection; tests of the list then add rows if
// they need them and call makeForm, since query, source and list are null before that. Dropped
// data travels as Qt drag events to the list's viewport, through the handlers into the dataset and
// on into the list's items. countRows checks the outcome with a query of its own, so it sees
// posted records only. The tests for opening documents and for icons work without the form.
class DBListControlTest : public CommonFixture
{
protected:
    void SetUp() override
    {
        CommonFixture::SetUp();
        // TearDown finalises these four in the reverse order, after the form and the connection
        // are gone.
        utlAbstractUserPermInitialise();
        utlAbstractBaseInitialise();
        utlMSJetBaseInitialise();
        mmStdADODBInitialise();
        path = temp.file(QStringLiteral("doku.mdb"));
        // The table is made directly through the engine, and the database is closed again before
        // the ADO connection opens the same file.
        JetDatabase db;
        db.open(path, QString(), true);
        db.executeNative(QStringLiteral("CREATE TABLE qs_auftr_doku (auftr_doku_id INTEGER PRIMARY KEY,"
                                        " titel TEXT(100) COLLATE JETTEXT, revision TEXT(20), pfad TEXT(250))"));
        db.close();
        conn = std::make_unique<TADOConnection>();
        conn->SetConnectionString(QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=") + path);
        conn->Open();
        archive = temp.file(QStringLiteral("AUFTRAG"));
        QDir().mkpath(archive);
    }
    void TearDown() override
    {
        // The open handler is global and may be a lambda that refers to a finished test's local
        // variables, so it must not outlast the test.
        SetShellOpenHandler(nullptr);
        // The form owns the query, which uses the connection, and the connection needs the units
        // finalised below. This order takes each user down before what it uses.
        form.reset();
        conn.reset();
        mmStdADODBFinalise();
        utlMSJetBaseFinalise();
        utlAbstractBaseFinalise();
        utlAbstractUserPermFinalise();
        CommonFixture::TearDown();
    }

    // Inserts with plain SQL, so OnNewRecord does not run and lastKey stays as it is. The single
    // arg replaces every %1: for 7 the row is key 7, title Dokument 7 and path /nirgends/dok7.pdf,
    // a file that need not exist.
    void addRows(int count)
    {
        for (int i = 1; i <= count; ++i)
            conn->Execute(QStringLiteral("INSERT INTO qs_auftr_doku (auftr_doku_id, titel, revision, pfad)"
                                         " VALUES (%1, 'Dokument %1', 'A', '/nirgends/dok%1.pdf')")
                              .arg(i));
    }

    // The window of the order documents: query, source and list, wired as
    // the application wires them (archive copies of dropped files).
    void makeForm(bool dataLink)
    {
        form = std::make_unique<QWidget>();
        form->setObjectName(QStringLiteral("w_doku"));
        query = new TADOQuery(form.get());
        query->SetConnection(conn.get());
        query->SetSQLText(QStringLiteral("SELECT auftr_doku_id, titel, revision, pfad FROM qs_auftr_doku"
                                         " ORDER BY auftr_doku_id"));
        // The table's primary key is filled here from the fixture's counter; the first new record
        // gets 1.
        query->OnNewRecord = [this](TDataSet *ds) {
            ds->FieldByName(QStringLiteral("auftr_doku_id"))->SetAsInteger(++lastKey);
        };
        source = new TDataSource(form.get());
        source->SetDataSet(query);
        list = new TkvcDBListControl(form.get());
        list->setObjectName(QStringLiteral("dlc_Doku"));
        list->setColumnCount(3);
        list->setGeometry(0, 0, 500, 300);
        list->SetkvcKeyFieldName(QStringLiteral("auftr_doku_id"));
        // With a data source the list follows the dataset's events. Given the dataset directly it
        // does not, and has to be filled with RefreshItems further down.
        if (dataLink)
            list->SetDataSource(source);
        else
            list->SetkvcDataSet(query);
        list->SetkvcFlags(dblOpenFileDlgOnInsert | dblDeleteOnDel | dblOpenOnEnter | dblPMenuInsert | dblPMenuDelete
                          | dblPMenuOpen | dblEnableUpdateLCDS | dblAcceptFiles | (dataLink ? dblEnableDataLink : 0));
        // One handler serves both directions, chosen by the context. Drop and insert fill the
        // record from the file and then go on to fill the item from the record; other contexts
        // only fill the item, except alcUpdateDS, which writes the item's caption to the record.
        list->kvcAddListControlItemProc = [this](TListItem *lvi, TDataSet *ds, TAddListControlItemProcContext ctx,
                                                 QString &file) {
            TField *titel = ds->FieldByName(QStringLiteral("titel"));
            TField *pfad = ds->FieldByName(QStringLiteral("pfad"));
            if (ctx == alcDropFiles || ctx == alcInsert) {
                QString archived;
                // Throwing is how the handler refuses a file. The copy comes before the fields are
                // set, so a failed copy leaves no title or path in the record.
                if (!CopyFileToArchive(file, archive, Date(), archived))
                    throw Exception(QStringLiteral("copy failed"));
                titel->SetAsString(QFileInfo(file).fileName());
                pfad->SetAsString(archived);
            }
            if (ctx == alcUpdateDS) {
                // The item is the source here, so the method returns before the lines that would
                // write the item from the record.
                titel->SetAsString(lvi->text(0));
                return;
            }
            lvi->setText(0, titel->AsString());
            // Sub items count from 0 after the caption: 0 is the revision in the second column and
            // 1 is the path, which the tests read back.
            ListItemSetSubItem(lvi, 0, ds->FieldByName(QStringLiteral("revision"))->AsString());
            ListItemSetSubItem(lvi, 1, pfad->AsString());
            // Hands the archived path back to the list, which keeps it as the item's file name.
            file = pfad->AsString();
        };
        list->kvcBeforeDeleteListControlItemProc = [](TListItem *, TDataSet *ds, TBeforeDeleteLCItemAction &action,
                                                      QString &msg) {
            // Makes the list ask with the text in msg before it deletes. The title is read from
            // the dataset, so the dataset has to stand on the item's record by then.
            action = bdiMessage;
            msg = QStringLiteral("Wollen Sie wirklich das Dokument \"%1\" entfernen ?")
                      .arg(ds->FieldByName(QStringLiteral("titel"))->AsString());
        };
        // Ends the set-up of the list, so the source, flags and handlers must be in place before
        // it. A source given to the list afterwards can be ignored, as FlagRulesAtRunTime checks.
        list->Loaded();
        query->Open();
        // Without the data link, opening the query does not fill the list.
        if (!dataLink)
            list->RefreshItems();
        form->show();
    }

    // Puts the file into a folder of its own beside the archive, so a source file is never
    // mistaken for its copy. The open is checked with EXPECT because gtest's ASSERT macros cannot
    // be used in a function that returns a value.
    QString makeFile(const QString &name, const QByteArray &content)
    {
        QDir().mkpath(temp.file(QStringLiteral("quelle")));
        const QString file = temp.file(QStringLiteral("quelle/") + name);
        QFile f(file);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(content);
        return file;
    }

    // A drag from the file manager or a mail program, entered and dropped.
    bool drop(QMimeData *mime)
    {
        const QPoint at(20, 20);
        // Item views take drag events on their viewport, so both events are sent there and not to
        // the list itself.
        QDragEnterEvent enter(at, Qt::CopyAction, mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(list->viewport(), &enter);
        // A refused enter ends the drag without a drop event, as on a real desktop. False can
        // therefore mean a refusal at either stage.
        if (!enter.isAccepted())
            return false;
        QDropEvent dropEvent(QPointF(at), Qt::CopyAction, mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(list->viewport(), &dropEvent);
        return dropEvent.isAccepted();
    }

    // The condition is appended as it stands, so it has to begin with a space and the word WHERE.
    // Changes still pending in the form's query are not counted, which is why tests post before
    // they count.
    int countRows(const QString &where = QString())
    {
        TADOQuery q;
        q.SetConnection(conn.get());
        q.SetSQLText(QStringLiteral("SELECT COUNT(*) AS n FROM qs_auftr_doku") + where);
        q.Open();
        return q.Fields()->Fields(0)->AsInteger();
    }

    QString path, archive;
    // Last key given out by OnNewRecord. After addRows it has to be raised to the number of rows
    // before a test appends, or the keys would collide.
    int lastKey = 0;
    std::unique_ptr<TADOConnection> conn;
    std::unique_ptr<QWidget> form;
    // The form owns the query, the source and the list, so these three pointers are invalid once
    // the form is reset.
    TADOQuery *query = nullptr;
    TDataSource *source = nullptr;
    TkvcDBListControl *list = nullptr;
};

TEST_F(DBListControlTest, ThreeDroppedFilesBecomeThreeDocumentsWithArchivedCopiesNeverOverwriting)
{
    makeForm(true);
    const QStringList files = {makeFile(QStringLiteral("zeichnung.pdf"), "PDF-1"),
                               makeFile(QStringLiteral("notiz.txt"), "Notiz"),
                               makeFile(QStringLiteral("foto.jpg"), "JPEG")};
    // A document of the same name lies in the archive already and must stay.
    QString taken;
    // Takes the free name zeichnung.pdf in the archive folder for today, so the dropped file of
    // that name has to move on to zeichnung-01.pdf.
    MakeArchiveFileName(archive, 0, QStringLiteral("pdf"), taken, QStringLiteral("zeichnung"), Date());
    ASSERT_TRUE(WriteBufferToNewFile(taken, "alt", 3));

    auto *mime = new QMimeData;
    QList<QUrl> urls;
    for (const QString &f : files)
        urls << QUrl::fromLocalFile(f);
    mime->setUrls(urls);
    ASSERT_TRUE(drop(mime));
    delete mime;
    // The last document added becomes the current and selected one.
    EXPECT_EQ(list->currentItem(), list->topLevelItem(2));
    EXPECT_TRUE(list->topLevelItem(2)->isSelected());
    // The drop leaves the last record unposted; without this the count would be one short.
    query->Post();

    EXPECT_EQ(countRows(), 3);
    ASSERT_EQ(list->topLevelItemCount(), 3);
    // Copies are sorted into folders by year and month, so one made in March 2024 has /2024/03/ in
    // its path.
    const QString month = QStringLiteral("/%1/").arg(QDate::currentDate().toString(QStringLiteral("yyyy/MM")));
    for (int i = 0; i < 3; ++i) {
        TListItem *item = list->topLevelItem(i);
        EXPECT_EQ(item->text(0), QFileInfo(files[i]).fileName());
        const QString copy = ListItemSubItem(item, 1);
        EXPECT_TRUE(copy.startsWith(archive + month)) << copy.toStdString();
        QFile a(files[i]), b(copy);
        ASSERT_TRUE(a.open(QIODevice::ReadOnly) && b.open(QIODevice::ReadOnly));
        EXPECT_EQ(a.readAll(), b.readAll());
        EXPECT_EQ(TkvcDBListControl::ItemData(item)->fileName, copy);
    }
    EXPECT_TRUE(ListItemSubItem(list->topLevelItem(0), 1).endsWith(QStringLiteral("zeichnung-01.pdf")));
    // The file that was there first must still hold its own bytes.
    QFile old(taken);
    ASSERT_TRUE(old.open(QIODevice::ReadOnly));
    EXPECT_EQ(old.readAll(), QByteArray("alt"));
}

TEST_F(DBListControlTest, DroppedEmailBecomesAnEmlDocument)
{
    makeForm(true);
    int declared = 0, emailFormat = 0;
    // The list asks for the formats once and not at every drop, which the counter checks after two
    // drops. The number returned by add is what identifies an e-mail when its bytes arrive.
    list->SetkvcGetClipboardFormatProc([&](QObject *, const TkvcGetClipboardFormatEnumProc &add, void *data) {
        ++declared;
        emailFormat = add(data, 0, QStringLiteral("Internet Message (rfc822/rfc1522)"), TYMED_HGLOBAL);
    });
    // For raw data the list only hands over the bytes. Storing the copy, appending the record and
    // posting it are all done in this handler.
    list->SetkvcOnDropTargetHGlobalProc([&](QObject *, int format, const char *bytes, int length) {
        if (format != emailFormat)
            return;
        QString file;
        MakeArchiveFileName(archive, 0, QStringLiteral("eml"), file, QStringLiteral("scan"), Date());
        ASSERT_TRUE(WriteBufferToNewFile(file, bytes, length));
        query->Append();
        query->FieldByName(QStringLiteral("pfad"))->SetAsString(file);
        const QString text = QString::fromUtf8(bytes, length);
        // The marker is 9 characters long. In the test mail it stands at index 19 and the next
        // line feed at 52, so 24 characters are taken from index 28: the 23 of the subject and a
        // carriage return, which trimmed removes.
        const int at = text.indexOf(QStringLiteral("Subject: "));
        query->FieldByName(QStringLiteral("titel"))
            ->SetAsString(text.mid(at + 9, text.indexOf('\n', at) - at - 9).trimmed());
        query->Post();
    });
    const QByteArray mail = "From: a@b.example\r\nSubject: Schweisszeugnis Mueller\r\n\r\nAnbei.\r\n";
    // The same mail is dropped twice so that the second copy has to take the name scan-01.eml.
    for (int i = 0; i < 2; ++i) {
        QMimeData mime;
        mime.setData(QStringLiteral("message/rfc822"), mail);
        ASSERT_TRUE(drop(&mime));
    }
    EXPECT_EQ(declared, 1);
    EXPECT_EQ(countRows(), 2);
    ASSERT_EQ(list->topLevelItemCount(), 2);
    EXPECT_EQ(list->topLevelItem(0)->text(0), QStringLiteral("Schweisszeugnis Mueller"));
    const QString first = ListItemSubItem(list->topLevelItem(0), 1);
    const QString second = ListItemSubItem(list->topLevelItem(1), 1);
    EXPECT_TRUE(first.endsWith(QStringLiteral("/scan.eml"))) << first.toStdString();
    EXPECT_TRUE(second.endsWith(QStringLiteral("/scan-01.eml"))) << second.toStdString();
    QFile f(first);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), mail);

    // Other data is not taken.
    QMimeData other;
    // Plain text brings neither files nor the declared format, so the drag is refused.
    other.setText(QStringLiteral("nur Text"));
    EXPECT_FALSE(drop(&other));
}

TEST_F(DBListControlTest, EveryDocumentOfTheRecordIsListedAndThePositionKept)
{
    addRows(150);
    lastKey = 150;
    // Runs once with the data link and once without, as the list is filled in a different way in
    // each.
    for (bool link : {true, false}) {
        makeForm(link);
        ASSERT_EQ(list->topLevelItemCount(), 150) << link;
        EXPECT_EQ(list->topLevelItem(149)->text(0), QStringLiteral("Dokument 150"));
        // Keys rise from 1 in the list's order, so key 120 is item 119. Refreshing has to read all
        // records and must then return to this one.
        query->Locate(QStringLiteral("auftr_doku_id"), 120);
        list->RefreshItems();
        EXPECT_EQ(query->FieldByName(QStringLiteral("auftr_doku_id"))->AsInteger(), 120);
        EXPECT_EQ(list->currentItem(), list->topLevelItem(119));
        form.reset();
    }
}

TEST_F(DBListControlTest, DeleteRemovesTheChosenDocumentWhereverTheDatasetStands)
{
    addRows(3);
    lastKey = 3;
    // Without the data link the list's current item does not follow the dataset, so the two can be
    // made to disagree.
    makeForm(false);
    ASSERT_EQ(list->topLevelItemCount(), 3);
    list->setCurrentItem(list->topLevelItem(0));
    EXPECT_EQ(query->FieldByName(QStringLiteral("auftr_doku_id"))->AsInteger(), 1);
    // Other code moves the dataset; the list still shows the first document chosen.
    query->Locate(QStringLiteral("auftr_doku_id"), 3);

    // The answers are used in order: the first delete is declined and all 3 rows stay, the second
    // is confirmed.
    ScriptedMessageBoxes boxes({mbNo, mbYes});
    list->DeleteFocusedItem();
    EXPECT_EQ(countRows(), 3);
    list->DeleteFocusedItem();
    ASSERT_EQ(boxes.count(), 2);
    // The question names Dokument 1 although the dataset stood on record 3, so the list must seek
    // the item's own record before it asks and deletes.
    EXPECT_EQ(boxes.last().text, QStringLiteral("Wollen Sie wirklich das Dokument \"Dokument 1\" entfernen ?"));
    EXPECT_EQ(boxes.last().type, mtWarning);
    EXPECT_EQ(countRows(), 2);
    EXPECT_EQ(countRows(QStringLiteral(" WHERE auftr_doku_id = 1")), 0);
    EXPECT_EQ(countRows(QStringLiteral(" WHERE auftr_doku_id = 3")), 1);
    ASSERT_EQ(list->topLevelItemCount(), 2);
    EXPECT_EQ(list->topLevelItem(0)->text(0), QStringLiteral("Dokument 2"));

    // The Delete key does the same on the focused item.
    boxes.answer(mbYes);
    // After the first delete the items are Dokument 2 and Dokument 3, so index 1 is the record
    // with key 3.
    list->setCurrentItem(list->topLevelItem(1));
    QTest::keyClick(list, Qt::Key_Delete);
    EXPECT_EQ(countRows(QStringLiteral(" WHERE auftr_doku_id = 3")), 0);
    EXPECT_EQ(countRows(), 1);
}

TEST_F(DBListControlTest, DropOnReadOnlyDataIsRefused)
{
    addRows(1);
    makeForm(true);
    const QString file = makeFile(QStringLiteral("a.txt"), "x");
    QMimeData mime;
    mime.setUrls({QUrl::fromLocalFile(file)});

    // A list switched read-only takes no drop at all.
    list->SetEditable(false);
    EXPECT_FALSE(drop(&mime));
    list->SetEditable(true);

    // A read-only dataset: the drag is refused, and a drop that comes
    // anyway is refused with the dataset's message before anything is added.
    query->SetReadOnly(true);
    EXPECT_FALSE(drop(&mime));
    try {
        // Calls the list directly, past the drag that would already have been refused.
        list->DropFiles({file});
        ADD_FAILURE() << "no refusal";
    } catch (const EDatabaseError &e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Cannot modify a read-only dataset"));
    }
    EXPECT_EQ(list->topLevelItemCount(), 1);
    EXPECT_EQ(countRows(), 1);
    // The refusal has to come before the handler copies the file, or a copy without a record would
    // be left in the archive.
    EXPECT_EQ(QDir(archive).entryList(QDir::NoDotAndDotDot | QDir::AllEntries).size(), 0);
}

TEST_F(DBListControlTest, InsertKeyOpensTheDialogAndAddsOneDocumentPerChosenFile)
{
    makeForm(true);
    const QStringList chosen = {makeFile(QStringLiteral("p1.pdf"), "1"), makeFile(QStringLiteral("p2.pdf"), "2")};
    QStringList answer;
    // Returns answer by reference to the local variable, so the same handler first acts as a
    // cancelled dialog with no files and later as one with two.
    SetOpenFilesDialogHandler([&](QWidget *) { return answer; });
    QTest::keyClick(list, Qt::Key_Insert); // cancelled: nothing
    EXPECT_EQ(list->topLevelItemCount(), 0);
    answer = chosen;
    QTest::keyClick(list, Qt::Key_Insert);
    // Taken out again because the handler refers to variables of this test.
    SetOpenFilesDialogHandler(nullptr);
    query->Post();
    EXPECT_EQ(countRows(), 2);
    ASSERT_EQ(list->topLevelItemCount(), 2);
    EXPECT_EQ(list->topLevelItem(1)->text(0), QStringLiteral("p2.pdf"));
    EXPECT_TRUE(QFileInfo::exists(ListItemSubItem(list->topLevelItem(1), 1)));
    // A list switched read-only ignores the key.
    list->SetEditable(false);
    // The dialog would deliver files again, so only the read-only state can keep the count at 2.
    answer = chosen;
    SetOpenFilesDialogHandler([&](QWidget *) { return answer; });
    QTest::keyClick(list, Qt::Key_Insert);
    SetOpenFilesDialogHandler(nullptr);
    EXPECT_EQ(countRows(), 2);
}

TEST_F(DBListControlTest, CaptionEditsWriteTheTitleAndClickingMovesTheRecord)
{
    addRows(2);
    makeForm(true);
    list->setCurrentItem(list->topLevelItem(1));
    EXPECT_EQ(query->FieldByName(QStringLiteral("auftr_doku_id"))->AsInteger(), 2);
    // Changing the caption in code counts as an edit by the user: it goes through the handler as
    // alcUpdateDS and leaves the record in edit state, not yet posted.
    list->topLevelItem(1)->setText(0, QStringLiteral("Neuer Titel"));
    EXPECT_EQ(query->State(), dsEdit);
    EXPECT_EQ(query->FieldByName(QStringLiteral("titel"))->AsString(), QStringLiteral("Neuer Titel"));
    // Clicking another item posts the pending edit and moves there.
    list->setCurrentItem(list->topLevelItem(0));
    EXPECT_EQ(query->State(), dsBrowse);
    // Reads from the database, so it proves that moving to the other item posted the title.
    EXPECT_EQ(countRows(QStringLiteral(" WHERE titel = 'Neuer Titel'")), 1);
    EXPECT_EQ(query->FieldByName(QStringLiteral("auftr_doku_id"))->AsInteger(), 1);
}

TEST_F(DBListControlTest, SharedPopupMenuFollowsFlagsAndEditableState)
{
    addRows(1);
    makeForm(true);
    // All lists use this one menu, so it has to be prepared for a list before it is shown there.
    QMenu *menu = TkvcDBListControl::SharedListPopupMenu();
    EXPECT_EQ(menu, TkvcDBListControl::SharedListPopupMenu());
    const QList<QAction *> a = menu->actions();
    // The actions are addressed by position below; an entry added to the menu would shift these
    // indexes.
    ASSERT_EQ(a.size(), 10);
    EXPECT_EQ(a[5]->text(), QStringLiteral("Öffnen"));
    list->setCurrentItem(list->topLevelItem(0));
    list->PrepareSharedPopupMenu(menu);
    EXPECT_TRUE(a[6]->isVisible() && a[6]->isEnabled());
    EXPECT_TRUE(a[7]->isEnabled());
    EXPECT_FALSE(a[8]->isVisible());
    list->SetEditable(false);
    list->PrepareSharedPopupMenu(menu);
    // Read-only greys out the entries at 6 and 7, which were enabled just before for the same
    // item.
    EXPECT_FALSE(a[6]->isEnabled());
    EXPECT_FALSE(a[7]->isEnabled());
    // A triggered action works on the list for which the menu was last prepared.
    a[0]->trigger();
    EXPECT_EQ(list->ViewStyle(), vsIcon);
    EXPECT_EQ(IntegerToViewStyle(ViewStyleToInteger(vsReport)), vsReport);
}

TEST_F(DBListControlTest, FlagRulesAtRunTime)
{
    makeForm(false);
    // Of the two ways to insert, the file dialog wins and the empty item is dropped. The data link
    // flag does not stay either on this list, which was loaded without one.
    list->SetkvcFlags(dblOpenFileDlgOnInsert | dblInsertItemOnInsert | dblPMenuInsert | dblEnableDataLink);
    EXPECT_EQ(list->kvcFlags(), dblOpenFileDlgOnInsert | dblPMenuInsert);
    // A menu entry for inserting makes no sense without a way to insert, so its flag is removed
    // and only the delete flag stays.
    list->SetkvcFlags(dblPMenuInsert | dblDeleteOnDel);
    EXPECT_EQ(list->kvcFlags(), dblDeleteOnDel);
    // A data source given at run time to a list loaded without one is ignored.
    list->SetDataSource(source);
    EXPECT_EQ(list->DataSource(), nullptr);
}

TEST_F(DBListControlTest, OpenUsesTheDesktopHandlerAndNeverRunsPrograms)
{
    QList<QUrl> opened;
    SetShellOpenHandler([&](const QUrl &url) {
        opened << url;
        return true;
    });
    const QString doc = makeFile(QStringLiteral("bericht.txt"), "Bericht");
    const QString script = makeFile(QStringLiteral("bericht.pdf"), "#!/bin/sh\necho hi\n");
    // A script under a document's name, with its execute permission set: the extension must not
    // decide.
    QFile::setPermissions(script, QFile::permissions(script) | QFileDevice::ExeOwner | QFileDevice::ExeUser);
    const QString launcher = makeFile(QStringLiteral("start.desktop"), "[Desktop Entry]\nExec=sh\n");
    // The literal is split because E is a hexadecimal digit and would otherwise be read as part of
    // the escape before it. The 7 bytes begin with the ELF signature, and 60 zero bytes follow.
    const QString elf = makeFile(QStringLiteral("tool"), QByteArray("\x7f"
                                                                    "ELF\x02\x01\x01",
                                                                    7)
                                                             + QByteArray(60, '\0'));
    EXPECT_TRUE(OpenDocumentFile(doc));
    EXPECT_FALSE(OpenDocumentFile(script));
    EXPECT_FALSE(OpenDocumentFile(launcher));
    EXPECT_FALSE(OpenDocumentFile(elf));
    EXPECT_FALSE(OpenDocumentFile(temp.file(QStringLiteral("fehlt.txt"))));
    // Of the five calls only the one for the text document may have reached the handler.
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(opened[0], QUrl::fromLocalFile(doc));
}

// What reaches the desktop's opener is a regular file that is no program,
// whatever its name says and wherever its links lead.
TEST_F(DBListControlTest, OnlyRegularFilesThatAreNoProgramsReachTheOpener)
{
    QList<QUrl> opened;
    SetShellOpenHandler([&](const QUrl &url) {
        opened << url;
        return true;
    });
    // Has bytes above 127 near its start, as many PDF files do, so binary content alone must not
    // lead to a refusal.
    const QString doc = makeFile(QStringLiteral("bericht.pdf"), "%PDF-1.4\n%\xe2\xe3\xcf\xd3\n1 0 obj\n<<>>\nendobj\n");
    const QString pipe = temp.file(QStringLiteral("quelle/pipe.pdf"));
    // Opening a pipe that has no writer normally blocks, so the kind of file has to be settled
    // before its content is read.
    ASSERT_EQ(mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    const QString folder = temp.file(QStringLiteral("quelle/folder.pdf"));
    ASSERT_TRUE(QDir().mkpath(folder));
    // A program copied under a document's name, without its execute permission.
    QFile program(QStringLiteral("/bin/true"));
    ASSERT_TRUE(program.open(QIODevice::ReadOnly));
    const QString renamed = makeFile(QStringLiteral("e.pdf"), program.readAll());
    // With only read and write permission left, nothing but the content shows that this is a
    // program.
    QFile::setPermissions(renamed, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    // Creates a symbolic link in the source folder and returns its path, so that links can be
    // listed as cases like plain files.
    const auto link = [&](const QString &name, const QString &target) {
        const QString at = temp.file(QStringLiteral("quelle/") + name);
        EXPECT_TRUE(QFile::link(target, at));
        return at;
    };
    struct Case
    {
        QString path;
        bool opens;
    };
    // Links are judged by their target: the one to the document opens, while those to a device, a
    // folder and a program do not.
    const Case cases[] = {
        {doc, true},
        {link(QStringLiteral("link.pdf"), doc), true},
        {pipe, false},
        {QStringLiteral("/dev/zero"), false},
        {link(QStringLiteral("zero.pdf"), QStringLiteral("/dev/zero")), false},
        {folder, false},
        {link(QStringLiteral("ordner.pdf"), folder), false},
        {renamed, false},
        {link(QStringLiteral("programm.pdf"), renamed), false},
        {temp.file(QStringLiteral("quelle/fehlt.pdf")), false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        opened.clear();
        EXPECT_EQ(OpenDocumentFile(c.path), c.opens);
        EXPECT_EQ(IsOpenableDocument(c.path), c.opens);
        // Only OpenDocumentFile may call the handler. If IsOpenableDocument did so too, the count
        // for an openable file would be 2.
        EXPECT_EQ(opened.size(), c.opens ? 1 : 0);
    }
    SetShellOpenHandler({});
}

// When the desktop has no program for a document or a written workbook, the
// user is told so, with the file's name and its folder, in the program's language.
TEST_F(DBListControlTest, SaysWhenTheDesktopHasNoProgramForAFile)
{
    // Returning false plays a desktop that has no program for the file.
    SetShellOpenHandler([](const QUrl &) { return false; });
    const QString doc = makeFile(QStringLiteral("zeichnung.xyz"), "data");
    const QString folder = QDir::toNativeSeparators(QFileInfo(doc).absolutePath());
    struct Case
    {
        quint16 language;
        const char *says;
    };
    // Language 7 gives the German text and 9 the English one.
    for (const Case &c : {Case{7, "kein Programm eingerichtet"}, Case{9, "No program on this computer"}}) {
        SetCurrentLanguage(c.language);
        // Holds one answer for each of the two calls below, since OpenDocumentFile and
        // OpenWithDesktop each show the message once.
        ScriptedMessageBoxes boxes{mbOK, mbOK};
        EXPECT_FALSE(OpenDocumentFile(doc));
        ASSERT_EQ(boxes.count(), 1);
        EXPECT_TRUE(boxes.last().text.contains(QLatin1String(c.says))) << boxes.last().text.toStdString();
        EXPECT_TRUE(boxes.last().text.contains(QStringLiteral("zeichnung.xyz")));
        EXPECT_TRUE(boxes.last().text.contains(folder));
        EXPECT_FALSE(OpenWithDesktop(doc));
        EXPECT_EQ(boxes.count(), 2);
    }
    // The language is global, so it is set back for the tests that expect German texts.
    SetCurrentLanguage(7);
    SetShellOpenHandler({});
}

TEST_F(DBListControlTest, IconIndexByFileType)
{
    TImageList large, small;
    TkvcAssociatedIconsList icons;
    icons.SetLargeImages(&large);
    icons.SetSmallImages(&small);
    EXPECT_EQ(large.Width, 32);
    // An extension's position in this list is its icon index, so both image lists need an image
    // for each entry in the same order: txt 0, bmp 1, pas 2.
    icons.defaultAssociations = {QStringLiteral("txt"), QStringLiteral("bmp"), QStringLiteral("pas")};
    large.Add(QIcon()), large.Add(QIcon()), large.Add(QIcon());
    small.Add(QIcon()), small.Add(QIcon()), small.Add(QIcon());
    // An empty name or one without an extension falls back to index 0.
    EXPECT_EQ(icons.GetIconIndex(QString()), 0);
    EXPECT_EQ(icons.GetIconIndex(QStringLiteral("/a/LIESMICH")), 0);
    // Quotes around the path and capitals in the extension do not matter here.
    EXPECT_EQ(icons.GetIconIndex(QStringLiteral("\"/a/b.TXT\"")), 0);
    EXPECT_EQ(icons.GetIconIndex(QStringLiteral("/a/b.pas")), 2);
    // An extension not listed yet gets a new icon after the three present, so index 3. The file
    // need not exist, and later files with that extension share the icon whatever their folder.
    const int pdf = icons.GetIconIndex(QStringLiteral("/nirgends/x.pdf"));
    EXPECT_EQ(pdf, 3);
    EXPECT_EQ(icons.GetIconIndex(QStringLiteral("/woanders/y.PDF")), pdf);
    // Programs in capitals share one icon; in small letters each keeps its own.
    const int upper = icons.GetIconIndex(QStringLiteral("/nirgends/a.EXE"));
    EXPECT_EQ(icons.GetIconIndex(QStringLiteral("/nirgends/b.EXE")), upper);
    EXPECT_EQ(icons.GetIconIndex(QStringLiteral("/nirgends/missing.exe")), -1);
    // One index is used for both sizes, so the two lists must grow together.
    EXPECT_EQ(small.Count(), large.Count());
}

} // namespace

TEST_F(DBListControlTest, AFileThatFailsLeavesNoRecordAndTheOthersAreTaken)
{
    makeForm(true);
    // The handler refuses one file, as one whose copy fails would.
    const auto handler = list->kvcAddListControlItemProc;
    list->kvcAddListControlItemProc = [handler](TListItem *lvi, TDataSet *ds, TAddListControlItemProcContext ctx,
                                                QString &file) {
        if (ctx == alcDropFiles && file.contains(QStringLiteral("kaputt")))
            throw Exception(QStringLiteral("cannot be read"));
        handler(lvi, ds, ctx, file);
    };
    const QString vanished = makeFile(QStringLiteral("weg.pdf"), "x");
    const QStringList files = {makeFile(QStringLiteral("a.pdf"), "A"), vanished,
                               makeFile(QStringLiteral("kaputt.pdf"), "K"), makeFile(QStringLiteral("b.pdf"), "B")};
    // The file exists only long enough to give a path. It fails because it is missing, whereas
    // kaputt.pdf fails through an exception in the handler.
    QFile::remove(vanished);
    ScriptedMessageBoxes boxes({mbOK});
    auto *mime = new QMimeData;
    QList<QUrl> urls;
    for (const QString &f : files)
        urls << QUrl::fromLocalFile(f);
    mime->setUrls(urls);
    // The drop counts as accepted although two of its four files fail.
    EXPECT_TRUE(drop(mime));
    delete mime;
    // Both failures are gathered in a single message, with the file names and the handler's
    // reason.
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_TRUE(boxes.last().text.contains(QStringLiteral("weg.pdf")));
    EXPECT_TRUE(boxes.last().text.contains(QStringLiteral("kaputt.pdf")));
    EXPECT_TRUE(boxes.last().text.contains(QStringLiteral("cannot be read")));
    query->Post();
    EXPECT_EQ(countRows(), 2);
    // A record appended for a failed file would show up here, without a path or title.
    EXPECT_EQ(countRows(QStringLiteral(" WHERE pfad IS NULL OR titel IS NULL")), 0);
    ASSERT_EQ(list->topLevelItemCount(), 2);
    EXPECT_EQ(list->topLevelItem(0)->text(0), QStringLiteral("a.pdf"));
    EXPECT_EQ(list->topLevelItem(1)->text(0), QStringLiteral("b.pdf"));
}

TEST_F(DBListControlTest, AMailWhoseTemporaryFileIsGoneArrivesFromItsBytes)
{
    makeForm(true);
    int emailFormat = 0;
    QByteArray received;
    list->SetkvcGetClipboardFormatProc([&](QObject *, const TkvcGetClipboardFormatEnumProc &add, void *data) {
        emailFormat = add(data, 0, QStringLiteral("Internet Message (rfc822/rfc1522)"), TYMED_HGLOBAL);
    });
    list->SetkvcOnDropTargetHGlobalProc([&](QObject *, int format, const char *bytes, int length) {
        if (format == emailFormat)
            received = QByteArray(bytes, length);
    });
    const QByteArray mail = "From: a@b.example\r\nSubject: Zeugnis\r\n\r\nAnbei.\r\n";
    QMimeData mime;
    mime.setData(QStringLiteral("message/rfc822"), mail);
    // Points into a folder that was not created, so the drag offers a dead file and the mail's
    // bytes at the same time.
    mime.setUrls({QUrl::fromLocalFile(temp.file(QStringLiteral("mailtmp/Zeugnis.eml")))});
    ScriptedMessageBoxes boxes;
    EXPECT_TRUE(drop(&mime));
    EXPECT_EQ(received, mail);
    // As the bytes arrived, the missing file is not reported; no answer is scripted because no
    // message is expected.
    EXPECT_EQ(boxes.count(), 0);
    EXPECT_EQ(countRows(), 0); // no document record for the missing file
}

TEST_F(DBListControlTest, AnInsertedItemLeftEmptyTakesItsRecordWithIt)
{
    makeForm(true);
    // Inserting now adds an empty item instead of opening the file dialog, and an item whose
    // caption stays empty is not kept.
    list->SetkvcFlags(dblInsertItemOnInsert | dblDisableInsertEmpty | dblEnableUpdateLCDS | dblEnableDataLink);
    list->kvcAddListControlItemProc = [](TListItem *lvi, TDataSet *, TAddListControlItemProcContext, QString &) {
        lvi->setText(0, QString()); // the user gave no title
    };
    list->InsertItems();
    EXPECT_EQ(list->topLevelItemCount(), 0);
    // The record appended for the item has to be cancelled as well, or the dataset would remain in
    // insert state.
    EXPECT_EQ(query->State(), dsBrowse);
    // Appending and cancelling once more shows that the dataset is still usable after the
    // withdrawn insert.
    query->Append();
    query->Cancel();
    EXPECT_EQ(countRows(), 0);
}

TEST_F(DBListControlTest, ARefusedTitleEditRestoresTheTitleAndSaysWhy)
{
    addRows(1);
    makeForm(true);
    const auto handler = list->kvcAddListControlItemProc;
    list->kvcAddListControlItemProc = [handler](TListItem *lvi, TDataSet *ds, TAddListControlItemProcContext ctx,
                                                QString &file) {
        // Refuses only the way from the caption to the record. Filling the item from the record
        // still passes through the fixture's handler.
        if (ctx == alcUpdateDS && lvi->text(0).trimmed().isEmpty())
            throw Exception(QStringLiteral("A document needs a title"));
        handler(lvi, ds, ctx, file);
    };
    ScriptedMessageBoxes boxes({mbOK});
    list->setCurrentItem(list->topLevelItem(0));
    list->topLevelItem(0)->setText(0, QStringLiteral("  "));
    // The list puts the old title back itself. That change of text must not count as another edit,
    // so only one message is expected.
    EXPECT_EQ(list->topLevelItem(0)->text(0), QStringLiteral("Dokument 1"));
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_TRUE(boxes.last().text.contains(QStringLiteral("A document needs a title")));
    // The refused edit must not stay open, or a later move to another record would try to post it.
    EXPECT_EQ(query->State(), dsBrowse);
    EXPECT_EQ(countRows(QStringLiteral(" WHERE titel = 'Dokument 1'")), 1);
}

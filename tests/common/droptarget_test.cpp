// Data dragged from other programs: declared formats, memory-block and
// stream delivery, new files that never replace one, and folder drops.
#include "CommonFixture.h"
#include "support/ScriptedMessageBoxes.h"

#include "common/utlDropFiles.h"
#include "common/utlStdDropTarget.h"

#include <QDir>
#include <QFile>
#include <QIODevice>
#include <QMimeData>

#include <sys/stat.h>

namespace {

// The offers and the payload are set by the test, and Fetch hands out the same bytes for whatever
// format it is asked for. What a drop does therefore depends on the offers alone. The offers are
// public so that a test can fill them in after the format's number is known.
class FakeDropData : public TkvcDropDataObject
{
public:
    std::vector<Offer> offers;
    QByteArray bytes = "payload";
    std::vector<Offer> Formats() const override { return offers; }
    bool Fetch(int, QByteArray &out) const override
    {
        out = bytes;
        return true;
    }
};

// Data whose fetch fails, as a source that vanished during the drag.
class FailingDropData : public FakeDropData
{
public:
    // The offers are inherited, so such data can still match a declared format; what fails is the
    // delivery afterwards.
    bool Fetch(int, QByteArray &) const override { return false; }
};

class DropTargetTest : public CommonFixture
{
protected:
    StdDropTargetData data;
    QObject control;
    int mailFormat = 0;
    int asked = 0;
    // Installs the callback that declares the mail format but doesn't run it. mailFormat stays 0
    // until the drop code asks for formats, so a test must call StdDragEnter once before it builds
    // offers from mailFormat. The storage kind is captured by value because the callback outlives
    // this call.
    void declareMail(int storage)
    {
        data.kvcGetClipboardFormatProc = [this, storage](QObject *, const TkvcGetClipboardFormatEnumProc &add,
                                                         void *d) {
            ++asked;
            mailFormat = add(d, 0, QStringLiteral("Internet Message (rfc822/rfc1522)"), storage);
        };
    }
};

TEST_F(DropTargetTest, FormatsAreDeclaredOnceAndMatchedByStorage)
{
    declareMail(TYMED_HGLOBAL);
    QByteArray got;
    data.kvcOnDropTargetHGlobalProc = [&](QObject *, int, const char *p, int n) { got = QByteArray(p, n); };
    FakeDropData streamOnly;
    // The empty offer list still makes the target ask for its formats, which fills mailFormat for
    // the offers below.
    EXPECT_EQ(StdDragEnter(&control, data, streamOnly), DROPEFFECT_NONE); // no offer at all
    streamOnly.offers = {{mailFormat, TYMED_ISTREAM}};
    // The format is right, but it is offered as a stream while the target declared memory blocks,
    // so both format and storage have to match. StdDragOver gets no data object and repeats the
    // answer that StdDragEnter left in the shared data.
    EXPECT_EQ(StdDragEnter(&control, data, streamOnly), DROPEFFECT_NONE);
    EXPECT_EQ(StdDragOver(data), DROPEFFECT_NONE);
    FakeDropData block;
    // The declared format stands second, so the matching has to go past an offer nobody asked for.
    block.offers = {{0x1234, TYMED_HGLOBAL}, {mailFormat, TYMED_HGLOBAL}};
    EXPECT_EQ(StdDragEnter(&control, data, block), DROPEFFECT_COPY);
    EXPECT_EQ(StdDragOver(data), DROPEFFECT_COPY);
    EXPECT_EQ(StdDrop(data, block), DROPEFFECT_COPY);
    EXPECT_EQ(got, QByteArray("payload"));
    // Three drags entered, yet the formats were asked for once; the result is kept in the shared
    // data.
    EXPECT_EQ(asked, 1);
    // Registering the name again with other capitals gives the same number, so format names are
    // compared without regard to case.
    EXPECT_EQ(mailFormat, RegisterClipboardFormat(QStringLiteral("internet message (RFC822/RFC1522)")));
}

TEST_F(DropTargetTest, MemoryBlockReachesAStreamEventAndQtMailDragsAreOffered)
{
    declareMail(TYMED_HGLOBAL | TYMED_ISTREAM);
    QByteArray got;
    // No memory-block event is set, so the bytes have to arrive through the stream event. They are
    // read inside the callback, and the test doesn't hold on to the device.
    data.kvcOnDropTargetStreamProc = [&](QObject *, int, QIODevice *s) { got = s->readAll(); };
    QMimeData mime;
    // Qt names the data by MIME type, not by the declared clipboard name. The copy effect below
    // shows that the wrapper offers it under the declared format.
    mime.setData(QStringLiteral("message/rfc822"), "Subject: x\r\n\r\n");
    const TkvcMimeDropData offered(&mime);
    EXPECT_EQ(StdDragEnter(&control, data, offered), DROPEFFECT_COPY);
    EXPECT_EQ(StdDrop(data, offered), DROPEFFECT_COPY);
    EXPECT_EQ(got, QByteArray("Subject: x\r\n\r\n"));
}

TEST_F(DropTargetTest, WriteBufferToNewFileNeverReplacesAFile)
{
    const QString file = temp.file(QStringLiteral("mail.eml"));
    EXPECT_TRUE(WriteBufferToNewFile(file, "neu", 3));
    // The second text is longer and different, so truncating, overwriting or appending would each
    // show in the contents read back.
    EXPECT_FALSE(WriteBufferToNewFile(file, "anders", 6));
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("neu"));
    // A missing parent folder isn't created; the write just reports failure. The listing
    // afterwards includes hidden files, so a leftover working file with a leading dot would be
    // noticed too.
    EXPECT_FALSE(WriteBufferToNewFile(temp.file(QStringLiteral("fehlt/mail.eml")), "x", 1));
    // Nothing but the one file is left in the folder.
    EXPECT_EQ(QDir(temp.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("mail.eml")});
}

class DropFilesControl : public QObject, public IKvcDropFilesTarget, public IKvcDropFilesEvents
{
public:
    void SetAcceptFiles(bool accept) override { accepting = accept; }
    void SetkvcOnDropFiles(const TkvcOnDropFilesProc &proc) override { onDrop = proc; }
    TkvcOnDropFilesProc GetkvcOnDropFiles() const override { return onDrop; }
    bool accepting = true;
    TkvcOnDropFilesProc onDrop;
};

TEST_F(DropTargetTest, FolderDropsAskAndSkipHiddenFoldersAndLinkLoops)
{
    const QString root = temp.file(QStringLiteral("drop"));
    QDir().mkpath(root + QStringLiteral("/mappe/unter"));
    // The leading dot makes the folder hidden, so e.txt must not turn up in any delivered list.
    QDir().mkpath(root + QStringLiteral("/mappe/.versteckt"));
    auto touch = [](const QString &f) {
        QFile file(f);
        file.open(QIODevice::WriteOnly);
    };
    touch(root + QStringLiteral("/a.txt"));
    touch(root + QStringLiteral("/b.txt"));
    touch(root + QStringLiteral("/mappe/c.txt"));
    touch(root + QStringLiteral("/mappe/unter/d.txt"));
    touch(root + QStringLiteral("/mappe/.versteckt/e.txt"));
    // The link leads from mappe/unter back to mappe. Following it would find c.txt again below
    // zurueck, and so on without end. Without the link the loop check would prove nothing, hence
    // the assertion.
    ASSERT_TRUE(QFile::link(root + QStringLiteral("/mappe"), root + QStringLiteral("/mappe/unter/zurueck")));

    DropFilesControl target;
    QStringList delivered;
    int calls = 0;
    // The list is copied, so it can be checked after the call has returned.
    target.SetkvcOnDropFiles([&](QObject *, QStringList &files) {
        ++calls;
        delivered = files;
    });
    // The folder stands between two files, which lets the checks below see where its contents are
    // put.
    const QStringList dropped = {root + QStringLiteral("/a.txt"), root + QStringLiteral("/mappe"),
                                 root + QStringLiteral("/b.txt")};
    {
        ScriptedMessageBoxes boxes({mbNo});
        HandleDropFilesMessage(&target, dropped);
        ASSERT_EQ(boxes.count(), 1);
        EXPECT_EQ(boxes.last().text,
                  QStringLiteral("Do include all files from folder \"%1\"?").arg(root + QStringLiteral("/mappe")));
        // A "no" leaves out the folder alone; the two files around it are still delivered.
        EXPECT_EQ(delivered, (QStringList{dropped[0], dropped[2]}));
    }
    {
        ScriptedMessageBoxes boxes({mbYes});
        HandleDropFilesMessage(&target, dropped);
        // Four files: a.txt, the two from the folder, b.txt. The folder's files take the folder's
        // place in the list. Their order among themselves is left open, so they are looked up
        // rather than compared by position.
        ASSERT_EQ(delivered.size(), 4);
        EXPECT_EQ(delivered.first(), dropped[0]);
        EXPECT_EQ(delivered.last(), dropped[2]);
        const QStringList inner = delivered.mid(1, 2);
        EXPECT_TRUE(inner.contains(root + QStringLiteral("/mappe/c.txt")));
        EXPECT_TRUE(inner.contains(root + QStringLiteral("/mappe/unter/d.txt")));
    }
    // Each drop raises the event once with the complete list, not once per file or folder.
    EXPECT_EQ(calls, 2);
    // Without the event nothing is asked.
    target.SetkvcOnDropFiles(nullptr);
    ScriptedMessageBoxes none;
    HandleDropFilesMessage(&target, dropped);
    EXPECT_EQ(none.count(), 0);
}

TEST_F(DropTargetTest, FolderDropsTakeOnlyRegularFiles)
{
    const QString root = temp.file(QStringLiteral("spezial"));
    QDir().mkpath(root);
    QFile f(root + QStringLiteral("/datei.txt"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    // Opening a named pipe for reading blocks until somebody writes to it, so a pipe in the list
    // could hang whoever reads the dropped files.
    ASSERT_EQ(::mkfifo(QFile::encodeName(root + QStringLiteral("/rohr")).constData(), 0600), 0);
    QStringList files;
    CollectFolderFiles(files, root);
    EXPECT_EQ(files, QStringList{root + QStringLiteral("/datei.txt")});
}

TEST_F(DropTargetTest, AFailedFetchIsNoCopy)
{
    declareMail(TYMED_HGLOBAL);
    int delivered = 0;
    data.kvcOnDropTargetHGlobalProc = [&](QObject *, int, const char *, int) { ++delivered; };
    FailingDropData failing;
    // This call has no offers and serves to get mailFormat filled in before the next line uses it.
    StdDragEnter(&control, data, failing);
    failing.offers = {{mailFormat, TYMED_HGLOBAL}};
    // Format and storage match, but the fetch reports failure: the effect is none, and the event
    // isn't raised with empty data.
    EXPECT_EQ(StdDrop(data, failing), DROPEFFECT_NONE);
    EXPECT_EQ(delivered, 0);
    FakeDropData sound;
    sound.offers = {{mailFormat, TYMED_HGLOBAL}};
    // The same target accepts working data right after the failure. There was no StdDragEnter for
    // this object, so StdDrop matches the offers of the data it is given by itself.
    EXPECT_EQ(StdDrop(data, sound), DROPEFFECT_COPY);
    EXPECT_EQ(delivered, 1);
}

} // namespace

// The XML settings reader on damaged and hostile files: every mutant of a
// real settings file is opened, read, written to and saved, and must neither
// crash nor hang nor leave the reader unusable. The files kept under
// fuzz/xml/ once ran away (in time or memory): each is refused within its
// bounds, and their mutants are read too.
#include "comXML/utlOpenXML.h"
#include "support/MutationFuzz.h"
#include "support/TempFolder.h"

#include <QDomDocument>
#include <QElapsedTimer>
#include <QFile>

#include <gtest/gtest.h>

namespace {

const QByteArray kSettings =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<cfg>\n"
    " <values><Language>9</Language><Show_x0020_TaskBar>1</Show_x0020_TaskBar></values>\n"
    " <Profile><anna><desktop><values><Language>7</Language></values></desktop>\n"
    "  <position form=\"MainForm\" left=\"10\" top=\"20\" width=\"1024\" height=\"768\"/></anna></Profile>\n"
    " <Reports><values><CloseTime>5 Sekunden &#xE4;</CloseTime><ShowThumbs>1</ShowThumbs></values></Reports>\n"
    " <LOGOS><values><WPS_x003A_PICTURE_FIRM>3</WPS_x003A_PICTURE_FIRM></values></LOGOS>\n"
    "</cfg>\n";

const QByteArray kEntities =
    "<?xml version=\"1.0\"?>\n<!DOCTYPE cfg [<!ENTITY a \"aaaaaaaaaa\"><!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;\">"
    "<!ENTITY ext SYSTEM \"file:///etc/passwd\">]>\n<cfg><values><x>&b;&ext;</x></values></cfg>\n";

} // namespace

TEST(OpenXMLFuzz, DamagedSettingsFilesNeitherCrashNorHang)
{
    TempFolder tmp;
    const QString saved = tmp.file(QStringLiteral("saved.cfg.xml"));
    const int inputs = fuzz::Run(
        {kSettings, kEntities}, QStringLiteral("cfg.xml"),
        [&](const QString &file) {
            TutlOpenXML x;
            // A file that can't be read gives a new document: the reader stays usable.
            EXPECT_TRUE(x.OpenFile(file, QStringLiteral("de"), QStringLiteral("cfg")));
            QString v;
            x.ReadValue(QStringLiteral("values\\Language"), v);
            x.ReadValue(QStringLiteral("Profile\\anna\\desktop\\values\\Language"), v);
            x.ReadValue(QStringLiteral("Profile\\anna\\position:@width"), v);
            EXPECT_TRUE(x.WriteValue(QStringLiteral("values\\Fuzz"), QStringLiteral("ok")));
            x.Save(0, saved);
        },
        {1500, 3000}, true);
    EXPECT_GT(inputs, 100);
    // What was saved last reads back whole.
    TutlOpenXML back;
    ASSERT_TRUE(back.OpenFile(saved, QStringLiteral("de"), QStringLiteral("cfg")));
    QString v;
    EXPECT_TRUE(back.ReadValue(QStringLiteral("values\\Fuzz"), v));
    EXPECT_EQ(v, QStringLiteral("ok"));
}

namespace {
// The largest the process has been, in kB.
qint64 peakMemoryKB()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').first().toLongLong();
    return 0;
}
} // namespace

TEST(OpenXMLFuzz, KeptHostileFilesAreRefusedWithinTheirBounds)
{
    const QStringList kept = fuzz::RegressionFiles(QStringLiteral(TESSARO_TESTS_DIR "/comXML/fuzz/xml"));
    ASSERT_FALSE(kept.isEmpty());
    QList<QByteArray> seeds;
    for (const QString &name : kept) {
        SCOPED_TRACE(name.toStdString());
        QFile f(name);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        const QByteArray data = f.readAll();
        seeds << data;
        const qint64 before = peakMemoryKB();
        QElapsedTimer clock;
        clock.start();
        QDomDocument doc;
        QString error;
        EXPECT_FALSE(ParseXMLDocument(data, doc, &error));
        EXPECT_FALSE(error.isEmpty());
        EXPECT_LT(clock.elapsed(), 5000) << "a kept input runs away again";
        // The text of a document is bounded at 64 MB; the tree over it at a few times that.
        EXPECT_LT(peakMemoryKB() - before, 512 * 1024) << "a kept input takes the memory again";
    }
    fuzz::Run(
        seeds, QStringLiteral("xml"),
        [](const QString &file) {
            QFile f(file);
            if (!f.open(QIODevice::ReadOnly))
                return;
            QDomDocument doc;
            ParseXMLDocument(f.readAll(), doc);
        },
        {300, 3000}, true);
}

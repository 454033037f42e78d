#include "support/DeliveredDatabase.h"

#include "welding/kvcWeldingUnits.h"
#include "common2/core/utlPrgState.h"
#include "platform/jet/JetEngine.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

QString SourceFile(const QString &relativePath)
{
    // tests/welding/support/ -> the source tree's root. A compiler cache may
    // give __FILE__ relative to the build folder, which need not be the
    // folder the test runs in: the folders above it and above the test
    // program are tried as well.
    const QString here = QStringLiteral(__FILE__);
    auto rootFrom = [&here](const QDir &base) {
        QDir root = QFileInfo(base.filePath(here)).absoluteDir();
        root.cdUp();
        root.cdUp();
        root.cdUp();
        return root;
    };
    if (!QFileInfo(here).isAbsolute()) {
        for (QDir base : {QDir::current(), QDir(QCoreApplication::applicationDirPath())}) {
            for (int up = 0; up < 4; ++up) {
                const QDir root = rootFrom(base);
                if (QFileInfo::exists(root.filePath(relativePath)))
                    return root.filePath(relativePath);
                if (!base.cdUp())
                    break;
            }
        }
    }
    return rootFrom(QDir::current()).filePath(relativePath);
}

namespace {
QString readAll(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        ADD_FAILURE() << "cannot read " << path.toStdString();
    return QString::fromUtf8(f.readAll());
}
} // namespace

DeliveredDatabase::DeliveredDatabase(const QString &key) : m_folder(std::make_unique<TempFolder>()), m_key(key)
{
    JetDatabase db;
    db.open(fileName(), m_key, true);
    db.executeNative(readAll(SourceFile(QStringLiteral("welding/schema/tessaro.sql"))));
    db.executeNative(readAll(SourceFile(QStringLiteral("welding/schema/delivered.sql"))));
    db.close();
}

QString DeliveredDatabase::programFile() const { return m_folder->file(QStringLiteral("Tessaro")); }

QString DeliveredDatabase::fileName() const { return m_folder->file(QStringLiteral("Tessaro.mdb")); }

QString DeliveredDatabase::connectionString() const
{
    return QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=") + fileName()
         + QStringLiteral(";Jet OLEDB:Database Password=") + m_key;
}

void DeliveredDatabase::writeKeyFile() const
{
    QFile f(m_folder->file(QStringLiteral("Tessaro.key")));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(m_key.toUtf8() + "\n");
}

WeldingUnits::WeldingUnits() : m_settings(std::make_unique<TempFolder>())
{
    // The settings document is opened on the test's own file before the
    // units start (they read settings while starting); the store keeps the
    // open document for the whole run and saves it there at the end.
    const QString settings = m_settings->file(QStringLiteral("Tessaro.cfg.xml"));
    PrgStateXMLFile = settings;
    PrgStateDocument();
    weldingInitialise();
    PrgStateXMLFile = settings;
}

WeldingUnits::~WeldingUnits() { weldingFinalise(); }

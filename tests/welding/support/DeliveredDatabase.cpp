#include "support/DeliveredDatabase.h"

#include "welding/kvcWeldingUnits.h"
#include "platform/jet/JetEngine.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

QString SourceFile(const QString &relativePath)
{
    // tests/ -> the source tree's root (a compiled-in path: __FILE__ may be
    // relative to the build folder, which is not where the tests run)
    QDir root(QStringLiteral(TESSARO_TESTS_DIR));
    root.cdUp();
    return root.filePath(relativePath);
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

WeldingUnits::WeldingUnits() { weldingInitialise(); }

WeldingUnits::~WeldingUnits() { weldingFinalise(); }

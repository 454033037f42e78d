#include "support/DeliveredDatabase.h"

#include "common/kvcCommonUnits.h"
#include "common2/core/utlPrgState.h"
#include "platform/jet/JetEngine.h"
#include "welding/shell/kvcWeldingUnits.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

QString SourceFile(const QString &relativePath)
{
    // The build names the source tree (a compiler cache may hand __FILE__ over as a relative path).
    return QDir(QStringLiteral(TESSARO_SOURCE_DIR)).filePath(relativePath);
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
    db.executeNative(readAll(SourceFile(QStringLiteral("welding/shell/schema/tessaro.sql"))));
    db.executeNative(readAll(SourceFile(QStringLiteral("welding/shell/schema/delivered.sql"))));
    db.close();
}

QString DeliveredDatabase::programFile() const
{
    return m_folder->file(QStringLiteral("Tessaro"));
}

QString DeliveredDatabase::fileName() const
{
    return m_folder->file(QStringLiteral("Tessaro.mdb"));
}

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
    // The settings file of the test lies in its own folder, not beside the test
    // program: set between the framework's units and the application's, which read it.
    commonInitialise();
    PrgStateXMLFile = m_settings->file(QStringLiteral("Tessaro.cfg.xml"));
    weldingInitialise();
}

WeldingUnits::~WeldingUnits()
{
    weldingFinalise();
}

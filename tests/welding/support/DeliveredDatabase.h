#pragma once
// The delivered database built in a temporary folder from the schema and
// rows of the source tree, the way tools/makedb builds it, with a key of the
// test's own and the program's name beside it ("Tessaro" -> "Tessaro.mdb").
#include "support/TempFolder.h"

#include <QString>
#include <memory>

QString SourceFile(const QString &relativePath);

class DeliveredDatabase
{
public:
    explicit DeliveredDatabase(const QString &key = QStringLiteral("Kx7pQ2mZr9w"));
    QString key() const { return m_key; }
    QString folder() const { return m_folder->path(); }
    QString programFile() const; // <folder>/Tessaro
    QString fileName() const;    // <folder>/Tessaro.mdb
    QString connectionString() const;
    // Writes the key file of a portable install beside the program.
    void writeKeyFile() const;

private:
    std::unique_ptr<TempFolder> m_folder;
    QString m_key;
};

// The framework's units for one test's life, with a settings file of the
// test's own (not the one beside the test program, which tests running at
// the same time would share).
class WeldingUnits
{
public:
    WeldingUnits();
    ~WeldingUnits();

private:
    std::unique_ptr<TempFolder> m_settings;
};

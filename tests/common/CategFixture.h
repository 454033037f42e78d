/*
 * Supplies category tests with a freshly filled table and a control whose answers are plain public
 * members. A test sets those members, lets the code under test ask through the interface methods,
 * and reads back what that code changed, such as the typed values or the refresh count. The rows
 * go in while the database file is being created, before the framework connects to it. The
 * framework, its connection and its teardown come from the base fixture, which can also query the
 * same rows separately.
 */
#pragma once
// A real category table kv.qs_kateg in a temporary database, the framework
// set up over it, and a stand-in combo box that answers a manager's questions.
#include "DatabaseFixture.h"

#include "common/utlAbstractCategManager.h"

#include <QObject>
#include <memory>
#include <ostream>

// Readable failure output for texts.
inline void PrintTo(const QString &s, std::ostream *os)
{
    *os << '"' << s.toStdString() << '"';
}

// Answers as a category combo box does; the test sets what it answers.
class FakeCategControl : public QObject, public IKvcCategControl, public IKvcTypedValues
{
public:
    // The name becomes the QObject name, so two fakes in one test can be told apart by
    // objectName(). A parent, when given, takes ownership; pass none for a fake held in a smart
    // pointer.
    explicit FakeCategControl(const QString &name, QObject *parent = nullptr) : QObject(parent) { setObjectName(name); }
    // The defaults match the table below: German rows exist for its categories and sort_nr is a
    // real column. The category stays empty until a test sets it.
    QString category, language = QStringLiteral("DE"), sortField = QStringLiteral("sort_nr"), editText, storedValue;
    quint16 flags = 0;
    bool favoritesOnly = false;
    int refreshes = 0;
    QStringList typed;
    // Borrowed: the fake never deletes it and hands out null until a test sets it, so the data set
    // must outlive its use here.
    TDataSet *lookup = nullptr;

    void GetLanguage(QString &code) override { code = language; }
    void GetCategory(QString &key) override { key = category; }
    bool Refresh() override
    {
        ++refreshes;
        return true;
    }
    void GetSortField(QString &column) override { column = sortField; }
    quint16 GetRequestFlags() override { return flags; }
    bool GetFavoritesOnly() override { return favoritesOnly; }
    void SetFavoritesOnly(bool v) override { favoritesOnly = v; }
    TDataSet *GetLookupDataSet() override { return lookup; }
    void GetEditText(QString &text) override { text = editText; }
    void GetStoredValue(QString &text) override { text = storedValue; }
    QStringList GetTypedValues() override { return typed; }
    void SetTypedValues(const QStringList &v) override { typed = v; }
};

class CategFixture : public DatabaseFixture
{
protected:
    void SetUp() override
    {
        CommonFixture::SetUp();
        // The key spans category, language and term, so a term may recur once per language:
        // Kehlnaht has a DE and an EN row, both with code 1. The key table is created empty
        // because the base fixture gives its name to the framework. The lambda runs before the
        // connection opens, so the category table's name is already set when the framework
        // finishes loading.
        SetUpDatabase(
            QStringLiteral("kateg.mdb"),
            QStringLiteral(
                "CREATE TABLE qs_kateg (kategorie TEXT(50) COLLATE JETTEXT NOT NULL, sprache TEXT(5) COLLATE JETTEXT "
                "NOT NULL,"
                " begriff TEXT(50) COLLATE JETTEXT NOT NULL, uebersetzung TEXT(50) COLLATE JETTEXT, sort_nr INTEGER,"
                " code INTEGER, PRIMARY KEY (kategorie, sprache, begriff));"
                "CREATE TABLE qs_keysv (table_name TEXT(50) COLLATE JETTEXT PRIMARY KEY, maxid INTEGER);"
                // German only.
                "INSERT INTO qs_kateg VALUES ('K_PROZESS','DE','MAG','MAG',10,NULL);"
                "INSERT INTO qs_kateg VALUES ('K_PROZESS','DE','WIG','WIG',20,NULL);"
                "INSERT INTO qs_kateg VALUES ('K_PROZESS','DE','E','Lichtbogenhand',30,NULL);"
                // Translated, with an untranslated term, an empty translation and an English row without German row.
                "INSERT INTO qs_kateg VALUES ('K_POSITION','DE','Wannenlage','Wannenlage',10,NULL);"
                "INSERT INTO qs_kateg VALUES ('K_POSITION','EN','Wannenlage','flat',10,NULL);"
                "INSERT INTO qs_kateg VALUES ('K_POSITION','DE','Quer','Querposition',20,NULL);"
                "INSERT INTO qs_kateg VALUES ('K_POSITION','DE','Steig','Steigend',30,NULL);"
                "INSERT INTO qs_kateg VALUES ('K_POSITION','EN','Steig','',30,NULL);"
                "INSERT INTO qs_kateg VALUES ('K_POSITION','EN','Orphan','orphan',40,NULL);"
                "INSERT INTO qs_kateg VALUES ('K_POSITION','EN287','Wannenlage','PA',10,NULL);"
                // Numbered.
                "INSERT INTO qs_kateg VALUES ('K_NAHT','DE','Kehlnaht','Kehlnaht',10,1);"
                "INSERT INTO qs_kateg VALUES ('K_NAHT','EN','Kehlnaht','fillet weld',10,1);"
                "INSERT INTO qs_kateg VALUES ('K_NAHT','DE','Stumpfnaht','Stumpfnaht',20,2);"
                // Decimal.
                "INSERT INTO qs_kateg VALUES ('K_DICKE','DE','2,5','2,5',10,NULL);"
                "INSERT INTO qs_kateg VALUES ('K_DICKE','DE','4','4',20,NULL);"),
            [](TkvcDBFramework &f) { f.SetCategTableName(QStringLiteral("kv.qs_kateg")); });
    }
};

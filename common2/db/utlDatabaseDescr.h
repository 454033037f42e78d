#pragma once
// The application's table catalogue: per table its key columns and the
// tables whose rows refer to it. The framework reads it to find key columns,
// to describe a row for the user and to refuse deleting referenced rows; the
// catalogue itself is a constant array that the application owns.
#include <QString>
#include <QStringList>

class QObject;
class TDataSet;

// A caption of a module, window or record, in the current language.
using TDBCaptionFunction = QString (*)();

// A table whose rows refer to the rows of the described table.
struct TDBReferenceDescr
{
    const char *owner;
    const char *table;
    // Columns of the referring table, in the order of the referred table's key columns.
    const char *const *fkColumns;
    int fkColumnCount;
    const char *constraintName; // the name of the relation; not read
};

struct TDBTableDescr
{
    const char *owner;
    const char *table;
    const char *keyTable;               // nullptr: the framework's key table
    TDBCaptionFunction moduleCaption;   // may be nullptr
    TDBCaptionFunction upWindowCaption; // may be nullptr
    TDBCaptionFunction windowCaption;   // may be nullptr
    TDBCaptionFunction recordCaption;   // present whenever captionField is
    const char *captionField;           // may be nullptr
    const char *const *keyColumns;
    int keyColumnCount;
    const TDBReferenceDescr *references; // may be nullptr
    int referenceCount;
};

// The largest catalogue the routines walk.
constexpr int kvcMaxTableDescrCount = 1000;

// The description of one row, grouped by module, up-window and window.
struct TDataPosition
{
    QString Module;
    QString UpWindow;
    QString Window;
    QString RecordText;
    int State = 0;     // 2: leave the row out of the report
    QString TableText; // shown before the window name instead of the word for window
    void Clear() { *this = TDataPosition(); }
};

// The first entry whose owner and table equal those of the name (without an
// owner: the framework's default owner), compared without regard to case.
bool FindTableDescr(const TDBTableDescr *catalogue, int count, const QString &tableName, const TDBTableDescr *&entry);
// The key columns of the entry; False when it has none.
bool GetTableDescrPKColumns(const TDBTableDescr &entry, QStringList &columns);
bool GetPrimaryKeyColumns(const TDBTableDescr *catalogue, int count, const QString &tableName, QStringList &columns);
bool GetReferenceFKColumns(const TDBReferenceDescr &reference, QStringList &columns);
// Describes the current row of the dataset as a row of owner.table; True when
// the table is in the catalogue. Window and record text are filled either way.
bool GetDataPosition(const TDBTableDescr *catalogue, int count, const QString &owner, TDataPosition &position,
                     TDataSet *dataSet, const QString &table);

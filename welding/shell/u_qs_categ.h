#pragma once
// The application's categories (pick lists): their descriptions in German
// and English, their flags, the length of their terms and the table columns
// that store them. The unit's initialisation hands the category list and
// the category properties to the framework's database-side hooks.
#include "common2/core/utlAbstractDBProcedures.h"

#include <QString>

class TDataSet;

// Flags of a category definition.
constexpr quint32 kcfCode = 1; // terms have numeric codes
constexpr quint32 kcfMultiLang = 2;
constexpr quint32 kcfNoMultiLang = 4;
constexpr quint32 kcfExLang = 8;
constexpr quint32 kcfReadOnly = 16;
constexpr quint32 kcfIsDecimal = 32;

// One table column that stores a category's terms; all nullptr/0 for an empty entry.
struct TkvcCategoryColumn
{
    const char *table;
    const char *column;
    int length;
    int scale;
};

struct TkvcCategoryResEx
{
    const char *key;
    const char *categoryTable; // nullptr: the terms lie in the framework's category table
    QString (*description)();  // nullptr: the key is the description
    quint32 flags;
    const TkvcCategoryColumn *columns;
    int columnCount;
};

inline constexpr int CategoryDefCount = 60;
extern const TkvcCategoryResEx CategoryDefs[CategoryDefCount];

// The length (scale) of the last column entry whose length (scale) is above 0.
int CategoryDefLength(const TkvcCategoryResEx &def);
int CategoryDefScale(const TkvcCategoryResEx &def);

// Appends one row per definition to the dataset and posts it; `perRow` runs
// before each post when given.
bool FillCategoryDefs(TDataSet *dataSet, const TkvcCategoryResEx *defs, int count,
                      void (*perRow)(TDataSet *, const TkvcCategoryResEx &) = nullptr);
// The first definition whose key equals `key` exactly (case-sensitive).
bool FindCategoryDef(const QString &key, TkvcCategoryProperties &properties, const TkvcCategoryResEx *defs, int count);

// The hooks.
bool BuildCategoryListTable(TDataSet *&dataSet, QObject *owner);
bool GetCategoryDefProperties(const QString &key, QObject *context, TkvcCategoryProperties &properties);

void u_qs_categInitialise();
void u_qs_categFinalise();

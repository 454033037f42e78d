#pragma once
// The rights a user can hold on a table or dataset. Kept apart from the rights
// routines so that the hook records and the database framework component,
// whose events take a rights set, need nothing else of them.
#include <QFlags>
#include <QString>
#include <QVector>
#include <QtGlobal>

class QObject;

enum TAuthority : quint16 {
    atSelect = 1u << 0,
    atInsert = 1u << 1,
    atDelete = 1u << 2,
    atUpdate = 1u << 3,
    atAlter = 1u << 4,
    atReference = 1u << 5,
    atUpdateCols = 1u << 6,
    atDBA = 1u << 7,
    atWithoutPerm = 1u << 8,
};
Q_DECLARE_FLAGS(TAuthorities, TAuthority)
Q_DECLARE_OPERATORS_FOR_FLAGS(TAuthorities)

// Select, insert, delete and update: what is asked for and what is granted
// when nobody narrows the rights.
constexpr TAuthorities kvcBasicAuthorities = TAuthorities(atSelect | atInsert | atDelete | atUpdate);
// Every right a table can carry.
constexpr TAuthorities kvcTableAuthorities =
    TAuthorities(atSelect | atInsert | atDelete | atUpdate | atAlter | atReference | atUpdateCols);

// Rights on one table of a joined view.
struct TTablePermission
{
    QString TableName;
    QString Text2;
    QString Text3;
    TAuthorities Authorities;
};

// Rights on one dataset (or other component) of a window.
struct TDataSetPermission
{
    QObject *DataSet = nullptr;
    TAuthorities Authorities;
    TAuthorities Authorities2;
    QVector<TTablePermission> Tables;
};

// Rights on all datasets of a window.
struct TDataSetPermissions
{
    quint32 Head = 0;
    TAuthorities DefaultAuthorities;
    TAuthorities DefaultAuthorities2;
    QVector<TDataSetPermission> DataSets;
};

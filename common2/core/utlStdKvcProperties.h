#pragma once
// Shared option and event types of the framework, and the base of its
// interface objects.
//
// Interfaces are abstract C++ classes; an object offers an interface by
// deriving from it, and asking for one is a dynamic_cast. Interface objects
// are not reference counted: they live as long as their owner or the global
// that holds them, and handing out an interface never ends their life.
#include "platform/vcl/Classes.h"

#include <QFlags>
#include <QtGlobal>
#include <functional>

class TDataSet;

// The platform's "no such interface" answer.
constexpr quint32 E_NOINTERFACE = 0x80004002u;

class TkvcInterfacedObject
{
public:
    virtual ~TkvcInterfacedObject() = default;

    // The object's interface of type I, or nullptr (E_NOINTERFACE) when it
    // offers none.
    template <class I> I *QueryInterface() { return dynamic_cast<I *>(this); }
    template <class I> const I *QueryInterface() const { return dynamic_cast<const I *>(this); }
    // Counting references does nothing: the object is never freed by them.
    int _AddRef() const { return -1; }
    int _Release() const { return -1; }
};

// The kvcOptions of the framework's query and client dataset (bit 0 first).
enum TkvcQueryOption : quint32 {
    kqoDisableCheckDeleteRestrict = 1u << 0,
    kqoInsertOnInsert = 1u << 1,
    kqoAppendOnInsert = 1u << 2,
    kqoWhereAsString = 1u << 3,
    kgoDisableSavePosOnRefresh = 1u << 4,
    kgoSendAfterInsertEvent = 1u << 5,
    kgoSendBeforeDeleteEvent = 1u << 6,
    kgoDoAfterScrollIfEmpty = 1u << 7,
    kgoExecTransaction = 1u << 8,
    kgoEnableCalculateRecNo = 1u << 9,
};
Q_DECLARE_FLAGS(TkvcQueryOptions, TkvcQueryOption)
Q_DECLARE_OPERATORS_FOR_FLAGS(TkvcQueryOptions)

// When the filter dialog of a query is about to be created or shown.
enum TkvcBeforeFilterShowFlag : quint8 {
    kqbCreate = 1u << 0,
    kqbShow = 1u << 1,
};
Q_DECLARE_FLAGS(TkvcBeforeFilterShowContext, TkvcBeforeFilterShowFlag)
Q_DECLARE_OPERATORS_FOR_FLAGS(TkvcBeforeFilterShowContext)

using TkvcBeforeFilterShowProc =
    std::function<void(TDataSet *query, TComponent *fieldComponent, TkvcBeforeFilterShowContext context)>;

// The SQL-parts interface of the framework's query and client dataset; its
// operations belong to the query.
class IKvcQueryExtra;
// The drawing interface the diagram controls hand to their paint events; its
// operations belong to the diagram services.
class IkvcCanvas;

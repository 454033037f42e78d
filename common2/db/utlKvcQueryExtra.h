#pragma once
// The SQL-parts interface and the data-event mask of the framework's query
// (TmmADOQuery) and client dataset (TkvcClientDataSet), the options only the
// client dataset acts on, and the words of the operation-state interface
// (utlKvcQueryState.h). Code that must not name the classes asks a dataset
// for an interface with dynamic_cast.
#include "common2/core/utlKvcQueryState.h"
#include "common2/core/utlStdKvcProperties.h"
#include "platform/data/DB.h"

#include <QFlags>
#include <QString>
#include <QtGlobal>

// The operation-state word: a family bit and one bit for each phase (during
// the Before handler, between the handlers, during the After handler).
namespace kvcstate {
constexpr quint32 DeleteFamily = 0x100;
constexpr quint32 BeforeDelete = 0x120, BetweenDelete = 0x140, AfterDelete = 0x180;
constexpr quint32 CancelFamily = 0x8000;
constexpr quint32 BeforeCancelEdit = 0x8200, BetweenCancelEdit = 0x8400, AfterCancelEdit = 0x8800;
constexpr quint32 BeforeCancelInsert = 0x9000, BetweenCancelInsert = 0xA000, AfterCancelInsert = 0xC000;
constexpr quint32 PostFamily = 0x400000;
constexpr quint32 BeforePostEdit = 0x410000, BetweenPostEdit = 0x420000, AfterPostEdit = 0x440000;
constexpr quint32 BeforePostInsert = 0x480000, BetweenPostInsert = 0x500000, AfterPostInsert = 0x600000;
// Set in the after-post phase of a new record.
constexpr quint32 AfterInsertBit = 0x200000;
} // namespace kvcstate

// Options acted on by the client dataset only.
enum TkvcCDSOption : quint8 {
    kcoRefreshOnMasterScroll = 1u << 0,
};
Q_DECLARE_FLAGS(TkvcCDSOptions, TkvcCDSOption)
Q_DECLARE_OPERATORS_FOR_FLAGS(TkvcCDSOptions)

// The SELECT of the dataset held as parts; every setter that changes a part
// rebuilds the text (which closes the dataset; the caller reopens it).
class IKvcQueryExtra
{
public:
    virtual ~IKvcQueryExtra() = default;
    virtual void SetWhere(const QString &text) = 0;
    virtual QString GetWhere() = 0;
    virtual void SetWhere1(const QString &text) = 0;
    virtual QString GetWhere1() = 0;
    // Condition 2 is the filter condition of the data windows.
    virtual void SetWhere2(const QString &text) = 0;
    virtual QString GetWhere2() = 0;
    virtual void SetWhere3(const QString &text) = 0;
    virtual QString GetWhere3() = 0;
    virtual void SetOrderBy(const QString &text) = 0;
    virtual QString GetOrderBy() = 0;
    virtual void SetDescending(bool descending) = 0;
    virtual bool GetDescending() = 0;
    // The ORDER BY part followed by " DESC" when descending; empty without one.
    virtual QString GetOrderByClause() = 0;
    virtual void SetSelectList(const QString &text) = 0;
    virtual QString GetSelectList() = 0;
    virtual void SetFrom(const QString &text) = 0;
    virtual QString GetFrom() = 0;
    virtual void SetGroupBy(const QString &text) = 0;
    virtual QString GetGroupBy() = 0;
    virtual void SetBeforeFilterShowProc(const TkvcBeforeFilterShowProc &proc) = 0;
    virtual TkvcBeforeFilterShowProc GetBeforeFilterShowProc() = 0;
};

// Data events a master link ignores: bit n set drops event number n.
class IKvcDataEventMask
{
public:
    virtual ~IKvcDataEventMask() = default;
    virtual quint16 GetDataEventMask() = 0;
    virtual void SetDataEventMask(quint16 mask) = 0;
    virtual void SendDataEvent(TDataEvent event, qintptr info) = 0;
    // The dataset that answers (a dataset answers itself) and whether it takes events.
    virtual TDataSet *GetEventDataSet() = 0;
    virtual bool AcceptsDataEvents() = 0;
};

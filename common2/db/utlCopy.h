#pragma once
// Copying field values between datasets, duplicating a record, and clearing,
// reading and writing fields, each under a field list that may hold
// wildcards and exclusions.
#include <QFlags>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <optional>
#include <vector>

class TDataSet;

enum TkvcCopyOption : quint16 {
    cpoExcludeList = 1u << 0, // the list names the fields to leave out
    cpoIncludeList = 1u << 1, // the list names the fields to copy
    cpoPatterns = 1u << 2,    // the list holds patterns (set when it contains "*")
    cpoReserved3 = 1u << 3,   // read by no routine
    cpoAllFields = 1u << 4,
    cpoIgnoreMissing = 1u << 5,   // a missing destination field is no error
    cpoEditDestination = 1u << 6, // put the destination into edit state first
    cpoReserved7 = 1u << 7,       // read by no routine
    cpoWriteReadOnly = 1u << 8,   // write read-only fields, lifting the flag for the write
    cpoSkipReadOnly = 1u << 9,    // pass over read-only fields; wins over cpoWriteReadOnly
};
Q_DECLARE_FLAGS(TkvcCopyOptions, TkvcCopyOption)
Q_DECLARE_OPERATORS_FOR_FLAGS(TkvcCopyOptions)

// Values indexed like a dataset's fields: no value is "unassigned", an
// invalid or null QVariant is a null value.
using TArrayOfVariants = std::vector<std::optional<QVariant>>;

using TkvcNewRecordProc = std::function<void(TDataSet *destination, void *userData)>;
using TkvcNewRecordEvent = std::function<void(TDataSet *destination)>;

// Copies the listed fields of the source's current record into the
// destination's; with source == destination the record is duplicated. True on success.
bool CopyRecord(TDataSet *source, TDataSet *destination, const QString &fieldList, void *userData = nullptr,
                const TkvcNewRecordProc &newRecordProc = {}, const TkvcNewRecordEvent &newRecordEvent = {},
                TkvcCopyOptions options = {});
// True when a new record of the dataset is appended, False when it is inserted.
bool AppendsOnInsert(TDataSet *dataSet);
// Clears the listed fields of the current record; False after a failure.
bool ClearFieldList(TDataSet *dataSet, const QString &fieldList, TkvcCopyOptions options = {});
// Each name (or name + "*") takes the value of the same-named source field;
// without a source the fields are cleared.
void CopyFieldValues(TDataSet *destination, const QStringList &names, TDataSet *source = nullptr);
// The listed fields' values, indexed like the dataset's fields; the number
// read, -1 for an empty dataset.
int ReadFieldValues(TDataSet *dataSet, TArrayOfVariants &values, const QString &fieldList,
                    TkvcCopyOptions options = {});
// Writes every assigned entry into the field of the same index.
void WriteFieldValues(TDataSet *dataSet, const TArrayOfVariants &values);

#pragma once
// Interfaces through which the database services reach the framework's own
// queries and client datasets without naming their classes (a dataset offers
// one by deriving from it; asking is a dynamic_cast).
#include "platform/data/DB.h"

#include <QString>

// The dataset's statement and parameter values, for the log.
class IKvcDataSetDescription
{
public:
    virtual ~IKvcDataSetDescription() = default;
    virtual void GetDescription(QString &text) = 0;
};

// A client dataset that writes its changes through an update object
// (TkvcStdDBClientDataSet): the services hand it the statement lists.
class IKvcUpdateObjectStatements
{
public:
    virtual ~IKvcUpdateObjectStatements() = default;
    // False when the dataset has no update object.
    virtual bool HasUpdateObject() const = 0;
    // The update object's InsertSQL, ModifySQL or DeleteSQL becomes the text.
    virtual void SetUpdateStatements(TUpdateKind kind, const QString &statements) = 0;
};

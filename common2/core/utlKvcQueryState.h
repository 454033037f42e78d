#pragma once
// The operation-state interface of the framework's query and client dataset:
// the state word of the operation under way and the dataset's kvcOptions.
// Code that must not name the dataset classes reaches them through it
// (dynamic_cast from the dataset).
#include "common2/core/utlStdKvcProperties.h"

#include <QtGlobal>

class IKvcQueryState
{
public:
    virtual ~IKvcQueryState() = default;
    // The state word: family bits 0x100 delete, 0x8000 cancel, 0x400000 post,
    // each with phase bits; 0 while no operation runs.
    virtual quint32 GetOperationState() const = 0;
    virtual TkvcQueryOptions GetkvcOptions() const = 0;
    virtual void SetkvcOptions(TkvcQueryOptions options) = 0;
    virtual void RecalcBufferFields() = 0;
};

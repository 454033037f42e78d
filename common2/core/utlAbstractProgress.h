#pragma once
// Progress objects for long operations: made only when an implementation is
// registered; callers go on without a progress display otherwise.
#include "common2/core/utlStdKvcProperties.h"

#include <functional>
#include <memory>

class IKvcProgress : public virtual TkvcInterfacedObject
{
public:
    virtual void Start(int steps) = 0;
    virtual void SetPosition(int position) = 0;
};

// Makes the progress object (its owner is the application); empty when no
// implementation is registered.
using TProgressClass = std::function<TkvcInterfacedObject *()>;
extern TProgressClass ProgressClass;

// False when no class is registered, when the instance does not offer
// IKvcProgress or when making it fails (the registration is then cleared);
// else the started progress object.
bool CreateProgress(std::unique_ptr<IKvcProgress> &progress, int steps);

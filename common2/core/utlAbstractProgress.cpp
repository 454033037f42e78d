/*
 * Makes a progress object through the registered factory and starts it; a factory that fails once
 * is dropped, so later calls return false at once.
 */
#include "common2/core/utlAbstractProgress.h"

TProgressClass ProgressClass;

bool CreateProgress(std::unique_ptr<IKvcProgress> &progress, int steps)
{
    progress.reset();
    if (!ProgressClass)
        return false;
    std::unique_ptr<TkvcInterfacedObject> instance;
    try {
        instance.reset(ProgressClass());
    } catch (...) {
        ProgressClass = nullptr;
        return false;
    }
    auto *p = instance ? instance->QueryInterface<IKvcProgress>() : nullptr;
    if (!p) {
        ProgressClass = nullptr;
        return false;
    }
    // Ownership passes from instance to progress; both point to the same object.
    instance.release();
    progress.reset(p);
    progress->Start(steps);
    return true;
}

#pragma once
// The side of a program module: its functions run the work inside a guard, so
// that no exception crosses into the program; what failed is answered as a
// status and a message (see platform/vcl/OptionalModules.h).
#include "platform/vcl/OptionalModules.h"

#include <QString>
#include <exception>
#include <new>

#define TESSARO_MODULE_ENTRY extern "C" __attribute__((visibility("default"))) const void *

template <typename Work> int ModuleGuard(QString *message, Work &&work) noexcept
{
    try {
        work();
        return kModuleDone;
    } catch (const EAbort &e) {
        *message = e.Message();
        return kModuleAborted;
    } catch (const Exception &e) {
        *message = e.Message();
        return kModuleFailed;
    } catch (const std::bad_alloc &) {
        *message = QStringLiteral("Out of memory");
        return kModuleFailed;
    } catch (const std::exception &e) {
        *message = QString::fromUtf8(e.what());
        return kModuleFailed;
    } catch (...) {
        *message = QStringLiteral("Unknown failure");
        return kModuleFailed;
    }
}

#pragma once
// The program's own modules: the code that calls a library only a feature
// opened later needs (PDF encryption, e-mail, the scanner, the old data's
// ODBC source, ...) is built into a small shared object beside the program
// and loaded when the feature is first used, so that starting the program
// does not load those libraries and what they pull in.
//
// A module offers one entry, a C function answering its table of functions;
// the version is part of the entry's name, so a module of another build is
// refused instead of being called with the wrong table.
#include "platform/vcl/SysUtils.h"

#include <QString>

// A module that is missing or cannot be loaded; the message names the module
// and the reason, in German and English.
TESSARO_EXCEPTION_CLASS(EModuleNotLoaded, EInOutError)

// The folder the modules are looked for in: the program's own folder unless
// set (tests point it at the build's program folder). Setting it forgets the
// tables loaded before (their libraries stay loaded), so that the next use
// looks in the new folder.
QString OptionalModuleFolder();
void SetOptionalModuleFolder(const QString &folder);

// A program that links a module's code itself (the fuzz targets) gives the
// module's table here; it is then used without loading the module.
void RegisterOptionalModuleTable(const char *module, const char *entry, const void *table);

// The table the module's entry answers, loaded once per module and kept until
// the process ends; throws EModuleNotLoaded when the module, its entry or its
// table cannot be had.
const void *OptionalModuleTable(const char *module, const char *entry);

template <typename Table> const Table &OptionalModule(const char *module, const char *entry)
{
    return *static_cast<const Table *>(OptionalModuleTable(module, entry));
}

// What a module's function answers: done, failed (EInOutError) or ended by
// the user (EAbort); a module's exceptions never leave the module.
enum TModuleStatus : int {
    kModuleDone = 0,
    kModuleFailed = 1,
    kModuleAborted = 2,
};

// Throws what a module's function answered other than done, with its message.
void RaiseModuleStatus(int status, const QString &message);

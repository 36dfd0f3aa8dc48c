#pragma once

#include <QString>

// The program's own modules (shared libraries beside the engine library),
// loaded at their first use: code that needs a large library which a start
// never uses (the network, printing) lives in one, so that the start does
// not load and link that library before the window shows.
namespace LibraryModule {

// The named entry point of the module file (a name like "libvesk_x.so"),
// loading the module at the first call and keeping it; null, with a warning
// logged, when the module or the entry point cannot be found. Then 'reason',
// when given, gets the loader's own words (a missing module is a fault of
// the installation, which the person is told about).
void *symbol(const char *file, const char *name, QString *reason = nullptr);

// The same as a function of type Function.
template<class Function>
Function *entry(const char *file, const char *name, QString *reason = nullptr)
{
    return reinterpret_cast<Function *>(symbol(file, name, reason));
}

// Looks for the modules in 'folder' instead of beside the engine library
// (tests give one that lacks a module); an empty folder restores the
// engine's own. A module already loaded from the other folder stays loaded.
void setFolder(const QString &folder);

}

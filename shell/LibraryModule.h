#pragma once

// The program's own modules (shared libraries beside the engine library),
// loaded at their first use: code that needs a large library which a start
// never uses (the network, printing) lives in one, so that the start does
// not load and link that library before the window shows.
namespace LibraryModule {

// The named entry point of the module file (a name like "libvesk_x.so"),
// loading the module at the first call and keeping it; null, with a warning
// logged, when the module or the entry point cannot be found.
void *symbol(const char *file, const char *name);

// The same as a function of type Function.
template<class Function>
Function *entry(const char *file, const char *name)
{
    return reinterpret_cast<Function *>(symbol(file, name));
}

}

#include "LibraryModule.h"
#include "Translator.h"
#include "shellLog.h"

#include <QByteArray>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <dlfcn.h>

namespace LibraryModule {

namespace {

// Beside the engine library, as the loader found it. (A bare name would be
// looked for along the run path of the caller of dlopen, which is the
// sanitizer's runtime under the sanitizers.)
QByteArray besideEngine(const char *file)
{
    Dl_info engine{};
    if (!dladdr(reinterpret_cast<const void *>(&Translator::withTable), &engine) || !engine.dli_fname)
        return {};
    return QFile::encodeName(QFileInfo(QFile::decodeName(engine.dli_fname)).absolutePath()) + '/' + file;
}

}

void *symbol(const char *file, const char *name)
{
    // Kept loaded: the libraries behind a module keep state (threads,
    // settings) that outlives any one use.
    static QHash<QByteArray, void *> modules;
    auto it = modules.find(file);
    if (it == modules.end()) {
        const QByteArray path = besideEngine(file);
        void *module = path.isEmpty() ? nullptr : dlopen(path.constData(), RTLD_NOW | RTLD_LOCAL);
        if (!module)
            qCWarning(lcShell, "cannot load the module %s: %s", file, path.isEmpty() ? "no engine library found" : dlerror());
        it = modules.insert(file, module);
    }
    void *found = it.value() ? dlsym(it.value(), name) : nullptr;
    if (it.value() && !found)
        qCWarning(lcShell, "the module %s has no %s", file, name);
    return found;
}

}

#include "PageDownload.h"
#include "Translator.h"
#include "shellLog.h"

#include <QFileInfo>
#include <dlfcn.h>

namespace PageDownload {

namespace {

// Loaded once and kept: the network library keeps state (its threads, the
// proxy settings) that must outlive every download.
StartFunction *startFunction()
{
    static StartFunction *const function = []() -> StartFunction * {
        // Beside the engine library, as the loader found it. (A bare name
        // would be looked for along the run path of the caller of dlopen,
        // which is the sanitizer's runtime under the sanitizers.)
        Dl_info engine{};
        if (!dladdr(reinterpret_cast<const void *>(&Translator::withTable), &engine) || !engine.dli_fname) {
            qCWarning(lcShell, "cannot find the engine library, so neither the download module");
            return nullptr;
        }
        const QByteArray path = QFile::encodeName(QFileInfo(QFile::decodeName(engine.dli_fname)).absolutePath())
            + '/' + moduleFile;
        void *module = dlopen(path.constData(), RTLD_NOW | RTLD_LOCAL);
        if (!module) {
            qCWarning(lcShell, "cannot load the download module: %s", dlerror());
            return nullptr;
        }
        auto *found = reinterpret_cast<StartFunction *>(dlsym(module, startSymbol));
        if (!found)
            qCWarning(lcShell, "the download module has no %s", startSymbol);
        return found;
    }();
    return function;
}

}

QObject *start(QObject *parent, const QUrl &url, qint64 maxSize, int timeoutMs, const Done &done)
{
    StartFunction *function = startFunction();
    return function ? function(parent, url, maxSize, timeoutMs, done) : nullptr;
}

}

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

QString &folderAsked()
{
    static QString folder;
    return folder;
}

// Beside the engine library, as the loader found it. (A bare name would be
// looked for along the run path of the caller of dlopen, which is the
// sanitizer's runtime under the sanitizers.)
QByteArray modulePath(const char *file)
{
    if (!folderAsked().isEmpty())
        return QFile::encodeName(folderAsked()) + '/' + file;
    Dl_info engine{};
    if (!dladdr(reinterpret_cast<const void *>(&Translator::withTable), &engine) || !engine.dli_fname)
        return {};
    return QFile::encodeName(QFileInfo(QFile::decodeName(engine.dli_fname)).absolutePath()) + '/' + file;
}

struct Module
{
    void *handle = nullptr;
    // Why it could not be loaded.
    QString error;
};

}

void *symbol(const char *file, const char *name, QString *reason)
{
    // Kept loaded: the libraries behind a module keep state (threads,
    // settings) that outlives any one use. A module that failed is not tried
    // again: the installation does not change while the program runs.
    static QHash<QByteArray, Module> modules;
    const QByteArray path = modulePath(file);
    auto it = modules.find(path);
    if (it == modules.end()) {
        Module module;
        module.handle = path.isEmpty() ? nullptr : dlopen(path.constData(), RTLD_NOW | RTLD_LOCAL);
        if (!module.handle) {
            module.error = path.isEmpty() ? QStringLiteral("no engine library found") : QString::fromLocal8Bit(dlerror());
            qCWarning(lcShell, "cannot load the module %s: %s", file, qUtf8Printable(module.error));
        }
        it = modules.insert(path, module);
    }
    void *found = it->handle ? dlsym(it->handle, name) : nullptr;
    if (it->handle && !found) {
        qCWarning(lcShell, "the module %s has no %s", file, name);
        if (reason)
            *reason = QStringLiteral("%1: no %2").arg(QString::fromLocal8Bit(file), QString::fromLatin1(name));
    } else if (!found && reason) {
        *reason = it->error;
    }
    return found;
}

void setFolder(const QString &folder)
{
    folderAsked() = folder;
}

}

#include "PageDownload.h"
#include "LibraryModule.h"

namespace PageDownload {

QObject *start(QObject *parent, const QUrl &url, qint64 maxSize, int timeoutMs, const Done &done)
{
    auto *function = reinterpret_cast<StartFunction *>(LibraryModule::symbol(moduleFile, startSymbol));
    return function ? function(parent, url, maxSize, timeoutMs, done) : nullptr;
}

}

/*
 * Passes the call to the module's entry point; when that cannot be found, returns null and never
 * calls done.
 */
#include "PageDownload.h"
#include "LibraryModule.h"

namespace PageDownload {

QObject *start(QObject *parent, const QUrl &url, qint64 maxSize, int timeoutMs, const Done &done)
{
    StartFunction *function = LibraryModule::entry<StartFunction>(moduleFile, startSymbol);
    return function ? function(parent, url, maxSize, timeoutMs, done) : nullptr;
}

}

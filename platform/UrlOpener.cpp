/*
 * Hands a URL to a test handler when one is set, otherwise starts xdg-open on it without waiting.
 * Each started process is tracked in a process-wide set until it ends. A failure reaches the
 * caller's Failed at once, with open returning false, or later from the process's signals when it
 * fails to start or exits normally with a non-zero code. running counts the processes still in the
 * set.
 */
#include "UrlOpener.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QSet>
#include <QStandardPaths>

namespace {
// A function-local static, so setHandler and open share one handler.
UrlOpener::Handler &handler()
{
    static UrlOpener::Handler h;
    return h;
}

// Never destroyed: an opener still running when the program ends is left
// to run, not killed with its QProcess.
QSet<QProcess *> &watched()
{
    static auto *set = new QSet<QProcess *>;
    return *set;
}

bool fail(const QUrl &url, const UrlOpener::Failed &failed)
{
    if (failed)
        failed(UrlOpener::target(url));
    return false;
}

void done(QProcess *process)
{
    watched().remove(process);
    process->deleteLater();
}
} // namespace

bool UrlOpener::open(const QUrl &url, Failed failed)
{
    // With a handler set, its false counts as a failed hand-over, and nothing is started.
    if (handler())
        return handler()(url) || fail(url, failed);
    if (url.isRelative())
        return fail(url, failed);
    const QString program = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
    if (program.isEmpty())
        return fail(url, failed);

    // One argument, no shell: spaces, "#" and quotes stay in the name.
    auto *process = new QProcess;
    process->setProgram(program);
    // A local file goes as a plain path, any other URL in its fully encoded form.
    process->setArguments({url.isLocalFile() ? url.toLocalFile() : url.toString(QUrl::FullyEncoded)});
    // The program it starts must not block on a pipe nobody reads.
    process->setStandardInputFile(QProcess::nullDevice());
    process->setStandardOutputFile(QProcess::nullDevice());
    process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    watched().insert(process);
    // Errors other than FailedToStart come after a start and end in finished, so done runs once
    // per process.
    QObject::connect(process, &QProcess::errorOccurred, [process, url, failed](QProcess::ProcessError error) {
        if (error != QProcess::FailedToStart)
            return; // the end comes as finished
        done(process);
        fail(url, failed);
    });
    QObject::connect(process, &QProcess::finished, [process, url, failed](int code, QProcess::ExitStatus status) {
        done(process);
        // A crash is not reported; only a normal exit with a non-zero code is.
        if (status == QProcess::NormalExit && code != 0)
            fail(url, failed);
    });
    process->start();
    // True only means xdg-open was asked to start; a later failure arrives through failed.
    return true;
}

bool UrlOpener::openFile(const QString &path, Failed failed)
{
    return open(QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath()), std::move(failed));
}

UrlOpener::Failed UrlOpener::showing(const QString &text, std::function<void(const QString &)> show)
{
    return [text, show = std::move(show)](const QString &target) {
        // An empty show makes this Failed do nothing.
        if (show)
            show(text.arg(target));
    };
}

QString UrlOpener::target(const QUrl &url)
{
    return url.isLocalFile() ? QDir::toNativeSeparators(url.toLocalFile()) : url.toDisplayString();
}

int UrlOpener::running()
{
    return int(watched().size());
}

void UrlOpener::setHandler(Handler h)
{
    handler() = std::move(h);
}

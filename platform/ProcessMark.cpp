#include "ProcessMark.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <csignal>
#include <sys/stat.h>
#include <unistd.h>

namespace {
const char *const kMark = ".~vesk-";
}

QString ProcessMark::prefix()
{
    return QLatin1String(kMark) + QString::number(qint64(::getpid())) + QLatin1Char('-');
}

qint64 ProcessMark::writerOf(const QString &fileName)
{
    const QLatin1String mark(kMark);
    if (!fileName.startsWith(mark))
        return -1;
    const int end = fileName.indexOf(QLatin1Char('-'), mark.size());
    if (end <= mark.size())
        return -1;
    const QString digits = fileName.mid(mark.size(), end - mark.size());
    for (const QChar c : digits)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return -1;
    bool ok = false;
    const qint64 pid = digits.toLongLong(&ok);
    return ok && pid > 0 && digits == QString::number(pid) ? pid : -1;
}

bool ProcessMark::isRunning(qint64 pid)
{
    if (pid <= 0 || pid != qint64(pid_t(pid)))
        return false;
    // Another user's process answers EPERM: it runs.
    return ::kill(pid_t(pid), 0) == 0 || errno == EPERM;
}

int ProcessMark::removeLeftovers(const QString &folder)
{
    const QDir dir(folder);
    int removed = 0;
    const QStringList names = dir.entryList({QLatin1String(kMark) + QLatin1Char('*')},
                                            QDir::Files | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot);
    for (const QString &name : names) {
        const qint64 pid = writerOf(name);
        if (pid < 0 || isRunning(pid))
            continue;
        const QByteArray path = QFile::encodeName(dir.filePath(name));
        struct stat st {};
        // A link goes as a link; what it leads to is not ours.
        if (::lstat(path.constData(), &st) == 0 && !S_ISDIR(st.st_mode) && ::unlink(path.constData()) == 0)
            ++removed;
    }
    return removed;
}

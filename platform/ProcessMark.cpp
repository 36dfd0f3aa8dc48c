#include "ProcessMark.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSysInfo>
#include <QUrl>

#include <cerrno>
#include <csignal>
#include <sys/stat.h>
#include <unistd.h>

namespace {
const char *const kMark = ".~vesk-";

// This computer's name as a mark holds it: only letters, digits, dots and
// "%" escapes, so that "@" and "-" delimit it and any file system takes it.
QString computer()
{
    return QString::fromLatin1(QUrl::toPercentEncoding(QSysInfo::machineHostName(), QByteArray(), "-_~"));
}

// The inode number of this process's PID namespace ("pid:[4026531836]"):
// a sandbox on the same kernel counts its process ids apart. Empty when it
// cannot be read.
QString pidNamespace()
{
    char link[64] = {};
    const ssize_t n = ::readlink("/proc/self/ns/pid", link, sizeof link - 1);
    const QByteArray text(link, n > 0 ? int(n) : 0);
    if (!text.startsWith("pid:[") || !text.endsWith(']'))
        return QString();
    const QByteArray digits = text.mid(5, text.size() - 6);
    bool ok = false;
    digits.toULongLong(&ok);
    return ok ? QString::fromLatin1(digits) : QString();
}

bool allDigits(const QString &text)
{
    for (const QChar c : text)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    return !text.isEmpty();
}

} // namespace

QString ProcessMark::prefix()
{
    return QLatin1String(kMark) + QString::number(qint64(::getpid())) + QLatin1Char('@') + computer()
           + QLatin1Char('@') + pidNamespace() + QLatin1Char('-');
}

qint64 ProcessMark::writerOf(const QString &fileName, bool *here)
{
    if (here)
        *here = false;
    const QLatin1String mark(kMark);
    if (!fileName.startsWith(mark))
        return -1;
    const int end = fileName.indexOf(QLatin1Char('-'), mark.size());
    if (end <= mark.size())
        return -1;
    const QStringList fields = fileName.mid(mark.size(), end - mark.size()).split(QLatin1Char('@'));
    if (fields.size() != 1 && fields.size() != 3)
        return -1;
    const QString digits = fields.at(0);
    bool ok = false;
    const qint64 pid = allDigits(digits) ? digits.toLongLong(&ok) : -1;
    if (!ok || pid <= 0 || digits != QString::number(pid))
        return -1;
    if (here) {
        const QString ns = fields.size() == 3 ? fields.at(2) : QString();
        *here = fields.size() == 1
                || (fields.at(1) == computer() && allDigits(ns) && ns == pidNamespace());
    }
    return pid;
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
        bool here = false;
        const qint64 pid = writerOf(name, &here);
        // Another computer's or sandbox's id says nothing of its process here.
        if (pid < 0 || !here || isRunning(pid))
            continue;
        const QByteArray path = QFile::encodeName(dir.filePath(name));
        struct stat st {};
        // A link goes as a link; what it leads to is not ours.
        if (::lstat(path.constData(), &st) == 0 && !S_ISDIR(st.st_mode) && ::unlink(path.constData()) == 0)
            ++removed;
    }
    return removed;
}

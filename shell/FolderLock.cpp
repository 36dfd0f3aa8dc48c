#include "FolderLock.h"
#include "Translator.h"
#include "cutList.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QLockFile>
#include <QSysInfo>

#include <cerrno>
#include <csignal>

namespace {

const char *const kOpenHere = "The folder %1 is already open in another copy of the program.";
const char *const kOpenOnOtherComputer =
    "The folder %1 is open in a copy of the program on the computer %2, whose lock file is %3. That lock is left "
    "as it is: once the copy on %2 is closed, the lock file may be removed.";

// Lock files looked at, at most: a folder of copies holds a few.
constexpr int mostLocks = 64;
// A lock file holds a process id, a program name, a computer name and two
// ids; anything larger is no lock of a copy.
constexpr qint64 largestLock = 4096;
// How old a lock file that cannot be read is when it is taken for left
// over: a copy writes its lock in a moment.
constexpr qint64 unreadableLockSeconds = 60;

// The computer's name as it can stand in a file name.
QString fileNamePart(const QString &name)
{
    QString part;
    for (const QChar c : name.left(64))
        part += (c.isLetterOrNumber() && c.unicode() < 0x80) || c == u'-' || c == u'_' ? c : QChar(u'_');
    return part.isEmpty() ? QStringLiteral("computer") : part;
}

// Whether the process of a lock of this computer that was not removed
// runs: one that QLockFile may not remove (no right to) can be gone.
bool processRuns(qint64 pid)
{
    return pid > 0 && (::kill(pid_t(pid), 0) == 0 || errno == EPERM);
}

bool isThisComputer(const QString &computer)
{
    return computer.isEmpty() || computer == QSysInfo::machineHostName();
}

}

struct FolderLock::Held {
    QString lockFolder;
    std::unique_ptr<QLockFile> lock;
    ~Held()
    {
        lock.reset(); // removes this copy's file
        // The last copy to close takes the folder with it.
        QDir().rmdir(lockFolder);
    }
};

QHash<QString, std::weak_ptr<FolderLock::Held>> &FolderLock::heldHere()
{
    static QHash<QString, std::weak_ptr<Held>> locks;
    return locks;
}

FolderLock::FolderLock(const QString &folder)
{
    const QString lockDir = QDir(folder).absoluteFilePath(QStringLiteral(".Vesk.lock"));
    m_held = heldHere().value(lockDir).lock();
    if (!m_held) {
        const QFileInfo info(lockDir);
        if (info.isSymLink())
            return; // nothing is written through a link, and nothing read
        if (info.isFile() && !takeOverEarlierLock(lockDir, info))
            return;
        const QString ownName = fileNamePart(QSysInfo::machineHostName()) + QLatin1Char('.')
                                + QString::number(QCoreApplication::applicationPid());
        auto held = std::make_shared<Held>();
        held->lockFolder = lockDir;
        QString name = ownName;
        for (int attempt = 0; attempt < 6; ++attempt) {
            // The folder may have gone with the last other copy since it was
            // made: it is made again then.
            QDir().mkdir(lockDir);
            auto lock = std::make_unique<QLockFile>(QDir(lockDir).filePath(name));
            // Stale only when its process is gone: a copy that runs for days
            // still holds its folder.
            lock->setStaleLockTime(0);
            if (lock->tryLock(0)) {
                held->lock = std::move(lock);
                break;
            }
            if (lock->error() == QLockFile::PermissionError)
                break; // a folder no lock can be made in (read-only)
            // Held by a running process of the same number: one in another
            // container of this computer.
            if (lock->error() == QLockFile::LockFailedError)
                name = ownName + QLatin1Char('.') + QString::number(attempt + 2);
        }
        if (held->lock) {
            heldHere().insert(lockDir, held);
            m_held = held;
        }
    }
    lookAtOthers(lockDir, m_held ? QFileInfo(m_held->lock->fileName()).fileName() : QString());
}

FolderLock::~FolderLock() = default;

bool FolderLock::takeOverEarlierLock(const QString &path, const QFileInfo &info)
{
    if (info.size() <= largestLock) {
        QLockFile earlier(path);
        earlier.setStaleLockTime(0);
        if (earlier.tryLock(0)) {
            earlier.unlock();
            return true;
        }
        qint64 pid = 0;
        QString computer, program;
        if (earlier.getLockInfo(&pid, &computer, &program)) {
            countOther(earlier, path);
            return false;
        }
    }
    // No lock that a copy wrote whole: the leftover of a copy that ended
    // while it wrote it, or something else. One that has stood a while is
    // removed; a newer one may be a starting copy's, still being written.
    const qint64 age = info.lastModified().secsTo(QDateTime::currentDateTime());
    if (qAbs(age) >= unreadableLockSeconds)
        return QFile::remove(path); // else a folder no lock can be made in
    m_elsewhere = true;
    return false;
}

void FolderLock::lookAtOthers(const QString &lockDir, const QString &ownName)
{
    int seen = 0;
    for (QDirIterator it(lockDir, QDir::Files | QDir::Hidden | QDir::NoSymLinks); it.hasNext() && seen < mostLocks;) {
        it.next();
        const QFileInfo info = it.fileInfo();
        if (info.fileName() == ownName || !info.isFile() || info.size() > largestLock)
            continue;
        ++seen;
        QLockFile other(info.filePath());
        other.setStaleLockTime(0);
        // Taken only when its process is gone from this computer: the
        // leftover of a crash, removed at once.
        if (other.tryLock(0)) {
            other.unlock();
            continue;
        }
        countOther(other, info.absoluteFilePath());
    }
}

void FolderLock::countOther(const QLockFile &lock, const QString &path)
{
    qint64 pid = 0;
    QString computer, program;
    if (!lock.getLockInfo(&pid, &computer, &program))
        return; // not a lock of a copy
    if (!isThisComputer(computer))
        m_otherComputers.append({computer, path});
    else if (processRuns(pid)) // not removed: running, or not ours to remove
        m_elsewhere = true;
}

QString FolderLock::notice(const Translator *translator, const QString &shownFolder) const
{
    QStringList told;
    if (m_elsewhere)
        told << translate(translator, QString::fromLatin1(kOpenHere)).arg(shownFolder);
    for (const OtherComputer &other : m_otherComputers)
        told << translate(translator, QString::fromLatin1(kOpenOnOtherComputer))
                    .arg(shownFolder, other.computer, QDir::toNativeSeparators(other.lockFile));
    return told.isEmpty() ? QString() : cutList(translator, told, QStringLiteral("\n\n"), 4);
}

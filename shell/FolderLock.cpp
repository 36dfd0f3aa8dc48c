#include "FolderLock.h"

#include <QDir>
#include <QHash>
#include <QLockFile>

namespace {
QHash<QString, std::weak_ptr<QLockFile>> &heldHere()
{
    static QHash<QString, std::weak_ptr<QLockFile>> locks;
    return locks;
}
}

FolderLock::FolderLock(const QString &folder)
{
    const QString path = QDir(folder).absoluteFilePath(QStringLiteral(".Vesk.lock"));
    if (std::shared_ptr<QLockFile> shared = heldHere().value(path).lock()) {
        m_lock = shared;
        return;
    }
    auto lock = std::make_shared<QLockFile>(path);
    // Stale only when its process is gone: a copy that runs for days still
    // holds its folder.
    lock->setStaleLockTime(0);
    if (lock->tryLock(0)) {
        m_lock = lock;
        heldHere().insert(path, lock);
        return;
    }
    m_elsewhere = lock->error() == QLockFile::LockFailedError;
}

FolderLock::~FolderLock() = default;

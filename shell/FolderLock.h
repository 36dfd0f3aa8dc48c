#pragma once

#include <QString>
#include <memory>

class QLockFile;

// The mark that a copy of the program works in a folder: a lock file there
// for as long as the copy runs. A copy that crashed leaves a lock whose
// process is gone, which the next start takes over. Windows of one process
// on one folder share the mark, so only another copy counts.
class FolderLock
{
public:
    explicit FolderLock(const QString &folder);
    ~FolderLock();
    FolderLock(const FolderLock &) = delete;
    FolderLock &operator=(const FolderLock &) = delete;

    // Another running copy holds the folder. A folder where no lock can be
    // made (read-only) tells nothing.
    bool openInAnotherCopy() const { return m_elsewhere; }

private:
    std::shared_ptr<QLockFile> m_lock;
    bool m_elsewhere = false;
};

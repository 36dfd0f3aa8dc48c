#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <memory>

class QFileInfo;
class QLockFile;
class Translator;

// The mark that a copy of the program works in a folder: one lock file per
// copy, named after its computer and process, in the hidden folder
// ".Vesk.lock" there, for as long as the copy runs. So every copy that
// starts sees each other copy that has the folder open, whichever started
// first. A lock whose process is gone on this computer (a crash) is
// removed at the next start; one of another computer (a shared folder) is
// never touched, since its process cannot be seen from here. Windows of one
// process on one folder share the mark, so only another copy counts.
class FolderLock
{
public:
    explicit FolderLock(const QString &folder);
    ~FolderLock();
    FolderLock(const FolderLock &) = delete;
    FolderLock &operator=(const FolderLock &) = delete;

    // A copy of another computer, known by its lock file.
    struct OtherComputer {
        QString computer;
        QString lockFile; // absolute path
    };

    // Another running copy on this computer has the folder open.
    bool openInAnotherCopy() const { return m_elsewhere; }
    // Copies of other computers that hold a lock in the folder.
    const QList<OtherComputer> &otherComputers() const { return m_otherComputers; }
    // What a copy is told at its start about the other copies; empty when
    // there is none. `shownFolder` is the folder as the user reads it.
    QString notice(const Translator *translator, const QString &shownFolder) const;

private:
    struct Held;
    // The locks of this process, by lock folder.
    static QHash<QString, std::weak_ptr<Held>> &heldHere();
    // The one lock file of an earlier version of the program, where the
    // lock folder belongs: whether it was taken over (its copy gone, or
    // unreadable and left over); else the copy it names, or one that may
    // be writing it, is counted.
    bool takeOverEarlierLock(const QString &path, const QFileInfo &info);
    // Looks at the other copies' locks: a dead one of this computer is
    // removed, the others counted.
    void lookAtOthers(const QString &lockFolder, const QString &ownName);
    // Counts a lock that is not this copy's and was not removed: one of
    // another computer by that computer and the file, one of this computer
    // while its process runs (one that could not be removed may be gone).
    void countOther(const QLockFile &lock, const QString &path);

    std::shared_ptr<Held> m_held;
    bool m_elsewhere = false;
    QList<OtherComputer> m_otherComputers;
};

#pragma once

#include <QString>

// The mark a file made for a process's own use carries in its name: the
// writer's process id, ".~vesk-<pid>-" at the start. A file whose writer
// was killed is known by it, and the next user of that folder removes it;
// a name without the mark is never touched.
class ProcessMark
{
public:
    // ".~vesk-<this process's id>-".
    static QString prefix();
    // The writer's process id of a marked name, -1 for a name without the mark.
    static qint64 writerOf(const QString &fileName);
    // A process of that id exists (of any user).
    static bool isRunning(qint64 pid);
    // Removes the marked entries directly in folder (files and links, never
    // folders) whose writer no longer runs; the number removed.
    static int removeLeftovers(const QString &folder);
};

#pragma once

#include <QString>

// The mark a file made for a process's own use carries in its name: the
// writer's process id, its computer's name and its PID namespace,
// ".~vesk-<pid>@<computer>@<namespace>-" at the start. A file whose writer
// was killed is known by it, and the next user of that folder on the same
// computer and in the same namespace (where the id means that process)
// removes it; a name without the mark is never touched. Marks written
// before computers were named ".~vesk-<pid>-" and count as this computer's.
class ProcessMark
{
public:
    // ".~vesk-<this process's id>@<this computer>@<this namespace>-".
    static QString prefix();
    // The writer's process id of a marked name, -1 for a name without the
    // mark; *here says whether its id means a process of this computer and
    // this PID namespace (unknown namespaces never match).
    static qint64 writerOf(const QString &fileName, bool *here = nullptr);
    // A process of that id exists (of any user).
    static bool isRunning(qint64 pid);
    // Removes the marked entries directly in folder (files and links, never
    // folders) written here whose writer no longer runs; the number removed.
    static int removeLeftovers(const QString &folder);
};

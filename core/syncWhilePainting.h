#pragma once

#include <vector>

struct sqlite3;
class WorkProgress;

// SQLite's own descriptors of the database file and of its journal. A
// descriptor of our own would not do: closing it drops the locks SQLite
// holds on the file (POSIX locks belong to the process and the file).
std::vector<int> sqliteDescriptors(sqlite3 *db);

// Before a bulk write commits: the commit's syncs bring every page written
// to the disk, which for a million rows takes longer than the window may go
// without a turn. So the database and its journal are synced here in a
// thread of its own (no SQLite call in it), the window painting meanwhile,
// and the commit's own syncs find little left to write.
// False on a write-back error: it is told once per file, so said here the
// commit's own sync would not hear of it, and the write must fail.
bool syncWhilePainting(sqlite3 *db, WorkProgress &work);

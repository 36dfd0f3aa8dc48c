/*
 * Finds the descriptors SQLite already holds on the main database file and on its rollback journal
 * by matching the links in /proc/self/fd. It then flushes them with fdatasync on a worker thread
 * while the calling thread keeps the progress window painting until the worker is done.
 */
#include "syncWhilePainting.h"
#include "WorkProgress.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <sqlite3.h>
#include <thread>
#include <unistd.h>

std::vector<int> sqliteDescriptors(sqlite3 *db)
{
    const char *path = sqlite3_db_filename(db, "main");
    std::vector<int> descriptors;
    // A temporary or in-memory database has no file name, so there is nothing to sync.
    if (!path || !*path)
        return descriptors;
    // The path is made canonical so that it can equal the resolved targets that /proc reports,
    // even when the database was opened through a symlink.
    const QString database = QFileInfo(QString::fromLocal8Bit(path)).canonicalFilePath();
    const QString journal = database + QLatin1String("-journal");
    const QDir open(QStringLiteral("/proc/self/fd"));
    for (const QString &name : open.entryList(QDir::Files | QDir::System | QDir::NoDotAndDotDot)) {
        const QString target = QFile::symLinkTarget(open.filePath(name));
        if (!database.isEmpty() && (target == database || target == journal))
            descriptors.push_back(name.toInt());
    }
    return descriptors;
}

bool syncWhilePainting(sqlite3 *db, WorkProgress &work)
{
    const std::vector<int> descriptors = sqliteDescriptors(db);
    if (descriptors.empty())
        return true;
    std::atomic<bool> done{false};
    std::atomic<bool> failed{false};
    std::thread syncer([&descriptors, &done, &failed] {
        for (const int fd : descriptors)
            if (::fdatasync(fd) != 0 && errno != EINVAL && errno != EROFS)
                failed = true;
        done = true;
    });
    // The loop polls every 5 ms. The flags are atomic because the worker writes them while this
    // thread reads them.
    while (!done) {
        work.keepPainting();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    syncer.join();
    return !failed;
}

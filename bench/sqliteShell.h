#pragma once

#include <QElapsedTimer>
#include <QProcess>
#include <QString>
#include <cstdio>

// The reference of the benchmarks: the sqlite3 shell running a script on a
// database file. Returns the milliseconds from its start to its end; what it
// writes to its error output is printed.
inline qint64 runSqliteShell(const QString &dbFile, const QString &script)
{
    QProcess shell;
    QElapsedTimer t;
    t.start();
    shell.start(QStringLiteral("sqlite3"), {dbFile});
    shell.waitForStarted(-1);
    shell.write(script.toUtf8());
    shell.closeWriteChannel();
    shell.waitForFinished(-1);
    const qint64 ms = t.elapsed();
    const QByteArray err = shell.readAllStandardError();
    if (!err.isEmpty())
        std::printf("sqlite3: %s\n", err.left(300).constData());
    return ms;
}

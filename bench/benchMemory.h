#pragma once

#include <QByteArray>
#include <QFile>
#include <QList>
#include <QPair>
#include <sys/resource.h>
#include <time.h>

// VmHWM (peak) and VmRSS (now) of this process in MB.
inline QPair<double, double> processMemory()
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return {0, 0};
    double hwm = 0, rss = 0;
    for (const QByteArray &line : f.readAll().split('\n')) {
        const QList<QByteArray> parts = line.simplified().split(' ');
        if (parts.size() >= 2 && parts.at(0) == "VmHWM:")
            hwm = parts.at(1).toDouble() / 1024;
        if (parts.size() >= 2 && parts.at(0) == "VmRSS:")
            rss = parts.at(1).toDouble() / 1024;
    }
    return {hwm, rss};
}

// Lets the peak start again from what the process holds now.
inline void resetPeakMemory()
{
    QFile f(QStringLiteral("/proc/self/clear_refs"));
    if (f.open(QIODevice::WriteOnly))
        f.write("5");
}

// The record count a benchmark takes as its first argument.
inline int benchCount(int argc, char *argv[], int fallback)
{
    if (argc > 1) {
        bool ok = false;
        const int n = QByteArray(argv[1]).toInt(&ok);
        if (ok && n > 0)
            return n;
    }
    return fallback;
}

// CPU milliseconds this process has used, and those of its children that
// have ended: under a load that other work puts on the machine they move
// far less than the time on the clock.
inline double processCpuMs()
{
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return ts.tv_sec * 1e3 + ts.tv_nsec / 1e6;
}

inline double childrenCpuMs()
{
    rusage r{};
    getrusage(RUSAGE_CHILDREN, &r);
    return (r.ru_utime.tv_sec + r.ru_stime.tv_sec) * 1e3 + (r.ru_utime.tv_usec + r.ru_stime.tv_usec) / 1e3;
}

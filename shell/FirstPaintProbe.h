#pragma once

#include <QCoreApplication>
#include <QEvent>
#include <QWidget>
#include <chrono>
#include <cstdio>
#include <sys/resource.h>
#include <time.h>

// The startup benchmark's mark. With VESK_FIRST_PAINT_PROBE set in the
// environment, the first time anything in the window has been painted the
// program writes to standard output the moment (the steady clock, which is
// system-wide, in microseconds), the CPU time it has used so far (in
// microseconds, the loading and linking included), the page faults it has
// taken so far and the window's size, and quits, so the benchmark measures
// from the start of the process to a window on screen. Without the variable
// it does nothing. Header-only, so that the benchmark's plain reference
// window takes the very same mark.
class FirstPaintProbe : public QObject
{
public:
    static void installIfAsked(QWidget *window)
    {
        if (qEnvironmentVariableIsEmpty("VESK_FIRST_PAINT_PROBE"))
            return;
        qApp->installEventFilter(new FirstPaintProbe(window));
    }

    // The steady clock now, in microseconds.
    static long long now()
    {
        return std::chrono::duration_cast<std::chrono::microseconds>(
                   std::chrono::steady_clock::now().time_since_epoch())
            .count();
    }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (!m_seen && event->type() == QEvent::Paint && watched->isWidgetType()
            && static_cast<QWidget *>(watched)->window() == m_window) {
            m_seen = true;
            // Posted, so the mark comes once the whole window has been
            // painted and flushed and control is back in the event loop.
            QMetaObject::invokeMethod(
                this,
                [window = m_window] {
                    timespec cpu{};
                    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &cpu);
                    rusage usage{};
                    getrusage(RUSAGE_SELF, &usage);
                    std::printf("%lld %lld %ld %dx%d\n", now(), (long long)cpu.tv_sec * 1000000 + cpu.tv_nsec / 1000,
                                usage.ru_minflt + usage.ru_majflt, window->width(), window->height());
                    std::fflush(stdout);
                    QCoreApplication::quit();
                },
                Qt::QueuedConnection);
        }
        return false;
    }

private:
    explicit FirstPaintProbe(QWidget *window) : QObject(qApp), m_window(window) {}

    QWidget *m_window;
    bool m_seen = false;
};

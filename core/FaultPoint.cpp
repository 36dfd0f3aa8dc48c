/*
 * Keeps one wanted step, read from the environment on first use or set by setFaultStep, and counts
 * down how often it is passed; when the count reaches zero, faultPoint kills the process and
 * faultWanted answers true.
 */
#include "FaultPoint.h"

#include <QByteArray>
#include <csignal>

namespace {
struct WantedStep {
    QByteArray name;
    int times = 1;
    explicit WantedStep(const QByteArray &step) { take(step); }
    void take(const QByteArray &step)
    {
        name = step;
        times = 1;
        const qsizetype mark = name.indexOf('#');
        if (mark < 0)
            return;
        bool ok = false;
        times = name.mid(mark + 1).toInt(&ok);
        // A count that is not a number, or is below 1 as in "step#0", counts as 1.
        if (!ok || times < 1)
            times = 1;
        name.truncate(mark);
    }
};

WantedStep &wanted()
{
    static WantedStep step(qgetenv("VESK_FAULT_STEP"));
    return step;
}

bool reached(const char *step)
{
    WantedStep &w = wanted();
    // With "copy#2" the first pass leaves 1, the second reaches 0 and answers true, and the third
    // goes to -1 and never matches again.
    return !w.name.isEmpty() && w.name == step && --w.times == 0;
}
}

void faultPoint(const char *step)
{
    // SIGKILL cannot be caught, so no cleanup or flush runs, as after a power cut.
    if (reached(step))
        std::raise(SIGKILL);
}

bool faultWanted(const char *step)
{
    return reached(step);
}

void setFaultStep(const QByteArray &step)
{
    wanted().take(step);
}

#include "FaultPoint.h"

#include <QByteArray>
#include <csignal>

namespace {
struct WantedStep {
    QByteArray name;
    int times = 1;
    WantedStep()
    {
        name = qgetenv("VESK_FAULT_STEP");
        const qsizetype mark = name.indexOf('#');
        if (mark < 0)
            return;
        bool ok = false;
        times = name.mid(mark + 1).toInt(&ok);
        if (!ok || times < 1)
            times = 1;
        name.truncate(mark);
    }
};
}

void faultPoint(const char *step)
{
    static WantedStep wanted;
    if (!wanted.name.isEmpty() && wanted.name == step && --wanted.times <= 0)
        std::raise(SIGKILL);
}

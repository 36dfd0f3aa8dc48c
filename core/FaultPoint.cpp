#include "FaultPoint.h"

#include <QByteArray>
#include <csignal>

void faultPoint(const char *step)
{
    static const QByteArray wanted = qgetenv("VESK_FAULT_STEP");
    if (!wanted.isEmpty() && wanted == step)
        std::raise(SIGKILL);
}

/*
 * Turns the core's counts into at most a hundred overlay steps: total 400, done 150 gives 37,
 * stepped on from the last percent.
 */
#include "OfficeProgress.h"

void OfficeProgress::workStarted(const QString &titleKey, qint64 total)
{
    m_total = total;
    m_percent = 0;
    setMaximum(100);
    show();
    setText(titleKey);
}

void OfficeProgress::workStep(qint64 done)
{
    if (m_total <= 0)
        return;
    const int percent = int(qBound(qint64(0), done * 100 / m_total, qint64(100)));
    for (; m_percent < percent; ++m_percent)
        step();
}

void OfficeProgress::workEnded()
{
    hide();
}

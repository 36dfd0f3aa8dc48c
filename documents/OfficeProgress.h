#pragma once

#include "WorkProgress.h"

#include <QString>

// The progress overlay as the office fillers and blank templates drive it:
// long work told in a fill's own steps (a maximum, one step at a time, a text
// that changes as the fill goes on). It is a WorkProgressSink too, so that
// there is one interface for long work: the core's start, count and end come
// out as the same calls. The window that owns the overlay implements it; the
// base itself is the overlay that is not there (a fill without a window).
class OfficeProgress : public WorkProgressSink
{
public:
    virtual void setMaximum(int /*maximum*/) {} // value 0
    virtual void step() {}
    // Over the whole main window.
    virtual void show() {}
    // Paints before returning (user input stays queued).
    virtual void setText(const QString & /*text*/) {}
    virtual void hide() {}

    // The core's work in percent steps, at most a hundred however long it
    // is; its title key is the text as it stands.
    void workStarted(const QString &titleKey, qint64 total) final;
    void workStep(qint64 done) final;
    void workEnded() final;

    // The shared overlay that is not there, for callers that pass none.
    static OfficeProgress &none()
    {
        static OfficeProgress nothing;
        return nothing;
    }

private:
    qint64 m_total = 0;
    int m_percent = 0;
};

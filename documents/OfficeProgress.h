#pragma once

#include <QString>

// The progress overlay as the office fillers and blank templates drive it;
// the window that owns the overlay implements it. The base itself is the
// overlay that is not there (a fill without a window).
class OfficeProgress
{
public:
    virtual ~OfficeProgress() = default;
    virtual void setMaximum(int /*maximum*/) {} // value 0
    virtual void step() {}
    // Over the whole main window.
    virtual void show() {}
    // Paints before returning (user input stays queued).
    virtual void setText(const QString & /*text*/) {}
    virtual void hide() {}

    // The shared overlay that is not there, for callers that pass none.
    static OfficeProgress &none()
    {
        static OfficeProgress nothing;
        return nothing;
    }
};

#pragma once

#include <QString>

// The progress overlay as the office fillers and blank templates drive it;
// the window that owns the overlay implements it.
class OfficeProgress
{
public:
    virtual ~OfficeProgress() = default;
    virtual void setMaximum(int maximum) = 0; // value 0
    virtual void step() = 0;
    // Over the whole main window.
    virtual void show() = 0;
    // Paints before returning (user input stays queued).
    virtual void setText(const QString &text) = 0;
    virtual void hide() = 0;
};

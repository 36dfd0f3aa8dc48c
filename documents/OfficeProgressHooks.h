#pragma once

#include <QString>

#include <functional>

// The progress overlay as an Excel fill or a blank workbook moves
// it; the window that owns the overlay fills these in (tests record them).
struct OfficeProgressHooks
{
    std::function<void(int)> setMaximum;
    std::function<void()> step;
    std::function<void()> show;
    std::function<void(const QString &)> setText;
    std::function<void()> hide;

    void maximum(int value) const { if (setMaximum) setMaximum(value); }
    void advance() const { if (step) step(); }
    void appear() const { if (show) show(); }
    void text(const QString &value) const { if (setText) setText(value); }
    void disappear() const { if (hide) hide(); }
};

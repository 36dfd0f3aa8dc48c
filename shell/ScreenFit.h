#pragma once

#include <QSize>

class QWidget;

// A window that has no size of its own yet grows to what its content asks
// for, but never past the screen's available area (the panels stay clear).
class ScreenFit
{
public:
    // The window takes at least the size wanted, bounded by its screen's
    // available area, and never gets smaller than it is; a window that then
    // reaches past that area is moved into it.
    static void grow(QWidget *window, QSize wanted);
    // The largest size the window's own area can take on its screen.
    static QSize available(const QWidget *window);
};

#include "ScreenFit.h"
#include "ScreenKeeper.h"

#include <QPointer>
#include <QRect>
#include <QScreen>
#include <QTimer>
#include <QWidget>

QSize ScreenFit::available(const QWidget *window)
{
    const QScreen *screen = window->screen();
    if (!screen)
        return QSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    // The frame a window manager adds lies outside the window's own size.
    const QSize frame = window->frameGeometry().size() - window->size();
    return screen->availableGeometry().size() - frame.expandedTo(QSize(0, 0));
}

void ScreenFit::grow(QWidget *window, QSize wanted)
{
    const QSize room = available(window);
    const QSize target = wanted.boundedTo(room).expandedTo(window->size());
    if (target != window->size()) {
        window->resize(target);
        // A window manager may tell the frame of the new size only later:
        // the window is kept inside once the event loop turns.
        if (window->isWindow())
            QTimer::singleShot(0, window, [guard = QPointer<QWidget>(window)] {
                if (guard && guard->isVisible())
                    ScreenKeeper::keep(guard);
            });
    }
    const QScreen *screen = window->screen();
    if (!screen || !window->isWindow())
        return;
    const QRect area = screen->availableGeometry();
    const QRect frame = window->frameGeometry();
    const int x = qMax(area.left(), qMin(frame.left(), area.right() + 1 - frame.width()));
    const int y = qMax(area.top(), qMin(frame.top(), area.bottom() + 1 - frame.height()));
    if (x != frame.left() || y != frame.top())
        window->move(x, y);
}

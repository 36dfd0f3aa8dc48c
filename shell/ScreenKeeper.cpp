#include "ScreenKeeper.h"

#include <QApplication>
#include <QEvent>
#include <QPointer>
#include <QScreen>
#include <QTimer>
#include <QWidget>
#include <QWindow>

namespace {

QMargins ownFrame(const QWidget *window)
{
    const QWindow *handle = window->windowHandle();
    return handle ? handle->frameMargins() : QMargins();
}

// A window not yet framed takes the frame of one the window manager has
// framed already (the program's windows all get the same decoration).
QMargins frameOf(const QWidget *window)
{
    const QMargins own = ownFrame(window);
    if (!own.isNull() || window->windowFlags().testFlag(Qt::FramelessWindowHint))
        return own;
    for (const QWidget *other : QApplication::topLevelWidgets()) {
        if (other == window || !other->isVisible())
            continue;
        const Qt::WindowType type = other->windowType();
        if (type != Qt::Window && type != Qt::Dialog)
            continue;
        const QMargins theirs = ownFrame(other);
        if (!theirs.isNull())
            return theirs;
    }
    return own;
}

}

void ScreenKeeper::install()
{
    static QPointer<ScreenKeeper> keeper;
    if (keeper || !qApp)
        return;
    keeper = new ScreenKeeper;
    keeper->setParent(qApp);
    qApp->installEventFilter(keeper);
}

bool ScreenKeeper::kept(const QWidget *widget)
{
    if (!widget->isWindow())
        return false;
    // Menus, tooltips and pop-up lists place themselves.
    switch (widget->windowType()) {
    case Qt::Window:
    case Qt::Dialog:
    case Qt::Sheet:
    case Qt::Drawer:
        return true;
    default:
        return false;
    }
}

QSize ScreenKeeper::room(const QWidget *window)
{
    const QScreen *screen = window->screen();
    if (!screen)
        return QSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    const QMargins frame = frameOf(window);
    return screen->availableGeometry().size() - QSize(frame.left() + frame.right(), frame.top() + frame.bottom());
}

void ScreenKeeper::keep(QWidget *window)
{
    const QScreen *screen = window->screen();
    if (!screen || window->isMaximized() || window->isFullScreen())
        return;
    const QRect area = screen->availableGeometry();
    const QMargins frame = frameOf(window);
    // Resized only when larger than the room: a second size asked for
    // before the window manager has framed the first may be lost.
    QSize size = window->size();
    const QSize most = area.size() - QSize(frame.left() + frame.right(), frame.top() + frame.bottom());
    if (size.width() > most.width() || size.height() > most.height())
        size = size.boundedTo(most).expandedTo(window->minimumSize());
    // The frame's place: inside the area, its top left corner first (the
    // title bar stays reachable when the window is larger than the area).
    const QRect client = window->geometry();
    const int outerWidth = size.width() + frame.left() + frame.right();
    const int outerHeight = size.height() + frame.top() + frame.bottom();
    const int x = qMax(area.left(), qMin(client.left() - frame.left(), area.right() + 1 - outerWidth));
    const int y = qMax(area.top(), qMin(client.top() - frame.top(), area.bottom() + 1 - outerHeight));
    const QPoint place(x + frame.left(), y + frame.top());
    if (size != window->size()) {
        window->setGeometry(QRect(place, size));
    } else if (place != client.topLeft()) {
        // The place alone: a size asked for meanwhile (and not yet known
        // here) is not undone. move() takes the frame's place.
        window->move(window->pos() + (place - client.topLeft()));
    }
}

bool ScreenKeeper::eventFilter(QObject *watched, QEvent *event)
{
    const QEvent::Type type = event->type();
    // A window manager frames a window before it maps it, and a frame that
    // leaves the window where it was sends the widget no event: the window's
    // first exposure tells.
    if (type == QEvent::Expose && watched->isWindowType()) {
        // Only live windows are looked at (a kept one may be gone unhidden).
        for (QWidget *window : QApplication::topLevelWidgets()) {
            if (window->windowHandle() != watched)
                continue;
            const auto it = frames.find(window);
            if (it != frames.end() && it.value() != ownFrame(window)) {
                placing = true;
                keep(window);
                placing = false;
                frames.insert(window, ownFrame(window));
            }
            break;
        }
        return QObject::eventFilter(watched, event);
    }
    if (type != QEvent::Show && type != QEvent::Resize && type != QEvent::Move && type != QEvent::Hide)
        return QObject::eventFilter(watched, event);
    if (!watched->isWidgetType())
        return QObject::eventFilter(watched, event);
    auto *window = static_cast<QWidget *>(watched);
    if (!kept(window))
        return QObject::eventFilter(watched, event);
    if (type == QEvent::Hide) {
        frames.remove(window);
        opening.remove(window);
        return QObject::eventFilter(watched, event);
    }
    if (!window->isVisible() || placing)
        return QObject::eventFilter(watched, event);
    // While it opens, whatever sizes the window; afterwards only a frame
    // that arrives (or changes). The user's own moves and sizes (a window
    // across two screens) are left alone.
    const bool framed = frames.value(window) != ownFrame(window);
    if (type != QEvent::Show && !opening.contains(window) && !framed)
        return QObject::eventFilter(watched, event);
    placing = true;
    keep(window);
    placing = false;
    frames.insert(window, ownFrame(window));
    if (type == QEvent::Show) {
        opening.insert(window);
        // What a dialog does to its size as the event loop first turns
        // (fitting itself to its content) is kept inside too.
        QTimer::singleShot(0, window, [this, guard = QPointer<QWidget>(window)] {
            if (!guard)
                return;
            opening.remove(guard);
            if (guard->isVisible())
                keep(guard);
        });
    }
    return QObject::eventFilter(watched, event);
}

#include "ScreenKeeper.h"

#include <QApplication>
#include <QDialog>
#include <QGuiApplication>
#include <QEvent>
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

bool kept(const QWidget *widget)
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

QSize outer(QSize size, const QMargins &frame)
{
    return size + QSize(frame.left() + frame.right(), frame.top() + frame.bottom());
}

// The frame's top left corner that puts a frame of that size inside the
// area, as near to the one asked for as it can (the title bar first, when
// the frame is larger than the area).
QPoint inside(const QRect &area, QPoint at, QSize frameSize)
{
    const int x = qMax(area.left(), qMin(at.x(), area.right() + 1 - frameSize.width()));
    const int y = qMax(area.top(), qMin(at.y(), area.bottom() + 1 - frameSize.height()));
    return QPoint(x, y);
}

}

ScreenKeeper *ScreenKeeper::instance()
{
    static QPointer<ScreenKeeper> keeper;
    if (!keeper && qApp) {
        keeper = new ScreenKeeper;
        keeper->setParent(qApp);
        qApp->installEventFilter(keeper);
        // The window manager hands the keyboard on as the dialog goes, and
        // now and then to no window at all: then it goes home again.
        connect(qApp, &QGuiApplication::focusWindowChanged, keeper, [k = keeper.data()](QWindow *now) {
            if (now || !k->home || !k->sinceClosed.isValid() || k->sinceClosed.hasExpired(2000))
                return;
            if (k->home->isVisible() && !QApplication::activeModalWidget() && !QApplication::activePopupWidget())
                k->home->activateWindow();
        });
    }
    return keeper;
}

void ScreenKeeper::install()
{
    instance();
}

QSize ScreenKeeper::room(const QWidget *window)
{
    const QScreen *screen = window->screen();
    if (!screen)
        return QSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    QMargins frame = ownFrame(window);
    // Not framed yet: it will get the frame the others have.
    if (frame.isNull() && !window->windowFlags().testFlag(Qt::FramelessWindowHint))
        if (const ScreenKeeper *keeper = instance())
            frame = keeper->knownFrame;
    return screen->availableGeometry().size() - outer(QSize(0, 0), frame);
}

void ScreenKeeper::keep(QWidget *window)
{
    const QScreen *screen = window->screen();
    if (!screen || window->isMaximized() || window->isFullScreen())
        return;
    const QRect area = screen->availableGeometry();
    const QRect frame = window->frameGeometry();
    if (area.contains(frame))
        return;
    const QMargins margins = ownFrame(window);
    QSize size = window->size();
    const QSize most = room(window);
    if (size.width() > most.width() || size.height() > most.height())
        size = size.boundedTo(most).expandedTo(window->minimumSize());
    const QPoint place = inside(area, frame.topLeft(), outer(size, margins));
    // One step: a move and a resize apart would be two for the user to see.
    if (size != window->size())
        window->setGeometry(QRect(place + QPoint(margins.left(), margins.top()), size));
    else if (place != frame.topLeft())
        window->move(place); // move() takes the frame's place
}

void ScreenKeeper::grow(QWidget *window, QSize wanted)
{
    const QSize target = wanted.boundedTo(room(window)).expandedTo(window->size());
    if (target == window->size())
        return;
    ScreenKeeper *keeper = instance();
    const auto it = keeper && window->windowHandle() ? keeper->windows.find(window->windowHandle())
                                                      : QHash<QWindow *, Opening>::iterator();
    const bool mapped = window->isVisible() && (!keeper || it == keeper->windows.end() || it->mapped);
    if (!mapped || !window->isWindow() || !window->screen()) {
        window->resize(target);
        // Not yet mapped: a window the program places is placed for its new size.
        if (keeper && it != keeper->windows.end() && it->over)
            keeper->centre(window);
        return;
    }
    // Mapped: the new size and, where it would reach out, the place inside,
    // as one change.
    const QMargins margins = ownFrame(window);
    const QRect frame = window->frameGeometry();
    const QPoint place = inside(window->screen()->availableGeometry(), frame.topLeft(), outer(target, margins));
    if (place == frame.topLeft())
        window->resize(target);
    else
        window->setGeometry(QRect(place + QPoint(margins.left(), margins.top()), target));
}

void ScreenKeeper::centre(QWidget *window)
{
    const auto it = windows.constFind(window->windowHandle());
    if (it == windows.constEnd() || !it->over || !window->screen())
        return;
    QMargins frame = ownFrame(window);
    if (frame.isNull())
        frame = knownFrame;
    const QSize size = outer(window->size(), frame);
    const QRect over = it->over->frameGeometry();
    const QPoint at = over.center() - QPoint(size.width() / 2, size.height() / 2);
    const QPoint place = inside(window->screen()->availableGeometry(), at, size);
    if (place != window->frameGeometry().topLeft())
        window->move(place);
}

void ScreenKeeper::showing(QWidget *window)
{
    QWindow *handle = window->windowHandle();
    if (!handle)
        return;
    Opening &opening = windows[handle];
    opening = Opening();
    opening.window = window;
    if (QWidget *had = QApplication::focusWidget(); had && had->window() != window)
        opening.opener = had;
    if (window->isMaximized() || window->isFullScreen())
        return;
    // Larger than the screen has room for: shrunk before it is mapped (a
    // second size asked for while the window manager frames the first may
    // be lost, so only when needed).
    const QSize most = room(window);
    const QSize size = window->size();
    if (size.width() > most.width() || size.height() > most.height())
        window->resize(size.boundedTo(most).expandedTo(window->minimumSize()));
    // A place given already (a stored one) is kept.
    if (window->testAttribute(Qt::WA_Moved))
        return;
    const bool dialog = window->windowType() == Qt::Dialog || window->windowType() == Qt::Sheet;
    if (dialog && qobject_cast<QDialog *>(window) && window->parentWidget()) {
        // A window manager that frames the windows puts a dialog over the
        // window it belongs to. The toolkit would centre it itself, without
        // the frame, as a place chosen by the user: it is told the dialog
        // has its place, and that place goes nowhere (the native window
        // already has the dialog's size, so only the size is sent).
        if (!knownFrame.isNull()) {
            window->setAttribute(Qt::WA_Moved);
            if (handle->size() != window->size())
                handle->resize(window->size());
            opening.leftToManager = true;
        }
        return;
    }
    // A window of its own opened from another (a page viewer), or a dialog
    // of a kind window managers place as they place any window (a drawer is
    // a utility window to them): it goes over the window it came from, its
    // frame counted.
    QWidget *from = opening.opener ? opening.opener->window() : QApplication::activeWindow();
    if (from && from != window && from->isVisible()) {
        opening.over = from;
        centre(window);
    }
}

void ScreenKeeper::exposed(QWidget *window)
{
    const QMargins frame = ownFrame(window);
    if (!frame.isNull())
        knownFrame = frame;
    placing = true;
    keep(window);
    placing = false;
}

void ScreenKeeper::hidden(QWidget *window)
{
    const Opening opening = windows.take(window->windowHandle());
    QWidget *opener = opening.opener;
    if (!opener)
        return;
    QWidget *home = opener->window();
    if (!home->isVisible() || home == window)
        return;
    // Another dialog still open over it keeps the keyboard.
    if (QWidget *modal = QApplication::activeModalWidget(); modal && modal != home && modal != window)
        return;
    // The keyboard goes back to the control that had it; where that one is
    // gone from sight, the window keeps the control it has chosen.
    QWidget *target = opener;
    if (!target->isVisible() || !target->isEnabled())
        target = home->focusWidget();
    if (!target || !target->isVisible() || !target->isEnabled())
        return;
    if (QApplication::activeWindow() != home)
        home->activateWindow();
    target->setFocus(Qt::OtherFocusReason);
    this->home = home;
    sinceClosed.start();
    // The window manager may have taken the focus away before this asked
    // for it (the toolkit then tells no change): looked at again shortly.
    for (int ms : {100, 400})
        QTimer::singleShot(ms, this, [this] {
            QWidget *back = this->home;
            if (back && back->isVisible() && !QApplication::activeWindow() && !QApplication::activeModalWidget()
                && !QApplication::activePopupWidget())
                back->activateWindow();
        });
}

bool ScreenKeeper::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::Expose: {
        // The first exposure of a window: its frame is known by now.
        if (!watched->isWindowType())
            break;
        const auto it = windows.find(static_cast<QWindow *>(watched));
        if (it == windows.end() || it->mapped || !it->window || !static_cast<QWindow *>(watched)->isExposed())
            break;
        it->mapped = true;
        it->over = nullptr;
        // A dialog that changed its size while it was shown is sent with its
        // place after all (the toolkit sends both then), and stands in the
        // corner: it goes over its window once.
        if (it->leftToManager && it->window->parentWidget()) {
            QWidget *parent = it->window->parentWidget()->window();
            if ((it->window->frameGeometry().center() - parent->frameGeometry().center()).manhattanLength() > 40) {
                it->over = parent;
                placing = true;
                centre(it->window);
                placing = false;
                it->over = nullptr;
            }
        }
        exposed(it->window);
        break;
    }
    case QEvent::Show:
    case QEvent::Hide:
    case QEvent::Resize: {
        // Spontaneous ones are the window system's: a window restored from
        // its icon, or sized by the user.
        if (!watched->isWidgetType() || event->spontaneous())
            break;
        auto *window = static_cast<QWidget *>(watched);
        if (!kept(window))
            break;
        if (event->type() == QEvent::Show) {
            showing(window);
        } else if (event->type() == QEvent::Hide) {
            hidden(window);
        } else if (!placing && window->isVisible()) {
            // Grown by the program once mapped (its content asked for more):
            // back inside where it reaches out.
            const auto it = windows.constFind(window->windowHandle());
            if (it != windows.constEnd() && it->mapped) {
                placing = true;
                keep(window);
                placing = false;
            }
        }
        break;
    }
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

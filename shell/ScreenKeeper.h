#pragma once

#include <QElapsedTimer>
#include <QHash>
#include <QMargins>
#include <QObject>
#include <QPointer>
#include <QSize>

class QWidget;
class QWindow;

// Where the program's windows go, all in one place.
//
// A window manager places a new window itself, a dialog over the window it
// belongs to; a place the program gives a window before it is mapped is
// taken for the user's choice (X11's "user specified location") and kept,
// even in a corner. So a dialog is left to the window manager (or, without
// one, to the toolkit), and a window that belongs to no other is put over
// the window it was opened from. Once the frame is known (the first
// exposure), a window whose frame lies outside its screen's available area
// is moved in, and shrunk where larger, only as far as that needs, in one
// step. Where the user moves a window later is left alone.
//
// When a dialog or box closes, the window it was opened from is active
// again, with the keyboard on the control that had it.
class ScreenKeeper : public QObject
{
public:
    // Watches every window of the application; once, whoever calls it.
    static void install();
    // The largest size the window itself can have inside its screen's
    // available area, its frame (or the one it will get) left out.
    static QSize room(const QWidget *window);
    // The window takes at least the size wanted, bounded by room(), and
    // never gets smaller than it is; one that would then reach past the
    // available area is moved back inside in the same step.
    static void grow(QWidget *window, QSize wanted);
    // Moves the window into its screen's available area, and shrinks it to
    // it where larger (never below its minimum size), when its frame lies
    // outside; only as far as needed.
    static void keep(QWidget *window);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    ScreenKeeper() = default;
    static ScreenKeeper *instance();
    void showing(QWidget *window);
    void hidden(QWidget *window);
    void exposed(QWidget *window);
    // Over the window it was opened from, as far as the screen has room.
    void centre(QWidget *window);

    struct Opening {
        QPointer<QWidget> window;
        // The control that had the keyboard when the window opened.
        QPointer<QWidget> opener;
        // Put over this window by the program, until it is mapped.
        QPointer<QWidget> over;
        // A dialog left to the window manager to place.
        bool leftToManager = false;
        bool mapped = false;
    };
    QHash<QWindow *, Opening> windows;
    // The frame the window manager gives the program's windows, once seen:
    // it stands in for the frame of a window not yet framed.
    QMargins knownFrame;
    bool placing = false;
    // The window a dialog last gave the keyboard back to, and since when.
    QPointer<QWidget> home;
    QElapsedTimer sinceClosed;
};

#pragma once

#include <QHash>
#include <QMargins>
#include <QObject>
#include <QSet>
#include <QSize>

class QWidget;

// Keeps every window and dialog, frame and title bar included, inside its
// screen's available area when it opens: moved, and shrunk to it where it
// is larger (never below its minimum size). A window manager frames a
// window only after it is shown: until the frame is known, that of another
// framed window stands in for it, and the window is placed again once its
// own frame arrives. Where the user moves a window later is left alone.
class ScreenKeeper : public QObject
{
public:
    // Watches every window of the application; once, whoever calls it.
    static void install();
    // Moves and shrinks the window into its screen's available area now.
    static void keep(QWidget *window);
    // The largest size the window itself can have inside its screen's
    // available area, its frame (or the one it will get) left out.
    static QSize room(const QWidget *window);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    ScreenKeeper() = default;
    static bool kept(const QWidget *widget);

    // The frame each open window had when it was last placed.
    QHash<QWidget *, QMargins> frames;
    // Windows shown whose event loop has not turned since.
    QSet<QWidget *> opening;
    bool placing = false;
};

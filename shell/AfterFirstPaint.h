#pragma once

#include <QObject>
#include <functional>

class QWidget;

// Runs a part of the start once the first window has been painted and what
// else was waiting is done, so that the window does not wait for it: the
// window's icon, the mark that this copy works in the folder. Should the
// window not be painted (shown where it cannot be seen), the part runs a
// little after the window was shown.
class AfterFirstPaint : public QObject
{
public:
    // Watches 'window'; 'then' runs once, or never when the window goes
    // first.
    static void run(QWidget *window, std::function<void()> then);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    bool event(QEvent *event) override;

private:
    AfterFirstPaint(QWidget *window, std::function<void()> then);
    void runNow();
    void stopWatching();

    std::function<void()> m_then;
    bool m_posted = false;
};

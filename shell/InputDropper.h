#pragma once

#include <QObject>
#include <QPointer>

class QWidget;

// Takes every input event while work runs in the window's own thread and
// drops it, so that a click made meanwhile does not run once the work is
// over: the queued input is delivered, and dropped, by the event loop
// turns made while it holds, the last one by release(). The window cannot
// be closed meanwhile. A box the work itself opens takes the user's answer.
class InputDropper : public QObject
{
public:
    InputDropper() = default;
    ~InputDropper() override;

    void hold();
    // One more turn of the loop, dropping what was queued, then input flows.
    void release();
    bool holding() const { return m_holding; }
    // A loop turn for paints and window events, without timers (a filter's
    // delayed refresh would send a request of its own inside the work).
    static void turn();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QPointer<QWidget> m_modalAtStart;
    bool m_holding = false;
};

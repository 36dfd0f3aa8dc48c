#pragma once

#include "InputDropper.h"
#include "WorkProgress.h"

#include <QObject>
#include <QPointer>

#include "percentProgress.h"

class QWidget;
class Translator;

// The main window's side of long work: the progress overlay laid over the
// window with the work's title and count. While the work runs it turns the
// event loop now and then, so the window keeps painting, and takes every
// input event meanwhile and drops it: a click made during an import must
// not run once the import is over. The window cannot be closed meanwhile.
class WorkOverlay : public QObject, public WorkProgressSink
{
    Q_OBJECT

public:
    WorkOverlay(QWidget *window, const Translator *translator);
    ~WorkOverlay() override;

    void workStarted(const QString &titleKey, qint64 total) override;
    void workStep(qint64 done) override;
    void workEnded() override;

    // The overlay, for tests; null before the first long work.
    percentProgress *overlay() const { return m_overlay; }
    bool busy() const { return m_busy; }

private:
    void turn();

    QWidget *m_window;
    const Translator *m_translator;
    QPointer<percentProgress> m_overlay;
    QPointer<QWidget> m_focus;
    InputDropper m_input;
    bool m_busy = false;
};

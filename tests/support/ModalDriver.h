#pragma once

#include "ctrlPopup.h"
#include "formModal.h"

#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QTimer>
#include <functional>

// Acts on the dialogs a journey opens as they come up, each once: the
// record editors in turn, and every notice (read, then closed). Each
// editor and notice runs its own event loop, so the driver keeps itself
// scheduled and finds them from inside those loops. (A plain QObject, no
// meta-object: the timers only need it as their context.)
class ModalDriver : public QObject
{
public:
    struct Seen {
        QString name; // the editor's object name: object and tab
        int recordId;
        int mode;
    };
    QList<std::function<void(formModal *)>> steps;
    QList<Seen> editors;
    QStringList notices;
    int unexpected = 0; // editors with no step left, closed unsaved

    void start()
    {
        running = true;
        QTimer::singleShot(0, this, &ModalDriver::tick);
    }
    void stop() { running = false; }
    // Clicks opener and runs the steps on the editors it opens, until every
    // step ran and no modal dialog is left.
    void drive(QAbstractButton *opener, const QList<std::function<void(formModal *)>> &steps);

private:
    void tick();

    bool running = false;
    QElapsedTimer sinceStep;
};

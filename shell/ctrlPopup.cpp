/*
 * A popup dialog that shows one text and deletes itself when it closes. A mouse press on it closes
 * it at once. With autoClose, a single-shot delay starts a 100 ms timer whose ticks fade the
 * window out until it accepts.
 */
#include "ctrlPopup.h"
#include "ui_ctrlPopup.h"

#include <QEvent>
#include <QTimer>

ctrlPopup::ctrlPopup(QWidget *parent, const QString &text, bool autoClose)
    : QDialog(parent), ui(new Ui::ctrlPopup)
{
    ui->setupUi(this);
    setWindowFlags(Qt::Popup);
    setAttribute(Qt::WA_DeleteOnClose);
    ui->labelText->setText(text);
    ui->labelText->adjustSize();
    adjustSize();
    installEventFilter(this);
    timer = new QTimer(this);
    connect(timer, &QTimer::timeout, this, &ctrlPopup::fade);
    // The delay is 50 ms per character, capped at one hour before the cast to int: a 40-character
    // text waits 2000 ms.
    if (autoClose)
        QTimer::singleShot(int(qMin<qint64>(text.size() * 50, 60 * 60 * 1000)), this, &ctrlPopup::slowAccept);
}

ctrlPopup::~ctrlPopup()
{
    delete ui;
}

bool ctrlPopup::isFading() const
{
    return timer->isActive();
}

bool ctrlPopup::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == this && event->type() == QEvent::MouseButtonPress) {
        // Stopping the timer keeps a pending fade tick from changing the opacity of a dialog that
        // is already closing.
        timer->stop();
        accept();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void ctrlPopup::slowAccept()
{
    timer->start(100);
}

void ctrlPopup::fade()
{
    m_opacity -= 0.05;
    // Twenty steps from 1.0 reach 0 up to rounding: close then, not a step later.
    if (m_opacity > 1e-9) {
        setWindowOpacity(m_opacity);
        return;
    }
    timer->stop();
    accept();
}

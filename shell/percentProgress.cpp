/*
 * Wraps a generated form made of a title label, a progress bar and a Cancel button. The title and
 * button texts are translated once, in the constructor, and a Cancel click is passed on as
 * CancelSignal. A long job on the interface thread calls setMaximum to reset the bar, then step or
 * setValue as it goes, and setText to paint a new title during the run.
 */
#include "percentProgress.h"
#include "Translator.h"
#include "ui_percentProgress.h"

#include <QCoreApplication>

percentProgress::percentProgress(QWidget *parent, const Translator *translator)
    : QWidget(parent), ui(new Ui::percentProgress)
{
    ui->setupUi(this);
    ui->labelTitle->setText(translate(translator, ui->labelTitle->text()));
    ui->ctrl_Cancel->setText(translate(translator, ui->ctrl_Cancel->text()));
    connect(ui->ctrl_Cancel, &QPushButton::clicked, this, &percentProgress::CancelSignal);
}

percentProgress::~percentProgress()
{
    delete ui;
}

void percentProgress::setCancelVisible(bool visible)
{
    ui->ctrl_Cancel->setVisible(visible);
}

void percentProgress::setText(const QString &text)
{
    ui->labelTitle->setText(text);
    // The caller keeps the thread busy, so the repaint happens here or not
    // at all; clicks must wait until the run is over.
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void percentProgress::setMaximum(int maximum)
{
    // Set to zero before the new maximum, so a bar used again for a new run starts empty, whatever
    // the last run left.
    ui->progressBar->setValue(0);
    ui->progressBar->setMaximum(maximum);
}

void percentProgress::step()
{
    ui->progressBar->setValue(ui->progressBar->value() + 1);
}

void percentProgress::setValue(int value)
{
    ui->progressBar->setValue(value);
}

QString percentProgress::text() const
{
    return ui->labelTitle->text();
}

int percentProgress::value() const
{
    return ui->progressBar->value();
}

int percentProgress::maximum() const
{
    return ui->progressBar->maximum();
}

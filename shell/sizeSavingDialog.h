#pragma once

#include <QDialog>

// The base of every resizable dialog: the size a dialog had when it closed
// is kept in group "Geometry" of the settings file under the dialog's object
// name, and the next dialog of that name opens with it.
class sizeSavingDialog : public QDialog
{
    Q_OBJECT

public:
    explicit sizeSavingDialog(QWidget *parent = nullptr);

    // Call after setting the object name. Restores the stored size, or fits
    // the dialog to its content as it shows or once the event loop runs
    // (after the subclass has filled it). True when a value was stored under the name, even one
    // that is no size.
    bool restoreSize();

protected:
    void showEvent(QShowEvent *event) override;

private Q_SLOTS:
    void adjustSlot();
    void writeSize();

private:
    // No size was stored: the dialog fits its content when it first shows,
    // or once the event loop turns, whichever comes first.
    bool fitPending = false;
};

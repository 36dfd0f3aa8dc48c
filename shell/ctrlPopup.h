#pragma once

#include <QDialog>

class QTimer;
namespace Ui {
class ctrlPopup;
}

// A transient notice. With autoClose it waits 50 ms per character of its
// text, then fades out over about 2 seconds and closes; a mouse press closes
// it at once. It deletes itself when it closes.
class ctrlPopup : public QDialog
{
    Q_OBJECT

public:
    ctrlPopup(QWidget *parent, const QString &text, bool autoClose);
    ~ctrlPopup() override;

    double opacity() const { return m_opacity; }
    bool isFading() const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private Q_SLOTS:
    void slowAccept();
    void fade();

private:
    Ui::ctrlPopup *ui;
    QTimer *timer;
    double m_opacity = 1.0;
};

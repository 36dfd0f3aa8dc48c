#pragma once

#include <QWidget>

class Translator;
namespace Ui {
class percentProgress;
}

// The overlay laid over the main window while a long document or template
// run keeps the interface thread busy: a title, a bar, an optional Cancel.
class percentProgress : public QWidget
{
    Q_OBJECT

public:
    percentProgress(QWidget *parent, const Translator *translator);
    ~percentProgress() override;

    void setCancelVisible(bool visible);
    // Paints the new title before returning; user input stays queued.
    void setText(const QString &text);
    void setMaximum(int maximum); // value 0
    void step();
    void setValue(int value);

    QString text() const;
    int value() const;
    int maximum() const;

Q_SIGNALS:
    void CancelSignal();

private:
    Ui::percentProgress *ui;
};

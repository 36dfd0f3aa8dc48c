#pragma once

#include <QMessageBox>

class QLabel;
class QTextDocument;

// A message box whose text wraps at the word boundaries where it can and
// anywhere where it must: a path longer than the box is wide goes on in the
// next line instead of being cut at the box's edge (the toolkit's own box
// would break every word anywhere, or cut a plain text). The box is no
// wider than the toolkit makes it and as tall as its text then needs.
class ScreenMessageBox : public QMessageBox
{
public:
    ScreenMessageBox(Icon icon, const QString &title, const QString &text, QWidget *parent);

protected:
    bool event(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void wrapText();
    // Lays the label's text out anew where anything asked for it (the label
    // then takes the toolkit's wrapping again) and sets the box's wrapping;
    // whether it had to be set.
    static bool keepWrapping(QLabel *label, QTextDocument *text);
};

#pragma once

#include <QLabel>

class QLineEdit;
class QTimer;
class Translator;

// A short notice under a one-line field about input the field did not take
// as typed. It is a window of its own that is never activated and takes no
// focus, so the keys typed after it still reach the field; it hides itself
// after a few seconds, and when the field loses the keyboard or is hidden.
class entryNotice : public QLabel
{
    Q_OBJECT

public:
    // Shows text under field, with the field's notice made on first use.
    static entryNotice *show(QWidget *field, const QString &text);
    // The field's notice, null before the first.
    static entryNotice *of(const QWidget *field);

    // When edit refuses a keystroke or a paste, says which characters it
    // does not take (characters: as they are shown, "& < > |" say).
    static void tellRefusals(QLineEdit *edit, const QString &characters, const Translator *translator);
    // Gives edit a validator that turns what the stored structure cannot
    // hold into spaces as it is typed or pasted, and refuses what does not
    // match pattern (none when empty); each is told.
    static void guardStorable(QLineEdit *edit, const QString &pattern, const QString &characters,
                              const Translator *translator);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    explicit entryNotice(QWidget *field);

    QWidget *field;
    QTimer *hideTimer;
};

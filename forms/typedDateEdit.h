#pragma once

#include <QDateEdit>

class Translator;

// The toolkit's date control, taking a date typed as people write it: with
// the locale's separators or without, with spaces beside them or in their
// place, with one-digit days and months, after Tab, after a click on any
// section and over a selected section.
//
// The toolkit moves on to the next section by itself once a digit has
// filled one; the separator typed right after it then skipped a second
// section ("07.04.2026" gave 07.03.0420). Here that separator moves no
// further. A click leaves a cursor in a full section, where the toolkit
// takes no digit; here typing after a click goes over the section clicked.
// A whole date typed since the field was entered or clicked is taken
// whole, whichever section the typing began in; a day and month typed
// ("31.12.") in the year held. And a year of two digits
// ("7.4.26", as the locale's own short format writes it) is read as the
// import reads it, 2000 to 2029 or 1930 to 1999, once the typing ends:
// at Enter, at a shortcut key, when the field loses the keyboard. A whole
// date pasted is taken wherever the cursor is, into no date too; Up and Down
// step from the date shown. A section left unfinished ("07.04.202") is not
// saved unseen: the first Enter or shortcut shows the date the control
// holds, the next one saves it. Leaving the field over such a section shows
// that date too, and tells so (a click that took the keyboard to save must
// not save it unseen).
class typedDateEdit : public QDateEdit
{
    Q_OBJECT

public:
    explicit typedDateEdit(QWidget *parent = nullptr);

    // The date a typed text names in the display format's order of day,
    // month and year: the three numbers apart with one separator each and
    // a year of four digits (or two, with shortYear), or eight digits
    // without separators. Null when the text names no whole date the
    // control can hold.
    QDate wholeDate(const QString &typed, bool shortYear = false) const;

    void stepBy(int steps) override;

    // A whole date typed whose day or month does not exist is told under
    // the field, with the date the field holds instead.
    void tellNoSuchDate(const Translator *translator);

Q_SIGNALS:
    // The field lost the keyboard for the reason given over a section left
    // unfinished, and now shows the date it holds instead.
    void fellBack(Qt::FocusReason reason);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    bool event(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    // What was typed so far no longer counts towards a whole date.
    void startTyping();
    // Takes a date shown with a two-digit year as that date, and an emptied
    // text as no date. False when a section was left unfinished: the text
    // then shows the date held instead.
    bool finishTyping();

private:
    bool isSeparator(QChar c) const;
    // The display format's first separator; none when it has no separator.
    QChar ownSeparator() const;
    // The day and month typed ("31.12") in the year held, where the year is
    // the last section.
    QDate withYearHeld(const QString &typed) const;
    // The day, month and year a typed text names, as wholeDate reads them,
    // whether or not they make a date.
    bool typedNumbers(const QString &text, bool shortYear, int &day, int &month, int &year) const;

    // The last digit filled its section, and the control moved on.
    bool sectionFilled = false;
    // A click put the cursor where the next digit goes.
    bool clicked = false;
    // A shortcut's press was held back to show the date it would save.
    bool heldBack = false;
    // What was typed since the field was entered or clicked.
    QString typed;
    const Translator *noticeTranslator = nullptr;
};

#pragma once

#include <QDateEdit>

class Translator;

// The toolkit's date control, taking a date typed as people write it, in
// whatever short format the system has: with the format's separators or
// others ("./-," and spaces), with or without leading zeros, in Latin digits
// or the locale's own, with the format's literal text, month names where it
// names months, after Tab, after a click on any section and over a selected
// section.
//
// The control reads the typing itself rather than leaving it to the
// toolkit, which fits each digit into the section under the cursor: a date
// typed whole after a click on its second section went centuries away, and
// a day past the month's end became the month's last day. Here the keys
// typed are shown as typed, section by section, and read once the date is
// complete: when its last section holds its full width, when a separator
// follows the last section, or when the typing ends (Enter, a shortcut,
// Tab, the keyboard leaving the field). Nothing changes the date before.
//
// A complete date is read whole, three numbers in the format's order,
// wherever the typing began; a single section typed after a click goes
// over that section alone. A year of two digits is read as the import
// reads it, 1930 to 2029. A date that does not exist (a day past the
// month's end, a month over 12, a 0) is told under the field, and the field
// keeps the date it held before the typing. A year left unfinished
// ("07.04.202") is not saved unseen: the first Enter or shortcut shows the
// date the control takes instead (the year held), the next one saves it;
// leaving the field over it shows that date too, and tells so.
//
// Tab and Shift+Tab leave the field (the toolkit walks its sections); a
// separator and the arrow keys move between the sections.
class typedDateEdit : public QDateEdit
{
    Q_OBJECT

public:
    explicit typedDateEdit(QWidget *parent = nullptr);

    // The date a text names read whole in the display format's order (a
    // year of two digits with shortYear); null when it names none, or one
    // that does not exist or that the control cannot hold.
    QDate wholeDate(const QString &text, bool shortYear = false) const;

    void stepBy(int steps) override;

    // A complete date typed that does not exist is told under the field.
    void tellNoSuchDate(const Translator *translator);
    // True once after a date was told and no date was taken since: a save
    // asked for then is answered by showing the date the field holds.
    bool takeTold();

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
    // Nothing typed so far counts any more.
    void startTyping();
    // Ends the typing: takes the date typed, or tells that it does not
    // exist and shows the date held, and takes an emptied text as no date.
    // False when a section was left unfinished: the text then shows the
    // date taken instead.
    bool finishTyping();

private:
    // The display format read as sections and the literal text around them.
    struct Section {
        QChar kind;      // 'd', 'M' or 'y'
        QString pattern; // "d", "dd", "MMM", "yyyy", ...
        int width;       // the digits that fill it
        bool named;      // a month written by name
    };
    // One number or name typed, in the section it goes to.
    struct Part {
        QString text;
        bool closed = false;  // by a separator, by its full width or by what follows
        bool byWidth = false; // its digits filled the section
        bool sepAfter = false;
    };
    struct Split {
        QList<Part> parts;
        bool beyond = false; // a number typed past the last section
    };
    struct Layout {
        QList<Section> sections;
        QStringList literals; // before the first section, between each two, after the last
        bool readable = false;
    };
    enum class Outcome { Taken, Unfinished, NoSuchDate };

    Layout layout() const;
    bool isSeparator(QChar c) const;
    // The typed text read from section first on.
    Split split(const QString &text, const Layout &l, int first) const;
    // The date a reading names, the sections not typed as in base.
    Outcome read(const Split &s, const Layout &l, int first, QDate base, QDate &out) const;
    int monthNamed(const QString &name) const;
    // The reading in force: from the section the typing began in, or from
    // the first once more was typed than fits there.
    int readingStart(const Split &fromStart, const Layout &l, bool ending) const;
    // Every number ended so far fits the section it is read into.
    bool plausible(const Split &s, const Layout &l, int first) const;
    bool complete(const Split &s, const Layout &l, int first) const;
    // The text of a reading: the sections typed as typed, the others as
    // in the date the typing began from; cursor: after the last typed.
    QString typedText(const Split &s, const Layout &l, int first, qsizetype *cursor) const;
    void showTyped();
    bool isNullDate() const;
    QString heldText() const;
    bool absorbs(QChar c) const;
    // A whole date written in the format read as wholeDate does; Unfinished
    // where the text is no such date.
    Outcome readWhole(const QString &text, bool shortYear, QDate &out) const;
    // A date that does not exist is told, naming it as shown.
    void tell(const QString &shown);
    // A date set over a typing ends it.
    void dropTypingSetOver();

    bool typing = false;
    // The characters typed since the typing began, and the text showing them.
    QString typed;
    QString shownTyped;
    // The date held when the typing began, the date whose sections stand
    // where none was typed (today in no date), and the section it began in.
    QDate before;
    QDate base;
    int startSection = 0;
    // A date just completed: its separator and trailing text are taken.
    bool absorbing = false;
    // A shortcut's press was held back to show the date it would save.
    bool heldBack = false;
    bool told = false;
    const Translator *noticeTranslator = nullptr;
};

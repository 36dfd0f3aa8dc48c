#include "typedDateEdit.h"
#include "twoDigitYears.h"
#include "Translator.h"
#include "entryNotice.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLineEdit>

namespace {
const char *const kNoSuchDate = "There is no such date: %1; the field holds %2.";
}

typedDateEdit::typedDateEdit(QWidget *parent) : QDateEdit(parent)
{
    // A click lands on the line edit inside, not on the control.
    lineEdit()->installEventFilter(this);
}

void typedDateEdit::tellNoSuchDate(const Translator *translator)
{
    noticeTranslator = translator;
}

void typedDateEdit::startTyping()
{
    sectionFilled = false;
    typed.clear();
}

bool typedDateEdit::finishTyping()
{
    if (isReadOnly())
        return true;
    // A paste into no date comes after its blank; an emptied text is no date
    // where the control has one.
    const QString text = lineEdit()->text().trimmed();
    if (text.isEmpty() && !specialValueText().isEmpty()) {
        if (date() != minimumDate())
            setDate(minimumDate());
        return true;
    }
    // What was typed, where it names the date: the text may show a day the
    // toolkit fit to the month held before ("31.12" in November shows 30.12).
    QDate shown = wholeDate(typed, true);
    if (!shown.isValid())
        shown = withYearHeld(typed);
    if (!shown.isValid())
        shown = wholeDate(text, true);
    if (shown.isValid()) {
        if (shown != date())
            setDate(shown);
        return true;
    }
    // A section left unfinished ("07.04.202"): the control holds the date it
    // held before, which it shows now rather than keep it unseen.
    const QString held = date() == minimumDate() && !specialValueText().isEmpty() ? specialValueText()
                                                                                  : textFromDateTime(dateTime());
    if (lineEdit()->text() == held)
        return true;
    startTyping();
    lineEdit()->setText(held);
    return false;
}

void typedDateEdit::stepBy(int steps)
{
    // Up and Down step from what is shown: "07.04.26" up is 2027.
    finishTyping();
    QDateEdit::stepBy(steps);
}

void typedDateEdit::focusOutEvent(QFocusEvent *event)
{
    const bool whole = finishTyping();
    QDateEdit::focusOutEvent(event);
    if (!whole)
        Q_EMIT fellBack(event->reason());
}

// Shift, Control and the other modifiers, pressed on their own.
static bool modifierKey(int key)
{
    return key >= Qt::Key_Shift && key <= Qt::Key_ScrollLock;
}

bool typedDateEdit::event(QEvent *event)
{
    // Tab in a blank text: the toolkit walks sections that are not there
    // and never leaves the field.
    if (event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        if ((key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab)
            && !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier))
            && lineEdit()->text().trimmed().isEmpty()) {
            finishTyping();
            QWidget::focusNextPrevChild(key->key() == Qt::Key_Tab && !(key->modifiers() & Qt::ShiftModifier));
            return true;
        }
    }
    // A shortcut (Ctrl+S, an Alt mnemonic) may save what is shown before the
    // field loses the keyboard. Over an unfinished section it is held back:
    // its first press shows the date that would be saved, the next saves it.
    if (event->type() == QEvent::ShortcutOverride
        && (static_cast<QKeyEvent *>(event)->modifiers() & (Qt::ControlModifier | Qt::AltModifier))
        && !modifierKey(static_cast<QKeyEvent *>(event)->key())) {
        const bool handled = QDateEdit::event(event);
        // The toolkit may ask again for the same press, once the text is whole.
        if (!event->isAccepted() && (heldBack || !finishTyping())) {
            heldBack = true;
            event->accept();
        }
        return handled;
    }
    return QDateEdit::event(event);
}

void typedDateEdit::focusInEvent(QFocusEvent *event)
{
    startTyping();
    clicked = false;
    QDateEdit::focusInEvent(event);
}

bool typedDateEdit::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == lineEdit() && (event->type() == QEvent::MouseButtonPress
                                  || event->type() == QEvent::MouseButtonDblClick)) {
        startTyping();
        clicked = true;
    }
    return QDateEdit::eventFilter(watched, event);
}

bool typedDateEdit::isSeparator(QChar c) const
{
    if (c.isLetterOrNumber() || c.isSpace())
        return false;
    // The locale's own, and those people type in its place.
    return displayFormat().contains(c) || QStringLiteral("./-,").contains(c);
}

QDate typedDateEdit::wholeDate(const QString &text, bool shortYear) const
{
    int day = 0, month = 0, year = 0;
    if (!typedNumbers(text, shortYear, day, month, year))
        return QDate();
    const QDate date(year, month, day);
    return date.isValid() && date >= minimumDate() && date <= maximumDate() ? date : QDate();
}

bool typedDateEdit::typedNumbers(const QString &text, bool shortYear, int &day, int &month, int &year) const
{
    // The order of the sections: d, M and y once each, or no whole date.
    QString order;
    const QString format = displayFormat();
    for (int i = 0; i < format.size(); ++i) {
        const QChar c = format.at(i);
        if (!c.isLetter() || (i > 0 && format.at(i - 1) == c))
            continue;
        if (c != QLatin1Char('d') && c != QLatin1Char('M') && c != QLatin1Char('y'))
            return false;
        if (order.contains(c))
            return false;
        order += c;
    }
    if (order.size() != 3)
        return false;

    QStringList parts;
    bool allDigits = true;
    for (QChar c : text)
        allDigits = allDigits && c.isDigit();
    if (allDigits && text.size() == 8) {
        int at = 0;
        for (QChar section : order) {
            const int width = section == QLatin1Char('y') ? 4 : 2;
            parts << text.mid(at, width);
            at += width;
        }
    } else {
        QString part;
        for (QChar c : text) {
            if (c.isDigit()) {
                part += c;
            } else if (part.isEmpty() || !isSeparator(c)) {
                return false; // a separator first, two together, or no separator at all
            } else {
                parts << part;
                part.clear();
            }
        }
        parts << part;
        if (parts.size() != 3)
            return false;
    }
    for (int i = 0; i < 3; ++i) {
        const QString &part = parts.at(i);
        const QChar section = order.at(i);
        if (section == QLatin1Char('y') ? part.size() != 4 && !(shortYear && part.size() == 2)
                                         : part.isEmpty() || part.size() > 2)
            return false;
        (section == QLatin1Char('d') ? day : section == QLatin1Char('M') ? month : year) = part.toInt();
        if (section == QLatin1Char('y') && part.size() == 2)
            year = fullYear(year);
    }
    return true;
}

void typedDateEdit::keyPressEvent(QKeyEvent *event)
{
    if (heldBack && !modifierKey(event->key())) {
        // The shortcut held back comes as a key press: it has been answered.
        heldBack = false;
        if (event->modifiers() & (Qt::ControlModifier | Qt::AltModifier)) {
            event->accept();
            return;
        }
    }
    if (event == QKeySequence::Paste && !isReadOnly()) {
        // A whole date pasted is taken whole, wherever the cursor is; the
        // toolkit takes a paste only over the whole text selected.
        const QDate pasted = wholeDate(QGuiApplication::clipboard()->text().trimmed(), true);
        if (pasted.isValid()) {
            startTyping();
            clicked = false;
            setDate(pasted);
            setSelectedSection(sectionAt(sectionCount() - 1));
            event->accept();
            return;
        }
    }
    const QString text = event->text();
    const bool character = text.size() == 1 && text.at(0).isPrint()
        && !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && !finishTyping()) {
        // Not passed on to save: the first Enter shows what would be saved.
        event->accept();
        return;
    }
    if (isReadOnly() || !character) {
        // Keys that move, delete or leave begin the typing anew; Shift and
        // the other modifiers pressed on their own change nothing.
        if (!modifierKey(event->key())) {
            startTyping();
            clicked = false;
        }
        QDateEdit::keyPressEvent(event);
        // A text emptied (Backspace or Cut over all of it) is no date at
        // once where the control has one: it holds what it shows.
        if (lineEdit()->text().trimmed().isEmpty())
            finishTyping();
        return;
    }
    QChar c = text.at(0);
    // A space where the format has none is written as a separator ("7 4
    // 2026") or beside one ("7. 4. 2026"). A space or separator right after
    // a separator, or a space first, is no section's end: it moves nowhere.
    const bool space = c.isSpace() && !displayFormat().contains(c) && !ownSeparator().isNull();
    if (space || isSeparator(c)) {
        if (typed.isEmpty() ? space : isSeparator(typed.back())) {
            event->accept();
            return;
        }
        if (space)
            c = ownSeparator();
    }
    typed += c;
    if (isSeparator(c)) {
        clicked = false;
        if (sectionFilled) {
            // The control moved on when the digits filled the section: the
            // separator written after them is where the typing already is.
            sectionFilled = false;
            event->accept();
        } else {
            // Moves to the next section whichever separator was typed.
            const QString format = displayFormat();
            const QChar own = ownSeparator().isNull() ? c : ownSeparator();
            if (own == text.at(0) || format.contains(text.at(0))) {
                QDateEdit::keyPressEvent(event);
            } else {
                QKeyEvent asOwn(event->type(), own.unicode(), event->modifiers(), QString(own));
                QDateEdit::keyPressEvent(&asOwn);
                event->setAccepted(asOwn.isAccepted());
            }
        }
    } else {
        if (clicked && !lineEdit()->hasSelectedText())
            setSelectedSection(currentSection());
        clicked = false;
        const int before = currentSectionIndex();
        QDateEdit::keyPressEvent(event);
        sectionFilled = c.isDigit() && currentSectionIndex() != before;
    }
    QDate whole = wholeDate(typed);
    // A day and month typed with the separator after them: the toolkit fit
    // the day to the month held before it took the month typed.
    if (!whole.isValid() && !typed.isEmpty() && isSeparator(typed.back()))
        whole = withYearHeld(typed.chopped(1));
    if (whole.isValid() && whole != date()) {
        setDate(whole);
        setSelectedSection(sectionAt(sectionCount() - 1));
    }
    // The toolkit fits a day or month that does not exist to one that does
    // ("29.02.2025" shows 28.02.2025); easily missed, so it is told.
    int day = 0, month = 0, year = 0;
    if (noticeTranslator && !whole.isValid() && typedNumbers(typed, false, day, month, year)
        && !QDate(year, month, day).isValid())
        entryNotice::show(this, translate(noticeTranslator, QString::fromUtf8(kNoSuchDate))
                                    .arg(typed, lineEdit()->text()));
}

QChar typedDateEdit::ownSeparator() const
{
    for (QChar f : displayFormat())
        if (!f.isLetter() && !f.isSpace())
            return f;
    return QChar();
}

QDate typedDateEdit::withYearHeld(const QString &typed) const
{
    const QString format = displayFormat();
    const QChar own = ownSeparator();
    qsizetype last = format.size() - 1;
    while (last >= 0 && !format.at(last).isLetter())
        --last;
    if (own.isNull() || last < 0 || format.at(last) != QLatin1Char('y') || date() == minimumDate())
        return QDate();
    return wholeDate(typed + own + QString::number(date().year()).rightJustified(4, QLatin1Char('0')));
}

#include "typedDateEdit.h"
#include "twoDigitYears.h"
#include "Translator.h"
#include "entryNotice.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QSignalBlocker>

namespace {
const char *const kNoSuchDate = "There is no such date: %1; the field holds %2.";
const char *const kNoSuchDateNone = "There is no such date: %1; the field holds no date.";

// Digits of any script: the locale's own digits are digits too.
int number(const QString &digits)
{
    int n = 0;
    for (QChar c : digits)
        n = n * 10 + c.digitValue();
    return n;
}

bool allDigits(const QString &text)
{
    for (QChar c : text)
        if (!c.isDigit())
            return false;
    return !text.isEmpty();
}

// Shift, Control and the other modifiers, pressed on their own.
bool modifierKey(int key)
{
    return key >= Qt::Key_Shift && key <= Qt::Key_ScrollLock;
}
}

typedDateEdit::typedDateEdit(QWidget *parent) : QDateEdit(parent)
{
    // A click lands on the line edit inside, not on the control.
    lineEdit()->installEventFilter(this);
    // The date changes when a typing is read, not at each key the toolkit
    // takes itself (Backspace, Cut): the filter would read its list for
    // half a date.
    setKeyboardTracking(false);
}

void typedDateEdit::tellNoSuchDate(const Translator *translator)
{
    noticeTranslator = translator;
}

bool typedDateEdit::takeTold()
{
    const bool was = told;
    told = false;
    return was;
}

void typedDateEdit::startTyping()
{
    typing = false;
    typed.clear();
    absorbing = false;
}

bool typedDateEdit::isNullDate() const
{
    return !specialValueText().isEmpty() && date() == minimumDate();
}

QString typedDateEdit::heldText() const
{
    return isNullDate() ? specialValueText() : textFromDateTime(dateTime());
}

typedDateEdit::Layout typedDateEdit::layout() const
{
    Layout l;
    const QString format = displayFormat();
    const QChar quote(QLatin1Char('\''));
    QString literal;
    for (qsizetype i = 0; i < format.size();) {
        const QChar c = format.at(i);
        if (c == quote) {
            // Quoted text ("'г'."); two quotes stand for one.
            qsizetype j = i + 1;
            if (j < format.size() && format.at(j) == quote) {
                literal += quote;
                i = j + 1;
                continue;
            }
            for (; j < format.size(); ++j) {
                if (format.at(j) != quote) {
                    literal += format.at(j);
                } else if (j + 1 < format.size() && format.at(j + 1) == quote) {
                    literal += quote;
                    ++j;
                } else {
                    break;
                }
            }
            i = j + 1;
            continue;
        }
        if (!c.isLetter()) {
            literal += c;
            ++i;
            continue;
        }
        qsizetype j = i;
        while (j < format.size() && format.at(j) == c)
            ++j;
        const QString pattern = format.mid(i, j - i);
        i = j;
        // Day, month and year once each; a weekday name or a time is no
        // date typed as three numbers.
        if ((c != QLatin1Char('d') && c != QLatin1Char('M') && c != QLatin1Char('y'))
            || (c == QLatin1Char('d') && pattern.size() > 2))
            return Layout();
        for (const Section &s : std::as_const(l.sections))
            if (s.kind == c)
                return Layout();
        l.literals << literal;
        literal.clear();
        const bool named = c == QLatin1Char('M') && pattern.size() > 2;
        const int width = c == QLatin1Char('y') && pattern.size() != 2 ? 4 : 2;
        l.sections << Section{c, pattern, width, named};
    }
    l.literals << literal;
    l.readable = l.sections.size() == 3;
    return l;
}

bool typedDateEdit::isSeparator(QChar c) const
{
    if (c.isLetterOrNumber())
        return false;
    // The format's own, the bidirectional marks beside them ("7‏/4‏/2026"),
    // and those people type in their place.
    return c.isSpace() || c.category() == QChar::Other_Format || QStringLiteral("./-,").contains(c)
        || displayFormat().contains(c);
}

bool typedDateEdit::absorbs(QChar c) const
{
    const Layout l = layout();
    return isSeparator(c) || (l.readable && l.literals.last().contains(c, Qt::CaseInsensitive));
}

typedDateEdit::Split typedDateEdit::split(const QString &text, const Layout &l, int first) const
{
    Split s;
    const int room = int(l.sections.size()) - first;
    for (QChar c : text) {
        if (c.isDigit() || c.isLetter()) {
            Part *part = s.parts.isEmpty() ? nullptr : &s.parts.last();
            if (!part || part->closed || part->text.back().isDigit() != c.isDigit()) {
                // A name after digits, or digits after a name, begins the next section.
                if (part)
                    part->closed = true;
                if (s.parts.size() >= room) {
                    s.beyond = true;
                    break;
                }
                s.parts.append(Part());
                part = &s.parts.last();
            }
            part->text += c;
            const Section &section = l.sections.at(first + int(s.parts.size()) - 1);
            if (c.isDigit() && part->text.size() >= section.width) {
                part->closed = true;
                part->byWidth = true;
            }
        } else if (isSeparator(c) && !s.parts.isEmpty()) {
            // One separator or several ends the number before it; that
            // number may have ended already by filling its section.
            s.parts.last().closed = true;
            s.parts.last().sepAfter = true;
        }
    }
    return s;
}

int typedDateEdit::monthNamed(const QString &name) const
{
    const QLocale shown = locale();
    const QString typedName = name.toCaseFolded();
    int begins = 0;
    int count = 0;
    for (int m = 1; m <= 12; ++m) {
        for (QLocale::FormatType type : {QLocale::ShortFormat, QLocale::LongFormat})
            for (QString known : {shown.monthName(m, type), shown.standaloneMonthName(m, type)}) {
                known = known.toCaseFolded();
                if (known.endsWith(QLatin1Char('.')))
                    known.chop(1);
                if (known == typedName)
                    return m;
            }
        if (shown.monthName(m, QLocale::LongFormat).toCaseFolded().startsWith(typedName)) {
            begins = m;
            ++count;
        }
    }
    return count == 1 ? begins : 0;
}

typedDateEdit::Outcome typedDateEdit::read(const Split &s, const Layout &l, int first, QDate base,
                                           QDate &out) const
{
    int day = base.day();
    int month = base.month();
    int year = base.year();
    bool unfinished = false;
    for (int i = 0; i < s.parts.size(); ++i) {
        const QString &text = s.parts.at(i).text;
        if (text.isEmpty())
            continue;
        const Section &section = l.sections.at(first + i);
        int value = 0;
        if (text.at(0).isDigit()) {
            value = number(text);
        } else if (section.named) {
            value = monthNamed(text);
        } else {
            return Outcome::NoSuchDate;
        }
        if (section.kind == QLatin1Char('y')) {
            // Two digits are read as 1930–2029; one or three are a year
            // still being typed, which keeps the year held.
            if (text.size() == 2)
                year = fullYear(value);
            else if (text.size() == 4)
                year = value;
            else
                unfinished = true;
        } else if (section.kind == QLatin1Char('d')) {
            day = value;
        } else {
            month = value;
        }
    }
    const QDate date(year, month, day);
    if (!date.isValid() || date < minimumDate() || date > maximumDate()
        || (date == minimumDate() && !specialValueText().isEmpty()))
        return Outcome::NoSuchDate;
    out = date;
    return unfinished ? Outcome::Unfinished : Outcome::Taken;
}

bool typedDateEdit::plausible(const Split &s, const Layout &l, int first) const
{
    for (int i = 0; i < s.parts.size(); ++i) {
        const Part &part = s.parts.at(i);
        const Section &section = l.sections.at(first + i);
        if (part.text.isEmpty())
            continue;
        if (!part.text.at(0).isDigit()) {
            if (!section.named)
                return false;
            continue;
        }
        if (!part.closed || section.kind == QLatin1Char('y'))
            continue;
        const int value = number(part.text);
        if (value < 1 || value > (section.kind == QLatin1Char('d') ? 31 : 12))
            return false;
    }
    return true;
}

int typedDateEdit::readingStart(const Split &fromStart, const Layout &l, bool ending) const
{
    if (startSection == 0)
        return 0;
    const int room = int(l.sections.size()) - startSection;
    if (fromStart.beyond)
        return 0;
    if (fromStart.parts.size() == room && fromStart.parts.last().sepAfter) {
        // A separator after the last section is the format's own text
        // after it ("d.M.yyyy." after a click on the year) when that section
        // is finished; else more follows than fits: a whole date typed from
        // a later section.
        const QString &last = fromStart.parts.last().text;
        const bool finished = l.sections.last().kind == QLatin1Char('y') ? last.size() == 4 : !last.isEmpty();
        if (l.literals.last().trimmed().isEmpty() || !finished)
            return 0;
    }
    // A number that no section clicked can hold ("20" over the month of
    // "2026. 4. 7.", a name over the year) begins a whole date; one number
    // alone is still the section's, and told.
    if (!plausible(fromStart, l, startSection)) {
        const Split whole = split(typed, l, 0);
        if (plausible(whole, l, 0) && (!ending || whole.parts.size() > 1))
            return 0;
    }
    return startSection;
}

bool typedDateEdit::complete(const Split &s, const Layout &l, int first) const
{
    if (s.parts.size() != l.sections.size() - first)
        return false;
    const Part &last = s.parts.last();
    if (last.sepAfter)
        return true;
    if (!last.byWidth)
        return false;
    // Digits alone typed from a later section may still become a whole
    // date of eight digits: the last section full is not yet the end while
    // they could begin one ("2026" over the day, in a year-first format;
    // not "2019" over the year, as no month is 19).
    if (first == 0 || !allDigits(typed) || typed.size() >= 8)
        return true;
    return !plausible(split(typed, l, 0), l, 0);
}

QString typedDateEdit::typedText(const Split &s, const Layout &l, int first, qsizetype *cursor) const
{
    QString text = l.literals.at(0);
    qsizetype end = text.size();
    for (int i = 0; i < l.sections.size(); ++i) {
        const int at = i - first;
        if (at >= 0 && at < s.parts.size() && !s.parts.at(at).text.isEmpty()) {
            text += s.parts.at(at).text;
            end = text.size();
        } else {
            text += locale().toString(base, l.sections.at(i).pattern);
        }
        text += l.literals.at(i + 1);
    }
    if (cursor)
        *cursor = end;
    return text;
}

void typedDateEdit::showTyped()
{
    const Layout l = layout();
    const Split fromStart = split(typed, l, startSection);
    const int first = readingStart(fromStart, l, false);
    qsizetype cursor = 0;
    const QString text = typedText(first == startSection ? fromStart : split(typed, l, first), l, first, &cursor);
    // Shown as typed: the toolkit's own reading would fit the text to a
    // date at each key, which is what went wrong.
    QLineEdit *edit = lineEdit();
    const QSignalBlocker blocker(edit);
    const QValidator *validator = edit->validator();
    edit->setValidator(nullptr);
    edit->setText(text);
    shownTyped = text;
    edit->setCursorPosition(int(cursor));
    edit->setValidator(validator);
}

bool typedDateEdit::finishTyping()
{
    if (isReadOnly())
        return true;
    dropTypingSetOver();
    if (!typing) {
        // A paste into no date comes after its blank; an emptied text is no
        // date where the control has one.
        const QString text = lineEdit()->text().trimmed();
        if (text.isEmpty() && !specialValueText().isEmpty()) {
            if (date() != minimumDate())
                setDate(minimumDate());
            return true;
        }
        const QString held = heldText();
        if (lineEdit()->text() == held)
            return true;
        // What the toolkit's own keys left (Backspace), where it names a date.
        const QDate shown = wholeDate(text, true);
        if (shown.isValid()) {
            if (shown != date())
                setDate(shown);
            return true;
        }
        // A section left unfinished: the control holds the date it held
        // before, which it shows now rather than keep it unseen.
        lineEdit()->setText(held);
        return false;
    }
    typing = false;
    const Layout l = layout();
    const Split fromStart = split(typed, l, startSection);
    int first = readingStart(fromStart, l, true);
    // Six or eight digits alone are a whole date wherever they began.
    if (first != 0 && allDigits(typed) && (typed.size() == 6 || typed.size() == 8))
        first = 0;
    const Split s = first == startSection ? fromStart : split(typed, l, first);
    const QString shown = typedText(s, l, first, nullptr).trimmed();
    typed.clear();
    QDate taken;
    const Outcome outcome = s.parts.isEmpty() ? Outcome::Taken : read(s, l, first, base, taken);
    if (s.parts.isEmpty())
        taken = before;
    if (outcome == Outcome::NoSuchDate)
        taken = before;
    // Shown again as the toolkit writes it, also where the date stays.
    setDate(taken);
    setSelectedSection(sectionAt(sectionCount() - 1));
    if (outcome == Outcome::NoSuchDate) {
        tell(shown);
        return true;
    }
    told = false;
    return outcome == Outcome::Taken;
}

void typedDateEdit::tell(const QString &shown)
{
    told = true;
    if (noticeTranslator) {
        const QString notice = isNullDate()
            ? translate(noticeTranslator, QString::fromUtf8(kNoSuchDateNone)).arg(shown)
            : translate(noticeTranslator, QString::fromUtf8(kNoSuchDate)).arg(shown, heldText());
        entryNotice::show(this, notice);
    }
}

void typedDateEdit::dropTypingSetOver()
{
    // A date set from outside while one is half typed (the filter's Clear,
    // whose click leaves the keyboard here) shows over the typing: the next
    // Tab or Enter would read the half typed date back over it.
    if (typing && lineEdit()->text() != shownTyped)
        startTyping();
}

void typedDateEdit::stepBy(int steps)
{
    // Up and Down step from what is shown: "07.04.26" up is 2027.
    finishTyping();
    QDateEdit::stepBy(steps);
}

void typedDateEdit::focusOutEvent(QFocusEvent *event)
{
    const bool done = finishTyping();
    absorbing = false;
    QDateEdit::focusOutEvent(event);
    if (!done)
        Q_EMIT fellBack(event->reason());
}

bool typedDateEdit::event(QEvent *event)
{
    // Tab and Shift+Tab leave the field, for the form's next or previous
    // field; the toolkit walks the date's sections first.
    if (event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        if ((key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab)
            && !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
            QWidget::focusNextPrevChild(key->key() == Qt::Key_Tab && !(key->modifiers() & Qt::ShiftModifier));
            event->accept();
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
    QDateEdit::focusInEvent(event);
}

bool typedDateEdit::eventFilter(QObject *watched, QEvent *event)
{
    // A click ends the typing; the next key begins a typing in the section
    // clicked.
    if (watched == lineEdit() && (event->type() == QEvent::MouseButtonPress
                                  || event->type() == QEvent::MouseButtonDblClick)) {
        if (typing)
            finishTyping();
        startTyping();
    }
    return QDateEdit::eventFilter(watched, event);
}

QDate typedDateEdit::wholeDate(const QString &text, bool shortYear) const
{
    QDate out;
    return readWhole(text, shortYear, out) == Outcome::Taken ? out : QDate();
}

typedDateEdit::Outcome typedDateEdit::readWhole(const QString &text, bool shortYear, QDate &out) const
{
    // Unfinished: the text is no whole date written in the format.
    const Layout l = layout();
    if (!l.readable)
        return Outcome::Unfinished;
    const Split s = split(text.trimmed(), l, 0);
    if (s.parts.size() != l.sections.size() || s.beyond)
        return Outcome::Unfinished;
    for (int i = 0; i < s.parts.size(); ++i) {
        const QString &part = s.parts.at(i).text;
        const Section &section = l.sections.at(i);
        if (section.kind == QLatin1Char('y') ? part.size() != 4 && !(shortYear && part.size() == 2)
                                             : part.isEmpty() || (!part.at(0).isDigit() && !section.named))
            return Outcome::Unfinished;
    }
    return read(s, l, 0, QDate::currentDate(), out);
}

void typedDateEdit::keyPressEvent(QKeyEvent *event)
{
    dropTypingSetOver();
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
        const QString clip = QGuiApplication::clipboard()->text().trimmed();
        QDate pasted;
        const Outcome outcome = readWhole(clip, true, pasted);
        if (outcome != Outcome::Unfinished) {
            // One that does not exist is told as a typed one is; the
            // toolkit would take the month's last day over a selection.
            startTyping();
            if (outcome == Outcome::Taken) {
                told = false;
                setDate(pasted);
            } else {
                // What was typed before goes: the date held shows.
                lineEdit()->setText(heldText());
                tell(clip);
            }
            setSelectedSection(sectionAt(sectionCount() - 1));
            event->accept();
            return;
        }
    }
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        if (!finishTyping()) {
            // Not passed on to save: the first Enter shows what would be saved.
            event->accept();
            return;
        }
        // The toolkit reads the text shown again, and tells the same date
        // as a change: the filter would read its list once more.
        const QSignalBlocker same(lineEdit()->text() == heldText() ? this : nullptr);
        QDateEdit::keyPressEvent(event);
        return;
    }
    const QString text = event->text();
    const Layout l = layout();
    const bool character = text.size() == 1 && (text.at(0).isPrint() || text.at(0).category() == QChar::Other_Format)
        && !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
    if (isReadOnly() || !l.readable || !character) {
        if (typing && event->key() == Qt::Key_Backspace && !isReadOnly()) {
            typed.chop(1);
            showTyped();
            event->accept();
            return;
        }
        // Keys that move, delete or leave end the typing; Shift and the
        // other modifiers pressed on their own change nothing.
        if (!modifierKey(event->key())) {
            if (typing)
                finishTyping();
            absorbing = false;
        }
        QDateEdit::keyPressEvent(event);
        // A text emptied (Backspace or Cut over all of it) is no date at
        // once where the control has one: it holds what it shows.
        if (lineEdit()->text().trimmed().isEmpty())
            finishTyping();
        return;
    }
    event->accept();
    const QChar c = text.at(0);
    if (!typing) {
        // The separator and the text the format writes after a date just
        // completed belong to it.
        if (absorbing && absorbs(c))
            return;
        absorbing = false;
        if (isSeparator(c)) {
            // A separator moves on to the next section; a space moves nowhere.
            if (!c.isSpace() && !isNullDate() && currentSectionIndex() + 1 < sectionCount())
                setSelectedSection(sectionAt(currentSectionIndex() + 1));
            return;
        }
        if (!c.isDigit() && !c.isLetter())
            return;
        typing = true;
        typed.clear();
        // The toolkit's own keys (Backspace) left part of a section: the
        // typing goes on from the digits before the cursor.
        const QString now = lineEdit()->text();
        if (now != heldText() && !isNullDate()) {
            const int cursor = lineEdit()->cursorPosition();
            int from = cursor;
            while (from > 0 && now.at(from - 1).isLetterOrNumber())
                --from;
            typed = now.mid(from, cursor - from);
        }
        before = date();
        // No date shows no sections: the typing starts from today.
        base = isNullDate() ? QDate::currentDate() : before;
        startSection = isNullDate() ? 0 : qBound(0, currentSectionIndex(), int(l.sections.size()) - 1);
    }
    const QString was = typed;
    typed += c;
    const Split fromStart = split(typed, l, startSection);
    const int first = readingStart(fromStart, l, false);
    const Split s = first == startSection ? fromStart : split(typed, l, first);
    if (c.isLetter()) {
        // Letters only name a month, in a format that names months.
        const bool named = !s.beyond && !s.parts.isEmpty() && s.parts.last().text.endsWith(c)
            && l.sections.at(first + int(s.parts.size()) - 1).named;
        if (!named) {
            typed = was;
            if (typed.isEmpty())
                typing = false;
            return;
        }
    }
    showTyped();
    if (complete(s, l, first)) {
        finishTyping();
        absorbing = true;
    }
}

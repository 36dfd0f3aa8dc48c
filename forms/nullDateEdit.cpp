#include "nullDateEdit.h"

#include <QKeyEvent>

nullDateEdit::nullDateEdit(QWidget *parent) : typedDateEdit(parent)
{
    // The earliest day a date control can hold stands for "no date". The
    // toolkit's default, 14 September 1752, would turn every earlier date,
    // one imported say, into no date, and saving any other field of the
    // record would then erase it.
    setMinimumDate(QDate(100, 1, 1));
    // A space: an empty special text would turn the special value off.
    setSpecialValueText(QStringLiteral(" "));
}

void nullDateEdit::setDay(const QString &julianDay)
{
    bool ok = false;
    const qint64 day = julianDay.toLongLong(&ok);
    // Julian day 0 is a valid date to the toolkit, but stored it means none.
    const QDate date = ok && day != 0 ? QDate::fromJulianDay(day) : QDate();
    if (date.isValid() && date > minimumDate() && date <= maximumDate())
        setDate(date);
    else
        clearDate();
}

qint64 nullDateEdit::day() const
{
    return isNull() ? 0 : date().toJulianDay();
}

void nullDateEdit::stepBy(int steps)
{
    finishTyping();
    if (isNull())
        setDate(QDate::currentDate());
    else
        typedDateEdit::stepBy(steps);
}

void nullDateEdit::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Delete && !isReadOnly()) {
        clearDate();
        startTyping();
        event->accept();
        return;
    }
    typedDateEdit::keyPressEvent(event);
}

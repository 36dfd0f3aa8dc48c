#pragma once

#include "typedDateEdit.h"

// A date control that can hold "no date": its lowest date stands for it and
// shows as empty text. The Delete key clears the date; stepping up from no
// date, or typing into it, starts at today rather than at the lowest date.
class nullDateEdit : public typedDateEdit
{
    Q_OBJECT

public:
    explicit nullDateEdit(QWidget *parent = nullptr);

    // Julian day 0, an empty text or anything that is no valid date shows
    // as no date.
    void setDay(const QString &julianDay);
    // The Julian day shown, 0 for no date.
    qint64 day() const;
    bool isNull() const { return date() == minimumDate(); }
    void clearDate() { setDate(minimumDate()); }

    void stepBy(int steps) override;

protected:
    void keyPressEvent(QKeyEvent *event) override;
};

#pragma once

#include <QModelIndex>
#include <QObject>

class QAbstractItemView;

// Return and keypad Enter on a list's current row open it, as a double
// click does (and F2 as well where asked). Read as keys: a view's
// `activated` comes on a single click under some styles.
class RowOpenKeys : public QObject
{
    Q_OBJECT

public:
    // Watches the view; owned by it.
    static RowOpenKeys *install(QAbstractItemView *view, bool withF2 = false);

Q_SIGNALS:
    void opened(const QModelIndex &index);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    RowOpenKeys(QAbstractItemView *view, bool withF2);

    QAbstractItemView *view;
    bool withF2;
};

/*
 * Filters the watched view's key presses. Return, keypad Enter and, when asked, F2, with no
 * modifier but the keypad one, emit opened for the current row and are consumed. Every other event
 * goes on unchanged.
 */
#include "RowOpenKeys.h"

#include <QAbstractItemView>
#include <QKeyEvent>

RowOpenKeys::RowOpenKeys(QAbstractItemView *view, bool withF2) : QObject(view), view(view), withF2(withF2)
{
    view->installEventFilter(this);
}

RowOpenKeys *RowOpenKeys::install(QAbstractItemView *view, bool withF2)
{
    return new RowOpenKeys(view, withF2);
}

bool RowOpenKeys::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != view || event->type() != QEvent::KeyPress)
        return QObject::eventFilter(watched, event);
    const auto *key = static_cast<QKeyEvent *>(event);
    // The keypad's Enter comes with the keypad modifier; any other
    // modifier makes another key (Ctrl+Return is no opening).
    const Qt::KeyboardModifiers others = key->modifiers() & ~Qt::KeypadModifier;
    const bool opens = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter || (withF2 && key->key() == Qt::Key_F2);
    if (!opens || others != Qt::NoModifier)
        return QObject::eventFilter(watched, event);
    const QModelIndex current = view->currentIndex();
    if (current.isValid())
        Q_EMIT opened(current);
    // Consumed even when there is no current row, so the key never reaches the view's own
    // handling.
    return true;
}

/*
 * Sends every box to one handler kept in a function-local static. Without a handler, show logs the
 * title and text as a core warning and returns the box's default button.
 */
#include "MessageSeam.h"

#include "coreLog.h"

#include <QDebug>

namespace {
MessageSeam::Handler &currentHandler()
{
    static MessageSeam::Handler handler;
    return handler;
}
}

int MessageSeam::show(const Box &box)
{
    if (currentHandler())
        return currentHandler()(box);
    qCWarning(lcCore).noquote() << "[box]" << box.title << ":" << box.text;
    return box.defaultButton;
}

int MessageSeam::show(Kind kind, const QString &title, const QString &text, QObject *parent)
{
    Box box;
    box.kind = kind;
    box.title = title;
    box.text = text;
    box.parent = parent;
    return show(box);
}

void MessageSeam::setHandler(Handler handler)
{
    // Moving in an empty handler makes the static test false again, which brings back the logging
    // default.
    currentHandler() = std::move(handler);
}

void criticalBox(const QString &title, const QString &text)
{
    MessageSeam::show(MessageSeam::Critical, title, text);
}

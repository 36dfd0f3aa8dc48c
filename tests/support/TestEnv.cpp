#include "TestEnv.h"

#include <QApplication>
#include <QQueue>

namespace TestEnv {

namespace {
QQueue<int> &answers()
{
    static QQueue<int> queue;
    return queue;
}
}

QList<MessageSeam::Box> &boxes()
{
    static QList<MessageSeam::Box> list;
    return list;
}

void clearBoxes()
{
    boxes().clear();
    answers().clear();
}

void answerNext(int button)
{
    answers().enqueue(button);
}

void init(const QLocale &locale)
{
    QLocale::setDefault(locale);
    MessageSeam::setHandler([](const MessageSeam::Box &box) {
        boxes().append(box);
        return answers().isEmpty() ? box.defaultButton : answers().dequeue();
    });
}

}

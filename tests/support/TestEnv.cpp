#include "TestEnv.h"

#include <QApplication>
#include <QDir>
#include <QSettings>
#include <QQueue>

#include <clocale>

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

QByteArray swapNumericLocale(const char *name)
{
    const QByteArray before = std::setlocale(LC_NUMERIC, nullptr);
    if (!std::setlocale(LC_NUMERIC, name))
        return QByteArray();
    return before;
}

void init(const QLocale &locale)
{
    // Also when a suite is run by hand, outside ctest: the site address is a
    // closed local port and the user's settings store is the test folder's.
    if (qEnvironmentVariableIsEmpty("VESK_SITE_URL"))
        qputenv("VESK_SITE_URL", "http://127.0.0.1:9");
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, QDir::currentPath() + QStringLiteral("/.config"));
    QLocale::setDefault(locale);
    MessageSeam::setHandler([](const MessageSeam::Box &box) {
        boxes().append(box);
        return answers().isEmpty() ? box.defaultButton : answers().dequeue();
    });
}

}

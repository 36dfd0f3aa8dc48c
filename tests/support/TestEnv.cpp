#include "TestEnv.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QQueue>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>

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

QString sourceFile(const QString &relative)
{
    const QString folder = qEnvironmentVariable("VESK_TEST_SOURCE_DIR");
    if (folder.isEmpty()) {
        QTest::qFail("VESK_TEST_SOURCE_DIR is not set: it names the tests' source folder (ctest sets it)",
                     __FILE__, __LINE__);
        return QString();
    }
    const QString path = QDir(folder).filePath(relative);
    if (!QFileInfo::exists(path)) {
        QTest::qFail(qPrintable(QStringLiteral("No test file %1").arg(path)), __FILE__, __LINE__);
        return QString();
    }
    return path;
}

void init(const QLocale &locale)
{
    // A run under a decimal-comma locale that is not installed would pass
    // without testing anything: the application object took the C library's
    // locale from the environment, so it must write decimal commas now.
    QByteArray wanted = qgetenv("LC_ALL");
    if (wanted.isEmpty())
        wanted = qgetenv("LANG");
    for (const char *comma : {"ru_RU", "de_DE", "uk_UA"}) {
        if (wanted.startsWith(comma) && std::strcmp(std::localeconv()->decimal_point, ",") != 0) {
            std::fprintf(stderr, "The locale %s is not installed (tools/deps.sh makes it).\n", wanted.constData());
            std::exit(1);
        }
    }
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

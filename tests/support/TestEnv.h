#pragma once

#include "MessageSeam.h"

#include <QList>
#include <QtTest>

// What every suite shares: the pinned locale, and the message boxes
// recorded and answered instead of shown.
namespace TestEnv {

// Pins the default locale (en_US unless given) and installs the box recorder.
void init(const QLocale &locale = QLocale(QLocale::English, QLocale::UnitedStates));

// The C library's LC_NUMERIC for the rest of a test: the name it had, which
// the test gives back to it; empty when name is not installed.
QByteArray swapNumericLocale(const char *name);

// Boxes shown since the last clear, in order.
QList<MessageSeam::Box> &boxes();
void clearBoxes();
// The answers (button indexes) the next boxes get, first in first out;
// without one a box gets its default button.
void answerNext(int button);

// A file of the tests' source folder (fixtures/..., support/...): the
// folder comes from VESK_TEST_SOURCE_DIR, which ctest sets, so no build
// holds the path of its clone. Fails the running test when the variable is
// not set or the file is missing, and gives an empty name then.
QString sourceFile(const QString &relative);

}

// A suite's application object: a QApplication where the suite links the
// widgets, a QGuiApplication in a suite that links the engine alone.
#ifdef QT_WIDGETS_LIB
#include <QApplication>
#define VESK_TEST_APPLICATION QApplication
#else
#include <QGuiApplication>
#define VESK_TEST_APPLICATION QGuiApplication
#endif

// A suite's main: the application object (offscreen in ctest), the pinned
// environment, then the test object.
#define VESK_TEST_MAIN(TestObject)                                                                                    \
    int main(int argc, char *argv[])                                                                                  \
    {                                                                                                                 \
        VESK_TEST_APPLICATION app(argc, argv);                                                                        \
        TestEnv::init();                                                                                              \
        TestObject tc;                                                                                                \
        return QTest::qExec(&tc, argc, argv);                                                                         \
    }

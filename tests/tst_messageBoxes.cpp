/*
 * Checks MessageBoxes and FileDialogSeam in two ways. The TestEnv recorder logs each box and
 * returns a queued or default answer. Real Qt dialogs are read and answered by a polling timer
 * while they run. A small German Translator table shows which strings pass through translation.
 * cleanup calls TestEnv::init to put the recorder back after a case installs real boxes.
 */
#include "DbConnection.h"
#include "FileDialogSeam.h"
#include "MessageBoxes.h"
#include "TestEnv.h"
#include "Translator.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

namespace {

// What a real box showed, read while it was up.
struct Seen {
    QString title;
    QString text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QStringList buttons;
    // Text of the default button; empty when the box has none.
    QString defaultButton;
    QWidget *parent = nullptr;
};

// Runs act on the next modal window once it is up (inside its own loop).
void whenModal(const std::function<void(QWidget *)> &act)
{
    // A repeating 5 ms timer, because the dialog exists only after the call under test enters its
    // loop. The first tick that finds a modal widget stops and deletes the timer before calling
    // act, so act runs once. qApp owns the timer in the meantime.
    auto *poll = new QTimer(qApp);
    QObject::connect(poll, &QTimer::timeout, poll, [poll, act] {
        if (QWidget *w = QApplication::activeModalWidget()) {
            poll->stop();
            poll->deleteLater();
            act(w);
        }
    });
    poll->start(5);
}

// Reads the next real message box, then presses key on it.
void readAndPress(Seen *seen, Qt::Key key)
{
    // Copies everything before the key press, because answering the box closes it.
    whenModal([seen, key](QWidget *w) {
        auto *box = qobject_cast<QMessageBox *>(w);
        QVERIFY(box);
        seen->title = box->windowTitle();
        seen->text = box->text();
        seen->icon = box->icon();
        seen->parent = box->parentWidget();
        for (QAbstractButton *b : box->buttons())
            seen->buttons << b->text();
        if (box->defaultButton())
            seen->defaultButton = box->defaultButton()->text();
        // Return presses the default button and Escape the escape button.
        QTest::keyClick(box, key);
    });
}

Translator german()
{
    Translator t;
    // Only these strings are translated. The %1 entry lets the load error carry the file name into
    // the German text.
    t.table = {{"Error", "Fehler"}, {"Warning", "Warnung"}, {"Information", "Hinweis"},
               {"Yes", "Ja"},       {"No", "Nein"},          {"Cannot load file %1", "Datei %1 kann nicht geladen werden"}};
    return t;
}

}

class tst_messageBoxes : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init() { TestEnv::clearBoxes(); }
    void cleanup() { TestEnv::init(); } // the recorder again after a real box
    void mainWindowBoxKinds_data();
    void mainWindowBoxKinds();
    void yesNoQuestion_data();
    void yesNoQuestion();
    void realQuestionBox_data();
    void realQuestionBox();
    void realBoxForConnectionFailure();
    void fileDialogSeam();
    void realFileDialogCancelled();
};

void tst_messageBoxes::mainWindowBoxKinds_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("boxKind");
    QTest::addColumn<QString>("title");
    QTest::newRow("0 critical") << 0 << int(MessageSeam::Critical) << "Fehler";
    QTest::newRow("1 warning") << 1 << int(MessageSeam::Warning) << "Warnung";
    QTest::newRow("2 information") << 2 << int(MessageSeam::Information) << "Hinweis";
    // Any kind other than 0, 1 or 2, such as -1, falls back to information.
    QTest::newRow("-1 information") << -1 << int(MessageSeam::Information) << "Hinweis";
}

void tst_messageBoxes::mainWindowBoxKinds()
{
    QFETCH(int, kind);
    QFETCH(int, boxKind);
    QFETCH(QString, title);
    const Translator t = german();
    QWidget parent;
    // Goes to the recorder, because no case before it has installed real boxes without cleanup
    // resetting them.
    MessageBoxes::showMessageBox(&t, "Data write error", &parent, kind);
    QCOMPARE(TestEnv::boxes().size(), 1);
    const MessageSeam::Box &box = TestEnv::boxes().first();
    QCOMPARE(int(box.kind), boxKind);
    QCOMPARE(box.title, title);
    QCOMPARE(box.text, QString("Data write error"));
    QCOMPARE(box.parent, &parent);
    QVERIFY(box.buttons.isEmpty()); // one Ok
    // Without a translator the English titles.
    MessageBoxes::showMessageBox(nullptr, "x", nullptr, 0);
    QCOMPARE(TestEnv::boxes().last().title, QString("Error"));
}

void tst_messageBoxes::yesNoQuestion_data()
{
    QTest::addColumn<bool>("yesIsDefault");
    QTest::addColumn<int>("answer"); // -1: the default
    QTest::addColumn<bool>("yes");
    // 0 is Yes and 1 is No. With no answer queued, the recorder takes the default button.
    QTest::newRow("yes") << false << 0 << true;
    QTest::newRow("no") << true << 1 << false;
    QTest::newRow("default no") << false << -1 << false;
    QTest::newRow("default yes") << true << -1 << true;
}

void tst_messageBoxes::yesNoQuestion()
{
    QFETCH(bool, yesIsDefault);
    QFETCH(int, answer);
    QFETCH(bool, yes);
    const Translator t = german();
    if (answer >= 0)
        TestEnv::answerNext(answer);
    // The title passed in is used as given, while Yes and No come through the translator.
    QCOMPARE(MessageBoxes::askYesNo(&t, "Fehler", "Delete?", nullptr, yesIsDefault), yes);
    const MessageSeam::Box &box = TestEnv::boxes().first();
    QCOMPARE(box.kind, MessageSeam::Question);
    QCOMPARE(box.buttons, QStringList({"Ja", "Nein"}));
    QCOMPARE(box.defaultButton, yesIsDefault ? 0 : 1);
    // In every row Escape maps to button 1, No, whatever the default.
    QCOMPARE(box.escapeButton, 1);
}

void tst_messageBoxes::realQuestionBox_data()
{
    QTest::addColumn<bool>("yesIsDefault");
    QTest::addColumn<int>("key");
    QTest::addColumn<bool>("yes");
    QTest::newRow("Esc answers No") << true << int(Qt::Key_Escape) << false;
    QTest::newRow("Enter takes default Yes") << true << int(Qt::Key_Return) << true;
    QTest::newRow("Enter takes default No") << false << int(Qt::Key_Return) << false;
}

void tst_messageBoxes::realQuestionBox()
{
    QFETCH(bool, yesIsDefault);
    QFETCH(int, key);
    QFETCH(bool, yes);
    // Switches to real message boxes; cleanup restores the recorder.
    MessageBoxes::install();
    const Translator t = german();
    Seen seen;
    // Must be armed before askYesNo, which blocks in the box's loop until the key press.
    readAndPress(&seen, Qt::Key(key));
    QCOMPARE(MessageBoxes::askYesNo(&t, "Frage", "Delete the record?", nullptr, yesIsDefault), yes);
    QCOMPARE(seen.title, QString("Frage"));
    QCOMPARE(seen.text, QString("Delete the record?"));
    QCOMPARE(seen.icon, QMessageBox::Question);
    QCOMPARE(seen.buttons.size(), 2);
    // Button order is left to the platform style, so only membership is checked.
    QVERIFY(seen.buttons.contains("Ja") && seen.buttons.contains("Nein"));
    QCOMPARE(seen.defaultButton, QString(yesIsDefault ? "Ja" : "Nein"));
}

void tst_messageBoxes::realBoxForConnectionFailure()
{
    MessageBoxes::install();
    // A folder named Vesk.dat sits where the database file is expected, so loading it fails.
    QDir().mkpath("folder/Vesk.dat");
    QDir::setCurrent("folder");
    Translator t = german();
    {
        DbConnection connection(&t);
        Seen seen;
        readAndPress(&seen, Qt::Key_Return);
        QVERIFY(!connection.init());
        QCOMPARE(seen.title, QString("Fehler"));
        QCOMPARE(seen.text, QString("Datei Vesk.dat kann nicht geladen werden"));
        QCOMPARE(seen.icon, QMessageBox::Critical);
        QCOMPARE(seen.buttons.size(), 1);

        Seen second;
        // The second box comes up inside database(), so it is armed just before that call.
        readAndPress(&second, Qt::Key_Escape);
        QVERIFY(!connection.database());
        QVERIFY(second.text.startsWith("Cannot open database: "));
        QCOMPARE(second.icon, QMessageBox::Critical);
    }
    QDir::setCurrent("..");

    // A main-window box of kind 1 is a real warning over its parent.
    QWidget parent;
    parent.show();
    Seen warning;
    readAndPress(&warning, Qt::Key_Return);
    MessageBoxes::showMessageBox(&t, "Check your data carefully.", &parent, 1);
    QCOMPARE(warning.title, QString("Warnung"));
    QCOMPARE(warning.icon, QMessageBox::Warning);
    QCOMPARE(warning.parent, &parent);
}

void tst_messageBoxes::fileDialogSeam()
{
    QList<FileDialogSeam::Request> asked;
    // While a handler is set, no dialog opens. Each request is logged and the handler's string
    // returned, here a path only for directory requests.
    FileDialogSeam::setHandler([&asked](const FileDialogSeam::Request &r) {
        asked << r;
        return r.mode == FileDialogSeam::Directory ? QString("/tmp/out") : QString();
    });
    QWidget parent;
    QCOMPARE(FileDialogSeam::getOpenFileName(&parent, "Choose CSV file", "/data", "CSV (*.csv)"), QString());
    QCOMPARE(FileDialogSeam::getSaveFileName(nullptr, "Save file", "/data/a.csv", "CSV (*.csv)"), QString());
    QCOMPARE(FileDialogSeam::getExistingDirectory(nullptr, "Folder", "/data"), QString("/tmp/out"));
    // Cleared before the checks, so a failing QCOMPARE cannot leave a handler pointing at the
    // local list.
    FileDialogSeam::setHandler({});
    QCOMPARE(asked.size(), 3);
    QCOMPARE(asked[0].mode, FileDialogSeam::OpenFile);
    QCOMPARE(asked[0].parent, &parent);
    QCOMPARE(asked[0].caption, QString("Choose CSV file"));
    QCOMPARE(asked[0].dir, QString("/data"));
    QCOMPARE(asked[0].filter, QString("CSV (*.csv)"));
    QCOMPARE(asked[1].mode, FileDialogSeam::SaveFile);
    QCOMPARE(asked[1].dir, QString("/data/a.csv"));
    QCOMPARE(asked[2].mode, FileDialogSeam::Directory);
    QVERIFY(asked[2].filter.isEmpty());
}

void tst_messageBoxes::realFileDialogCancelled()
{
    QString caption;
    // Rejecting the real dialog must make getOpenFileName return an empty string.
    whenModal([&caption](QWidget *w) {
        caption = w->windowTitle();
        QVERIFY(qobject_cast<QFileDialog *>(w));
        static_cast<QDialog *>(w)->reject();
    });
    QCOMPARE(FileDialogSeam::getOpenFileName(nullptr, "Choose CSV file", QDir::currentPath(), "CSV (*.csv)"),
             QString());
    QCOMPARE(caption, QString("Choose CSV file"));
}

VESK_TEST_MAIN(tst_messageBoxes)
#include "tst_messageBoxes.moc"

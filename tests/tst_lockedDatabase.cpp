#include "DbConnection.h"
#include "FileDialogSeam.h"
#include "MainWindow.h"
#include "ModalDriver.h"
#include "TestEnv.h"
#include "Types.h"
#include "areaList.h"
#include "cmn.h"
#include "formSdi.h"
#include "modalImport.h"
#include "omObject.h"
#include "personActions.h"
#include "sdiObjects.h"
#include "windowFixture.h"

#include <QSqlQuery>
#include <QToolButton>

using namespace personActions;

// Started while another program holds a lock on "Vesk.dat": after the busy
// timeout one box says the database is in use and that the program must be
// started again, and no change gets through meanwhile.
class tst_lockedDatabase : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void lockedAtStart();
    void refusedWhileLocked();
    void busyWhileWorking_data();
    void busyWhileWorking();
};

const QString kSaveInUse("The database is in use by another copy of the program or by another program, and nothing "
                         "was saved. The editor keeps what you typed: save again once the other program is done.");
const QString kImportInUse("The database is in use by another copy of the program or by another program, and nothing "
                           "was imported. Import the file again once the other program is done.");
const QString kStructureInUse("The database is in use by another copy of the program or by another program, and the "
                              "structure was not changed. Make the change again once the other program is done.");

// Client, of one field Name, with its import and export buttons, and the
// client Anna.
static bool defineClient(MainWindow *w)
{
    omObject client(1, "Client", 2);
    client.detailTabs.insert(0, "Detail");
    client.importExportButtons = true;
    client.fields << omFieldPtr(createField(ftString, 1, "Name", true, 0));
    w->structurePage()->nextObjectId = 2;
    w->structurePage()->saveObj(client);
    return QSqlQuery(*w->database()).exec("INSERT INTO t1 (f1) VALUES ('Anna')");
}

static QString stored(QSqlDatabase db)
{
    QSqlQuery q(db);
    return q.exec("SELECT xml FROM struct") && q.next() ? q.value(0).toString() : QString("none");
}

void tst_lockedDatabase::lockedAtStart()
{
    {
        MainWindow w;
        QVERIFY(defineClient(&w));
    }
    QSqlDatabase other = QSqlDatabase::addDatabase("QSQLITE", "other program");
    other.setDatabaseName("Vesk.dat");
    QVERIFY(other.open());
    const QString before = stored(other);
    QVERIFY(before.contains("Client"));
    QVERIFY(QSqlQuery(other).exec("BEGIN EXCLUSIVE"));

    TestEnv::clearBoxes();
    {
        MainWindow w;
        w.show();
        QVERIFY(!TestEnv::boxes().isEmpty());
        QCOMPARE(TestEnv::boxes().first().text,
                 QString("The database is in use by another program. Close it and start this program again once "
                         "the database is free."));
        for (const MessageSeam::Box &box : TestEnv::boxes())
            QVERIFY2(!box.text.contains("Unable to execute statement"), qPrintable(box.text));

        // Freed later, the stale empty structure still writes nothing over it.
        QVERIFY(QSqlQuery(other).exec("ROLLBACK"));
        TestEnv::clearBoxes();
        omObject town(2, "Town", 2);
        town.fields << omFieldPtr(createField(ftString, 1, "Name", true, 0));
        w.structurePage()->saveObj(town);
        QVERIFY(!w.objectById(2));
        QVERIFY(!TestEnv::boxes().isEmpty());
    }
    QCOMPARE(stored(other), before);
    QSqlQuery q(other);
    QVERIFY(q.exec("SELECT COUNT(*) FROM sqlite_master WHERE name = 't2'") && q.next());
    QCOMPARE(q.value(0).toInt(), 0);
    other.close();
    other = QSqlDatabase();
    QSqlDatabase::removeDatabase("other program");
}

// Locked by another program while this one runs: a refused structure or
// constants change, and a record save, say so in the program's words, never
// in SQLite's own, and a deletion shows no SQLite text either; freed, the
// next change goes through.
void tst_lockedDatabase::refusedWhileLocked()
{
    const QString inUse = kStructureInUse;
    windowFixture::enterFreshFolder("running");
    auto w = std::make_unique<MainWindow>();
    QVERIFY(defineClient(w.get()));

    QSqlDatabase other = QSqlDatabase::addDatabase("QSQLITE", "other program");
    other.setDatabaseName("Vesk.dat");
    QVERIFY(other.open());
    // The other program's write lock: reading goes on, writing waits.
    QVERIFY(QSqlQuery(other).exec("BEGIN IMMEDIATE"));
    QStringList seen;
    auto boxes = [&seen] {
        QStringList texts;
        for (const MessageSeam::Box &box : TestEnv::boxes())
            texts << box.text;
        seen += texts;
        TestEnv::clearBoxes();
        return texts;
    };
    TestEnv::clearBoxes();

    omObject town(2, "Town", 2);
    town.fields << omFieldPtr(createField(ftString, 1, "Name", true, 0));
    w->structurePage()->saveObj(town);
    QVERIFY(!w->objectById(2));
    QCOMPARE(boxes(), QStringList({inUse, "Failed to save the structure"}));

    w->constants()->insert("VAT", "20");
    w->structurePage()->saveStructure(false);
    QCOMPARE(boxes(), QStringList({inUse, "Failed to save the structure"}));

    w->sendRequest(rcInsert, "1|;1|,Bob");
    QCOMPARE(boxes(), QStringList{kSaveInUse});
    w->sendRequest(rcDelete, "1|;1"); // the browse form tells of the -106 answer
    QCOMPARE(boxes(), QStringList());
    for (const QString &text : std::as_const(seen))
        QVERIFY2(!text.contains("locked"), qPrintable(text));

    QVERIFY(QSqlQuery(other).exec("ROLLBACK"));
    w->structurePage()->saveObj(town);
    QVERIFY(w->objectById(2));
    QVERIFY(boxes().isEmpty());
    QSqlQuery q(other);
    QVERIFY(q.exec("SELECT group_concat(f1) FROM t1") && q.next());
    QCOMPARE(q.value(0).toString(), QString("Anna"));
    q = QSqlQuery();
    other.close();
    other = QSqlDatabase();
    QSqlDatabase::removeDatabase("other program");
    w.reset();
    windowFixture::leaveFolder();
}

void tst_lockedDatabase::busyWhileWorking_data()
{
    QTest::addColumn<QString>("work");
    for (const char *work : {"record save", "import", "structure save"})
        QTest::newRow(work) << QString::fromLatin1(work);
}

static QStringList boxTexts()
{
    QStringList texts;
    for (const MessageSeam::Box &box : TestEnv::boxes())
        texts << box.text;
    return texts;
}

static QStringList clientNames(QSqlDatabase db)
{
    QStringList names;
    QSqlQuery q(db);
    q.exec("SELECT f1 FROM t1 ORDER BY f0");
    while (q.next())
        names << q.value(0).toString();
    return names;
}

// Another writer holds the database (BEGIN IMMEDIATE, as another copy of
// the program or any SQLite client does) past the busy timeout, while this
// copy saves a record through its editor, imports a file through the
// import dialog or saves a new object through the object dialog: the box
// says that the database is in use and what became of the work, nothing is
// stored, and the record editor stays open with what was typed. Once the
// other writer has committed, the same work goes through.
void tst_lockedDatabase::busyWhileWorking()
{
    QFETCH(QString, work);
    DbConnection::setBusyTimeout(200); // the driver's five seconds, shortened
    windowFixture::enterFreshFolder("busy");
    auto w = windowFixture::startWindow();
    QVERIFY(defineClient(w.get()));

    QSqlDatabase other = QSqlDatabase::addDatabase("QSQLITE", "other writer");
    other.setDatabaseName("Vesk.dat");
    QVERIFY(other.open());
    const QString structureBefore = stored(other);
    QVERIFY(QSqlQuery(other).exec("BEGIN IMMEDIATE"));
    TestEnv::clearBoxes();
    QStringList whileHeld, storedWhileHeld;
    auto commitOther = [&] {
        whileHeld = boxTexts();
        storedWhileHeld = clientNames(other);
        TestEnv::clearBoxes();
        QVERIFY(QSqlQuery(other).exec("COMMIT"));
    };

    if (work == "record save") {
        formSdi *form = windowFixture::visit(w.get(), "Client");
        QVERIFY(form);
        bool keptOpen = false, closedAfter = false;
        QString kept;
        ModalDriver driver;
        driver.steps = {[&](formModal *e) {
            auto *edit = e->findChild<QLineEdit *>("edit_0");
            QTest::mouseClick(edit, Qt::LeftButton);
            retype(edit, "Bob");
            QTest::mouseClick(e->findChild<QPushButton *>("ctrl_Save"), Qt::LeftButton);
            keptOpen = e->isVisible();
            kept = edit->text();
            commitOther();
            // The same editor, the same click.
            QTest::mouseClick(e->findChild<QPushButton *>("ctrl_Save"), Qt::LeftButton);
            closedAfter = !e->isVisible();
            if (!closedAfter)
                e->reject();
        }};
        driver.start();
        QTest::mouseClick(form->findChild<QToolButton *>("btn_Create"), Qt::LeftButton);
        QTRY_VERIFY(driver.steps.isEmpty() && !QApplication::activeModalWidget());
        driver.stop();
        QVERIFY(keptOpen);
        QCOMPARE(kept, QString("Bob"));
        QCOMPARE(whileHeld, QStringList{kSaveInUse});
        QVERIFY(closedAfter);
    } else if (work == "import") {
        QFile file("clients.csv");
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("Name\nBob\n");
        file.close();
        const QString path = QFileInfo(file).absoluteFilePath();
        FileDialogSeam::setHandler([path](const FileDialogSeam::Request &) { return path; });
        formSdi *form = windowFixture::visit(w.get(), "Client");
        QVERIFY(form);
        auto importFile = [form] {
            QTest::mouseClick(form->list->findChild<QToolButton *>("btn_Import"), Qt::LeftButton);
            modalImport *dialog = form->findChild<modalImport *>();
            QVERIFY(dialog);
            QPushButton *ok = dialog->findChild<QPushButton *>("ctrl_Ok");
            QVERIFY(ok->isEnabled());
            QTest::mouseClick(ok, Qt::LeftButton);
            QTRY_VERIFY(!form->findChild<modalImport *>());
        };
        importFile();
        commitOther();
        importFile();
        FileDialogSeam::setHandler({});
        QCOMPARE(whileHeld, QStringList{kImportInUse});
    } else {
        windowFixture::menuAction(w.get(), "Structure")->trigger();
        auto defineTown = [&w] {
            clickIntoModal(w->structurePage()->findChild<QToolButton *>("btn_Create"), "modalObjList", [](QWidget *d) {
                QTest::keyClicks(child<QLineEdit>(d, "editName"), "Town");
                addByDoubleClick(d, "String");
                retype(child<QLineEdit>(d, "editStringName"), "Name");
                QTest::mouseClick(child<QPushButton>(d, "ctrl_Save"), Qt::LeftButton);
            });
        };
        defineTown();
        QCOMPARE(windowFixture::objectButtons(w.get()).size(), 1);
        QCOMPARE(stored(other), structureBefore);
        commitOther();
        defineTown();
        QCOMPARE(whileHeld, (QStringList{kStructureInUse, "Failed to save the structure"}));
        QCOMPARE(windowFixture::objectButtons(w.get()).size(), 2);
        QVERIFY(stored(other).contains("Town"));
    }
    // Nothing of the work while the other writer held the database; all of
    // it once that writer was done.
    QCOMPARE(storedWhileHeld, QStringList{"Anna"});
    QCOMPARE(boxTexts(), QStringList());
    QCOMPARE(clientNames(other), work == "structure save" ? QStringList{"Anna"} : (QStringList{"Anna", "Bob"}));
    if (work != "structure save")
        QCOMPARE(windowFixture::queryRows(w.get(), "SELECT f1 FROM t1 ORDER BY f0"), (QStringList{"Anna", "Bob"}));
    other.close();
    other = QSqlDatabase();
    QSqlDatabase::removeDatabase("other writer");
    w.reset();
    DbConnection::setBusyTimeout(0);
    windowFixture::leaveFolder();
}

VESK_TEST_MAIN(tst_lockedDatabase)
#include "tst_lockedDatabase.moc"

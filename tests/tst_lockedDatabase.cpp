#include "MainWindow.h"
#include "TestEnv.h"
#include "Types.h"
#include "cmn.h"
#include "omObject.h"
#include "sdiObjects.h"
#include "windowFixture.h"

#include <QSqlQuery>
#include <QToolButton>

// Started while another program holds a lock on "Vesk.dat": after the busy
// timeout one box says the database is in use and that the program must be
// started again, and no change gets through meanwhile.
class tst_lockedDatabase : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void lockedAtStart();
    void refusedWhileLocked();
};

static QString stored(QSqlDatabase db)
{
    QSqlQuery q(db);
    return q.exec("SELECT xml FROM struct") && q.next() ? q.value(0).toString() : QString("none");
}

void tst_lockedDatabase::lockedAtStart()
{
    {
        MainWindow w;
        omObject client(1, "Client", 2);
        client.fields << omFieldPtr(createField(ftString, 1, "Name", true, 0));
        w.structurePage()->nextObjectId = 2;
        w.structurePage()->saveObj(client);
        QSqlQuery(*w.database()).exec("INSERT INTO t1 (f1) VALUES ('Anna')");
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
// constants change says so in the program's words, never in SQLite's own,
// and a record save or deletion shows no SQLite text either; freed, the
// next change goes through.
void tst_lockedDatabase::refusedWhileLocked()
{
    const QString inUse("The database is in use by another program. Close it and start this program again once "
                        "the database is free.");
    windowFixture::enterFreshFolder("running");
    auto w = std::make_unique<MainWindow>();
    omObject client(1, "Client", 2);
    client.fields << omFieldPtr(createField(ftString, 1, "Name", true, 0));
    w->structurePage()->nextObjectId = 2;
    w->structurePage()->saveObj(client);
    QVERIFY(QSqlQuery(*w->database()).exec("INSERT INTO t1 (f1) VALUES ('Anna')"));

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
    QCOMPARE(boxes(), QStringList{"Data write error"});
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

VESK_TEST_MAIN(tst_lockedDatabase)
#include "tst_lockedDatabase.moc"

#include "MainWindow.h"
#include "TestEnv.h"
#include "Types.h"
#include "areaList.h"
#include "areaListModel.h"
#include "cmn.h"
#include "dbTables.h"
#include "formSdi.h"
#include "omObject.h"
#include "sdiObjects.h"

#include <QFile>
#include <QFileInfo>
#include <QListWidget>
#include <QProcess>
#include <QSqlQuery>
#include <QToolButton>

// A structure change and its table changes commit together or not at all.
// Killed between its steps: a child process (this program again) makes the
// change in a folder and is killed at a named step; the next start there
// finds the old table and structure or the new ones, never a mix, and the
// list shows every record. Failing: the old definition is back in memory
// and the user told. A list whose statement fails says so once per visit.
class tst_structureChange : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void killedChange_data();
    void killedChange();
    void failedChangeKeepsTheOldDefinition();
    void failingListIsToldOncePerVisit();
    void renamedObjectKeepsItsTemplates_data();
    void renamedObjectKeepsItsTemplates();

private:
    // Must run before the test switches into the folder; it creates the folder if missing.
    static void prepare(const QString &folder);
};

// With the child's copy batch of 50, 200 rows copy in four steps, matching the "#4" step names.
static const int clients = 200;
static const int others = 30;

// Client (1): Name, Old, Older; Other (2), which the "delete" change removes.
void tst_structureChange::prepare(const QString &folder)
{
    QDir().mkpath(folder);
    const QString back = QDir::currentPath();
    // MainWindow opens its files relative to the current directory, so the switch comes first and
    // is undone after w is destroyed.
    QDir::setCurrent(folder);
    {
        MainWindow w;
        omObject client(1, "Client", 4);
        client.fields << omFieldPtr(createField(ftString, 1, "Name", true, 0));
        client.fields << omFieldPtr(createField(ftString, 2, "Old", true, 0));
        // For this date field the checks expect column f3 and also f3_d and f3_m.
        client.fields << omFieldPtr(createField(ftDate, 3, "Older", true, 0));
        // Set before each saveObj to the id after the one being saved.
        w.structurePage()->nextObjectId = 2;
        w.structurePage()->saveObj(client);
        omObject other(2, "Other", 2);
        other.fields << omFieldPtr(createField(ftString, 1, "Title", true, 0));
        w.structurePage()->nextObjectId = 3;
        w.structurePage()->saveObj(other);
        // Table t<id> holds column f<fieldId>. The checks rely on f0 numbering rows 1 to 200 in
        // insert order, since f1 must equal 'c' || f0.
        QSqlQuery q(*w.database());
        // One transaction makes the 230 inserts a single commit.
        q.exec("BEGIN");
        for (int i = 1; i <= clients; ++i)
            q.exec(QString("INSERT INTO t1 (f1, f2) VALUES ('c%1', 'o%1')").arg(i));
        for (int i = 1; i <= others; ++i)
            q.exec(QString("INSERT INTO t2 (f1) VALUES ('x%1')").arg(i));
        q.exec("COMMIT");
    }
    QDir::setCurrent(back);
}

// The child: one change, made as the structure page's dialogs hand it over.
static int runChange(const QString &change)
{
    // 50 rows per batch splits the 200-row copy into the four steps the data rows name.
    db_setCopyBatch(50);
    MainWindow w;
    sdiObjects *page = w.structurePage();
    if (change == "edit") {
        // Two fields go in one save, a third comes.
        omObject edited = *w.objectById(1);
        // Index 1 is removed twice: first Old, then Older, which has moved to index 1.
        edited.fields.removeAt(1);
        edited.fields.removeAt(1);
        edited.fields << omFieldPtr(createField(ftNumber, 4, "New", true, 0));
        edited.nextFieldId = 5;
        page->saveEditedObj(edited);
    } else if (change == "create") {
        omObject third(3, "Third", 2);
        third.fields << omFieldPtr(createField(ftString, 1, "Label", true, 0));
        page->nextObjectId = 4;
        page->saveObj(third);
    } else if (change == "delete") {
        QListWidget *list = page->findChild<QListWidget *>("listObj");
        for (int i = 0; i < list->count(); ++i)
            list->item(i)->setSelected(list->item(i)->data(Qt::UserRole).toInt() == 2);
        // Answers the delete confirmation before it is shown.
        TestEnv::answerNext(0); // "Yes"
        page->deleteObject();
    }
    // The child is expected to die at its step, so this return is reached only if the step never
    // came.
    return TestEnv::boxes().isEmpty() ? 0 : 3;
}

static QStringList columns(QSqlDatabase *db, int objectId)
{
    QSqlQuery q(*db);
    // table_info yields one row per column, with the name in value 1; a missing table yields no
    // rows and so an empty list.
    q.exec(QString("PRAGMA table_info(t%1)").arg(objectId));
    QStringList names;
    while (q.next())
        names << q.value(1).toString();
    return names;
}

// A null object gives an empty list, so a deleted object compares equal to QStringList().
static QStringList fieldNames(const omObject *object)
{
    QStringList names;
    if (object)
        for (const auto &f : object->fields)
            names << f->name;
    return names;
}

void tst_structureChange::killedChange_data()
{
    QTest::addColumn<QString>("change");
    QTest::addColumn<QString>("step");
    QTest::addColumn<bool>("done"); // the change committed before the kill

    // The child copies the table 50 rows at a time: four steps, a kill after
    // the first, the second and the last; then it empties the old table in
    // the same steps.
    for (const char *step : {"change-begun", "rows-copied", "rows-copied#2", "rows-copied#4", "rows-removed",
                             "rows-removed#4", "old-table-dropped",
                             "new-table-renamed", "column-removed", "columns-added", "structure-written"})
        QTest::newRow(qPrintable(QString("edit, killed at ") + step)) << "edit" << step << false;
    // Only change-committed expects the new state; every step before it must leave the old one.
    QTest::newRow("edit, killed after the commit") << "edit" << "change-committed" << true;
    for (const char *step : {"table-created", "columns-added", "structure-written"})
        QTest::newRow(qPrintable(QString("create, killed at ") + step)) << "create" << step << false;
    QTest::newRow("create, killed after the commit") << "create" << "change-committed" << true;
    for (const char *step : {"table-dropped", "structure-written"})
        QTest::newRow(qPrintable(QString("delete, killed at ") + step)) << "delete" << step << false;
    QTest::newRow("delete, killed after the commit") << "delete" << "change-committed" << true;
}

void tst_structureChange::killedChange()
{
    QFETCH(QString, change);
    QFETCH(QString, step);
    QFETCH(bool, done);
    // One folder per row, so rows never share a database.
    const QString folder = QDir().absoluteFilePath(change + "-" + step);
    prepare(folder);

    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // VESK_CRASH_CHILD makes main run runChange; VESK_FAULT_STEP names the step from the row at
    // which the child is to be killed.
    env.insert("VESK_CRASH_CHILD", change);
    env.insert("VESK_FAULT_STEP", step);
    child.setProcessEnvironment(env);
    child.setWorkingDirectory(folder);
    // The child's stderr goes to the parent's, so its messages show in the test log.
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QCoreApplication::applicationFilePath(), QStringList());
    QVERIFY(child.waitForFinished(120000));
    QCOMPARE(child.exitStatus(), QProcess::CrashExit); // killed at the step

    const QString back = QDir::currentPath();
    QDir::setCurrent(folder);
    // Clears the list so only boxes from this reopening count.
    TestEnv::clearBoxes();
    {
        MainWindow w;
        w.show();
        QSqlDatabase *db = w.database();
        if (change == "edit") {
            QCOMPARE(fieldNames(w.objectById(1)),
                     done ? QStringList({"Name", "New"}) : QStringList({"Name", "Old", "Older"}));
            QCOMPARE(columns(db, 1), done ? QStringList({"f0", "f1", "f4"})
                                          : QStringList({"f0", "f1", "f2", "f3", "f3_d", "f3_m"}));
            QSqlQuery q(*db);
            // Every row still has its own name, so no row was lost, duplicated or renumbered
            // during the copy.
            QVERIFY(q.exec("SELECT COUNT(*) FROM t1 WHERE f1 = 'c' || f0") && q.next());
            QCOMPARE(q.value(0).toInt(), clients);
            // Committed: the new f4 is empty in every row. Otherwise: f2 keeps its value and f3
            // stays null.
            QVERIFY(q.exec(done ? "SELECT COUNT(*) FROM t1 WHERE f4 IS NULL"
                                : "SELECT COUNT(*) FROM t1 WHERE f2 = 'o' || f0 AND f3 IS NULL")
                    && q.next());
            QCOMPARE(q.value(0).toInt(), clients);
            // Ids still run from 1 to 200, with no gaps.
            QVERIFY(q.exec("SELECT MIN(f0), MAX(f0), COUNT(*) FROM t1") && q.next());
            QCOMPARE(q.value(0).toInt(), 1);
            QCOMPARE(q.value(1).toInt(), clients);
            QCOMPARE(q.value(2).toInt(), clients);
        } else if (change == "create") {
            QCOMPARE(fieldNames(w.objectById(3)), done ? QStringList({"Label"}) : QStringList());
            QCOMPARE(columns(db, 3), done ? QStringList({"f0", "f1"}) : QStringList());
        } else {
            QCOMPARE(fieldNames(w.objectById(2)), done ? QStringList() : QStringList({"Title"}));
            QCOMPARE(columns(db, 2), done ? QStringList() : QStringList({"f0", "f1"}));
        }
        // Every record listed, and nothing to tell.
        for (int id : {1, 2}) {
            QToolButton *tool = w.findChild<QToolButton *>(QString("tool_%1").arg(id));
            // A deleted object has no tool button.
            if (!w.objectById(id)) {
                QVERIFY(!tool);
                continue;
            }
            QVERIFY(tool);
            tool->click();
            // Clicking the button opens the object's list; it must hold every row.
            QCOMPARE(w.browseForm(id)->list->rows()->rowCount(), id == 1 ? clients : others);
        }
        QCOMPARE(TestEnv::boxes().size(), 0);
    }
    QDir::setCurrent(back);
}

void tst_structureChange::failedChangeKeepsTheOldDefinition()
{
    const QString folder = QDir().absoluteFilePath("failed");
    prepare(folder);
    const QString back = QDir::currentPath();
    QDir::setCurrent(folder);
    TestEnv::clearBoxes();
    {
        MainWindow w;
        w.show();
        // The structure cannot be written, as on a full disk.
        QSqlQuery q(*w.database());
        // The trigger aborts every UPDATE on struct with 'disk full', so the structure save fails
        // partway.
        QVERIFY(q.exec("CREATE TRIGGER full BEFORE UPDATE ON struct BEGIN SELECT RAISE(ABORT, 'disk full'); END"));
        omObject *before = w.objectById(1);
        omObject edited = *before;
        edited.fields.removeAt(1);
        edited.fields << omFieldPtr(createField(ftNumber, 4, "New", true, 0));
        edited.nextFieldId = 5;
        w.structurePage()->saveEditedObj(edited);

        // The same pointer comes back: the in-memory object was not replaced.
        QCOMPARE(w.objectById(1), before);
        QCOMPARE(fieldNames(w.objectById(1)), QStringList({"Name", "Old", "Older"}));
        QCOMPARE(columns(w.database(), 1), QStringList({"f0", "f1", "f2", "f3", "f3_d", "f3_m"}));
        QVERIFY(q.exec("SELECT COUNT(f2) FROM t1") && q.next());
        QCOMPARE(q.value(0).toInt(), clients);
        // Two boxes: first the database error text, then the summary line.
        QCOMPARE(TestEnv::boxes().size(), 2);
        QVERIFY(TestEnv::boxes().at(0).text.contains("disk full"));
        QCOMPARE(TestEnv::boxes().at(1).text, QString("Failed to save the structure"));
        QListWidget *list = w.structurePage()->findChild<QListWidget *>("listObj");
        QCOMPARE(list->count(), 2);
        // The selection stays on Client after the failure.
        QCOMPARE(list->selectedItems().value(0)->text(), QString("Client"));

        // A new object that cannot be stored is not kept either.
        w.structurePage()->saveObj(omObject(3, "Third", 1));
        QVERIFY(!w.objectById(3));
        QCOMPARE(columns(w.database(), 3), QStringList());
        QCOMPARE(list->count(), 2);
    }
    QDir::setCurrent(back);
}

void tst_structureChange::failingListIsToldOncePerVisit()
{
    const QString folder = QDir().absoluteFilePath("unreadable");
    prepare(folder);
    const QString back = QDir::currentPath();
    QDir::setCurrent(folder);
    {
        MainWindow w;
        w.show();
        // A column the structure names is gone behind the program's back.
        QSqlQuery q(*w.database());
        // The structure still names f2, so the list's statement for object 1 fails.
        QVERIFY(q.exec("ALTER TABLE t1 DROP COLUMN f2"));
        TestEnv::clearBoxes();
        w.findChild<QToolButton *>("tool_1")->click();
        QCOMPARE(TestEnv::boxes().size(), 1);
        QCOMPARE(TestEnv::boxes().first().text, QString("Data read error"));
        // Both reloads belong to the same visit, so neither adds a box.
        w.browseForm(1)->LoadData(-1, false); // a filter change asks again
        w.browseForm(1)->LoadData(-1, false);
        QCOMPARE(TestEnv::boxes().size(), 1);
        // Object 2's list reads fine and adds no box; returning to object 1 counts as a new visit.
        w.findChild<QToolButton *>("tool_2")->click();
        QCOMPARE(TestEnv::boxes().size(), 1);
        w.findChild<QToolButton *>("tool_1")->click(); // the next visit
        QCOMPARE(TestEnv::boxes().size(), 2);
    }
    QDir::setCurrent(back);
}

void tst_structureChange::renamedObjectKeepsItsTemplates_data()
{
    QTest::addColumn<bool>("clash");
    QTest::newRow("free name") << false;
    QTest::newRow("a folder of the new name") << true;
}

// The template folder follows the object's new name, so its buttons stay;
// a folder already of the new name is the user's, and both stay as they are.
void tst_structureChange::renamedObjectKeepsItsTemplates()
{
    QFETCH(bool, clash);
    const QString folder = QDir().absoluteFilePath(clash ? "renameClash" : "rename");
    prepare(folder);
    const QString back = QDir::currentPath();
    QDir::setCurrent(folder);
    // Templates live in a folder named after the object, relative to the current directory.
    QDir().mkdir("Client");
    for (const char *name : {"Client/Letter.html", "Client/Card.html"}) {
        QFile f(name);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("<p>[Client.Name]</p>");
    }
    // The clash row puts a user file in a Customer folder before the rename.
    if (clash) {
        QDir().mkdir("Customer");
        QFile f("Customer/mine.txt");
        QVERIFY(f.open(QIODevice::WriteOnly));
    }
    TestEnv::clearBoxes();
    {
        MainWindow w;
        w.show();
        omObject edited = *w.objectById(1);
        edited.name = "Customer";
        w.structurePage()->saveEditedObj(edited);
        QCOMPARE(w.objectById(1)->name, QString("Customer"));
        const QStringList before = {"Card.html", "Letter.html"};
        if (clash) {
            QCOMPARE(TestEnv::boxes().size(), 1);
            const QString from = QDir::current().absoluteFilePath("Client");
            const QString to = QDir::current().absoluteFilePath("Customer");
            // The message names both folders by absolute path.
            QCOMPARE(TestEnv::boxes().first().text,
                     QString("The template folder %1 could not be renamed to %2: a file or folder of that name "
                             "already exists. Its templates stay in %1.")
                         .arg(from, to));
            QCOMPARE(QDir("Client").entryList(QDir::Files), before);
            QCOMPARE(QDir("Customer").entryList(QDir::Files), QStringList{"mine.txt"});
        } else {
            QCOMPARE(TestEnv::boxes().size(), 0);
            QVERIFY(!QFileInfo::exists("Client"));
            QCOMPARE(QDir("Customer").entryList(QDir::Files), before);
        }
        w.findChild<QToolButton *>("tool_1")->click();
        QStringList buttons;
        // Template buttons are the children named exactly "tool_"; their texts are the template
        // names without .html.
        for (QToolButton *b : w.browseForm(1)->findChildren<QToolButton *>("tool_"))
            buttons << b->text();
        // After the clash the templates stay in Client and the object is now Customer, so no
        // buttons appear.
        QCOMPARE(buttons, clash ? QStringList() : QStringList({"Card", "Letter"}));
    }
    QDir::setCurrent(back);
}

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    TestEnv::init();
    // An empty value means a normal test run; otherwise this process is the child and returns
    // runChange's exit code.
    const QString change = qEnvironmentVariable("VESK_CRASH_CHILD");
    if (!change.isEmpty())
        return runChange(change);
    tst_structureChange tc;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&tc, argc, argv);
}

#include "tst_structureChange.moc"

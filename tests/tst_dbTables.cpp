/*
 * Exercises the table helpers of dbTables on a fresh SQLite file for each test: creating and
 * dropping a record table, adding the columns an object's fields need, and dropping columns while
 * keeping every record. Objects are built in memory by makeObject and read back through columns,
 * which lists each column of t<id> with its type and key flag. Errors appear either as message
 * boxes collected by TestEnv or, for column deletion, as returned text. The case-folding SQL
 * functions qupper and qlower are checked against QString folding, and DbConnection is checked as
 * it opens, reopens and refuses the Vesk.dat file.
 */
#include "DbConnection.h"
#include "TestEnv.h"
#include "Translator.h"
#include "Types.h"
#include "cmn.h"
#include "dbTables.h"
#include "omObject.h"

#include <QDir>
#include <QSqlError>
#include <QSqlQuery>
#include <limits>

class tst_dbTables : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void createAndDrop();
    void addColumnsCreatesMissingTable();
    void addColumnsWidensOnlyWhatIsMissing();
    void addColumnsOnlyLabels();
    void addColumnsUnknownKind();
    void addColumnsRollsBackOnFailure();
    void deleteColumnKeepsRecordsAndNeighbours();
    void deleteColumnsKeepsEveryId_data();
    void deleteColumnsKeepsEveryId();
    void deleteColumnFailureLeavesTable_data();
    void deleteColumnFailureLeavesTable();
    void caseFunctions_data();
    void caseFunctions();
    void caseFunctionsFoldAsQString();
    void connectionInEmptyFolder();
    void connectionRefusedWhenFileIsFolder();

private:
    QStringList columns(int objectId);
    QSqlDatabase db;
    Translator trl;
};

// Builds an object whose fields are named F<id>, from (field id, type) pairs in the order given;
// the caller owns the result, and each test wraps it in a unique_ptr.
static omObject *makeObject(int id, QList<QPair<int, int>> fields) // (field id, type)
{
    auto *o = new omObject(id, "O", 100);
    for (const auto &f : fields)
        o->fields << omFieldPtr(createField(f.second, f.first, QStringLiteral("F%1").arg(f.first), true, 0));
    return o;
}

void tst_dbTables::init()
{
    TestEnv::clearBoxes();
    // Removes the file left by an earlier test, so each test starts with no tables at all.
    QFile::remove("tables.dat");
    db = QSqlDatabase::addDatabase("QSQLITE", "t");
    db.setDatabaseName("tables.dat");
    QVERIFY(db.open());
    // qupper and qlower are registered on this connection before any test uses them.
    QVERIFY(registerSqlFunctions(db));
    trl.load("English");
}

void tst_dbTables::cleanup()
{
    // Returns the copy batch to the program's own value, so one data row's batch does not carry
    // into later tests.
    db_setCopyBatch(0);
    db.close();
    // The handle is dropped before removeDatabase, because Qt warns when a connection is removed
    // while a QSqlDatabase still refers to it.
    db = QSqlDatabase();
    QSqlDatabase::removeDatabase("t");
}

QStringList tst_dbTables::columns(int objectId)
{
    QStringList out;
    QSqlQuery q(db);
    q.exec(QStringLiteral("PRAGMA table_info(t%1)").arg(objectId));
    while (q.next())
        out << q.value(1).toString() + ' ' + q.value(2).toString() + (q.value(5).toInt() ? " PK" : "");
    return out;
}

void tst_dbTables::createAndDrop()
{
    QVERIFY(db_createTable(db, 3));
    QCOMPARE(columns(3), QStringList{"f0 INTEGER PK"});
    QVERIFY(db_createTable(db, 3)); // IF NOT EXISTS
    db_deleteTable(db, 3);
    QVERIFY(columns(3).isEmpty());
    QVERIFY(TestEnv::boxes().isEmpty());
    // Dropping a table that no longer exists shows SQLite's own message in a Database error box.
    db_deleteTable(db, 3);
    QCOMPARE(TestEnv::boxes().size(), 1);
    QCOMPARE(TestEnv::boxes().at(0).title, QString("Database error"));
    QCOMPARE(TestEnv::boxes().at(0).text, QString("Delete table error: no such table: t3."));
}

void tst_dbTables::addColumnsCreatesMissingTable()
{
    std::unique_ptr<omObject> o(makeObject(1, {{1, ftString}, {2, ftNumber}, {3, ftDate}, {4, ftSwitch},
                                               {5, ftObject}, {6, ftLabel}}));
    QVERIFY(db_addColumns(db, o.get(), &trl));
    // Each kind maps to its columns: a string to TEXT, a number to REAL, a date to three INTEGER
    // columns (f3, f3_d, f3_m), a switch or an object to INTEGER, and a label to none.
    QCOMPARE(columns(1), (QStringList{"f0 INTEGER PK", "f1 TEXT", "f2 REAL", "f3 INTEGER", "f3_d INTEGER",
                                      "f3_m INTEGER", "f4 INTEGER", "f5 INTEGER"}));
    QVERIFY(TestEnv::boxes().isEmpty());
}

void tst_dbTables::addColumnsWidensOnlyWhatIsMissing()
{
    std::unique_ptr<omObject> o(makeObject(2, {{1, ftString}}));
    QVERIFY(db_addColumns(db, o.get(), &trl));
    QSqlQuery q(db);
    QVERIFY(q.exec("INSERT INTO t2 (f0, f1) VALUES (7, 'kept')"));
    o->fields << omFieldPtr(createField(ftDate, 2, "When", false, 0));
    QVERIFY(db_addColumns(db, o.get(), &trl));
    QVERIFY(db_addColumns(db, o.get(), &trl)); // unchanged: nothing to add, no error
    // f2 is added as a date's three columns after f1, and the record inserted before the widening
    // keeps its id and its text.
    QCOMPARE(columns(2), (QStringList{"f0 INTEGER PK", "f1 TEXT", "f2 INTEGER", "f2_d INTEGER", "f2_m INTEGER"}));
    QVERIFY(q.exec("SELECT f0, f1 FROM t2"));
    QVERIFY(q.next());
    QCOMPARE(q.value(0).toInt(), 7);
    QCOMPARE(q.value(1).toString(), QString("kept"));
    QVERIFY(TestEnv::boxes().isEmpty());
}

void tst_dbTables::addColumnsOnlyLabels()
{
    std::unique_ptr<omObject> o(makeObject(4, {{1, ftLabel}}));
    QVERIFY(db_addColumns(db, o.get(), &trl));
    // An object holding only labels still gets a table with just the key column.
    QCOMPARE(columns(4), QStringList{"f0 INTEGER PK"});
    QVERIFY(db_addColumns(db, o.get(), &trl));
    QCOMPARE(columns(4), QStringList{"f0 INTEGER PK"});
}

void tst_dbTables::addColumnsUnknownKind()
{
    std::unique_ptr<omObject> o(makeObject(5, {{1, ftString}}));
    omFieldPtr odd(createField(ftString, 2, "Odd", false, 0));
    // A type value that has no column kind here; the whole call fails.
    odd->type = 4;
    o->fields << odd;
    QVERIFY(!db_addColumns(db, o.get(), &trl));
    QVERIFY(columns(5).isEmpty()); // stopped before any statement ran
    QCOMPARE(TestEnv::boxes().size(), 1);
    // The message shows "?" where a type name would stand.
    QCOMPARE(TestEnv::boxes().at(0).text, QString("Unknown database type: ?"));
}

void tst_dbTables::addColumnsRollsBackOnFailure()
{
    // Column names are case-insensitive in SQLite: "F2" blocks adding "f2".
    QSqlQuery q(db);
    QVERIFY(q.exec("CREATE TABLE t6 (f0 INTEGER PRIMARY KEY, F2 TEXT)"));
    std::unique_ptr<omObject> o(makeObject(6, {{1, ftString}, {2, ftString}}));
    QVERIFY(!db_addColumns(db, o.get(), &trl));
    // f1 would have been added before f2 failed, yet it is gone too: the additions are rolled back
    // together.
    QCOMPARE(columns(6), (QStringList{"f0 INTEGER PK", "F2 TEXT"}));
    QCOMPARE(TestEnv::boxes().size(), 1);
    QCOMPARE(TestEnv::boxes().at(0).title, QString("Database error"));
    QVERIFY(TestEnv::boxes().at(0).text.startsWith("Edit table error: duplicate column name"));
}

void tst_dbTables::deleteColumnKeepsRecordsAndNeighbours()
{
    // Fields 1 and 10 are both dates, so f1, f1_d and f1_m share a prefix with f10, f10_d and
    // f10_m.
    std::unique_ptr<omObject> o(makeObject(7, {{1, ftDate}, {10, ftDate}, {11, ftString}, {21, ftNumber}}));
    QVERIFY(db_addColumns(db, o.get(), &trl));
    QSqlQuery q(db);
    QVERIFY(q.exec("INSERT INTO t7 VALUES (3, 2456000, 5, 3, 2456001, 6, 4, 'x', 1.5)"));
    QVERIFY(q.exec("INSERT INTO t7 VALUES (9, 0, 0, 0, 2456002, 7, 4, 'y', 2.5)"));
    // Deleting f1 takes its companions f1_d and f1_m but none of the f10 columns; in row 3 the
    // values 2456000, 5 and 3 go, while 2456001, 6 and 4 stay.
    QCOMPARE(db_deleteColumn(db, 7, "f1"), QString());
    QCOMPARE(columns(7), (QStringList{"f0 INTEGER PK", "f10 INTEGER", "f10_d INTEGER", "f10_m INTEGER",
                                      "f11 TEXT", "f21 REAL"}));
    QVERIFY(q.exec("SELECT f0, f10, f10_d, f10_m, f11, f21 FROM t7 ORDER BY f0"));
    QStringList rows;
    while (q.next())
        rows << QStringList{q.value(0).toString(), q.value(1).toString(), q.value(2).toString(),
                            q.value(3).toString(), q.value(4).toString(), q.value(5).toString()}
                    .join(',');
    QCOMPARE(rows, (QStringList{"3,2456001,6,4,x,1.5", "9,2456002,7,4,y,2.5"}));
    // Ids stay the table's own: a new record does not take a kept id.
    QVERIFY(q.exec("INSERT INTO t7 (f11) VALUES ('z')"));
    // With ids 3 and 9 kept, the next record gets 10, one past the largest.
    QCOMPARE(q.lastInsertId().toInt(), 10);
}

void tst_dbTables::deleteColumnsKeepsEveryId_data()
{
    QTest::addColumn<qint64>("batch"); // rows per step of the copy; 0: the program's own
    QTest::addColumn<QList<qint64>>("ids");
    const qint64 min = std::numeric_limits<qint64>::min(), max = std::numeric_limits<qint64>::max();
    // Nine ids spanning the whole 64-bit range, sorted ascending, because the final check compares
    // them with ORDER BY f0.
    const QList<qint64> extremes{min, min + 1, -1000, -1, 0, 1, 2, max - 1, max};
    QTest::newRow("one step") << qint64(0) << extremes;
    QTest::newRow("a row per step") << qint64(1) << extremes;
    // With batch 3 the nine ids split into steps of 3, 3 and 3, the last ending on max.
    QTest::newRow("steps end on the largest") << qint64(3) << extremes;
    // With batch 4 the steps are 4, 4 and 1.
    QTest::newRow("a short last step") << qint64(4) << extremes;
    QTest::newRow("the smallest alone") << qint64(2) << QList<qint64>{min};
    QTest::newRow("the largest alone") << qint64(2) << QList<qint64>{max};
    QTest::newRow("negative only") << qint64(2) << QList<qint64>{-9, -8, -7, -3, -2};
}

void tst_dbTables::deleteColumnsKeepsEveryId()
{
    QFETCH(qint64, batch);
    QFETCH(QList<qint64>, ids);
    std::unique_ptr<omObject> o(makeObject(7, {{1, ftString}, {2, ftDate}, {3, ftString}}));
    QVERIFY(db_addColumns(db, o.get(), &trl));
    QSqlQuery q(db);
    // f2 is the date's main column and its _d and _m companions keep their defaults; each f3 is
    // "b" plus its id, so a record that moved to another id is caught.
    QVERIFY(q.prepare("INSERT INTO t7 (f0, f1, f2, f3) VALUES (?, ?, 5, ?)"));
    for (const qint64 id : ids) {
        q.addBindValue(id);
        q.addBindValue(QStringLiteral("a") + QString::number(id));
        q.addBindValue(QStringLiteral("b") + QString::number(id));
        QVERIFY2(q.exec(), qPrintable(q.lastError().text()));
    }
    db_setCopyBatch(batch);
    // Deletes f1 and the whole date f2 in one call, copying the records in steps of batch rows.
    QCOMPARE(db_deleteColumns(db, 7, {"f1", "f2"}), QString());
    QCOMPARE(columns(7), (QStringList{"f0 INTEGER PK", "f3 TEXT"}));
    QVERIFY(q.exec("SELECT f0, f3 FROM t7 ORDER BY f0"));
    QList<qint64> kept;
    while (q.next()) {
        kept << q.value(0).toLongLong();
        QCOMPARE(q.value(1).toString(), QStringLiteral("b") + QString::number(kept.last()));
    }
    // Every id comes back exactly once, min and max included, whatever the step size.
    QCOMPARE(kept, ids);
}

void tst_dbTables::deleteColumnFailureLeavesTable_data()
{
    QTest::addColumn<QString>("setup");
    QTest::addColumn<int>("objectId");
    // Object 9 has no table; t8 is still built, so the check after the call has a record to read.
    QTest::newRow("no table") << "" << 9;
    // A table named t8_new exists beforehand, which this row expects to make the first step fail.
    QTest::newRow("first step fails") << "CREATE TABLE t8_new (x)" << 8;
    // A view reading t8 exists, which this row expects to make the last step fail.
    QTest::newRow("last step fails") << "CREATE VIEW v8 AS SELECT f0 FROM t8" << 8;
}

void tst_dbTables::deleteColumnFailureLeavesTable()
{
    QFETCH(QString, setup);
    QFETCH(int, objectId);
    std::unique_ptr<omObject> o(makeObject(8, {{1, ftString}, {2, ftString}}));
    QVERIFY(db_addColumns(db, o.get(), &trl));
    QSqlQuery q(db);
    QVERIFY(q.exec("INSERT INTO t8 VALUES (1, 'a', 'b')"));
    if (!setup.isEmpty())
        QVERIFY(q.exec(setup));
    const QStringList before = columns(objectId);
    // The call reports failure as returned text and must leave both the columns and the record as
    // they were.
    QVERIFY(!db_deleteColumn(db, objectId, "f1").isEmpty());
    QCOMPARE(columns(objectId), before);
    QVERIFY(q.exec("SELECT f1, f2 FROM t8"));
    QVERIFY(q.next());
    QCOMPARE(q.value(0).toString(), QString("a"));
    QVERIFY(TestEnv::boxes().isEmpty()); // the caller shows the text
}

void tst_dbTables::caseFunctions_data()
{
    QTest::addColumn<QString>("expr");
    QTest::addColumn<QVariant>("result");
    // SQLite's built-in upper and lower fold only ASCII letters; these rows check that the
    // registered functions fold Cyrillic as well.
    QTest::newRow("cyrillic upper") << QString::fromUtf8("qupper('Бондар їжак')") << QVariant(QString::fromUtf8("БОНДАР ЇЖАК"));
    QTest::newRow("cyrillic lower") << QString::fromUtf8("qlower('ҐРУНТ Ёлка')") << QVariant(QString::fromUtf8("ґрунт ёлка"));
    // The upper case of ß is the two letters SS, so the result is longer than the input, while
    // lower case keeps ß.
    QTest::newRow("sharp s upper") << QString::fromUtf8("qupper('Straße')") << QVariant(QString("STRASSE"));
    QTest::newRow("sharp s lower") << QString::fromUtf8("qlower('Straße')") << QVariant(QString::fromUtf8("straße"));
    QTest::newRow("ascii upper") << "qupper('Smith, j. [x]_z 42')" << QVariant(QString("SMITH, J. [X]_Z 42"));
    QTest::newRow("ascii lower") << "qlower('Smith, J. [X]@Z 42')" << QVariant(QString("smith, j. [x]@z 42"));
    QTest::newRow("empty") << "qupper('')" << QVariant(QString(""));
    // The result is read through toString, so a NULL and an empty text both compare as "".
    QTest::newRow("null") << "qupper(NULL)" << QVariant(QString(""));
    QTest::newRow("null lower") << "qlower(NULL)" << QVariant(QString(""));
    QTest::newRow("integer") << "qupper(12)" << QVariant(QString("12"));
    QTest::newRow("real") << "qlower(2.5)" << QVariant(QString("2.5"));
    QTest::newRow("result is text") << "typeof(qupper(12))" << QVariant(QString("text"));
    // Folding both sides with qupper lets LIKE match Cyrillic regardless of case; true comes back
    // as 1.
    QTest::newRow("like folds unicode") << QString::fromUtf8("qupper('Бондар') LIKE qupper('бонд%')") << QVariant(1);
}

void tst_dbTables::caseFunctions()
{
    QFETCH(QString, expr);
    QFETCH(QVariant, result);
    QSqlQuery q(db);
    QVERIFY2(q.exec("SELECT " + expr), qPrintable(q.lastError().text()));
    QVERIFY(q.next());
    // Every expected value is compared as text, so the 1 from LIKE and the "12" from qupper(12)
    // are both checked through toString.
    QCOMPARE(q.value(0).toString(), result.toString());
}

// Every code point of two UTF-8 bytes, alone and among others, folds as
// QString folds it.
void tst_dbTables::caseFunctionsFoldAsQString()
{
    QSqlQuery q(db);
    QVERIFY(q.prepare("SELECT qupper(?), qlower(?)"));
    // 0x80 to 0x7FF are exactly the code points that UTF-8 writes as two bytes.
    for (int cp = 0x80; cp < 0x800; ++cp) {
        // The code point follows an ASCII letter and appears twice, followed by a two-byte and a
        // three-byte letter, so any misread length would garble what follows.
        const QString text = QStringLiteral("a") + QChar(char16_t(cp)) + QStringLiteral("Z") + QChar(char16_t(cp))
                             + QString::fromUtf8("ж€");
        q.addBindValue(text);
        q.addBindValue(text);
        QVERIFY(q.exec() && q.next());
        QCOMPARE(q.value(0).toString(), text.toUpper());
        QCOMPARE(q.value(1).toString(), text.toLower());
        // The same code point at the very start of the text, followed by one ASCII letter.
        const QString tabled = QChar(char16_t(cp)) + QStringLiteral("b");
        q.addBindValue(tabled);
        q.addBindValue(tabled);
        QVERIFY(q.exec() && q.next());
        QCOMPARE(q.value(0).toString(), tabled.toUpper());
        QCOMPARE(q.value(1).toString(), tabled.toLower());
    }
    // Bytes that are not UTF-8 never turn into a NUL or another letter.
    QVERIFY(q.exec("SELECT hex(qupper(CAST(x'C080' AS TEXT))), hex(qupper(CAST(x'D0' AS TEXT)))") && q.next());
    QVERIFY(!q.value(0).toString().startsWith("00"));
    QVERIFY(!q.value(1).toString().isEmpty());
}

void tst_dbTables::connectionInEmptyFolder()
{
    QDir here;
    here.mkpath("empty");
    // A separate folder gives the connection a place with no database file; the block ends the
    // connection before the test returns to the parent folder.
    QDir::setCurrent("empty");
    {
        QVERIFY(!QFile::exists("Vesk.dat"));
        DbConnection c(&trl);
        QVERIFY(c.init());
        QVERIFY(QFile::exists("Vesk.dat"));
        // Opening creates the file but has written nothing to it yet.
        QCOMPARE(QFileInfo("Vesk.dat").size(), 0);
        QSqlDatabase *d = c.database();
        QVERIFY(d && d->isOpen());
        QSqlQuery q(*d);
        QVERIFY(q.exec(QString::fromUtf8("SELECT qupper('ї')")));
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toString(), QString::fromUtf8("Ї"));
        // database() returns the same pointer while the connection stays open.
        QCOMPARE(c.database(), d);
        c.close();
        QVERIFY(!d->isOpen());
        QVERIFY(c.database()->isOpen()); // opened again, functions registered again
        QSqlQuery q2(*c.database());
        QVERIFY(q2.exec("SELECT qlower('A')"));
    }
    QDir::setCurrent("..");
    QVERIFY(TestEnv::boxes().isEmpty());
}

void tst_dbTables::connectionRefusedWhenFileIsFolder()
{
    QDir here;
    // A folder stands where the database file should be, so opening it fails.
    here.mkpath("folder/Vesk.dat");
    QDir::setCurrent("folder");
    {
        DbConnection c(&trl);
        QVERIFY(!c.init());
        QCOMPARE(TestEnv::boxes().size(), 1);
        QCOMPARE(TestEnv::boxes().at(0).kind, MessageSeam::Critical);
        QCOMPARE(TestEnv::boxes().at(0).title, QString("Error"));
        QCOMPARE(TestEnv::boxes().at(0).text, QString("Cannot load file Vesk.dat"));
        QVERIFY(!c.database());
        // Each call to database() tries again and shows a new box: one from init plus one for each
        // of the two calls makes three.
        QVERIFY(!c.database()); // tries again, tells again
        QCOMPARE(TestEnv::boxes().size(), 3);
        QVERIFY(TestEnv::boxes().at(1).text.startsWith("Cannot open database: "));
    }
    QDir::setCurrent("..");
}

VESK_TEST_MAIN(tst_dbTables)
#include "tst_dbTables.moc"

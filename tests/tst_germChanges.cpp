#include "RecordingHost.h"
#include "TestEnv.h"
#include "Types.h"
#include "cmn.h"
#include "omNumberField.h"
#include "omObjLinkField.h"

#include <QDate>

// Insert, update and delete requests: the stored values, the date's day and
// month columns, the failures, and the links cleared by a delete.
class tst_germChanges : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void insert_data();
    void insert();
    void update_data();
    void update();
    void deleteClearsLinks();
    void deleteFailure_data();
    void deleteFailure();
    void offeredNumberTakenMeanwhile_data();
    void offeredNumberTakenMeanwhile();
    void recordDeletedMeanwhile_data();
    void recordDeletedMeanwhile();

private:
    RecordingHost *host = nullptr;
};

static const QString columns = "SELECT f0, f1, f2, f3, f3_d, f3_m, f4, f5 FROM t1";
static const int march14 = int(QDate(2012, 3, 14).toJulianDay());
static const QString jd = QString::number(march14);
static const QString recordGoneBox = "kind 1: The record was deleted meanwhile, in another copy of the program or by "
                                     "another program; the changes were not saved.";

void tst_germChanges::init()
{
    host = new RecordingHost;
    host->define(2, {{1, ftString}});
    host->define(1, {{1, ftString}, {2, ftNumber}, {3, ftDate}, {4, ftSwitch}, {5, ftObject, 2}, {6, ftLabel}});
    host->exec("INSERT INTO t1 (f0, f1, f2, f3, f3_d, f3_m, f4, f5) VALUES (1, 'old', 1, 0, 0, 0, 0, 0)");
}

void tst_germChanges::cleanup()
{
    delete host;
    host = nullptr;
}

void tst_germChanges::insert_data()
{
    QTest::addColumn<QString>("pairs");
    QTest::addColumn<QStringList>("boxes");
    QTest::addColumn<QString>("answer");
    QTest::addColumn<QString>("row"); // the new record, empty when none
    const QStringList noBox;
    const QStringList writeError{"Data write error"};
    // clang-format off
    QTest::newRow("every kind") << "1|,Bob|:2|,2.5|:3|," + jd + "|:4|,2|:5|,1" << noBox << "2"
                                << "2,Bob,2.5," + jd + ",14,3,2,1";
    QTest::newRow("no date") << "3|,0" << noBox << "2" << "2,NULL,NULL,0,0,0,NULL,NULL";
    QTest::newRow("date not a number") << "3|,soon" << noBox << "2" << "2,NULL,NULL,soon,0,0,NULL,NULL";
    QTest::newRow("day and month pairs change nothing") << "3|," + jd + "|:3_d|,5|:3_m|,7" << noBox << "2"
                                                        << "2,NULL,NULL," + jd + ",14,3,NULL,NULL";
    QTest::newRow("stored as typed") << "1|,a\"b'c%d_e" << noBox << "2" << "2,a\"b'c%d_e,NULL,NULL,NULL,NULL,NULL,NULL";
    QTest::newRow("Cyrillic") << "1|,Їжак" << noBox << "2" << "2,Їжак,NULL,NULL,NULL,NULL,NULL,NULL";
    QTest::newRow("empty value") << "1|," << noBox << "2" << "2,,NULL,NULL,NULL,NULL,NULL,NULL";
    QTest::newRow("unknown field skipped") << "1|,x|:9|,y" << noBox << "2" << "2,x,NULL,NULL,NULL,NULL,NULL,NULL";
    QTest::newRow("pair of three cells skipped") << "1|,x|,y|:2|,3" << noBox << "2"
                                                 << "2,NULL,3,NULL,NULL,NULL,NULL,NULL";
    QTest::newRow("field id with blanks") << " 2 |,4" << noBox << "2" << "2,NULL,4,NULL,NULL,NULL,NULL,NULL";
    QTest::newRow("no usable pair") << "9|,y" << writeError << "" << "";
    QTest::newRow("no pairs") << "" << writeError << "" << "";
    QTest::newRow("a label has no column") << "1|,x|:6|,y" << writeError << "" << "";
    // clang-format on
}

void tst_germChanges::insert()
{
    QFETCH(QString, pairs);
    QFETCH(QStringList, boxes);
    QFETCH(QString, answer);
    QFETCH(QString, row);
    host->request(rcInsert, "1|;" + pairs);
    QCOMPARE(host->boxes, boxes);
    QCOMPARE(host->answers, (QList<RecordingHost::Answer>{{rcInsert, answer}}));
    QStringList expected{"1,old,1,0,0,0,0,0"};
    if (!row.isEmpty())
        expected << row;
    QCOMPARE(host->rows(columns), expected);
}

void tst_germChanges::update_data()
{
    QTest::addColumn<QString>("item");
    QTest::addColumn<QStringList>("boxes");
    QTest::addColumn<QString>("answer");
    QTest::addColumn<QString>("row");
    const QStringList noBox;
    const QString unchanged = "1,old,1,0,0,0,0,0";
    // clang-format off
    QTest::newRow("values and date") << "1|;1|;1|,new|:3|," + jd + "|:5|,2" << noBox << "1"
                                     << "1,new,1," + jd + ",14,3,0,2";
    QTest::newRow("date cleared") << "1|;1|;3|,0" << noBox << "1" << unchanged;
    // Saying the record id would close the editor as if it had saved.
    QTest::newRow("record gone") << "1|;9|;1|,new" << QStringList{recordGoneBox} << "-108" << unchanged;
    QTest::newRow("record id written anew") << "1|; 1|;1|,new" << noBox << "1" << "1,new,1,0,0,0,0,0";
    QTest::newRow("no field of the object") << "1|;1|;9|,new" << QStringList{"Data write error"} << "" << unchanged;
    QTest::newRow("unknown object") << "7|;1|;1|,new" << QStringList{"Object not found"} << "" << unchanged;
    // clang-format on
}

void tst_germChanges::update()
{
    QFETCH(QString, item);
    QFETCH(QStringList, boxes);
    QFETCH(QString, answer);
    QFETCH(QString, row);
    host->request(rcUpdate, item);
    QCOMPARE(host->boxes, boxes);
    QCOMPARE(host->answers, (QList<RecordingHost::Answer>{{rcUpdate, answer}}));
    QCOMPARE(host->rows(columns), QStringList{row});
}

void tst_germChanges::deleteClearsLinks()
{
    // Object 3 links to object 1 twice; object 1 links to itself (f7);
    // object 4 lost its link column in a structure change.
    host->define(3, {{1, ftObject, 1}, {2, ftObject, 1}, {3, ftObject, 2}});
    host->define(4, {{1, ftObject, 1}});
    host->exec("DROP TABLE t4");
    host->exec("CREATE TABLE t4 (f0 INTEGER PRIMARY KEY)");
    host->exec("ALTER TABLE t1 ADD f7 INTEGER");
    host->objectById(1)->fields << omFieldPtr(createField(ftObject, 7, "Self", true, 0));
    static_cast<omObjLinkField *>(host->objectById(1)->fields.last().get())->sourceObjectId = 1;
    host->exec("INSERT INTO t1 (f0, f1, f7) VALUES (2, 'two', 1), (3, 'three', 2)");
    host->exec("INSERT INTO t3 (f0, f1, f2, f3) VALUES (1, 1, 2, 1), (2, 3, 3, 3), (3, 2, NULL, 2)");

    host->request(rcDelete, "1|;1, 3");
    QCOMPARE(host->boxes, QStringList());
    QCOMPARE(host->answers, (QList<RecordingHost::Answer>{{rcDelete, ""}}));
    QCOMPARE(host->rows("SELECT f0, f7 FROM t1"), QStringList{"2,NULL"});
    QCOMPARE(host->rows("SELECT f0, f1, f2, f3 FROM t3"), (QStringList{"1,NULL,2,1", "2,NULL,NULL,3", "3,2,NULL,2"}));

    // SQLite gives the highest deleted id again; no old link may show it.
    host->request(rcInsert, "1|;1|,new");
    QCOMPARE(host->answers, (QList<RecordingHost::Answer>{{rcInsert, "3"}}));
    host->request(rcData, "3|;L|;3|.0|:3|.1|,1|.1|:3|.2|,1|.1|;|;");
    QCOMPARE(host->answers, (QList<RecordingHost::Answer>{{rcData, "L|;3|;1|,|,two|:2|,|,|:3|,two|,"}}));
}

void tst_germChanges::deleteFailure_data()
{
    QTest::addColumn<QString>("item");
    QTest::addColumn<bool>("blockLinkClearing");
    QTest::newRow("ids without blank") << "1|;1,2" << false;
    QTest::newRow("id a letter") << "1|;1, x" << false;
    QTest::newRow("no ids") << "1|;" << false;
    QTest::newRow("unknown table") << "8|;1" << false;
    QTest::newRow("clearing a link fails") << "1|;1, 2" << true;
}

void tst_germChanges::deleteFailure()
{
    QFETCH(QString, item);
    QFETCH(bool, blockLinkClearing);
    host->define(3, {{1, ftObject, 1}});
    host->exec("INSERT INTO t1 (f0, f1) VALUES (2, 'two')");
    host->exec("INSERT INTO t3 (f0, f1) VALUES (1, 1)");
    if (blockLinkClearing)
        host->exec("CREATE TRIGGER keep BEFORE UPDATE ON t3 BEGIN SELECT RAISE(ABORT, 'kept'); END");
    host->request(rcDelete, item);
    QCOMPARE(host->boxes, QStringList());
    QCOMPARE(host->answers, (QList<RecordingHost::Answer>{{rcDelete, "-106"}}));
    QCOMPARE(host->rows("SELECT f0 FROM t1"), (QStringList{"1", "2"}));
    QCOMPARE(host->rows("SELECT f1 FROM t3"), QStringList{"1"});
}

void tst_germChanges::offeredNumberTakenMeanwhile_data()
{
    QTest::addColumn<int>("code");
    QTest::newRow("insert") << int(rcInsert);
    QTest::newRow("update of a new record's further tab") << int(rcUpdate);
}

// Two copies of the program on one database, two connections: both editors
// were offered the same next number of an autogenerated field. The one that
// saves second gets the largest number plus one, never the gap a deleted
// record left, and its answer names it; a number typed over the offered
// one is stored as typed.
void tst_germChanges::offeredNumberTakenMeanwhile()
{
    QFETCH(int, code);
    const auto numbered = [](RecordingHost *h) {
        omObject &o = h->define(3, {{1, ftNumber}, {2, ftString}});
        static_cast<omNumberField *>(o.fields.first().get())->autogenerate = true;
        static_cast<omNumberField *>(o.fields.first().get())->defaultValue = 1;
    };
    numbered(host);
    RecordingHost other(host->fileName());
    numbered(&other);
    host->exec("INSERT INTO t3 (f0, f1, f2) VALUES (1, 1, 'a'), (2, 2, 'b'), (3, 3, 'c')");
    host->exec("DELETE FROM t3 WHERE f0 = 2"); // the gap: number 2

    // The record each editor saves: a new one, or the one a new record's
    // first tab made, whose further tab holds the number.
    const auto save = [code](RecordingHost *h, int recordId, const QString &pairs, const QString &offered) {
        QString item = code == rcInsert ? "3|;" + pairs : "3|;" + QString::number(recordId) + "|;" + pairs;
        if (!offered.isEmpty())
            item += "|;" + offered;
        h->request(code, item);
        return h->boxes.isEmpty() ? h->answers.value(0).text : "boxes: " + h->boxes.join(", ");
    };
    int mine = -1, theirs = -1;
    if (code == rcUpdate) {
        host->exec("INSERT INTO t3 (f0, f2) VALUES (10, 'mine'), (11, 'theirs')");
        mine = 10;
        theirs = 11;
    }
    host->request(rcModalData, "3|;2|;0|,1|,1");
    other.request(rcModalData, "3|;2|;0|,1|,1");
    QCOMPARE(host->answers.value(0).text, QString("2|;0|;4"));
    QCOMPARE(other.answers.value(0).text, QString("2|;0|;4"));

    const QString first = save(&other, theirs, "1|,4|:2|,theirs", "1");
    QCOMPARE(first, code == rcInsert ? QString("4") : QString("11"));
    const QString second = save(host, mine, "1|,4|:2|,mine", "1");
    QCOMPARE(second, code == rcInsert ? QString("5|;1|+5") : QString("10|;1|+5"));
    QCOMPARE(host->rows("SELECT f1, f2 FROM t3 WHERE f2 IN ('theirs', 'mine') ORDER BY f1"),
             (QStringList{"4,theirs", "5,mine"}));

    if (code != rcInsert)
        return;
    // Typed on purpose: not offered, so kept as typed, taken or not.
    QCOMPARE(save(host, -1, "1|,3|:2|,typed", QString()), QString("6"));
    QCOMPARE(host->rows("SELECT f1 FROM t3 WHERE f2 = 'typed'"), QStringList{"3"});
    // An offered number still free is stored as it is.
    QCOMPARE(save(&other, -1, "1|,6|:2|,free", "1"), QString("7"));
    QCOMPARE(other.rows("SELECT f1 FROM t3 WHERE f2 = 'free'"), QStringList{"6"});
}

void tst_germChanges::recordDeletedMeanwhile_data()
{
    QTest::addColumn<QString>("item");
    QTest::newRow("edited record") << "1|;1|;1|,typed|:3|," + jd;
    // A new record's further tab, its autogenerated number taken by the
    // other copy meanwhile.
    QTest::newRow("new record's further tab") << QString("1|;1|;2|,5|:1|,typed|;2");
}

// Two copies of the program on one database: the other copy deletes the
// record while this copy's editor has it open. The save writes nothing,
// leaves no row and no lock behind, and answers that the record is gone.
void tst_germChanges::recordDeletedMeanwhile()
{
    QFETCH(QString, item);
    static_cast<omNumberField *>(host->objectById(1)->fields.at(1).get())->autogenerate = true;
    RecordingHost other(host->fileName());
    other.define(2, {{1, ftString}});
    other.define(1, {{1, ftString}, {2, ftNumber}, {3, ftDate}, {4, ftSwitch}, {5, ftObject, 2}, {6, ftLabel}});
    other.exec("INSERT INTO t1 (f0, f1, f2) VALUES (2, 'other', 5)");
    other.request(rcDelete, "1|;1");
    QCOMPARE(other.answers, (QList<RecordingHost::Answer>{{rcDelete, ""}}));

    host->request(rcUpdate, item);
    QCOMPARE(host->boxes, QStringList{recordGoneBox});
    QCOMPARE(host->answers, (QList<RecordingHost::Answer>{{rcUpdate, "-108"}}));
    QCOMPARE(host->rows("SELECT f0, f1, f2 FROM t1"), QStringList{"2,other,5"});
    // The transaction was rolled back: the other copy writes at once.
    other.request(rcUpdate, "1|;2|;1|,later");
    QCOMPARE(other.answers, (QList<RecordingHost::Answer>{{rcUpdate, "2"}}));
    QCOMPARE(other.boxes, QStringList());
}

VESK_TEST_MAIN(tst_germChanges)
#include "tst_germChanges.moc"

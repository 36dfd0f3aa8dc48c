#include "RecordingHost.h"
#include "TestEnv.h"
#include "Types.h"
#include "displayHelpers.h"
#include "omNumberField.h"
#include "omRadioField.h"

#include <QDate>

// The CSV import request on a seeded database: the duplicate policies, link
// cells that find and make records, the date's day and month columns, the
// refusals, and an import that fails leaving every table as it was.
class tst_csvImport : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void import_data();
    void import();
    void malformed_data();
    void malformed();
    void linkCellsConverted_data();
    void linkCellsConverted();
    void exportedFileImportsBack_data();
    void exportedFileImportsBack();
    void failingRowRollsBack_data();
    void failingRowRollsBack();
    void manyRows_data();
    void manyRows();
    void noConnectionNoAnswer();
    void emptyLinkCellNamesNoRecord();

private:
    // Every table of the fixture, one text per table.
    QStringList everything();

    RecordingHost *host = nullptr;
};

using Answers = QList<RecordingHost::Answer>;

static const QString people = "SELECT f0, f1, f2, f3, f3_d, f3_m, f4, f5 FROM t1 ORDER BY f0";
static const QString towns = "SELECT f0, f1 FROM t2 ORDER BY f0";
static const int march14 = int(QDate(2012, 3, 14).toJulianDay());
static const QString jd = QString::number(march14);
static const QStringList seededPeople{"1,Anna,1,0,0,0,0,1", "2,Bob,2,NULL,9,9,1,NULL", "3,Bob,3,NULL,NULL,NULL,2,1"};
static const QStringList seededTowns{"1,Київ"};
static const Answers done{{rcImport, "12"}};

void tst_csvImport::init()
{
    host = new RecordingHost;
    host->define(2, {{1, ftString}});                                      // towns
    host->define(3, {{1, ftDate}});                                        // days
    omObject &states = host->define(5, {{1, ftSwitch}});
    static_cast<omRadioField *>(states.fields.first().get())->variants = QStringList{"Alpha", "Beta", "Gamma"};
    omObject &amounts = host->define(6, {{1, ftNumber}});
    static_cast<omNumberField *>(amounts.fields.first().get())->decimals = 2;
    host->define(1, {{1, ftString}, {2, ftNumber}, {3, ftDate}, {4, ftSwitch}, {5, ftObject, 2}, {6, ftLabel},
                     {7, ftObject, 3}, {8, ftObject, 5}, {9, ftObject, 6}, {10, ftObject, 42}});
    host->exec("INSERT INTO t2 (f0, f1) VALUES (1, 'Київ')");
    host->exec("INSERT INTO t3 (f0, f1, f1_d, f1_m) VALUES (1, " + jd + ", 14, 3)");
    host->exec("INSERT INTO t5 (f0, f1) VALUES (1, 1)");
    host->exec("INSERT INTO t6 (f0, f1) VALUES (1, 1234.5)");
    host->exec("INSERT INTO t1 (f0, f1, f2, f3, f3_d, f3_m, f4, f5) VALUES "
               "(1, 'Anna', 1, 0, 0, 0, 0, 1), (2, 'Bob', 2, NULL, 9, 9, 1, NULL), (3, 'Bob', 3, NULL, NULL, NULL, 2, 1)");
}

void tst_csvImport::cleanup()
{
    delete host;
    host = nullptr;
}

QStringList tst_csvImport::everything()
{
    QStringList all;
    for (const char *table : {"t1", "t2", "t3", "t5", "t6"})
        all << host->rows(QString("SELECT * FROM ") + table + " ORDER BY f0").join(" / ");
    all << host->rows("SELECT name FROM sqlite_master WHERE type = 'index'").join(" / ");
    return all;
}

void tst_csvImport::import_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("newPeople");  // after the seeded rows; replaced seeded rows below
    QTest::addColumn<QStringList>("replaced");   // the seeded rows as they are after the import
    QTest::addColumn<QStringList>("newTowns");
    const QStringList none;
    const QStringList& same = seededPeople;
    // clang-format off
    QTest::newRow("skip: a stored main value is not written") << "0\nF1;F2\nAnna;5\nCarl;7\n"
        << QStringList{"4,Carl,7,NULL,NULL,NULL,NULL,NULL"} << same << none;
    QTest::newRow("replace: every matching record, new ones inserted") << "1\nF1;F2;F4\nBob;9.5;2\nDora;1;0\n"
        << QStringList{"4,Dora,1,NULL,NULL,NULL,0,NULL"}
        << QStringList{"1,Anna,1,0,0,0,0,1", "2,Bob,9.5,NULL,9,9,2,NULL", "3,Bob,9.5,NULL,NULL,NULL,2,1"} << none;
    QTest::newRow("a policy of 2 replaces") << "2\nF1;F2\nAnna;8\n" << none
        << QStringList{"1,Anna,8,0,0,0,0,1", seededPeople.at(1), seededPeople.at(2)} << none;
    QTest::newRow("policy read trimmed") << " 1 \nF1;F2\nAnna;8\n" << none
        << QStringList{"1,Anna,8,0,0,0,0,1", seededPeople.at(1), seededPeople.at(2)} << none;
    QTest::newRow("link cell finds its record") << "0\nF1;F5\nEve;Київ\n"
        << QStringList{"4,Eve,NULL,NULL,NULL,NULL,NULL,1"} << same << none;
    QTest::newRow("link cell makes its record once") << "0\nF1;F5\nEve;Lviv\nFay;Lviv\nGus;Київ\n"
        << QStringList{"4,Eve,NULL,NULL,NULL,NULL,NULL,2", "5,Fay,NULL,NULL,NULL,NULL,NULL,2",
                       "6,Gus,NULL,NULL,NULL,NULL,NULL,1"} << same << QStringList{"2,Lviv"};
    QTest::newRow("empty link cell: no link") << "0\nF1;F5\nEve;\n"
        << QStringList{"4,Eve,NULL,NULL,NULL,NULL,NULL,NULL"} << same << none;
    QTest::newRow("empty link cell keeps a replaced link") << "1\nF5;F1;F2\n;Anna;4\n" << none
        << QStringList{"1,Anna,4,0,0,0,0,1", seededPeople.at(1), seededPeople.at(2)} << none;
    QTest::newRow("replace sets a made link") << "1\nF1;F5\nBob;Odesa\n" << none
        << QStringList{seededPeople.at(0), "2,Bob,2,NULL,9,9,1,2", "3,Bob,3,NULL,NULL,NULL,2,2"} << QStringList{"2,Odesa"};
    QTest::newRow("a dropped row makes no linked record") << "0\nF5;F1\nLviv;Anna\nKyiv;Eve\n"
        << QStringList{"4,Eve,NULL,NULL,NULL,NULL,NULL,2"} << same << QStringList{"2,Kyiv"};
    QTest::newRow("link to a missing object adds nothing") << "0\nF1;F10\nEve;X\n"
        << QStringList{"4,Eve,NULL,NULL,NULL,NULL,NULL,NULL"} << same << none;
    QTest::newRow("date: day and month written") << "0\nF1;F3\nEve;" + jd + "\nFay;0\n"
        << QStringList{"4,Eve,NULL," + jd + ",14,3,NULL,NULL", "5,Fay,NULL,0,0,0,NULL,NULL"} << same << none;
    QTest::newRow("date: replaced day and month not stale") << "1\nF1;F3\nBob;" + jd + "\n" << none
        << QStringList{seededPeople.at(0), "2,Bob,2," + jd + ",14,3,1,NULL", "3,Bob,3," + jd + ",14,3,2,1"} << none;
    QTest::newRow("trailing line break adds no row") << "0\nF1\nEve\n"
        << QStringList{"4,Eve,NULL,NULL,NULL,NULL,NULL,NULL"} << same << none;
    QTest::newRow("no trailing line break") << "0\nF1\nEve"
        << QStringList{"4,Eve,NULL,NULL,NULL,NULL,NULL,NULL"} << same << none;
    QTest::newRow("CR LF line ends") << "0\r\nF1;F2\r\nEve;3\r\n"
        << QStringList{"4,Eve,3,NULL,NULL,NULL,NULL,NULL"} << same << none;
    QTest::newRow("a blank line in the middle is a row") << "0\nF2\n1\n\n2\n"
        << QStringList{"4,NULL,1,NULL,NULL,NULL,NULL,NULL", "5,NULL,,NULL,NULL,NULL,NULL,NULL",
                       "6,NULL,2,NULL,NULL,NULL,NULL,NULL"} << same << none;
    QTest::newRow("only two lines") << "0\nF1;F2\n" << none << same << none;
    QTest::newRow("no name matches a field") << "0\nName;Zed\nEve;1\n" << none << same << none;
    QTest::newRow("unknown and repeated names") << "0\nZed;F1;F1;F2\nz;Eve;Xavier;3\n"
        << QStringList{"4,Eve,3,NULL,NULL,NULL,NULL,NULL"} << same << none;
    QTest::newRow("names are case-sensitive") << "0\nf1;F2\nEve;3\n"
        << QStringList{"4,NULL,3,NULL,NULL,NULL,NULL,NULL"} << same << none;
    QTest::newRow("main field not imported: every row new") << "0\nF2\n1\n1\n"
        << QStringList{"4,NULL,1,NULL,NULL,NULL,NULL,NULL", "5,NULL,1,NULL,NULL,NULL,NULL,NULL"} << same << none;
    QTest::newRow("rows matched against the records stored before") << "0\nF1;F2\nEve;1\nEve;2\n"
        << QStringList{"4,Eve,1,NULL,NULL,NULL,NULL,NULL", "5,Eve,2,NULL,NULL,NULL,NULL,NULL"} << same << none;
    QTest::newRow("short row: missing cells passed over") << "0\nF1;F2;F4\nEve\nFay;2\n"
        << QStringList{"4,Eve,NULL,NULL,NULL,NULL,NULL,NULL", "5,Fay,2,NULL,NULL,NULL,NULL,NULL"} << same << none;
    QTest::newRow("quotes, apostrophes, letters kept") << "0\nF1\nO'Neil \"CJ\" Straße Їжак\n"
        << QStringList{"4,O'Neil \"CJ\" Straße Їжак,NULL,NULL,NULL,NULL,NULL,NULL"} << same << none;
    QTest::newRow("a label column writes nothing") << "0\nF1;F6\nEve;x\n"
        << QStringList{"4,Eve,NULL,NULL,NULL,NULL,NULL,NULL"} << same << none;
    QTest::newRow("a | outside the imported columns") << "0\nF1;Zed\nEve;a|b\n"
        << QStringList{"4,Eve,NULL,NULL,NULL,NULL,NULL,NULL"} << same << none;
    // clang-format on
}

void tst_csvImport::import()
{
    QFETCH(QString, text);
    QFETCH(QStringList, newPeople);
    QFETCH(QStringList, replaced);
    QFETCH(QStringList, newTowns);
    host->request(rcImport, "1|;" + text);
    QCOMPARE(host->boxes, QStringList());
    QCOMPARE(host->answers, done);
    QCOMPARE(host->rows(people), replaced + newPeople);
    QCOMPARE(host->rows(towns), seededTowns + newTowns);
    QCOMPARE(host->rows("SELECT name FROM sqlite_master WHERE type = 'index'"), QStringList());
}

void tst_csvImport::malformed_data()
{
    QTest::addColumn<QString>("payload");
    QTest::addColumn<Answers>("answers");
    const Answers wrong{{rcErrImport, "Wrong request format"}};
    const QString pipeMessage =
        "Illegal&nbsp;character&nbsp;(&nbsp;<b>|</b>&nbsp;)&nbsp;in&nbsp;line&nbsp;%1 - data will not be imported<br/><br/>";
    // clang-format off
    QTest::newRow("one part") << "1" << wrong;
    QTest::newRow("empty text") << "1|;" << wrong;
    QTest::newRow("policy a word") << "1|;yes\nF1\nEve\n" << wrong;
    QTest::newRow("policy empty") << "1|;\nF1\nEve\n" << wrong;
    QTest::newRow("no object") << "9|;0\nF1\nEve\n" << Answers{{rcErrImport, "Object not found"}};
    QTest::newRow("object id a word") << "x|;0\nF1\nEve\n" << Answers{{rcErrImport, "Object not found"}};
    QTest::newRow("a | in a cell") << "1|;0\nF1;F2\nEve;1\nA|B <i>;2\n"
        << Answers{{rcErrImport, pipeMessage.arg(3) + "A<b>|</b>B &lt;i&gt;;2"}};
    QTest::newRow("a protocol separator in a cell") << "1|;0\nF1;F2\nEve;1|;x\n"
        << Answers{{rcErrImport, pipeMessage.arg(2) + "Eve;1<b>|</b>;x"}};
    QTest::newRow("a | in a link cell") << "1|;0\nF1;F5\nEve;Ky|iv\n"
        << Answers{{rcErrImport, pipeMessage.arg(2) + "Eve;Ky<b>|</b>iv"}};
    // clang-format on
}

void tst_csvImport::malformed()
{
    QFETCH(QString, payload);
    QFETCH(Answers, answers);
    const QStringList before = everything();
    host->request(rcImport, payload);
    QCOMPARE(host->boxes, QStringList());
    QCOMPARE(host->answers, answers);
    QCOMPARE(everything(), before);
}

// A link cell holds what the file shows: the linked object's main field in
// its display form. It is turned into the stored form before the records
// are compared, so an exported file finds its records again.
void tst_csvImport::linkCellsConverted_data()
{
    QTest::addColumn<QLocale>("locale");
    QTest::addColumn<QString>("header");
    QTest::addColumn<QString>("cell");
    QTest::addColumn<QString>("link");     // the new record's link column
    QTest::addColumn<QString>("linked");   // the linked table afterwards
    const QLocale us(QLocale::English, QLocale::UnitedStates);
    const QLocale de(QLocale::German, QLocale::Germany);
    const QString day = "1," + jd + ",14,3";
    const QString alpha = "1,1";
    const QString amount = "1,1234.5";
    // clang-format off
    QTest::newRow("date, US format") << us << "F7" << "3/14/2012" << "1" << day;
    QTest::newRow("date, German format") << de << "F7" << "14.03.2012" << "1" << day;
    QTest::newRow("date not found: made with day and month") << de << "F7" << "01.02.2013" << "2"
        << day + " / 2," + QString::number(QDate(2013, 2, 1).toJulianDay()) + ",1,2";
    QTest::newRow("date as day number") << us << "F7" << jd << "1" << day;
    QTest::newRow("switch variant") << us << "F8" << "Beta" << "1" << alpha;
    QTest::newRow("switch index") << us << "F8" << "1" << "1" << alpha;
    QTest::newRow("switch variant not stored: made") << us << "F8" << "Gamma" << "2" << alpha + " / 2,2";
    QTest::newRow("switch text of no variant kept") << us << "F8" << "beta" << "2" << alpha + " / 2,beta";
    QTest::newRow("number with a point") << us << "F9" << "1234.5" << "1" << amount;
    QTest::newRow("number with more digits") << us << "F9" << "1234.50" << "1" << amount;
    QTest::newRow("number with a decimal comma") << de << "F9" << "1234,5" << "1" << amount;
    QTest::newRow("German locale, point") << de << "F9" << "1234.5" << "1" << amount;
    QTest::newRow("number made as a number") << de << "F9" << "7,25" << "2" << amount + " / 2,7.25";
    QTest::newRow("group separators refused") << de << "F9" << "1.234,5" << "2" << amount + " / 2,1.234,5";
    // clang-format on
}

void tst_csvImport::linkCellsConverted()
{
    QFETCH(QLocale, locale);
    QFETCH(QString, header);
    QFETCH(QString, cell);
    QFETCH(QString, link);
    QFETCH(QString, linked);
    const QLocale pinned;
    QLocale::setDefault(locale);
    host->request(rcImport, "1|;0\nF1;" + header + "\nEve;" + cell + "\n");
    QLocale::setDefault(pinned);
    QCOMPARE(host->answers, done);
    const QString table = header == "F7" ? "t3" : header == "F8" ? "t5" : "t6";
    QCOMPARE(host->rows("SELECT f" + header.mid(1) + " FROM t1 WHERE f0 = 4"), QStringList{link});
    QCOMPARE(host->rows("SELECT * FROM " + table + " ORDER BY f0").join(" / "), linked);
}

// The browse form writes the export's values in their display form; the
// import finds the same linked records again and makes none.
void tst_csvImport::exportedFileImportsBack_data()
{
    QTest::addColumn<QLocale>("locale");
    QTest::newRow("US") << QLocale(QLocale::English, QLocale::UnitedStates);
    QTest::newRow("German") << QLocale(QLocale::German, QLocale::Germany);
    QTest::newRow("Ukrainian") << QLocale(QLocale::Ukrainian, QLocale::Ukraine);
}

void tst_csvImport::exportedFileImportsBack()
{
    QFETCH(QLocale, locale);
    host->exec("INSERT INTO t3 (f0, f1, f1_d, f1_m) VALUES (2, " + QString::number(QDate(2013, 2, 1).toJulianDay())
               + ", 1, 2)");
    host->exec("INSERT INTO t5 (f0, f1) VALUES (2, 2)");
    host->exec("INSERT INTO t6 (f0, f1) VALUES (2, 7.25)");
    // Both Bobs link alike: the replacement of one row sets both.
    host->exec("UPDATE t1 SET f7 = f0 % 2 + 1, f8 = f0 % 2 + 1, f9 = f0 % 2 + 1 WHERE f1 = 'Anna'");
    host->exec("UPDATE t1 SET f7 = 1, f8 = 1, f9 = 1 WHERE f1 = 'Bob'");
    const QLocale pinned;
    QLocale::setDefault(locale);
    host->request(rcExportCsv, "t1|;F1;F7;F8;F9|;1|.0|:1|.1|:1|.7|,3|.1|:1|.8|,5|.1|:1|.9|,6|.1|;|;");
    QCOMPARE(host->answers.size(), 1);
    QString file = "1\nF1;F7;F8;F9\n";
    const omObject *object = host->objectById(1);
    for (const QString &line : host->answers.first().text.split('\n')) {
        const QStringList cells = line.split(';');
        QStringList shown{cells.at(0)};
        for (int c = 1; c < cells.size(); ++c)
            shown << fieldText(host, cells.at(c), object->fieldById(6 + c));
        file += shown.join(';') + '\n';
    }
    QVERIFY(file.contains(QLocale().toString(QDate(2013, 2, 1), dateFormat())));
    QVERIFY(file.contains(";Beta;"));
    const QStringList before = everything();
    host->request(rcImport, "1|;" + file);
    QLocale::setDefault(pinned);
    QCOMPARE(host->answers, done);
    QCOMPARE(everything(), before);
}

void tst_csvImport::failingRowRollsBack_data()
{
    QTest::addColumn<QString>("text");
    // clang-format off
    QTest::newRow("fifth row of inserts fails") << "0\nF1;F5;F3\nE1;Lviv;" + jd + "\nE2;Lviv;0\nE3;Odesa;0\nE4;;0\nbad;Rivne;0\nE6;x;0\n";
    QTest::newRow("a replacement fails") << "1\nF1;F2;F5\nEve;1;Lviv\nBob;bad;Odesa\n";
    QTest::newRow("first row fails") << "0\nF1\nbad\n";
    // The linked record cannot be made: the row is not written without its link.
    QTest::newRow("a linked record fails") << "0\nF1;F5\nEve;Lviv\nFay;bad\nGus;Rivne\n";
    // clang-format on
}

void tst_csvImport::failingRowRollsBack()
{
    QFETCH(QString, text);
    host->exec("CREATE TRIGGER refuseIns BEFORE INSERT ON t1 WHEN NEW.f1 = 'bad' BEGIN SELECT RAISE(ABORT, 'no'); END");
    host->exec("CREATE TRIGGER refuseUpd BEFORE UPDATE ON t1 WHEN NEW.f2 = 'bad' BEGIN SELECT RAISE(ABORT, 'no'); END");
    host->exec("CREATE TRIGGER refuseTown BEFORE INSERT ON t2 WHEN NEW.f1 = 'bad' BEGIN SELECT RAISE(ABORT, 'no'); END");
    const QStringList before = everything();
    host->request(rcImport, "1|;" + text);
    QCOMPARE(host->boxes, QStringList());
    QCOMPARE(host->answers, (Answers{{rcErrImport, "Database operation failed"}, {rcImport, "12"}}));
    QCOMPARE(everything(), before);
    QCOMPARE(host->rows(people), seededPeople);
    QCOMPARE(host->rows(towns), seededTowns);
}

// Enough rows for the import to index the compared columns while it runs.
void tst_csvImport::manyRows_data()
{
    QTest::addColumn<bool>("replace");
    QTest::addColumn<bool>("failAtEnd");
    QTest::newRow("skip") << false << false;
    QTest::newRow("replace") << true << false;
    QTest::newRow("last row fails") << false << true;
}

void tst_csvImport::manyRows()
{
    QFETCH(bool, replace);
    QFETCH(bool, failAtEnd);
    host->exec("CREATE TRIGGER refuseIns BEFORE INSERT ON t1 WHEN NEW.f1 = 'bad' BEGIN SELECT RAISE(ABORT, 'no'); END");
    QString text = QString(replace ? "1" : "0") + "\nF5;F1;F2\nKyiv;Bob;7\n";
    for (int i = 0; i < 200; ++i)
        text += QString("T%1;P%2;%3\n").arg(i % 7).arg(i).arg(i);
    text += "Київ;Anna;8\n";
    if (failAtEnd)
        text += "T9;bad;1\n";
    const QStringList before = everything();
    host->request(rcImport, "1|;" + text);
    if (failAtEnd) {
        QCOMPARE(host->answers, (Answers{{rcErrImport, "Database operation failed"}, {rcImport, "12"}}));
        QCOMPARE(everything(), before);
        return;
    }
    QCOMPARE(host->answers, done);
    QCOMPARE(host->rows("SELECT COUNT(*), MIN(f0), MAX(f0) FROM t1 WHERE f1 LIKE 'P%'"), QStringList{"200,4,203"});
    QCOMPARE(host->rows("SELECT f2, f5 FROM t1 WHERE f1 IN ('Anna', 'Bob') ORDER BY f0"),
             (replace ? QStringList{"8,1", "7,2", "7,2"} : QStringList{"1,1", "2,NULL", "3,1"}));
    // Towns are made in the order the rows name them; a dropped row names none.
    QCOMPARE(host->rows("SELECT COUNT(*) FROM t2"), QStringList{replace ? "9" : "8"});
    QCOMPARE(host->rows("SELECT t2.f1 FROM t1 JOIN t2 ON t2.f0 = t1.f5 WHERE t1.f1 = 'P10'"), QStringList{"T3"});
    QCOMPARE(host->rows("SELECT name FROM sqlite_master WHERE type = 'index'"), QStringList());
}

void tst_csvImport::noConnectionNoAnswer()
{
    host->failOpen = true;
    host->request(rcImport, "1|;0\nF1\nEve\n");
    QCOMPARE(host->boxes, QStringList{"Cannot open database"});
    QVERIFY(host->answers.isEmpty());
}

// A town with an empty name is stored: an empty link cell still names none,
// on a new record or a replaced one.
void tst_csvImport::emptyLinkCellNamesNoRecord()
{
    host->exec("INSERT INTO t2 (f0, f1) VALUES (2, '')");
    host->request(rcImport, "1|;1\nF1;F5\nEve;\nAnna;\n");
    QCOMPARE(host->answers, done);
    QCOMPARE(host->rows(people), QStringList({seededPeople.at(0), seededPeople.at(1), seededPeople.at(2),
                                              "4,Eve,NULL,NULL,NULL,NULL,NULL,NULL"}));
    QCOMPARE(host->rows(towns), QStringList({"1,Київ", "2,"}));
}

VESK_TEST_MAIN(tst_csvImport)
#include "tst_csvImport.moc"

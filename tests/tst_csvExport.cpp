#include "RecordingHost.h"
#include "TestEnv.h"
#include "Types.h"

// The CSV export request on a seeded database: the exact export text, the
// refusal of a value holding ";", and the malformed payloads.
class tst_csvExport : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void exportText_data();
    void exportText();
    void refusal_data();
    void refusal();
    void noConnectionNoAnswer();
    void manyRows();

private:
    RecordingHost *host = nullptr;
};

using Answers = QList<RecordingHost::Answer>;

static const QString names = "Name;Amount;Date;State;Town;Country";
static const QString specs = "1|.0|:1|.1|:1|.2|:1|.3|:1|.4|:1|.5|,2|.1|:1|.5|,2|.2|,3|.1";
static const QString refusalStart =
    "Illegal&nbsp;character&nbsp;(&nbsp;<b>;</b>&nbsp;)&nbsp;in&nbsp;line&nbsp;%1 - data will not be exported<br/><br/>";

static QString payload(const QString &filter = QString(), const QString &sort = QString(),
                       const QString &columns = specs, const QString &table = "t1")
{
    return table + "|;" + names + "|;" + columns + "|;" + filter + "|;" + sort;
}

void tst_csvExport::init()
{
    host = new RecordingHost;
    // Countries, towns linking to a country, people linking to a town.
    host->define(3, {{1, ftString}});
    host->define(2, {{1, ftString}, {2, ftObject, 3}});
    host->define(1, {{1, ftString}, {2, ftNumber}, {3, ftDate}, {4, ftSwitch}, {5, ftObject, 2}, {6, ftString}});
    host->define(4, {{1, ftString}});
    host->exec("INSERT INTO t3 (f0, f1) VALUES (1, 'Україна'), (2, 'Polska')");
    host->exec("INSERT INTO t2 (f0, f1, f2) VALUES (1, 'Київ', 1), (2, 'Kraków', 2), (3, 'Nowhere', 77)");
    host->exec("INSERT INTO t1 (f0, f1, f2, f3, f4, f5) VALUES "
               "(1, 'Anna', 3.0, 2456000, 1, 1), "
               "(2, 'борис', 1.0 / 3, 0, 10, 2), "
               "(3, 'Carl' || char(10) || 'O''Neil \"CJ\"', -2.5e-5, NULL, 2, 99), "
               "(4, NULL, NULL, NULL, NULL, NULL), "
               "(5, 'Straße', 1234567.25, 2456100, -1, 3)");
}

void tst_csvExport::cleanup()
{
    delete host;
    host = nullptr;
}

void tst_csvExport::exportText_data()
{
    QTest::addColumn<QString>("payload");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("text");
    const QString wrong = "Wrong request format";
    // clang-format off
    QTest::newRow("every kind, links, a chain, reals, a line break, NULLs") << payload() << int(rcExportCsv)
        << "Anna;3;2456000;1;Київ;Україна\n"
           "борис;0.333333333333333;0;10;Kraków;Polska\n"
           "Carl  O'Neil \"CJ\";-2.5e-05;;2;;\n"
           ";;;;;\n"
           "Straße;1234567.25;2456100;-1;Nowhere;";
    QTest::newRow("sorted by name descending") << payload({}, "0:1:DESC", "1|.0|:1|.1") << int(rcExportCsv)
        << "борис\nStraße\nCarl  O'Neil \"CJ\"\nAnna\n";
    QTest::newRow("sorted by number ascending") << payload({}, "1:2:ASC", "1|.0|:1|.2") << int(rcExportCsv)
        << "\n-2.5e-05\n0.333333333333333\n3\n1234567.25";
    QTest::newRow("malformed sort: the table's order") << payload({}, "1:2", "1|.0|:1|.0") << int(rcExportCsv)
        << "1\n2\n3\n4\n5";
    QTest::newRow("filtered, case and letters beyond ASCII") << payload("1|,1|.БОР", {}, "1|.0|:1|.1")
        << int(rcExportCsv) << "борис";
    QTest::newRow("filtered by link") << payload("10|,5|.2", {}, "1|.0|:1|.1|:1|.5|,2|.1") << int(rcExportCsv)
        << "борис;Kraków";
    QTest::newRow("a record element does not limit") << payload("100|,2|.-1", {}, "1|.0|:1|.4") << int(rcExportCsv)
        << "1\n10\n2\n\n-1";
    QTest::newRow("no record passes") << payload("1|,1|.ZZZ") << int(rcExportCsv) << "";
    QTest::newRow("object without records") << payload({}, {}, "4|.0|:4|.1", "t4") << int(rcExportCsv) << "";
    QTest::newRow("object without table") << payload({}, {}, "9|.0|:9|.1", "t9") << int(rcExportCsv) << "";
    QTest::newRow("table part not t and a number") << payload({}, {}, specs, "x1") << int(rcExportCsv) << "";
    QTest::newRow("table part t alone") << payload({}, {}, specs, "t") << int(rcExportCsv) << "";
    QTest::newRow("column of no field") << payload({}, {}, "1|.0|:1|.9") << int(rcExportCsv) << "";
    QTest::newRow("no own column") << payload({}, {}, "1|.5|,2|.1") << int(rcExportCsv) << "";
    QTest::newRow("link field empty or deleted") << payload({}, {}, "1|.0|:1|.5|,2|.1|:1|.5|,2|.2|,3|.1")
        << int(rcExportCsv) << "Київ;Україна\nKraków;Polska\n;\n;\nNowhere;";
    QTest::newRow("four parts") << "t1|;" + names + "|;" + specs + "|;" << int(rcErrExport) << wrong;
    QTest::newRow("six parts") << payload() + "|;" << int(rcErrExport) << wrong;
    QTest::newRow("column spec of separators only") << payload({}, {}, "1|.0|:|,|,") << int(rcErrExport) << wrong;
    QTest::newRow("link step not two numbers") << payload({}, {}, "1|.0|:1|.5|,x|.1") << int(rcErrExport) << wrong;
    QTest::newRow("link step of one part") << payload({}, {}, "1|.0|:1|.5|,2") << int(rcErrExport) << wrong;
    QTest::newRow("malformed, but nothing to export") << payload("1|,1|.ZZZ", {}, "1|.0|:|,") << int(rcExportCsv)
        << "";
    // clang-format on
}

void tst_csvExport::exportText()
{
    QFETCH(QString, payload);
    QFETCH(int, code);
    QFETCH(QString, text);
    host->request(rcExportCsv, payload);
    QCOMPARE(host->boxes, QStringList());
    QCOMPARE(host->answers, (Answers{{code, text}}));
}

void tst_csvExport::refusal_data()
{
    QTest::addColumn<QString>("seed");
    QTest::addColumn<QString>("payload");
    QTest::addColumn<QString>("message");
    const QString names2 = "t1|;Name;Note|;1|.0|:1|.1|:1|.6|;|;";
    // clang-format off
    QTest::newRow("second field of the fourth row") << "UPDATE t1 SET f1 = 'Dora', f6 = 'a;b;' WHERE f0 = 4"
        << names2 << refusalStart.arg(4) + "Name: \"Dora\"<br/>Note: \"a<b>;</b>b<b>;</b>\"";
    QTest::newRow("record texts escaped before the marks") << "UPDATE t1 SET f1 = '<i>&', f6 = 'x<y;&z' WHERE f0 = 2"
        << names2 << refusalStart.arg(2) + "Name: \"&lt;i&gt;&amp;\"<br/>Note: \"x&lt;y<b>;</b>&amp;z\"";
    QTest::newRow("line counted in answer order") << "UPDATE t1 SET f6 = ';' WHERE f0 = 1"
        << "t1|;Name;Note|;1|.0|:1|.1|:1|.6|;|;0:1:DESC"
        << refusalStart.arg(4) + "Name: \"Anna\"<br/>Note: \"<b>;</b>\"";
    QTest::newRow("in the first field") << "UPDATE t1 SET f1 = 'A;B' WHERE f0 = 5"
        << names2 << refusalStart.arg(5) + "Name: \"A;B\"<br/>Name: \"A<b>;</b>B\"";
    QTest::newRow("in a linked record") << "UPDATE t2 SET f1 = 'Kyiv; city' WHERE f0 = 1"
        << "t1|;Name;Town|;1|.0|:1|.1|:1|.5|,2|.1|;|;"
        << refusalStart.arg(1) + "Name: \"Anna\"<br/>Town: \"Kyiv<b>;</b> city\"";
    QTest::newRow("fewer names than columns") << "UPDATE t1 SET f6 = ';' WHERE f0 = 1"
        << "t1|;Name|;1|.0|:1|.1|:1|.6|;|;"
        << refusalStart.arg(1) + "Name: \"Anna\"<br/>: \"<b>;</b>\"";
    // clang-format on
}

void tst_csvExport::refusal()
{
    QFETCH(QString, seed);
    QFETCH(QString, payload);
    QFETCH(QString, message);
    QVERIFY(host->exec(seed));
    host->request(rcExportCsv, payload);
    QCOMPARE(host->answers, (Answers{{rcErrExport, message}}));
}

void tst_csvExport::noConnectionNoAnswer()
{
    host->failOpen = true;
    host->request(rcExportCsv, payload());
    QCOMPARE(host->boxes, QStringList{"Cannot open database"});
    QVERIFY(host->answers.isEmpty());
}

// More records than the first row table holds, in the sort order.
void tst_csvExport::manyRows()
{
    host->exec("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 600) "
               "INSERT INTO t4 (f0, f1) SELECT i, printf('r%04d', i) FROM n");
    host->request(rcExportCsv, "t4|;Name|;4|.0|:4|.1|;|;0:1:DESC");
    QCOMPARE(host->answers.size(), 1);
    const QStringList lines = host->answers.first().text.split('\n');
    QCOMPARE(lines.size(), 600);
    QCOMPARE(lines.first(), QString("r0600"));
    QCOMPARE(lines.last(), QString("r0001"));
}

VESK_TEST_MAIN(tst_csvExport)
#include "tst_csvExport.moc"

/*
 * Sends the template values request to a small seeded database held by RecordingHost and checks
 * the one answer it records. Qt runs init before each data row and cleanup after it, so every
 * payload sees fresh tables and rows never carry over. values_data pairs each payload with the
 * expected code and text. values sends each payload and also requires that no message box
 * appeared. noConnectionNoAnswer covers a database that will not open, where the request shows a
 * box and gives no answer.
 */
#include "RecordingHost.h"
#include "TestEnv.h"
#include "Types.h"

// The template values request on a seeded database: values of the record
// itself, the one-by-one reading when their single statement fails, paths
// through links, missing records and the malformed requests.
class tst_templateData : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void values_data();
    void values();
    void noConnectionNoAnswer();

private:
    RecordingHost *host = nullptr;
};

using Answers = QList<RecordingHost::Answer>;

void tst_templateData::init()
{
    host = new RecordingHost;
    // Countries, towns linking to a country, people linking to a town.
    host->define(3, {{1, ftString}});
    // Field 2 of table 2 and field 5 of table 5 are ftObject links, and the third number names the
    // table they point into; path steps such as 5|+5|.2|+1 follow them.
    host->define(2, {{1, ftString}, {2, ftObject, 3}});
    host->define(5, {{1, ftString}, {2, ftNumber}, {3, ftDate}, {4, ftSwitch}, {5, ftObject, 2}, {6, ftLabel}});
    host->exec("INSERT INTO t3 (f0, f1) VALUES (1, 'Україна')");
    host->exec("INSERT INTO t2 (f0, f1, f2) VALUES (1, 'Київ', 1), (2, 'Nowhere', 9)");
    // Row 7 links to town 1 (Київ, whose country 1 is Україна). Row 8 holds link 0, row 9 links to
    // town 5, which has no row, and row 10 links to town 2, whose country 9 has no row. No row
    // gets an f6 value.
    host->exec("INSERT INTO t5 (f0, f1, f2, f3, f4, f5) VALUES "
               "(7, 'Anna' || char(10) || 'Lee', 2.5, 2456000, 2, 1), "
               "(8, 'Bob', 1.0 / 3, 0, -1, 0), "
               "(9, NULL, NULL, NULL, NULL, 5), "
               "(10, 'Carl', 1, 1, 1, 2)");
}

void tst_templateData::cleanup()
{
    delete host;
    host = nullptr;
}

void tst_templateData::values_data()
{
    // The rows split a payload into object id, record id, file name and value elements. Elements
    // are joined by |: and each is a number and a path split by |,. Path steps are split by |. and
    // each step is table|+field.
    QTest::addColumn<QString>("payload");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("text");
    const int ok = rcTemplateData;
    const int err = rcErrTemplate;
    // clang-format off
    QTest::newRow("direct values") << "5|;7|;Letter.html|;0|,5|+1|:1|,5|+2" << ok
        << "Letter.html|;0|,Anna\nLee|:1|,2.5";
    QTest::newRow("every kind as stored") << "5|;7|;t|;0|,5|+3|:1|,5|+4|:2|,5|+5|:3|,5|+0" << ok
        << "t|;0|,2456000|:1|,2|:2|,1|:3|,7";
    QTest::newRow("reals with 15 digits, no date, no variant") << "5|;8|;t|;0|,5|+2|:1|,5|+3|:2|,5|+4" << ok
        << "t|;0|,0.333333333333333|:1|,0|:2|,-1";
    QTest::newRow("NULLs are empty") << "5|;9|;t|;0|,5|+1|:1|,5|+2" << ok << "t|;0|,|:1|,";
    QTest::newRow("a label: each value read alone") << "5|;7|;t|;0|,5|+1|:1|,5|+6|:2|,5|+2" << ok
        << "t|;0|,Anna\nLee|:1|,|:2|,2.5";
    QTest::newRow("a field without column: read alone") << "5|;7|;t|;0|,5|+9|:1|,5|+1" << ok << "t|;0|,|:1|,Anna\nLee";
    // With an object id that is not a number, each path is still read from the table its own first
    // step names, here 5.
    QTest::newRow("object id no number: each read from its step") << "x|;7|;t|;0|,5|+1|:1|,5|+4" << ok
        << "t|;0|,Anna\nLee|:1|,2";
    QTest::newRow("two steps") << "5|;7|;t|;0|,5|+5|.2|+1" << ok << "t|;0|,Київ";
    QTest::newRow("three steps") << "5|;7|;t|;0|,5|+5|.2|+2|.3|+1" << ok << "t|;0|,Україна";
    // Row 10: f1 gives Carl, f5 is 2 so town 2 gives Nowhere, and its country 9 has no row, so the
    // third value is empty.
    QTest::newRow("direct and linked together") << "5|;10|;t|;0|,5|+1|:1|,5|+5|.2|+1|:2|,5|+5|.2|+2|.3|+1" << ok
        << "t|;0|,Carl|:1|,Nowhere|:2|,";
    QTest::newRow("link holding 0") << "5|;8|;t|;0|,5|+5|.2|+1" << ok << "t|;0|,";
    QTest::newRow("link to a deleted record") << "5|;9|;t|;0|,5|+5|.2|+1|:1|,5|+5|.2|+2|.3|+1" << ok << "t|;0|,|:1|,";
    QTest::newRow("record missing") << "5|;99|;t|;0|,5|+1|:1|,5|+5|.2|+1" << ok << "t|;0|,|:1|,";
    QTest::newRow("record id no number") << "5|;x|;t|;0|,5|+1" << ok << "t|;0|,";
    QTest::newRow("no value paths") << "5|;7|;Letter.html|;" << ok << "Letter.html|;";
    QTest::newRow("same number twice: the later path") << "5|;7|;t|;0|,5|+1|:0|,5|+2" << ok << "t|;0|,2.5";
    QTest::newRow("numbers in any order") << "5|;7|;t|;2|,5|+1|:0|,5|+2|:1|,5|+4" << ok
        << "t|;0|,2.5|:1|,2|:2|,Anna\nLee";
    // The elements are 5|+1, |,5|+1, 3|,, an empty one, 1|,5|+2|,x and 4|,5|+2; only the last has
    // exactly two non-empty cells, so only 4 is answered.
    QTest::newRow("elements without two cells skipped") << "5|;7|;t|;5|+1|:|,5|+1|:3|,|:|:1|,5|+2|,x|:4|,5|+2" << ok
        << "t|;4|,2.5";
    QTest::newRow("number not a number counts as 0") << "5|;7|;t|;x|,5|+1" << ok << "t|;0|,Anna\nLee";
    QTest::newRow("empty steps dropped") << "5|;7|;t|;0|,|.5|+5|.|.2|+1|." << ok << "t|;0|,Київ";
    QTest::newRow("parts after the fourth ignored") << "5|;7|;t|;0|,5|+1|;more" << ok << "t|;0|,Anna\nLee";
    QTest::newRow("file name kept as it came") << "5|;7|; My letter.docx |;0|,5|+2" << ok << " My letter.docx |;0|,2.5";
    QTest::newRow("three parts") << "5|;7|;t" << err << "Wrong request format";
    // A malformed step anywhere gives rcErrTemplate with -112 instead of partial values, even when
    // earlier elements were well formed.
    QTest::newRow("one-step path without field") << "5|;7|;t|;0|,5|+1|:1|,5|+" << err << "-112";
    QTest::newRow("one-step path, field a word") << "5|;7|;t|;0|,5|+f1" << err << "-112";
    QTest::newRow("one-step path without |+") << "5|;7|;t|;0|,5" << err << "-112";
    QTest::newRow("later step malformed") << "5|;7|;t|;0|,5|+1|:1|,5|+5|.2|+" << err << "-112";
    QTest::newRow("first step of a chain malformed") << "5|;7|;t|;0|,5|.2|+1" << err << "-112";
    // clang-format on
}

void tst_templateData::values()
{
    QFETCH(QString, payload);
    QFETCH(int, code);
    QFETCH(QString, text);
    host->request(rcTemplateData, payload);
    QCOMPARE(host->boxes, QStringList());
    // Exactly one answer is expected for each request.
    QCOMPARE(host->answers, (Answers{{code, text}}));
}

void tst_templateData::noConnectionNoAnswer()
{
    // failOpen makes the host's database open fail, so the request must stop at the Cannot open
    // database box.
    host->failOpen = true;
    host->request(rcTemplateData, "5|;7|;t|;0|,5|+1");
    QCOMPARE(host->boxes, QStringList{"Cannot open database"});
    QVERIFY(host->answers.isEmpty());
}

VESK_TEST_MAIN(tst_templateData)
#include "tst_templateData.moc"

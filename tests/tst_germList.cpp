/*
 * Seeds a three-table chain of people, towns and countries, then drives list ("L") and detail
 * ("D") data requests through the recording host and compares exact answer texts and boxes. Other
 * slots call filterToWhere and sortSpecOrderClause directly to check the SQL fragment, the bound
 * values and the order clause they build for the table alias "t7". realText is checked against
 * Qt's 15-digit general format. init builds a fresh host before each test and cleanup deletes it,
 * so no rows carry over between tests.
 */
#include "RecordingHost.h"
#include "TestEnv.h"
#include "Types.h"
#include "filterToWhere.h"
#include "SqlStatement.h"
#include "sortSpecOrderClause.h"

#include <cmath>

// List and detail requests on a seeded database: exact answer texts, the
// filter conditions with their bound values, and the sort spec.
class tst_germList : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void listAnswer_data();
    void listAnswer();
    void detailAnswer_data();
    void detailAnswer();
    void filterRows_data();
    void filterRows();
    void filterToWhereBinds_data();
    void filterToWhereBinds();
    void sortOrder_data();
    void sortOrder();
    void sortClause_data();
    void sortClause();
    void listBeyond256Rows();
    void realText_data();
    void realText();

private:
    // Created in init and deleted in cleanup for each test function, so each test sees only the
    // seeded rows.
    RecordingHost *host = nullptr;
};

// Columns are joined by "|:", and each column is a chain of object|.field steps joined by "|,".
// For example "1|.5|,2|.2|,3|.1" follows t1.f5 into t2, then t2.f2 into t3, and reads t3.f1,
// giving Україна for Anna.
static const QString allColumns = "1|.0|:1|.1|:1|.2|:1|.3|:1|.4|:1|.5|,2|.1|:1|.5|,2|.2|,3|.1";

void tst_germList::init()
{
    host = new RecordingHost;
    // Countries, towns linking to a country, people linking to a town.
    host->define(3, {{1, ftString}});
    // Town 4 links to country 77 and person 3 links to town 99; neither exists, so chains through
    // them end in empty cells.
    host->define(2, {{1, ftString}, {2, ftObject, 3}});
    host->define(1, {{1, ftString}, {2, ftNumber}, {3, ftDate}, {4, ftSwitch}, {5, ftObject, 2}});
    host->exec("INSERT INTO t3 (f0, f1) VALUES (1, 'Україна'), (2, 'Poland')");
    host->exec("INSERT INTO t2 (f0, f1, f2) VALUES (1, 'Київ', 1), (2, 'Lviv', 1), (3, 'Kraków', 2), "
               "(4, 'Nowhere', 77)");
    // Person 4 is NULL in every field, and person 5's name holds %, _ and a non-ASCII letter for
    // the LIKE escaping tests.
    host->exec("INSERT INTO t1 (f0, f1, f2, f3, f3_d, f3_m, f4, f5) VALUES "
               "(1, 'Anna', 3.0, 2456000, 22, 3, 1, 1), "
               "(2, 'борис', 0.5, 0, 0, 0, 10, 2), "
               "(3, 'Carl O''Neil \"CJ\"', 1.0 / 3, NULL, NULL, NULL, 12, 99), "
               "(4, NULL, NULL, NULL, NULL, NULL, NULL, NULL), "
               "(5, 'ÅSA 50%_x', -2.5e-5, 2456100, 30, 6, 0, 4)");
}

void tst_germList::cleanup()
{
    delete host;
    host = nullptr;
}

// The list answer is the kind text, "|;", the total record count, "|;", and then the rows joined
// by "|:", each with its cells joined by "|,".
void tst_germList::listAnswer_data()
{
    QTest::addColumn<QString>("item");
    QTest::addColumn<QStringList>("boxes");
    QTest::addColumn<QString>("answer");
    const QStringList noBox;
    // clang-format off
    QTest::newRow("every kind, links, a chain, reals, NULLs") << "1|;L|;" + allColumns + "|;|;" << noBox
        << "L|;5|;1|,Anna|,3|,2456000|,1|,Київ|,Україна"
           "|:2|,борис|,0.5|,0|,10|,Lviv|,Україна"
           "|:3|,Carl O'Neil \"CJ\"|,0.333333333333333|,|,12|,|,"
           "|:4|,|,|,|,|,|,"
           "|:5|,ÅSA 50%_x|,-2.5e-05|,2456100|,0|,Nowhere|,";
    // Only Anna (town 1, Київ) passes filter 10|,5|.1, yet the count stays 5 because it is taken
    // without the filter.
    QTest::newRow("filtered, total unfiltered") << "1|;L|;1|.0|:1|.5|,2|.1|;10|,5|.1|;" << noBox
        << "L|;5|;1|,Київ";
    // The kind-1 value ZZZ matches no name, so the count is still 5 but no rows follow.
    QTest::newRow("no record passes") << "1|;L|;1|.0|:1|.1|;1|,1|.ZZZ|;" << noBox << "L|;5|;";
    QTest::newRow("object without records") << "4|;L|;4|.0|;|;" << noBox << "L|;0|;";
    QTest::newRow("object without table") << "9|;L|;9|.0|;|;" << noBox << "L|;0|;";
    // A statement that fails is told, not answered as a list without rows.
    QTest::newRow("column of no field") << "1|;L|;1|.0|:1|.9|;|;" << QStringList{"Data read error"} << "";
    QTest::newRow("filter on no field") << "1|;L|;1|.0|;8|,9|.1|;" << QStringList{"Data read error"} << "";
    // A step through table 8, which does not exist, yields an empty cell rather than an error;
    // only Lviv's person 2 passes the filter.
    QTest::newRow("chain through a missing table") << "1|;L|;1|.0|:1|.5|,8|.1|;10|,5|.2|;" << noBox
        << "L|;5|;2|,";
    QTest::newRow("chain through a missing column") << "1|;L|;1|.0|:1|.5|,2|.7|;10|,5|.2|;" << noBox
        << "L|;5|;2|,";
    // With no column of the object itself, the rows carry nothing and the answer ends after the
    // count.
    QTest::newRow("only link columns") << "1|;L|;1|.5|,2|.1|;|;" << noBox << "L|;5|;";
    QTest::newRow("column without steps") << "1|;L|;1|.0|:|,|;|;" << QStringList{"Data read error"} << "";
    QTest::newRow("malformed link step") << "1|;L|;1|.0|:1|.5|,x|;|;" << QStringList{"Data read error"} << "";
    QTest::newRow("kind text kept") << "1|;Lx|;1|.0|;10|,5|.3|;" << noBox << "Lx|;5|;";
    // clang-format on
}

void tst_germList::listAnswer()
{
    QFETCH(QString, item);
    QFETCH(QStringList, boxes);
    QFETCH(QString, answer);
    host->request(rcData, item);
    QCOMPARE(host->boxes, boxes);
    QCOMPARE(host->answers, (QList<RecordingHost::Answer>{{rcData, answer}}));
}

// A detail request names the record id after "D" and then the columns; the answer is "D|;" plus
// the cells joined by "|,".
void tst_germList::detailAnswer_data()
{
    QTest::addColumn<QString>("item");
    QTest::addColumn<QStringList>("boxes");
    QTest::addColumn<QString>("answer");
    const QStringList noBox;
    const QString cols = "|;1|.1|:1|.2|:1|.5|,2|.1|:1|.5|,2|.2|,3|.1";
    // clang-format off
    QTest::newRow("own values and links") << "1|;D|;1" + cols << noBox << "D|;Anna|,3|,Київ|,Україна";
    QTest::newRow("Cyrillic, half") << "1|;D|;2" + cols << noBox << "D|;борис|,0.5|,Lviv|,Україна";
    QTest::newRow("third, deleted link") << "1|;D|;3" + cols << noBox
        << "D|;Carl O'Neil \"CJ\"|,0.333333333333333|,|,";
    QTest::newRow("NULLs") << "1|;D|;4" + cols << noBox << "D|;|,|,|,";
    QTest::newRow("chain to a deleted record") << "1|;D|;5" + cols << noBox << "D|;ÅSA 50%_x|,-2.5e-05|,Nowhere|,";
    // A missing record gives empty cells, one per column, not an error.
    QTest::newRow("record gone") << "1|;D|;8" + cols << noBox << "D|;|,|,|,";
    QTest::newRow("date with day and month") << "1|;D|;1|;1|.3|:1|.0" << noBox << "D|;2456000|,1";
    QTest::newRow("own column of another object") << "1|;D|;3|;2|.1|:1|.1" << noBox
        << "D|;Kraków|,Carl O'Neil \"CJ\"";
    // Unlike a list, a detail with a column of no field answers with an empty cell and shows no
    // box.
    QTest::newRow("column of no field") << "1|;D|;1|;1|.9|:1|.1" << noBox << "D|;|,";
    QTest::newRow("column without steps") << "1|;D|;1|;1|.1|:|," << QStringList{"Data read error"} << "";
    // A malformed step here shows "Wrong request format", while the list shows "Data read error"
    // for the same fault.
    QTest::newRow("malformed link step") << "1|;D|;1|;1|.1|:1|.5|,2|.x"
        << QStringList{"Wrong request format"} << "";
    QTest::newRow("object id of a step a letter") << "1|;D|;1|;x|.1"
        << QStringList{"Wrong request format"} << "";
    QTest::newRow("no columns") << "1|;D|;1|;" << noBox << "D|;";
    // clang-format on
}

void tst_germList::detailAnswer()
{
    QFETCH(QString, item);
    QFETCH(QStringList, boxes);
    QFETCH(QString, answer);
    host->request(rcData, item);
    QCOMPARE(host->boxes, boxes);
    QCOMPARE(host->answers, (QList<RecordingHost::Answer>{{rcData, answer}}));
}

// Each filter element is kind|,field|.value, and elements are joined by "|:". filterRows lists the
// ids of the matching people, unfiltered order.
void tst_germList::filterRows_data()
{
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QString>("ids");
    // clang-format off
    QTest::newRow("text") << "1|,1|.ANNA" << "1";
    QTest::newRow("text, Cyrillic") << "1|,1|.БОР" << "2";
    // Text matching is done on upper-cased text, so the lower-case бор still finds борис.
    QTest::newRow("text typed in lower case") << "1|,1|.бор" << "2";
    QTest::newRow("text, letter outside ASCII") << "1|,1|.ÅS" << "5";
    QTest::newRow("text, percent literally") << "1|,1|.%" << "5";
    QTest::newRow("text, underscore literally") << "1|,1|._" << "5";
    // No seeded name holds a backslash, so escaping leaves the backslash as a plain character that
    // matches nothing.
    QTest::newRow("text, backslash literally") << "1|,1|.\\" << "";
    QTest::newRow("text, apostrophe") << "1|,1|.O'N" << "3";
    QTest::newRow("text, double quote") << "1|,1|.\"CJ\"" << "3";
    QTest::newRow("text, empty: every stored text") << "1|,1|." << "1|:2|:3|:4|:5";
    // A date condition is "on or after": 2456000 keeps person 1 (2456000) and person 5 (2456100).
    QTest::newRow("date from the day") << "3|,3|.2456000" << "1|:5";
    QTest::newRow("date after the first") << "3|,3|.2456001" << "5";
    // Switch conditions are exact equality, so the value 1 does not match the stored 10 or 12.
    QTest::newRow("switch 1, not 10 or 12") << "8|,4|.1" << "1";
    QTest::newRow("switch 0") << "8|,4|.0" << "5";
    QTest::newRow("switch not a number") << "8|,4|.x" << "";
    QTest::newRow("link") << "10|,5|.2" << "2";
    QTest::newRow("link with blanks") << "10|,5|. 2 " << "2";
    QTest::newRow("two conditions") << "1|,1|.A|:8|,4|.1" << "1";
    QTest::newRow("record element adds no condition") << "100|,3|.-1" << "1|:2|:3|:4|:5";
    // Kind 2 on the number field is a substring match on its text: "5" occurs in 0.5 and -2.5e-05,
    // giving people 2 and 5.
    QTest::newRow("other kind: substring of the text") << "2|,2|.5" << "2|:5";
    QTest::newRow("kind not a number: plain substring") << "x|,1|.nna" << "1";
    // Malformed elements add no condition, so every record passes.
    QTest::newRow("element of three cells skipped") << "1|,1|,1|.ANNA" << "1|:2|:3|:4|:5";
    QTest::newRow("element without value half skipped") << "1|,1" << "1|:2|:3|:4|:5";
    QTest::newRow("field id a letter skipped") << "1|,x|.ANNA" << "1|:2|:3|:4|:5";
    QTest::newRow("empty elements dropped") << "|:1|,1|.ANNA|:" << "1";
    // clang-format on
}

void tst_germList::filterRows()
{
    QFETCH(QString, filter);
    QFETCH(QString, ids);
    host->request(rcData, "1|;L|;1|.0|;" + filter + "|;");
    QCOMPARE(host->boxes, QStringList());
    QCOMPARE(host->answers, (QList<RecordingHost::Answer>{{rcData, "L|;5|;" + ids}}));
}

// recordId -1 means the spec names no record; namesRecord must then be false.
void tst_germList::filterToWhereBinds_data()
{
    QTest::addColumn<QString>("spec");
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QVariantList>("values");
    QTest::addColumn<int>("recordId");
    // clang-format off
    QTest::newRow("empty") << "" << "" << QVariantList{} << -1;
    QTest::newRow("text") << "1|,3|.A%B_C\\" << "qupper(t7.f3) LIKE ? ESCAPE '\\'"
                          << QVariantList{"%A\\%B\\_C\\\\%"} << -1;
    QTest::newRow("date") << "3|,4|.2456000" << "t7.f4 >= ?" << QVariantList{2456000} << -1;
    QTest::newRow("switch") << "8|,5|.+1" << "t7.f5 = ?" << QVariantList{1} << -1;
    QTest::newRow("link") << "10|,6|.12" << "t7.f6 = ?" << QVariantList{12} << -1;
    // A link value that is not a number is bound as the text given and never written into the SQL.
    QTest::newRow("link not a number") << "10|,6|.1 OR 1=1" << "t7.f6 = ?" << QVariantList{"1 OR 1=1"} << -1;
    // Kind 100 sets the record id to 9 and adds no condition; the other two conditions are joined
    // by AND, with their values bound in the same order.
    QTest::newRow("record and two conditions") << "100|,9|.-1|:10|,6|.2|:3|,4|.5"
        << "t7.f6 = ? AND t7.f4 >= ?" << QVariantList{2, 5} << 9;
    QTest::newRow("field id with blanks") << "10|, 6 |.2" << "t7.f6 = ?" << QVariantList{2} << -1;
    // clang-format on
}

void tst_germList::filterToWhereBinds()
{
    QFETCH(QString, spec);
    QFETCH(QString, sql);
    QFETCH(QVariantList, values);
    QFETCH(int, recordId);
    const SqlCondition c = filterToWhere(spec, "t7");
    QCOMPARE(c.sql, sql);
    QCOMPARE(c.values, values);
    QCOMPARE(c.namesRecord, recordId != -1);
    QCOMPARE(c.recordId, recordId);
}

// A sort spec is flag:field:direction. Flag 0 sorts by upper-cased text, any other number sorts
// numerically, and a flag that is not a number sorts by text.
void tst_germList::sortOrder_data()
{
    QTest::addColumn<QString>("sort");
    QTest::addColumn<QString>("ids");
    // clang-format off
    QTest::newRow("text ascending, upper-cased") << "0:1:ASC" << "4|:1|:3|:5|:2";
    QTest::newRow("text descending") << "0:1:DESC" << "2|:5|:3|:1|:4";
    // Numbers ascending: NULL, -2.5e-05, 1/3, 0.5, 3.0, giving ids 4, 5, 3, 2, 1.
    QTest::newRow("number ascending") << "1:2:ASC" << "4|:5|:3|:2|:1";
    QTest::newRow("number descending") << "1:2:DESC" << "1|:2|:3|:5|:4";
    QTest::newRow("any other number flag is numeric") << "2:2:ASC" << "4|:5|:3|:2|:1";
    QTest::newRow("flag not a number sorts by text") << "x:1:DESC" << "2|:5|:3|:1|:4";
    QTest::newRow("empty parts dropped") << "::0:1:DESC:" << "2|:5|:3|:1|:4";
    // Any spec that is not exactly three valid parts leaves the rows in id order.
    QTest::newRow("two parts: unsorted") << "0:1" << "1|:2|:3|:4|:5";
    QTest::newRow("four parts: unsorted") << "0:1:ASC:x" << "1|:2|:3|:4|:5";
    QTest::newRow("lower-case direction: unsorted") << "0:1:asc" << "1|:2|:3|:4|:5";
    QTest::newRow("field a letter: unsorted") << "0:x:ASC" << "1|:2|:3|:4|:5";
    QTest::newRow("empty: unsorted") << "" << "1|:2|:3|:4|:5";
    // clang-format on
}

void tst_germList::sortOrder()
{
    QFETCH(QString, sort);
    QFETCH(QString, ids);
    host->request(rcData, "1|;L|;1|.0|;|;" + sort);
    QCOMPARE(host->answers, (QList<RecordingHost::Answer>{{rcData, "L|;5|;" + ids}}));
}

void tst_germList::sortClause_data()
{
    QTest::addColumn<QString>("sort");
    QTest::addColumn<QString>("clause");
    QTest::newRow("text") << "0:3:DESC" << " ORDER BY qupper(t7.f3) COLLATE BINARY DESC";
    QTest::newRow("number") << "1:3:ASC" << " ORDER BY t7.f3 COLLATE BINARY ASC";
    // Blanks and a sign in the field id are dropped, and the id is written back as a plain number.
    QTest::newRow("field id written anew") << "1: +3:ASC" << " ORDER BY t7.f3 COLLATE BINARY ASC";
    QTest::newRow("malformed") << "1:3:ASC;DROP" << "";
}

void tst_germList::sortClause()
{
    QFETCH(QString, sort);
    QFETCH(QString, clause);
    QCOMPARE(sortSpecOrderClause(sort, "t7"), clause);
}

// Adds 300 rows to t4, where f1 is i * 0.25 and f2 is i % 3, to a country that exists only for 1
// and 2. The request joins a list and a detail with "||", and the single answer holds both
// answers, also "||"-joined.
void tst_germList::listBeyond256Rows()
{
    host->define(4, {{1, ftNumber}, {2, ftObject, 3}});
    QStringList values, rows;
    for (int i = 1; i <= 300; ++i) {
        values << QStringLiteral("(%1, %2, %3)").arg(i).arg(i * 0.25).arg(i % 3);
        rows << QStringLiteral("%1|,%2|,%3").arg(i).arg(QString::number(i * 0.25)).arg(
            i % 3 == 1 ? "Україна" : i % 3 == 2 ? "Poland" : "");
    }
    host->exec("INSERT INTO t4 (f0, f1, f2) VALUES " + values.join(", "));
    // Sort 1:1:ASC is numeric on f1, which rises with i, so the rows come back in the order they
    // were built.
    host->request(rcData, "4|;L|;4|.0|:4|.1|:4|.2|,3|.1|;|;1:1:ASC||4|;D|;|;4|.1");
    QCOMPARE(host->answers.size(), 1);
    QCOMPARE(host->answers.first().text, "L|;300|;" + joinedRows(rows) + "||D|;0.25");
}

// Fixed rows cover the edges of the 15-digit form; the loop then adds 40 values whose expected
// text comes from QByteArray::number with 'g' and 15 digits.
void tst_germList::realText_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<QByteArray>("text");
    QTest::newRow("whole") << 3.0 << QByteArray("3");
    QTest::newRow("half") << 0.5 << QByteArray("0.5");
    QTest::newRow("third") << 1.0 / 3 << QByteArray("0.333333333333333");
    // 0.1 + 0.2 is not exactly 0.3 as a double, but rounding to 15 digits gives "0.3".
    QTest::newRow("tenths add up") << 0.1 + 0.2 << QByteArray("0.3");
    QTest::newRow("trailing zeros dropped") << 2.50 << QByteArray("2.5");
    QTest::newRow("negative") << -12.0 << QByteArray("-12");
    QTest::newRow("fifteen digits") << 123456789012345.0 << QByteArray("123456789012345");
    QTest::newRow("exponent from 15 digits") << 1e15 << QByteArray("1e+15");
    QTest::newRow("negative fifteen digits") << -999999999999999.0 << QByteArray("-999999999999999");
    QTest::newRow("negative exponent from 15 digits") << -1e15 << QByteArray("-1e+15");
    QTest::newRow("whole beyond 15 digits") << 1234567890123456.0 << QByteArray("1.23456789012346e+15");
    QTest::newRow("whole beyond 64 bits") << 1e20 << QByteArray("1e+20");
    QTest::newRow("small fixed") << 0.0001 << QByteArray("0.0001");
    QTest::newRow("small exponent") << 0.00001 << QByteArray("1e-05");
    // Negative zero prints without its sign.
    QTest::newRow("negative zero") << -0.0 << QByteArray("0");
    QTest::newRow("big exponent") << 1.5e300 << QByteArray("1.5e+300");
    // The answer's form is Qt's general format with 15 digits: the same
    // text for values of every size and sign.
    quint32 seed = 7;
    for (int i = 0; i < 40; ++i) {
        // The seed step gives a fixed sequence, so the generated rows are the same on each run.
        seed = seed * 1103515245u + 12345u;
        // seed % 2000003 minus 1000000 gives a mantissa of about ±1e6; dividing by 7 makes most
        // values non-terminating, and the power of ten spans 1e-20 to 1e20.
        const double value = (double(seed % 2000003) - 1000000.0) / 7.0 * std::pow(10.0, int(seed % 41) - 20);
        QTest::addRow("qt form %d", i) << value << QByteArray::number(value, 'g', 15);
    }
}

void tst_germList::realText()
{
    QFETCH(double, value);
    QFETCH(QByteArray, text);
    // The global realText is named with :: so that this slot of the same name does not hide it.
    QCOMPARE(::realText(value), text);
}

VESK_TEST_MAIN(tst_germList)
#include "tst_germList.moc"

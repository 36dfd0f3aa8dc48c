/*
 * Sends filter-list requests to a host seeded with tables 2, 3 and 4, then checks the message
 * boxes shown and the one answer sent. A payload holds requests split by "|;", each of four
 * ";"-separated fields. The rows show the second field picking the table and the third the column,
 * since 9 and 4 there fail as missing.
 */
#include "RecordingHost.h"
#include "TestEnv.h"
#include "Types.h"

// The filter combo lists (code 8): order, empty objects, and record texts
// holding ";" or ":", which come through whole.
class tst_germFilterLists : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void answer_data();
    void answer();
};

// Marks rows that expect no answer; answer() then checks that the answer list is empty instead of
// comparing texts.
static const QString none = QStringLiteral("<no answer>");

void tst_germFilterLists::answer_data()
{
    QTest::addColumn<QString>("payload");
    QTest::addColumn<QStringList>("boxes");
    QTest::addColumn<QString>("answer");
    const QStringList noBox;
    const QStringList wrong{"Wrong request format"};
    // clang-format off
    QTest::newRow("empty payload") << "" << noBox << "";
    // The answer echoes the first field, then id|,text pairs joined by "|:". By code point the
    // NULL of record 4 (shown empty) comes first, then "A:1" < "a" < "b;c".
    QTest::newRow("ascending, by code point") << "5;2;1;1" << noBox << "5|:4|,|:2|,A:1|:3|,a|:1|,b;c";
    QTest::newRow("descending") << "5;2;1;0" << noBox << "5|:1|,b;c|:3|,a|:2|,A:1|:4|,";
    QTest::newRow("order flag other than 0 ascends") << "5;2;1;7" << noBox << "5|:4|,|:2|,A:1|:3|,a|:1|,b;c";
    QTest::newRow("linked object without records") << "6;3;1;1" << noBox << "6";
    // Each request gets its own "|:"-joined part in the answer, and the parts are joined by "|;".
    QTest::newRow("two link fields to one object") << "5;2;1;1|;7;2;1;0" << noBox
        << "5|:4|,|:2|,A:1|:3|,a|:1|,b;c|;7|:1|,b;c|:3|,a|:2|,A:1|:4|,";
    QTest::newRow("number main field") << "8;4;1;1" << noBox << "8|:1|,2.5|:3|,3|:2|,10";
    QTest::newRow("empty requests and fields dropped") << "|;;6;;3;1;1|;" << noBox << "6";
    // A first field that is not a number is echoed as 0; the rest still picks table 3, which has
    // no rows.
    QTest::newRow("fields not numbers count as 0") << "x;3;1;1" << noBox << "0";
    QTest::newRow("three fields") << "5;2;1;1|;6;3;1" << wrong << none;
    QTest::newRow("five fields") << "6;3;1;1;1" << wrong << none;
    QTest::newRow("missing table") << "5;2;1;1|;6;9;1;1" << QStringList{"Database operation failed"} << none;
    QTest::newRow("missing column") << "6;3;4;1" << QStringList{"Database operation failed"} << none;
    // clang-format on
}

void tst_germFilterLists::answer()
{
    QFETCH(QString, payload);
    QFETCH(QStringList, boxes);
    QFETCH(QString, answer);
    RecordingHost host;
    host.define(2, {{1, ftString}});
    host.define(3, {{1, ftString}});
    host.define(4, {{1, ftNumber}});
    // Record 4 keeps a NULL text, which shows as an empty cell in every answer.
    host.exec("INSERT INTO t2 (f0, f1) VALUES (1, 'b;c'), (2, 'A:1'), (3, 'a'), (4, NULL)");
    host.exec("INSERT INTO t4 (f0, f1) VALUES (1, 2.5), (2, 10.0), (3, 3.0)");
    host.request(rcFilterLists, payload);
    QCOMPARE(host.boxes, boxes);
    if (answer == none)
        QCOMPARE(host.answers.size(), 0);
    else
        QCOMPARE(host.answers, (QList<RecordingHost::Answer>{{rcFilterLists, answer}}));
}

VESK_TEST_MAIN(tst_germFilterLists)
#include "tst_germFilterLists.moc"

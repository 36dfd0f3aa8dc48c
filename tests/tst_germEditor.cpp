/*
 * Sends record editor requests (code rcModalData) to a host holding six small objects and compares
 * its boxes and its single answer with each table row. An item is object|;sub-code|;arguments: 1
 * maps control|+field entries to values, 4 returns fields by id, 2 gives a next number from
 * control|,field|,minimum, and 3 lists combo rows from control|,object|,field|,order. Answers open
 * with the sub-code, and a failing item shows a box and leaves an empty part.
 */
#include "RecordingHost.h"
#include "TestEnv.h"
#include "Types.h"

// Record editor requests (code 6): values, next number, combo rows and
// other-tab values, with their failures.
class tst_germEditor : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void answer_data();
    void answer();
};

void tst_germEditor::answer_data()
{
    QTest::addColumn<QString>("payload");
    QTest::addColumn<QStringList>("boxes");
    QTest::addColumn<QString>("answer");
    const QStringList noBox;
    const QStringList readError{"Data read error"};
    const QStringList wrong{"Wrong request format"};
    // clang-format off
    // Values for controls.
    QTest::newRow("values") << "1|;1|;1|:0|+1|:1|+2|:2|+3" << noBox << "1|;0|+Anna|:1|+3|:2|+2456000";
    // Record 2 holds the Cyrillic name, 1.0 / 3 in f2, printed with 15 significant digits, and
    // NULL in f5, which answers as an empty value.
    QTest::newRow("values: Cyrillic, a third, NULL") << "1|;1|;2|:0|+1|:1|+2|:3|+5" << noBox
        << "1|;0|+Їжак|:1|+0.333333333333333|:3|+";
    QTest::newRow("values: half") << "1|;1|;4|:0|+2" << noBox << "1|;0|+0.5";
    QTest::newRow("values: record gone") << "1|;1|;9|:0|+1|:1|+2" << noBox << "1|;0|+|:1|+";
    QTest::newRow("values: no such column") << "1|;1|;1|:0|+9" << noBox << "1|;";
    QTest::newRow("values: field id a letter") << "1|;1|;1|:0|+1|:1|+x" << noBox << "1|;";
    QTest::newRow("values: no entries") << "1|;1|;1" << noBox << "1|;";
    QTest::newRow("values: later entry of a control wins") << "1|;1|;1|:0|+1|:0|+2" << noBox << "1|;0|+3";
    // Neither 0|+1|+2 (three cells) nor 1|+ (no field id) reaches the answer; only 2|+1 does,
    // giving Anna for control 2.
    QTest::newRow("values: malformed entries ignored") << "1|;1|;1|:0|+1|+2|:1|+|:2|+1" << noBox << "1|;2|+Anna";
    QTest::newRow("values: control a letter counts as 0") << "1|;1|;1|:x|+1" << noBox << "1|;0|+Anna";
    // Entries are answered in ascending control order, so control 2 comes before control 5
    // whatever their order in the request.
    QTest::newRow("values: by control index") << "1|;1|;1|:5|+1|:2|+2" << noBox << "1|;2|+3|:5|+Anna";
    QTest::newRow("values: no record id") << "1|;1|;" << readError << "";
    QTest::newRow("values: record id a letter") << "1|;1|;x|:0|+1" << readError << "";
    // Values of fields the editor does not show.
    QTest::newRow("other tabs") << "1|;4|;1|:1|:2" << noBox << "4|;1|+Anna|:2|+3";
    QTest::newRow("other tabs: field id as it came") << "1|;4|;1|: 2 " << noBox << "4|; 2 |+3";
    QTest::newRow("other tabs: record gone") << "1|;4|;9|:1" << noBox << "4|;1|+";
    QTest::newRow("other tabs: no field") << "1|;4|;1" << noBox << "4|;";
    QTest::newRow("other tabs: field id a letter") << "1|;4|;1|:1|:x" << noBox << "4|;";
    QTest::newRow("other tabs: no such column") << "1|;4|;1|:9" << noBox << "4|;";
    QTest::newRow("other tabs: record id a letter") << "1|;4|;x|:1" << readError << "";
    // Next number.
    QTest::newRow("next: empty table, minimum 0") << "3|;2|;0|,1|,0" << noBox << "2|;0|;1";
    QTest::newRow("next: empty table, minimum 100") << "3|;2|;0|,1|,100" << noBox << "2|;0|;100";
    // The next number is the larger of the column maximum plus one and the minimum: t4 holds 7 and
    // 3, so 7 + 1 = 8 beats 5, while in the next row the minimum 50 beats 8.
    QTest::newRow("next: maximum 7, minimum 5") << "4|;2|;1|,1|,5" << noBox << "2|;1|;8";
    QTest::newRow("next: maximum 7, minimum 50") << "4|;2|;1|,1|,50" << noBox << "2|;1|;50";
    // The maximum is rounded to a whole number before one is added: 7.6 and 7.5 become 8, giving
    // 9, and 7.4 becomes 7, giving 8.
    QTest::newRow("next: maximum 7.6 rounds up") << "1|;2|;0|,2|,0" << noBox << "2|;0|;9";
    QTest::newRow("next: maximum 7.5 rounds half up") << "5|;2|;0|,1|,0" << noBox << "2|;0|;9";
    QTest::newRow("next: maximum 7.4 rounds down") << "6|;2|;0|,1|,0" << noBox << "2|;0|;8";
    // An empty table gives 1; a minimum of 2.5 becomes 3, and a minimum that is not a number or is
    // below 1 leaves 1.
    QTest::newRow("next: minimum a fraction") << "3|;2|;0|,1|,2.5" << noBox << "2|;0|;3";
    QTest::newRow("next: minimum a million") << "3|;2|;0|,1|,1e+06" << noBox << "2|;0|;1000000";
    QTest::newRow("next: minimum a letter") << "3|;2|;0|,1|,x" << noBox << "2|;0|;1";
    QTest::newRow("next: minimum below 1") << "3|;2|;0|,1|,-3" << noBox << "2|;0|;1";
    QTest::newRow("next: control and field letters") << "3|;2|;x|,y|,5" << noBox << "2|;0|;5";
    QTest::newRow("next: missing table gives the minimum") << "9|;2|;0|,1|,100" << noBox << "2|;0|;100";
    QTest::newRow("next: missing column gives the minimum") << "3|;2|;0|,8|,7" << noBox << "2|;0|;7";
    QTest::newRow("next: two cells") << "3|;2|;0|,1" << readError << "";
    QTest::newRow("next: four cells") << "3|;2|;0|,1|,2|,3" << readError << "";
    // The second item still runs after the failing one: the answer keeps an empty first part, then
    // ||, then the values part.
    QTest::newRow("next: two cells, batch goes on") << "1|;2|;0|,1||1|;1|;1|:0|+1" << readError << "||1|;0|+Anna";
    // Combo rows.
    QTest::newRow("combo: ascending") << "1|;3|;0|,2|,1|,1" << noBox << "3|;0|;2|,B|:3|,a|:1|,b";
    QTest::newRow("combo: descending") << "1|;3|;0|,2|,1|,0" << noBox << "3|;0|;1|,b|:3|,a|:2|,B";
    QTest::newRow("combo: fifth cell ignored") << "1|;3|;4|,2|,1|,1|,x" << noBox << "3|;4|;2|,B|:3|,a|:1|,b";
    QTest::newRow("combo: object without records") << "1|;3|;4|,3|,1|,1" << noBox << "3|;4|;";
    QTest::newRow("combo: missing table") << "1|;3|;4|,9|,1|,1" << noBox << "3|;4|;";
    QTest::newRow("combo: three cells") << "1|;3|;4|,2|,1" << wrong << "";
    // clang-format on
}

void tst_germEditor::answer()
{
    QFETCH(QString, payload);
    QFETCH(QStringList, boxes);
    QFETCH(QString, answer);
    RecordingHost host;
    host.define(1, {{1, ftString}, {2, ftNumber}, {3, ftDate}, {5, ftObject, 2}});
    host.define(2, {{1, ftString}});
    host.define(3, {{1, ftNumber}});
    host.define(4, {{1, ftNumber}});
    host.define(5, {{1, ftNumber}});
    host.define(6, {{1, ftNumber}});
    // Record 1 feeds the value rows, and record 3's 7.6 is the f2 maximum that the rounding row
    // uses.
    host.exec("INSERT INTO t1 (f0, f1, f2, f3, f5) VALUES (1, 'Anna', 3.0, 2456000, 2), "
              "(2, 'Їжак', 1.0 / 3, 0, NULL), (3, NULL, 7.6, NULL, NULL), (4, 'x', 0.5, NULL, NULL)");
    host.exec("INSERT INTO t2 (f0, f1) VALUES (1, 'b'), (2, 'B'), (3, 'a')");
    host.exec("INSERT INTO t4 (f1) VALUES (7), (3)");
    host.exec("INSERT INTO t5 (f1) VALUES (7.5)");
    host.exec("INSERT INTO t6 (f1) VALUES (7.4)");
    host.request(rcModalData, payload);
    QCOMPARE(host.boxes, boxes);
    QCOMPARE(host.answers, (QList<RecordingHost::Answer>{{rcModalData, answer}}));
}

VESK_TEST_MAIN(tst_germEditor)
#include "tst_germEditor.moc"

/*
 * Checks the batch layer in front of every request kind: a payload splits into items at "||" and
 * each item into parts at "|;", the first part naming the object. The matrix records, per input,
 * whether it shows a box, ends the request with no answer, leaves an empty answer part or lets the
 * batch go on. Further tests follow the current record from a list to later details, the changes
 * kept when a request ends, a database that cannot be opened, diagnostics for unknown codes and a
 * payload cut at NUL.
 */
#include "Germ.h"
#include "RecordingHost.h"
#include "TestEnv.h"
#include "Types.h"
#include "processRequest.h"

#include <QLoggingCategory>

// The batch envelope: which inputs show a box, end the request without an
// answer, leave an empty answer part, or let the batch go on.
class tst_germEnvelope : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void failureMatrix_data();
    void failureMatrix();
    void currentRecordCarried_data();
    void currentRecordCarried();
    void endedRequestKeepsEarlierChanges();
    void connectionUnavailable_data();
    void connectionUnavailable();
    void unknownCode();
    void diagnosticsCategory();
    void payloadCutAtNul();
};

// Marks rows where no answer is recorded at all, which differs from an answer whose text is empty.
static const QString none = QStringLiteral("<no answer>");

// Gives object 1 one string field and a single record, id 1 with value a, so a detail of record 1
// answers a.
static void seed(RecordingHost &host)
{
    host.define(1, {{1, ftString}});
    host.exec("INSERT INTO t1 (f1) VALUES ('a')");
}

void tst_germEnvelope::failureMatrix_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("payload");
    QTest::addColumn<QStringList>("boxes");
    QTest::addColumn<QString>("answer");
    const QStringList noBox;
    const QStringList wrong{"Wrong request format"};
    // clang-format off
    QTest::newRow("empty batch") << int(rcData) << "" << noBox << "";
    QTest::newRow("only separators") << int(rcInsert) << "||||" << noBox << "";
    QTest::newRow("empty items dropped") << int(rcData) << "||1|;D|;1|;1|.1||" << noBox << "D|;a";
    QTest::newRow("one part") << int(rcData) << "1" << wrong << none;
    // A wrong format box ends the whole request: the insert after it is not run and nothing is
    // answered.
    QTest::newRow("one part, later items not run") << int(rcInsert) << "1||1|;1|,b" << wrong << none;
    QTest::newRow("object id a letter") << int(rcData) << "x|;D|;1|;1|.1" << QStringList{"Object not found"} << none;
    QTest::newRow("object id empty") << int(rcModalData) << "|;1|;1" << QStringList{"Object not found"} << none;
    QTest::newRow("list of four parts") << int(rcData) << "1|;L|;1|.0|;" << wrong << none;
    QTest::newRow("list of six parts") << int(rcData) << "1|;L|;1|.0|;|;|;x" << noBox << "L|;1|;1";
    QTest::newRow("kind begins with L") << int(rcData) << "1|;List|;1|.0|;|;" << noBox << "List|;1|;1";
    QTest::newRow("detail of three parts") << int(rcData) << "1|;D|;1" << wrong << none;
    QTest::newRow("detail of five parts") << int(rcData) << "1|;D|;1|;1|.1|;x" << wrong << none;
    // A kind that is neither L nor D, including lower-case l and an empty kind, gets neither a box
    // nor an answer.
    QTest::newRow("kind neither L nor D") << int(rcData) << "1|;X|;1|;1|.1" << noBox << none;
    QTest::newRow("kind lower-case l") << int(rcData) << "1|;l|;1|.0|;|;" << noBox << none;
    QTest::newRow("kind empty") << int(rcData) << "1|;|;1|;1|.1" << noBox << none;
    QTest::newRow("editor item of two parts") << int(rcModalData) << "1|;1" << wrong << none;
    QTest::newRow("editor sub-code a letter") << int(rcModalData) << "1|;x|;1|:0|+1" << noBox << none;
    // An unknown editor sub-code shows a box but lets the batch go on with its own part empty,
    // unlike a one-part item.
    QTest::newRow("editor sub-code unknown, batch goes on") << int(rcModalData) << "1|;9|;1||1|;2|;0|,1|,0"
                                                         << wrong << "||2|;0|;1";
    QTest::newRow("editor extra parts ignored") << int(rcModalData) << "1|;1|;1|:0|+1|;x" << noBox << "1|;0|+a";
    QTest::newRow("update of two parts") << int(rcUpdate) << "1|;1" << wrong << none;
    QTest::newRow("update id a letter") << int(rcUpdate) << "1|;x|;1|,b" << noBox << none;
    QTest::newRow("update id with sign and blanks") << int(rcUpdate) << "1|; +1 |;1|,b" << noBox << "1";
    // An insert that fails to write shows a box and leaves an empty part, and the next item is
    // still inserted as record 2.
    QTest::newRow("insert fails, batch goes on") << int(rcInsert) << "1|;99|,x||1|;1|,b"
                                              << QStringList{"Data write error"} << "||2";
    QTest::newRow("insert into unknown object") << int(rcInsert) << "7|;1|,b" << QStringList{"Object not found"} << "";
    QTest::newRow("two inserts") << int(rcInsert) << "1|;1|,b||1|;1|,c" << noBox << "2||3";
    // A failed delete answers -106 with no box and the batch goes on; the successful delete of
    // record 1 answers empty.
    QTest::newRow("delete fails, batch goes on") << int(rcDelete) << "1|;a||1|;1" << noBox << "-106||";
    QTest::newRow("delete of unknown table") << int(rcDelete) << "7|;1" << noBox << "-106";
    // clang-format on
}

void tst_germEnvelope::failureMatrix()
{
    QFETCH(int, code);
    QFETCH(QString, payload);
    QFETCH(QStringList, boxes);
    QFETCH(QString, answer);
    RecordingHost host;
    seed(host);
    host.request(code, payload);
    QCOMPARE(host.boxes, boxes);
    if (answer == none) {
        QCOMPARE(host.answers.size(), 0);
    } else {
        QCOMPARE(host.answers.size(), 1);
        QCOMPARE(host.answers.first().code, code);
        QCOMPARE(host.answers.first().text, answer);
    }
}

void tst_germEnvelope::currentRecordCarried_data()
{
    QTest::addColumn<QString>("payload");
    QTest::addColumn<QString>("answer");
    // A list of object 1 with fields 0 and 1, its filter put in place of %1; the unfiltered answer
    // lists all three records, record 3 first.
    const QString list = "1|;L|;1|.0|:1|.1|;%1|;0:1:DESC";
    const QString all = "L|;3|;3|,c|:2|,b|:1|,a||";
    // clang-format off
    QTest::newRow("first row") << list.arg("") + "||1|;D|;|;1|.1" << all + "D|;c";
    QTest::newRow("record named in the filter") << list.arg("100|,2|.-1") + "||1|;D|;|;1|.1" << all + "D|;b";
    // A named record the filter leaves out is not taken: the list holds only record 1, and the
    // detail shows a.
    QTest::newRow("named record outside the filter") << list.arg("1|,1|.A|:100|,2|.-1") + "||1|;D|;|;1|.1"
                                                   << "L|;3|;1|,a||D|;a";
    QTest::newRow("later record element wins") << list.arg("100|,2|.-1|:100|,1|.-1") + "||1|;D|;|;1|.1"
                                             << all + "D|;a";
    QTest::newRow("detail names its record") << list.arg("") + "||1|;D|;1|;1|.1" << all + "D|;a";
    // A detail id of -1 or a letter counts as no id, so the current record from the list is used.
    QTest::newRow("detail id -1") << list.arg("") + "||1|;D|;-1|;1|.1" << all + "D|;c";
    QTest::newRow("detail id a letter") << list.arg("") + "||1|;D|;x|;1|.1" << all + "D|;c";
    QTest::newRow("named record stays for the next detail") << "1|;D|;2|;1|.1||1|;D|;|;1|.1" << "D|;b||D|;b";
    QTest::newRow("nothing matches") << list.arg("1|,1|.zzz") + "||1|;D|;|;1|.1" << "L|;3|;||";
    QTest::newRow("detail without list") << "1|;D|;|;1|.1" << "";
    QTest::newRow("object without records") << "2|;L|;2|.0|;|;||2|;D|;|;2|.1" << "L|;0|;||";
    // A record that no longer exists answers one empty value per field asked, joined by |,.
    QTest::newRow("detail of a deleted record") << "1|;D|;9|;1|.0|:1|.1" << "D|;|,";
    // clang-format on
}

void tst_germEnvelope::currentRecordCarried()
{
    QFETCH(QString, payload);
    QFETCH(QString, answer);
    RecordingHost host;
    host.define(1, {{1, ftString}});
    host.define(2, {{1, ftString}});
    host.exec("INSERT INTO t1 (f1) VALUES ('a'), ('b'), ('c')");
    host.request(rcData, payload);
    QCOMPARE(host.boxes, QStringList());
    QCOMPARE(host.answers, (QList<RecordingHost::Answer>{{rcData, answer}}));
}

void tst_germEnvelope::endedRequestKeepsEarlierChanges()
{
    RecordingHost host;
    seed(host);
    // The insert of b is kept though the unknown object x ends the request before d, and no answer
    // is recorded for any item.
    host.request(rcInsert, "1|;1|,b||x|;1|,c||1|;1|,d");
    QCOMPARE(host.boxes, QStringList{"Object not found"});
    QCOMPARE(host.answers.size(), 0);
    QCOMPARE(host.rows("SELECT f0, f1 FROM t1"), (QStringList{"1,a", "2,b"}));
}

void tst_germEnvelope::connectionUnavailable_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("payload");
    QTest::newRow("list") << int(rcData) << "1|;L|;1|.0|;|;";
    QTest::newRow("detail") << int(rcData) << "1|;D|;1|;1|.1";
    QTest::newRow("values") << int(rcModalData) << "1|;1|;1|:0|+1";
    QTest::newRow("next number") << int(rcModalData) << "1|;2|;0|,1|,0";
    QTest::newRow("combo rows") << int(rcModalData) << "1|;3|;0|,1|,1|,1";
    QTest::newRow("other tab values") << int(rcModalData) << "1|;4|;1|:1";
    QTest::newRow("insert") << int(rcInsert) << "1|;1|,b";
    QTest::newRow("update") << int(rcUpdate) << "1|;1|;1|,b";
    QTest::newRow("delete") << int(rcDelete) << "1|;1";
    QTest::newRow("filter lists") << int(rcFilterLists) << "5;1;1;1";
}

void tst_germEnvelope::connectionUnavailable()
{
    QFETCH(int, code);
    QFETCH(QString, payload);
    RecordingHost host;
    seed(host);
    host.failOpen = true;
    // A detail item is appended so the single box shows the request ends before any item runs; the
    // filter-list payload is sent alone.
    host.request(code, payload + (code == rcFilterLists ? "" : "||1|;D|;1|;1|.1"));
    QCOMPARE(host.boxes, QStringList{"Cannot open database"});
    QCOMPARE(host.answers.size(), 0);
    host.failOpen = false;
    QCOMPARE(host.rows("SELECT f0, f1 FROM t1"), QStringList{"1,a"});
}

// The suites run with debug output switched off by QT_LOGGING_RULES, which
// outranks QLoggingCategory::setFilterRules; a filter of our own does not.
static QLoggingCategory::CategoryFilter previousFilter = nullptr;
// Calls the filter installed before, so its settings still apply, then enables debug output for
// the vesk.core category alone.
static void coreDebugOn(QLoggingCategory *category)
{
    if (previousFilter)
        previousFilter(category);
    if (qstrcmp(category->categoryName(), "vesk.core") == 0)
        category->setEnabled(QtDebugMsg, true);
}

void tst_germEnvelope::unknownCode()
{
    previousFilter = QLoggingCategory::installFilter(coreDebugOn);
    RecordingHost host;
    // Each unknown code writes one debug line naming it; rcErrDelete, the -106 a failed delete
    // answers, is unknown as a request too.
    QTest::ignoreMessage(QtDebugMsg, "UNKNOWN request type 99");
    host.request(99, "1|;L|;1|.0|;|;");
    QTest::ignoreMessage(QtDebugMsg, "UNKNOWN request type -106");
    host.request(rcErrDelete, "");
    QLoggingCategory::installFilter(previousFilter);
    QCOMPARE(host.answers.size(), 0);
    QCOMPARE(host.boxes, QStringList());
}

namespace {
QStringList seenCategories;
void recordCategory(QtMsgType, const QMessageLogContext &context, const QString &)
{
    seenCategories << QString::fromLatin1(context.category);
}
}

// The core's diagnostic lines carry its category, so QT_LOGGING_RULES can
// show them alone ("vesk.core.debug=true").
void tst_germEnvelope::diagnosticsCategory()
{
    previousFilter = QLoggingCategory::installFilter(coreDebugOn);
    RecordingHost host;
    seenCategories.clear();
    const QtMessageHandler previousHandler = qInstallMessageHandler(recordCategory);
    host.request(99, "1|;L|;1|.0|;|;");
    // The handler is restored before the filter, and both before the comparison, so a failing
    // check does not leave them installed.
    qInstallMessageHandler(previousHandler);
    QLoggingCategory::installFilter(previousFilter);
    QCOMPARE(seenCategories, QStringList{"vesk.core"});
}

void tst_germEnvelope::payloadCutAtNul()
{
    RecordingHost host;
    seed(host);
    QByteArray payload("1|;D|;1|;1|.1");
    // The part after the NUL would be a three-part detail, a format error; the lone D|;a answer
    // shows it was never read.
    payload.append('\0').append("||1|;D|;x");
    processRequest(&host, rcData, payload);
    QCOMPARE(host.answers, (QList<RecordingHost::Answer>{{rcData, "D|;a"}}));
}

VESK_TEST_MAIN(tst_germEnvelope)
#include "tst_germEnvelope.moc"

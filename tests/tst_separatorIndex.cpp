/*
 * Each row gives a text, a separator and a start offset, and sameAsIndexOf requires separatorIndex
 * to return exactly what QByteArrayView::indexOf returns for the same arguments. Expected indexes
 * are therefore never written by hand, and a row that finds nothing expects whatever indexOf gives
 * for that case.
 */
#include "TestEnv.h"
#include "protocolText.h"

// separatorIndex finds what QByteArrayView::indexOf finds, on the texts the
// answers are made of.
class tst_separatorIndex : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void sameAsIndexOf_data();
    void sameAsIndexOf();
};

void tst_separatorIndex::sameAsIndexOf_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QByteArray>("separator");
    QTest::addColumn<int>("from");
    QTest::newRow("list section") << QByteArray("L|;3|;1|,a|:2|,b") << QByteArray("|;") << 0;
    // Searching from 3 skips the first "|;" at 1 and lands on the one at 4; from 6 in the next row
    // nothing is left, so both must report no match.
    QTest::newRow("second part") << QByteArray("L|;3|;1|,a|:2|,b") << QByteArray("|;") << 3;
    QTest::newRow("no third part") << QByteArray("L|;3|;1|,a|:2|,b") << QByteArray("|;") << 6;
    QTest::newRow("item") << QByteArray("L|;0|;||D|;") << QByteArray("||") << 0;
    // In "a|||;b" the bars at 1 and 2 start no separator, and the match is at 3, so a search must
    // retry after a bar that is not followed by ';'.
    QTest::newRow("bars in a row") << QByteArray("a|||;b") << QByteArray("|;") << 0;
    // "||" occurs at both 1 and 2 in "a|||b"; from 0 indexOf gives 1 and from 2 it gives 2, so a
    // match must not be skipped after a partial one.
    QTest::newRow("overlapping bars") << QByteArray("a|||b") << QByteArray("||") << 0;
    QTest::newRow("overlap from 2") << QByteArray("a|||b") << QByteArray("||") << 2;
    QTest::newRow("semicolon alone") << QByteArray("a;b|c;|;") << QByteArray("|;") << 0;
    QTest::newRow("at the very end") << QByteArray("abc|;") << QByteArray("|;") << 0;
    QTest::newRow("only a bar at the end") << QByteArray("abc|") << QByteArray("|;") << 0;
    // A start at or past the end leaves no room for the two separator bytes, so these rows check
    // the bounds handling against indexOf.
    QTest::newRow("from the end") << QByteArray("a|;") << QByteArray("|;") << 3;
    QTest::newRow("beyond the end") << QByteArray("a|;") << QByteArray("|;") << 9;
    QTest::newRow("empty text") << QByteArray() << QByteArray("|;") << 0;
    QTest::newRow("one byte") << QByteArray("a,b,c") << QByteArray(",") << 2;
    QTest::newRow("three bytes") << QByteArray("x|;|;y|;z") << QByteArray(";y|") << 0;
    // An empty separator is compared too, so separatorIndex must treat it exactly as indexOf does
    // at offset 1.
    QTest::newRow("empty separator") << QByteArray("abc") << QByteArray() << 1;
}

void tst_separatorIndex::sameAsIndexOf()
{
    QFETCH(QByteArray, text);
    QFETCH(QByteArray, separator);
    QFETCH(int, from);
    QCOMPARE(separatorIndex(text, separator, from), QByteArrayView(text).indexOf(separator, from));
}

VESK_TEST_MAIN(tst_separatorIndex)
#include "tst_separatorIndex.moc"

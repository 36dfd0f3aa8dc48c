/*
 * Checks how OfficeVersions reads version numbers from CurVer values and what it reports when no
 * Word backend is present. parseCurVer takes a list of group names and a value; the rows show it
 * needs a group named CurVer in any case and a value of exactly three non-empty dot-separated
 * pieces, and it returns the third piece's number. A non-numeric third piece gives 0; anything
 * else gives -1.
 */
#include "OfficeVersions.h"
#include "TestEnv.h"

class tst_officeVersions : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void parseCurVer_data();
    void parseCurVer();
    void noBackendReportsNone();
};

// For example, "Word..Application.14" drops the empty piece, keeps three pieces and gives 14,
// while the lone "0" is one piece and gives -1.
void tst_officeVersions::parseCurVer_data()
{
    QTest::addColumn<QStringList>("groups");
    QTest::addColumn<QString>("value");
    QTest::addColumn<int>("version");
    QTest::newRow("three parts") << QStringList{"CLSID", "CurVer"} << "Word.Application.12" << 12;
    QTest::newRow("group in other case") << QStringList{"curver"} << "Excel.Application.11" << 11;
    QTest::newRow("no CurVer group") << QStringList{"CLSID"} << "Word.Application.12" << -1;
    QTest::newRow("two parts") << QStringList{"CurVer"} << "Word.Application" << -1;
    QTest::newRow("four parts") << QStringList{"CurVer"} << "Word.Application.12.1" << -1;
    QTest::newRow("empty parts dropped") << QStringList{"CurVer"} << "Word..Application.14" << 14;
    QTest::newRow("not a number") << QStringList{"CurVer"} << "Word.Application.x" << 0;
    QTest::newRow("default value") << QStringList{"CurVer"} << "0" << -1;
}

void tst_officeVersions::parseCurVer()
{
    QFETCH(QStringList, groups);
    QFETCH(QString, value);
    QFETCH(int, version);
    QCOMPARE(OfficeVersions::parseCurVer(groups, value), version);
}

// Word reports -1 until setCurVer supplies a value, whose third piece then gives 16. Excel stays
// at 16 throughout. An empty value brings Word back to -1.
void tst_officeVersions::noBackendReportsNone()
{
    QCOMPARE(OfficeVersions::wordVersion(), -1);
    // The Excel layer is built in.
    QCOMPARE(OfficeVersions::excelVersion(), 16);
    OfficeVersions::setCurVer("Word.Application", "Word.Application.16");
    QCOMPARE(OfficeVersions::wordVersion(), 16);
    QCOMPARE(OfficeVersions::excelVersion(), 16);
    OfficeVersions::setCurVer("Word.Application", QString());
    QCOMPARE(OfficeVersions::wordVersion(), -1);
}

VESK_TEST_MAIN(tst_officeVersions)
#include "tst_officeVersions.moc"

// A filled cell whose value has line breaks shows every line wherever the
// workbook opens: the cell wraps and its row grows to the lines, unless the
// template's author fixed the row's height.
#include "OoxmlPackage.h"
#include "TestEnv.h"
#include "XlsxExcelBackend.h"

#include <QDir>

class tst_xlsxLineBreaks : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void rowGrowsAndCellWraps_data();
    void rowGrowsAndCellWraps();
};

void tst_xlsxLineBreaks::rowGrowsAndCellWraps_data()
{
    QTest::addColumn<QString>("row");        // the template's row attributes
    QTest::addColumn<QString>("style");      // the cell's style attribute
    QTest::addColumn<QString>("value");      // what replaces the token
    QTest::addColumn<QString>("height");     // the row's height afterwards
    QTest::addColumn<bool>("wraps");

    QTest::newRow("three lines") << "" << "" << "a\nb\nc" << "45" << true;
    QTest::newRow("taller already") << " ht=\"60\"" << "" << "a\nb" << "60" << true;
    QTest::newRow("height fixed by the author") << " ht=\"20\" customHeight=\"1\"" << "" << "a\nb" << "20" << true;
    QTest::newRow("wrapping style kept") << "" << " s=\"1\"" << "a\nb" << "30" << true;
    QTest::newRow("one line") << "" << "" << "a b" << "" << false;
}

void tst_xlsxLineBreaks::rowGrowsAndCellWraps()
{
    QFETCH(QString, row);
    QFETCH(QString, style);
    QFETCH(QString, value);
    QFETCH(QString, height);
    QFETCH(bool, wraps);

    OoxmlPackage book = XlsxExcelBackend::emptyWorkbook();
    const QString main = QStringLiteral("http://schemas.openxmlformats.org/spreadsheetml/2006/main");
    book.setPart(QStringLiteral("xl/worksheets/sheet1.xml"),
                 QStringLiteral("<worksheet xmlns=\"%1\"><sheetData><row r=\"1\"%2><c r=\"A1\"%3 t=\"inlineStr\">"
                                "<is><t>Note: [N]</t></is></c><c r=\"B1\" t=\"inlineStr\"><is><t>plain</t></is></c>"
                                "</row></sheetData></worksheet>")
                     .arg(main, row, style)
                     .toUtf8());
    QByteArray styles = book.part(QStringLiteral("xl/styles.xml"));
    styles.replace("<cellXfs count=\"1\"><xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" borderId=\"0\" xfId=\"0\"/>",
                   "<cellXfs count=\"2\"><xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" borderId=\"0\" xfId=\"0\"/>"
                   "<xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" borderId=\"0\" xfId=\"0\" applyAlignment=\"1\">"
                   "<alignment vertical=\"top\" wrapText=\"1\"/></xf>");
    book.setPart(QStringLiteral("xl/styles.xml"), styles);
    const QString path = QDir::current().absoluteFilePath(QStringLiteral("notes.xlsx"));
    QVERIFY(book.save(path));

    XlsxExcelBackend excel;
    const ExcelLayer::Ref app = excel.createApplication();
    const ExcelLayer::Ref opened = excel.open(excel.workbooks(app), path);
    QVERIFY(opened);
    const ExcelLayer::Ref cells = excel.cells(excel.item(excel.worksheets(opened), 1));
    excel.replace(cells, QStringLiteral("[N]"), value, 2, 1, true);
    QVERIFY(excel.saveAs(opened, path));

    OoxmlPackage filled;
    QVERIFY(filled.open(path));
    pugi::xml_document sheet, stylesDoc;
    QVERIFY(OoxmlPackage::parseXml(filled.part(QStringLiteral("xl/worksheets/sheet1.xml")), sheet));
    QVERIFY(OoxmlPackage::parseXml(filled.part(QStringLiteral("xl/styles.xml")), stylesDoc));
    const pugi::xml_node r = sheet.select_node("//*[local-name()='row']").node();
    QCOMPARE(QString::fromUtf8(r.attribute("ht").value()), height);
    const pugi::xpath_node_set xfs = stylesDoc.select_nodes("//*[local-name()='cellXfs']/*[local-name()='xf']");
    const int cellStyle = sheet.select_node("//*[local-name()='c'][@r='A1']").node().attribute("s").as_int(0);
    QVERIFY(cellStyle < int(xfs.size()));
    const pugi::xml_node alignment = xfs[cellStyle].node().child("alignment");
    QCOMPARE(alignment.attribute("wrapText").as_bool(), wraps);
    // The other cell, and the look the style had, stay.
    QVERIFY(!sheet.select_node("//*[local-name()='c'][@r='B1']").node().attribute("s"));
    QCOMPARE(int(xfs.size()), wraps && style.isEmpty() ? 3 : 2);
    if (!style.isEmpty())
        QCOMPARE(QString::fromUtf8(alignment.attribute("vertical").value()), QStringLiteral("top"));
}

VESK_TEST_MAIN(tst_xlsxLineBreaks)
#include "tst_xlsxLineBreaks.moc"

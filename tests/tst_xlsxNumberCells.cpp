// A number field's value alone in its cell becomes a number that shows the
// decimals its text has: a cell in the General format gets a copy of its
// format with "0", "0.00", "0.000"..., shared by the cells alike; a format
// the template's author chose stays.
#include "OoxmlPackage.h"
#include "TestEnv.h"
#include "XlsxExcelBackend.h"
#include "xlsxParts.h"

#include <QDir>

// Qt Test runs decimalsShown once for each row decimalsShown_data adds, fetching the columns by
// name; workbookWithoutStyles builds its own workbook.
class tst_xlsxNumberCells : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void decimalsShown_data();
    void decimalsShown();
    void workbookWithoutStyles();
};

void tst_xlsxNumberCells::decimalsShown_data()
{
    QTest::addColumn<QString>("style");       // the cells' style attribute
    QTest::addColumn<QString>("cell");        // the cells' text around the token
    QTest::addColumn<QString>("replacement");
    QTest::addColumn<double>("number");
    QTest::addColumn<QString>("format");      // the format the cells show afterwards
    // The three are saveBook's own first format plus the two this test passes, so 4 means exactly
    // one format was added for both cells and 3 means none.
    QTest::addColumn<int>("formats");         // cell formats afterwards (3 before)

    // Where a built-in format fits, the expected value is its id: built-in 2 is "0.00", so 2222.10
    // with two written decimals expects "2", and -17 expects built-in 1, "0". Three or seven
    // decimals have no built-in and expect the code itself; trailing zeros count, so "0.1250000"
    // shows seven.
    QTest::newRow("no style") << "" << "[N]" << "2222.10" << 2222.1 << "2" << 4;
    QTest::newRow("General") << " s=\"0\"" << "[N]" << "5.125" << 5.125 << "0.000" << 4;
    // A comma as the decimal sign counts the same, and a format whose code is the word General is
    // treated like the built-in one.
    QTest::newRow("General as a format of its own") << " s=\"1\"" << "[N]" << "2222,10" << 2222.1 << "2" << 4;
    QTest::newRow("no decimals") << "" << "[N]" << "-17" << -17.0 << "1" << 4;
    QTest::newRow("many decimals") << "" << "[N]" << "0.1250000" << 0.125 << "0.0000000" << 4;
    QTest::newRow("chosen by the author") << " s=\"2\"" << "[N]" << "2222.10" << 2222.1 << "#,##0.0" << 3;
    // With text around the token the cell is no lone number: it keeps built-in 0, General, and
    // nothing is added.
    QTest::newRow("text around it") << "" << "Sum [N]" << "2222.10" << 2222.1 << "0" << 3;
}

void tst_xlsxNumberCells::decimalsShown()
{
    QFETCH(QString, style);
    QFETCH(QString, cell);
    QFETCH(QString, replacement);
    QFETCH(double, number);
    QFETCH(QString, format);
    QFETCH(int, formats);

    // A1 and B1 get the same style and text, so the test can see whether they end up sharing one
    // format.
    const QString c = QStringLiteral("<c r=\"%1\"%2 t=\"inlineStr\"><is><t>%3</t></is></c>");
    const QString path = QDir::current().absoluteFilePath(QStringLiteral("numbers.xlsx"));
    const QString xf = QStringLiteral("<xf numFmtId=\"%1\" fontId=\"0\" fillId=\"0\" borderId=\"0\" xfId=\"0\"%2/>");
    // s="1" and s="2" in the style column reach these two: custom ids 164 (code General) and 165
    // ("#,##0.0", applyNumberFormat set).
    QVERIFY(xlsxParts::saveBook(
        path,
        QStringLiteral("<row r=\"1\">%1%2</row>")
            .arg(c.arg(QStringLiteral("A1"), style, cell), c.arg(QStringLiteral("B1"), style, cell)),
        {xf.arg(QStringLiteral("164"), QString()),
         xf.arg(QStringLiteral("165"), QStringLiteral(" applyNumberFormat=\"1\""))},
        QStringLiteral("<numFmt numFmtId=\"164\" formatCode=\"General\"/>"
                       "<numFmt numFmtId=\"165\" formatCode=\"#,##0.0\"/>")));

    QVERIFY(xlsxParts::replaceAndSave(path, QStringLiteral("[N]"), replacement, number));

    pugi::xml_document sheet, stylesDoc;
    QVERIFY(xlsxParts::read(path, sheet, stylesDoc));
    const pugi::xpath_node_set xfs = xlsxParts::cellFormats(stylesDoc);
    // Both the xf elements and the cellXfs count attribute must match, so an added format must
    // also be counted.
    QCOMPARE(int(xfs.size()), formats);
    QCOMPARE(stylesDoc.select_node("//*[local-name()='cellXfs']").node().attribute("count").as_int(), formats);
    const pugi::xml_node a1 = xlsxParts::cell(sheet, "A1");
    // Both cells alike share one format.
    QCOMPARE(xlsxParts::numberFormat(sheet, stylesDoc, "B1"), xlsxParts::numberFormat(sheet, stylesDoc, "A1"));
    const auto [s, shown] = xlsxParts::numberFormat(sheet, stylesDoc, "A1");
    QVERIFY(s < int(xfs.size()));
    QCOMPARE(shown, format);
    // Only where a format was added are the value and the format checked: v must hold the shortest
    // form of the number, -17.0 as "-17", 0.1250000 as "0.125", and the new xf must set
    // applyNumberFormat to 1.
    if (formats > 3) {
        QCOMPARE(QString::fromUtf8(a1.select_node("*[local-name()='v']").node().text().get()),
                 QString::number(number, 'g', QLocale::FloatingPointShortest));
        QCOMPARE(xfs[size_t(s)].node().attribute("applyNumberFormat").as_int(), 1);
    }
    // A custom format is declared once and counted.
    const pugi::xml_node numFmts = stylesDoc.select_node("//*[local-name()='numFmts']").node();
    QCOMPARE(numFmts.attribute("count").as_int(), int(numFmts.select_nodes("*[local-name()='numFmt']").size()));
}

void tst_xlsxNumberCells::workbookWithoutStyles()
{
    // A workbook some writers leave without a styles part gets one.
    const QString path = QDir::current().absoluteFilePath(QStringLiteral("plain.xlsx"));
    // The package saveBook writes relates its styles part as rId2; the check after saving proves
    // that relationship was the styles one.
    QVERIFY(xlsxParts::saveBook(
        path, QStringLiteral("<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>[N]</t></is></c></row>")));
    OoxmlPackage book;
    QVERIFY(book.open(path));
    // The styles part is gone only when three places lose it: the part, its relationship from the
    // workbook, and its content type override, renamed to a part that does not exist.
    book.removePart(QStringLiteral("xl/styles.xml"));
    const QString rels = QStringLiteral("xl/_rels/workbook.xml.rels");
    const QString styles = QStringLiteral("http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles");
    QByteArray relsXml = book.part(rels);
    const qsizetype at = relsXml.indexOf("<Relationship Id=\"rId2\"");
    QVERIFY(at > 0);
    // The length runs from the element's start through its closing "/>", the +2 taking those two
    // characters.
    relsXml.remove(at, relsXml.indexOf("/>", at) + 2 - at);
    book.setPart(rels, relsXml);
    QByteArray types = book.part(QStringLiteral("[Content_Types].xml"));
    types.replace("PartName=\"/xl/styles.xml\"", "PartName=\"/xl/gone.xml\"");
    book.setPart(QStringLiteral("[Content_Types].xml"), types);
    QVERIFY(book.save(path));
    QVERIFY(book.open(path));
    QVERIFY(book.relationshipTargets(QStringLiteral("xl/workbook.xml"), styles).isEmpty());

    QVERIFY(xlsxParts::replaceAndSave(path, QStringLiteral("[N]"), QStringLiteral("2222.10"), 2222.1));
    OoxmlPackage filled;
    QVERIFY(filled.open(path));
    const QStringList targets = filled.relationshipTargets(QStringLiteral("xl/workbook.xml"), styles);
    // The fill must add exactly one styles part, related and typed; the relationship target lacks
    // the leading slash a PartName has.
    QCOMPARE(targets.size(), 1);
    const QByteArray typed = "PartName=\"/" + targets.first().toUtf8() + "\"";
    QVERIFY(filled.part(QStringLiteral("[Content_Types].xml")).contains(typed));
    pugi::xml_document sheet, stylesDoc;
    QVERIFY(OoxmlPackage::parseXml(filled.part(QStringLiteral("xl/worksheets/sheet1.xml")), sheet));
    QVERIFY(OoxmlPackage::parseXml(filled.part(targets.first()), stylesDoc));
    // The new part holds a first format and the one made for the number: A1 uses index 1 and
    // built-in 2 for two decimals.
    QCOMPARE(int(xlsxParts::cellFormats(stylesDoc).size()), 2);
    QCOMPARE(xlsxParts::numberFormat(sheet, stylesDoc, "A1"), qMakePair(1, QStringLiteral("2")));
}

VESK_TEST_MAIN(tst_xlsxNumberCells)
#include "tst_xlsxNumberCells.moc"

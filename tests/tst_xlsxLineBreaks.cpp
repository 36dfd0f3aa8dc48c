// A filled cell whose value has line breaks shows every line wherever the
// workbook opens: the cell wraps and its row grows to the lines the text
// wraps to in its column, and one line more, unless the template's author
// fixed the row's height or made it taller.
#include "OoxmlPackage.h"
#include "TestEnv.h"
#include "XlsxExcelBackend.h"
#include "xlsxParts.h"

#include <QDir>
#include <QFont>
#include <QFontMetricsF>
#include <QImage>

namespace {

// Points of one line of Calibri at that size, as installed, at the 96 dots
// per inch row heights are counted in.
double lineHeight(double pointSize)
{
    QImage device(1, 1, QImage::Format_Mono);
    device.setDotsPerMeterX(3780);
    device.setDotsPerMeterY(3780);
    QFont calibri(QStringLiteral("Calibri"));
    calibri.setPointSizeF(pointSize);
    return QFontMetricsF(calibri, &device).lineSpacing() * 0.75;
}

} // namespace

class tst_xlsxLineBreaks : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void rowGrowsAndCellWraps_data();
    void rowGrowsAndCellWraps();
    void rowKeepsItsLargestFont();
    void rowHoldsALargerRun();
};

void tst_xlsxLineBreaks::rowGrowsAndCellWraps_data()
{
    QTest::addColumn<QString>("row");        // the template's row attributes
    QTest::addColumn<QString>("style");      // the cell's style attribute
    QTest::addColumn<QString>("value");      // what replaces the token
    QTest::addColumn<QString>("height");     // the row's height afterwards, when it is given
    QTest::addColumn<int>("lines");          // else the lines it holds, and one more
    QTest::addColumn<bool>("atLeast");       // at least that many lines
    QTest::addColumn<bool>("wraps");

    QTest::newRow("three lines") << "" << "" << "a\nb\nc" << "" << 3 << false << true;
    QTest::newRow("taller already") << " ht=\"60\"" << "" << "a\nb" << "60" << 0 << false << true;
    QTest::newRow("height fixed by the author") << " ht=\"20\" customHeight=\"1\"" << "" << "a\nb" << "20" << 0
                                                << false << true;
    QTest::newRow("lower than the lines") << " ht=\"16\"" << "" << "a\nb" << "" << 2 << false << true;
    QTest::newRow("wrapping style kept") << "" << " s=\"1\"" << "a\nb" << "" << 2 << false << true;
    QTest::newRow("first line wider than the column")
        << "" << "" << "Erste Zeile, viel breiter als die Spalte\nZweite Zeile" << "" << 5 << true << true;
    QTest::newRow("one line") << "" << "" << "a b" << "" << 0 << false << false;
}

void tst_xlsxLineBreaks::rowGrowsAndCellWraps()
{
    QFETCH(QString, row);
    QFETCH(QString, style);
    QFETCH(QString, value);
    QFETCH(QString, height);
    QFETCH(int, lines);
    QFETCH(bool, atLeast);
    QFETCH(bool, wraps);

    const QString path = QDir::current().absoluteFilePath(QStringLiteral("notes.xlsx"));
    QVERIFY(xlsxParts::saveBook(
        path,
        QStringLiteral("<row r=\"1\"%1><c r=\"A1\"%2 t=\"inlineStr\"><is><t>Note: [N]</t></is></c>"
                       "<c r=\"B1\" t=\"inlineStr\"><is><t>plain</t></is></c></row>")
            .arg(row, style),
        {QStringLiteral("<xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" borderId=\"0\" xfId=\"0\" applyAlignment=\"1\">"
                        "<alignment vertical=\"top\" wrapText=\"1\"/></xf>")}));

    QVERIFY(xlsxParts::replaceAndSave(path, QStringLiteral("[N]"), value));

    pugi::xml_document sheet, stylesDoc;
    QVERIFY(xlsxParts::read(path, sheet, stylesDoc));
    const pugi::xml_node r = sheet.select_node("//*[local-name()='row']").node();
    if (lines == 0) {
        QCOMPARE(QString::fromUtf8(r.attribute("ht").value()), height);
    } else {
        const double line = lineHeight(11); // the default font
        const double ht = r.attribute("ht").as_double();
        QVERIFY2(ht >= (lines + 1) * line, qPrintable(QString::number(ht)));
        QVERIFY2(atLeast || ht < (lines + 1) * line + 0.75, qPrintable(QString::number(ht)));
        QVERIFY(!r.attribute("customHeight"));
    }
    const pugi::xpath_node_set xfs = xlsxParts::cellFormats(stylesDoc);
    const int cellStyle = xlsxParts::cell(sheet, "A1").attribute("s").as_int(0);
    QVERIFY(cellStyle < int(xfs.size()));
    const pugi::xml_node alignment = xfs[cellStyle].node().child("alignment");
    QCOMPARE(alignment.attribute("wrapText").as_bool(), wraps);
    // The other cell, and the look the style had, stay.
    QVERIFY(!xlsxParts::cell(sheet, "B1").attribute("s"));
    QCOMPARE(int(xfs.size()), wraps && style.isEmpty() ? 3 : 2);
    if (!style.isEmpty())
        QCOMPARE(QString::fromUtf8(alignment.attribute("vertical").value()), QStringLiteral("top"));
}

// A row the template left to its content, with a large title on one line
// beside the wrapped value: it never comes out lower than the title.
void tst_xlsxLineBreaks::rowKeepsItsLargestFont()
{
    const QString path = QDir::current().absoluteFilePath(QStringLiteral("title.xlsx"));
    QVERIFY(xlsxParts::saveBook(
        path,
        QStringLiteral("<row r=\"1\"><c r=\"A1\" s=\"1\" t=\"inlineStr\"><is><t>Title</t></is></c>"
                       "<c r=\"B1\" t=\"inlineStr\"><is><t>[N]</t></is></c></row>"),
        {QStringLiteral("<xf numFmtId=\"0\" fontId=\"1\" fillId=\"0\" borderId=\"0\" xfId=\"0\" applyFont=\"1\"/>")}));
    {
        OoxmlPackage book;
        QVERIFY(book.open(path));
        QByteArray styles = book.part(QStringLiteral("xl/styles.xml"));
        QVERIFY(styles.contains("<fonts count=\"1\">"));
        styles.replace("<fonts count=\"1\">", "<fonts count=\"2\">");
        styles.replace("</font></fonts>", "</font><font><sz val=\"48\"/><name val=\"Calibri\"/></font></fonts>");
        book.setPart(QStringLiteral("xl/styles.xml"), styles);
        QVERIFY(book.save(path));
    }
    QVERIFY(xlsxParts::replaceAndSave(path, QStringLiteral("[N]"), QStringLiteral("short\nvalue")));

    pugi::xml_document sheet, stylesDoc;
    QVERIFY(xlsxParts::read(path, sheet, stylesDoc));
    const double line = lineHeight(48);
    const double ht = sheet.select_node("//*[local-name()='row']").node().attribute("ht").as_double();
    QVERIFY2(ht >= line, qPrintable(QString::number(ht) + " < " + QString::number(line)));
}

// A rich-text cell of 11 points whose token's run is 14 points: the row
// holds every line the text wraps to at 14 points in a column of 40
// characters, each line at 14 points' height.
void tst_xlsxLineBreaks::rowHoldsALargerRun()
{
    const QString path = QDir::current().absoluteFilePath(QStringLiteral("run.xlsx"));
    QVERIFY(xlsxParts::saveBook(
        path,
        QStringLiteral("<row r=\"1\"><c r=\"A1\" s=\"1\" t=\"inlineStr\"><is><r><t xml:space=\"preserve\">Note: </t></r>"
                       "<r><rPr><sz val=\"14\"/><rFont val=\"Calibri\"/></rPr><t>[N]</t></r></is></c></row>"),
        {QStringLiteral("<xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" borderId=\"0\" xfId=\"0\" "
                        "applyAlignment=\"1\"><alignment wrapText=\"1\"/></xf>")}));
    {
        OoxmlPackage book;
        QVERIFY(book.open(path));
        QByteArray sheet = book.part(QStringLiteral("xl/worksheets/sheet1.xml"));
        sheet.replace("<sheetData>", "<cols><col min=\"1\" max=\"1\" width=\"40\" customWidth=\"1\"/></cols><sheetData>");
        book.setPart(QStringLiteral("xl/worksheets/sheet1.xml"), sheet);
        QVERIFY(book.save(path));
    }
    const QString value = QStringLiteral("Lorem ipsum dolor sit amet, consectetur adipiscing elit, sed do eiusmod "
                                         "tempor incididunt ut labore et dolore magna aliqua. Ut enim ad minim "
                                         "veniam, quis nostrud exercitation ullamco laboris nisi ut aliquip ex ea.");
    QVERIFY(xlsxParts::replaceAndSave(path, QStringLiteral("[N]"), value));

    // The lines of the whole text at 14 points, in the column's pixels
    // (40 widths of the default font's widest digit) less the margins.
    QImage device(1, 1, QImage::Format_Mono);
    device.setDotsPerMeterX(3780);
    device.setDotsPerMeterY(3780);
    QFont calibri(QStringLiteral("Calibri"));
    calibri.setPointSizeF(11);
    double digit = 0;
    for (char d = '0'; d <= '9'; ++d)
        digit = std::max(digit, QFontMetricsF(calibri, &device).horizontalAdvance(QLatin1Char(d)));
    const double room = std::floor(40 * std::round(digit)) - 5;
    calibri.setPointSizeF(14);
    QTextLayout layout(QStringLiteral("Note: ") + value, calibri, &device);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    int lines = 0;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(room);
        ++lines;
    }
    layout.endLayout();
    QVERIFY(lines >= 4);

    pugi::xml_document sheet, stylesDoc;
    QVERIFY(xlsxParts::read(path, sheet, stylesDoc));
    const double ht = xsdNumbers::value(sheet.select_node("//*[local-name()='row'][@r='1']").node().attribute("ht"));
    QVERIFY2(ht >= lines * lineHeight(14),
             qPrintable(QStringLiteral("%1 < %2 lines of %3").arg(ht).arg(lines).arg(lineHeight(14))));
}

VESK_TEST_MAIN(tst_xlsxLineBreaks)
#include "tst_xlsxLineBreaks.moc"

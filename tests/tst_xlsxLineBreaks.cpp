// A filled cell whose value has line breaks shows every line wherever the
// workbook opens: the cell wraps and its row grows to the lines the text
// wraps to in its column, and one line more, unless the template's author
// fixed the row's height or made it taller.
#include "OoxmlPackage.h"
#include "TestEnv.h"
#include "XlsxExcelBackend.h"
#include "workbookReading.h"
#include "xlsxParts.h"
#include "xsdNumbers.h"

#include <QDir>
#include <QFont>
#include <QFontMetricsF>
#include <QImage>
#include <QScopeGuard>
#include <QTextLayout>

#include <cstring>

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

// A workbook whose first column is width wide, its default font size points
// and its default row height defaultHeight, made in one step: A1 holds [N]
// and wraps, row 2 is ht high.
// A workbook at path whose second cell format wraps, open in book.
bool openWrapping(const QString &path, OoxmlPackage &book)
{
    return xlsxParts::saveBook(path, QString(),
                               {QStringLiteral("<xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" borderId=\"0\" "
                                               "xfId=\"0\" applyAlignment=\"1\"><alignment wrapText=\"1\"/></xf>")})
           && book.open(path);
}

// A workbook whose first sheet's columns are as cols says; A1 holds [N] and wraps.
bool saveWithColumns(const QString &path, const QByteArray &cols)
{
    OoxmlPackage book;
    if (!openWrapping(path, book))
        return false;
    book.setPart(QStringLiteral("xl/worksheets/sheet1.xml"),
                 "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><cols>" + cols
                     + "</cols><sheetData><row r=\"1\"><c r=\"A1\" s=\"1\" t=\"inlineStr\"><is><t>[N]</t></is></c>"
                       "</row></sheetData></worksheet>");
    return book.save(path);
}

bool saveSized(const QString &path, const QString &width, const QString &size, const QString &defaultHeight,
               const QString &ht)
{
    OoxmlPackage book;
    if (!openWrapping(path, book))
        return false;
    book.setPart(
        QStringLiteral("xl/worksheets/sheet1.xml"),
        QStringLiteral("<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">"
                       "<sheetFormatPr defaultRowHeight=\"%3\"/><cols><col min=\"1\" max=\"1\" width=\"%1\" "
                       "customWidth=\"1\"/></cols><sheetData><row r=\"1\"><c r=\"A1\" s=\"1\" t=\"inlineStr\">"
                       "<is><t>[N]</t></is></c></row><row r=\"2\" ht=\"%4\"><c r=\"A2\" t=\"inlineStr\"><is>"
                       "<t>x</t></is></c></row></sheetData></worksheet>")
            .arg(width, defaultHeight, ht)
            .toUtf8());
    QByteArray styles = book.part(QStringLiteral("xl/styles.xml"));
    styles.replace("<sz val=\"11\"/>", "<sz val=\"" + size.toUtf8() + "\"/>");
    book.setPart(QStringLiteral("xl/styles.xml"), styles);
    return book.save(path);
}

// The first row's height after A1 got a long paragraph, and the sheet part.
double fittedHeight(const QString &path, pugi::xml_document &sheet)
{
    const QString paragraph = QStringLiteral("Lorem ipsum dolor sit amet, consectetur adipiscing elit, sed do "
                                             "eiusmod tempor incididunt ut labore et dolore magna aliqua.\nUt enim ad "
                                             "minim veniam, quis nostrud exercitation ullamco laboris nisi ut aliquip.");
    pugi::xml_document styles;
    if (!xlsxParts::replaceAndSave(path, QStringLiteral("[N]"), paragraph) || !xlsxParts::read(path, sheet, styles))
        return -1.0;
    return xsdNumbers::value(sheet.select_node("//*[local-name()='row'][@r='1']").node().attribute("ht"));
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
    void decimalsReadWhole_data();
    void decimalsReadWhole();
    void fittedColumnWidth();
    void firstSpanNamingAColumnCounts_data();
    void firstSpanNamingAColumnCounts();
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
        const double ht = xsdNumbers::value(r.attribute("ht"));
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
    const double ht = xsdNumbers::value(sheet.select_node("//*[local-name()='row']").node().attribute("ht"));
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

// A template's own sizes with decimals are read whole under a decimal-comma
// locale, and the sizes a comma locale once wrote with a comma are read as
// the numbers they meant and written back with a point.
void tst_xlsxLineBreaks::decimalsReadWhole_data()
{
    QTest::addColumn<QString>("width");  // the first column's, as the template holds it
    QTest::addColumn<QString>("ht");     // row 2's
    QTest::addColumn<QString>("meant");  // the width it stands for
    QTest::addColumn<QString>("htMeant");

    QTest::newRow("points") << "12.5" << "15.75" << "12.5" << "15.75";
    QTest::newRow("commas a comma locale wrote") << "27,300000000000001" << "157,5" << "27.3" << "157.5";
}

void tst_xlsxLineBreaks::decimalsReadWhole()
{
    QFETCH(QString, width);
    QFETCH(QString, ht);
    QFETCH(QString, meant);
    QFETCH(QString, htMeant);

    const QByteArray environment = TestEnv::swapNumericLocale("C");
    const auto restore = qScopeGuard([&] { TestEnv::swapNumericLocale(environment.constData()); });
    const QString reference = QDir::current().absoluteFilePath(QStringLiteral("reference.xlsx"));
    QVERIFY(saveSized(reference, meant, QStringLiteral("10.5"), QStringLiteral("15.75"), htMeant));
    pugi::xml_document referenceSheet;
    const double expected = fittedHeight(reference, referenceSheet);
    // The values cut to whole numbers fit otherwise: the check below sees a
    // misread.
    const QString cut = QDir::current().absoluteFilePath(QStringLiteral("cut.xlsx"));
    QVERIFY(saveSized(cut, meant.section(QLatin1Char('.'), 0, 0), QStringLiteral("10"), QStringLiteral("15"),
                      htMeant.section(QLatin1Char('.'), 0, 0)));
    pugi::xml_document cutSheet;
    QVERIFY(fittedHeight(cut, cutSheet) != expected);

    QVERIFY2(!TestEnv::swapNumericLocale("ru_RU.UTF-8").isEmpty(), "ru_RU.UTF-8 is not installed");
    const QString path = QDir::current().absoluteFilePath(QStringLiteral("sized.xlsx"));
    QVERIFY(saveSized(path, width, QStringLiteral("10.5"), QStringLiteral("15.75"), ht));
    pugi::xml_document sheet;
    QCOMPARE(fittedHeight(path, sheet), expected);
    QCOMPARE(xsdNumbers::invalid(path), QStringList());
    QVERIFY(workbookReading::openpyxlCells(path).contains(QStringLiteral("Sheet1!A2 s x")));
    QCOMPARE(QString::fromUtf8(sheet.select_node("//*[local-name()='col']").node().attribute("width").value()),
             meant);
    QCOMPARE(QString::fromUtf8(
                 sheet.select_node("//*[local-name()='row'][@r='2']").node().attribute("ht").value()),
             htMeant);
    QCOMPARE(QString::fromUtf8(
                 sheet.select_node("//*[local-name()='sheetFormatPr']").node().attribute("defaultRowHeight").value()),
             QStringLiteral("15.75"));
}

// A column fitted to its texts is as wide under a decimal-comma locale, and
// written with a point and two decimals at most.
void tst_xlsxLineBreaks::fittedColumnWidth()
{
    const auto fitted = [](const char *locale, QString *width) {
        const QByteArray before = TestEnv::swapNumericLocale(locale);
        if (before.isEmpty())
            return false;
        const auto restore = qScopeGuard([&] { TestEnv::swapNumericLocale(before.constData()); });
        XlsxExcelBackend excel;
        const ExcelLayer::Ref app = excel.createApplication();
        excel.add(excel.workbooks(app));
        const ExcelLayer::Ref sheet = excel.activeSheet(app);
        excel.setValue(excel.cell(sheet, 1, 1), QStringLiteral("Twenty-two chars title"));
        excel.autoFit(excel.columns(sheet, QStringLiteral("A:A")));
        const QString path = QDir::current().absoluteFilePath(QStringLiteral("fitted-%1.xlsx").arg(locale));
        pugi::xml_document part, styles;
        if (!excel.saveAs(sheet, path) || !xlsxParts::read(path, part, styles)
            || !xsdNumbers::invalid(path).isEmpty()
            || (std::strcmp(locale, "C") != 0
                && workbookReading::openpyxlCells(path) != QStringList{QStringLiteral("Sheet1!A1 s Twenty-two chars title")}))
            return false;
        *width = QString::fromUtf8(part.select_node("//*[local-name()='col']").node().attribute("width").value());
        return true;
    };
    QString c, ru;
    QVERIFY(fitted("C", &c));
    QVERIFY2(fitted("ru_RU.UTF-8", &ru), "ru_RU.UTF-8 is not installed, or the workbook is invalid");
    QCOMPARE(c, QStringLiteral("26.2"));
    QCOMPARE(ru, c);
}

void tst_xlsxLineBreaks::firstSpanNamingAColumnCounts_data()
{
    QTest::addColumn<QByteArray>("cols");
    const QByteArray narrow = "<col min=\"1\" max=\"1\" width=\"20\"/>";
    const QByteArray wide = "<col min=\"1\" max=\"16384\" width=\"80\"/>";
    QTest::newRow("one span") << narrow;
    QTest::newRow("a span over every column after it") << narrow + wide;
    QTest::newRow("20,000 spans over every column after it")
        << "<col min=\"1\" max=\"16384\" width=\"20\"/>" + wide.repeated(20000);
    QTest::newRow("a later span filling a gap") << "<col min=\"2\" max=\"5\" width=\"80\"/><col min=\"1\" max=\"3\" "
                                                  "width=\"20\"/>" + wide;
    QTest::newRow("spans naming no column first")
        << "<col min=\"0\" max=\"-3\" width=\"80\"/><col min=\"20000\" max=\"30000\" width=\"80\"/>"
           "<col min=\"4\" max=\"2\" width=\"80\"/>" + narrow + wide;
}

// A column's width is that of the first span naming it, however many
// spans name it after: the first column's wrapped text fits its row as with
// that span alone.
void tst_xlsxLineBreaks::firstSpanNamingAColumnCounts()
{
    QFETCH(QByteArray, cols);
    const QString reference = QDir::current().absoluteFilePath(QStringLiteral("one-span.xlsx"));
    const QString path = QDir::current().absoluteFilePath(QStringLiteral("spans.xlsx"));
    QVERIFY(saveWithColumns(reference, "<col min=\"1\" max=\"1\" width=\"20\"/>"));
    QVERIFY(saveWithColumns(path, cols));
    pugi::xml_document sheet;
    const double expected = fittedHeight(reference, sheet);
    QVERIFY2(expected > 15.0 * 3, qPrintable(QString::number(expected)));
    QCOMPARE(fittedHeight(path, sheet), expected);
}

VESK_TEST_MAIN(tst_xlsxLineBreaks)
#include "tst_xlsxLineBreaks.moc"

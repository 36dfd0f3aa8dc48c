// What a person finds in a filled workbook as LibreOffice prints it: a text
// with line breaks, or one in a wrapping cell, shows every word in a column
// of ordinary width, in a merged cell and in a large font; a number field's
// value alone in its cell keeps its decimals; the row height and the number
// format the template's author fixed stay. Templates as Excel writes them
// (Calibri, no default column width) and as LibreOffice Calc writes them
// (a height on every row, General as a format of its own).
#include "ExcelFiller.h"
#include "OoxmlPackage.h"
#include "TestEnv.h"
#include "Types.h"
#include "UrlOpener.h"
#include "XlsxExcelBackend.h"
#include "cmn.h"
#include "omNumberField.h"
#include "omObject.h"
#include "templateFieldWalk.h"
#include "workbookReading.h"
#include "xlsxParts.h"

#include <QDir>
#include <QRegularExpression>

namespace {
using namespace workbookReading;

const char *const notes = "Erste Zeile mit Wörtern weit über die Spalte hinaus\nZweite Zeile";
const char *const longLine = "Ein langer Satz ohne Umbruch läuft in der schmalen Spalte um";
const char *const memo = "Zusammengefasste Zellen tragen diesen längeren Text\nüber drei Spalten bis zum Ende";
const char *const title = "Große Schrift\nzweite Reihe ganz unten";

struct Kind
{
    QString fonts;      // <font> elements, the default first, then a large bold one
    QString numFmts;    // <numFmt> elements
    QString general;    // the numFmtId the template's plain cells have
    QString authorFmt;  // the numFmtId of the author's "#,##0.0"
    QString format;     // sheetFormatPr attributes
    QString rowHeight;  // attributes every row has
};

Kind kind(const QString &name)
{
    if (name == QLatin1String("excel"))
        return {QStringLiteral("<font><sz val=\"11\"/><name val=\"Calibri\"/></font>"
                               "<font><b/><sz val=\"16\"/><name val=\"Calibri\"/></font>"),
                QStringLiteral("<numFmt numFmtId=\"164\" formatCode=\"#,##0.0\"/>"), QStringLiteral("0"),
                QStringLiteral("164"), QStringLiteral("defaultRowHeight=\"15\""), QString()};
    return {QStringLiteral("<font><sz val=\"10\"/><name val=\"Liberation Sans\"/><family val=\"2\"/></font>"
                           "<font><b val=\"true\"/><sz val=\"16\"/><name val=\"Liberation Sans\"/><family val=\"2\"/></font>"),
            QStringLiteral("<numFmt numFmtId=\"164\" formatCode=\"General\"/><numFmt numFmtId=\"165\" formatCode=\"#,##0.0\"/>"),
            QStringLiteral("164"), QStringLiteral("165"),
            QStringLiteral("defaultColWidth=\"10.08203125\" defaultRowHeight=\"12.8\""),
            QStringLiteral(" ht=\"12.8\" customFormat=\"false\" customHeight=\"false\"")};
}

QString inlineCell(const QString &ref, const QString &text, int style = -1)
{
    return QStringLiteral("<c r=\"%1\"%2 t=\"inlineStr\"><is><t>%3</t></is></c>")
        .arg(ref, style < 0 ? QString() : QStringLiteral(" s=\"%1\"").arg(style), text);
}

// Row 1: a two-line text in a default-width column, a lone number in
// General. Row 2: a long text in the author's wrapping cell, the number in
// the author's format. Row 3, fixed by the author: three lines, a number of
// three decimals. Row 4: two lines merged over three columns. Row 5: a
// large bold text. Row 6: a number without decimals.
OoxmlPackage templateBook(const Kind &k)
{
    OoxmlPackage book = XlsxExcelBackend::emptyWorkbook();
    const QString main = QStringLiteral("http://schemas.openxmlformats.org/spreadsheetml/2006/main");
    const QString xf = QStringLiteral("<xf numFmtId=\"%1\" fontId=\"%2\" fillId=\"0\" borderId=\"0\" xfId=\"0\"%3>%4</xf>");
    const QString noWrap = QStringLiteral("<alignment wrapText=\"false\"/>");
    book.setPart(QStringLiteral("xl/styles.xml"),
                 QStringLiteral("<styleSheet xmlns=\"%1\"><numFmts>%2</numFmts><fonts count=\"2\">%3</fonts>"
                                "<fills count=\"1\"><fill><patternFill patternType=\"none\"/></fill></fills>"
                                "<borders count=\"1\"><border><left/><right/><top/><bottom/><diagonal/></border></borders>"
                                "<cellStyleXfs count=\"1\"><xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" borderId=\"0\"/></cellStyleXfs>"
                                "<cellXfs count=\"4\">%4%5%6%7</cellXfs>"
                                "<cellStyles count=\"1\"><cellStyle name=\"Normal\" xfId=\"0\" builtinId=\"0\"/></cellStyles>"
                                "</styleSheet>")
                     .arg(main, k.numFmts, k.fonts, xf.arg(k.general, "0", "", noWrap),
                          xf.arg(k.general, "1", " applyFont=\"1\"", noWrap),
                          xf.arg(k.authorFmt, "0", " applyNumberFormat=\"1\"", noWrap),
                          xf.arg(k.general, "0", " applyAlignment=\"1\"", QStringLiteral("<alignment wrapText=\"true\"/>")))
                     .toUtf8());
    const QString rows =
        QStringLiteral("<row r=\"1\"%1>%2%3</row>")
            .arg(k.rowHeight, inlineCell("A1", "[Order.Notes]"), inlineCell("B1", "[Order.Sum]"))
        + QStringLiteral("<row r=\"2\"%1>%2%3</row>")
              .arg(k.rowHeight, inlineCell("A2", "[Order.Long]", 3), inlineCell("B2", "[Order.Sum]", 2))
        + QStringLiteral("<row r=\"3\" ht=\"15\" customHeight=\"1\">%1%2</row>")
              .arg(inlineCell("A3", "[Order.Fixed]"), inlineCell("B3", "[Order.Rate]"))
        + QStringLiteral("<row r=\"4\"%1>%2%3</row>")
              .arg(k.rowHeight, inlineCell("A4", "Memo"), inlineCell("B4", "[Order.Memo]"))
        + QStringLiteral("<row r=\"5\"%1>%2%3</row>")
              .arg(k.rowHeight, inlineCell("A5", "Title"), inlineCell("B5", "[Order.Title]", 1))
        + QStringLiteral("<row r=\"6\"%1>%2</row>").arg(k.rowHeight, inlineCell("B6", "[Order.Count]"));
    book.setPart(QStringLiteral("xl/worksheets/sheet1.xml"),
                 QStringLiteral("<worksheet xmlns=\"%1\"><sheetFormatPr %2/>"
                                "<cols><col min=\"2\" max=\"2\" width=\"22\" customWidth=\"1\"/></cols>"
                                "<sheetData>%3</sheetData><mergeCells count=\"1\"><mergeCell ref=\"B4:D4\"/></mergeCells>"
                                "</worksheet>")
                     .arg(main, k.format, rows)
                     .toUtf8());
    return book;
}

omField *numberField(int id, const char *name, int decimals)
{
    auto *f = static_cast<omNumberField *>(createField(ftNumber, id, QString::fromUtf8(name), true, 0));
    f->decimals = decimals;
    return f;
}

QStringList words(const QString &text)
{
    return text.simplified().split(QLatin1Char(' '), Qt::SkipEmptyParts);
}

bool anyWordMatches(const QStringList &shown, const char *pattern)
{
    const QRegularExpression re(QStringLiteral("^%1$").arg(QString::fromUtf8(pattern)));
    for (const QString &w : shown)
        if (re.match(w).hasMatch())
            return true;
    return false;
}

}

class tst_excelPrinted : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { UrlOpener::setHandler([](const QUrl &) { return true; }); }
    void cleanupTestCase() { UrlOpener::setHandler(nullptr); }
    void everyWordAndDecimalsShown_data();
    void everyWordAndDecimalsShown();
};

void tst_excelPrinted::everyWordAndDecimalsShown_data()
{
    QTest::addColumn<QString>("writer");
    QTest::addColumn<QString>("localeName"); // the values are written in its numbers
    QTest::newRow("as Excel writes it") << "excel" << "C";
    QTest::newRow("as LibreOffice writes it, German numbers") << "calc" << "de_DE";
}

void tst_excelPrinted::everyWordAndDecimalsShown()
{
    QFETCH(QString, writer);
    QFETCH(QString, localeName);
    const Kind k = kind(writer);
    const QLocale locale(localeName);

    omObject order(5, QStringLiteral("Order"), 1);
    order.fields << omFieldPtr(createField(ftString, 1, QStringLiteral("No"), true, 0));
    int id = 2;
    for (const char *name : {"Notes", "Long", "Fixed", "Memo", "Title"})
        order.fields << omFieldPtr(createField(ftString, id++, QString::fromUtf8(name), true, 0));
    QCOMPARE(id, 7);
    order.fields << omFieldPtr(numberField(7, "Sum", 2)) << omFieldPtr(numberField(8, "Rate", 3))
                 << omFieldPtr(numberField(9, "Count", 0));
    const auto lookup = [](int) { return nullptr; };
    TemplateContext context;
    context.fields = walkTemplateFields(&order, lookup).fields;
    context.values = {{"[Order.No]", writer},
                      {"[Order.Notes]", QString::fromUtf8(notes)},
                      {"[Order.Long]", QString::fromUtf8(longLine)},
                      {"[Order.Fixed]", "oben\nmitte\nunten"},
                      {"[Order.Memo]", QString::fromUtf8(memo)},
                      {"[Order.Title]", QString::fromUtf8(title)},
                      {"[Order.Sum]", locale.toString(2222.1, 'f', 2)},
                      {"[Order.Rate]", locale.toString(0.5, 'f', 3)},
                      {"[Order.Count]", "123456789012"}};
    context.workDir = QDir::currentPath();
    QDir().mkpath(QStringLiteral("Order"));
    const QString templatePath = QDir::current().absoluteFilePath(QStringLiteral("Order/Form.xlsx"));
    QVERIFY(templateBook(k).save(templatePath));

    XlsxExcelBackend excel;
    ExcelFiller filler(excel, context);
    filler.locale = locale;
    const QString out = filler.fill(templatePath, QStringLiteral("xlsx"), &order, lookup);
    QCOMPARE(out, QDir::current().absoluteFilePath(QStringLiteral(".doc/Order.Form.%1.xlsx").arg(writer)));

    pugi::xml_document sheet, styles;
    QVERIFY(xlsxParts::read(out, sheet, styles));
    // The row the author fixed keeps its height.
    const pugi::xml_node fixed = sheet.select_node("//*[local-name()='row'][@r='3']").node();
    QCOMPARE(QString::fromUtf8(fixed.attribute("ht").value()), QStringLiteral("15"));
    QCOMPARE(QString::fromUtf8(fixed.attribute("customHeight").value()), QStringLiteral("1"));
    // The author's format stays; General ones show the field's decimals.
    QCOMPARE(xlsxParts::numberFormat(sheet, styles, "B2"), qMakePair(2, QStringLiteral("#,##0.0")));
    QCOMPARE(xlsxParts::numberFormat(sheet, styles, "B1").second, QStringLiteral("2"));
    QCOMPARE(xlsxParts::numberFormat(sheet, styles, "B3").second, QStringLiteral("0.000"));
    QCOMPARE(xlsxParts::numberFormat(sheet, styles, "B6").second, QStringLiteral("1"));
    // The cells keep their look otherwise: the same font.
    const pugi::xpath_node_set xfs = xlsxParts::cellFormats(styles);
    QCOMPARE(xfs[size_t(xlsxParts::numberFormat(sheet, styles, "B5").first)].node().attribute("fontId").as_int(), 1);

    const QStringList shown = words(pdfText(out, QDir::current().absoluteFilePath(QStringLiteral("pdf-") + writer)));
    QVERIFY(!shown.isEmpty());
    for (const char *text : {notes, longLine, memo, title})
        for (const QString &word : words(QString::fromUtf8(text)))
            QVERIFY2(shown.contains(word), qPrintable(word + QLatin1String(" missing in: ") + shown.join(' ')));
    QVERIFY2(anyWordMatches(shown, "2222[.,]10"), qPrintable(shown.join(' ')));
    QVERIFY2(anyWordMatches(shown, "2[.,]222[.,]1"), qPrintable(shown.join(' ')));
    QVERIFY2(anyWordMatches(shown, "0[.,]500"), qPrintable(shown.join(' ')));
    QVERIFY2(shown.contains(QStringLiteral("123456789012")), qPrintable(shown.join(' ')));
}

VESK_TEST_MAIN(tst_excelPrinted)
#include "tst_excelPrinted.moc"

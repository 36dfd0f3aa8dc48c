// What a filled workbook says of itself matches what its cells now hold:
// a table's column names follow its filled header cells (and the formulas
// naming them follow too), a reading guide's offsets follow the text it
// stands over, and what the fill does not touch stays as the file wrote it.
#include "OoxmlPackage.h"
#include "TestEnv.h"
#include "XlsxExcelBackend.h"
#include "XlsxSheet.h"

#include <QDir>

namespace {

const char *const mainNs = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";

// A one-sheet workbook with sheet data rows and shared strings items.
OoxmlPackage book(const QString &rows, const QString &items, const QString &sheetTail = QString())
{
    OoxmlPackage p = XlsxExcelBackend::emptyWorkbook();
    p.setPart(QStringLiteral("xl/worksheets/sheet1.xml"),
              QStringLiteral("<worksheet xmlns=\"%1\" xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/"
                             "2006/relationships\"><sheetData>%2</sheetData>%3</worksheet>")
                  .arg(QLatin1String(mainNs), rows, sheetTail)
                  .toUtf8());
    p.setPart(QStringLiteral("xl/sharedStrings.xml"),
              QStringLiteral("<sst xmlns=\"%1\">%2</sst>").arg(QLatin1String(mainNs), items).toUtf8());
    return p;
}

// Each (what, with) replaced on the first sheet of the workbook at path, saved over it.
bool fill(const QString &path, const QList<QPair<QString, QString>> &replacements,
          const QHash<QString, QVariant> &numbers = {})
{
    XlsxExcelBackend excel;
    const ExcelLayer::Ref app = excel.createApplication();
    const ExcelLayer::Ref opened = excel.open(excel.workbooks(app), path);
    if (!opened)
        return false;
    const ExcelLayer::Ref cells = excel.cells(excel.item(excel.worksheets(opened), 1));
    for (const auto &[what, with] : replacements)
        excel.replace(cells, what, with, 2, 1, true, numbers.value(what));
    return excel.saveAs(opened, path);
}

QString cellText(const QString &path, int row, int column)
{
    XlsxExcelBackend excel;
    const ExcelLayer::Ref app = excel.createApplication();
    const ExcelLayer::Ref sheet = excel.item(excel.worksheets(excel.open(excel.workbooks(app), path)), 1);
    return excel.value(excel.cell(sheet, row, column)).toString();
}

// xl/tables/table1.xml, set already, made the table of the first sheet,
// whose tablePart names it "rIdT".
void addTable(OoxmlPackage &p)
{
    const QString id =
        p.addRelationship(QStringLiteral("xl/worksheets/sheet1.xml"),
                          QStringLiteral("http://schemas.openxmlformats.org/officeDocument/2006/relationships/table"),
                          QStringLiteral("/xl/tables/table1.xml"));
    p.setPart(QStringLiteral("xl/worksheets/sheet1.xml"),
              p.part(QStringLiteral("xl/worksheets/sheet1.xml")).replace("rIdT", id.toUtf8()));
    p.addOverrideContentType(QStringLiteral("/xl/tables/table1.xml"),
                             QStringLiteral("application/vnd.openxmlformats-officedocument.spreadsheetml.table+xml"));
}

// A workbook at path with a table over A1 of as many columns as names
// (stored as the file writes them), its header cells' texts headers
// (stored likewise) and the formula in G1.
bool tableBook(const QString &path, const QStringList &names, const QStringList &headers, const QString &formula)
{
    QString cells, items, columns;
    for (int i = 0; i < names.size(); ++i) {
        cells += QStringLiteral("<c r=\"%1\" t=\"s\"><v>%2</v></c>").arg(XlsxSheet::reference(1, i + 1)).arg(i);
        items += QStringLiteral("<si><t>%1</t></si>").arg(headers.at(i).toHtmlEscaped());
        columns += QStringLiteral("<tableColumn id=\"%1\" name=\"%2\"/>").arg(i + 1).arg(names.at(i).toHtmlEscaped());
    }
    const QString ref = QStringLiteral("A1:%1").arg(XlsxSheet::reference(2, int(names.size())));
    OoxmlPackage p = book(QStringLiteral("<row r=\"1\">%1<c r=\"G1\"><f>%2</f></c></row>")
                              .arg(cells, formula.toHtmlEscaped()),
                          items, QStringLiteral("<tableParts count=\"1\"><tablePart r:id=\"rIdT\"/></tableParts>"));
    p.setPart(QStringLiteral("xl/tables/table1.xml"),
              QStringLiteral("<table xmlns=\"%1\" id=\"1\" name=\"Table1\" displayName=\"Table1\" ref=\"%2\">"
                             "<tableColumns count=\"%3\">%4</tableColumns></table>")
                  .arg(QLatin1String(mainNs), ref)
                  .arg(names.size())
                  .arg(columns)
                  .toUtf8());
    addTable(p);
    return p.save(path);
}

} // namespace

class tst_xlsxFilledParts : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void tableColumnsFollowHeaders();
    void tableColumnNames_data();
    void tableColumnNames();
    void phoneticRunsFollowText();
    void untouchedEscapesKept();
};

// A table whose header row holds tokens: after the fill each column's name
// is its header cell's text, unique within the table; the formulas that
// named the old columns name the new ones.
void tst_xlsxFilledParts::tableColumnsFollowHeaders()
{
    const QString path = QDir::current().absoluteFilePath(QStringLiteral("table.xlsx"));
    OoxmlPackage p = book(
        QStringLiteral(
            "<row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c><c r=\"B1\" t=\"s\"><v>1</v></c><c r=\"C1\" t=\"s\"><v>2</v></c>"
            "<c r=\"D1\" t=\"s\"><v>3</v></c><c r=\"E1\" t=\"s\"><v>4</v></c><c r=\"G1\"><f>SUM(Table1['[T.B']])</f></c></row>"
            "<row r=\"2\"><c r=\"A2\"><v>1</v></c><c r=\"B2\"><v>2</v></c><c r=\"C2\"><f>Table1[[#This Row],['[T.A']]]&amp;\"[T.A]\"</f></c></row>"),
        QStringLiteral("<si><t>[T.A]</t></si><si><t>[T.B]</t></si><si><t>Total</t></si><si><t>[T.E]</t></si>"
                       "<si><t>[T.N]</t></si>"),
        QStringLiteral("<tableParts count=\"1\"><tablePart r:id=\"rIdT\"/></tableParts>"));
    p.setPart(QStringLiteral("xl/tables/table1.xml"),
              QStringLiteral(
                  "<table xmlns=\"%1\" id=\"1\" name=\"Table1\" displayName=\"Table1\" ref=\"A1:E2\">"
                  "<autoFilter ref=\"A1:E2\"/><tableColumns count=\"5\"><tableColumn id=\"1\" name=\"[T.A]\"/>"
                  "<tableColumn id=\"2\" name=\"[T.B]\" totalsRowFunction=\"custom\"><totalsRowFormula>"
                  "SUBTOTAL(109,[['[T.B']]])</totalsRowFormula></tableColumn>"
                  "<tableColumn id=\"3\" name=\"Total\"><calculatedColumnFormula>Table1[[#This Row],['[T.A']]]&amp;"
                  "\"[T.A]\"</calculatedColumnFormula></tableColumn><tableColumn id=\"4\" name=\"[T.E]\"/>"
                  "<tableColumn id=\"5\" name=\"[T.N]\"/></tableColumns></table>")
                  .arg(QLatin1String(mainNs))
                  .toUtf8());
    addTable(p);
    QVERIFY(p.save(path));
    // Two headers filled alike, one filled empty, one filled as a number.
    QVERIFY(fill(path, {{"[T.A]", "Name"}, {"[T.B]", "name"}, {"[T.E]", ""}, {"[T.N]", "12"}},
                 {{"[T.N]", QVariant(12.0)}}));

    OoxmlPackage out;
    QVERIFY(out.open(path));
    pugi::xml_document table;
    QVERIFY(OoxmlPackage::parseXml(out.part(QStringLiteral("xl/tables/table1.xml")), table));
    QStringList names;
    for (pugi::xpath_node c : table.select_nodes("//*[local-name()='tableColumn']"))
        names << QString::fromUtf8(c.node().attribute("name").value());
    QCOMPARE(names, (QStringList{"Name", "name2", "Total", "Column4", "12"}));
    for (int column = 1; column <= 5; ++column)
        QCOMPARE(cellText(path, 1, column), names.at(column - 1));
    const QString calculated = QString::fromUtf8(
        table.select_node("//*[local-name()='calculatedColumnFormula']").node().text().get());
    QCOMPARE(calculated, QStringLiteral("Table1[[#This Row],[Name]]&\"[T.A]\""));
    QCOMPARE(QString::fromUtf8(table.select_node("//*[local-name()='totalsRowFormula']").node().text().get()),
             QStringLiteral("SUBTOTAL(109,[[name2]])"));
    const QByteArray sheet = out.part(QStringLiteral("xl/worksheets/sheet1.xml"));
    QVERIFY2(sheet.contains("<f>SUM(Table1[name2])</f>"), sheet.constData());
    QVERIFY2(sheet.contains("<f>Table1[[#This Row],[Name]]&amp;\"[T.A]\"</f>"), sheet.constData());
    // The number stays text in the header, as its name.
    QVERIFY2(sheet.contains("<c r=\"E1\" t=\"s\">"), sheet.constData());
}

void tst_xlsxFilledParts::tableColumnNames_data()
{
    QTest::addColumn<QStringList>("names");  // as the table part stores them
    QTest::addColumn<QStringList>("values"); // the header cells filled with, "-" for not filled
    QTest::addColumn<QString>("formula");
    QTest::addColumn<QStringList>("stored"); // the names the table part stores after the fill
    QTest::addColumn<QString>("filledFormula");

    // A control character cannot stand in XML 1.0 nor in a formula.
    QTest::newRow("vertical tab") << QStringList{"A"} << QStringList{"A\vB"} << "SUM(Table1[A])"
                                  << QStringList{"A B"} << "SUM(Table1[[A B]])";
    // Names are stored with the escapes of cell text.
    QTest::newRow("escape-like value")
        << QStringList{"A"} << QStringList{"a_x0041_b"} << "SUM(Table1[A])" << QStringList{"a_x005f_x0041_b"}
        << "SUM(Table1[a_x0041_b])";
    QTest::newRow("stored escape clashes") << QStringList{"X_x0020_Y", "B"} << QStringList{"-", "X Y"}
                                           << "SUM(Table1[B])" << QStringList{"X_x0020_Y", "X Y2"}
                                           << "SUM(Table1[[X Y2]])";
    QTest::newRow("stored escape differs")
        << QStringList{"Total_x000a_kg", "B"} << QStringList{"-", "Total_x000a_kg"} << "SUM(Table1[B])"
        << QStringList{"Total_x000a_kg", "Total_x005f_x000a_kg"} << "SUM(Table1[Total_x000a_kg])";
    // Each reference renamed once, by the old name.
    QTest::newRow("names shift") << QStringList{"P", "Q"} << QStringList{"Q", "R"}
                                 << "SUM(Table1[P])+SUM(Table1[[#This Row],[Q]])" << QStringList{"Q", "R"}
                                 << "SUM(Table1[Q])+SUM(Table1[[#This Row],[R]])";
    QTest::newRow("names swap") << QStringList{"P", "Q"} << QStringList{"Q", "P"} << "Table1[P]-Table1[Q]"
                                << QStringList{"Q", "P"} << "Table1[Q]-Table1[P]";
    QTest::newRow("at escaped") << QStringList{"A"} << QStringList{"a@b"} << "SUM(Table1[A])"
                                << QStringList{"a@b"} << "SUM(Table1[[a'@b]])";
    // A column named as a special item: the item stays.
    QTest::newRow("special item name")
        << QStringList{"#Data", "#This Row"} << QStringList{"Amount", "Row"}
        << "ROWS(Table1[#Data])+SUM(Table1['#Data])+Table1[[#This Row],['#This Row]]"
        << QStringList{"Amount", "Row"} << "ROWS(Table1[#Data])+SUM(Table1[Amount])+Table1[[#This Row],[Row]]";
}

// The table part stays valid XML, its names are the header cells' texts
// as the cells store them, and formulas name the columns they named.
void tst_xlsxFilledParts::tableColumnNames()
{
    QFETCH(QStringList, names);
    QFETCH(QStringList, values);
    QFETCH(QString, formula);
    QFETCH(QStringList, stored);
    QFETCH(QString, filledFormula);
    const QString path = QDir::current().absoluteFilePath(QStringLiteral("names.xlsx"));
    QStringList headers;
    QList<QPair<QString, QString>> fills;
    for (int i = 0; i < names.size(); ++i) {
        const bool filled = values.at(i) != QLatin1String("-");
        headers << (filled ? QStringLiteral("[T%1]").arg(i) : names.at(i));
        if (filled)
            fills.append({headers.back(), values.at(i)});
    }
    QVERIFY(tableBook(path, names, headers, formula));
    QVERIFY(fill(path, fills));

    OoxmlPackage out;
    QVERIFY(out.open(path));
    const QByteArray part = out.part(QStringLiteral("xl/tables/table1.xml"));
    QVERIFY2(!part.contains("&#"), part.constData());
    pugi::xml_document table;
    QVERIFY(OoxmlPackage::parseXml(part, table));
    QStringList after;
    for (pugi::xpath_node c : table.select_nodes("//*[local-name()='tableColumn']"))
        after << QString::fromUtf8(c.node().attribute("name").value());
    QCOMPARE(after, stored);
    for (int i = 0; i < names.size(); ++i)
        QCOMPARE(cellText(path, 1, i + 1), XlsxSheet::decodeText(after.at(i)));
    const QByteArray sheet = out.part(QStringLiteral("xl/worksheets/sheet1.xml"));
    const QByteArray expected = "<f>" + filledFormula.toHtmlEscaped().toUtf8() + "</f>";
    QVERIFY2(sheet.contains(expected), sheet.constData());
}

// "[Client.Status] 漢字" with a reading guide over the kanji and one over
// the token: after the fill the first stands over the kanji still, the
// second, over replaced text, is gone.
void tst_xlsxFilledParts::phoneticRunsFollowText()
{
    const QString path = QDir::current().absoluteFilePath(QStringLiteral("phonetic.xlsx"));
    QVERIFY(book(QStringLiteral("<row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c></row>"),
                 QStringLiteral("<si><t>[Client.Status] 漢字</t><rPh sb=\"16\" eb=\"18\"><t>かんじ</t></rPh>"
                                "<rPh sb=\"1\" eb=\"7\"><t>x</t></rPh><phoneticPr fontId=\"0\" type=\"Hiragana\"/></si>"))
                .save(path));
    QVERIFY(fill(path, {{"[Client.Status]", "Paid"}}));
    OoxmlPackage out;
    QVERIFY(out.open(path));
    pugi::xml_document sst;
    QVERIFY(OoxmlPackage::parseXml(out.part(QStringLiteral("xl/sharedStrings.xml")), sst));
    const pugi::xml_node item = sst.select_node("//*[local-name()='si'][last()]").node();
    QCOMPARE(QString::fromUtf8(item.child("t").text().get()), QStringLiteral("Paid 漢字"));
    const pugi::xpath_node_set guides = item.select_nodes("*[local-name()='rPh']");
    QCOMPARE(int(guides.size()), 1);
    QCOMPARE(guides[0].node().attribute("sb").as_int(), 5);
    QCOMPARE(guides[0].node().attribute("eb").as_int(), 7);
    QCOMPARE(QString::fromUtf8(guides[0].node().child("t").text().get()), QStringLiteral("かんじ"));
    QVERIFY(item.child("phoneticPr"));
}

// Escapes in the token's string that the fill does not touch come back as
// the file wrote them: upper-case hex stays, a tab written as an escape
// stays one.
void tst_xlsxFilledParts::untouchedEscapesKept()
{
    const QString path = QDir::current().absoluteFilePath(QStringLiteral("escapes.xlsx"));
    const QByteArray kept = "_x000D_ and_x0009_tab _x005F_x0041_ _x000d_";
    QVERIFY(book(QStringLiteral("<row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c><c r=\"A2\" t=\"s\"><v>1</v></c></row>"),
                 QStringLiteral("<si><t>[N]%1</t></si><si><r><t>[M]</t></r><r><rPr><b/></rPr><t>%1</t></r></si>")
                     .arg(QString::fromLatin1(kept)))
                .save(path));
    QVERIFY(fill(path, {{"[N]", "v\rw"}, {"[M]", "m"}}));
    OoxmlPackage out;
    QVERIFY(out.open(path));
    const QByteArray sst = out.part(QStringLiteral("xl/sharedStrings.xml"));
    // The value's own carriage return is written as the writer writes it.
    QVERIFY2(sst.contains(">v_x000d_w" + kept + "</t>"), sst.constData());
    QCOMPARE(sst.count("<t>m</t>"), 1);
    QVERIFY2(sst.contains("<t>" + kept + "</t>"), sst.constData());
    QCOMPARE(cellText(path, 1, 1), QStringLiteral("v\rw\r and\ttab _x0041_ \r"));
}

VESK_TEST_MAIN(tst_xlsxFilledParts)
#include "tst_xlsxFilledParts.moc"

#pragma once

#include "OoxmlPackage.h"
#include "XlsxExcelBackend.h"

#include <QPair>
#include <QString>
#include <QStringList>
#include <QVariant>

// How the workbook suites fill a template in one step and read back what
// the first sheet's cells show.
namespace xlsxParts {

// The empty workbook's styles with a second cell format, one that wraps.
inline QByteArray wrappingStyles()
{
    QByteArray styles = XlsxExcelBackend::emptyWorkbook().part(QStringLiteral("xl/styles.xml"));
    const QByteArray first = "<xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" borderId=\"0\" xfId=\"0\"/>";
    styles.replace("<cellXfs count=\"1\">" + first,
                   "<cellXfs count=\"2\">" + first
                       + "<xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" borderId=\"0\" xfId=\"0\" "
                         "applyAlignment=\"1\"><alignment wrapText=\"1\"/></xf>");
    return styles;
}

// A one-sheet workbook at path: rows are its sheet data (<row> elements),
// formats the cell formats after the default one, numFmts its number
// formats (<numFmt> elements).
inline bool saveBook(const QString &path, const QString &rows, const QStringList &formats = {},
                     const QString &numFmts = QString())
{
    OoxmlPackage book = XlsxExcelBackend::emptyWorkbook();
    book.setPart(QStringLiteral("xl/worksheets/sheet1.xml"),
                 QStringLiteral("<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">"
                                "<sheetData>%1</sheetData></worksheet>")
                     .arg(rows)
                     .toUtf8());
    QByteArray styles = book.part(QStringLiteral("xl/styles.xml"));
    const QByteArray first = "<xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" borderId=\"0\" xfId=\"0\"/>";
    styles.replace("<cellXfs count=\"1\">" + first,
                   QStringLiteral("<cellXfs count=\"%1\">").arg(formats.size() + 1).toUtf8() + first
                       + formats.join(QString()).toUtf8());
    if (!numFmts.isEmpty())
        styles.replace("<fonts", QStringLiteral("<numFmts count=\"%1\">%2</numFmts><fonts")
                                     .arg(QString::number(numFmts.count(QLatin1String("<numFmt "))), numFmts)
                                     .toUtf8());
    book.setPart(QStringLiteral("xl/styles.xml"), styles);
    return book.save(path);
}

// Every what on the first sheet of the workbook at path replaced by with
// (stored as number when one is given), saved over it.
inline bool replaceAndSave(const QString &path, const QString &what, const QString &with,
                           const QVariant &number = QVariant())
{
    XlsxExcelBackend excel;
    const ExcelLayer::Ref app = excel.createApplication();
    const ExcelLayer::Ref opened = excel.open(excel.workbooks(app), path);
    if (!opened)
        return false;
    excel.replace(excel.cells(excel.item(excel.worksheets(opened), 1)), what, with, 2, 1, true, number);
    return excel.saveAs(opened, path);
}

// The first sheet's part and the styles part of the workbook at path.
inline bool read(const QString &path, pugi::xml_document &sheet, pugi::xml_document &styles)
{
    OoxmlPackage package;
    return package.open(path)
           && OoxmlPackage::parseXml(package.part(QStringLiteral("xl/worksheets/sheet1.xml")), sheet)
           && OoxmlPackage::parseXml(package.part(QStringLiteral("xl/styles.xml")), styles);
}

// The cell formats of the styles part, by index.
inline pugi::xpath_node_set cellFormats(const pugi::xml_document &styles)
{
    return styles.select_nodes("//*[local-name()='cellXfs']/*[local-name()='xf']");
}

// The cell at ref ("B2").
inline pugi::xml_node cell(const pugi::xml_document &sheet, const char *ref)
{
    const QByteArray path = QStringLiteral("//*[local-name()='c'][@r='%1']").arg(QLatin1String(ref)).toUtf8();
    return sheet.select_node(path.constData()).node();
}

// The style index of the cell at ref and the number format that style
// shows: its code, or the number of a built-in one.
inline QPair<int, QString> numberFormat(const pugi::xml_document &sheet, const pugi::xml_document &styles,
                                        const char *ref)
{
    const int s = cell(sheet, ref).attribute("s").as_int(0);
    const pugi::xpath_node_set xfs = cellFormats(styles);
    const int id = s < int(xfs.size()) ? xfs[size_t(s)].node().attribute("numFmtId").as_int(0) : -1;
    for (pugi::xpath_node f : styles.select_nodes("//*[local-name()='numFmt']"))
        if (f.node().attribute("numFmtId").as_int() == id)
            return {s, QString::fromUtf8(f.node().attribute("formatCode").value())};
    return {s, QString::number(id)};
}

}

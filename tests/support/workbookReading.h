#pragma once

#include "LibreOfficeBridge.h"
#include "OoxmlPackage.h"

#include <QDebug>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QStringList>

// How the Excel suites read a filled workbook back: openpyxl for the cells
// as stored, the drawing parts for the pictures, LibreOffice's PDF for what a
// person sees.
namespace workbookReading {

// The system's Python, which has the Debian python3-openpyxl (a python3
// earlier on PATH may be another one); VESK_PYTHON names it in the tests.
inline QString python()
{
    const QString given = qEnvironmentVariable("VESK_PYTHON");
    if (!given.isEmpty())
        return given;
    return QFile::exists(QStringLiteral("/usr/bin/python3")) ? QStringLiteral("/usr/bin/python3")
                                                              : QStringLiteral("python3");
}

// Every cell of every sheet that holds something, as "Sheet!A1 type value"
// (openpyxl's data type: s text, n number, f formula); one entry "openpyxl
// failed" when the workbook cannot be read.
inline QStringList openpyxlCells(const QString &path)
{
    static const char *const reader = R"(
import json, sys, openpyxl
wb = openpyxl.load_workbook(sys.argv[1])
out = []
for ws in wb.worksheets:
    for row in ws.iter_rows():
        for c in row:
            if c.value is not None:
                out.append("%s!%s %s %s" % (ws.title, c.coordinate, c.data_type, c.value))
print(json.dumps(out))
)";
    QProcess p;
    p.start(python(), {QStringLiteral("-c"), QString::fromUtf8(reader), path});
    if (!p.waitForFinished(60000) || p.exitCode() != 0) {
        qWarning() << p.readAllStandardError();
        return {QStringLiteral("openpyxl failed")};
    }
    QStringList cells;
    for (const QJsonValue &v : QJsonDocument::fromJson(p.readAllStandardOutput()).array())
        cells << v.toString();
    return cells;
}

// The anchors of each sheet's drawing: "sheetN.xml C7" per picture, sorted.
inline QStringList anchors(const QString &path)
{
    OoxmlPackage package;
    if (!package.open(path))
        return {QStringLiteral("unreadable")};
    QStringList out;
    for (const QString &sheet : package.partNames()) {
        if (!sheet.startsWith(QLatin1String("xl/worksheets/sheet")))
            continue;
        for (const QString &drawing : package.relationshipTargets(
                 sheet, QStringLiteral("http://schemas.openxmlformats.org/officeDocument/2006/relationships/drawing"))) {
            pugi::xml_document doc;
            OoxmlPackage::parseXml(package.part(drawing), doc);
            for (pugi::xpath_node from : doc.select_nodes("//*[local-name()='from']")) {
                const int col = from.node().select_node("*[local-name()='col']").node().text().as_int();
                const int row = from.node().select_node("*[local-name()='row']").node().text().as_int();
                out << sheet.section(QLatin1Char('/'), -1) + QLatin1Char(' ')
                           + QChar(QLatin1Char('A' + col)) + QString::number(row + 1);
            }
        }
    }
    out.sort();
    return out;
}

// The workbook as LibreOffice prints it (every sheet, formulas computed),
// converted into outDir; its path, empty when soffice failed.
inline QString pdfOf(const QString &path, const QString &outDir)
{
    QString error;
    if (!LibreOfficeBridge::convert({path}, QStringLiteral("pdf"), outDir, &error, 240000)) {
        qWarning() << "soffice:" << error;
        return QString();
    }
    return LibreOfficeBridge::outputPath(path, QStringLiteral("pdf"), outDir);
}

// pdftotext's reading of a PDF, in its layout.
inline QString textOfPdf(const QString &pdf)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    p.waitForFinished(60000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

// soffice's text of the workbook as PDF.
inline QString pdfText(const QString &path, const QString &outDir)
{
    const QString pdf = pdfOf(path, outDir);
    return pdf.isEmpty() ? QString() : textOfPdf(pdf);
}

}

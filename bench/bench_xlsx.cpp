// Filling an Excel workbook: our .xlsx backend through the Excel filler
// beside openpyxl (bench/xlsx_fill_reference.py) doing the same work in the
// same run: a workbook of 1,000 string cells holding 100 distinct tokens,
// loaded, filled and saved durably into the same folder N times (default
// 100); both outputs are checked to hold the same cell values. Then one fill
// of a workbook whose cells hold many picture tokens (default 5,000), each
// naming a picture of its own, beside openpyxl anchoring the same pictures
// at the same cells of the same template.
// Arguments: fills (default 100), pictures (default 5000).
#include "BlankExcelTemplate.h"
#include "ExcelFiller.h"
#include "Types.h"
#include "UrlOpener.h"
#include "benchPictures.h"
#include "XlsxExcelBackend.h"
#include "XlsxXml.h"
#include "OoxmlPackage.h"
#include "cmn.h"
#include "omObject.h"
#include "benchNumbers.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSet>
#include <QTemporaryDir>

#include <cstdio>

namespace {
// The system's Python, which has the Debian python3-openpyxl (a python3
// earlier on PATH may be another one).
QString python()
{
    return QFile::exists(QStringLiteral("/usr/bin/python3")) ? QStringLiteral("/usr/bin/python3")
                                                              : QStringLiteral("python3");
}

QString script()
{
    return QStringLiteral(VESK_BENCH_DIR "/xlsx_fill_reference.py");
}

QByteArray dump(const QString &path)
{
    QProcess p;
    p.start(python(), {script(), QStringLiteral("dump"), path});
    p.waitForFinished(-1);
    return p.readAllStandardOutput();
}

// The cells the pictures of every drawing are anchored at ("3 7": column
// and row from 0), sorted; and whether each drawing's ids are all different.
QStringList pictureAnchors(const QString &path, bool *idsUnique)
{
    *idsUnique = true;
    QStringList anchors;
    OoxmlPackage package;
    if (!package.open(path))
        return anchors;
    for (const QString &name : package.partNames()) {
        if (!name.startsWith(QLatin1String("xl/drawings/")) || !name.endsWith(QLatin1String(".xml")))
            continue;
        pugi::xml_document doc;
        if (!OoxmlPackage::parseXml(package.part(name), doc))
            continue;
        QSet<QString> ids;
        int pictures = 0;
        for (pugi::xml_node anchor : doc.document_element().children()) {
            pugi::xml_node from = xlsxChild(anchor, "from");
            pugi::xml_node pic = xlsxChild(anchor, "pic");
            if (!from || !pic)
                continue;
            ++pictures;
            ids.insert(QString::fromUtf8(xlsxChild(xlsxChild(pic, "nvPicPr"), "cNvPr").attribute("id").value()));
            anchors << QStringLiteral("%1 %2").arg(QString::fromUtf8(xlsxChild(from, "col").text().get()),
                                                   QString::fromUtf8(xlsxChild(from, "row").text().get()));
        }
        *idsUnique = *idsUnique && ids.size() == pictures;
    }
    anchors.sort();
    return anchors;
}

// One fill of a workbook of `count` picture tokens in as many cells, timed
// beside the reference. False when either fails or their outputs differ.
bool picturesCase(const QDir &dir, int count)
{
    omObject object(2, QStringLiteral("P"), 102);
    TemplateContext context;
    context.workDir = dir.path();
    QJsonObject json;
    QList<BlankExcelTemplate::CellText> cells;
    dir.mkpath(QStringLiteral(".img"));
    for (int i = 1; i <= count; ++i) {
        const QString token = QStringLiteral("[image(P.p%1)]").arg(i);
        const QString name = QStringLiteral("p%1").arg(i);
        const QString file = dir.filePath(QStringLiteral(".img/") + name + QStringLiteral(".png"));
        if (!writeBenchPicture(file, i))
            return false;
        context.values.insert(QStringLiteral("[P.p%1]").arg(i), name);
        json.insert(token, file);
        cells.append({(i - 1) / 10 + 1, (i - 1) % 10 + 1, token});
    }
    QFile pictures(dir.filePath(QStringLiteral("pictures.json")));
    if (!pictures.open(QIODevice::WriteOnly))
        return false;
    pictures.write(QJsonDocument(json).toJson());
    pictures.close();
    const QString templatePath = dir.filePath(QStringLiteral("P/Pictures.xlsx"));
    dir.mkpath(QStringLiteral("P"));
    {
        XlsxExcelBackend excel;
        BlankExcelTemplate blank(excel, nullptr);
        if (!blank.write(templatePath, cells))
            return false;
    }

    QElapsedTimer timer;
    timer.start();
    XlsxExcelBackend excel;
    ExcelFiller filler(excel, context);
    const QString ours = filler.fill(templatePath, QStringLiteral("xlsx"), &object, [](int) { return nullptr; });
    const double oursMs = timer.nsecsElapsed() / 1e6;
    if (ours.isEmpty())
        return false;

    const QString reference = dir.filePath(QStringLiteral(".doc/pictures-reference.xlsx"));
    QProcess p;
    p.start(python(), {script(), QStringLiteral("pictures"), templatePath, pictures.fileName(), reference});
    p.waitForFinished(-1);
    const double refMs = p.readAllStandardOutput().trimmed().toDouble() * 1e3;
    if (p.exitCode() != 0 || refMs <= 0) {
        std::fprintf(stderr, "openpyxl picture reference failed: %s\n", p.readAllStandardError().constData());
        return false;
    }
    bool oursUnique = false, theirsUnique = false;
    const QStringList a = pictureAnchors(ours, &oursUnique), b = pictureAnchors(reference, &theirsUnique);
    const bool same = a.size() == count && a == b && oursUnique && dump(ours) == dump(reference);
    std::printf("pictures: %d\n", count);
    std::printf("ours (xlsx backend): %.1f ms\n", oursMs);
    std::printf("openpyxl:            %.1f ms\n", refMs);
    std::printf("same anchors and cell values: %s\n", same ? "yes" : "NO");
    if (!same)
        return false;
    std::printf("ratio: %.3f\n", oursMs / refMs);
    return true;
}
}

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchPlainNumbers();
    const int fills = argc > 1 ? qMax(1, QString::fromLocal8Bit(argv[1]).toInt()) : 100;
    const int pictureCount = argc > 2 ? qMax(1, QString::fromLocal8Bit(argv[2]).toInt()) : 5000;
    // The filled workbook is handed to nobody.
    UrlOpener::setHandler([](const QUrl &) { return true; });
    QTemporaryDir dir;
    QDir::setCurrent(dir.path());

    omObject object(1, QStringLiteral("T"), 101);
    for (int k = 0; k < 100; ++k)
        object.fields << omFieldPtr(createField(ftString, k + 1, QStringLiteral("f%1").arg(k), true, 0));
    TemplateContext context;
    context.fields = walkTemplateFields(&object, [](int) { return nullptr; }).fields;
    QJsonObject json;
    for (int k = 0; k < 100; ++k) {
        const QString token = QStringLiteral("[T.f%1]").arg(k);
        const QString value = QStringLiteral("value %1 & <%2>").arg(k).arg(k * 7);
        context.values.insert(token, value);
        json.insert(token, value);
    }
    context.workDir = dir.path();
    QFile values(dir.filePath(QStringLiteral("values.json")));
    values.open(QIODevice::WriteOnly);
    values.write(QJsonDocument(json).toJson());
    values.close();

    // The template: 1,000 cells, 100 tokens, written by our own backend.
    QList<BlankExcelTemplate::CellText> cells;
    for (int i = 0; i < 1000; ++i)
        cells.append({i / 4 + 1, i % 4 + 1, QStringLiteral("Item %1: [T.f%2] end").arg(i).arg(i % 100)});
    const QString templatePath = dir.filePath(QStringLiteral("T/Bench.xlsx"));
    QDir().mkpath(dir.filePath(QStringLiteral("T")));
    {
        XlsxExcelBackend excel;
        BlankExcelTemplate blank(excel, nullptr);
        if (!blank.write(templatePath, cells))
            return 1;
    }

    QElapsedTimer timer;
    timer.start();
    QString ours;
    for (int i = 0; i < fills; ++i) {
        XlsxExcelBackend excel;
        ExcelFiller filler(excel, context);
        ours = filler.fill(templatePath, QStringLiteral("xlsx"), &object, [](int) { return nullptr; });
    }
    const double oursPerFill = timer.nsecsElapsed() / 1e9 / fills;
    if (ours.isEmpty())
        return 1;

    const QString reference = dir.filePath(QStringLiteral(".doc/reference.xlsx"));
    QProcess p;
    p.start(python(), {script(), QStringLiteral("fill"), templatePath, values.fileName(), reference,
                                        QString::number(fills)});
    p.waitForFinished(-1);
    const double refPerFill = p.readAllStandardOutput().trimmed().toDouble();
    if (p.exitCode() != 0 || refPerFill <= 0) {
        std::fprintf(stderr, "openpyxl reference failed: %s\n", p.readAllStandardError().constData());
        return 1;
    }
    const QByteArray a = dump(ours), b = dump(reference);
    if (a.isEmpty() || a != b) {
        std::fprintf(stderr, "the outputs differ\n");
        return 1;
    }
    std::printf("fills: %d, cells: 1000, tokens: 100\n", fills);
    std::printf("ours (xlsx backend): %.2f ms per fill\n", oursPerFill * 1e3);
    std::printf("openpyxl:            %.2f ms per fill\n", refPerFill * 1e3);
    std::printf("same cell values: yes (%lld lines)\n", qlonglong(a.count('\n')));
    std::printf("ratio: %.3f\n", oursPerFill / refPerFill);
    return picturesCase(QDir(dir.path()), pictureCount) ? 0 : 1;
}

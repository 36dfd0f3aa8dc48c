// Filling an Excel workbook: our .xlsx backend through the Excel filler
// beside openpyxl (bench/xlsx_fill_reference.py) doing the same work in the
// same run: a workbook of 1,000 string cells holding 100 distinct tokens,
// loaded, filled and saved durably into the same folder N times (default
// 100); both outputs are checked to hold the same cell values.
#include "BlankExcelTemplate.h"
#include "ExcelFiller.h"
#include "Types.h"
#include "UrlOpener.h"
#include "XlsxExcelBackend.h"
#include "cmn.h"
#include "omObject.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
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
}

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const int fills = argc > 1 ? qMax(1, QString::fromLocal8Bit(argv[1]).toInt()) : 100;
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
    return 0;
}

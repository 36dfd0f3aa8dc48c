// Fills every .docx and .xlsx of a folder as a fill changes them (a token
// typed into the text and replaced, a picture placed, on the first sheet),
// through the same layers the fillers use, and says for each what came
// of it: "filled <ms> <output>" or "refused <kind> <reason>". Used over a
// corpus of real files to see that none newly refused and what it costs.
// Arguments: the folder of files, the folder for the outputs.
#include "DocxDocument.h"
#include "XlsxExcelBackend.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QImage>

#include <cstdio>

namespace {

const char *kind(PackageRefusal r)
{
    switch (r) {
    case PackageRefusal::None:
        return "none";
    case PackageRefusal::Unreadable:
        return "damaged";
    case PackageRefusal::TooLarge:
        return "large";
    case PackageRefusal::Strict:
        return "strict";
    }
    return "?";
}

QString fillWord(const QString &path, const QString &out, const QString &picture)
{
    DocxDocument doc;
    if (!doc.open(path))
        return QStringLiteral("refused %1 %2").arg(QLatin1String(kind(doc.refusal())), doc.whyRefused());
    doc.insertAfter(QStringLiteral("[Corpus.Token] [Corpus.Picture]"));
    doc.replaceAll(QStringLiteral("[Corpus.Token]"), QStringLiteral("filled"));
    if (doc.findNext(QStringLiteral("[Corpus.Picture]")))
        doc.replaceSelectionWithPicture(picture);
    QString error;
    bool damaged = false;
    if (!doc.save(out, &error, &damaged))
        return QStringLiteral("refused %1 %2").arg(damaged ? "save-damaged" : "save", error);
    return QString();
}

QString fillExcel(const QString &path, const QString &out, const QString &picture)
{
    XlsxExcelBackend x;
    const auto app = x.createApplication();
    const auto book = x.open(x.workbooks(app), path);
    if (!book)
        return QStringLiteral("refused %1 %2").arg(QLatin1String(kind(x.openRefusal())), x.lastError());
    const auto sheets = x.worksheets(book);
    if (x.count(sheets).toInt() > 0) {
        const auto sheet = x.item(sheets, 1);
        const auto cells = x.cells(sheet);
        const auto cell = x.cell(sheet, 1, 1);
        x.setValue(cell, QStringLiteral("[Corpus.Token]"));
        x.replace(cells, QStringLiteral("[Corpus.Token]"), QStringLiteral("filled"), 2, 1, true);
        x.activate(cell);
        x.insertPicture(x.pictures(sheet), picture);
    }
    QString error;
    if (!x.saveAs(book, out, &error))
        return QStringLiteral("refused %1 %2").arg(x.saveDamaged() ? "save-damaged" : "save", error);
    return QString();
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s FOLDER OUTPUTS\n", argv[0]);
        return 2;
    }
    const QDir in(QString::fromLocal8Bit(argv[1]));
    QDir out(QString::fromLocal8Bit(argv[2]));
    QDir().mkpath(out.path());
    QImage image(8, 8, QImage::Format_RGB32);
    image.fill(Qt::red);
    const QString picture = out.filePath(QStringLiteral("corpus-picture.png"));
    image.save(picture);
    for (const QFileInfo &f : in.entryInfoList({QStringLiteral("*.docx"), QStringLiteral("*.xlsx")}, QDir::Files,
                                               QDir::Name)) {
        const QString output = out.filePath(f.fileName());
        QFile::remove(output);
        QElapsedTimer timer;
        timer.start();
        const QString refused = f.suffix() == QLatin1String("docx") ? fillWord(f.filePath(), output, picture)
                                                                   : fillExcel(f.filePath(), output, picture);
        const double ms = double(timer.nsecsElapsed()) / 1e6;
        const QString line = refused.isEmpty() ? QStringLiteral("filled %1").arg(ms, 0, 'f', 1) : refused;
        std::printf("%s\t%s\n", qPrintable(f.fileName()), qPrintable(line.left(300).replace('\n', ' ')));
        std::fflush(stdout);
    }
    return 0;
}

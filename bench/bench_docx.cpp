// Filling a Word template of 100 tokens (no pictures) 100 times through the
// .docx backend, beside python3-docxtpl filling the same document written
// with its own placeholders in the same run (bench/docxtpl_fill.py). Both
// load the template, fill and save on every iteration, into the same
// folder, with a synced atomic save; both outputs must read the same.
// Arguments: fills (default 100), tokens (default 100).
#include "DocxDocument.h"
#include "DocxWord.h"
#include "UrlOpener.h"
#include "WordFiller.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <cstdio>

namespace {

// The template's text with one placeholder form: "[Bench.F7]" or "{{ f7 }}".
QString templateText(int tokens, bool jinja)
{
    QString text;
    for (int i = 1; i <= tokens; ++i) {
        const QString token = jinja ? QStringLiteral("{{ f%1 }}").arg(i) : QStringLiteral("[Bench.F%1]").arg(i);
        text += QStringLiteral("\nLine %1: the value is %2 and the text goes on after it.").arg(QString::number(i), token);
    }
    return text;
}

QString value(int i)
{
    return QStringLiteral("Value %1 of the record, Grüße").arg(i);
}

bool writeTemplate(const QString &path, int tokens, bool jinja)
{
    DocxDocument doc;
    doc.createBlank();
    doc.insertAfter(templateText(tokens, jinja));
    return doc.save(path);
}

QString python()
{
    // Debian's python3 holds python3-docxtpl, even where another comes first on PATH.
    return QFileInfo::exists(QStringLiteral("/usr/bin/python3")) ? QStringLiteral("/usr/bin/python3")
                                                                 : QStringLiteral("python3");
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const int fills = argc > 1 ? qMax(1, QString::fromLocal8Bit(argv[1]).toInt()) : 100;
    const int tokens = argc > 2 ? qMax(1, QString::fromLocal8Bit(argv[2]).toInt()) : 100;
    QTemporaryDir dir;
    QDir::setCurrent(dir.path());
    QDir().mkpath(QStringLiteral("Bench"));
    if (!writeTemplate(QStringLiteral("Bench/Form.docx"), tokens, false)
        || !writeTemplate(QStringLiteral("Bench/jinja.docx"), tokens, true)) {
        std::printf("cannot write the templates\n");
        return 1;
    }
    UrlOpener::setHandler([](const QUrl &) { return true; });

    WordFillJob job;
    job.templatePath = QDir::current().absoluteFilePath(QStringLiteral("Bench/Form.docx"));
    job.suffix = QStringLiteral("docx");
    job.objectName = QStringLiteral("Bench");
    job.mainKey = QStringLiteral("[Bench.F1]");
    job.context.workDir = QDir::currentPath();
    QFile values(QStringLiteral("values.tsv"));
    if (!values.open(QIODevice::WriteOnly))
        return 1;
    for (int i = 1; i <= tokens; ++i) {
        job.context.values.insert(QStringLiteral("[Bench.F%1]").arg(i), value(i));
        values.write(QStringLiteral("f%1\t%2\n").arg(QString::number(i), value(i)).toUtf8());
    }
    values.close();

    QElapsedTimer timer;
    timer.start();
    QString output;
    for (int n = 0; n < fills; ++n) {
        DocxWord word;
        word.setVersion(DocxWord::version);
        WordFiller filler(word, nullptr, [](const QString &text) { std::printf("box: %s\n", qPrintable(text)); });
        if (filler.fill(job) != WordFiller::Filled)
            return 1;
        output = filler.outputPath();
    }
    const double oursMs = double(timer.nsecsElapsed()) / 1e6 / fills;

    QProcess reference;
    reference.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    const QString script = QStringLiteral(VESK_BENCH_DIR "/docxtpl_fill.py");
    reference.start(python(), {script, QStringLiteral("Bench/jinja.docx"), QStringLiteral(".doc/reference.docx"),
                               QString::number(fills), QStringLiteral("values.tsv")});
    if (!reference.waitForFinished(600000) || reference.exitCode() != 0) {
        std::printf("the docxtpl reference failed\n");
        return 1;
    }
    const QString answer = QString::fromUtf8(reference.readAllStandardOutput());
    const double referenceMs = answer.section(QStringLiteral("ms_per_fill:"), 1).trimmed().toDouble();

    DocxDocument ours;
    QFile referenceText(QStringLiteral(".doc/reference.docx.txt"));
    if (!ours.open(output) || !referenceText.open(QIODevice::ReadOnly)) {
        std::printf("cannot read the outputs\n");
        return 1;
    }
    const QString oursText = ours.paragraphTexts().join(QLatin1Char('\n'));
    const QString theirText = QString::fromUtf8(referenceText.readAll());
    const bool same = oursText == theirText && oursText.contains(value(tokens)) && !oursText.contains(QLatin1Char('['));
    std::printf("fills: %d, tokens: %d\n", fills, tokens);
    std::printf("ours (DocxWord + WordFiller): %.3f ms per fill\n", oursMs);
    std::printf("reference (python3-docxtpl): %.3f ms per fill\n", referenceMs);
    std::printf("same text: %s\n", same ? "yes" : "NO");
    if (!same || referenceMs <= 0)
        return 1;
    std::printf("ratio: %.2f\n", oursMs / referenceMs);
    return 0;
}

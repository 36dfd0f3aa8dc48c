// Filling a Word template of 100 tokens (no pictures) 100 times through the
// .docx backend, beside python3-docxtpl filling the same document written
// with its own placeholders in the same run (bench/docxtpl_fill.py). Both
// load the template, fill and save on every iteration, into the same
// folder, with a synced atomic save; both outputs must read the same.
// Then one fill of a template holding many picture tokens (default 5,000),
// each naming a picture of its own, beside python3-docx putting the same
// pictures in the same places of the same template
// (bench/docx_pictures_reference.py).
// Arguments: fills (default 100), tokens (default 100), pictures (default 5000).
#include "DocxDocument.h"
#include "DocxWord.h"
#include "OoxmlPackage.h"
#include "UrlOpener.h"
#include "benchPictures.h"
#include "WordFiller.h"
#include "benchNumbers.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSet>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <cstdio>

namespace {

// The template's text with one placeholder form: "[Bench.F7]" or "{{ f7 }}".
QString templateText(int tokens, bool jinja)
{
    // For tokens = 2 and jinja false the text is "\nLine 1: the value is [Bench.F1] and the text
    // goes on after it.\nLine 2: …", each line led by a line break.
    QString text;
    for (int i = 1; i <= tokens; ++i) {
        const QString token = jinja ? QStringLiteral("{{ f%1 }}").arg(i) : QStringLiteral("[Bench.F%1]").arg(i);
        text += QStringLiteral("\nLine %1: the value is %2 and the text goes on after it.").arg(QString::number(i), token);
    }
    return text;
}

QString value(int i)
{
    // Carries non-ASCII letters, so both fills and the text comparison have to keep UTF-8 intact;
    // value(7) is "Value 7 of the record, Grüße".
    return QStringLiteral("Value %1 of the record, Grüße").arg(i);
}

bool writeTemplate(const QString &path, int tokens, bool jinja)
{
    // Both templates come from the same DocxDocument code and the same text, differing only in the
    // placeholder form, so the two fills start from alike documents.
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

// How many inline pictures a filled document holds, and whether its
// drawing ids are all different.
int inlinePictures(const QString &path, bool *idsUnique)
{
    // -1 tells a package that cannot be opened apart from any real count.
    OoxmlPackage package;
    if (!package.open(path))
        return -1;
    const QByteArray xml = package.part(QStringLiteral("word/document.xml"));
    QSet<QByteArray> ids;
    int count = 0;
    // 14 is the length of <wp:docPr id=" so at lands on the id's first character, and the id runs
    // to the next quote; ids 1, 2, 2 give count 3 and a set of 2, so idsUnique is false.
    for (qsizetype at = 0; (at = xml.indexOf("<wp:docPr id=\"", at)) >= 0; ++count) {
        at += 14;
        ids.insert(xml.mid(at, xml.indexOf('"', at) - at));
    }
    *idsUnique = ids.size() == count;
    // The returned count is of wp:inline openings, a tally apart from the docPr ids counted above.
    return int(xml.count("<wp:inline"));
}

// One fill of a template of `pictures` picture tokens, timed beside the
// reference. False when either fails or their outputs differ.
bool picturesCase(int pictures)
{
    // An absolute path, since the same template is handed both to the filler and to the python
    // script.
    const QString templatePath = QDir::current().absoluteFilePath(QStringLiteral("Bench/Pictures.docx"));
    QString text;
    WordFillJob job;
    QFile values(QStringLiteral("pictures.tsv"));
    if (!values.open(QIODevice::WriteOnly))
        return false;
    // For i = 3: the token [image(Bench.P3)] goes into the text, a picture of its own to
    // .img/p3.png, the value p3 under [Bench.P3] for our filler, and the whole token with the
    // file's path to the tsv for the reference.
    for (int i = 1; i <= pictures; ++i) {
        const QString token = QStringLiteral("[image(Bench.P%1)]").arg(i);
        text += QStringLiteral("\nPicture %1: %2 after it.").arg(QString::number(i), token);
        const QString name = QStringLiteral("p%1").arg(i);
        const QString file = QDir::current().absoluteFilePath(QStringLiteral(".img/") + name + QStringLiteral(".png"));
        // A failed picture write ends the case before anything is timed.
        if (!writeBenchPicture(file, i))
            return false;
        job.context.values.insert(QStringLiteral("[Bench.P%1]").arg(i), name);
        values.write((token + QLatin1Char('\t') + file + QLatin1Char('\n')).toUtf8());
    }
    values.close();
    {
        DocxDocument doc;
        doc.createBlank();
        doc.insertAfter(text);
        if (!doc.save(templatePath))
            return false;
    }
    job.templatePath = templatePath;
    job.suffix = QStringLiteral("docx");
    job.objectName = QStringLiteral("Bench");
    job.context.workDir = QDir::currentPath();

    // The time covers making the backend and the filler as well as the whole fill.
    QElapsedTimer timer;
    timer.start();
    DocxWord word;
    word.setVersion(DocxWord::version);
    // Each text the filler would show in a box is printed instead, so the bench runs with nobody
    // to answer.
    WordFiller filler(word, nullptr, [](const QString &text) { std::printf("box: %s\n", qPrintable(text)); });
    if (filler.fill(job) != WordFiller::Filled)
        return false;
    const double oursMs = double(timer.nsecsElapsed()) / 1e6;

    QProcess reference;
    reference.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    const QString script = QStringLiteral(VESK_BENCH_DIR "/docx_pictures_reference.py");
    // The script gets the template, its output path and the tsv; its time is what it prints after
    // "ms:", not the wall time of this process.
    reference.start(python(), {script, templatePath, QStringLiteral(".doc/pictures-reference.docx"),
                               QStringLiteral("pictures.tsv")});
    // Ten minutes at most; a timeout or a non-zero exit fails the case.
    if (!reference.waitForFinished(600000) || reference.exitCode() != 0) {
        std::printf("the python-docx reference failed\n");
        return false;
    }
    const QString answer = QString::fromUtf8(reference.readAllStandardOutput());
    const double referenceMs = answer.section(QStringLiteral("ms:"), 1).trimmed().toDouble();

    DocxDocument ours, theirs;
    if (!ours.open(filler.outputPath()) || !theirs.open(QStringLiteral(".doc/pictures-reference.docx"))) {
        std::printf("cannot read the picture outputs\n");
        return false;
    }
    bool oursUnique = false, theirsUnique = false;
    const int oursCount = inlinePictures(filler.outputPath(), &oursUnique);
    const int theirCount = inlinePictures(QStringLiteral(".doc/pictures-reference.docx"), &theirsUnique);
    // Equal means the same paragraph texts, exactly one inline picture per token in each file,
    // distinct drawing ids in ours and no "[" left in our text, so no token stayed unfilled.
    const bool same = ours.paragraphTexts() == theirs.paragraphTexts() && oursCount == pictures
                      && theirCount == pictures && oursUnique && !ours.text().contains(QLatin1Char('['));
    std::printf("pictures: %d\n", pictures);
    std::printf("ours (DocxWord + WordFiller): %.1f ms\n", oursMs);
    std::printf("reference (python3-docx): %.1f ms\n", referenceMs);
    std::printf("same text and pictures: %s\n", same ? "yes" : "NO");
    // A reference time of 0 or less leaves no ratio to print, so the case fails.
    if (!same || referenceMs <= 0)
        return false;
    std::printf("ratio: %.2f\n", oursMs / referenceMs);
    return true;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    benchPlainNumbers();
    // Each argument is floored at 1, so 0 or text that is not a number still gives one fill, token
    // or picture.
    const int fills = argc > 1 ? qMax(1, QString::fromLocal8Bit(argv[1]).toInt()) : 100;
    const int tokens = argc > 2 ? qMax(1, QString::fromLocal8Bit(argv[2]).toInt()) : 100;
    const int pictures = argc > 3 ? qMax(1, QString::fromLocal8Bit(argv[3]).toInt()) : 5000;
    // The temporary folder is made current, so every relative path below resolves in it and goes
    // when dir is destroyed.
    QTemporaryDir dir;
    QDir::setCurrent(dir.path());
    QDir().mkpath(QStringLiteral("Bench"));
    QDir().mkpath(QStringLiteral(".img"));
    if (!writeTemplate(QStringLiteral("Bench/Form.docx"), tokens, false)
        || !writeTemplate(QStringLiteral("Bench/jinja.docx"), tokens, true)) {
        std::printf("cannot write the templates\n");
        return 1;
    }
    // Every URL handed to UrlOpener is answered true while nothing is opened.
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
    // Our context keys carry brackets ([Bench.F3]) and the tsv the bare names of the jinja
    // template (f3); both map to the same value(3).
    for (int i = 1; i <= tokens; ++i) {
        job.context.values.insert(QStringLiteral("[Bench.F%1]").arg(i), value(i));
        values.write(QStringLiteral("f%1\t%2\n").arg(QString::number(i), value(i)).toUtf8());
    }
    values.close();

    QElapsedTimer timer;
    timer.start();
    QString output;
    // Each round builds a fresh backend and filler and fills the same job again; only the last
    // output path is kept for the comparison.
    for (int n = 0; n < fills; ++n) {
        DocxWord word;
        word.setVersion(DocxWord::version);
        WordFiller filler(word, nullptr, [](const QString &text) { std::printf("box: %s\n", qPrintable(text)); });
        if (filler.fill(job) != WordFiller::Filled)
            return 1;
        output = filler.outputPath();
    }
    // The mean per fill: 2,500 ms over 100 fills gives 25.000 ms.
    const double oursMs = double(timer.nsecsElapsed()) / 1e6 / fills;

    QProcess reference;
    reference.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    const QString script = QStringLiteral(VESK_BENCH_DIR "/docxtpl_fill.py");
    // The reference is told the same number of fills and prints its own mean after "ms_per_fill:".
    reference.start(python(), {script, QStringLiteral("Bench/jinja.docx"), QStringLiteral(".doc/reference.docx"),
                               QString::number(fills), QStringLiteral("values.tsv")});
    if (!reference.waitForFinished(600000) || reference.exitCode() != 0) {
        std::printf("the docxtpl reference failed\n");
        return 1;
    }
    const QString answer = QString::fromUtf8(reference.readAllStandardOutput());
    const double referenceMs = answer.section(QStringLiteral("ms_per_fill:"), 1).trimmed().toDouble();

    DocxDocument ours;
    // The reference's text is read from the .txt file beside its output; ours is joined from
    // paragraph texts with newlines to match that form.
    QFile referenceText(QStringLiteral(".doc/reference.docx.txt"));
    if (!ours.open(output) || !referenceText.open(QIODevice::ReadOnly)) {
        std::printf("cannot read the outputs\n");
        return 1;
    }
    const QString oursText = ours.paragraphTexts().join(QLatin1Char('\n'));
    const QString theirText = QString::fromUtf8(referenceText.readAll());
    // Our text must also hold value(tokens), the last value, so a result cut short cannot pass,
    // and no "[" may remain from a token left unreplaced.
    const bool same = oursText == theirText && oursText.contains(value(tokens)) && !oursText.contains(QLatin1Char('['));
    std::printf("fills: %d, tokens: %d\n", fills, tokens);
    std::printf("ours (DocxWord + WordFiller): %.3f ms per fill\n", oursMs);
    std::printf("reference (python3-docxtpl): %.3f ms per fill\n", referenceMs);
    std::printf("same text: %s\n", same ? "yes" : "NO");
    if (!same || referenceMs <= 0)
        return 1;
    std::printf("ratio: %.2f\n", oursMs / referenceMs);
    // The picture case runs only after the text case has passed, and its failure also makes the
    // exit code 1.
    return picturesCase(pictures) ? 0 : 1;
}

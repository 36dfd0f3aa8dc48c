// Filling an HTML template: read, decode, fill, encode and write, beside a
// single-pass Python script doing the same work by the same rules (the
// function results handed to it as a table), on the same template in the
// same run. Their pages must be the same bytes.
//
// usage: bench_html [template bytes, default 1000000]
#include "HtmlTemplateFill.h"
#include "TextFunc.h"
#include "Translator.h"
#include "htmlEscape.h"
#include "templateFunctions.h"
#include "benchNumbers.h"

#include <QCoreApplication>
#include <QDate>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTextCodec>

#include <cstdio>
#include <malloc.h>

namespace {

const QString encoding = QStringLiteral("windows-1251");
const QString dateFormat = QStringLiteral("dd.MM.yyyy");
constexpr int distinctFields = 1000;

struct Work
{
    TemplateContext context;
    QJsonObject results; // call text with its argument filled -> result
};

QString fieldToken(int i)
{
    return QStringLiteral("[Invoice.F%1]").arg(i);
}

// Fields 0-299 numbers, 300-599 dates, the rest texts with markup
// characters and characters the encoding lacks.
Work makeWork(const Translator &translator)
{
    Work work;
    TemplateContext &context = work.context;
    context.translator = &translator;
    context.dateFormat = dateFormat;
    context.exportEncoding = encoding;
    // A fixed seed makes every run produce the same field values, so both templates and the Python
    // tables are reproducible.
    QRandomGenerator random(20120305);
    for (int i = 0; i < distinctFields; ++i) {
        QString value;
        // A number is an integer part below 1,000,000 and a two-digit, zero-padded fraction:
        // drawing 123456 and then 5 gives "123456.05". Dates are 2000-01-01 plus up to 8,999 days,
        // written as dd.MM.yyyy.
        if (i < 300)
            value = QStringLiteral("%1.%2").arg(random.bounded(1000000)).arg(random.bounded(100), 2, 10, QLatin1Char('0'));
        else if (i < 600)
            value = QDate(2000, 1, 1).addDays(random.bounded(9000)).toString(dateFormat);
        else
            value = htmlEscape(QStringLiteral("Товар %1 <b> & \"Ltd\" € 中").arg(i));
        // Values are keyed by the whole bracketed token, exactly as it appears in the template.
        context.values.insert(fieldToken(i), value);
    }
    // Ten constants, Const0 to Const9, are keyed without brackets, while the template writes them
    // as "[Const3]".
    for (int i = 0; i < 10; ++i)
        context.constants.insert(QStringLiteral("Const%1").arg(i), QStringLiteral("Константа %1").arg(i));
    return work;
}

// The template: paragraphs of words, field tokens, constants and calls, about
// size bytes in the encoding, one token per 100 bytes, one call per 1,000.
QString makeTemplate(qint64 size, Work &work, const TextFunc &words)
{
    static const char *const wordList[] = {"invoice", "счёт", "amount", "сумма", "customer", "покупатель",
                                           "delivery", "доставка", "total", "итого"};
    // The seed is fixed and differs from the one in makeWork. Both templates are built from this
    // same random sequence.
    QRandomGenerator random(5032012);
    // There is at least one token. A template of 1,000,000 bytes gets 10,000 tokens.
    const qint64 tokens = qMax<qint64>(1, size / 100);
    QString page = QStringLiteral("<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>Счёт [Invoice.F600]"
                                  "</title></head>\n<body>\n");
    page.reserve(size + 1024);
    // This evaluates to 82 characters of words before each token.
    const qint64 fillerPerToken = qMax<qint64>(10, 100 - 18);
    for (qint64 t = 0; t < tokens; ++t) {
        // A new paragraph starts every eight tokens. Only the first one opens without first
        // closing the previous one.
        if (t % 8 == 0)
            page += t == 0 ? QStringLiteral("<p>") : QStringLiteral("</p>\n<p>");
        // The target is counted in QChars, not bytes. Words are added until it is reached, so the
        // filler can overshoot by up to one word.
        const qint64 target = page.size() + fillerPerToken;
        while (page.size() < target) {
            page += QString::fromUtf8(wordList[random.bounded(10)]);
            page += QLatin1Char(' ');
        }
        // This holds for t = 5, 15, 25 and so on, giving one call per ten tokens. The kind cycles
        // through (t / 10) % 6: t = 5 gives kind 0, t = 15 gives kind 1, and t = 55 gives kind 5.
        if (t % 10 == 5) {
            // A call, with a field or a literal as its argument.
            const int kind = int((t / 10) % 6);
            QString call, result;
            // The page holds the call on a field token. The table key holds the same call with the
            // field's value filled in, such as "Inwords(123456.05)". Its escaped result is what
            // the Python reference substitutes.
            if (kind == 0 || kind == 1) {
                const int f = random.bounded(300);
                const QString value = work.context.values.value(fieldToken(f));
                const QString name = kind == 0 ? QStringLiteral("Inwords") : QStringLiteral("Groups");
                page += name + QLatin1Char('(') + fieldToken(f) + QLatin1Char(')');
                call = name + QLatin1Char('(') + value + QLatin1Char(')');
                result = htmlEscape(words.numberToWords(kind == 0 ? TextFunc::wmWords : TextFunc::wmGroups, value,
                                                        kind == 0));
            } else if (kind == 2) {
                // A literal argument is written to the page exactly as the key, with the lowercase
                // name.
                const QString number = QString::number(random.bounded(100000));
                call = QStringLiteral("inwords(") + number + QLatin1Char(')');
                page += call;
                result = htmlEscape(words.numberToWords(TextFunc::wmWords, number, false));
            } else if (kind == 3) {
                // Only text fields 600 to 999 are used here. Their values are already escaped in
                // makeWork, and the result is not escaped again.
                const int f = 600 + random.bounded(400);
                const QString value = work.context.values.value(fieldToken(f));
                page += QStringLiteral("Lower(") + fieldToken(f) + QLatin1Char(')');
                call = QStringLiteral("Lower(") + value + QLatin1Char(')');
                result = lowerFirst(value);
            } else if (kind == 4) {
                // Only date fields 300 to 599 are used here.
                const int f = 300 + random.bounded(300);
                const QString value = work.context.values.value(fieldToken(f));
                page += QStringLiteral("LongDate(") + fieldToken(f) + QLatin1Char(')');
                call = QStringLiteral("LongDate(") + value + QLatin1Char(')');
                result = htmlEscape(words.dateToText(value, dateFormat, false));
            } else {
                // Not a date: stays as written, and so it is not in the table.
                page += QStringLiteral("LongDate(31.02.2012)");
            }
            // Kind 5 leaves the call empty and adds nothing to the table. A call that repeats
            // overwrites its key with the same result.
            if (!call.isEmpty())
                work.results.insert(call, result);
        } else if (t % 50 == 7) {
            page += QStringLiteral("[Const%1]").arg(random.bounded(10));
        } else {
            // Plain tokens cycle through fields 0 to 999 in order.
            page += fieldToken(int(t % distinctFields));
        }
        page += QLatin1Char(' ');
    }
    page += QStringLiteral("</p>\n</body></html>\n");
    return page;
}

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    // This is false when the file cannot be opened or is written short.
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

QByteArray readFile(const QString &path)
{
    QFile file(path);
    // A failed open yields an empty array, which cannot be told apart from an empty file.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Times are in nanoseconds. A total of -1 marks a run whose page could not be written.
struct Timing
{
    qint64 total = -1, read = 0, decode = 0, fill = 0, encode = 0, write = 0;
};

// Ours: the whole way from the template file to the page file.
Timing fillOnce(const QString &templatePath, const QString &pagePath, const TemplateContext &context)
{
    Timing t;
    QElapsedTimer timer;
    timer.start();
    // Each stage records the cumulative elapsed time since start. The subtractions below turn
    // these into per-stage durations.
    const QByteArray bytes = readFile(templatePath);
    t.read = timer.nsecsElapsed();
    const QString text = decodeHtmlTemplate(bytes, context.exportEncoding);
    t.decode = timer.nsecsElapsed();
    const QString filled = fillHtmlText(text, context);
    t.fill = timer.nsecsElapsed();
    const QByteArray page = encodeHtmlPage(filled, context.exportEncoding);
    t.encode = timer.nsecsElapsed();
    // On a failed write the Timing returns with total still -1.
    if (!writeFile(pagePath, page))
        return t;
    t.total = t.write = timer.nsecsElapsed();
    // Subtracting from the last stage backwards uses each earlier cumulative value before it is
    // itself reduced. For example, read at 2 ms and decode at 5 ms cumulative leave decode at 3
    // ms.
    t.write -= t.encode;
    t.encode -= t.fill;
    t.fill -= t.decode;
    t.decode -= t.read;
    return t;
}

Timing bestOf(int rounds, const QString &templatePath, const QString &pagePath, const TemplateContext &context)
{
    // With zero rounds the result keeps total -1 and is treated as a failure.
    Timing best;
    for (int i = 0; i < rounds; ++i) {
        const Timing t = fillOnce(templatePath, pagePath, context);
        // A failed run ends the series at once and is returned as it is.
        if (t.total < 0)
            return t;
        if (best.total < 0 || t.total < best.total)
            best = t;
    }
    return best;
}

}

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    benchPlainNumbers();
    // QLocale-based formatting in this process follows this fixed locale rather than the system's.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    // A size below 10,000, or an argument that does not parse (toLongLong gives 0), becomes 10,000
    // bytes.
    const qint64 size = argc > 1 ? qMax(10000LL, QByteArray(argv[1]).toLongLong()) : 1000000;
    const QString python = QStandardPaths::findExecutable(QStringLiteral("python3"));
    if (python.isEmpty()) {
        std::fprintf(stderr, "python3 not found\n");
        return 1;
    }
    // The temporary directory and every file in it are removed when dir goes out of scope.
    QTemporaryDir dir;
    Translator translator;
    translator.load(QStringLiteral("English"));
    const TextFunc words(&translator);
    Work work = makeWork(translator);
    QTextCodec *codec = QTextCodec::codecForName(encoding.toLatin1());

    const QString bigPath = dir.filePath(QStringLiteral("big.html"));
    const QString smallPath = dir.filePath(QStringLiteral("small.html"));
    // Both calls add to the same work.results. Only the large template and its table are given to
    // the Python reference.
    const QString big = makeTemplate(size, work, words);
    const QString small = makeTemplate(size / 10, work, words);
    if (!writeFile(bigPath, codec->fromUnicode(big)) || !writeFile(smallPath, codec->fromUnicode(small))) {
        std::fprintf(stderr, "cannot write the templates\n");
        return 1;
    }
    // The hashes are copied into JSON objects so the reference can load values, constants and call
    // results from one file.
    QJsonObject values, constants;
    for (auto it = work.context.values.constBegin(); it != work.context.values.constEnd(); ++it)
        values.insert(it.key(), it.value());
    for (auto it = work.context.constants.constBegin(); it != work.context.constants.constEnd(); ++it)
        constants.insert(it.key(), it.value());
    const QString tablesPath = dir.filePath(QStringLiteral("tables.json"));
    writeFile(tablesPath, QJsonDocument(QJsonObject{{QStringLiteral("values"), values},
                                                    {QStringLiteral("constants"), constants},
                                                    {QStringLiteral("results"), work.results}})
                              .toJson(QJsonDocument::Compact));

    // First as a fill in a fresh process meets memory, then with the
    // allocator keeping what is freed: on virtual machines a page touched for
    // the first time costs tens of microseconds, which the second run leaves
    // out (for the reference too).
    double ratio = 0;
    for (const bool keepMemory : {false, true}) {
        if (keepMemory) {
            // The mmap threshold is set to 256 MiB and the trim threshold to 1 GiB. Large buffers
            // then come from the heap and stay there when freed, so later rounds reuse pages
            // already touched.
            mallopt(M_MMAP_THRESHOLD, 256 << 20);
            mallopt(M_TRIM_THRESHOLD, 1024 << 20);
        }
        const int rounds = 5;
        const QString oursPath = dir.filePath(QStringLiteral("ours.html"));
        // Each round overwrites ours.html, so the page read back is the one from the last round.
        const Timing bigRun = bestOf(rounds, bigPath, oursPath, work.context);
        const qint64 bigNs = bigRun.total;
        const QByteArray ours = readFile(oursPath);
        const qint64 smallNs =
            bestOf(rounds, smallPath, dir.filePath(QStringLiteral("ours-small.html")), work.context).total;

        const QString pythonPath = dir.filePath(QStringLiteral("python.html"));
        QProcess process;
        if (keepMemory) {
            QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
            // The reference process gets the same two thresholds through glibc tunables, so both
            // sides run with the same allocator behaviour.
            environment.insert(QStringLiteral("GLIBC_TUNABLES"),
                               QStringLiteral("glibc.malloc.mmap_threshold=%1:glibc.malloc.trim_threshold=%2")
                                   .arg(256 << 20)
                                   .arg(1024 << 20));
            process.setProcessEnvironment(environment);
        }
        // The reference is given the template, the tables, its output path, an encoding name, this
        // codec's name and the round count. It prints its time in milliseconds on standard output.
        process.start(python, {QStringLiteral(VESK_BENCH_DIR "/html_fill_reference.py"), bigPath, tablesPath,
                               pythonPath, QStringLiteral("cp1251"), QString::fromLatin1(codec->name()),
                               QString::number(rounds)});
        // The wait is capped at ten minutes. A timeout or a nonzero exit aborts the benchmark with
        // the reference's error output.
        if (!process.waitForFinished(600000) || process.exitCode() != 0) {
            std::fprintf(stderr, "reference failed: %s\n", process.readAllStandardError().constData());
            return 1;
        }
        // Output that does not parse becomes 0, which the check below rejects.
        const double pythonMs = process.readAllStandardOutput().trimmed().toDouble();
        const QByteArray reference = readFile(pythonPath);
        if (bigNs < 0 || smallNs < 0 || pythonMs <= 0) {
            std::fprintf(stderr, "a run failed\n");
            return 1;
        }

        if (!keepMemory) {
            // The token and call counts printed here come from the formulas size / 100 and size /
            // 1000, not from counting the template.
            std::printf("template: %lld bytes, %lld field tokens (%d distinct), %lld function calls, %s\n",
                        static_cast<long long>(codec->fromUnicode(big).size()), static_cast<long long>(size / 100),
                        distinctFields, static_cast<long long>(size / 1000), qPrintable(encoding));
        }
        std::printf("%s\n", keepMemory ? "allocator keeping freed memory:" : "default allocator:");
        std::printf("  ours (read, decode, fill, encode, write): %.2f ms (%.2f + %.2f + %.2f + %.2f + %.2f)\n",
                    bigNs / 1e6, bigRun.read / 1e6, bigRun.decode / 1e6, bigRun.fill / 1e6, bigRun.encode / 1e6,
                    bigRun.write / 1e6);
        // The scaling factor compares the full template with one a tenth its size. If 40 ms and 5
        // ms are measured, it prints 8.0x.
        std::printf("  ours on the template cut to a tenth: %.2f ms (10x the template costs %.1fx the time)\n",
                    smallNs / 1e6, double(bigNs) / double(smallNs));
        std::printf("  Python single-pass reference: %.2f ms (ours / Python %.2f)\n", pythonMs, bigNs / 1e6 / pythonMs);
        std::printf("  pages byte for byte: %s (%lld bytes)\n", ours == reference ? "equal" : "DIFFERENT",
                    static_cast<long long>(ours.size()));
        // Different pages print DIFFERENT and end the program with status 1.
        if (ours != reference)
            return 1;
        if (!keepMemory)
            ratio = bigNs / 1e6 / pythonMs;
    }
    std::printf("ratio: %.2f\n", ratio);
    return 0;
}

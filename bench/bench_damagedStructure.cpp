// Reading a damaged structure document: one good object followed by N
// unclosed elements (default 50,000), through StructureDocument::readText;
// beside it, one plain QXmlStreamReader pass over the same text.
#include "StructureDocument.h"
#include "benchNumbers.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QXmlStreamReader>
#include <cstdio>
#include <functional>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    benchPlainNumbers();
    // The first argument, when given, sets the count of unclosed elements; QByteArray::toInt gives
    // 0 for text that is not a number, which leaves only the good object.
    const int n = argc > 1 ? QByteArray(argv[1]).toInt() : 50000;
    // Only the O of id 1 is closed, and FF and F inside it, so the text ends with n + 2 elements
    // still open: DB, OO and the n copies of O.
    const QString text = "<DB><OO nid=\"5\"><O id=\"1\" n=\"A\"><FF nid=\"2\"><F id=\"1\" t=\"1\" n=\"x\"/></FF></O>"
                         + QString("<O id=\"7\" n=\"Z\">").repeated(n);

    // Runs the work three times and keeps the fastest run in microseconds; -1 stands for no run
    // yet, so the first run always sets it.
    auto best = [](const std::function<void()> &work) {
        qint64 fastest = -1;
        for (int i = 0; i < 3; ++i) {
            QElapsedTimer t;
            t.start();
            work();
            const qint64 us = t.nsecsElapsed() / 1000;
            if (fastest < 0 || us < fastest)
                fastest = us;
        }
        return fastest;
    };
    qint64 steps = 0;
    const qint64 ours = best([&] {
        StructureDocument doc;
        doc.readText(text, "Detail");
        // Taken on each of the three runs over the same text, so the last run's count is printed.
        steps = doc.parseSteps();
    });
    const qint64 reference = best([&] {
        QXmlStreamReader reader(text);
        while (!reader.atEnd())
            reader.readNext();
    });
    std::printf("unclosed elements: %d\n", n);
    std::printf("readText: %lld us (%lld reader steps)\n", (long long)ours, (long long)steps);
    std::printf("reference, one stream reader pass: %lld us\n", (long long)reference);
    // Above 1, readText took longer than one bare reader pass; 0 is printed when the reference
    // measured under a microsecond.
    std::printf("ratio: %.2f\n", reference > 0 ? double(ours) / double(reference) : 0.0);
    return 0;
}

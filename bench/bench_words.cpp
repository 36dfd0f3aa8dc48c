// Money amounts in Russian words: our word engine beside ICU's Russian
// spellout rules, on the same 100,000 random amounts in the same run.
#include "TextFunc.h"
#include "Translator.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLocale>
#include <QRandomGenerator>

#include <cstdio>
#include <vector>

#include <unicode/locid.h>
#include <unicode/rbnf.h>
#include <unicode/unistr.h>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
    Translator translator;
    translator.load(QStringLiteral("Russian"));
    const TextFunc words(&translator);

    UErrorCode status = U_ZERO_ERROR;
    icu::RuleBasedNumberFormat icu(icu::URBNF_SPELLOUT, icu::Locale("ru"), status);
    if (U_FAILURE(status)) {
        std::fprintf(stderr, "ICU spellout for ru unavailable\n");
        return 1;
    }

    // Every magnitude from units to hundreds of billions, with kopecks.
    const int count = 100000;
    QRandomGenerator random(20120305);
    std::vector<qint64> roubles(count);
    std::vector<int> kopecks(count);
    std::vector<QString> texts(count);
    const QString point = QLocale().decimalPoint();
    for (int i = 0; i < count; ++i) {
        qint64 limit = 10;
        for (int digits = random.bounded(1, 13); digits > 1; --digits)
            limit *= 10;
        roubles[i] = random.bounded(limit);
        kopecks[i] = random.bounded(100);
        texts[i] = QString::number(roubles[i]) + point + QStringLiteral("%1").arg(kopecks[i], 2, 10, QLatin1Char('0'));
    }

    auto runOurs = [&]() {
        qint64 size = 0;
        for (const QString &text : texts)
            size += words.numberToWords(TextFunc::wmWordsSeniorJunior, text, true).size();
        return size;
    };
    auto runIcu = [&]() {
        qint64 size = 0;
        for (int i = 0; i < count; ++i) {
            icu::UnicodeString whole, part;
            icu.format(int64_t(roubles[i]), whole);
            icu.format(int32_t(kopecks[i]), part);
            size += whole.length() + part.length();
        }
        return size;
    };

    // Best of three runs each, after one warm-up, so a stray pause does
    // not decide the ratio.
    runOurs();
    runIcu();
    qint64 oursNs = -1, icuNs = -1, oursChars = 0, icuChars = 0;
    for (int round = 0; round < 3; ++round) {
        QElapsedTimer timer;
        timer.start();
        oursChars = runOurs();
        const qint64 a = timer.nsecsElapsed();
        timer.restart();
        icuChars = runIcu();
        const qint64 b = timer.nsecsElapsed();
        if (oursNs < 0 || a < oursNs)
            oursNs = a;
        if (icuNs < 0 || b < icuNs)
            icuNs = b;
    }

    std::printf("amounts: %d (Russian, roubles and kopecks)\n", count);
    std::printf("TextFunc::numberToWords: %.1f ms (%lld characters)\n", oursNs / 1e6, static_cast<long long>(oursChars));
    std::printf("ICU ru spellout (roubles and kopecks formatted apart): %.1f ms (%lld characters)\n", icuNs / 1e6,
                static_cast<long long>(icuChars));
    std::printf("ratio: %.2f\n", double(oursNs) / double(icuNs));
    return 0;
}

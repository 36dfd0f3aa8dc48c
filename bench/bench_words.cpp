// Money amounts in words in each language: our word engine beside ICU's
// spellout rules of the same language, on the same 100,000 random amounts in
// the same run.
#include "TextFunc.h"
#include "Translator.h"
#include "benchNumbers.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLocale>
#include <QRandomGenerator>

#include <cstdio>
#include <vector>

#include <unicode/locid.h>
#include <unicode/rbnf.h>
#include <unicode/unistr.h>

// Plain-number benchmarks run first. Then, for each of the four languages, the best time of our
// engine and of ICU are measured on the same amounts, and a ratio is printed per language and
// overall.
int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    benchPlainNumbers();

    // Every magnitude from units to hundreds of billions, with cents.
    const int count = 100000;
    // The fixed seed gives every run the same amounts, and all languages share them.
    QRandomGenerator random(20120305);
    std::vector<qint64> wholes(count);
    std::vector<int> cents(count);
    for (int i = 0; i < count; ++i) {
        qint64 limit = 10;
        // digits falls in 1..12 because the upper bound is exclusive, and limit becomes 10^digits.
        // For example, digits 3 gives limit 1000 and a whole from 0 to 999. The largest limit,
        // 10^12, keeps amounts below a trillion.
        for (int digits = random.bounded(1, 13); digits > 1; --digits)
            limit *= 10;
        wholes[i] = random.bounded(limit);
        cents[i] = random.bounded(100);
    }

    struct Language
    {
        const char *name;
        QLocale locale;
        const char *icu;
    };
    const Language languages[] = {{"Russian", QLocale(QLocale::Russian, QLocale::Russia), "ru"},
                                  {"German", QLocale(QLocale::German, QLocale::Germany), "de"},
                                  {"English", QLocale(QLocale::English, QLocale::UnitedStates), "en"},
                                  {"Ukrainian", QLocale(QLocale::Ukrainian, QLocale::Ukraine), "uk"}};
    std::printf("amounts: %d per language (whole units and cents)\n", count);
    qint64 oursTotal = 0, icuTotal = 0;
    for (const Language &language : languages) {
        QLocale::setDefault(language.locale);
        Translator translator;
        translator.load(QString::fromLatin1(language.name));
        const TextFunc words(&translator);
        UErrorCode status = U_ZERO_ERROR;
        // If ICU has no spellout rules for the language, the whole benchmark stops with exit code
        // 1.
        icu::RuleBasedNumberFormat icu(icu::URBNF_SPELLOUT, icu::Locale(language.icu), status);
        if (U_FAILURE(status)) {
            std::fprintf(stderr, "ICU spellout for %s unavailable\n", language.icu);
            return 1;
        }
        std::vector<QString> texts(count);
        const QString point = QLocale().decimalPoint();
        for (int i = 0; i < count; ++i)
            texts[i] = QString::number(wholes[i]) + point + QStringLiteral("%1").arg(cents[i], 2, 10, QLatin1Char('0'));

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
                // ICU spells out the whole part and the cents as two separate plain numbers.
                icu.format(int64_t(wholes[i]), whole);
                icu.format(int32_t(cents[i]), part);
                size += whole.length() + part.length();
            }
            return size;
        };

        // Best of three runs each, after one warm-up, so a stray pause does
        // not decide the ratio.
        runOurs();
        // The results of both warm-up runs are discarded.
        runIcu();
        // -1 means no time has been recorded yet. The character counts come from the last round.
        qint64 oursNs = -1, icuNs = -1, oursChars = 0, icuChars = 0;
        for (int round = 0; round < 3; ++round) {
            QElapsedTimer timer;
            timer.start();
            oursChars = runOurs();
            const qint64 a = timer.nsecsElapsed();
            timer.restart();
            icuChars = runIcu();
            const qint64 b = timer.nsecsElapsed();
            // Only the fastest of the three rounds is kept for each engine.
            if (oursNs < 0 || a < oursNs)
                oursNs = a;
            if (icuNs < 0 || b < icuNs)
                icuNs = b;
        }
        oursTotal += oursNs;
        icuTotal += icuNs;
        // The last figure is our time divided by ICU's, so a value above 1 means ours is slower.
        std::printf("%s: TextFunc::numberToWords %.1f ms (%lld characters), ICU %s spellout (whole and cents "
                    "formatted apart) %.1f ms (%lld characters), %.2f\n",
                    language.name, oursNs / 1e6, static_cast<long long>(oursChars), language.icu, icuNs / 1e6,
                    static_cast<long long>(icuChars), double(oursNs) / double(icuNs));
    }
    // The overall ratio divides the sums of best times, so languages with longer times weigh more.
    std::printf("ratio: %.2f\n", double(oursTotal) / double(icuTotal));
    return 0;
}

/*
 * Checks that TextFunc spells numbers, money amounts, dates and month names as each language's
 * translation table dictates. initTestCase loads one Translator per language and builds a TextFunc
 * over each; the two maps keep both alive for the whole run, and the test slots look them up by
 * language name. Each data slot feeds rows to the slot of the same name through QtTest's
 * data-driven mechanism. Number inputs are parsed with the decimal point of the default locale, so
 * the number checks pin it with LocaleScope first. Expected texts come from hand-checked tables,
 * from ICU's rule-based spellout, and from literal rows.
 */
#include "TestEnv.h"
#include "TextFunc.h"
#include "Translator.h"

#include <QRandomGenerator>
#include <QRegularExpression>

#include <map>
#include <memory>

#include <unicode/locid.h>
#include <unicode/rbnf.h>
#include <unicode/unistr.h>

namespace {

// Words a native speaker checked, for the numbers whose grammar differs:
// plural classes, feminine thousands, masculine millions, the currencies.
struct LanguageRow
{
    // Language name as used for both maps and the locale helpers, for example "Russian".
    const char *language;
    // Integer part, spelled once as wmWords and once as wmWordsFeminine, and then used as the
    // senior unit of the money amount.
    qint64 number;
    // Two-digit fraction appended after the locale's decimal point to build the money amount, so
    // "05" means five junior units, not fifty.
    const char *kopecks;
    // Expected wmWords text for number.
    const char *plain;
    // Expected wmWordsFeminine text; it differs from plain only where a word has a feminine form,
    // as with 1, 2, 21, 22, 101 and 1001 in Russian and Ukrainian.
    const char *feminine;
    // Expected wmWordsSeniorJunior text for number plus kopecks, with the currency words in the
    // case the preceding number requires.
    const char *money;
};

// The same 25 numbers appear for each of the three languages. The fractions cycle through 00, 01,
// 02, 05, 21, 99, so every plural class of the junior unit meets several classes of the senior
// unit. The rows also seed the ICU comparison below.
const LanguageRow languageRows[] = {
    {"Russian", 0, "00", "ноль", "ноль", "ноль рублей ноль копеек"},
    {"Russian", 1, "01", "один", "одна", "один рубль одна копейка"},
    {"Russian", 2, "02", "два", "две", "два рубля две копейки"},
    {"Russian", 4, "05", "четыре", "четыре", "четыре рубля пять копеек"},
    {"Russian", 5, "21", "пять", "пять", "пять рублей двадцать одна копейка"},
    {"Russian", 11, "99", "одиннадцать", "одиннадцать", "одиннадцать рублей девяносто девять копеек"},
    {"Russian", 12, "00", "двенадцать", "двенадцать", "двенадцать рублей ноль копеек"},
    {"Russian", 14, "01", "четырнадцать", "четырнадцать", "четырнадцать рублей одна копейка"},
    {"Russian", 19, "02", "девятнадцать", "девятнадцать", "девятнадцать рублей две копейки"},
    {"Russian", 21, "05", "двадцать один", "двадцать одна", "двадцать один рубль пять копеек"},
    {"Russian", 22, "21", "двадцать два", "двадцать две", "двадцать два рубля двадцать одна копейка"},
    {"Russian", 25, "99", "двадцать пять", "двадцать пять", "двадцать пять рублей девяносто девять копеек"},
    {"Russian", 101, "00", "сто один", "сто одна", "сто один рубль ноль копеек"},
    {"Russian", 111, "01", "сто одиннадцать", "сто одиннадцать", "сто одиннадцать рублей одна копейка"},
    {"Russian", 1000, "02", "одна тысяча", "одна тысяча", "одна тысяча рублей две копейки"},
    {"Russian", 1001, "05", "одна тысяча один", "одна тысяча одна", "одна тысяча один рубль пять копеек"},
    {"Russian", 2000, "21", "две тысячи", "две тысячи", "две тысячи рублей двадцать одна копейка"},
    {"Russian", 5000, "99", "пять тысяч", "пять тысяч", "пять тысяч рублей девяносто девять копеек"},
    {"Russian", 11000, "00", "одиннадцать тысяч", "одиннадцать тысяч", "одиннадцать тысяч рублей ноль копеек"},
    {"Russian", 21000, "01", "двадцать одна тысяча", "двадцать одна тысяча", "двадцать одна тысяча рублей одна копейка"},
    {"Russian", 22000, "02", "двадцать две тысячи", "двадцать две тысячи", "двадцать две тысячи рублей две копейки"},
    {"Russian", 1000000, "05", "один миллион", "один миллион", "один миллион рублей пять копеек"},
    {"Russian", 2000000, "21", "два миллиона", "два миллиона", "два миллиона рублей двадцать одна копейка"},
    {"Russian", 5000000, "99", "пять миллионов", "пять миллионов", "пять миллионов рублей девяносто девять копеек"},
    {"Russian", 1234567, "00", "один миллион двести тридцать четыре тысячи пятьсот шестьдесят семь", "один миллион двести тридцать четыре тысячи пятьсот шестьдесят семь", "один миллион двести тридцать четыре тысячи пятьсот шестьдесят семь рублей ноль копеек"},
    {"Ukrainian", 0, "00", "нуль", "нуль", "нуль гривень нуль копійок"},
    {"Ukrainian", 1, "01", "один", "одна", "одна гривня одна копійка"},
    {"Ukrainian", 2, "02", "два", "дві", "дві гривні дві копійки"},
    {"Ukrainian", 4, "05", "чотири", "чотири", "чотири гривні п'ять копійок"},
    {"Ukrainian", 5, "21", "п'ять", "п'ять", "п'ять гривень двадцять одна копійка"},
    {"Ukrainian", 11, "99", "одинадцять", "одинадцять", "одинадцять гривень дев'яносто дев'ять копійок"},
    {"Ukrainian", 12, "00", "дванадцять", "дванадцять", "дванадцять гривень нуль копійок"},
    {"Ukrainian", 14, "01", "чотирнадцять", "чотирнадцять", "чотирнадцять гривень одна копійка"},
    {"Ukrainian", 19, "02", "дев'ятнадцять", "дев'ятнадцять", "дев'ятнадцять гривень дві копійки"},
    {"Ukrainian", 21, "05", "двадцять один", "двадцять одна", "двадцять одна гривня п'ять копійок"},
    {"Ukrainian", 22, "21", "двадцять два", "двадцять дві", "двадцять дві гривні двадцять одна копійка"},
    {"Ukrainian", 25, "99", "двадцять п'ять", "двадцять п'ять", "двадцять п'ять гривень дев'яносто дев'ять копійок"},
    {"Ukrainian", 101, "00", "сто один", "сто одна", "сто одна гривня нуль копійок"},
    {"Ukrainian", 111, "01", "сто одинадцять", "сто одинадцять", "сто одинадцять гривень одна копійка"},
    {"Ukrainian", 1000, "02", "одна тисяча", "одна тисяча", "одна тисяча гривень дві копійки"},
    {"Ukrainian", 1001, "05", "одна тисяча один", "одна тисяча одна", "одна тисяча одна гривня п'ять копійок"},
    {"Ukrainian", 2000, "21", "дві тисячі", "дві тисячі", "дві тисячі гривень двадцять одна копійка"},
    {"Ukrainian", 5000, "99", "п'ять тисяч", "п'ять тисяч", "п'ять тисяч гривень дев'яносто дев'ять копійок"},
    {"Ukrainian", 11000, "00", "одинадцять тисяч", "одинадцять тисяч", "одинадцять тисяч гривень нуль копійок"},
    {"Ukrainian", 21000, "01", "двадцять одна тисяча", "двадцять одна тисяча", "двадцять одна тисяча гривень одна копійка"},
    {"Ukrainian", 22000, "02", "двадцять дві тисячі", "двадцять дві тисячі", "двадцять дві тисячі гривень дві копійки"},
    {"Ukrainian", 1000000, "05", "один мільйон", "один мільйон", "один мільйон гривень п'ять копійок"},
    {"Ukrainian", 2000000, "21", "два мільйони", "два мільйони", "два мільйони гривень двадцять одна копійка"},
    {"Ukrainian", 5000000, "99", "п'ять мільйонів", "п'ять мільйонів", "п'ять мільйонів гривень дев'яносто дев'ять копійок"},
    {"Ukrainian", 1234567, "00", "один мільйон двісті тридцять чотири тисячі п'ятсот шістдесят сім", "один мільйон двісті тридцять чотири тисячі п'ятсот шістдесят сім", "один мільйон двісті тридцять чотири тисячі п'ятсот шістдесят сім гривень нуль копійок"},
    {"German", 0, "00", "null", "null", "null Euro null Cent"},
    {"German", 1, "01", "eins", "eins", "ein Euro ein Cent"},
    {"German", 2, "02", "zwei", "zwei", "zwei Euro zwei Cent"},
    {"German", 4, "05", "vier", "vier", "vier Euro fünf Cent"},
    {"German", 5, "21", "fünf", "fünf", "fünf Euro einundzwanzig Cent"},
    {"German", 11, "99", "elf", "elf", "elf Euro neunundneunzig Cent"},
    {"German", 12, "00", "zwölf", "zwölf", "zwölf Euro null Cent"},
    {"German", 14, "01", "vierzehn", "vierzehn", "vierzehn Euro ein Cent"},
    {"German", 19, "02", "neunzehn", "neunzehn", "neunzehn Euro zwei Cent"},
    {"German", 21, "05", "einundzwanzig", "einundzwanzig", "einundzwanzig Euro fünf Cent"},
    {"German", 22, "21", "zweiundzwanzig", "zweiundzwanzig", "zweiundzwanzig Euro einundzwanzig Cent"},
    {"German", 25, "99", "fünfundzwanzig", "fünfundzwanzig", "fünfundzwanzig Euro neunundneunzig Cent"},
    {"German", 101, "00", "einhunderteins", "einhunderteins", "einhundertein Euro null Cent"},
    {"German", 111, "01", "einhundertelf", "einhundertelf", "einhundertelf Euro ein Cent"},
    {"German", 1000, "02", "eintausend", "eintausend", "eintausend Euro zwei Cent"},
    {"German", 1001, "05", "eintausendeins", "eintausendeins", "eintausendein Euro fünf Cent"},
    {"German", 2000, "21", "zweitausend", "zweitausend", "zweitausend Euro einundzwanzig Cent"},
    {"German", 5000, "99", "fünftausend", "fünftausend", "fünftausend Euro neunundneunzig Cent"},
    {"German", 11000, "00", "elftausend", "elftausend", "elftausend Euro null Cent"},
    {"German", 21000, "01", "einundzwanzigtausend", "einundzwanzigtausend", "einundzwanzigtausend Euro ein Cent"},
    {"German", 22000, "02", "zweiundzwanzigtausend", "zweiundzwanzigtausend", "zweiundzwanzigtausend Euro zwei Cent"},
    {"German", 1000000, "05", "eine Million", "eine Million", "eine Million Euro fünf Cent"},
    {"German", 2000000, "21", "zwei Millionen", "zwei Millionen", "zwei Millionen Euro einundzwanzig Cent"},
    {"German", 5000000, "99", "fünf Millionen", "fünf Millionen", "fünf Millionen Euro neunundneunzig Cent"},
    {"German", 1234567, "00", "eine Million zweihundertvierunddreißigtausendfünfhundertsiebenundsechzig", "eine Million zweihundertvierunddreißigtausendfünfhundertsiebenundsechzig", "eine Million zweihundertvierunddreißigtausendfünfhundertsiebenundsechzig Euro null Cent"},
};

// Maps a table language to the Qt locale name that LocaleScope installs, so amounts are written
// with that country's decimal point.
const char *localeFor(const QString &language)
{
    if (language == QLatin1String("Russian"))
        return "ru_RU";
    if (language == QLatin1String("Ukrainian"))
        return "uk_UA";
    if (language == QLatin1String("German"))
        return "de_DE";
    // Any other name, English included, gets the US locale, whose decimal point is ".".
    return "en_US";
}

// Pins the default locale for one check: the decimal point of the amounts
// follows it.
class LocaleScope
{
public:
    // Takes a Qt locale name such as "de_DE". The previous default is copied before it is
    // replaced.
    explicit LocaleScope(const QString &name)
        : saved(QLocale())
    {
        // QLocale() constructed afterwards anywhere in the process, including inside TextFunc, now
        // reports this locale.
        QLocale::setDefault(QLocale(name));
    }
    // Runs even when a QCOMPARE fails and returns early from the test slot, so one failing row
    // cannot leak its locale into the rows after it.
    ~LocaleScope() { QLocale::setDefault(saved); }

private:
    // Default locale as it was when the scope was entered.
    QLocale saved;
};

// ICU writes German compounds with soft hyphens between their parts, and
// inflects the "ein" of 101 ... 901 before "Millionen" and "Milliarden"
// ("dreihunderteine Millionen", where standard German keeps "dreihundertein");
// it writes the Ukrainian apostrophe as the modifier letter. The tables write
// one word, "ein" and "'".
QString normalisedIcu(const icu::UnicodeString &text, const QString &language)
{
    // ICU keeps text as UTF-16 code units, so the buffer is copied code unit for code unit;
    // length() counts units, not characters.
    QString s = QString::fromUtf16(reinterpret_cast<const char16_t *>(text.getBuffer()), text.length());
    // U+00AD is the soft hyphen. Removing it turns ICU's hyphenated German compound into the
    // single word the tables hold.
    s.remove(QChar(0x00AD));
    if (language == QLatin1String("German")) {
        // Static so the pattern is compiled once across all numbers. "Milli" is captured so one
        // rule covers both "Millionen" and "Milliarden".
        static const QRegularExpression inflected(QStringLiteral("hunderteine (Milli)"));
        // Example: "dreihunderteine Millionen" becomes "dreihundertein Millionen". The capture
        // group puts the unit word back unchanged.
        s.replace(inflected, QStringLiteral("hundertein \\1"));
    }
    // Runs for every language, not only Ukrainian. Both U+02BC and U+2019 become the ASCII
    // apostrophe that the Ukrainian table uses; text without them is unchanged.
    s.replace(QChar(0x02BC), QLatin1Char('\''));
    s.replace(QChar(0x2019), QLatin1Char('\''));
    return s;
}

// Gives ICU a bare language code, where localeFor gives Qt a full locale name.
const char *icuLocale(const QString &language)
{
    if (language == QLatin1String("Russian"))
        return "ru";
    if (language == QLatin1String("Ukrainian"))
        return "uk";
    if (language == QLatin1String("German"))
        return "de";
    // Unknown languages are compared against ICU's English spellout.
    return "en";
}

}

// The test class owns the translators and their TextFunc engines, so every slot reads prebuilt
// objects instead of loading tables row by row.
class tst_textFunc : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // QtTest runs this once before any other slot. If it fails, no test slot runs.
    void initTestCase();
    // Each *_data slot runs before its test slot of the same name, and that slot then runs once
    // per added row, reading the columns with QFETCH.
    void english_data();
    void english();
    void languages_data();
    void languages();
    void comparedWithIcu_data();
    void comparedWithIcu();
    void otherModes_data();
    void otherModes();
    void groups_data();
    void groups();
    void dates_data();
    void dates();
    void longDates_data();
    void longDates();
    void yearsWithoutWords();
    void monthNames_data();
    void monthNames();
    void functionPrefixes_data();
    void functionPrefixes();
    void missingTable();

private:
    // std::map::at throws for a language that initTestCase did not load, instead of inserting an
    // empty entry.
    const Translator *translator(const QString &language) const { return translators.at(language).get(); }
    // Returns a reference to the engine built over the translator of the same language.
    const TextFunc &words(const QString &language) const { return *engines.at(language); }

    // Owns each Translator. The TextFunc in engines holds only a raw pointer to it.
    std::map<QString, std::unique_ptr<Translator>> translators;
    // Declared after translators, so it is destroyed first, and no engine outlives the translator
    // it points to.
    std::map<QString, std::unique_ptr<TextFunc>> engines;
};

void tst_textFunc::initTestCase()
{
    // Exactly these four languages are loaded. Every language named in a data row must be one of
    // them, or translator() and words() throw.
    for (const char *name : {"English", "German", "Russian", "Ukrainian"}) {
        auto t = std::make_unique<Translator>();
        t->load(QLatin1String(name));
        // An empty table means the language file was not found or not read. The name is shown as
        // the failure message.
        QVERIFY2(!t->table.isEmpty(), name);
        // t.get() must be taken here, before the move on the next line leaves t empty.
        engines[QLatin1String(name)] = std::make_unique<TextFunc>(t.get());
        translators[QLatin1String(name)] = std::move(t);
    }
}

void tst_textFunc::english_data()
{
    // Every row here uses the English table; only the locale changes, and it decides how the
    // number text is parsed and grouped.
    QTest::addColumn<QString>("locale");
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("number");
    QTest::addColumn<bool>("capitalize");
    QTest::addColumn<QString>("expected");

    // Each listed mode must yield an empty string for empty input, even with capitalisation
    // requested.
    const int modes[] = {0, 1, 2, 3, 4, 6};
    for (int mode : modes)
        QTest::addRow("empty text, mode %d", mode) << "en_US" << mode << "" << true << "";
    // In this mode the cents stay as two digits with a trailing period, as the rows below show.
    QTest::newRow("1000 mode 1") << "en_US" << 1 << "1000" << false << "one thousand dollars 00 cents.";
    // Under de_DE "," is the decimal point. The single fraction digit 5 is read as 50 cents, not
    // 5.
    QTest::newRow("1000000,5 mode 2") << "de_DE" << 2 << "1000000,5" << false << "one million dollars fifty cents";
    // The fraction is cut, not rounded: "345" keeps "34", so the text has 34 cents, not 35.
    QTest::newRow("12,345 mode 3 cuts") << "de_DE" << 3 << "12,345" << false << "$ 12 34 cents";
    QTest::newRow("3,5 mode 1") << "de_DE" << 1 << "3,5" << false << "three dollars 50 cents.";
    QTest::newRow("-17 mode 0 capitalized") << "en_US" << 0 << "-17" << true << "Minus seventeen";
    // The digits-and-cents mode keeps the minus sign in front of the digits.
    QTest::newRow("-17 mode 3") << "en_US" << 3 << "-17" << false << "$ -17 00 cents";
    QTest::newRow("1234,56 mode 4") << "de_DE" << 4 << "1234,56" << false << "1.234,56";
    QTest::newRow("1234 mode 4") << "de_DE" << 4 << "1234" << false << "1.234";
    QTest::newRow("1234.5 mode 4 en") << "en_US" << 4 << "1234.5" << false << "1,234.5";
    // Text that does not parse as a number is reported as 0 in the grouped-digits mode.
    QTest::newRow("not a number mode 4") << "en_US" << 4 << "abc" << false << "0";
    QTest::newRow("21000 mode 0") << "en_US" << 0 << "21000" << false << "twenty-one thousand";
    QTest::newRow("21 mode 6") << "en_US" << 6 << "21" << true << "Twenty-one";
    QTest::newRow("0.01 mode 2") << "en_US" << 2 << "0.01" << false << "zero dollars one cent";
    QTest::newRow("1.11 mode 2") << "en_US" << 2 << "1.11" << true << "One dollar eleven cents";
    QTest::newRow("2 mode 2") << "en_US" << 2 << "2" << false << "two dollars zero cents";
    // Groups take the locale's separator. The fraction ".8" is padded to 80 cents.
    QTest::newRow("mode 3 groups") << "en_US" << 3 << "1234567.8" << false << "$ 1,234,567 80 cents";
    QTest::newRow("2147483647") << "en_US" << 0 << "2147483647" << false
                                << "two billion one hundred forty-seven million four hundred eighty-three thousand "
                                   "six hundred forty-seven";
    // No "and" joins the groups, and empty groups (the zero millions and thousands) are left out
    // entirely.
    QTest::newRow("one billion and one") << "en_US" << 0 << "1000000001" << false << "one billion one";
    // The integer part is read as 64 bits: past 32 bits it is still spelled.
    QTest::newRow("2147483648 spelled") << "en_US" << 0 << "2147483648" << false
                                        << "two billion one hundred forty-seven million four hundred eighty-three "
                                           "thousand six hundred forty-eight";
    // The highest amount still spelled in words. One unit more switches the integer part to
    // digits, as the next rows show.
    QTest::newRow("largest spelled") << "en_US" << 2 << "999999999999.99" << false
                                     << "nine hundred ninety-nine billion nine hundred ninety-nine million nine "
                                        "hundred ninety-nine thousand nine hundred ninety-nine dollars ninety-nine cents";
    // Beyond it the digits stand for the words, never nothing.
    QTest::newRow("10^12 mode 0") << "en_US" << 0 << "1000000000000" << false << "1000000000000";
    QTest::newRow("10^12 mode 2") << "en_US" << 2 << "1000000000000.5" << false
                                  << "1000000000000 dollars fifty cents";
    QTest::newRow("10^12 mode 1 negative") << "en_US" << 1 << "-1000000000001" << true
                                           << "Minus 1000000000001 dollars 00 cents.";
    // A value that does not fit in 64 bits is still passed through as its digits, in every mode
    // tried here.
    QTest::newRow("beyond 64 bits") << "en_US" << 0 << "123456789012345678901234" << false
                                    << "123456789012345678901234";
    QTest::newRow("beyond 64 bits mode 3") << "en_US" << 3 << "123456789012345678901234" << false
                                           << "$ 123456789012345678901234 00 cents";
    // Zero is spelled, and a negative amount above -1 keeps its sign.
    QTest::newRow("0 mode 0") << "en_US" << 0 << "0" << false << "zero";
    QTest::newRow("0 mode 6") << "en_US" << 6 << "0" << true << "Zero";
    // A zero integer part is spelled as "zero", so amounts below one still read as money.
    QTest::newRow("0,50 mode 2") << "de_DE" << 2 << "0,50" << false << "zero dollars fifty cents";
    QTest::newRow("0.5 mode 1") << "en_US" << 1 << "0.5" << false << "zero dollars 50 cents.";
    // The minus sign stays when the integer part is zero but the cents are not.
    QTest::newRow("-0,50 mode 2") << "de_DE" << 2 << "-0,50" << false << "minus zero dollars fifty cents";
    QTest::newRow("-0.50 mode 3") << "en_US" << 3 << "-0.50" << false << "$ -0 50 cents";
    QTest::newRow("-0.5 mode 4") << "en_US" << 4 << "-0.5" << false << "-0.5";
    // English money is singular for exactly one only; a zero amount has no minus.
    QTest::newRow("21.21 mode 2") << "en_US" << 2 << "21.21" << false << "twenty-one dollars twenty-one cents";
    QTest::newRow("101 mode 2") << "en_US" << 2 << "101" << false << "one hundred one dollars zero cents";
    QTest::newRow("1001 mode 1") << "en_US" << 1 << "1001" << false << "one thousand one dollars 00 cents.";
    QTest::newRow("1.01 mode 2") << "en_US" << 2 << "1.01" << false << "one dollar one cent";
    // With both parts zero the sign is dropped in every mode below, including the digits-only mode
    // 4.
    QTest::newRow("-0.00 mode 2") << "en_US" << 2 << "-0.00" << false << "zero dollars zero cents";
    QTest::newRow("-0 mode 1") << "en_US" << 1 << "-0" << false << "zero dollars 00 cents.";
    QTest::newRow("-0.00 mode 0") << "en_US" << 0 << "-0.00" << false << "zero";
    QTest::newRow("-0.00 mode 3") << "en_US" << 3 << "-0.00" << false << "$ 0 00 cents";
    QTest::newRow("-0.00 mode 4") << "en_US" << 4 << "-0.00" << false << "0.00";
    // An unparsable fraction counts as zero cents, while the integer part "7" is still spelled.
    QTest::newRow("fraction not a number") << "en_US" << 2 << "7.x" << false << "seven dollars zero cents";
    QTest::newRow("text counts as 0") << "en_US" << 1 << "abc" << false << "zero dollars 00 cents.";
    // The most negative 64-bit value is out of the spelled range. "minus" is still spelled,
    // followed by the magnitude as digits without its sign.
    QTest::newRow("-9223372036854775808") << "en_US" << 0 << "-9223372036854775808" << false
                                          << "minus 9223372036854775808";
}

void tst_textFunc::english()
{
    QFETCH(QString, locale);
    QFETCH(int, mode);
    QFETCH(QString, number);
    QFETCH(bool, capitalize);
    QFETCH(QString, expected);
    // Installed before the call, because numberToWords reads the decimal and group separators from
    // the default locale.
    const LocaleScope scope(locale);
    // The mode column is an int so it can be printed in row names; it is cast back to the enum
    // here.
    QCOMPARE(words("English").numberToWords(TextFunc::WordsMode(mode), number, capitalize), expected);
}

void tst_textFunc::languages_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<qint64>("number");
    QTest::addColumn<QString>("kopecks");
    QTest::addColumn<QString>("plain");
    QTest::addColumn<QString>("feminine");
    QTest::addColumn<QString>("money");
    // Row names such as "Russian 21,05" keep every language/number pair distinct in the test log.
    for (const LanguageRow &row : languageRows)
        QTest::addRow("%s %lld,%s", row.language, row.number, row.kopecks)
            << QString::fromUtf8(row.language) << row.number << QString::fromUtf8(row.kopecks)
            << QString::fromUtf8(row.plain) << QString::fromUtf8(row.feminine) << QString::fromUtf8(row.money);
}

void tst_textFunc::languages()
{
    QFETCH(QString, language);
    QFETCH(qint64, number);
    QFETCH(QString, kopecks);
    QFETCH(QString, plain);
    QFETCH(QString, feminine);
    QFETCH(QString, money);
    // Each language's own locale supplies the decimal point that the amount is built with below.
    const LocaleScope scope(QLatin1String(localeFor(language)));
    const TextFunc &w = words(language);
    // QString::number writes plain digits with no group separator, which numberToWords parses in
    // any locale.
    const QString digits = QString::number(number);
    QCOMPARE(w.numberToWords(TextFunc::wmWords, digits, false), plain);
    QCOMPARE(w.numberToWords(TextFunc::wmWordsFeminine, digits, false), feminine);
    // Example: 4 and "05" under ru_RU become "4,05", which must read as "четыре рубля пять
    // копеек".
    const QString amount = digits + QLocale().decimalPoint() + kopecks;
    // The same integer part is checked in three modes, so the money text is compared against the
    // plain and feminine forms of the same number.
    QCOMPARE(w.numberToWords(TextFunc::wmWordsSeniorJunior, amount, false), money);
}

void tst_textFunc::comparedWithIcu_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("ruleSet");
    QTest::addColumn<int>("mode");
    const char *languages[] = {"English", "German", "Russian", "Ukrainian"};
    // An empty rule set means ICU's default spellout rule set for the locale.
    for (const char *language : languages)
        QTest::addRow("%s plain", language) << language << "" << int(TextFunc::wmWords);
    // The feminine mode of the Slavic tables is ICU's feminine cardinal.
    QTest::newRow("Russian feminine") << "Russian" << "%spellout-cardinal-feminine" << int(TextFunc::wmWordsFeminine);
    QTest::newRow("Ukrainian feminine") << "Ukrainian" << "%spellout-cardinal-feminine"
                                        << int(TextFunc::wmWordsFeminine);
}

void tst_textFunc::comparedWithIcu()
{
    QFETCH(QString, language);
    QFETCH(QString, ruleSet);
    QFETCH(int, mode);
    UErrorCode status = U_ZERO_ERROR;
    // URBNF_SPELLOUT loads the locale's spellout rules. The status is checked right away because a
    // failed construction leaves the formatter unusable.
    icu::RuleBasedNumberFormat icu(icu::URBNF_SPELLOUT, icu::Locale(icuLocale(language)), status);
    QVERIFY(U_SUCCESS(status));
    // ICU names a rule set with a UnicodeString. The empty name on plain rows is converted too,
    // but never used.
    const icu::UnicodeString icuRuleSet = icu::UnicodeString::fromUTF8(ruleSet.toStdString());

    // The hand-checked numbers, then every magnitude up to the largest
    // spelled amount, from a fixed seed.
    QList<qint64> numbers;
    // Each number repeats across the three languages in the table, so duplicates are skipped and
    // each number is compared only once.
    for (const LanguageRow &row : languageRows)
        if (!numbers.contains(row.number))
            numbers << row.number;
    // Adds round values and the top of the spelled range, which random draws below that range
    // would rarely or never hit, since bounded excludes its limit.
    numbers << 100 << 110 << 120 << 999 << 1000000000 << 2000000000 << 21000000000 << TextFunc::maxSpelled;
    // A fixed seed makes every run draw the same numbers, so an ICU mismatch can be reproduced.
    QRandomGenerator random(20120305);
    qint64 limit = 10;
    // The limit grows tenfold after every 100 draws: draws 0 to 99 fall below 10, draws 100 to 199
    // below 100, and so on. This spreads the 1200 draws evenly over the magnitudes instead of
    // clustering them near the top.
    for (int i = 0; i < 1200; ++i) {
        numbers << random.bounded(limit);
        // The cap keeps the limit within the range TextFunc still spells in words.
        if (i % 100 == 99)
            limit = std::min(limit * 10, TextFunc::maxSpelled);
    }
    const TextFunc &w = words(language);
    for (qint64 n : numbers) {
        icu::UnicodeString out;
        // The plain rows use ICU's default rule set; the feminine rows name their rule set
        // explicitly.
        if (ruleSet.isEmpty())
            icu.format(int64_t(n), out);
        else
            {
            icu::FieldPosition position;
            // This overload reports errors through status, which is checked right after, together
            // with the default-set branch.
            icu.format(int64_t(n), icuRuleSet, out, position, status);
        }
        QVERIFY(U_SUCCESS(status));
        // TextFunc's default output is compared without capitalisation, matching ICU's lowercase
        // spellout.
        const QString ours = w.numberToWords(TextFunc::WordsMode(mode), QString::number(n), false);
        // ICU's text is normalised before the comparison, and the same normalised text is shown in
        // the failure message, next to the number and TextFunc's output.
        QVERIFY2(ours == normalisedIcu(out, language),
                 qPrintable(QStringLiteral("%1: ours \"%2\", ICU \"%3\"").arg(n).arg(ours, normalisedIcu(out, language))));
    }
}

void tst_textFunc::otherModes_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("number");
    QTest::addColumn<bool>("capitalize");
    QTest::addColumn<QString>("expected");
    // The grouped-words-plus-digit-cents mode for each table. Note that Russian and Ukrainian
    // abbreviate the junior unit as "коп.", while German keeps "Cent" with no period.
    QTest::newRow("ru mode 1") << "Russian" << 1 << "1001,5" << true << "Одна тысяча один рубль 50 коп.";
    QTest::newRow("ru mode 1 zero") << "Russian" << 1 << "0" << false << "ноль рублей 00 коп.";
    QTest::newRow("ru mode 2 minus") << "Russian" << 2 << "-0,5" << true << "Минус ноль рублей пятьдесят копеек";
    // As in English, a zero amount loses its minus sign in the Slavic and German tables too.
    QTest::newRow("ru mode 2 zero amount") << "Russian" << 2 << "-0,00" << false << "ноль рублей ноль копеек";
    QTest::newRow("de mode 2 zero amount") << "German" << 2 << "-0,00" << false << "null Euro null Cent";
    QTest::newRow("ru mode 2 eleven") << "Russian" << 2 << "111,11" << false
                                      << "сто одиннадцать рублей одиннадцать копеек";
    // The Russian locale groups with U+00A0, a no-break space. The fraction 891 is cut to 89
    // kopecks.
    QTest::newRow("ru mode 3") << "Russian" << 3 << "1234567,891" << false
                               << QString::fromUtf8("1\u00a0234\u00a0567 руб. 89 коп.");
    QTest::newRow("ru billions") << "Russian" << 0 << "21000000002" << false << "двадцать один миллиард два";
    // The unit still agrees with the number when digits stand for the words: the last digit 2
    // selects "рубля".
    QTest::newRow("ru beyond") << "Russian" << 2 << "1000000000002,01" << false
                               << "1000000000002 рубля одна копейка";
    QTest::newRow("uk mode 1") << "Ukrainian" << 1 << "2,05" << true << "Дві гривні 05 коп.";
    QTest::newRow("uk mode 3") << "Ukrainian" << 3 << "-7" << false << "-7 грн 00 коп.";
    // The final 1 selects the singular "гривня" for an amount written in digits.
    QTest::newRow("uk beyond") << "Ukrainian" << 2 << "1000000000001" << false << "1000000000001 гривня нуль копійок";
    QTest::newRow("de mode 1") << "German" << 1 << "1,5" << true << "Ein Euro 50 Cent";
    // "ein" before the currency, unlike "eins" when the number stands alone.
    QTest::newRow("de mode 1 thousands") << "German" << 1 << "21001" << false << "einundzwanzigtausendein Euro 00 Cent";
    QTest::newRow("de mode 2 million and one") << "German" << 2 << "1000001,01" << false
                                               << "eine Million ein Euro ein Cent";
    QTest::newRow("de mode 2 minus") << "German" << 2 << "-2000000,99" << true
                                     << "Minus zwei Millionen Euro neunundneunzig Cent";
    // Both the hundreds before the millions and the last group end in "ein". This is the form
    // normalisedIcu makes ICU's text match.
    QTest::newRow("de one before millions") << "German" << 2 << "301000101,01" << false
                                            << "dreihundertein Millionen einhundertein Euro ein Cent";
    QTest::newRow("de one before billions") << "German" << 0 << "201001000000" << false
                                            << "zweihundertein Milliarden eine Million";
    QTest::newRow("de billions") << "German" << 0 << "1002000000" << false << "eine Milliarde zwei Millionen";
    QTest::newRow("de mode 3") << "German" << 3 << "1234,5" << false << "1.234 Euro 50 Cent";
    QTest::newRow("de beyond") << "German" << 2 << "1000000000001" << false << "1000000000001 Euro null Cent";
}

void tst_textFunc::otherModes()
{
    QFETCH(QString, language);
    QFETCH(int, mode);
    QFETCH(QString, number);
    QFETCH(bool, capitalize);
    QFETCH(QString, expected);
    const LocaleScope scope(QLatin1String(localeFor(language)));
    QCOMPARE(words(language).numberToWords(TextFunc::WordsMode(mode), number, capitalize), expected);
}

void tst_textFunc::groups_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<int>("n");
    QTest::addColumn<int>("unit");
    QTest::addColumn<bool>("ordinal");
    QTest::addColumn<bool>("feminine");
    QTest::addColumn<QString>("expected");
    // translateNumber spells one group of up to three digits followed by the unit word, in the
    // form that the group's value requires.
    QTest::newRow("21 thousand") << "Russian" << 21 << int(TextFunc::nuThousand) << false << false
                                 << "двадцать одна тысяча";
    QTest::newRow("112 million") << "English" << 112 << int(TextFunc::nuMillion) << false << false
                                 << "one hundred twelve million";
    QTest::newRow("2 roubles") << "Russian" << 2 << int(TextFunc::nuSenior) << false << false << "два рубля";
    QTest::newRow("2 hryvnias") << "Ukrainian" << 2 << int(TextFunc::nuSenior) << false << false << "дві гривні";
    // A zero group spells no digits and keeps only the unit word in its genitive plural.
    QTest::newRow("0 roubles") << "Russian" << 0 << int(TextFunc::nuSenior) << false << false << "рублей";
    // The feminine flag decides the form of the number word without regard to the unit, so "одна"
    // is produced even before the masculine "миллион".
    QTest::newRow("feminine whatever the unit") << "Russian" << 1 << int(TextFunc::nuMillion) << false << true
                                                << "одна миллион";
    // Ordinal groups put only the last word in ordinal form, except round hundreds, which fuse
    // into one word (300 → "трёхсотого").
    QTest::newRow("105 ordinal") << "Russian" << 105 << int(TextFunc::nuNone) << true << false << "сто пятого";
    QTest::newRow("300 ordinal") << "Russian" << 300 << int(TextFunc::nuNone) << true << false << "трёхсотого";
    QTest::newRow("120 ordinal") << "Russian" << 120 << int(TextFunc::nuNone) << true << false << "сто двадцатого";
    QTest::newRow("999 ordinal") << "Russian" << 999 << int(TextFunc::nuNone) << true << false
                                 << "девятьсот девяносто девятого";
    QTest::newRow("12 ordinal") << "Russian" << 12 << int(TextFunc::nuNone) << true << false << "двенадцатого";
    // The group value must lie between 0 and 999: both -1 and 1000 yield empty text instead of
    // words.
    QTest::newRow("negative group") << "Russian" << -1 << int(TextFunc::nuSenior) << false << false << "";
    QTest::newRow("group too large") << "Russian" << 1000 << int(TextFunc::nuNone) << true << false << "";
}

void tst_textFunc::groups()
{
    QFETCH(QString, language);
    QFETCH(int, n);
    QFETCH(int, unit);
    QFETCH(bool, ordinal);
    QFETCH(bool, feminine);
    QFETCH(QString, expected);
    // The enum values are cast back from the int columns.
    const QString text = words(language).translateNumber(n, TextFunc::NumberUnit(unit), ordinal, feminine);
    // Compared after simplified() because the group text can carry leading or doubled spaces, as
    // the " двухтысячного" check in yearsWithoutWords shows.
    QCOMPARE(text.simplified(), expected);
}

void tst_textFunc::dates_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("date");
    QTest::addColumn<QString>("expected");
    // Only the Russian table has the ordinal words; the others show the
    // keys they lack, which is why templates use dates in words in Russian only.
    const char *const rows[][3] = {
        {"Russian", "05.03.2012", "Пятого марта две тысячи двенадцатого года"},
        {"Russian", "01.01.2000", "Первого января двухтысячного года"},
        {"Russian", "31.12.1999", "Тридцать первого декабря одна тысяча девятьсот девяносто девятого года"},
        {"Russian", "09.05.1905", "Девятого мая одна тысяча девятьсот пятого года"},
        {"Russian", "28.02.1900", "Двадцать восьмого февраля одна тысяча девятисотого года"},
        {"Russian", "22.06.2020", "Двадцать второго июня две тысячи двадцатого года"},
        {"Russian", "03.10.3000", "Третьего октября три тысячи года"},
        {"English", "05.03.2012", "FifthG March two thousand twelfthG yearG"},
        {"English", "01.01.2000", "FirstG January twoThousandthG yearG"},
        {"English", "31.12.1999", "Thirty-firstG December one thousand nine hundred ninety-ninthG yearG"},
        {"English", "09.05.1905", "NinthG May one thousand nine hundred fifthG yearG"},
        {"English", "28.02.1900", "Twenty-eighthG February one thousand nineHundredG yearG"},
        {"German", "05.03.2012", "FifthG März zweitausend twelfthG yearG"},
        {"German", "01.01.2000", "FirstG Januar twoThousandthG yearG"},
        {"German", "31.12.1999", "Thirty-firstG Dezember eintausend neunhundert neunzig ninthG yearG"},
        {"German", "09.05.1905", "NinthG Mai eintausend neunhundert fifthG yearG"},
        {"German", "28.02.1900", "Twenty-eighthG Februar eintausend nineHundredG yearG"},
        {"Ukrainian", "05.03.2012", "FifthG березня дві тисячі twelfthG yearG"},
        {"Ukrainian", "01.01.2000", "FirstG січня twoThousandthG yearG"},
        {"Ukrainian", "31.12.1999", "Thirty-firstG грудня одна тисяча дев'ятсот дев'яносто ninthG yearG"},
        {"Ukrainian", "09.05.1905", "NinthG травня одна тисяча дев'ятсот fifthG yearG"},
        {"Ukrainian", "28.02.1900", "Twenty-eighthG лютого одна тисяча nineHundredG yearG"},
        {"Russian", "29.02.2011", ""},
        {"Russian", "5 March 2012", ""},
        {"English", "", ""},
    };
    // A row name holds the language and the date, so the invalid and empty dates remain separate
    // rows.
    for (const auto &row : rows)
        QTest::addRow("%s %s", row[0], row[1])
            << QString::fromUtf8(row[0]) << QString::fromUtf8(row[1]) << QString::fromUtf8(row[2]);
}

void tst_textFunc::dates()
{
    QFETCH(QString, language);
    QFETCH(QString, date);
    QFETCH(QString, expected);
    // The last argument asks for the day and year in ordinal words. An invalid date, a wrong
    // format or empty text gives an empty result.
    QCOMPARE(words(language).dateToText(date, QStringLiteral("dd.MM.yyyy"), true), expected);
}

void tst_textFunc::longDates_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("date");
    QTest::addColumn<QString>("month");
    QTest::addColumn<QString>("day");
    QTest::addColumn<QString>("year");
    const char *const rows[][5] = {
        {"English", "05.03.2012", "March", "5", "2012"},      {"English", "01.01.2000", "January", "1", "2000"},
        {"English", "31.12.1999", "December", "31", "1999"},  {"German", "05.03.2012", "März", "5", "2012"},
        {"German", "09.05.1905", "Mai", "9", "1905"},         {"Russian", "05.03.2012", "марта", "5", "2012"},
        {"Russian", "28.02.1900", "февраля", "28", "1900"},   {"Russian", "31.12.1999", "декабря", "31", "1999"},
        {"Ukrainian", "05.03.2012", "березня", "5", "2012"}, {"Ukrainian", "01.01.2000", "січня", "1", "2000"},
        {"Ukrainian", "09.05.1905", "травня", "9", "1905"},
    };
    for (const auto &row : rows)
        QTest::addRow("%s %s", row[0], row[1]) << QString::fromUtf8(row[0]) << QString::fromUtf8(row[1])
                                               << QString::fromUtf8(row[2]) << row[3] << row[4];
}

void tst_textFunc::longDates()
{
    QFETCH(QString, language);
    QFETCH(QString, date);
    QFETCH(QString, month);
    QFETCH(QString, day);
    QFETCH(QString, year);
    const TextFunc &w = words(language);
    const QString format = QStringLiteral("dd.MM.yyyy");
    // Each table arranges the pattern as its language writes a date.
    const QString pattern = translator(language)->translate(QStringLiteral("%1 %2, %3."));
    // QString::arg with three strings fills %1, %2 and %3 by number in one pass, so a value that
    // contains "%" is not expanded again.
    QCOMPARE(w.dateToText(date, format, false), QString(pattern).arg(month, day, year));
    if (language == QLatin1String("English"))
        QCOMPARE(w.dateToText(date, format, false), QStringLiteral("%1 %2, %3.").arg(month, day, year));
    // 2011 is not a leap year, so the date fails to parse and the result is a null QString.
    QCOMPARE(w.dateToText(QStringLiteral("29.02.2011"), format, false), QString());
    QCOMPARE(w.dateToText(QStringLiteral("x"), format, false), QString());

    // The placeholders are filled by number, in whatever order a table has them.
    Translator ordered;
    ordered.table = translator(language)->table;
    // insert replaces the existing value for the key, so the copied table now puts the day first.
    ordered.table.insert(QStringLiteral("%1 %2, %3."), QStringLiteral("%2. %1 %3"));
    // Example for English 05.03.2012: "%2. %1 %3" is filled as month, day, year into "5. March
    // 2012". The temporary TextFunc lives only for this expression, while ordered outlives it.
    QCOMPARE(TextFunc(&ordered).dateToText(date, format, false), QStringLiteral("%1. %2 %3").arg(day, month, year));
}

void tst_textFunc::yearsWithoutWords()
{
    const TextFunc &w = words("Russian");
    // Years of 0, negative years and 1000000 all have no words; only the years from 5 to 2012
    // below are spelled.
    QCOMPARE(w.yearToWords(0), QString());
    QCOMPARE(w.yearToWords(-44), QString());
    QCOMPARE(w.yearToWords(1000000), QString());
    QCOMPARE(w.yearToWords(5).simplified(), QStringLiteral("пятого"));
    // Compared without simplified(), so the exact leading space of the fused form is part of the
    // contract.
    QCOMPARE(w.yearToWords(2000), QStringLiteral(" двухтысячного"));
    QCOMPARE(w.yearToWords(2012).simplified(), QStringLiteral("две тысячи двенадцатого"));
    // Qt reads negative years from "yyyy": such a date has digits but no words.
    const QString format = QStringLiteral("dd.MM.yyyy");
    const QString bc = QStringLiteral("15.03.-0044");
    // The check runs only when QDate accepts the negative year, so the test passes wherever that
    // parse fails.
    if (QDate::fromString(bc, format).isValid()) {
        QCOMPARE(w.dateToText(bc, format, true), QString());
        // The digits path keeps the year "-44" even though its words are empty.
        QVERIFY(w.dateToText(bc, format, false).contains(QLatin1String("-44")));
    }
}

void tst_textFunc::monthNames_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("nominative");
    QTest::addColumn<QString>("genitive");
    // Each row lists the twelve months joined by single spaces, nominative first and genitive
    // second. The genitive list is the form used in dates.
    QTest::newRow("English") << "English"
                             << "January February March April May June July August September October November December"
                             << "January February March April May June July August September October November December";
    QTest::newRow("German") << "German"
                            << "Januar Februar März April Mai Juni Juli August September Oktober November Dezember"
                            << "Januar Februar März April Mai Juni Juli August September Oktober November Dezember";
    QTest::newRow("Russian") << "Russian"
                             << "Январь Февраль Март Апрель Май Июнь Июль Август Сентябрь Октябрь Ноябрь Декабрь"
                             << "января февраля марта апреля мая июня июля августа сентября октября ноября декабря";
    QTest::newRow("Ukrainian") << "Ukrainian"
                               << "Січень Лютий Березень Квітень Травень Червень Липень Серпень Вересень Жовтень "
                                  "Листопад Грудень"
                               << "січня лютого березня квітня травня червня липня серпня вересня жовтня листопада "
                                  "грудня";
}

void tst_textFunc::monthNames()
{
    QFETCH(QString, language);
    QFETCH(QString, nominative);
    QFETCH(QString, genitive);
    const TextFunc &w = words(language);
    QStringList n, g;
    // Months are numbered from 1 to 12.
    for (int month = 1; month <= 12; ++month) {
        n << w.monthName(month);
        g << w.monthNameGenitive(month);
    }
    QCOMPARE(n.join(QLatin1Char(' ')), nominative);
    QCOMPARE(g.join(QLatin1Char(' ')), genitive);
    // Out-of-range month numbers on either side give an empty string for both forms.
    for (int month : {0, 13, -1}) {
        QCOMPARE(w.monthName(month), QString());
        QCOMPARE(w.monthNameGenitive(month), QString());
    }
}

void tst_textFunc::functionPrefixes_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QStringList>("expected");
    // The order of expected prefixes matches the order of the calls in functionPrefixes. Each
    // prefix ends with the opening parenthesis of the template function it starts.
    QTest::newRow("English") << "English"
                             << QStringList{"DateInwords(", "Lower(", "monthG(", "Barcode(", "LongDate("};
    QTest::newRow("German") << "German" << QStringList{"DateInwords(", "Gross(", "monthG(", "Strichcode(", "VolleDatum("};
    QTest::newRow("Russian") << "Russian"
                             << QStringList{"ДатаПрописью(", "Строчный(", "месяца(", "Штрихкод(", "ПолнаяДата("};
    QTest::newRow("Ukrainian") << "Ukrainian"
                               << QStringList{"DateInwords(", "Рядковий(", "місяця(", "Штрихкод(", "ПовнаДата("};
}

void tst_textFunc::functionPrefixes()
{
    QFETCH(QString, language);
    QFETCH(QStringList, expected);
    const Translator *t = translator(language);
    // The prefix functions are static and take the translator as an argument, so they can run
    // without building a TextFunc.
    QCOMPARE((QStringList{TextFunc::dateInwordsPrefix(t), TextFunc::lowerPrefix(t), TextFunc::monthGPrefix(t),
                          TextFunc::barcodePrefix(t), TextFunc::longDatePrefix(t)}),
             expected);
}

void tst_textFunc::missingTable()
{
    // A language without a table gets the English words, not the keys
    // ("twenty one senior1 oneW junior1"); no translator at all shows the keys.
    Translator french;
    // Loading a language for which no table exists leaves the translator to fall back to English
    // words, as the comparison below expects.
    french.load(QStringLiteral("French"));
    const TextFunc w(&french);
    // The amount uses "." because this check installs no LocaleScope and relies on the default
    // locale the test starts with.
    QCOMPARE(w.numberToWords(TextFunc::wmWordsSeniorJunior, QStringLiteral("21.01"), false),
             QStringLiteral("twenty-one dollars one cent"));
    // A TextFunc may be built over a null translator. The capitalised "Three" below is what it
    // must produce.
    const TextFunc none(nullptr);
    QCOMPARE(none.numberToWords(TextFunc::wmWords, QStringLiteral("3"), true), QStringLiteral("Three"));
    // With a null translator the prefix is the English one.
    QCOMPARE(TextFunc::barcodePrefix(nullptr), QStringLiteral("Barcode("));
}

// The generated moc file included after this macro is needed because tst_textFunc declares
// Q_OBJECT inside this .cpp file.
VESK_TEST_MAIN(tst_textFunc)
#include "tst_textFunc.moc"

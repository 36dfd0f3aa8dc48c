/*
 * Spells numbers, money amounts and dates in words, using only words read through the translator.
 * The constructor reads every key once into lists whose index is the digit, tens digit, hundred,
 * plural class or day number, with empty strings where no word belongs. It also sets the English,
 * German and Ukrainian flags that change hyphens, plural choice and compounds. numberToWords
 * parses the text and either formats it or spells it via appendInteger, which takes each thousands
 * group to appendGroup (or, for German, appendGermanInteger). singleSpaced then tidies the
 * spacing. Dates reuse translateNumber with ordinal words.
 */
#include "TextFunc.h"

#include "Translator.h"

#include <QDate>
#include <QLocale>

namespace {

QString prefix(const Translator *translator, const char *key)
{
    // Template function names are matched with their opening parenthesis, so the translated name
    // and "(" are returned together.
    return translate(translator, QLatin1String(key)) + QLatin1Char('(');
}

// Trims both ends (when asked) and reduces every run of spaces to one.
QString singleSpaced(const QString &text, bool trim)
{
    // Most texts are clean already: check before copying.
    bool clean = !(trim && !text.isEmpty() && (text.front().isSpace() || text.back().isSpace()));
    // Only runs of the space character count as unclean; tabs and other whitespace inside the text
    // are kept, and are removed only at the ends when trimming. Example: " a  b " with trim
    // becomes "a b".
    for (qsizetype i = 1; clean && i < text.size(); ++i)
        clean = !(text.at(i) == QLatin1Char(' ') && text.at(i - 1) == QLatin1Char(' '));
    if (clean)
        return text;
    QString out;
    out.reserve(text.size());
    bool lastSpace = false;
    for (const QChar c : trim ? text.trimmed() : text) {
        if (c == QLatin1Char(' ')) {
            if (lastSpace)
                continue;
            lastSpace = true;
        } else {
            lastSpace = false;
        }
        out.append(c);
    }
    return out;
}

QString upperFirst(QString text)
{
    if (text.isEmpty())
        return text;
    // A letter outside the basic plane is a surrogate pair, so both code units are upper-cased
    // together instead of only the first.
    if (!text.front().isSurrogate())
        text[0] = text.front().toUpper();
    else
        text.replace(0, 2, text.left(2).toUpper());
    return text;
}

// Appends one space and the word, unless the word is empty.
inline void addWord(QString &out, const QString &word)
{
    if (!word.isEmpty()) {
        out += QLatin1Char(' ');
        out += word;
    }
}

// Only ASCII 0 to 9 count, and an empty view is false, so a lone sign or text with letters is
// never treated as a number in digits.
bool allDigits(QStringView text)
{
    if (text.isEmpty())
        return false;
    for (const QChar c : text)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    return true;
}

// Starts at three: the constructor adds one and two separately because they have distinct feminine
// forms, so with the empty entry at 0 a list index equals the number.
const char *const unitKeys[] = {"three", "four", "five", "six", "seven", "eight", "nine", "ten", "eleven", "twelve",
                                "thirteen", "fourteen", "fifteen", "sixteen", "seventeen", "eighteen", "nineteen"};
const char *const tenKeys[] = {"twenty", "thirty", "forty", "fifty", "sixty", "seventy", "eighty", "ninety"};
const char *const hundredKeys[] = {"one hundred", "two hundred", "three hundred", "four hundred", "five hundred",
                                   "six hundred", "seven hundred", "eight hundred", "nine hundred"};
const char *const hundredOrdinalKeys[] = {"oneHundredG", "twoHundredG", "threeHundredG",
                                          "fourHundredG", "fiveHundredG", "sixHundredG",
                                          "sevenHundredG", "eightHundredG", "nineHundredG"};
const char *const tenOrdinalKeys[] = {"tenthG", "twentiethG", "thirtiethG", "fortiethG", "fiftiethG",
                                      "sixtiethG", "seventiethG", "eightiethG", "ninetiethG"};
// Thirty-one keys after an empty entry at 0, so ordinalWords[d] serves every day of a month and,
// for 1 to 19, the ordinal end of a number.
const char *const dayOrdinalKeys[] = {
    "firstG", "secondG", "thirdG", "fourthG", "fifthG", "sixthG", "seventhG", "eighthG",
    "ninthG", "tenthG", "eleventhG", "twelfthG", "thirteenthG", "fourteenthG", "fifteenthG", "sixteenthG",
    "seventeenthG", "eighteenthG", "nineteenthG", "twentiethG", "twenty-firstG", "twenty-secondG", "twenty-thirdG",
    "twenty-fourthG", "twenty-fifthG", "twenty-sixthG", "twenty-seventhG", "twenty-eighthG", "twenty-ninthG",
    "thirtiethG", "thirty-firstG"};
const char *const monthKeys[] = {"January", "February", "March",     "April",   "May",      "June",
                                 "July",    "August",   "September", "October", "November", "December"};

} // namespace

TextFunc::TextFunc(const Translator *translator_)
    : translator(translator_)
{
    // Six forms indexed by plural class: 0 uses key "0", 1 uses "1", classes 2, 3 and 4 share key
    // "234", and 5 uses "5". Example: "thousand" reads thousand0, thousand1, thousand234 three
    // times, thousand5.
    auto plural = [this](const char *base) {
        const QString b = QLatin1String(base);
        const QString c234 = T(b + QLatin1String("234"));
        return QStringList{T(b + QLatin1Char('0')), T(b + QLatin1Char('1')), c234, c234, c234,
                           T(b + QLatin1Char('5'))};
    };
    billionWords = plural("billion");
    millionWords = plural("million");
    thousandWords = plural("thousand");
    seniorWords = plural("senior");
    juniorWords = plural("junior");

    // An empty entry at 0 so hundredWords[h] with h 0 adds nothing: addWord skips empty words.
    hundredWords << QString();
    hundredWordsOrdinal << QString();
    for (int i = 0; i < 9; ++i) {
        hundredWords << T(QLatin1String(hundredKeys[i]));
        hundredWordsOrdinal << T(QLatin1String(hundredOrdinalKeys[i]));
    }
    // Indexes 0 and 1 stay empty because 0 to 19 are spelled from unitWords; tenWords[2] is
    // twenty.
    tenWords << QString() << QString();
    for (const char *key : tenKeys)
        tenWords << T(QLatin1String(key));
    // One empty entry, so the index is the tens digit: tenWordsOrdinal[1] is tenth, [2] twentieth.
    tenWordsOrdinal << QString();
    for (const char *key : tenOrdinalKeys)
        tenWordsOrdinal << T(QLatin1String(key));

    // The feminine list differs from unitWords only in one and two; from three up both hold the
    // same words.
    unitWordsFeminine << QString() << T(QStringLiteral("oneW")) << T(QStringLiteral("twoW"));
    unitWords << QString() << T(QStringLiteral("one")) << T(QStringLiteral("two"));
    for (const char *key : unitKeys) {
        const QString word = T(QLatin1String(key));
        unitWordsFeminine << word;
        unitWords << word;
    }
    ordinalWords << QString();
    for (const char *key : dayOrdinalKeys)
        ordinalWords << T(QLatin1String(key));
    for (const char *key : monthKeys) {
        monthNames << T(QLatin1String(key));
        monthNamesGenitive << T(QLatin1String(key) + QLatin1Char('G'));
    }
    zeroWord = T(QStringLiteral("zero"));
    const QString language = translator ? translator->language : QString();
    german = language == QLatin1String("German");
    english = language == QLatin1String("English");
    ukrainian = language == QLatin1String("Ukrainian");
    // Built last because germanArticle reads the unit lists and unitWordsFeminine filled above.
    for (NumberUnit unit : {nuNone, nuBillion, nuMillion, nuThousand, nuSenior, nuJunior})
        germanArticles[unit] = germanArticle(unit);
}

TextFunc::~TextFunc() = default;

QString TextFunc::T(const QString &key) const
{
    return translate(translator, key);
}

const QStringList &TextFunc::unitList(NumberUnit unit) const
{
    switch (unit) {
    case nuBillion:
        return billionWords;
    case nuMillion:
        return millionWords;
    case nuThousand:
        return thousandWords;
    case nuSenior:
        return seniorWords;
    default:
        return juniorWords;
    }
}

// Numbers 0 to 19 of the last two digits keep their value, larger ones use the last digit, and
// anything above 5 becomes 5. Examples: 104 gives 4, 113 gives 5, 21 gives 1, 20 gives 0, the zero
// form.
int TextFunc::pluralClass(int n)
{
    const int r = n % 100;
    const int c = r <= 19 ? r : r % 10;
    return c > 5 ? 5 : c;
}

int TextFunc::unitForm(int group, qint64 count) const
{
    // English counts the whole amount: only exactly one is singular
    // ("twenty-one dollars", "one thousand one dollars").
    if (english)
        return count == 0 ? 0 : count == 1 ? 1 : 5;
    return pluralClass(group);
}

QString TextFunc::translateNumber(int n, NumberUnit unit, bool ordinal, bool feminine) const
{
    // One group only: anything else would index outside the word lists.
    if (n < 0 || n > 999)
        return QString();
    const QString sp = QStringLiteral(" ");
    const int h = n / 100, r = n % 100, t = r / 10, u = r % 10;
    if (ordinal) {
        // A round hundred takes the hundreds ordinal word alone: 300 gives the "threeHundredG"
        // word. For 0 the entry is empty and only spaces come back.
        if (r == 0)
            return sp + hundredWordsOrdinal[h] + sp;
        if (r <= 19)
            return sp + hundredWords[h] + sp + ordinalWords[r];
        if (u == 0)
            return sp + hundredWords[h] + sp + tenWordsOrdinal[t];
        // Example 45 in English: tenWords[4], a hyphen, then ordinalWords[5]; other languages put
        // a space there.
        return sp + hundredWords[h] + sp + tenWords[t] + (english ? QStringLiteral("-") : sp) + ordinalWords[u];
    }
    if (german) {
        // German zero with no unit gives nothing; with a unit it gives the unit's zero form.
        if (unit == nuNone && n == 0)
            return QString();
        if (n == 0)
            return sp + unitList(unit)[0];
        QString text = sp;
        if (unit == nuNone)
            appendGermanGroup(text, n, unitWords[1]);
        else
            appendGermanWithUnit(text, n, unit);
        return text;
    }
    QString text;
    // The group is also passed as the count, so English picks the unit form from this group alone.
    appendGroup(text, n, n, unit, feminine);
    return text;
}

void TextFunc::appendGermanGroup(QString &out, int n, const QString &finalOne) const
{
    const int h = n / 100, r = n % 100, t = r / 10, u = r % 10;
    // "oneW" holds the "ein" of compounds; "one" is the "eins" that ends a number.
    out += hundredWords[h];
    // Remainder 1 takes finalOne, the closing "eins" or an article. Remainder 0 takes
    // unitWords[0], which is empty. Example 21: the compound "oneW" word, "und", then tenWords[2].
    if (r == 1) {
        out += finalOne;
    } else if (r <= 19) {
        out += unitWords[r];
    } else {
        if (u != 0) {
            out += u == 1 ? unitWordsFeminine[1] : unitWords[u];
            out += QLatin1String("und");
        }
        out += tenWords[t];
    }
}

QString TextFunc::germanArticle(NumberUnit unit) const
{
    // Before "Millionen" and "Milliarden" the "ein" of a compound stays as it
    // is ("zweihundertein Millionen"). Before another noun a final "one"
    // agrees with it as its article does in the singular text ("ein Euro").
    if (unit == nuMillion || unit == nuBillion)
        return unitWordsFeminine[1];
    // A singular text with no space before its noun, such as a compound, falls back to the
    // compound "ein".
    const QString &single = unitList(unit)[1];
    const int space = single.indexOf(QLatin1Char(' '));
    return space > 0 ? single.left(space) : unitWordsFeminine[1];
}

void TextFunc::appendGermanWithUnit(QString &out, int n, NumberUnit unit) const
{
    const QStringList &words = unitList(unit);
    // The form for exactly one carries its own article: "eine Million",
    // "eintausend", "ein Euro". Every other number takes the plural.
    if (n == 1) {
        out += words[1];
        return;
    }
    // German groups ending in 1, other than exactly 1, take the plural: 21 and 101 use form 5, not
    // form 1.
    const int c = pluralClass(n);
    appendGermanGroup(out, n, germanArticles[unit]);
    // Thousand joins its count with no space, making one word; every other unit is a separate
    // word.
    if (unit != nuThousand)
        out += QLatin1Char(' ');
    out += words[c == 1 ? 5 : c];
}

void TextFunc::appendGermanInteger(QString &out, qint64 value, NumberUnit lastUnit) const
{
    // value never exceeds maxSpelled here, so the billions are at most 999 and fit an int.
    const int b = int(value / 1000000000), m = int(value / 1000000 % 1000), t = int(value / 1000 % 1000),
              rem = int(value % 1000);
    // Billions, millions, and the rest below a million, one word apart.
    if (b) {
        out += QLatin1Char(' ');
        appendGermanWithUnit(out, b, nuBillion);
    }
    if (m) {
        out += QLatin1Char(' ');
        appendGermanWithUnit(out, m, nuMillion);
    }
    // Exactly one of a unit is its singular text alone; billions and millions are then zero, so
    // nothing else is written.
    if (lastUnit != nuNone && value == 1) {
        out += QLatin1Char(' ');
        out += unitList(lastUnit)[1];
        return;
    }
    if (t || rem)
        out += QLatin1Char(' ');
    if (t)
        appendGermanWithUnit(out, t, nuThousand);
    if (rem)
        appendGermanGroup(out, rem, lastUnit == nuNone ? unitWords[1] : germanArticles[lastUnit]);
    if (lastUnit != nuNone) {
        // The unit form follows the last three digits; a remainder of 0, as in 2000, picks form 0.
        const int c = pluralClass(rem);
        out += QLatin1Char(' ');
        out += unitList(lastUnit)[c == 1 ? 5 : c];
    }
}

void TextFunc::appendGroup(QString &out, int n, qint64 count, NumberUnit unit, bool feminine) const
{
    const int h = n / 100, r = n % 100;
    // Thousands and juniors always take feminine one and two; seniors do so only in Ukrainian.
    const bool fem = feminine || unit == nuThousand || unit == nuJunior || (unit == nuSenior && ukrainian);
    const QStringList &units = fem ? unitWordsFeminine : unitWords;
    addWord(out, hundredWords[h]);
    if (r >= 20) {
        addWord(out, tenWords[r / 10]);
        // English joins a compound with a hyphen: "twenty-one".
        if (english && r % 10 != 0) {
            out += QLatin1Char('-');
            out += units[r % 10];
        } else {
            addWord(out, units[r % 10]);
        }
    } else {
        addWord(out, units[r]);
    }
    // The last group is appended even when it is 000, so a whole amount still ends with its unit
    // word, for example five thousand followed by the senior form for 0.
    if (unit != nuNone)
        addWord(out, unitList(unit)[unitForm(n, count)]);
}

void TextFunc::appendInteger(QString &out, qint64 value, NumberUnit lastUnit, bool feminine) const
{
    // Zero is spelled with zeroWord and the unit's zero form, because every group would otherwise
    // be empty.
    if (value == 0) {
        addWord(out, zeroWord);
        if (lastUnit != nuNone)
            addWord(out, unitList(lastUnit)[0]);
        return;
    }
    if (german) {
        appendGermanInteger(out, value, lastUnit);
        return;
    }
    const int b = int(value / 1000000000), m = int(value / 1000000 % 1000), t = int(value / 1000 % 1000);
    if (b)
        appendGroup(out, b, b, nuBillion, false);
    if (m)
        appendGroup(out, m, m, nuMillion, false);
    if (t)
        appendGroup(out, t, t, nuThousand, false);
    // The last group gets the whole value as its count, so English "one thousand one" takes the
    // plural unit word.
    appendGroup(out, int(value % 1000), value, lastUnit, feminine);
}

QString TextFunc::numberToWords(WordsMode mode, const QString &number, bool capitalize) const
{
    // The default locale supplies the decimal point, so the number text must use that locale's
    // separator.
    const QLocale locale;
    const QString point = locale.decimalPoint();
    // Empty parts are skipped, so an empty string, or one that is only decimal points, gives an
    // empty result.
    const QList<QStringView> parts = QStringView(number).split(point, Qt::SkipEmptyParts);
    if (parts.isEmpty())
        return QString();

    // The sign is read from the text: "-0,50" has an integer part of 0 and
    // is still negative.
    const QStringView first = parts.at(0).trimmed();
    bool ok = false;
    const qint64 value = first.toLongLong(&ok);
    QStringView digits = first;
    if (digits.startsWith(QLatin1Char('-')) || digits.startsWith(QLatin1Char('+')))
        digits = digits.mid(1);
    // A leading minus counts only when the rest parses or is all digits; "-abc" is not negative.
    const bool minusSign = first.startsWith(QLatin1Char('-')) && (ok || allDigits(digits));
    // Leading zeros are dropped, keeping one digit, so "000123" written in digits shows as "123".
    while (digits.size() > 1 && digits.startsWith(QLatin1Char('0')))
        digits = digits.mid(1);
    // Beyond the spelled range (or beyond 64 bits) the integer part is
    // written in digits rather than lost.
    const bool inDigits = allDigits(digits) && (!ok || value > maxSpelled || value < -maxSpelled);
    // Text that neither parses nor is all digits spells as zero.
    const qint64 magnitude = ok && !inDigits ? (value < 0 ? -value : value) : 0;

    QString fraction = QStringLiteral("00");
    if (parts.size() == 2) {
        const QStringView f = parts.at(1);
        // The fraction is cut, not rounded, to two characters: "5" becomes "50", "567" becomes
        // "56".
        fraction = f.size() >= 2 ? f.left(2).toString() : f.toString() + QLatin1Char('0');
    }
    // An amount that shows as zero ("-0.00") is not negative: no "minus zero".
    bool fractionRead = false;
    const bool zeroFraction = fraction.toInt(&fractionRead) == 0 || !fractionRead;
    // Example: "-0,00" is not negative while "-0,50" is, assuming a comma decimal point.
    const bool negative = minusSign && !(magnitude == 0 && !inDigits && zeroFraction);

    switch (mode) {
    case wmSenJun: {
        QString whole;
        if (ok)
            whole = locale.toString(value);
        else if (inDigits)
            whole = first.toString();
        else
            whole = locale.toString(0);
        // Formatting the integer 0 drops the sign, so it is put back for values like "-0,50".
        if (negative && ok && value == 0)
            whole = locale.negativeSign() + whole;
        return T(QStringLiteral("%1 sen. %2 jun.")).arg(whole, fraction);
    }
    case wmGroups: {
        bool read = false;
        // The locale's form is tried first, then the C locale; text neither reads counts as 0. The
        // decimals shown equal the typed fraction's length.
        double v = locale.toDouble(number, &read);
        if (!read)
            v = QLocale::c().toDouble(number, &read);
        if (!read)
            v = 0;
        v += 0.0; // -0 shows as 0
        return locale.toString(v, 'f', parts.size() == 2 ? int(parts.at(1).size()) : 0);
    }
    case wmWords:
    case wmWordsFeminine:
    case wmWordsSeniorJun:
    case wmWordsSeniorJunior:
        break;
    // Any other mode value gives an empty string.
    default:
        return QString();
    }

    const NumberUnit unit = mode == wmWordsSeniorJun || mode == wmWordsSeniorJunior ? nuSenior : nuNone;
    QString result;
    result.reserve(160);
    if (negative)
        addWord(result, T(QStringLiteral("minus")));
    if (inDigits) {
        result += QLatin1Char(' ');
        result += digits;
        if (unit != nuNone) {
            // In digits the unit form follows the last three digits; English always uses form 5,
            // and German turns class 1 into 5.
            const int c = pluralClass(digits.right(3).toInt());
            addWord(result, unitList(unit)[english ? 5 : german && c == 1 ? 5 : c]);
        }
    } else {
        appendInteger(result, magnitude, unit, mode == wmWordsFeminine);
    }
    if (mode == wmWordsSeniorJun) {
        addWord(result, T(QStringLiteral("%1 jun.")).arg(fraction));
    } else if (mode == wmWordsSeniorJunior) {
        bool fracOk = false;
        const int cents = fraction.toInt(&fracOk);
        // Cents are spelled with the junior unit; a fraction that is not a number from 0 to 99
        // spells as zero.
        appendInteger(result, fracOk && cents >= 0 && cents <= 99 ? cents : 0, nuJunior, false);
    }
    // Words were appended with a leading space each, and translated words may bring spaces of
    // their own, so trimming and collapsing here gives single spaces.
    result = singleSpaced(result, true);
    return capitalize ? upperFirst(result) : result;
}

QString TextFunc::dateToText(const QString &date, const QString &format, bool inWords) const
{
    // The text is read by the given format; one that does not match gives an empty string in both
    // modes.
    const QDate d = QDate::fromString(date, format);
    if (!d.isValid())
        return QString();
    if (!inWords)
        return T(QStringLiteral("%1 %2, %3."))
            .arg(monthNamesGenitive[d.month() - 1], QString::number(d.day()), QString::number(d.year()));
    // A year without words gives no date in words at all.
    const QString year = yearToWords(d.year());
    if (year.isEmpty())
        return QString();
    // The day's ordinal is valid for days 1 to 31. The year text starts with spaces from
    // translateNumber, which singleSpaced collapses without trimming.
    const QString text = upperFirst(ordinalWords[d.day()]) + QLatin1Char(' ') + monthNamesGenitive[d.month() - 1] +
                         year + QLatin1Char(' ') + T(QStringLiteral("yearG"));
    return singleSpaced(text, false);
}

QString TextFunc::yearToWords(int year) const
{
    // Years before 1 (and past the thousands group) have no words.
    if (year < 1 || year > 999999)
        return QString();
    // For 2000 the last group is 0, whose ordinal entry is empty, so the year would lose its
    // ordinal ending; a dedicated key is used instead.
    if (year == 2000)
        return QLatin1Char(' ') + T(QStringLiteral("twoThousandthG"));
    QString text;
    const int q = year / 1000;
    // The thousands are cardinal and only the last three digits ordinal: 1995 is "one thousand"
    // plus the ordinal of 995.
    if (q != 0)
        text = translateNumber(q, nuThousand);
    return text + translateNumber(year % 1000, nuNone, true);
}

QString TextFunc::monthName(int month) const
{
    // Months outside 1 to 12 give an empty string rather than reading outside the list.
    return month >= 1 && month <= 12 ? monthNames[month - 1] : QString();
}

QString TextFunc::monthNameGenitive(int month) const
{
    return month >= 1 && month <= 12 ? monthNamesGenitive[month - 1] : QString();
}

QString TextFunc::dateInwordsPrefix(const Translator *translator)
{
    return prefix(translator, "DateInwords");
}

QString TextFunc::lowerPrefix(const Translator *translator)
{
    return prefix(translator, "Lower");
}

QString TextFunc::monthGPrefix(const Translator *translator)
{
    return prefix(translator, "monthG");
}

QString TextFunc::barcodePrefix(const Translator *translator)
{
    return prefix(translator, "Barcode");
}

QString TextFunc::longDatePrefix(const Translator *translator)
{
    return prefix(translator, "LongDate");
}

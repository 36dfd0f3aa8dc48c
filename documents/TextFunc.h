#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

class Translator;

// The word engine of the document templates: numbers and money amounts in
// words, long dates and dates in words, month names. It knows no language
// itself; every word is the interface-language text of an English key,
// read from the translator when the object is built.
class TextFunc : public QObject
{
public:
    enum NumberUnit { nuNone = 0, nuBillion = 1, nuMillion = 2, nuThousand = 3, nuSenior = 4, nuJunior = 5 };
    enum WordsMode {
        wmWords = 0,
        wmWordsSeniorJun = 1,
        wmWordsSeniorJunior = 2,
        wmSenJun = 3,
        wmGroups = 4,
        wmWordsFeminine = 6
    };

    explicit TextFunc(const Translator *translator);
    ~TextFunc() override;

    // The words of one group of three digits (0 to 999) followed by the unit
    // word. The text carries spaces at its ends and maybe doubled spaces.
    QString translateNumber(int n, NumberUnit unit, bool ordinal = false, bool feminine = false) const;
    // The value of a template number function for a field value (digits,
    // optional minus sign, the locale's decimal point, no grouping).
    QString numberToWords(WordsMode mode, const QString &number, bool capitalize) const;

    QString dateToText(const QString &date, const QString &format, bool inWords) const;
    QString yearToWords(int year) const;
    QString monthName(int month) const;
    QString monthNameGenitive(int month) const;

    // Translated template function names followed by "(".
    static QString dateInwordsPrefix(const Translator *translator);
    static QString lowerPrefix(const Translator *translator);
    static QString monthGPrefix(const Translator *translator);
    static QString barcodePrefix(const Translator *translator);
    static QString longDatePrefix(const Translator *translator);

    // Largest integer part spelled in words; larger ones are written in digits.
    static constexpr qint64 maxSpelled = 999999999999LL;

private:
    QString T(const QString &key) const;
    const QStringList &unitList(NumberUnit unit) const;
    static int pluralClass(int n);
    // The index of the unit word after a group, count being what the unit
    // word counts (the group itself, or the whole amount for the last unit).
    int unitForm(int group, qint64 count) const;
    // Append the words with single spaces: one group (0 to 999) with its
    // unit word, or a whole integer part (0 to maxSpelled).
    void appendGroup(QString &out, int n, qint64 count, NumberUnit unit, bool feminine) const;
    void appendInteger(QString &out, qint64 value, NumberUnit lastUnit, bool feminine) const;
    // German writes numbers below a million as one word, units before tens
    // joined by "und", and "eins" only at the very end (finalOne is the word
    // for a group ending in 01). They append to out, as appendGroup does.
    void appendGermanGroup(QString &out, int n, const QString &finalOne) const;
    QString germanArticle(NumberUnit unit) const;
    void appendGermanWithUnit(QString &out, int n, NumberUnit unit) const;
    void appendGermanInteger(QString &out, qint64 value, NumberUnit lastUnit) const;

    QStringList billionWords;
    QStringList millionWords;
    QStringList thousandWords;
    QStringList seniorWords;
    QStringList juniorWords;
    QStringList hundredWords;
    QStringList tenWords;
    QStringList unitWordsFeminine;
    QStringList unitWords;
    QStringList hundredWordsOrdinal;
    QStringList tenWordsOrdinal;
    QStringList ordinalWords;
    QStringList monthNames;
    QStringList monthNamesGenitive;
    QString zeroWord;
    QString germanArticles[6]; // germanArticle by NumberUnit, made once
    const Translator *translator;
    bool german;
    bool english;
    bool ukrainian;
};

#include "TestEnv.h"
#include "addedKeys.h"
#include "Translator.h"

#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <QStringDecoder>

// The four interface-language tables as compiled into the program: their
// file format, their key sets and the shape of their translations.
class tst_languageTables : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void fileFormat_data();
    void fileFormat();
    void entryCounts_data();
    void entryCounts();
    void keySets_data();
    void keySets();
    void translatorReadsTable_data();
    void translatorReadsTable();
    void englishTextsAreKeys();
    void textsTranslated_data();
    void textsTranslated();
    void markupKept_data();
    void markupKept();
    void nativeTexts_data();
    void nativeTexts();
    void mnemonicsUnique_data();
    void mnemonicsUnique();
    void labelsBeginWithCapital_data();
    void labelsBeginWithCapital();
};

namespace {

struct Entry
{
    QString key;
    QString text;
    int group; // 1 interface words, 2 shared names, 3 number/money/date words, 4 messages, 5 added messages
};

struct Table
{
    QByteArray raw;
    QStringList lines; // split at CR LF
    QList<Entry> entries;
    int rules = 0;
};

bool isRule(const QString &line)
{
    static const QRegularExpression dashes(QStringLiteral("^-+$"));
    return dashes.match(line).hasMatch();
}

Table readTable(const QString &language)
{
    Table t;
    QFile file(QStringLiteral(":/lang/lang/%1.lng").arg(language));
    if (!file.open(QIODevice::ReadOnly))
        return t;
    t.raw = file.readAll();
    t.lines = QString::fromUtf8(t.raw).split(QStringLiteral("\r\n"));
    int group = 1;
    for (const QString &line : std::as_const(t.lines)) {
        if (isRule(line)) {
            ++t.rules;
            ++group;
            continue;
        }
        const QStringList parts = line.split(QLatin1Char('|'));
        if (parts.size() == 2)
            t.entries.append({parts.at(0), parts.at(1), group});
    }
    return t;
}

const Table &table(const QString &language)
{
    static QHash<QString, Table> cache;
    auto it = cache.find(language);
    if (it == cache.end())
        it = cache.insert(language, readTable(language));
    return it.value();
}

QStringList keysOf(const Table &t)
{
    QStringList keys;
    for (const Entry &e : t.entries)
        keys.append(e.key);
    return keys;
}

QStringList withSuffix(const QStringList &stems, const QString &suffix)
{
    QStringList out;
    for (const QString &s : stems)
        out.append(s + suffix);
    return out;
}

// The keys only the Russian table has: the words for writing a date wholly
// in words (genitive ordinals of days, tens and hundreds) and the functions
// that use them.
QStringList russianExtras()
{
    QStringList ordinals = {"first", "second", "third", "fourth", "fifth", "sixth", "seventh", "eighth", "ninth",
                            "tenth", "eleventh", "twelfth", "thirteenth", "fourteenth", "fifteenth", "sixteenth",
                            "seventeenth", "eighteenth", "nineteenth", "twentieth"};
    for (const char *u : {"first", "second", "third", "fourth", "fifth", "sixth", "seventh", "eighth", "ninth"})
        ordinals.append(QStringLiteral("twenty-") + QLatin1String(u));
    ordinals << "thirtieth" << "thirty-first" << "fortieth" << "fiftieth" << "sixtieth" << "seventieth"
             << "eightieth" << "ninetieth";
    const QStringList hundreds = {"one", "two", "three", "four", "five", "six", "seven", "eight", "nine"};
    return QStringList{"DateInwords", "InwordsW", "inwordsW", "monthG", "yearG", "twoThousandthG"}
           + withSuffix(ordinals, "G") + withSuffix(hundreds, "HundredG");
}

QStringList ukrainianExtras()
{
    return {"InwordsW", "inwordsW", "monthG"};
}

QStringList extrasOf(const QString &language)
{
    if (language == QLatin1String("Russian"))
        return russianExtras();
    if (language == QLatin1String("Ukrainian"))
        return ukrainianExtras();
    return {};
}

// Words that are right unchanged in a translation (the same word in that
// language); every other interface text must differ from its English key.
QSet<QString> sameAsEnglish(const QString &language)
{
    if (language == QLatin1String("German"))
        return {"Filter", "Browser", "Name", "Information", "Hyperlink", "%1 MB"};
    return {};
}

// Money patterns of the number words: the document generation fills their
// placeholders, so they are checked with the interface texts.
bool markupChecked(const Entry &e)
{
    return e.group != 3 || e.key == QLatin1String("%1 sen. %2 jun.") || e.key == QLatin1String("%1 jun.");
}

QStringList sortedMatches(const QRegularExpression &re, const QString &text)
{
    QStringList found;
    for (auto it = re.globalMatch(text); it.hasNext();)
        found.append(it.next().captured());
    found.sort();
    return found;
}

void addLanguageRows(bool withEnglish)
{
    QTest::addColumn<QString>("language");
    for (const char *lang : {"English", "German", "Russian", "Ukrainian"})
        if (withEnglish || qstrcmp(lang, "English") != 0)
            QTest::newRow(lang) << QString::fromLatin1(lang);
}

} // namespace

void tst_languageTables::initTestCase()
{
    for (const char *lang : {"English", "German", "Russian", "Ukrainian"})
        QVERIFY2(!table(QLatin1String(lang)).entries.isEmpty(), lang);
}

void tst_languageTables::fileFormat_data()
{
    addLanguageRows(true);
}

void tst_languageTables::fileFormat()
{
    QFETCH(QString, language);
    const Table &t = table(language);

    QVERIFY(!t.raw.startsWith("\xEF\xBB\xBF"));
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString decoded = utf8.decode(t.raw);
    QVERIFY2(!utf8.hasError(), "not valid UTF-8");
    QVERIFY(!decoded.contains(QChar(0xFEFF)));

    // Every line ends with CR LF: no bare LF, no bare CR.
    for (qsizetype i = 0; i < t.raw.size(); ++i) {
        if (t.raw.at(i) == '\n')
            QVERIFY2(i > 0 && t.raw.at(i - 1) == '\r', qPrintable(QStringLiteral("bare LF at byte %1").arg(i)));
        if (t.raw.at(i) == '\r')
            QVERIFY2(i + 1 < t.raw.size() && t.raw.at(i + 1) == '\n',
                     qPrintable(QStringLiteral("bare CR at byte %1").arg(i)));
    }
    // The table ends with one empty line, after which nothing follows.
    QVERIFY(t.raw.endsWith("\r\n\r\n"));
    QVERIFY(!t.raw.endsWith("\r\n\r\n\r\n"));

    // Every line is an entry with a non-empty key, a rule, or the final empty
    // line: a stray "|" would make a line that the translator silently drops.
    QCOMPARE(t.rules, 4);
    for (int i = 0; i < t.lines.size(); ++i) {
        const QString &line = t.lines.at(i);
        if (i >= t.lines.size() - 2) {
            QVERIFY2(line.isEmpty(), qPrintable(line));
            continue;
        }
        if (isRule(line))
            continue;
        const QStringList parts = line.split(QLatin1Char('|'));
        QVERIFY2(parts.size() == 2, qPrintable(QStringLiteral("line %1: %2").arg(i + 1).arg(line)));
        QVERIFY2(!parts.at(0).isEmpty(), qPrintable(QStringLiteral("line %1 has no key").arg(i + 1)));
    }
}

void tst_languageTables::entryCounts_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<int>("entries");
    QTest::addColumn<int>("distinct");
    const int added = int(addedKeys().size());
    QTest::newRow("English") << QStringLiteral("English") << 248 + added << 247 + added;
    QTest::newRow("German") << QStringLiteral("German") << 248 + added << 247 + added;
    QTest::newRow("Russian") << QStringLiteral("Russian") << 300 + added << 299 + added;
    QTest::newRow("Ukrainian") << QStringLiteral("Ukrainian") << 251 + added << 250 + added;
}

void tst_languageTables::entryCounts()
{
    QFETCH(QString, language);
    QFETCH(int, entries);
    QFETCH(int, distinct);
    const Table &t = table(language);
    QCOMPARE(t.entries.size(), entries);
    const QStringList keys = keysOf(t);
    QCOMPARE(QSet<QString>(keys.begin(), keys.end()).size(), distinct);

    // Group sizes; the extra keys all belong to the number and date words.
    QList<int> perGroup(6, 0);
    QStringList fifth;
    for (const Entry &e : t.entries) {
        ++perGroup[e.group];
        if (e.group == 5)
            fifth.append(e.key);
    }
    QCOMPARE(perGroup.at(1), 69);
    QCOMPARE(perGroup.at(2), 40);
    QCOMPARE(perGroup.at(3), 96 + int(extrasOf(language).size()));
    QCOMPARE(perGroup.at(4), 43);
    QCOMPARE(fifth, addedKeys());

    // "Field properties" is the one key listed twice, with the same text both
    // times (otherwise the first text would be dead).
    QHash<QString, QString> seen;
    QStringList repeated;
    for (const Entry &e : t.entries) {
        const auto it = seen.constFind(e.key);
        if (it != seen.constEnd()) {
            repeated.append(e.key);
            QCOMPARE(e.text, it.value());
        }
        seen.insert(e.key, e.text);
    }
    QCOMPARE(repeated, QStringList{"Field properties"});
}

void tst_languageTables::keySets_data()
{
    addLanguageRows(false);
}

void tst_languageTables::keySets()
{
    QFETCH(QString, language);
    const QStringList english = keysOf(table("English"));
    const Table &t = table(language);
    const QStringList extras = extrasOf(language);
    const QSet<QString> extraSet(extras.begin(), extras.end());
    QCOMPARE(extraSet.size(), extras.size());

    // Without its own keys a table holds exactly the English keys, in the
    // English order.
    QStringList shared;
    QStringList own;
    for (const Entry &e : t.entries) {
        if (extraSet.contains(e.key)) {
            own.append(e.key);
            QCOMPARE(e.group, 3);
        } else {
            shared.append(e.key);
        }
    }
    QCOMPARE(shared, english);
    own.sort();
    QStringList expected = extras;
    expected.sort();
    QCOMPARE(own, expected);
    for (const QString &key : extras)
        QVERIFY2(!english.contains(key), qPrintable(key));
}

void tst_languageTables::translatorReadsTable_data()
{
    addLanguageRows(true);
}

void tst_languageTables::translatorReadsTable()
{
    QFETCH(QString, language);
    const Table &t = table(language);
    Translator tr;
    tr.load(language);
    QCOMPARE(tr.language, language);

    QHash<QString, QString> expected;
    for (const Entry &e : t.entries)
        expected.insert(e.key, e.text);
    QCOMPARE(tr.table.size(), expected.size());
    for (const Entry &e : table("English").entries)
        QVERIFY2(tr.table.contains(e.key), qPrintable(e.key));
    // Menus and buttons show the text as the table has it; everywhere else
    // a mnemonic mark is left out.
    for (auto it = expected.cbegin(); it != expected.cend(); ++it) {
        QCOMPARE(tr.withMnemonic(it.key()), it.value());
        QCOMPARE(tr.translate(it.key()),
                 it.key().contains(QLatin1Char('&')) ? it.value() : Translator::withoutMnemonic(it.value()));
    }
}

void tst_languageTables::englishTextsAreKeys()
{
    // A mnemonic mark aside; the property label "offset" begins with a capital.
    for (const Entry &e : table("English").entries)
        if (e.group != 3 && e.key != QLatin1String("offset"))
            QCOMPARE(e.key.contains(QLatin1Char('&')) ? e.text : Translator::withoutMnemonic(e.text), e.key);
}

void tst_languageTables::textsTranslated_data()
{
    addLanguageRows(false);
}

void tst_languageTables::textsTranslated()
{
    QFETCH(QString, language);
    const QSet<QString> same = sameAsEnglish(language);
    QSet<QString> sameSeen;
    for (const Entry &e : table(language).entries) {
        if (e.group == 3)
            continue;
        QVERIFY2(!e.text.isEmpty(), qPrintable(e.key));
        if (same.contains(e.key)) {
            QCOMPARE(Translator::withoutMnemonic(e.text), e.key);
            sameSeen.insert(e.key);
        } else {
            QVERIFY2(e.text != e.key, qPrintable(QStringLiteral("untranslated: ") + e.key));
        }
        // Texts are joined to others as they stand: a leading space is kept,
        // no other outer space is added.
        QCOMPARE(e.text.startsWith(QLatin1Char(' ')), e.key.startsWith(QLatin1Char(' ')));
        QCOMPARE(e.text.endsWith(QLatin1Char(' ')), e.key.endsWith(QLatin1Char(' ')));
        QVERIFY2(!e.text.trimmed().isEmpty() && e.text.trimmed() == e.text.trimmed().simplified(),
                 qPrintable(e.text));
    }
    QCOMPARE(sameSeen, same);
}

void tst_languageTables::markupKept_data()
{
    addLanguageRows(true);
}

void tst_languageTables::markupKept()
{
    QFETCH(QString, language);
    static const QRegularExpression placeholder(QStringLiteral("%\\d"));
    static const QRegularExpression tag(QStringLiteral("<[^>]*>"));
    static const QRegularExpression entity(QStringLiteral("&[a-z]+;"));
    int checked = 0;
    for (const Entry &e : table(language).entries) {
        if (!markupChecked(e))
            continue;
        ++checked;
        // Placeholders are filled by number, so their order may change.
        QVERIFY2(sortedMatches(placeholder, e.text) == sortedMatches(placeholder, e.key), qPrintable(e.key));
        QVERIFY2(sortedMatches(tag, e.text) == sortedMatches(tag, e.key), qPrintable(e.key));
        QVERIFY2(sortedMatches(entity, e.text) == sortedMatches(entity, e.key), qPrintable(e.key));
    }
    QCOMPARE(checked, 69 + 40 + 43 + 2 + int(addedKeys().size()));
}

// Texts a native reader found stiff or wrong, as they now read.
void tst_languageTables::nativeTexts_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("text");
    const QString encoding = QStringLiteral("The encoding %1 cannot hold the characters <b>%2</b> in line %3");
    const QString backup = QStringLiteral("The stored structure could not be read completely. A copy of it is kept in "
                                          "the database (table struct_backup).");
    QTest::newRow("ru encoding") << "Russian" << encoding
                                 << "Кодировка %1 не поддерживает символы <b>%2</b> в строке %3";
    QTest::newRow("uk encoding") << "Ukrainian" << encoding
                                 << "Кодування %1 не підтримує символи <b>%2</b> у рядку %3";
    QTest::newRow("ru backup") << "Russian" << backup
                               << "Сохранённую структуру не удалось прочитать полностью. Её копия хранится в базе "
                                  "данных (таблица struct_backup).";
    QTest::newRow("uk backup") << "Ukrainian" << backup
                               << "Збережену структуру не вдалося прочитати повністю. Її копія зберігається в базі "
                                  "даних (таблиця struct_backup).";
    QTest::newRow("uk delete all") << "Ukrainian" << "Delete all" << "Видалити всі";
    QTest::newRow("de internal") << "German" << "internal" << "intern";
    QTest::newRow("de system") << "German" << "system" << "Systemstandard";
    QTest::newRow("de initial value") << "German" << "Initial value" << "Standardwert";
    QTest::newRow("de header") << "German" << "Header" << "Fenstertitel";
}

void tst_languageTables::nativeTexts()
{
    QFETCH(QString, language);
    QFETCH(QString, key);
    QFETCH(QString, text);
    Translator t;
    t.load(language);
    QCOMPARE(t.translate(key), text);
}

namespace {

// Each menu bar, menu and dialog with the keys of its entries and buttons:
// within one, Alt and a letter must reach exactly one of them. Buttons
// inside the main window (pages, the progress overlay) carry no mark, so
// that Alt and a letter there always opens a menu.
const QList<QPair<const char *, QStringList>> &mnemonicGroups()
{
    static const QList<QPair<const char *, QStringList>> groups = {
        {"menu bar", {"Constructor", "Tools"}},
        {"Constructor menu", {"Structure", "Constants"}},
        {"Tools menu", {"Settings", "Online help", "Promo", "About"}},
        {"list context menu", {"Delete", "Delete all"}},
        {"field and object menus", {"Delete"}},
        {"object dialog", {"Create", "Edit", "Delete", "Save", "Cancel"}},
        {"settings, record, constant, name and template dialogs", {"Save", "Cancel"}},
        {"import dialog", {"Import", "Cancel"}},
        {"HTML viewer", {"Save", "Print", "Browser", "Close"}},
        {"about dialog", {"Close"}},
        {"questions", {"Yes", "No"}},
    };
    return groups;
}

// The letters a text marks: "&&" is a shown "&", not a mark.
QList<QChar> marks(const QString &text)
{
    QList<QChar> found;
    for (qsizetype i = 0; i + 1 < text.size(); ++i)
        if (text.at(i) == QLatin1Char('&')) {
            if (text.at(i + 1) != QLatin1Char('&'))
                found << text.at(i + 1).toUpper();
            ++i;
        }
    return found;
}

}

void tst_languageTables::mnemonicsUnique_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QStringList>("keys");
    for (const char *lang : {"English", "German", "Russian", "Ukrainian"})
        for (const auto &group : mnemonicGroups())
            QTest::addRow("%s %s", lang, group.first) << QString::fromLatin1(lang) << group.second;
}

void tst_languageTables::mnemonicsUnique()
{
    QFETCH(QString, language);
    QFETCH(QStringList, keys);
    Translator tr;
    tr.load(language);
    QSet<QChar> taken;
    for (const QString &key : keys) {
        QVERIFY2(tr.table.contains(key), qPrintable(key));
        const QString shown = tr.withMnemonic(key);
        const QList<QChar> letters = marks(shown);
        QVERIFY2(letters.size() == 1, qPrintable(shown));
        QVERIFY2(letters.first().isLetter(), qPrintable(shown));
        QVERIFY2(!taken.contains(letters.first()), qPrintable(shown));
        taken.insert(letters.first());
        // Titles, labels and messages that show the same key carry no mark.
        QVERIFY2(!tr.translate(key).contains(QLatin1Char('&')), qPrintable(tr.translate(key)));
        QCOMPARE(tr.translate(key), Translator::withoutMnemonic(shown));
    }
}

void tst_languageTables::labelsBeginWithCapital_data()
{
    addLanguageRows(true);
}

void tst_languageTables::labelsBeginWithCapital()
{
    QFETCH(QString, language);
    Translator tr;
    tr.load(language);
    // The date field's property label, like every other label.
    const QString offset = tr.translate(QStringLiteral("offset"));
    QVERIFY2(offset.at(0).isUpper(), qPrintable(offset));
    QCOMPARE(offset, tr.translate(QStringLiteral("Offset")));
}

VESK_TEST_MAIN(tst_languageTables)
#include "tst_languageTables.moc"

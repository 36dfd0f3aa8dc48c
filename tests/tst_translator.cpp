/*
 * Tests the Translator: how "key|text" data becomes its lookup table, how each load replaces the
 * table, how lookups fall back to the key, how a language with no file falls back to English, the
 * bundled English file's format and contents, and how menu mnemonic marks are stripped or kept.
 * Each test builds its own Translator and reads its public table directly. The helper entries()
 * flattens a table into sorted "key=>text" lines, so a whole table can be compared with QCOMPARE
 * against one expected string. The data slots feed the rows that fileFormat and mnemonicMarks run
 * once each.
 */
#include "DebugOutput.h"
#include "TestEnv.h"
#include "addedKeys.h"
#include "Translator.h"

#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <QStringDecoder>

namespace {

// The table as sorted "key=>text" lines.
QString entries(const Translator &t)
{
    QStringList out;
    for (auto it = t.table.cbegin(); it != t.table.cend(); ++it)
        out << it.key() + "=>" + it.value();
    // Sorting makes the string independent of the table's iteration order, so expected strings can
    // list entries alphabetically, as in "A=>a\nB=>b".
    out.sort();
    return out.join('\n');
}

}

// The English table: every key in file order, and the texts that differ
// from their keys.
static const char *const kEnglishKeys[] = {
    // Interface words
    "List",
    "Detail",
    "Filter",
    "Cancel",
    "Settings",
    "Language",
    "Font",
    "Font size",
    "Icon size",
    "Save",
    "HTML viewer",
    "internal",
    "system",
    "Export encoding",
    "Header",
    "Tools",
    "About",
    "Select",
    "Delete",
    "Close",
    "Print",
    "Browser",
    "Clear",
    "not specified",
    "Create",
    "Copy",
    "Edit",
    "Export",
    "Import",
    "Show in Explorer",
    "Icon",
    "Online help",
    "Promo",
    "Constructor",
    "Structure",
    "Objects",
    "Object",
    "Constants",
    "Object structure",
    "Properties",
    "Tabs",
    "Detail tabs",
    "Detail tab",
    "Detail fields",
    "Toolbox",
    "Fields list",
    "Field properties",
    "Name",
    "Sorting",
    "Fields count",
    "ascending",
    "descending",
    "Import/Export buttons",
    "show",
    "hide",
    "List:Detail ratio",
    "On left panel",
    "Add field to list - double click or drag/drop.",
    "Value",
    "Values",
    "Object fields",
    "Field",
    "Field properties",
    "Edit constant",
    "Functions for number",
    "Functions for date",
    "Other functions",
    "from",
    "%1 of %2",
    // Message titles and shared names
    "Error",
    "Warning",
    "Information",
    "Failed to save the structure",
    "String",
    "Number",
    "Date",
    "Switch",
    "Label",
    "On tab",
    "today",
    "beginning of month",
    "end of month",
    "empty",
    "Offset",
    "offset",
    "less or equal",
    "more or equal",
    "equal",
    "less",
    "more",
    "Yes",
    "No",
    "Type",
    "Decimal places",
    "Initial value",
    "Initial filter",
    "Long text",
    "Hyperlink",
    "Source",
    "(unknown)",
    "In list",
    "In filter",
    "Autogenerate",
    "days. (+/-365)",
    "Value 1",
    "Value 2",
    "Value 3",
    "Template",
    "all",
    // Words for numbers, money and dates
    "zero",
    "one",
    "two",
    "oneW",
    "twoW",
    "three",
    "four",
    "five",
    "six",
    "seven",
    "eight",
    "nine",
    "ten",
    "eleven",
    "twelve",
    "thirteen",
    "fourteen",
    "fifteen",
    "sixteen",
    "seventeen",
    "eighteen",
    "nineteen",
    "twenty",
    "thirty",
    "forty",
    "fifty",
    "sixty",
    "seventy",
    "eighty",
    "ninety",
    "one hundred",
    "two hundred",
    "three hundred",
    "four hundred",
    "five hundred",
    "six hundred",
    "seven hundred",
    "eight hundred",
    "nine hundred",
    "billion0",
    "billion1",
    "billion234",
    "billion5",
    "million0",
    "million1",
    "million234",
    "million5",
    "thousand0",
    "thousand1",
    "thousand234",
    "thousand5",
    "senior0",
    "senior1",
    "senior234",
    "senior5",
    "junior0",
    "junior1",
    "junior234",
    "junior5",
    "January",
    "February",
    "March",
    "April",
    "May",
    "June",
    "July",
    "August",
    "September",
    "October",
    "November",
    "December",
    "JanuaryG",
    "FebruaryG",
    "MarchG",
    "AprilG",
    "MayG",
    "JuneG",
    "JulyG",
    "AugustG",
    "SeptemberG",
    "OctoberG",
    "NovemberG",
    "DecemberG",
    "Inwords",
    "minus",
    "InwordsSeniorJun",
    "inwordsSeniorJun",
    "InwordsSeniorJunior",
    "inwordsSeniorJunior",
    "LongDate",
    "Lower",
    "Barcode",
    "SenJun",
    "Groups",
    "%1 sen. %2 jun.",
    "%1 jun.",
    // Messages and questions
    "Empty fields",
    "The object contains an empty field names.",
    "Field <b>%1</b>: source not specified",
    "Object deletion",
    "Record deletion",
    "Records deletion",
    "Constant deletion",
    "Tab deletion",
    "Delete all",
    "Delete object <b>%1</b>?",
    "Delete tab <b>%1</b>?",
    "Delete record?",
    "Delete visible records?",
    "All object records matching filter will be deleted. Continue?",
    "Warning: all references on deleted record from other objects will be lost.",
    "Delete this constant?",
    "Record is out of filter range.",
    "Template with the same name already exists.",
    "Save file",
    "Unable to save file",
    "Cannot be removed: the object <b>%1</b> is used in other objects.",
    "Cannot be removed: the tab contains fields (%1).",
    "Data import",
    "Check your data carefully.",
    "File encoding:",
    "Records with duplicate selection fields",
    "skip",
    "replace",
    "Choose CSV file",
    "Data is successfully imported.",
    "Illegal&nbsp;character&nbsp;(&nbsp;<b>;</b>&nbsp;)&nbsp;in&nbsp;line&nbsp;%1",
    " - data will not be imported<br/>",
    " - data will not be exported<br/>",
    "Cannot load file %1",
    "Cannot open database",
    "%1 %2, %3.",
    "Opening Word",
    "Opening Excel",
    "Creating structure",
    "Creating document",
    "Failed to access file.",
    "Maybe the document is already open.",
    "Cannot open file",
};

// Each pair is a key and its English text. Every key not listed here is expected to translate to
// itself in englishTable, apart from "offset", which is added there. The 36 pairs are counted at
// the check below.
static const char *const kEnglishTexts[][2] = {
    {"oneW", "one"},
    {"twoW", "two"},
    {"billion0", "billion"},
    {"billion1", "billion"},
    {"billion234", "billion"},
    {"billion5", "billion"},
    {"million0", "million"},
    {"million1", "million"},
    {"million234", "million"},
    {"million5", "million"},
    {"thousand0", "thousand"},
    {"thousand1", "thousand"},
    {"thousand234", "thousand"},
    {"thousand5", "thousand"},
    {"senior0", "dollars"},
    {"senior1", "dollar"},
    {"senior234", "dollars"},
    {"senior5", "dollars"},
    {"junior0", "cents"},
    {"junior1", "cent"},
    {"junior234", "cents"},
    {"junior5", "cents"},
    {"JanuaryG", "January"},
    {"FebruaryG", "February"},
    {"MarchG", "March"},
    {"AprilG", "April"},
    {"MayG", "May"},
    {"JuneG", "June"},
    {"JulyG", "July"},
    {"AugustG", "August"},
    {"SeptemberG", "September"},
    {"OctoberG", "October"},
    {"NovemberG", "November"},
    {"DecemberG", "December"},
    {"%1 sen. %2 jun.", "$ %1 %2 cents"},
    {"%1 jun.", "%1 cents."},
};

class tst_translator : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void fileFormat_data();
    void fileFormat();
    void loadReplacesTable();
    void englishLookups();
    void unknownLanguage();
    void englishTable();
    void mnemonicMarks_data();
    void mnemonicMarks();
};

void tst_translator::initTestCase()
{
    // Runs once, before the first test function.
    enableDebugOutput();
}

void tst_translator::fileFormat_data()
{
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<QString>("table");
    QTest::newRow("entry") << QByteArray("List|Liste\r\n") << "List=>Liste";
    QTest::newRow("empty text") << QByteArray("Key|\r\nOther|x\r\n") << "Key=>\nOther=>x";
    QTest::newRow("empty key") << QByteArray("|x\r\n") << "=>x";
    // "a|b|c" splits into three parts and yields no entry. Only "d|e", with exactly one bar, is
    // kept.
    QTest::newRow("two bars ignored") << QByteArray("a|b|c\r\nd|e\r\n") << "d=>e";
    QTest::newRow("no bar ignored") << QByteArray("plain\r\n") << "";
    // Lines of dashes and empty lines add nothing. Only A and B come through.
    QTest::newRow("rules and empty lines ignored")
        << QByteArray("------------\r\nA|a\r\n\r\n-----\r\nB|b\r\n\r\n") << "A=>a\nB=>b";
    // K is read twice, and the later value 2 overwrites 1.
    QTest::newRow("duplicate takes the later") << QByteArray("K|1\r\nL|l\r\nK|2\r\n") << "K=>2\nL=>l";
    // A bare LF also ends a line, and the last line is read even without an ending.
    QTest::newRow("LF alone and no last line end") << QByteArray("A|a\nB|b\r\nC|c") << "A=>a\nB=>b\nC=>c";
    // Nothing is trimmed, so lookups must match the key's exact spacing.
    QTest::newRow("spaces belong to key and text") << QByteArray(" k | v \r\n") << " k => v ";
    // The text bytes are decoded as UTF-8, as the expected fromUtf8 string shows.
    QTest::newRow("UTF-8") << QByteArray("Date|\xd0\x94\xd0\xb0\xd1\x82\xd0\xb0\r\n") << QString::fromUtf8("Date=>Дата");
    // No data gives an empty table, and joining an empty list gives "".
    QTest::newRow("empty") << QByteArray() << "";
}

void tst_translator::fileFormat()
{
    QFETCH(QByteArray, data);
    QFETCH(QString, table);
    Translator t;
    t.loadFromData(data);
    QCOMPARE(entries(t), table);
}

void tst_translator::loadReplacesTable()
{
    Translator t;
    // The first table exists only to prove that load() discards it.
    t.loadFromData("Only|here\r\n");
    t.load("English");
    QCOMPARE(t.language, QString("English"));
    QVERIFY(!t.table.contains("Only"));
    // loadFromData also starts from an empty table: the English entries loaded just before are
    // gone, leaving only A.
    t.loadFromData("A|a\r\n");
    QCOMPARE(entries(t), QString("A=>a"));
}

void tst_translator::englishLookups()
{
    Translator t;
    t.load("English");
    // The key includes its leading space and trailing markup. The next check shows the lookup is
    // exact: the same text without the space is absent.
    const QString imported = " - data will not be imported<br/>";
    QVERIFY(t.table.contains(imported));
    QCOMPARE(t.translate(imported), imported);
    QVERIFY(!t.table.contains(imported.mid(1)));
    // A key in no table comes back as it is.
    QVERIFY(!t.table.contains("Loading data"));
    QCOMPARE(t.translate("Loading data"), QString("Loading data"));
    // These two keys have English texts that differ from the keys, taken from kEnglishTexts.
    QCOMPARE(t.translate("senior1"), QString("dollar"));
    QCOMPARE(t.translate("%1 sen. %2 jun."), QString("$ %1 %2 cents"));
}

// A language without a table loads English: with no table at all the number
// words would show as their keys ("oneW", "senior0").
void tst_translator::unknownLanguage()
{
    Translator t;
    // Loading a language that has a table first means the French fallback has to replace an
    // existing table, not just fill an empty one.
    t.load("Russian");
    // The message is matched as a regular expression with one or more spaces before the quoted
    // name. If the message is never emitted, the test fails.
    QTest::ignoreMessage(QtDebugMsg, QRegularExpression("^lang file !exists: +\"French\"$"));
    t.load("French");
    QCOMPARE(t.language, QString("English"));
    QVERIFY(!t.table.isEmpty());
    QCOMPARE(t.translate("oneW"), QString("one"));
    QCOMPARE(t.translate("senior0"), QString("dollars"));
    QCOMPARE(t.translate("Detail"), QString("Detail"));
}

void tst_translator::englishTable()
{
    // The file is read from the Qt resource system, the same data that load("English") uses.
    QFile file(":/lang/lang/English.lng");
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray data = file.readAll();
    QVERIFY(!data.startsWith("\xef\xbb\xbf"));
    // hasError() reports whether any invalid UTF-8 sequence appeared in the decoded data.
    QStringDecoder utf8(QStringDecoder::Utf8);
    const QString text = utf8.decode(data);
    QVERIFY(!utf8.hasError());
    // Both counts equal the CRLF count only if every LF and every CR belongs to a CRLF pair. So
    // lines end with CRLF only.
    QCOMPARE(data.count('\n'), data.count("\r\n"));
    QCOMPARE(data.count('\r'), data.count("\r\n"));
    QVERIFY(data.endsWith("\r\n\r\n")); // ends with an empty line

    // Entry lines in file order; every other line is a rule of dashes or empty.
    QStringList keys;
    // Splitting on CRLF leaves an empty final element after the closing "\r\n\r\n". That element,
    // like the empty line before it, matches "^-*$".
    for (const QString &line : text.split("\r\n")) {
        const QStringList parts = line.split('|');
        // Exactly two parts means exactly one bar, the same rule that fileFormat shows the loader
        // uses.
        if (parts.size() == 2)
            keys << parts.at(0);
        else
            QVERIFY2(QRegularExpression("^-*$").match(line).hasMatch(), qPrintable(line));
    }
    QStringList expected;
    for (const char *k : kEnglishKeys)
        expected << QString::fromUtf8(k);
    // The 248 entries include "Field properties" twice. That is why the distinct count below, and
    // the loaded table's size, use 247.
    QCOMPARE(expected.size(), 248);
    // Keys from addedKeys() must follow the built-in ones in file order.
    expected += addedKeys();
    QCOMPARE(keys, expected);
    QCOMPARE(QSet<QString>(keys.cbegin(), keys.cend()).size(), 247 + addedKeys().size());

    QHash<QString, QString> differing;
    for (const auto &pair : kEnglishTexts)
        differing.insert(QString::fromUtf8(pair[0]), QString::fromUtf8(pair[1]));
    QCOMPARE(differing.size(), 36);
    Translator t;
    t.load("English");
    // The repeated key becomes a single table entry, so the table holds exactly the distinct keys.
    QCOMPARE(t.table.size(), 247 + addedKeys().size());
    // Menu and button texts carry a mnemonic mark; the date field's
    // "offset" label begins with a capital.
    differing.insert(QStringLiteral("offset"), QStringLiteral("Offset"));
    // For a key missing from differing, value(key, key) expects the key itself as the text.
    for (const QString &key : keys)
        QCOMPARE(t.translate(key), differing.value(key, key));
}

void tst_translator::mnemonicMarks_data()
{
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QString>("marked");
    // translate() drops the single "&", while withMnemonic() returns the raw text with the mark.
    QTest::newRow("menu text") << QByteArray("Tools|E&xtras") << "Tools" << "Extras" << "E&xtras";
    QTest::newRow("Cyrillic") << QByteArray("Promo|\xd0\x9d\xd0\xbe&\xd0\xb2\xd0\xbe\xd1\x81\xd1\x82\xd0\xb8") << "Promo"
                              << QString::fromUtf8("Новости") << QString::fromUtf8("Но&вости");
    // In "A && &B", "&&" is shown as one "&" and the lone "&" is dropped, giving "A & B".
    // withMnemonic() keeps the text unchanged.
    QTest::newRow("doubled is one shown") << QByteArray("Both|A && &B") << "Both" << "A & B" << "A && &B";
    QTest::newRow("no mark") << QByteArray("List|Liste") << "List" << "Liste" << "Liste";
    // A key with "&" of its own is markup (HTML entities), never a mark.
    QTest::newRow("entities kept") << QByteArray("a&nbsp;b|c&nbsp;d") << "a&nbsp;b" << "c&nbsp;d" << "c&nbsp;d";
    // With an empty table, "&Raw" has no entry, and both calls return the key unchanged, mark
    // included.
    QTest::newRow("no entry") << QByteArray() << "&Raw" << "&Raw" << "&Raw";
}

void tst_translator::mnemonicMarks()
{
    QFETCH(QByteArray, line);
    QFETCH(QString, key);
    QFETCH(QString, shown);
    QFETCH(QString, marked);
    Translator t;
    // Each row is a single line without a line end, which the loader accepts, as the "LF alone"
    // row of fileFormat shows.
    t.loadFromData(line);
    QCOMPARE(t.translate(key), shown);
    QCOMPARE(t.withMnemonic(key), marked);
}

VESK_TEST_MAIN(tst_translator)
#include "tst_translator.moc"

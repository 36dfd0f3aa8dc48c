/*
 * Tests how template text is filled from one record. OfficeTokenEvaluator turns a bracketed token
 * into text, a picture or nothing for Word and Excel, and fillHtmlText fills tokens and plain-text
 * function calls in HTML. The value helpers format, escape, classify, decode and encode. Fixture
 * builds a TemplateContext of fields, raw values and constants, and initTestCase puts the pictures
 * and text files that image(), text() and Barcode() reach into the work folder. Expected number
 * and date wording comes from TextFunc with a translator of the same language, so the rows check
 * which function a name selects, not its wording.
 */
#include "ProcessMark.h"
#include "DebugOutput.h"
#include "HtmlTemplateFill.h"
#include "OfficeTokenEvaluator.h"
#include "TemplateValueFormat.h"
#include "templateKind.h"
#include "TestEnv.h"
#include "TextFunc.h"
#include "Translator.h"
#include "Types.h"
#include "htmlEscape.h"
#include "omDateField.h"
#include "omNumberField.h"
#include "omRadioField.h"
#include "omStringField.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <QTextCodec>

#include <memory>

namespace {

// The fixture and dateWords read dates in this format. march5 is the Date field's stored text in
// it, and the date pickers and the Day, Month and Year rows take their parts from it.
const QString dateFormat = QStringLiteral("dd.MM.yyyy");
const QString march5 = QStringLiteral("05.03.2012");

// The fields and values of one record of an Invoice with a linked Customer,
// as the template data request delivers them, and a work folder with a
// picture and text files.
struct Fixture
{
    // owned keeps each field alive while context.fields holds a raw pointer to it.
    std::vector<std::unique_ptr<omField>> owned;
    TemplateContext context;
    Translator translator;

    // Values go in raw, not through templateValueFor, so tokens see the stored text unescaped and
    // unformatted.
    explicit Fixture(const QString &language, const QString &workDir)
    {
        translator.load(language);
        context.translator = &translator;
        context.dateFormat = dateFormat;
        context.workDir = workDir;
        // The encoding that text files are read in when they are not UTF-8 and carry no byte order
        // mark.
        context.exportEncoding = QStringLiteral("windows-1251");
        add(new omNumberField(1, QStringLiteral("Number"), true, 0), QStringLiteral("Invoice.Number"),
            QStringLiteral("42"));
        add(new omNumberField(2, QStringLiteral("Sum"), true, 0), QStringLiteral("Invoice.Sum"),
            QStringLiteral("1234.56"));
        add(new omDateField(3, QStringLiteral("Date"), true, 0), QStringLiteral("Invoice.Date"), march5);
        add(new omStringField(4, QStringLiteral("Code"), true, 0), QStringLiteral("Invoice.Code"),
            QStringLiteral("ABC"));
        add(new omStringField(5, QStringLiteral("Paid"), true, 0), QStringLiteral("Invoice.Paid"),
            QStringLiteral("yes"));
        add(new omStringField(6, QStringLiteral("State"), true, 0), QStringLiteral("Invoice.State"),
            QStringLiteral("Yes"));
        // Photo's value p1 names .img/p1.png for image().
        add(new omStringField(7, QStringLiteral("Photo"), true, 0), QStringLiteral("Invoice.Photo"),
            QStringLiteral("p1"));
        add(new omStringField(8, QStringLiteral("Note"), true, 0), QStringLiteral("Invoice.Note"),
            QStringLiteral("x"));
        add(new omStringField(9, QStringLiteral("Empty"), true, 0), QStringLiteral("Invoice.Empty"), QString());
        add(new omStringField(10, QStringLiteral("Sum (EUR)"), true, 0), QStringLiteral("Invoice.Sum (EUR)"),
            QStringLiteral("9"));
        add(new omNumberField(11, QStringLiteral("Ean"), true, 0), QStringLiteral("Invoice.Ean"),
            QStringLiteral("590123412345"));
        // Escape, Slash and Back hold names that would reach p1.png outside .img or in its sub
        // folder; image() must give nothing for them.
        add(new omStringField(12, QStringLiteral("Escape"), true, 0), QStringLiteral("Invoice.Escape"),
            QStringLiteral("../p1"));
        add(new omStringField(13, QStringLiteral("Slash"), true, 0), QStringLiteral("Invoice.Slash"),
            QStringLiteral("sub/p1"));
        add(new omStringField(14, QStringLiteral("Back"), true, 0), QStringLiteral("Invoice.Back"),
            QStringLiteral("sub\\p1"));
        // Lines names .txt/lines.txt for text().
        add(new omStringField(15, QStringLiteral("Lines"), true, 0), QStringLiteral("Invoice.Lines"),
            QStringLiteral("lines"));
        add(new omStringField(16, QStringLiteral("Name"), true, 0), QStringLiteral("Invoice.Customer.Name"),
            QStringLiteral("Smith & Sons"));
        // Evil and Paren hold token and call syntax, which shows that a filled value is never read
        // again as template text.
        add(new omStringField(17, QStringLiteral("Evil"), true, 0), QStringLiteral("Invoice.Evil"),
            QStringLiteral("[Invoice.Code] Lower(X) Inwords(3) )"));
        add(new omStringField(18, QStringLiteral("Paren"), true, 0), QStringLiteral("Invoice.Paren"),
            QStringLiteral("X)Y"));
        // Names with "&" and Greek letters test how HTML fill matches tokens written with
        // references.
        add(new omStringField(19, QStringLiteral("A & B"), true, 0), QStringLiteral("Invoice.A & B"),
            QStringLiteral("amp"));
        add(new omStringField(20, QStringLiteral("Ποσό"), true, 0), QStringLiteral("Invoice.Ποσό"),
            QStringLiteral("greek"));
        context.constants.insert(QStringLiteral("Company"), QStringLiteral("ACME"));
        // A constant with a field's path: Office tokens take the field (42), while HTML fill takes
        // the constant (CONST).
        context.constants.insert(QStringLiteral("Invoice.Number"), QStringLiteral("CONST"));
        context.constants.insert(QStringLiteral("Rate (x)"), QStringLiteral("7%"));
        // Header holds a field token and Spoken holds a call; HTML fill fills both inside the
        // constant's value.
        context.constants.insert(QStringLiteral("Header"), QStringLiteral("No. [Invoice.Code]"));
        context.constants.insert(QStringLiteral("Spoken"), QStringLiteral("Inwords(12)"));
        context.constants.insert(QStringLiteral("Ω"), QStringLiteral("omega"));
    }

    // Fields are appended in call order, which decides between two fields with one path
    // (sameTokenFirstFieldFills). Values are keyed by the bracketed path.
    void add(omField *field, const QString &path, const QString &value)
    {
        owned.emplace_back(field);
        context.fields.append({path, QString(), field});
        context.values.insert(QLatin1Char('[') + path + QLatin1Char(']'), value);
    }
};

// Creates missing parent folders. A failing QVERIFY returns from this helper, not from the calling
// test, but the failure is still recorded.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// The expected wording of a number from a translator of the given language, through the same
// TextFunc call the evaluators are expected to route to.
QString words(const QString &language, TextFunc::WordsMode mode, const QString &number, bool capital)
{
    Translator t;
    t.load(language);
    return TextFunc(&t).numberToWords(mode, number, capital);
}

// inWords is true for the Russian date-in-words rows and false for LongDate.
QString dateWords(const QString &language, const QString &date, bool inWords)
{
    Translator t;
    t.load(language);
    return TextFunc(&t).dateToText(date, dateFormat, inWords);
}

// Character 11: Word templates get it where the text has a line break, while Excel keeps "\n".
const QChar vt(11);

}

// Lets OfficeKind serve as a data column in officeDiagnostics.
Q_DECLARE_METATYPE(OfficeKind)

class tst_templateTokens : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void officeTokens_data();
    void officeTokens();
    void officeLineBreakFlag_data();
    void officeLineBreakFlag();
    void officeDiagnostics_data();
    void officeDiagnostics();
    void textFileEncodings_data();
    void textFileEncodings();
    void barcodeDecodes();
    void sameTokenFirstFieldFills();
    void htmlFill_data();
    void htmlFill();
    void htmlFillIsDeterministic();
    void valueFormat_data();
    void valueFormat();
    void valueForSuffix_data();
    void valueForSuffix();
    void templateKinds_data();
    void templateKinds();
    void escape();
    void decodeTemplate_data();
    void decodeTemplate();
    void encodePage_data();
    void encodePage();

private:
    QString work;
};

void tst_templateTokens::initTestCase()
{
    // All template files live under the current folder, which is also the fixture's workDir.
    work = QDir::currentPath();
    QImage picture(4, 4, QImage::Format_RGB32);
    picture.fill(Qt::red);
    QDir().mkpath(work + QStringLiteral("/.img"));
    QVERIFY(picture.save(work + QStringLiteral("/.img/p1.png")));
    QVERIFY(picture.save(work + QStringLiteral("/.img/p2.png")));
    // Files outside the folders that a value must not reach.
    QVERIFY(picture.save(work + QStringLiteral("/p1.png")));
    // Like the root p1.png, sub/p1.png is reachable only through a value with a path separator.
    QDir().mkpath(work + QStringLiteral("/.img/sub"));
    QVERIFY(picture.save(work + QStringLiteral("/.img/sub/p1.png")));
    // a.txt mixes CRLF and LF endings; text() reads each as one line break.
    writeFile(work + QStringLiteral("/.txt/a.txt"), "first\r\nsecond\n");
    writeFile(work + QStringLiteral("/.txt/x.txt"), "from x");
    writeFile(work + QStringLiteral("/.txt/lines.txt"), "one\ntwo\nthree");
    // Reachable only through "/" in the chosen name, which text() has to refuse.
    writeFile(work + QStringLiteral("/.txt/sub/x.txt"), "inside");
}

void tst_templateTokens::officeTokens_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("kinds"); // "we", "w" or "e"
    QTest::addColumn<QString>("token");
    QTest::addColumn<int>("result");    // OfficeTokenResult::Kind
    QTest::addColumn<QString>("text");  // the text, or the picture's name in .img

    const int none = OfficeTokenResult::Nothing, text = OfficeTokenResult::Text, pic = OfficeTokenResult::Picture;
    const QString en = QStringLiteral("English"), de = QStringLiteral("German"), ru = QStringLiteral("Russian");
    auto row = [](const char *name, const QString &language, const char *kinds, const QString &token, int result,
                  const QString &text) {
        QTest::newRow(name) << language << QString::fromLatin1(kinds) << token << result << text;
    };

    // Field paths match case-sensitively, and a parenthesis inside a name is part of the name, not
    // a call.
    row("field", en, "we", "[Invoice.Number]", text, "42");
    row("linked field", en, "we", "[Invoice.Customer.Name]", text, "Smith & Sons");
    row("field in other case", en, "we", "[Invoice.number]", none, QString());
    row("constant", en, "we", "[Company]", text, "ACME");
    // Office lookup tries fields before constants, so [Invoice.Number], which is also a constant,
    // gives 42.
    row("field before constant", en, "we", "[Invoice.Number]", text, "42");
    row("unknown", en, "we", "[Nobody]", none, QString());
    row("field with parenthesis", en, "we", "[Invoice.Sum (EUR)]", text, "9");
    row("constant with parenthesis", en, "we", "[Rate (x)]", text, "7%");

    const QString number = QStringLiteral("42"), sum = QStringLiteral("1234.56");
    // A capital first letter in the function name gives a capitalised result and a small one a
    // lower-case result; an all-capital name is no function.
    row("Inwords", en, "we", "[Inwords(Invoice.Number)]", text, words(en, TextFunc::wmWords, number, true));
    row("inwords", en, "we", "[inwords(Invoice.Number)]", text, words(en, TextFunc::wmWords, number, false));
    row("INWORDS stays", en, "we", "[INWORDS(Invoice.Number)]", none, QString());
    row("inwordsW", en, "we", "[inwordsW(Invoice.Number)]", text,
        words(en, TextFunc::wmWordsFeminine, number, false));
    row("InwordsSeniorJun", en, "we", "[InwordsSeniorJun(Invoice.Sum)]", text,
        words(en, TextFunc::wmWordsSeniorJun, sum, true));
    row("inwordsSeniorJun", en, "we", "[inwordsSeniorJun(Invoice.Sum)]", text,
        words(en, TextFunc::wmWordsSeniorJun, sum, false));
    row("InwordsSeniorJunior", en, "we", "[InwordsSeniorJunior(Invoice.Sum)]", text,
        words(en, TextFunc::wmWordsSeniorJunior, sum, true));
    row("inwordsSeniorJunior", en, "we", "[inwordsSeniorJunior(Invoice.Sum)]", text,
        words(en, TextFunc::wmWordsSeniorJunior, sum, false));
    row("SenJun", en, "we", "[SenJun(Invoice.Sum)]", text, words(en, TextFunc::wmSenJun, sum, false));
    row("Groups", en, "we", "[Groups(Invoice.Sum)]", text, words(en, TextFunc::wmGroups, sum, false));
    // Arguments must be field paths: a constant as argument, or a missing ")", gives nothing.
    row("argument a constant", en, "we", "[Inwords(Company)]", none, QString());
    row("no closing parenthesis", en, "we", "[Lower(Invoice.Code]", none, QString());

    // Lower lowers only the first character, so ABC becomes aBC; an empty value gives empty text,
    // not nothing.
    row("Lower", en, "we", "[Lower(Invoice.Code)]", text, "aBC");
    row("Lower of empty", en, "we", "[Lower(Invoice.Empty)]", text, "");
    row("LongDate", en, "we", "[LongDate(Invoice.Date)]", text, dateWords(en, march5, false));
    // DateInwords gives nothing outside Russian; officeDiagnostics checks the line it logs.
    row("DateInwords English", en, "we", "[DateInwords(Invoice.Date)]", none, QString());
    row("DateInwords German", de, "we", "[DateInwords(Invoice.Date)]", none, QString());

    // Date parts are read from the stored text with dateFormat; the small-letter day is no
    // function.
    row("Day", en, "we", "[Day(Invoice.Date)]", text, "05");
    row("MonthNumber", en, "we", "[MonthNumber(Invoice.Date)]", text, "03");
    row("Year", en, "we", "[Year(Invoice.Date)]", text, "2012");
    row("Month", en, "we", "[Month(Invoice.Date)]", text, "March");
    row("month", en, "we", "[month(Invoice.Date)]", text, "march");
    row("monthG English", en, "we", "[monthG(Invoice.Date)]", text, "march");
    row("day stays", en, "we", "[day(Invoice.Date)]", none, QString());
    // A number before a date field picks one digit of it. The results fit the eight digits in day,
    // month, year order, so 0 and 9 fall outside and give nothing.
    row("date picker 1", en, "we", "[1(Invoice.Date)]", text, "0");
    row("date picker 4", en, "we", "[4(Invoice.Date)]", text, "3");
    row("date picker 5", en, "we", "[5(Invoice.Date)]", text, "2");
    row("date picker 8", en, "we", "[8(Invoice.Date)]", text, "2");
    row("date picker 9 stays", en, "we", "[9(Invoice.Date)]", none, QString());
    row("date picker 0 stays", en, "we", "[0(Invoice.Date)]", none, QString());
    row("Barcode on a date stays", en, "we", "[Barcode(Invoice.Date)]", none, QString());

    // On text, 1 is the first character and -1 the last. Positions past either end, 0 included,
    // give empty text rather than nothing, unlike the date pickers.
    row("picker 1", en, "we", "[1(Invoice.Code)]", text, "A");
    row("picker -1", en, "we", "[-1(Invoice.Code)]", text, "C");
    row("picker 4", en, "we", "[4(Invoice.Code)]", text, "");
    row("picker 0", en, "we", "[0(Invoice.Code)]", text, "");
    row("picker -4", en, "we", "[-4(Invoice.Code)]", text, "");
    row("unknown function", en, "we", "[Foo(Invoice.Code)]", none, QString());

    // string(field=value?first:second): the compared value is trimmed and compared
    // case-sensitively (State holds "Yes"), the choices keep their spaces, and there must be
    // exactly two choices. A missing field, no condition, or a condition inside another function
    // gives nothing.
    row("string equal", en, "we", "[string(Invoice.Paid=yes?Paid:Open)]", text, "Paid");
    row("string other case", en, "we", "[string(Invoice.State=yes?Paid:Open)]", text, "Open");
    row("string compared trimmed", en, "we", "[string(Invoice.Paid= yes ?Paid:Open)]", text, "Paid");
    row("string choices as written", en, "we", "[string(Invoice.State=yes?Paid: Open )]", text, " Open ");
    row("string three choices", en, "we", "[string(Invoice.Paid=yes?a:b:c)]", none, QString());
    row("string missing field", en, "we", "[string(Invoice.None=yes?a:b)]", none, QString());
    row("string plain argument", en, "we", "[string(Invoice.Paid)]", none, QString());
    row("conditional Lower", en, "we", "[Lower(Invoice.Paid=yes?a:b)]", none, QString());

    // image() adds ".png" to the value, or to the chosen name, and looks in .img; Paid is yes, so
    // "=no" picks p2. A missing file, or a name with "..", "/" or a backslash, gives nothing, even
    // though such files exist.
    row("image", en, "we", "[image(Invoice.Photo)]", pic, "p1.png");
    row("image missing", en, "we", "[image(Invoice.Code)]", none, QString());
    row("image conditional", en, "we", "[image(Invoice.Paid=no?p1:p2)]", pic, "p2.png");
    row("image conditional missing", en, "we", "[image(Invoice.Paid=yes?p3:p2)]", none, QString());
    row("image ..", en, "we", "[image(Invoice.Escape)]", none, QString());
    row("image /", en, "we", "[image(Invoice.Slash)]", none, QString());
    row("image backslash", en, "we", "[image(Invoice.Back)]", none, QString());
    row("image conditional ..", en, "we", "[image(Invoice.Paid=yes?../p1:p2)]", none, QString());

    // text() reads .txt/<name>.txt. Word joins the lines with vt and Excel with "\n". With one
    // choice, a false condition gives empty text; a name with "/" or ".." gives nothing.
    row("text Word", en, "w", "[text(Invoice.Lines)]", text, QStringLiteral("one%1two%1three").arg(vt));
    row("text Excel", en, "e", "[text(Invoice.Lines)]", text, "one\ntwo\nthree");
    row("text CR LF Word", en, "w", "[text(Invoice.Paid=yes?a:b)]", text, QStringLiteral("first%1second").arg(vt));
    row("text CR LF Excel", en, "e", "[text(Invoice.Paid=yes?a:b)]", text, "first\nsecond");
    row("text one choice equal", en, "we", "[text(Invoice.Note=x?x)]", text, "from x");
    row("text one choice not equal", en, "we", "[text(Invoice.Note=y?x)]", text, "");
    row("text missing file", en, "we", "[text(Invoice.Code)]", none, QString());
    row("text /", en, "we", "[text(Invoice.Note=x?sub/x)]", none, QString());
    row("text ..", en, "we", "[text(Invoice.Note=x?../.txt/x)]", none, QString());

    // Under a name marked with the writer's process id.
    row("Barcode", en, "we", "[Barcode(Invoice.Ean)]", pic, ProcessMark::prefix() + "barcode_590123412345.png");
    // Barcode() needs digits: "ABC" and a date give nothing.
    row("Barcode on text", en, "we", "[Barcode(Invoice.Code)]", none, QString());

    // Function names follow the translator's language. Under German, Inwords is unknown and
    // Inworten takes its place, and Gross gives what Lower gives in English.
    row("German Inworten", de, "we", "[Inworten(Invoice.Number)]", text, words(de, TextFunc::wmWords, number, true));
    row("German Inwords stays", de, "we", "[Inwords(Invoice.Number)]", none, QString());
    row("German Gross", de, "we", "[Gross(Invoice.Code)]", text, "aBC");
    row("German Strichcode on text", de, "we", "[Strichcode(Invoice.Code)]", none, QString());
    row("Russian Прописью", ru, "we", "[Прописью(Invoice.Number)]", text, words(ru, TextFunc::wmWords, number, true));
    row("Russian прописью", ru, "we", "[прописью(Invoice.Number)]", text,
        words(ru, TextFunc::wmWords, number, false));
    row("Russian ПрописьюЖ", ru, "we", "[ПрописьюЖ(Invoice.Number)]", text,
        words(ru, TextFunc::wmWordsFeminine, number, true));
    row("Russian ДатаПрописью", ru, "we", "[ДатаПрописью(Invoice.Date)]", text, dateWords(ru, march5, true));
    row("Russian месяца", ru, "we", "[месяца(Invoice.Date)]", text, "марта");
    row("Russian Month", ru, "we", "[Month(Invoice.Date)]", text, "Март");
}

void tst_templateTokens::officeTokens()
{
    QFETCH(QString, language);
    QFETCH(QString, kinds);
    QFETCH(QString, token);
    QFETCH(int, result);
    QFETCH(QString, text);
    Fixture fixture(language, work);
    // Each row runs once for each kind it lists, with a new evaluator over the same fixture.
    for (const OfficeKind kind : {OfficeKind::Word, OfficeKind::Excel}) {
        if (!kinds.contains(QLatin1Char(kind == OfficeKind::Word ? 'w' : 'e')))
            continue;
        OfficeTokenEvaluator evaluator(fixture.context, kind);
        const OfficeTokenResult got = evaluator.evaluate(token);
        QCOMPARE(int(got.kind), result);
        if (result == OfficeTokenResult::Text)
            QCOMPARE(got.text, text);
        // A picture must name an existing file under the work folder's .img.
        if (result == OfficeTokenResult::Picture) {
            QCOMPARE(got.picturePath, QDir(work).absoluteFilePath(QStringLiteral(".img/") + text));
            QVERIFY(QFileInfo(got.picturePath).isFile());
        }
    }
}

// Word sets the flag for each text() token whose field is found, even when the file is missing or
// the choice is empty. A missing field, a plain field and string() leave it unset, and Excel never
// sets it.
void tst_templateTokens::officeLineBreakFlag_data()
{
    QTest::addColumn<QString>("token");
    QTest::addColumn<bool>("word");
    QTest::newRow("text found") << "[text(Invoice.Lines)]" << true;
    QTest::newRow("text file missing") << "[text(Invoice.Code)]" << true;
    QTest::newRow("text conditional") << "[text(Invoice.Note=y?x)]" << true;
    QTest::newRow("text field missing") << "[text(Invoice.None)]" << false;
    QTest::newRow("plain field") << "[Invoice.Lines]" << false;
    QTest::newRow("string") << "[string(Invoice.Paid=yes?a:b)]" << false;
}

void tst_templateTokens::officeLineBreakFlag()
{
    QFETCH(QString, token);
    QFETCH(bool, word);
    Fixture fixture(QStringLiteral("English"), work);
    QCOMPARE(OfficeTokenEvaluator(fixture.context, OfficeKind::Word).evaluate(token).setsLineBreakFlag, word);
    QCOMPARE(OfficeTokenEvaluator(fixture.context, OfficeKind::Excel).evaluate(token).setsLineBreakFlag, false);
}

// Each row expects evaluate to give nothing and log exactly this one debug line, or none when the
// line is empty; leading spaces are part of the line. The "not implemented" prefixes are 1 and 3
// for a date field and 2 and 4 for another, Word before Excel. Only one kind logs a missing image
// or text file in each case.
void tst_templateTokens::officeDiagnostics_data()
{
    QTest::addColumn<OfficeKind>("kind");
    QTest::addColumn<QString>("token");
    QTest::addColumn<QString>("line"); // empty: none
    const OfficeKind w = OfficeKind::Word, e = OfficeKind::Excel;
    QTest::newRow("W not field") << w << "[Nobody]" << "not field, not constant [Nobody]";
    QTest::newRow("E not field") << e << "[Nobody]" << "not field, not constant [Nobody]";
    QTest::newRow("W plain missing") << w << "[Lower(A.b)]" << " !exportFieldValues.contains([A.b])";
    QTest::newRow("E plain missing") << e << "[Lower(A.b)]" << "   !exportFieldValues.contains([A.b])";
    QTest::newRow("W conditional missing") << w << "[string(A.b=1?x:y)]" << "!exportFieldValues.contains([A.b])";
    QTest::newRow("E conditional missing") << e << "[string(A.b=1?x:y)]" << "  !exportFieldValues.contains([A.b])";
    QTest::newRow("W DateInwords") << w << "[DateInwords(Invoice.Date)]" << "DateInwords implemented only for Russian";
    QTest::newRow("E DateInwords") << e << "[DateInwords(Invoice.Date)]" << "DateInwords implemented only for Russian";
    QTest::newRow("W image missing") << w << "[image(Invoice.Code)]" << "image ABC.png not exists";
    QTest::newRow("E image missing") << e << "[image(Invoice.Code)]" << "";
    QTest::newRow("W conditional image missing") << w << "[image(Invoice.Paid=yes?p3:p2)]" << "";
    QTest::newRow("E conditional image missing") << e << "[image(Invoice.Paid=yes?p3:p2)]"
                                                 << "image file p3.png not exists";
    QTest::newRow("W text missing") << w << "[text(Invoice.Code)]" << "text ABC.txt not exists";
    QTest::newRow("E text missing") << e << "[text(Invoice.Code)]" << "";
    QTest::newRow("W date function") << w << "[Foo(Invoice.Date)]" << "1 not implemented: Foo(";
    QTest::newRow("E date function") << e << "[Foo(Invoice.Date)]" << "3 not implemented: Foo(";
    QTest::newRow("W other function") << w << "[Foo(Invoice.Code)]" << "2 not implemented: Foo(";
    QTest::newRow("E other function") << e << "[Foo(Invoice.Code)]" << "4 not implemented: Foo(";
    QTest::newRow("W barcode of no number") << w << "[Barcode(Invoice.Code)]" << "Barcode: \"ABC\" is no EAN-13 number";
    QTest::newRow("E barcode of a sum") << e << "[Barcode(Invoice.Sum)]" << "Barcode: \"1234.56\" is no EAN-13 number";
}

namespace {
QStringList debugLines;
// Keeps only debug-level messages; warnings and other kinds pass unrecorded.
void recordDebug(QtMsgType type, const QMessageLogContext &, const QString &message)
{
    if (type == QtDebugMsg)
        debugLines.append(message);
}
}

void tst_templateTokens::officeDiagnostics()
{
    QFETCH(OfficeKind, kind);
    QFETCH(QString, token);
    QFETCH(QString, line);
    enableDebugOutput();
    Fixture fixture(QStringLiteral("English"), work);
    // Clearing drops earlier rows' lines. The handler is installed only around evaluate and the
    // previous one is restored right after, so the list holds evaluate's lines alone.
    debugLines.clear();
    const QtMessageHandler previous = qInstallMessageHandler(recordDebug);
    const OfficeTokenResult got = OfficeTokenEvaluator(fixture.context, kind).evaluate(token);
    qInstallMessageHandler(previous);
    QCOMPARE(int(got.kind), int(OfficeTokenResult::Nothing));
    QCOMPARE(debugLines, line.isEmpty() ? QStringList() : QStringList{line});
}

// A UTF-8 or UTF-16LE byte order mark decides the encoding. Bytes that are not valid UTF-8 are
// read in the context's export encoding, and one trailing empty line is dropped: "a\n\n" reads as
// "a\n".
void tst_templateTokens::textFileEncodings_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("text");
    const QString cyrillic = QStringLiteral("Привет");
    QTest::newRow("UTF-8") << cyrillic.toUtf8() << cyrillic;
    QTest::newRow("UTF-8 with BOM") << QByteArray("\xEF\xBB\xBF") + cyrillic.toUtf8() << cyrillic;
    QByteArray utf16("\xFF\xFE");
    // UTF-16LE by hand: FF FE, then each code unit low byte first.
    for (const QChar c : cyrillic)
        utf16 += char(c.unicode() & 0xFF), utf16 += char(c.unicode() >> 8);
    QTest::newRow("UTF-16LE with BOM") << utf16 << cyrillic;
    QTest::newRow("not UTF-8: export encoding") << QTextCodec::codecForName("windows-1251")->fromUnicode(cyrillic)
                                                << cyrillic;
    QTest::newRow("empty") << QByteArray() << QString();
    QTest::newRow("empty last line") << QByteArray("a\n\n") << QStringLiteral("a\n");
}

void tst_templateTokens::textFileEncodings()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, text);
    // Each row overwrites enc.txt before reading it.
    writeFile(work + QStringLiteral("/.txt/enc.txt"), bytes);
    Fixture fixture(QStringLiteral("English"), work);
    // Enc gets a value but no field entry; text() finds the file name through values alone.
    fixture.context.values.insert(QStringLiteral("[Invoice.Enc]"), QStringLiteral("enc"));
    const OfficeTokenResult got =
        OfficeTokenEvaluator(fixture.context, OfficeKind::Excel).evaluate(QStringLiteral("[text(Invoice.Enc)]"));
    QCOMPARE(int(got.kind), int(OfficeTokenResult::Text));
    QCOMPARE(got.text, text);
}

void tst_templateTokens::barcodeDecodes()
{
    Fixture fixture(QStringLiteral("English"), work);
    OfficeTokenEvaluator evaluator(fixture.context, OfficeKind::Word);
    const OfficeTokenResult got = evaluator.evaluate(QStringLiteral("[Barcode(Invoice.Ean)]"));
    QCOMPARE(int(got.kind), int(OfficeTokenResult::Picture));
    // The evaluator lists exactly the one file it wrote.
    QCOMPARE(evaluator.writtenBarcodes(), QStringList{got.picturePath});

    // The nominal size at a whole number of pixels per module.
    const QImage image(got.picturePath);
    QVERIFY(!image.isNull());
    // The width must be a whole number of pixels on each of 113 modules, at least 3 each. 113
    // modules at 0.33 mm make the 37.29 mm checked through dots per metre, since width × 1000 /
    // dotsPerMeterX gives millimetres.
    QCOMPARE(image.width() % 113, 0);
    QVERIFY(image.width() / 113 >= 3);
    QVERIFY(qAbs(image.width() * 1000.0 / image.dotsPerMeterX() - 37.29) < 0.05);
    QVERIFY(qAbs(image.height() * 1000.0 / image.dotsPerMeterY() - 25.93) < 0.2);

    // Decoding needs the external ZXingReader; without it the rest is skipped, but the size checks
    // above have already run.
    const QString reader = QStandardPaths::findExecutable(QStringLiteral("ZXingReader"));
    if (reader.isEmpty())
        QSKIP("ZXingReader is not installed");
    QProcess process;
    process.start(reader, {QStringLiteral("-format"), QStringLiteral("EAN13"), got.picturePath});
    QVERIFY(process.waitForFinished(60000));
    const QString out = QString::fromUtf8(process.readAllStandardOutput());
    // The decoded number is the 12 stored digits plus check digit 7. Weights 1, 3, 1, 3… over
    // 5,9,0,1,2,3,4,1,2,3,4,5 sum to 83, and 10 − 3 = 7.
    QVERIFY2(out.contains(QLatin1String("5901234123457")), qPrintable(out));
}

void tst_templateTokens::sameTokenFirstFieldFills()
{
    // Two fields with one display path (a "." in a name): the first in walk
    // order decides, here a text field before a date field.
    Fixture fixture(QStringLiteral("English"), work);
    // These fields live on the stack, and the context holds pointers to them only for this test.
    omStringField text(30, QStringLiteral("Twice"), true, 0);
    omDateField date(31, QStringLiteral("Twice"), true, 0);
    fixture.context.fields.append({QStringLiteral("Invoice.Twice"), QString(), &text});
    fixture.context.fields.append({QStringLiteral("Invoice.Twice"), QString(), &date});
    // One raw value serves both fields, written in dateFormat.
    fixture.context.values.insert(QStringLiteral("[Invoice.Twice]"), march5);
    const OfficeTokenResult got =
        OfficeTokenEvaluator(fixture.context, OfficeKind::Word).evaluate(QStringLiteral("[3(Invoice.Twice)]"));
    QCOMPARE(got.text, QStringLiteral(".")); // the text's third character; the date's would be "0"
}

// HTML fill replaces [path] tokens, constants before fields, and then fills function calls written
// as plain text. A call's argument runs to the next ")", but a filled value counts as one opaque
// piece, so a ")" inside a value does not close the call. Unknown tokens, unreadable dates and
// unclosed calls stay as written, and later calls still fill.
void tst_templateTokens::htmlFill_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("page");
    QTest::addColumn<QString>("filled");
    const QString en = QStringLiteral("English"), de = QStringLiteral("German"), ru = QStringLiteral("Russian");
    const QString twelve = words(en, TextFunc::wmWords, QStringLiteral("12"), true);
    const QString twelveLower = words(en, TextFunc::wmWords, QStringLiteral("12"), false);
    auto row = [](const char *name, const QString &language, const QString &page, const QString &filled) {
        QTest::newRow(name) << language << page << filled;
    };

    row("field", en, "<p>[Invoice.Code]</p>", "<p>ABC</p>");
    row("field other case stays", en, "[Invoice.code]", "[Invoice.code]");
    row("linked field", en, "[Invoice.Customer.Name]", "Smith & Sons");
    // Tokens are read after decoding HTML references, so "&amp;" matches the "&" in a name.
    row("escaped token", en, "[Invoice.A &amp; B]", "amp");
    // As a page in an encoding without Greek letters writes them.
    row("token as character references", en, "[Invoice.&#928;&#959;&#963;&#972;]", "greek");
    // Decimal, hexadecimal in either case, or mixed references all match the same name; a
    // reference to 0, to a negative number or past U+10FFFF stays as written.
    row("token as hexadecimal references", en, "[Invoice.&#x3a0;&#X3BF;&#x3C3;&#x3cc;]", "greek");
    row("token partly as references", en, "[Invoice.&#928;οσ&#972;]", "greek");
    row("constant as a character reference", en, "[&#937;]", "omega");
    row("reference of nothing stays", en, "[Invoice.&#0;] [Invoice.&#-928;] [Invoice.&#x110000;]",
        "[Invoice.&#0;] [Invoice.&#-928;] [Invoice.&#x110000;]");
    row("constant", en, "[Company]", "ACME");
    row("constant before field", en, "[Invoice.Number]", "CONST");
    // Inside a constant's value, field tokens and calls fill, but a constant token stays
    // (htmlFillIsDeterministic).
    row("constant holding a token", en, "[Header]", "No. ABC");
    row("constant holding a call", en, "[Spoken]", twelve);
    row("unknown token stays", en, "[Nobody] [", "[Nobody] [");
    row("value is opaque", en, "[Invoice.Evil]", "[Invoice.Code] Lower(X) Inwords(3) )");
    row("value in an argument", en, "Lower([Invoice.Code])", "aBC");
    row("parenthesis in a value", en, "Lower([Invoice.Paren])", "x)Y");
    row("field with parenthesis", en, "[Invoice.Sum (EUR)]", "9");

    // INWORDS fills here, in lower case, while as an Office token it gives nothing.
    row("Inwords", en, "Inwords(12)", twelve);
    row("inwords", en, "inwords(12)", twelveLower);
    row("INWORDS", en, "INWORDS(12)", twelveLower);
    row("two identical calls", en, "Inwords(12) and Inwords(12)", twelve + " and " + twelve);
    row("InwordsSeniorJun", en, "InwordsSeniorJun([Invoice.Sum])",
        words(en, TextFunc::wmWordsSeniorJun, "1234.56", true));
    row("inwordsSeniorJun", en, "inwordsSeniorJun([Invoice.Sum])",
        words(en, TextFunc::wmWordsSeniorJun, "1234.56", false));
    row("InwordsSeniorJunior", en, "InwordsSeniorJunior([Invoice.Sum])",
        words(en, TextFunc::wmWordsSeniorJunior, "1234.56", true));
    row("inwordsW", en, "inwordsW(2)", words(en, TextFunc::wmWordsFeminine, "2", false));
    row("SenJun", en, "SenJun(1234.5)", words(en, TextFunc::wmSenJun, "1234.5", false));
    row("Groups", en, "Groups(1234567)", words(en, TextFunc::wmGroups, "1234567", false));
    // Nested calls fill from the inside: Inwords(12) gives words, which Lower then gives in the
    // lower form.
    row("nested call", en, "Lower(Inwords(12))", twelveLower);
    row("Lower", en, "Lower(ABC)", "aBC");
    // An empty argument gives empty text, and the spaces on either side remain.
    row("Lower empty", en, "a Lower() b", "a  b");
    row("no closing parenthesis", en, "Lower(AB) Inwords(12", "aB Inwords(12");
    row("argument to the next parenthesis", en, "Lower(AB <b>x</b>) y)", "aB <b>x</b> y)");
    row("LongDate", en, "LongDate(05.03.2012)", dateWords(en, march5, false));
    row("LongDate of a value", en, "LongDate([Invoice.Date])", dateWords(en, march5, false));
    row("LongDate unreadable stays, later fill", en, "LongDate(31.02.2012) LongDate(05.03.2012)",
        "LongDate(31.02.2012) " + dateWords(en, march5, false));
    // A name must not follow a letter or a digit, so Inwords inside DateInwords and after "2" is
    // left alone. After a token it fills, although the value ABC ends in a letter.
    row("DateInwords English stays", en, "DateInwords(05.03.2012)", "DateInwords(05.03.2012)");
    row("Inwords not in DateInwords", en, "DateInwords(12)", "DateInwords(12)");
    row("Inwords not after a digit", en, "2Inwords(12)", "2Inwords(12)");
    row("Inwords after a value", en, "[Invoice.Code]Inwords(12)", "ABC" + twelve);

    row("Day", en, "Day(05.03.2012)", "05");
    row("MonthNumber", en, "MonthNumber([Invoice.Date])", "03");
    row("Month", en, "Month(05.03.2012)", "March");
    row("month", en, "month(05.03.2012)", "march");
    row("Year", en, "Year(05.03.2012)", "2012");
    row("day stays", en, "day(05.03.2012)", "day(05.03.2012)");
    row("Day unreadable stays, later fill", en, "Day(31.02.2012) Day(05.03.2012)", "Day(31.02.2012) 05");
    row("Lower of Month", en, "Lower(Month(05.03.2012))", "march");
    // Functions that only Office tokens know are left as text in HTML.
    row("office functions stay", en, "Barcode(123) image(p1) string(a=b?c:d) text(a) 1(ABC) monthG(05.03.2012)",
        "Barcode(123) image(p1) string(a=b?c:d) text(a) 1(ABC) monthG(05.03.2012)");

    row("German Inworten", de, "Inworten(12)", words(de, TextFunc::wmWords, "12", true));
    row("German Inwords stays", de, "Inwords(12)", "Inwords(12)");
    // inwortenEuroCent is itself a German call, the lower-case senior-junior form, and no shorter
    // name inside it fills.
    row("German EuroCent not in inwortenEuroCent", de, "inwortenEuroCent(2)",
        words(de, TextFunc::wmWordsSeniorJunior, "2", false));
    row("Russian ДатаПрописью", ru, "ДатаПрописью(05.03.2012)", dateWords(ru, march5, true));
    row("Russian Прописью", ru, "Прописью(12)", words(ru, TextFunc::wmWords, "12", true));
    row("Russian ПрописьюЖ", ru, "ПрописьюЖ(2)", words(ru, TextFunc::wmWordsFeminine, "2", true));
    row("Russian Строчный", ru, "Строчный(Прописью(12))", words(ru, TextFunc::wmWords, "12", false));
}

void tst_templateTokens::htmlFill()
{
    QFETCH(QString, language);
    QFETCH(QString, page);
    QFETCH(QString, filled);
    Fixture fixture(language, work);
    QCOMPARE(fillHtmlText(page, fixture.context), filled);
}

void tst_templateTokens::htmlFillIsDeterministic()
{
    // Fifty constants each hold the next one's token: C0 holds [C1] and C10 holds [C11]. One fill
    // turns each token into its constant's text and stops, so [C0] ends as "[C1]". A second fill
    // of the same page must give identical text.
    Fixture fixture(QStringLiteral("English"), work);
    for (int i = 0; i < 50; ++i)
        fixture.context.constants.insert(QStringLiteral("C%1").arg(i), QStringLiteral("[C%1]").arg(i + 1));
    const QString page = QStringLiteral("[C0] [C10] Inwords([Invoice.Sum (EUR)]) [Invoice.Code]");
    const QString first = fillHtmlText(page, fixture.context);
    // Constant values are not expanded again: the first level only.
    QCOMPARE(first, QStringLiteral("[C1] [C11] %1 ABC")
                        .arg(words(QStringLiteral("English"), TextFunc::wmWords, QStringLiteral("9"), true)));
    QCOMPARE(fillHtmlText(page, fixture.context), first);
}

// Every case repeats for four locales, and format is the date format handed over with each. Dates
// are stored as Julian day numbers, and 0 or empty gives empty text. Numbers round to the field's
// decimals (2.6 → 3, -2.6 → -3), a result rounding to zero drops its minus sign (-0.4 → 0), and an
// empty number gives zero with its decimals. A switch value indexes the variants from 0, so 1 is
// green; -1 and 7 fall outside and come back as given.
void tst_templateTokens::valueFormat_data()
{
    QTest::addColumn<QLocale>("locale");
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("decimals");
    QTest::addColumn<QString>("format");
    QTest::addColumn<QString>("raw");
    QTest::addColumn<QString>("text");
    const QLocale c = QLocale::c(), us(QLocale::English, QLocale::UnitedStates), de(QLocale::German, QLocale::Germany),
                  ru(QLocale::Russian, QLocale::Russia);
    const QString day = QString::number(QDate(2012, 3, 5).toJulianDay());
    struct L
    {
        const char *name;
        QLocale locale;
        const char *format;
        const char *date;
        const char *sum;
        const char *zero2;
    } locales[] = {{"C", c, "d MMM yyyy", "5 Mar 2012", "1234567.50", "0.00"},
                   {"en_US", us, "M/d/yyyy", "3/5/2012", "1234567.50", "0.00"},
                   {"de_DE", de, "dd.MM.yyyy", "05.03.2012", "1234567,50", "0,00"},
                   {"ru_RU", ru, "dd.MM.yyyy", "05.03.2012", "1234567,50", "0,00"}};
    for (const L &l : locales) {
        auto row = [&](const char *what, int kind, int decimals, const QString &raw, const QString &text) {
            QTest::addRow("%s %s", l.name, what) << l.locale << kind << decimals << QString::fromLatin1(l.format)
                                                 << raw << text;
        };
        row("date", ftDate, 0, day, QString::fromLatin1(l.date));
        row("no date", ftDate, 0, "0", "");
        row("empty date", ftDate, 0, "", "");
        row("grouped number", ftNumber, 2, "1234567.5", QString::fromLatin1(l.sum));
        row("empty number", ftNumber, 2, "", QString::fromLatin1(l.zero2));
        row("rounds up", ftNumber, 0, "2.6", "3");
        row("negative", ftNumber, 0, "-2.6", "-3");
        row("minus zero", ftNumber, 0, "-0.4", "0");
        row("minus zero decimals", ftNumber, 2, "-0.001", QString::fromLatin1(l.zero2));
        row("switch -1", ftSwitch, 0, "-1", "-1");
        row("switch 1", ftSwitch, 0, "1", "green");
        row("switch 7", ftSwitch, 0, "7", "7");
        row("string", ftString, 0, "a\nb <c>", "a\nb <c>");
    }
}

// Builds the field kind each row names; the switch variants are red and green.
void tst_templateTokens::valueFormat()
{
    QFETCH(QLocale, locale);
    QFETCH(int, kind);
    QFETCH(int, decimals);
    QFETCH(QString, format);
    QFETCH(QString, raw);
    QFETCH(QString, text);
    std::unique_ptr<omField> field;
    if (kind == ftDate) {
        field = std::make_unique<omDateField>(1, QStringLiteral("D"), true, 0);
    } else if (kind == ftNumber) {
        auto number = std::make_unique<omNumberField>(1, QStringLiteral("N"), true, 0);
        number->decimals = decimals;
        field = std::move(number);
    } else if (kind == ftSwitch) {
        auto radio = std::make_unique<omRadioField>(1, QStringLiteral("S"), true, 0);
        radio->variants = QStringList{QStringLiteral("red"), QStringLiteral("green")};
        field = std::move(radio);
    } else {
        field = std::make_unique<omStringField>(1, QStringLiteral("T"), true, 0);
    }
    QCOMPARE(formatTemplateValue(raw, field.get(), locale, format), text);
}

// The suffix is matched case-insensitively. HTML escapes the five characters and turns "\n" into
// "<br/>", Word replaces "\n" with vt, and Excel and every other suffix leave the text as is.
void tst_templateTokens::valueForSuffix_data()
{
    QTest::addColumn<QString>("suffix");
    QTest::addColumn<QString>("value");
    const QString raw = QStringLiteral("<script>x</script>\n'a' & \"b\"");
    QTest::newRow("html") << "html" << "&lt;script&gt;x&lt;/script&gt;<br/>&#39;a&#39; &amp; &quot;b&quot;";
    QTest::newRow("HTML") << "HTML" << "&lt;script&gt;x&lt;/script&gt;<br/>&#39;a&#39; &amp; &quot;b&quot;";
    QTest::newRow("doc") << "doc" << QString(raw).replace(QLatin1Char('\n'), vt);
    QTest::newRow("DOCX") << "DOCX" << QString(raw).replace(QLatin1Char('\n'), vt);
    QTest::newRow("xls") << "xls" << raw;
    QTest::newRow("xlsx") << "xlsx" << raw;
    // Only the exact suffixes name a kind: these are no Word or HTML templates.
    QTest::newRow("docm") << "docm" << raw;
    QTest::newRow("htm") << "htm" << raw;
    QTest::newRow("mydoc") << "mydoc" << raw;
}

// Only html, doc, docx, xls and xlsx name a kind, in any case; the doc.bak row hands over its last
// suffix only.
void tst_templateTokens::templateKinds_data()
{
    QTest::addColumn<QString>("suffix");
    QTest::addColumn<int>("kind");
    QTest::newRow("html") << "html" << int(TemplateKind::Html);
    QTest::newRow("Html") << "Html" << int(TemplateKind::Html);
    QTest::newRow("doc") << "doc" << int(TemplateKind::Word);
    QTest::newRow("DOCX") << "DOCX" << int(TemplateKind::Word);
    QTest::newRow("xls") << "xls" << int(TemplateKind::Excel);
    QTest::newRow("XlsX") << "XlsX" << int(TemplateKind::Excel);
    QTest::newRow("htm") << "htm" << int(TemplateKind::None);
    QTest::newRow("docm") << "docm" << int(TemplateKind::None);
    QTest::newRow("xlsm") << "xlsm" << int(TemplateKind::None);
    QTest::newRow("doc.bak") << "bak" << int(TemplateKind::None);
    QTest::newRow("empty") << "" << int(TemplateKind::None);
}

void tst_templateTokens::templateKinds()
{
    QFETCH(QString, suffix);
    QFETCH(int, kind);
    QCOMPARE(int(templateKindOf(suffix)), kind);
}

void tst_templateTokens::valueForSuffix()
{
    QFETCH(QString, suffix);
    QFETCH(QString, value);
    omStringField field(1, QStringLiteral("T"), true, 0);
    QCOMPARE(templateValueFor(QStringLiteral("<script>x</script>\n'a' & \"b\""), &field, suffix, QLocale::c(),
                              dateFormat),
             value);
    // A number is formatted the same way for every suffix: 1234.25 at one decimal in the German
    // locale becomes 1234,3.
    omNumberField number(2, QStringLiteral("N"), true, 0);
    number.decimals = 1;
    QCOMPARE(templateValueFor(QStringLiteral("1234.25"), &number, suffix, QLocale(QLocale::German, QLocale::Germany),
                              dateFormat),
             QStringLiteral("1234,3"));
}

// All five characters are replaced, the single quote as &#39;; empty text stays empty.
void tst_templateTokens::escape()
{
    QCOMPARE(htmlEscape(QStringLiteral("a & b < c > d \" e ' f")),
             QStringLiteral("a &amp; b &lt; c &gt; d &quot; e &#39; f"));
    QCOMPARE(htmlEscape(QString()), QString());
}

// The named encoding decodes the bytes, an unknown or empty name falls back to UTF-8, and a UTF-8
// byte order mark wins over the name.
void tst_templateTokens::decodeTemplate_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("encoding");
    QTest::addColumn<QString>("text");
    const QString cyrillic = QStringLiteral("<p>Счёт</p>");
    QTest::newRow("windows-1251") << QTextCodec::codecForName("windows-1251")->fromUnicode(cyrillic)
                                  << "windows-1251" << cyrillic;
    QTest::newRow("UTF-8") << cyrillic.toUtf8() << "UTF-8" << cyrillic;
    QTest::newRow("unknown name falls back to UTF-8") << cyrillic.toUtf8() << "no-such-codec" << cyrillic;
    QTest::newRow("empty name falls back to UTF-8") << cyrillic.toUtf8() << "" << cyrillic;
    QTest::newRow("byte order mark wins") << QByteArray("\xEF\xBB\xBF") + cyrillic.toUtf8() << "windows-1251"
                                          << cyrillic;
}

void tst_templateTokens::decodeTemplate()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, encoding);
    QFETCH(QString, text);
    QCOMPARE(decodeHtmlTemplate(bytes, encoding), text);
}

// encodeHtmlPage writes the page in the named encoding and makes its declaration name it. A meta
// charset or http-equiv charset already in the head is rewritten; otherwise a meta is inserted
// right after the <head ...> tag, after a doctype, or at the start. <header> is not a head, and a
// charset meta in the body is left while one is added to the head.
void tst_templateTokens::encodePage_data()
{
    QTest::addColumn<QString>("page");
    QTest::addColumn<QString>("encoding");
    QTest::addColumn<QString>("written"); // decoded back in the encoding
    QTest::newRow("meta charset rewritten")
        << "<html><head><meta charset=\"utf-8\"><title>Счёт</title></head></html>" << "windows-1251"
        << "<html><head><meta charset=\"windows-1251\"><title>Счёт</title></head></html>";
    QTest::newRow("http-equiv rewritten")
        << "<HEAD><META http-equiv=\"Content-Type\" content=\"text/html; charset=windows-1252\"></HEAD>"
        << "UTF-8" << "<HEAD><META http-equiv=\"Content-Type\" content=\"text/html; charset=UTF-8\"></HEAD>";
    QTest::newRow("added after head") << "<html><head lang=\"ru\"><title>x</title></head><body>ё</body></html>"
                                      << "KOI8-R"
                                      << "<html><head lang=\"ru\"><meta charset=\"KOI8-R\"><title>x</title></head>"
                                         "<body>ё</body></html>";
    QTest::newRow("header is no head") << "<header>x</header>" << "UTF-8" << "<meta charset=\"UTF-8\"><header>x</header>";
    QTest::newRow("added after doctype") << "<!DOCTYPE html><p>x</p>" << "UTF-8"
                                         << "<!DOCTYPE html><meta charset=\"UTF-8\"><p>x</p>";
    QTest::newRow("charset in the body is not the head's")
        << "<head></head><body><meta charset=\"x\"></body>" << "UTF-8"
        << "<head><meta charset=\"UTF-8\"></head><body><meta charset=\"x\"></body>";
    // Characters the encoding lacks become decimal references, one per character even beyond
    // U+FFFF, as for 😀; Ж and € exist in windows-1251 and stay.
    QTest::newRow("character references") << "<head></head>中 😀 Ж €" << "windows-1251"
                                          << "<head><meta charset=\"windows-1251\"></head>&#20013; &#128512; Ж €";
    QTest::newRow("unknown encoding writes UTF-8") << "<head></head>中" << "no-such-codec"
                                                   << "<head><meta charset=\"UTF-8\"></head>中";
}

void tst_templateTokens::encodePage()
{
    QFETCH(QString, page);
    QFETCH(QString, encoding);
    QFETCH(QString, written);
    const QByteArray bytes = encodeHtmlPage(page, encoding);
    // Decoding mirrors encodeHtmlPage's fallback to UTF-8 for an unknown name.
    QTextCodec *codec = QTextCodec::codecForName(encoding.toLatin1());
    if (!codec)
        codec = QTextCodec::codecForName("UTF-8");
    QCOMPARE(codec->toUnicode(bytes), written);
}

VESK_TEST_MAIN(tst_templateTokens)
#include "tst_templateTokens.moc"

// The README's worked template example fills as the README says: its Word
// template, written into a real .docx, goes through the Word filler, and its
// HTML line through the HTML fill, from the record the README describes. The
// results its function table shows are what the functions give.
#include "DocxDocument.h"
#include "DocxWord.h"
#include "HtmlTemplateFill.h"
#include "OfficeOutput.h"
#include "OfficeTokenEvaluator.h"
#include "TemplateValueFormat.h"
#include "TestEnv.h"
#include "Translator.h"
#include "Types.h"
#include "UrlOpener.h"
#include "WordFiller.h"
#include "displayHelpers.h"
#include "omDateField.h"
#include "omNumberField.h"
#include "omRadioField.h"
#include "omStringField.h"

#include <QDate>
#include <QDir>
#include <QFile>

#include <memory>
#include <vector>

namespace {

// The text of the first ``` block after the first place marker stands.
QString blockAfter(const QString &text, const QString &marker, qsizetype *end = nullptr)
{
    // Returns the text between the first "```" line after the marker and the next "\n```". It
    // returns empty text if the marker or either fence is missing. For "```\nab\n```" with the
    // fence at 0, close is 6, the result is "ab" and *end is 10, just past the closing fence.
    const qsizetype at = text.indexOf(marker);
    if (at < 0)
        return QString();
    const qsizetype open = text.indexOf(QLatin1String("```\n"), at);
    const qsizetype close = open < 0 ? -1 : text.indexOf(QLatin1String("\n```"), open + 4);
    if (close < 0)
        return QString();
    if (end)
        *end = close + 4;
    return text.mid(open + 4, close - open - 4);
}

// The README's record: order 118 of 5 March 2026 for Anna Kovalenko of Kyiv,
// 1301.50, shipped; the constant "Our company".
struct Order
{
    // raw[i] pairs with owned[i], and context() relies on this when it walks both by one index.
    std::vector<std::unique_ptr<omField>> owned;
    QList<QPair<QString, QString>> raw; // display path, stored value
    // context() hands out a pointer to this translator, so a context must not outlive its Order.
    Translator translator;

    // The date is stored as its Julian day number. Status is stored as "2", the third variant
    // counting from 0, so the record reads as shipped and not paid, which the string() row depends
    // on.
    Order()
    {
        translator.load(QStringLiteral("English"));
        auto *number = new omNumberField(1, QStringLiteral("Number"), true, 0);
        auto *amount = new omNumberField(2, QStringLiteral("Amount"), true, 0);
        // decimals controls the digits after the point when templateValueFor formats the amount.
        amount->decimals = 2;
        auto *status = new omRadioField(3, QStringLiteral("Status"), true, 0);
        status->variants = {QStringLiteral("New"), QStringLiteral("Paid"), QStringLiteral("Shipped")};
        add(number, QStringLiteral("Order.Number"), QStringLiteral("118"));
        add(new omDateField(4, QStringLiteral("Date"), true, 0), QStringLiteral("Order.Date"),
            QString::number(QDate(2026, 3, 5).toJulianDay()));
        add(new omStringField(1, QStringLiteral("Name"), true, 0), QStringLiteral("Order.Client.Name"),
            QStringLiteral("Anna Kovalenko"));
        add(new omStringField(2, QStringLiteral("City"), true, 0), QStringLiteral("Order.Client.City"),
            QStringLiteral("Kyiv"));
        add(amount, QStringLiteral("Order.Amount"), QStringLiteral("1301.5"));
        add(status, QStringLiteral("Order.Status"), QStringLiteral("2"));
    }

    // Takes ownership of the field and records its path and stored value at the same index.
    void add(omField *field, const QString &path, const QString &value)
    {
        owned.emplace_back(field);
        raw.append({path, value});
    }

    // The context a browse form hands the filler of a template with this suffix.
    TemplateContext context(const QString &suffix) const
    {
        // Unlike the token tests' fixture, the values here are already formatted by
        // templateValueFor for the given suffix and keyed by the bracketed path. An "html" context
        // therefore holds escaped text and a "docx" context holds Word line breaks.
        TemplateContext c;
        c.translator = &translator;
        c.dateFormat = dateFormat();
        c.workDir = QDir::currentPath();
        c.exportEncoding = QStringLiteral("UTF-8");
        // The README's constant, which tokens reach by this name.
        c.constants.insert(QStringLiteral("Our company"), QStringLiteral("Larch and Linden Stationers Ltd"));
        for (qsizetype i = 0; i < raw.size(); ++i) {
            omField *field = owned.at(size_t(i)).get();
            c.fields.append(TemplateField{raw.at(i).first, QString(), field});
            c.values.insert(QLatin1Char('[') + raw.at(i).first + QLatin1Char(']'),
                            templateValueFor(raw.at(i).second, field, suffix, QLocale(), c.dateFormat));
        }
        return c;
    }
};

}

// Every expectation is read from README.md, so an edit to the README's example, its filled result
// or its function table that no longer matches the code fails here.
class tst_templateGuide : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void wordExample();
    void htmlLine();
    void functionTable_data();
    void functionTable();

private:
    // The whole README; the next two fields hold the example's template block and its filled
    // block.
    QString readme;
    QString templateText;
    QString filledText;
    // Index into readme just past the filled block; htmlLine starts its search there.
    qsizetype afterExample = 0;
    // Local paths of the files the filler asked to open.
    QStringList opened;
};

void tst_templateGuide::initTestCase()
{
    QFile file(TestEnv::sourceFile("../README.md"));
    QVERIFY2(file.open(QIODevice::ReadOnly), "README.md not found");
    readme = QString::fromUtf8(file.readAll());
    qsizetype end = 0;
    // The filled block is searched only after the template block.
    templateText = blockAfter(readme, QStringLiteral("An example: a Word template holding"), &end);
    // afterExample comes back relative to readme.mid(end), so end is added to make it an index
    // into readme.
    filledText = blockAfter(readme.mid(end), QStringLiteral("shipped, as"), &afterExample);
    afterExample += end;
    QVERIFY2(!templateText.isEmpty() && !filledText.isEmpty(), "the README's example is not found");
    // Files the filler opens are recorded instead of shown, and returning true reports the open as
    // done.
    UrlOpener::setHandler([this](const QUrl &url) {
        opened << url.toLocalFile();
        return true;
    });
}

void tst_templateGuide::cleanupTestCase()
{
    // Restores the default opener so that later tests open nothing through this lambda.
    UrlOpener::setHandler({});
}

void tst_templateGuide::wordExample()
{
    // Builds the Word template from the README's template block and saves it under a folder named
    // after the object. The job's templatePath then points at it.
    DocxDocument blank;
    blank.createBlank();
    blank.insertAfter(templateText);
    QVERIFY(QDir().mkpath(QStringLiteral("Order")));
    QVERIFY(blank.save(QStringLiteral("Order/Delivery note.docx")));

    const Order order;
    WordFillJob job;
    job.templatePath = QDir::current().absoluteFilePath(QStringLiteral("Order/Delivery note.docx"));
    job.suffix = QStringLiteral("docx");
    job.objectName = QStringLiteral("Order");
    // The main key's value is part of the output name. ".../.doc/Order.Delivery note.118.docx" is
    // made of the object name, the template's base name and the number 118.
    job.mainKey = QStringLiteral("[Order.Number]");
    job.context = order.context(job.suffix);
    DocxWord word;
    word.setVersion(DocxWord::version);
    QStringList messages;
    // Messages the filler would show are collected; the README example has to fill without any.
    WordFiller filler(word, nullptr, [&messages](const QString &text) { messages << text; });
    QCOMPARE(filler.fill(job), WordFiller::Filled);
    QVERIFY2(messages.isEmpty(), qPrintable(messages.join(QLatin1Char('\n'))));
    // Exactly one file is opened: the filled copy.
    QCOMPARE(opened.size(), 1);
    QVERIFY2(opened.first().endsWith(QLatin1String("/.doc/Order.Delivery note.118.docx")), qPrintable(opened.first()));

    DocxDocument filled;
    QVERIFY(filled.open(opened.first()));
    // Empty paragraphs are dropped so that the remaining lines can be compared with the README's
    // filled block, which has no blank lines between them.
    QStringList lines = filled.paragraphTexts();
    lines.removeAll(QString());
    QCOMPARE(lines.join(QLatin1Char('\n')), filledText);
}

// Takes the backticked line from the README sentence after the example and fills it as an HTML
// template. The result must equal the filled block's "Amount:" line.
void tst_templateGuide::htmlLine()
{
    // "In an HTML template the amount line reads `...` and gives the same text."
    const qsizetype at = readme.indexOf(QLatin1String("In an HTML template the amount line reads"), afterExample);
    QVERIFY(at >= 0);
    const qsizetype open = readme.indexOf(QLatin1Char('`'), at);
    const qsizetype close = readme.indexOf(QLatin1Char('`'), open + 1);
    // open > 0 also rules out the -1 returned when no backtick follows.
    QVERIFY(open > 0 && close > open);
    const QString line = readme.mid(open + 1, close - open - 1);
    const QString expected = filledText.split(QLatin1Char('\n')).filter(QStringLiteral("Amount:")).value(0);
    QVERIFY(!expected.isEmpty());
    const Order order;
    QCOMPARE(fillHtmlText(line, order.context(QStringLiteral("html"))), expected);
}

// shown is a snippet that must occur in the README's table, and the evaluated text must occur
// inside it. The date functions share one snippet because the table gives their results in one
// cell; 1 and -1 share another.
void tst_templateGuide::functionTable_data()
{
    QTest::addColumn<QString>("token");
    QTest::addColumn<QString>("shown"); // the result as the table writes it
    const auto row = [](const char *token, const char *shown) {
        QTest::newRow(token) << QString::fromUtf8(token) << QString::fromUtf8(shown);
    };
    row("[Inwords(Order.Amount)]", "the whole part in words: One thousand three hundred one |");
    row("[InwordsSeniorJun(Order.Amount)]", "| One thousand three hundred one dollars 50 cents. |");
    row("[InwordsSeniorJunior(Order.Amount)]", "| One thousand three hundred one dollars fifty cents |");
    row("[SenJun(Order.Amount)]", "| $ 1,301 50 cents |");
    row("[Groups(Order.Amount)]", "| 1,301.50 |");
    row("[Lower(Order.Client.Name)]", "a small first letter: anna Kovalenko |");
    row("[LongDate(Order.Date)]", "| March 5, 2026. |");
    row("[Day(Order.Date)]", "| 05, 03, March, march, 2026 |");
    row("[MonthNumber(Order.Date)]", "| 05, 03, March, march, 2026 |");
    row("[Month(Order.Date)]", "| 05, 03, March, march, 2026 |");
    row("[month(Order.Date)]", "| 05, 03, March, march, 2026 |");
    row("[Year(Order.Date)]", "| 05, 03, March, march, 2026 |");
    row("[monthG(Order.Date)]", "small: march (");
    row("[1(Order.Client.Name)]", "from the start or the end: A, o;");
    row("[-1(Order.Client.Name)]", "from the start or the end: A, o;");
    row("[5(Order.Date)]", "`[5(Order.Date)]` gives 2 |");
    // This snippet is prose, so functionTable checks this row against its exact result instead.
    row("[string(Order.Status=Paid?Paid with thanks.:Please pay on delivery.)]", "the first text when the field is exactly Paid, else the second");
}

void tst_templateGuide::functionTable()
{
    QFETCH(QString, token);
    QFETCH(QString, shown);
    // Fails first when the README no longer carries the snippet, before any evaluation.
    QVERIFY2(readme.contains(shown), qPrintable(shown));
    const Order order;
    const TemplateContext context = order.context(QStringLiteral("docx"));
    // Evaluated as a Word token over values formatted for a docx template.
    OfficeTokenEvaluator evaluator(context, OfficeKind::Word);
    const OfficeTokenResult result = evaluator.evaluate(token);
    QCOMPARE(result.kind, OfficeTokenResult::Text);
    if (token.startsWith(QLatin1String("[string(")))
        QCOMPARE(result.text, QStringLiteral("Please pay on delivery.")); // the order is shipped, not paid
    else
        QVERIFY2(shown.contains(result.text), qPrintable(result.text));
}

VESK_TEST_MAIN(tst_templateGuide)
#include "tst_templateGuide.moc"

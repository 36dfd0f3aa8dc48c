/*
 * Builds a fixture in a RecordingHost once per run and checks the blank HTML template against it
 * at three levels. The first is the body text for small hand-made objects, built from a
 * BlankTemplateOutline. The second is the whole encoded page, compared against golden files. The
 * third is a fill of that page from the values the host answers for a stored record. The remaining
 * cases drive a real MainWindow in a fresh folder, with the same objects saved through its
 * structure page, and check the written file, the message boxes raised and the URLs handed to
 * UrlOpener. blank is the shared path from the host's Client object to encoded bytes.
 */
#include "BlankHtmlTemplate.h"
#include "BlankTemplateOutline.h"
#include "HtmlTemplateFill.h"
#include "MainWindow.h"
#include "RecordingHost.h"
#include "TemplateValueFormat.h"
#include "TestEnv.h"
#include "Types.h"
#include "UrlOpener.h"
#include "cmn.h"
#include "displayHelpers.h"
#include "htmlEscape.h"
#include "omNumberField.h"
#include "omObjLinkField.h"
#include "omRadioField.h"
#include "personActions.h"
#include "quietMainWindow.h"
#include "sdiObjects.h"
#include "windowFixture.h"

#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QToolButton>

// The starter HTML template of an object: its exact text for a fixture with
// every field kind, a link and constants (golden files), in two languages
// and two encodings; filled at once from a real record it leaves no token
// and no call behind; the structure page writes it through the dialog.
class tst_blankHtmlTemplate : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void bodies_data();
    void bodies();
    void golden_data();
    void golden();
    void filledAtOnce_data();
    void filledAtOnce();
    void fromTheStructurePage();
    void unwritableFile();
    void cutWalkSaidOnce();
    void namesBeyondTheEncoding();

private:
    static void addPageRows();
    QByteArray blank(const QString &language, const QString &encoding, BlankTemplateOutline *outline = nullptr);

    // Created with the fixture in initTestCase and deleted in cleanupTestCase; it is shared by
    // every row, so filledAtOnce empties and refills its tables each time.
    RecordingHost *host = nullptr;
};

namespace {

// The title holds a Cyrillic letter, an ampersand and an apostrophe, so the page heading and the
// typed file name both carry characters that need escaping.
const QString title = QStringLiteral("Счёт & Co's");

// Renames in place and returns the same pointer; ownership stays with the object that holds the
// field.
omField *named(omField *field, const QString &name)
{
    field->name = name;
    return field;
}

// Client (1): a field of every kind, a second number, a link to Town (2),
// a Cyrillic name and one with an apostrophe.
void defineFixture(RecordingHost *host)
{
    omObject &town = host->define(2, {{1, ftString}, {2, ftString}});
    town.name = "Town";
    named(town.fields.at(0).get(), "Title");
    named(town.fields.at(1).get(), "Region");
    omObject &client = host->define(1, {{1, ftString}, {2, ftNumber}, {3, ftDate}, {4, ftSwitch}, {5, ftObject, 2},
                                        {6, ftLabel}, {7, ftNumber}, {8, ftString}, {9, ftString}});
    client.name = "Client";
    // Names are assigned by position, so this list must follow the nine field definitions above in
    // order.
    const QStringList names{"Name", "Sum", "Paid", "State", "Town", "Note", "Count", "Адрес", "Boss's name"};
    for (int i = 0; i < names.size(); ++i)
        named(client.fields.at(i).get(), names.at(i));
    // Index 1 is Sum and index 3 is State; these casts depend on the kinds passed to define above.
    static_cast<omNumberField *>(client.fields.at(1).get())->decimals = 2;
    static_cast<omRadioField *>(client.fields.at(3).get())->variants = QStringList{"Open", "Closed"};
    // The constants mix a space, different letter cases and Cyrillic, which the sorted constants
    // paragraph and the fill must both handle.
    host->constants()->insert("VAT", "20");
    host->constants()->insert("bank account", "UA 1234");
    host->constants()->insert("Bank", "Big Bank");
    host->constants()->insert("Директор", "Петренко");
}

QString goldenName(const QString &language, const QString &encoding)
{
    // A relative path, used both under the source tree and under the VESK_GOLDEN folder.
    return QStringLiteral("golden/blankHtml_%1_%2.html").arg(language, encoding);
}

omObject *fieldsObject(const QList<int> &types, const QStringList &names)
{
    // The caller owns the returned object. Field ids start at 1 in list order, and names needs at
    // least as many entries as types.
    auto *o = new omObject(1, "Client", 10);
    for (int i = 0; i < types.size(); ++i)
        o->fields << omFieldPtr(createField(types.at(i), i + 1, names.at(i), true, 0));
    return o;
}

}

void tst_blankHtmlTemplate::initTestCase()
{
    host = new RecordingHost;
    defineFixture(host);
}

void tst_blankHtmlTemplate::cleanupTestCase()
{
    delete host;
    host = nullptr;
}

QByteArray tst_blankHtmlTemplate::blank(const QString &language, const QString &encoding,
                                        BlankTemplateOutline *outline)
{
    // A fresh translator on each call, so each row's language is loaded on its own.
    Translator translator;
    translator.load(language);
    // The lambda resolves linked object ids through the host, so Client's link field reaches Town.
    const BlankTemplateOutline o = BlankTemplateOutline::of(
        *host->objectById(1), [this](int id) { return host->objectById(id); }, *host->constants(), translator);
    // The outline is copied out only on request, so filledAtOnce can list every token and function
    // the page contains.
    if (outline)
        *outline = o;
    return BlankHtmlTemplate::encoded(title, o, translator, encoding);
}

// The body for the small objects of the edge cases, English table.
void tst_blankHtmlTemplate::bodies_data()
{
    QTest::addColumn<QList<int>>("types");
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QStringList>("constants");
    QTest::addColumn<QString>("body");
    // Every body starts with this table opening; field rows follow, and the closing tag comes
    // straight after the last one.
    const QString table = "<table width=\"100%\" cellspacing=\"0\" cellpadding=\"4\">";
    // The first number field, Sum, is the example argument in every line of this paragraph.
    const QString numbers = "\n<p><b>Functions for number</b>:<br/>Inwords - Inwords([Client.Sum])"
                            "<br/>inwords - inwords([Client.Sum])<br/>InwordsW - InwordsW([Client.Sum])"
                            "<br/>inwordsW - inwordsW([Client.Sum])<br/>Groups - Groups([Client.Sum])"
                            "<br/>SenJun - SenJun([Client.Sum])<br/>InwordsSeniorJun - InwordsSeniorJun([Client.Sum])"
                            "<br/>inwordsSeniorJun - inwordsSeniorJun([Client.Sum])"
                            "<br/>InwordsSeniorJunior - InwordsSeniorJunior([Client.Sum])"
                            "<br/>inwordsSeniorJunior - inwordsSeniorJunior([Client.Sum])</p>";
    const QString sumRow = "\n<tr><td>Sum</td><td>[Client.Sum]</td></tr>";
    // clang-format off
    QTest::newRow("no fields: the empty table and the constants, sorted")
        << QList<int>{} << QStringList{} << QStringList{"b", "B", "A&<"}
        << table + "</table>\n<br/>\n<p><b>Constants</b>:<br/>A&amp;&lt;: [A&amp;&lt;], B: [B], b: [b].</p>";
    // U+E000 comes before U+1F600 by code point, although the latter's UTF-16 high surrogate
    // 0xD83D is lower than 0xE000; this row pins the code-point order.
    QTest::newRow("constants in code-point order, as the office templates list them")
        << QList<int>{} << QStringList{} << QStringList{QString::fromUcs4(U"\U0001F600"), QString(QChar(0xE000))}
        << table + "</table>\n<br/>\n<p><b>Constants</b>:<br/>" + QChar(0xE000) + ": [" + QChar(0xE000) + "], "
               + QString::fromUcs4(U"\U0001F600") + ": [" + QString::fromUcs4(U"\U0001F600") + "].</p>";
    QTest::newRow("only labels: an empty other-functions paragraph")
        << QList<int>{ftLabel} << QStringList{"Note"} << QStringList{}
        << table + "</table>\n<br/>\n<p><b>Other functions</b>:<br/></p>";
    // Two numbers give two table rows but only one functions paragraph, and with no text field the
    // other-functions paragraph stays empty.
    QTest::newRow("number, no text; the first number is the example")
        << QList<int>{ftNumber, ftNumber} << QStringList{"Sum", "Count"} << QStringList{}
        << table + sumRow + "\n<tr><td>Count</td><td>[Client.Count]</td></tr></table>\n<br/>" + numbers
           + "\n<p><b>Other functions</b>:<br/></p>";
    QTest::newRow("Client with Name and Sum")
        << QList<int>{ftString, ftNumber} << QStringList{"Name", "Sum"} << QStringList{}
        << table + "\n<tr><td>Name</td><td>[Client.Name]</td></tr>" + sumRow + "</table>\n<br/>" + numbers
           + "\n<p><b>Other functions</b>:<br/>Lower([Client.Name])</p>";
    // The apostrophe becomes &#39; only in the label cell, while tokens keep it raw and escape
    // only the ampersand. A date field adds its own paragraph, using the first date as the
    // example.
    QTest::newRow("names escaped as text, tokens as the filler finds them")
        << QList<int>{ftDate, ftString} << QStringList{"O'Day", "R&D"} << QStringList{}
        << table + "\n<tr><td>O&#39;Day</td><td>[Client.O'Day]</td></tr>"
                   "\n<tr><td>R&amp;D</td><td>[Client.R&amp;D]</td></tr></table>\n<br/>"
                   "\n<p><b>Functions for date</b>:<br/>LongDate - LongDate([Client.O'Day])<br/>Day - Day([Client.O'Day])"
                   "<br/>Month - Month([Client.O'Day])<br/>month - month([Client.O'Day])"
                   "<br/>MonthNumber - MonthNumber([Client.O'Day])<br/>Year - Year([Client.O'Day])</p>"
                   "\n<p><b>Other functions</b>:<br/>Lower([Client.R&amp;D])</p>";
    // clang-format on
}

void tst_blankHtmlTemplate::bodies()
{
    QFETCH(QList<int>, types);
    QFETCH(QStringList, names);
    QFETCH(QStringList, constants);
    QFETCH(QString, body);
    std::unique_ptr<omObject> object(fieldsObject(types, names));
    // Every constant gets the same value; only the names and their order affect the body.
    QHash<QString, QString> table;
    for (const QString &name : constants)
        table.insert(name, "value");
    Translator english;
    english.load("English");
    const BlankTemplateOutline outline = BlankTemplateOutline::of(
        *object, [](int) { return nullptr; }, table, english);
    QCOMPARE(BlankHtmlTemplate::body(outline, english), body);
}

void tst_blankHtmlTemplate::addPageRows()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("encoding");
    // Four rows, each language with each encoding.
    for (const char *language : {"English", "Russian"})
        for (const char *encoding : {"UTF-8", "windows-1251"})
            QTest::addRow("%s %s", language, encoding) << QString(language) << QString(encoding);
}

void tst_blankHtmlTemplate::golden_data()
{
    addPageRows();
}

// VESK_GOLDEN names a folder to write the pages to instead, for review.
void tst_blankHtmlTemplate::golden()
{
    QFETCH(QString, language);
    QFETCH(QString, encoding);
    const QByteArray page = blank(language, encoding);
    const QString out = qEnvironmentVariable("VESK_GOLDEN");
    // A run with VESK_GOLDEN set writes the page and returns before comparing, so it never fails
    // on a mismatch.
    if (!out.isEmpty()) {
        QDir(out).mkpath("golden");
        QFile f(out + "/" + goldenName(language, encoding));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(page);
        return;
    }
    QFile f(TestEnv::sourceFile(goldenName(language, encoding)));
    QVERIFY2(f.open(QIODevice::ReadOnly), qPrintable(goldenName(language, encoding)));
    // Bytes outside this set, including non-ASCII and windows-1251 bytes, become %XX, so a
    // mismatch shows readably in the failure output.
    QCOMPARE(QString::fromLatin1(page.toPercentEncoding("<>\"/ =;:!-[]()&'#.,_{}\n")),
             QString::fromLatin1(f.readAll().toPercentEncoding("<>\"/ =;:!-[]()&'#.,_{}\n")));
}

void tst_blankHtmlTemplate::filledAtOnce_data()
{
    addPageRows();
}

// The context is what a fill of record 7 gets: the walk's fields, their
// values read by the template values request and formatted for HTML.
void tst_blankHtmlTemplate::filledAtOnce()
{
    QFETCH(QString, language);
    QFETCH(QString, encoding);
    // Both tables are emptied first because the host persists across rows. Record 7 links to town
    // 3 through f5, and f4 = 1 selects the second variant, Closed, which is checked below.
    host->exec("DELETE FROM t1");
    host->exec("DELETE FROM t2");
    host->exec("INSERT INTO t2 (f0, f1, f2) VALUES (3, 'Kyiv', 'Centre')");
    host->exec(QStringLiteral("INSERT INTO t1 (f0, f1, f2, f3, f4, f5, f7, f8, f9) VALUES "
                              "(7, 'Anna', 1234.5, %1, 1, 3, 12, 'Street 1', 'Bob')")
                   .arg(QDate(2012, 3, 5).toJulianDay()));

    BlankTemplateOutline outline;
    const QByteArray page = blank(language, encoding, &outline);
    Translator translator;
    translator.load(language);
    TemplateContext context;
    context.fields = walkTemplateFields(host->objectById(1), [this](int id) { return host->objectById(id); }).fields;
    QStringList items;
    // Each item is "index|,path", and items are joined with "|:"; the answer gives the index back,
    // so each value is matched to its field by position in context.fields.
    for (int i = 0; i < context.fields.size(); ++i)
        items << QString::number(i) + "|," + context.fields.at(i).requestPath;
    // The request is object 1, record 7 and the template name, separated by "|;".
    host->request(rcTemplateData, "1|;7|;Blank.html|;" + items.join("|:"));
    QCOMPARE(host->answers.size(), 1);
    const QStringList answer = host->answers.first().text.split("|;");
    // The answer has two parts; only the second, the list of items, is read.
    QCOMPARE(answer.size(), 2);
    for (const QString &item : answer.at(1).split("|:")) {
        const int i = item.section("|,", 0, 0).toInt();
        const TemplateField &f = context.fields.at(i);
        // Each value is formatted for HTML with the default locale and date format, and keyed by
        // the bracketed display path the template uses.
        context.values.insert("[" + f.displayPath + "]",
                              templateValueFor(item.section("|,", 1), f.field, "html", QLocale(), dateFormat()));
    }
    context.constants = *host->constants();
    context.translator = &translator;
    context.dateFormat = dateFormat();
    context.workDir = QDir::currentPath();
    context.exportEncoding = encoding;

    // The page is decoded from its encoding first, the same step a fill of a file read from disk
    // takes.
    const QString filled = fillHtmlText(decodeHtmlTemplate(page, encoding), context);
    QStringList left;
    // A token may survive either raw or HTML-escaped, so both forms are searched for.
    for (const BlankTemplateOutline::Entry &e : outline.fields)
        for (const QString &t : {"[" + e.path + "]", htmlEscape("[" + e.path + "]")})
            if (filled.contains(t))
                left << t;
    for (const QString &name : outline.constants)
        if (filled.contains("[" + name + "]"))
            left << name;
    // A function name still followed by "(" would be a call the fill did not evaluate.
    QStringList calls = outline.numberFunctions + outline.dateFunctions;
    QVERIFY(!outline.lowerFunction.isEmpty());
    calls << outline.lowerFunction;
    for (const QString &name : calls)
        if (filled.contains(name + "("))
            left << name + "(";
    QVERIFY2(left.isEmpty(), qPrintable(left.join(", ") + "\n" + filled));
    // Values from a text field, the linked Town, the street field, the switch and the constants,
    // including Cyrillic text that must survive windows-1251.
    for (const char *value : {"Anna", "Kyiv", "Centre", "Street 1", "Closed", "Big Bank", "Петренко"})
        QVERIFY2(filled.contains(QString::fromUtf8(value)), value);
    QVERIFY(filled.contains("<h1>" + htmlEscape(title) + "</h1>"));
}

namespace {

omObject namedObject(int id, const QString &name, const QList<int> &types, const QStringList &names, int linked = -1)
{
    // One slot more than the field count; every link field points at the object given by linked,
    // and the default of -1 is used only by objects with no links.
    omObject o(id, name, int(types.size()) + 1);
    o.detailTabs.insert(0, "Detail");
    for (int i = 0; i < types.size(); ++i) {
        omField *f = createField(types.at(i), i + 1, names.at(i), true, 0);
        if (types.at(i) == ftObject)
            static_cast<omObjLinkField *>(f)->sourceObjectId = linked;
        o.fields << omFieldPtr(f);
    }
    return o;
}

// Installs a recording URL handler and clears it on destruction, so a failed check that returns
// early still removes it.
struct OpenedUrls
{
    OpenedUrls()
    {
        UrlOpener::setHandler([this](const QUrl &url) {
            urls << url;
            return true;
        });
    }
    ~OpenedUrls() { UrlOpener::setHandler({}); }
    QList<QUrl> urls;
};

// The real window in a fresh folder, with the fixture's objects and
// constants saved through its structure page and its page on show.
std::unique_ptr<MainWindow> fixtureWindow(const QString &encoding)
{
    windowFixture::enterFreshFolder("window");
    QuietPromo::freshCache();
    auto w = windowFixture::startWindow();
    // Set before the objects are saved, so the later template write uses this encoding.
    w->settings().exportEncoding = encoding;
    sdiObjects *page = w->structurePage();
    page->saveObj(namedObject(2, "Town", {ftString, ftString}, {"Title", "Region"}));
    omObject client = namedObject(1, "Client",
                                  {ftString, ftNumber, ftDate, ftSwitch, ftObject, ftLabel, ftNumber, ftString, ftString},
                                  {"Name", "Sum", "Paid", "State", "Town", "Note", "Count", "Адрес", "Boss's name"}, 2);
    static_cast<omNumberField *>(client.fields.at(1).get())->decimals = 2;
    static_cast<omRadioField *>(client.fields.at(3).get())->variants = QStringList{"Open", "Closed"};
    page->saveObj(client);
    page->constants.insert("VAT", "20");
    page->constants.insert("bank account", "UA 1234");
    page->constants.insert("Bank", "Big Bank");
    page->constants.insert("Директор", "Петренко");
    // Both objects and all four constants are committed together here.
    page->saveStructure(true);
    // Shows the structure page through its menu action, so its list and buttons can be clicked.
    windowFixture::menuAction(w.get(), "Structure")->trigger();
    return w;
}

void selectObject(MainWindow *w, const QString &name)
{
    auto *list = w->structurePage()->findChild<QListWidget *>("listObj");
    QListWidgetItem *item = personActions::itemOf(list, name);
    // QVERIFY in this void helper returns only from selectObject; the calling case goes on after
    // it.
    QVERIFY(item);
    personActions::clickItem(list, item);
}

}

// A person selects Client, clicks Template, names the template and saves:
// the page is written in the export encoding beside nothing else in the
// object's folder and handed to the desktop.
void tst_blankHtmlTemplate::fromTheStructurePage()
{
    QuietPromo quiet;
    OpenedUrls opened;
    TestEnv::clearBoxes();
    {
        auto w = fixtureWindow("windows-1251");
        // The English table maps Inwords to itself, which the English golden file relies on.
        QCOMPARE(w->translator()->translate("Inwords"), QString("Inwords"));
        selectObject(w.get(), "Client");
        // As the office layer reports them: the dialog offers both, Html last.
        w->setOfficeVersions(16, 16);
        auto *button = w->structurePage()->findChild<QToolButton *>("btn_Template");
        clickIntoModal(button, "modalTemplate", [](QWidget *d) {
            auto *kinds = d->findChild<QComboBox *>("boxTemplateType");
            QCOMPARE(kinds->count(), 3);
            QCOMPARE(kinds->currentText(), QString("MS Word"));
            // findData(0) picks the HTML entry by its item data, not by its place in the list.
            kinds->setCurrentIndex(kinds->findData(0));
            // Typed as one key with the whole text, as an input method gives it.
            QTest::sendKeyEvent(QTest::Click, d->findChild<QLineEdit *>("editName"), Qt::Key_unknown, title,
                                Qt::NoModifier);
            QTest::mouseClick(d->findChild<QPushButton *>("ctrl_Save"), Qt::LeftButton);
        });
        const QString path = QDir::current().absoluteFilePath("Client/" + title + ".html");
        // Hidden files are listed too, so any leftover temporary file beside the template fails
        // the check.
        QCOMPARE(QDir("Client").entryList(QDir::Files | QDir::Hidden), QStringList{title + ".html"});
        QFile written(path);
        QVERIFY(written.open(QIODevice::ReadOnly));
        QFile golden(TestEnv::sourceFile(goldenName("English", "windows-1251")));
        QVERIFY(golden.open(QIODevice::ReadOnly));
        // The file written through the dialog must equal, byte for byte, the English windows-1251
        // golden page built from the same title.
        QCOMPARE(written.readAll(), golden.readAll());
        // The desktop gets exactly one URL, the canonical path of the written file.
        QCOMPARE(opened.urls, QList<QUrl>{QUrl::fromLocalFile(QFileInfo(path).canonicalFilePath())});
        QVERIFY(TestEnv::boxes().isEmpty());
    }
    // The inner scope destroys the window before the case leaves its folder.
    windowFixture::leaveFolder();
}

// A file that cannot be written is said, and nothing is left or opened.
void tst_blankHtmlTemplate::unwritableFile()
{
    QuietPromo quiet;
    OpenedUrls opened;
    TestEnv::clearBoxes();
    {
        auto w = fixtureWindow("UTF-8");
        selectObject(w.get(), "Client");
        // The missing subfolder and the < > in the name make the write fail; the path appears
        // escaped in the box text.
        const QString path = QDir::current().absoluteFilePath("Client/missing/<x>.html");
        w->structurePage()->createHtml(path, "x");
        QCOMPARE(TestEnv::boxes().size(), 1);
        QCOMPARE(TestEnv::boxes().first().kind, MessageSeam::Critical);
        QCOMPARE(TestEnv::boxes().first().text,
                 "The template file <b>" + htmlEscape(path) + "</b> cannot be written.");
        // A failed write must not create the missing folder.
        QVERIFY(!QFileInfo::exists("Client/missing"));
        QVERIFY(opened.urls.isEmpty());
    }
    windowFixture::leaveFolder();
}

// 50 links to an object of 50 fields reach 2,500 fields: the template lists
// the first 2,000, as a fill fills them, and says so once.
void tst_blankHtmlTemplate::cutWalkSaidOnce()
{
    QuietPromo quiet;
    OpenedUrls opened;
    TestEnv::clearBoxes();
    {
        auto w = fixtureWindow("UTF-8");
        // 50 link fields, each to Part with 50 strings, give 50 × 50 = 2,500 paths. The cut at
        // 2,000 keeps links f1 to f40 whole, so f40.f50 is the last row.
        QList<int> strings(50, ftString);
        QList<int> links(50, ftObject);
        QStringList names;
        for (int i = 1; i <= 50; ++i)
            names << QString("f%1").arg(i);
        w->structurePage()->saveObj(namedObject(4, "Part", strings, names));
        w->structurePage()->saveObj(namedObject(3, "Wide", links, names, 4));
        selectObject(w.get(), "Wide");
        // Clears any boxes raised while saving, so only the cut message is counted.
        TestEnv::clearBoxes();
        const QString path = QDir::current().absoluteFilePath("Wide.html");
        w->structurePage()->createHtml(path, "Wide");
        QCOMPARE(TestEnv::boxes().size(), 1);
        QCOMPARE(TestEnv::boxes().first().text,
                 QString("The object has more than 2000 template fields; only the first 2000 are used."));
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QString page = QString::fromUtf8(f.readAll());
        // One <tr> for each kept field.
        QCOMPARE(page.count("<tr>"), 2000);
        QVERIFY(page.contains("[Wide.f40.f50]"));
        QVERIFY(!page.contains("[Wide.f41."));
        // The page is still handed to the desktop once after the cut.
        QCOMPARE(opened.urls.size(), 1);
    }
    windowFixture::leaveFolder();
}

// A field and a constant named in letters the export encoding cannot hold
// stand in the blank template as character references; the fill still
// finds them there.
void tst_blankHtmlTemplate::namesBeyondTheEncoding()
{
    // A Greek field name and a Greek constant, neither of which windows-1251 can hold.
    std::unique_ptr<omObject> object(fieldsObject({ftString}, {QStringLiteral("Ποσό")}));
    const QHash<QString, QString> constants{{QStringLiteral("Ω"), QStringLiteral("omega")}};
    Translator english;
    english.load("English");
    const BlankTemplateOutline outline = BlankTemplateOutline::of(
        *object, [](int) { return nullptr; }, constants, english);
    const QByteArray page = BlankHtmlTemplate::encoded("T", outline, english, "windows-1251");
    // Each Greek letter becomes a decimal reference: Π is 928, ο is 959, σ is 963, ό is 972 and Ω
    // is 937.
    QVERIFY2(page.contains("[Client.&#928;&#959;&#963;&#972;]"), page.constData());
    QVERIFY2(page.contains("[&#937;]"), page.constData());

    TemplateContext context;
    context.values.insert(QStringLiteral("[Client.Ποσό]"), QStringLiteral("forty"));
    context.constants = constants;
    context.translator = &english;
    context.exportEncoding = QStringLiteral("windows-1251");
    // Decoding and filling must map the references back to the names, so both the field token and
    // the constant token get replaced.
    const QString filled = fillHtmlText(decodeHtmlTemplate(page, "windows-1251"), context);
    QVERIFY2(!filled.contains("[Client.") && !filled.contains("[&#937;]"), qPrintable(filled));
    QVERIFY2(filled.contains("forty") && filled.contains("omega"), qPrintable(filled));
}

VESK_TEST_MAIN(tst_blankHtmlTemplate)
#include "tst_blankHtmlTemplate.moc"

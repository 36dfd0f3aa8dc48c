/*
 * Checks the starter Word template at three levels. createBlankWord is run against a WordRecorder,
 * and its recorded automation lines and the RecordingProgress events are compared in order.
 * wordTemplateText is checked for the exact text it builds from an object's fields, the constants
 * and the function names. sdiObjects::createWord is checked end to end: it writes a real .docx,
 * which is read back and handed to the UrlOpener handler. The Objects fixture shares a Town object
 * (id 4) and a Client object (id 3) whose link field points at Town; its lookup resolves ids to
 * them.
 */
#include "BlankWordTemplate.h"
#include "DocxDocument.h"
#include "RecordingProgress.h"
#include "TestEnv.h"
#include "Translator.h"
#include "UrlOpener.h"
#include "WordRecorder.h"
#include "ctorFixture.h"
#include "omDateField.h"
#include "omNumberField.h"
#include "omObjLinkField.h"
#include "omStringField.h"
#include "percentProgress.h"
#include "sdiObjects.h"
#include "xsdNumbers.h"

#include <QDir>

// The starter Word template: its text for the object's fields, constants
// and functions, the calls that write it, and the real file the structure
// page's slot leaves for the desktop.
class tst_blankWordTemplate : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void cleanup();
    void callSequence_data();
    void callSequence();
    void failureQuits();
    void textOfAnObject();
    void text_data();
    void text();
    void translatedNames();
    void slotWritesTheFile();
};

namespace {

// Two linked objects for the text tests; lookup() captures this, so the lambda is only valid while
// the fixture lives.
struct Objects
{
    omObject town{4, "Town", 3};
    omObject client{3, "Client", 9};
    Objects()
    {
        town.fields << omFieldPtr(new omStringField(1, "Title", true, 0));
        client.fields << omFieldPtr(new omStringField(1, "Name", true, 0)) << omFieldPtr(new omNumberField(2, "Sum", true, 0))
                      << omFieldPtr(new omDateField(3, "Date", true, 0));
        // The link's sourceObjectId of 4 makes the lookup return town, so the template lists the
        // link by its target's first field, as Town.Title - [Client.Town.Title].
        auto *link = new omObjLinkField(4, "Town", true, 0);
        link->sourceObjectId = 4;
        client.fields << omFieldPtr(link) << omFieldPtr(new omNumberField(5, "Other", true, 0));
    }
    ObjectLookup lookup()
    {
        // Any id other than 4 or 3 yields nullptr, which the text test uses with id 9 to act as a
        // link to a deleted object.
        return [this](int id) { return id == 4 ? &town : id == 3 ? &client : nullptr; };
    }
};

} // namespace

void tst_blankWordTemplate::cleanup()
{
    // The slot test installs a capturing handler; clearing it here keeps that lambda, and its
    // captured local list, from outliving the test.
    UrlOpener::setHandler({});
}

void tst_blankWordTemplate::callSequence_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<int>("format");
    // The second SaveAs argument follows the extension: these rows expect 12 for .docx and 0 for
    // .doc.
    QTest::newRow("docx") << "/t/Client/Letter.docx" << 12;
    QTest::newRow("doc") << "/t/Client/Letter.doc" << 0;
}

void tst_blankWordTemplate::callSequence()
{
    QFETCH(QString, path);
    QFETCH(int, format);
    WordRecorder word;
    RecordingProgress progress;
    // The fourth argument is the folder under which the .img and .txt directories are checked
    // afterwards; no message callback is given.
    QVERIFY(createBlankWord(word, &progress, path, "\nName - [Client.Name]", QDir::currentPath(), nullptr, {}));
    QCOMPARE(word.lines(), (QStringList{
                               "-|create|Word.Application|",
                               "application|set|Visible|false",
                               "application|sub-object|Documents()|",
                               "Documents|sub-object|Add()|",
                               "application|sub-object|Options()|",
                               "Options|set|CheckSpellingAsYouType(bool)|false",
                               "Options|set|CheckGrammarAsYouType(bool)|false",
                               "application|sub-object|ActiveDocument()|",
                               "active document|sub-object|Range()|",
                               "range|call|InsertAfter(QString)|\nName - [Client.Name]",
                               "active document|call|SaveAs(QVariant, QVariant)|" + path + ";" + QString::number(format),
                               "application|set|Visible|true",
                           }));
    // Three progress steps are announced up front, and the final step comes before hide.
    QCOMPARE(progress.events, (QStringList{"max 3", "step", "Opening Word", "show", "step", "Creating structure",
                                           "step", "hide"}));
    // A successful run leaves both side folders in the given directory.
    QVERIFY(QDir(".img").exists());
    QVERIFY(QDir(".txt").exists());
}

void tst_blankWordTemplate::failureQuits()
{
    // Each sub-object, when returned null, must stop the run before any text goes in, quit Word
    // and still hide the progress.
    for (const char *missing : {"Documents()", "Add()", "Options()", "ActiveDocument()", "Range()"}) {
        WordRecorder word;
        word.nullObjects.insert(missing);
        RecordingProgress progress;
        QVERIFY(!createBlankWord(word, &progress, "x.docx", "text", QDir::currentPath(), nullptr, {}));
        QCOMPARE(word.lines().last(), QString("application|call|Quit()|"));
        QVERIFY(word.lines().filter("InsertAfter").isEmpty());
        QCOMPARE(progress.events.last(), QString("hide"));
    }
    // A failed SaveAs also quits Word, and reports through the callback with the path on a second
    // line.
    WordRecorder saveFails;
    saveFails.saveSucceeds = false;
    QStringList messages;
    RecordingProgress progress;
    QVERIFY(!createBlankWord(saveFails, &progress, "x.docx", "text", QDir::currentPath(), nullptr,
                             [&messages](const QString &m) { messages << m; }));
    QCOMPARE(saveFails.lines().last(), QString("application|call|Quit()|"));
    QCOMPARE(messages, QStringList{"Unable to save file\nx.docx"});
}

void tst_blankWordTemplate::textOfAnObject()
{
    Objects o;
    // Keys cover upper and lower case and characters beyond ASCII. The expected order (Z, a, b,
    // U+E000, then the emoji) is code-point order: a plain UTF-16 comparison would put the emoji's
    // leading surrogate before U+E000.
    const QHash<QString, QString> constants{{"b", "2"}, {"a", "1"}, {"Z", "3"}, {QString(QChar(0xE000)), "4"},
                                            {QString::fromUcs4(U"\U0001F600"), "5"}};
    const QString text = wordTemplateText(&o.client, o.lookup(), constants, nullptr);
    // Only the first number field (Sum) and the first date field get the function lists, and only
    // the first text field (Name) gets the other functions. Other, a second number field, appears
    // only in the field list. Barcode always names Client.Field.
    const QString expected = QString(
        "\nName - [Client.Name]\nSum - [Client.Sum]\nDate - [Client.Date]\nTown.Title - [Client.Town.Title]"
        "\nOther - [Client.Other]"
        "\n\nConstants:\nZ: [Z]\na: [a]\nb: [b]\n%1: [%1]\n%2: [%2]"
        "\n\nFunctions for number:"
        "\nInwords - [Inwords(Client.Sum)]\ninwords - [inwords(Client.Sum)]\nInwordsW - [InwordsW(Client.Sum)]"
        "\ninwordsW - [inwordsW(Client.Sum)]\nGroups - [Groups(Client.Sum)]\nSenJun - [SenJun(Client.Sum)]"
        "\nInwordsSeniorJun - [InwordsSeniorJun(Client.Sum)]\ninwordsSeniorJun - [inwordsSeniorJun(Client.Sum)]"
        "\nInwordsSeniorJunior - [InwordsSeniorJunior(Client.Sum)]"
        "\ninwordsSeniorJunior - [inwordsSeniorJunior(Client.Sum)]"
        "\n\nFunctions for date:"
        "\nLongDate - [LongDate(Client.Date)]\nDay - [Day(Client.Date)]\nMonth - [Month(Client.Date)]"
        "\nmonth - [month(Client.Date)]\nMonthNumber - [MonthNumber(Client.Date)]\nYear - [Year(Client.Date)]"
        "\n\nOther functions:\n[Lower(Client.Name)]\n[1(Client.Name)]\n[2(Client.Name)]\n[-1(Client.Name)]"
        "\n[-2(Client.Name)]\n[image(Client.Name)]\n[text(Client.Name)]\n[Barcode(Client.Field)]")
                                 .arg(QString(QChar(0xE000)), QString::fromUcs4(U"\U0001F600"));
    QCOMPARE(text, expected);
}

void tst_blankWordTemplate::text_data()
{
    QTest::addColumn<int>("mainLinksTo"); // 0: the main field is text
    QTest::addColumn<QString>("otherFunctions");
    // When the first field is a link, the other functions use its resolved name, and only the 1(
    // and 2( forms are listed.
    QTest::newRow("main field links") << 4 << "[1(Client.Town.Title)]\n[2(Client.Town.Title)]";
    // With no object behind id 9 the name is empty, so each function is left with an open bracket.
    QTest::newRow("link to a deleted object") << 9 << "[1(]\n[2(]\n[-1(]\n[-2(]\n[image(]\n[text(]";
}

void tst_blankWordTemplate::text()
{
    QFETCH(int, mainLinksTo);
    QFETCH(QString, otherFunctions);
    Objects o;
    auto *link = new omObjLinkField(7, "Town", true, 0);
    link->sourceObjectId = mainLinksTo;
    omObject invoice(5, "Client", 8);
    invoice.fields << omFieldPtr(link) << omFieldPtr(new omNumberField(2, "Sum", true, 0));
    const QString text = wordTemplateText(&invoice, o.lookup(), {}, nullptr);
    QVERIFY2(text.contains("\n\nOther functions:\n" + otherFunctions), qPrintable(text));
    // Lower is listed only for a text field, and this object has none.
    QVERIFY(!text.contains("Lower(")); // no text field
    QVERIFY(!text.contains("Constants"));
    QVERIFY(text.endsWith("\n[Barcode(Client.Field)]"));

    omObject bare(6, "Bare", 1);
    // An object without fields yields an empty string, not even the Barcode line.
    QCOMPARE(wordTemplateText(&bare, o.lookup(), {}, nullptr), QString());
}

void tst_blankWordTemplate::translatedNames()
{
    Objects o;
    Translator german;
    german.load("German");
    const QString text = wordTemplateText(&o.client, o.lookup(), {}, &german);
    // The German translator renames the number functions and the barcode function.
    QVERIFY2(text.contains("\nInworten - [Inworten(Client.Sum)]\ninworten - [inworten(Client.Sum)]"), qPrintable(text));
    QVERIFY(text.contains("[Strichcode(Client.Feld)]") || text.contains("[Strichcode(Client."));
    // Date function names are not translated.
    QVERIFY(text.contains("\nDay - [Day(Client.Date)]")); // fixed names stay
}

void tst_blankWordTemplate::slotWritesTheFile()
{
    CtorTestHost host;
    QWidget window;
    window.resize(400, 300);
    sdiObjects page(&window, &host);
    Objects o;
    auto *client = new omObject(o.client);
    // The copy keeps only a text and a number field, so the written file has no date section.
    client->fields = {omFieldPtr(new omStringField(1, "Name", true, 0)), omFieldPtr(new omNumberField(2, "Sum", true, 0))};
    page.document.append(client);
    page.constants.insert("VAT", "20");
    QStringList opened;
    UrlOpener::setHandler([&opened](const QUrl &url) {
        opened << url.toLocalFile();
        return true;
    });

    QDir(".img").removeRecursively();
    QDir(".txt").removeRecursively();
    // Nothing selected: nothing happens.
    page.selectedObjectId = -1;
    page.createWord(QDir::current().absoluteFilePath("Client/none.docx"));
    QVERIFY(opened.isEmpty());
    QVERIFY(!QDir(".img").exists());

    // The target's folder must exist before the slot writes into it.
    QDir().mkpath("Client");
    page.selectedObjectId = client->id;
    const QString path = QDir::current().absoluteFilePath("Client/Letter.docx");
    page.createWord(path);
    // The written path goes to the UrlOpener handler exactly once, and the progress window is
    // hidden again by then.
    QCOMPARE(opened, QStringList{path});
    QVERIFY(!page.progress->isVisible());
    // The file is checked with xsdNumbers::invalid, which must return nothing, before it is
    // parsed.
    QCOMPARE(xsdNumbers::invalid(path), QStringList());
    DocxDocument doc;
    QVERIFY(doc.open(path));
    const QStringList lines = doc.paragraphTexts();
    // The text starts with a newline, so the first paragraph is empty, and an empty paragraph
    // separates the fields from the constants.
    QCOMPARE(lines.mid(0, 4), (QStringList{"", "Name - [Client.Name]", "Sum - [Client.Sum]", ""}));
    QVERIFY(lines.contains("VAT: [VAT]"));
    QVERIFY(lines.contains("Inwords - [Inwords(Client.Sum)]"));
    QCOMPARE(lines.last(), QString("[Barcode(Client.Field)]"));
}

VESK_TEST_MAIN(tst_blankWordTemplate)
#include "tst_blankWordTemplate.moc"

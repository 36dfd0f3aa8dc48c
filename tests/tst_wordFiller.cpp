/*
 * Drives WordFiller against WordRecorder, which logs every call the filler makes as a
 * pipe-separated line, and compares these logs with exact expected sequences. Other tests check
 * the progress events, output naming, the token scanner, the main key of an object and the refusal
 * to overwrite a copy that is open elsewhere. init writes a small template into Client, copies it
 * as Letter.doc, writes .img/p1.png and fixes the tag generator to one string so that pieced
 * inserts can be predicted. cleanup restores the generator and deletes .doc, so each test starts
 * with no outputs. job() builds the common fill, and messages collects whatever the filler
 * reports.
 */
#include "DocxWord.h"
#include "OfficeOutput.h"
#include "OfficeVersions.h"
#include "OfficeProgress.h"
#include "ProcessMark.h"
#include "TestEnv.h"
#include "WordFiller.h"
#include "WordRecorder.h"
#include "omNumberField.h"
#include "omObjLinkField.h"
#include "omObject.h"
#include "omStringField.h"
#include "windowFixture.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QRegularExpression>

// The Word filler's calls to the word processor, recorded: the sequence
// for old and new versions, long texts in pieces, the failures, the name
// of the filled copy.
class tst_wordFiller : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void callSequence_data();
    void callSequence();
    void progressSteps();
    void longTextsInPieces_data();
    void longTextsInPieces();
    void lineBreakFlagTurnsBreaksIntoParagraphs();
    void failures_data();
    void failures();
    void failedPictureEndsItsLoop();
    void failedSaveIsReported();
    void tokenScan_data();
    void tokenScan();
    void outputName_data();
    void outputName();
    void mainFieldKeyFollowsLink();
    void openCopyIsNotReplaced();
    void docTemplateWithoutLibreOffice();
    void mainWindowOffersWord();

private:
    WordFillJob job(const QString &suffix = "docx") const;
    QStringList messages;
};

namespace {

// Turns each progress call into a text event so a test can compare the whole order; setMaximum
// resets value, so steps count from 1 after each new maximum.
class RecordingProgress : public OfficeProgress
{
public:
    QStringList events;
    int value = 0;
    void setMaximum(int maximum) override
    {
        value = 0;
        events << QString("max %1").arg(maximum);
    }
    void step() override { events << QString("value %1").arg(++value); }
    void show() override { events << "show"; }
    void setText(const QString &text) override { events << "text " + text; }
    void hide() override { events << "hide"; }
};

// The version selects the method signature; after the search text come the fixed option values the
// filler passes, then the replacement and a final 2.
QString replaceLine(int version, const QString &find, const QString &with)
{
    return "Find|call|" + WordRecorder::replaceSignature(version) + "|" + find
           + ";true;false;false;false;false;true;0;false;" + with + ";2";
}

// Holds the target path and format number, followed by the filler's fixed remaining arguments.
QString saveLine(const QString &path, int format)
{
    return "document|call|" + WordRecorder::saveSignature() + "|" + path + ";" + QString::number(format)
           + ";false;;true;;false;true;true;false;false;20127;false;false;0;false";
}

} // namespace

void tst_wordFiller::init()
{
    messages.clear();
    QDir().mkpath("Client");
    QFile f("Client/Letter.final.docx");
    QVERIFY(f.open(QIODevice::WriteOnly));
    // The template is the 8 bytes "template"; openCopyIsNotReplaced relies on that size to
    // recognise a fresh copy.
    f.write("template");
    f.close();
    QFile::copy("Client/Letter.final.docx", "Client/Letter.doc");
    QDir().mkpath(".img");
    QImage image(4, 4, QImage::Format_RGB32);
    image.fill(Qt::blue);
    QVERIFY(image.save(".img/p1.png"));
    // A fixed tag makes the pieces of long texts predictable in the expected log lines.
    WordFiller::setTagGenerator([] { return QString("0123abcd-ef4"); });
}

void tst_wordFiller::cleanup()
{
    WordFiller::setTagGenerator({});
    // Removing .doc means each test sees only its own outputs, and the lock-file test never meets
    // an old copy.
    QDir(".doc").removeRecursively();
}

WordFillJob tst_wordFiller::job(const QString &suffix) const
{
    WordFillJob j;
    // "doc" selects Letter.doc; any other suffix selects the .docx template.
    j.templatePath = QDir::current().absoluteFilePath(suffix == "doc" ? "Client/Letter.doc" : "Client/Letter.final.docx");
    j.suffix = suffix;
    j.objectName = "Client";
    j.mainKey = "[Client.Name]";
    // Name gives the output name its "Ann"; Note contains a \v line break for the line-break test;
    // Firm is a constant rather than a record value.
    j.context.values = {{"[Client.Name]", "Ann"}, {"[Client.Photo]", "p1"}, {"[Client.Note]", "a\vb"}};
    j.context.constants = {{"Firm", "Acme"}};
    j.context.workDir = QDir::currentPath();
    return j;
}

void tst_wordFiller::callSequence_data()
{
    QTest::addColumn<int>("version");
    QTest::addColumn<QString>("suffix");
    QTest::addColumn<int>("format");
    // Each row gives the Word version, the template suffix and the format number the save must
    // pass: the .docx rows save with 12, the .doc rows with 0, and the row named "no Word found"
    // uses version -1.
    QTest::newRow("Word 11") << 11 << "docx" << 12;
    QTest::newRow("no Word found") << -1 << "doc" << 0;
    QTest::newRow("Word 16") << 16 << "docx" << 12;
    QTest::newRow("Word 16, .doc saved as .doc") << 16 << "doc" << 0;
}

void tst_wordFiller::callSequence()
{
    QFETCH(int, version);
    QFETCH(QString, suffix);
    QFETCH(int, format);
    WordRecorder word;
    word.setVersion(version);
    // \r separates paragraphs; [Client.Name] occurs twice but needs only one replace call,
    // [Client.Missing] has no value and gets none, and the image token is found once.
    word.text = QString("Dear [Client.Name] of [Firm]\r[image(Client.Photo)] [Client.Name]\r[Client.Missing]\r");
    word.findHits["[image(Client.Photo)]"] = 1;
    WordFiller filler(word, nullptr, [this](const QString &m) { messages << m; });
    QCOMPARE(filler.fill(job(suffix)), WordFiller::Filled);

    // The output path is .doc/<object>.<template base>.<main value>.<suffix>, and
    // "Letter.final.docx" contributes only "Letter".
    const QString out = QDir::current().absoluteFilePath(".doc/Client.Letter.Ann." + suffix);
    QCOMPARE(filler.outputPath(), out);
    QVERIFY(QFile::exists(out));
    // Word opens a hidden working copy beside the output, gone after the fill.
    const QString openLine = "Documents|sub-object|Open(QVariant)|";
    // The path that Word opened is the text following the Open line's prefix in the log.
    const QString opened = word.lines().filter(openLine).value(0).mid(openLine.size());
    QCOMPARE(QFileInfo(opened).absolutePath(), QFileInfo(out).absolutePath());
    // The working copy's name is the process-mark prefix, then six lower-case letters or digits,
    // then the template suffix.
    QVERIFY2(QRegularExpression("^" + QRegularExpression::escape(ProcessMark::prefix()) + "[a-z0-9]{6}\\." + suffix + "$")
                 .match(QFileInfo(opened).fileName())
                 .hasMatch(),
             qPrintable(opened));
    QVERIFY(!QFileInfo::exists(opened));
    const QString picture = QDir::current().absoluteFilePath(".img/p1.png");
    const QString find = "Find|call|" + WordRecorder::findSignature(version) + "|";
    // Expected order: start Word hidden with spelling and grammar checks off; open the copy and
    // read its text; replace each text token; for the image token, search and add one picture per
    // hit until a search misses; save; and only then show Word and activate the document.
    const QStringList expected{
        "-|create|Word.Application|",
        "application|set|Visible|false",
        "application|sub-object|Options()|",
        "Options|set|CheckSpellingAsYouType(bool)|false",
        "Options|set|CheckGrammarAsYouType(bool)|false",
        "application|sub-object|Documents()|",
        openLine + opened,
        "document|sub-object|Content|",
        "Content|call|Text|",
        "application|sub-object|Selection|",
        "Selection|sub-object|Find|",
        "Find|call|ClearFormatting()|",
        replaceLine(version, "[Client.Name]", "Ann"),
        replaceLine(version, "[Firm]", "Acme"),
        "Selection|sub-object|InlineShapes|",
        "Find|call|ClearFormatting()|",
        "Find|set|Text|[image(Client.Photo)]",
        "Find|set|Wrap|1",
        find,
        "InlineShapes|call|AddPicture(QString,QVariant,QVariant)|" + picture + ";false;true",
        find,
        saveLine(out, format),
        "application|set|Visible|true",
        "document|call|Activate()|",
        "application|call|Activate()|",
    };
    QCOMPARE(word.lines(), expected);
    QVERIFY(messages.isEmpty());
}

void tst_wordFiller::progressSteps()
{
    WordRecorder word;
    word.text = QString("[Client.Name]");
    RecordingProgress progress;
    WordFiller filler(word, &progress, [](const QString &) {});
    QCOMPARE(filler.fill(job()), WordFiller::Filled);
    // For a one-token document: five steps, shown after the first step, the text set at steps 1
    // and 4, and hidden at the end.
    QCOMPARE(progress.events, (QStringList{"max 5", "value 1", "show", "text Opening Word", "value 2", "value 3",
                                           "value 4", "text Creating document", "value 5", "hide"}));
}

void tst_wordFiller::longTextsInPieces_data()
{
    QTest::addColumn<int>("length");
    QTest::addColumn<QList<int>>("chunks"); // characters of text per call; -1 the tag's removal
    // Up to 255 characters fit in one replace. Longer texts go in pieces of 243 characters, each
    // followed by the 12-character tag, 255 in total; the remainder comes last, and a final
    // replace removes the tag. For 600, that is 243 + 243 + 114.
    QTest::newRow("255") << 255 << QList<int>{255};
    QTest::newRow("256") << 256 << QList<int>{243, 13, -1};
    QTest::newRow("600") << 600 << QList<int>{243, 243, 114, -1};
}

void tst_wordFiller::longTextsInPieces()
{
    QFETCH(int, length);
    QFETCH(QList<int>, chunks);
    QString text;
    // Letters a to z repeated, so that every piece's position in the text can be checked.
    for (int i = 0; i < length; ++i)
        text += QChar('a' + i % 26);
    WordRecorder word;
    word.setVersion(16);
    word.text = QString("[Client.Note]");
    WordFillJob j = job();
    j.context.values["[Client.Note]"] = text;
    WordFiller filler(word, nullptr, [](const QString &) {});
    QCOMPARE(filler.fill(j), WordFiller::Filled);

    const QString tag = "0123abcd-ef4";
    QStringList expected;
    int pos = 0;
    // The first piece replaces the token, and each later piece replaces the tag left by the one
    // before it; every piece of a split text ends with a new tag, and a -1 entry removes the last
    // tag.
    for (int n : chunks) {
        const QString find = pos == 0 ? "[Client.Note]" : tag;
        if (n < 0)
            expected << replaceLine(16, tag, "");
        else if (chunks.size() == 1)
            expected << replaceLine(16, find, text);
        else
            expected << replaceLine(16, find, text.mid(pos, n) + tag);
        pos += qMax(n, 0);
    }
    // The filter keeps the replace calls logged for version 16.
    QStringList replaces = word.lines().filter("|Execute2007(");
    QCOMPARE(replaces, expected);
    // Argument 9 is the replacement text; no call may pass more than 255 characters.
    for (const WordRecorder::Call &c : std::as_const(word.calls))
        if (c.name.startsWith("Execute2007(QVariant"))
            QVERIFY(c.args.at(9).toString().size() <= 255);
}

void tst_wordFiller::lineBreakFlagTurnsBreaksIntoParagraphs()
{
    QDir().mkpath(".txt");
    WordRecorder word;
    word.setVersion(11);
    // text( sets the flag even when its file is missing.
    word.text = QString("[Client.Note] [text(Client.Name)]");
    WordFiller filler(word, nullptr, [](const QString &) {});
    QCOMPARE(filler.fill(job()), WordFiller::Filled);
    // Version 11 logs replaces as Execute(QVariant...); the extra ^l to ^p replace follows the
    // Note insert because the text( token is present.
    const QStringList replaces = word.lines().filter("|Execute(QVariant");
    QCOMPARE(replaces, (QStringList{replaceLine(11, "[Client.Note]", "a\vb"), replaceLine(11, "^l", "^p")}));

    // Without a text( token, the same \v value keeps its line break and no ^l replace is made.
    WordRecorder plain;
    plain.text = QString("[Client.Note]");
    WordFiller(plain, nullptr, [](const QString &) {}).fill(job());
    QCOMPARE(plain.lines().filter("^l").size(), 0);
}

void tst_wordFiller::failures_data()
{
    // Each row makes one named object null, or makes the document text invalid, and gives the
    // expected result, the last logged call and the message.
    QTest::addColumn<QString>("nullObject");
    QTest::addColumn<bool>("textInvalid");
    QTest::addColumn<int>("result");
    QTest::addColumn<QString>("lastCall");
    QTest::addColumn<QString>("message");
    // If Word cannot be created, the log ends at the create attempt and the result is NotStarted;
    // every later failure must end with Quit.
    QTest::newRow("no Word") << "create" << false << int(WordFiller::NotStarted) << "-|create|Word.Application|" << "";
    QTest::newRow("no Options") << "Options()" << false << int(WordFiller::Failed) << "application|call|Quit()|" << "";
    QTest::newRow("no Documents") << "Documents()" << false << int(WordFiller::Failed) << "application|call|Quit()|"
                                  << "";
    // The open failure is the only row that reports a message, and it names the template.
    QTest::newRow("cannot open") << "Open(QVariant)" << false << int(WordFiller::OpenFailed)
                                 << "application|call|Quit()|" << "The template %1 is damaged and cannot be filled.";
    QTest::newRow("no Content") << "Content" << false << int(WordFiller::Failed) << "application|call|Quit()|" << "";
    QTest::newRow("no text") << "" << true << int(WordFiller::Failed) << "application|call|Quit()|" << "";
    QTest::newRow("no Selection") << "Selection" << false << int(WordFiller::Failed) << "application|call|Quit()|"
                                  << "";
    QTest::newRow("no Find") << "Find" << false << int(WordFiller::Failed) << "application|call|Quit()|" << "";
    QTest::newRow("no InlineShapes") << "InlineShapes" << false << int(WordFiller::Failed)
                                     << "application|call|Quit()|" << "";
}

void tst_wordFiller::failures()
{
    QFETCH(QString, nullObject);
    QFETCH(bool, textInvalid);
    QFETCH(int, result);
    QFETCH(QString, lastCall);
    QFETCH(QString, message);
    WordRecorder word;
    word.createSucceeds = nullObject != "create";
    word.nullObjects.insert(nullObject);
    word.text = textInvalid ? QVariant() : QVariant(QString("[Client.Name] [image(Client.Photo)]"));
    word.findHits["[image(Client.Photo)]"] = 1;
    RecordingProgress progress;
    WordFiller filler(word, &progress, [this](const QString &m) { messages << m; });
    QCOMPARE(int(filler.fill(job())), result);
    // Whatever fails, the log must show no save and no Visible true, and the progress must end
    // with hide.
    QCOMPARE(word.lines().last(), lastCall);
    QVERIFY(word.lines().filter("SaveAs").isEmpty());
    QVERIFY(word.lines().filter("Visible|true").isEmpty());
    QCOMPARE(progress.events.last(), QString("hide"));
    if (message.isEmpty())
        QVERIFY(messages.isEmpty());
    else
        QCOMPARE(messages, QStringList{message.arg(QDir::toNativeSeparators(job().templatePath))}); // not the copy
}

void tst_wordFiller::failedPictureEndsItsLoop()
{
    // Three hits are available, but AddPicture fails on the first, so the loop stops after one
    // AddPicture and one search.
    WordRecorder word;
    word.text = QString("[image(Client.Photo)] [image(Client.Photo)] [image(Client.Photo)]");
    word.findHits["[image(Client.Photo)]"] = 3;
    word.failingPictures.insert(QDir::current().absoluteFilePath(".img/p1.png"));
    WordFiller filler(word, nullptr, [](const QString &) {});
    QCOMPARE(filler.fill(job()), WordFiller::Filled);
    QCOMPARE(word.lines().filter("AddPicture").size(), 1);
    QCOMPARE(word.lines().filter("|Execute()|").size(), 1);
}

void tst_wordFiller::failedSaveIsReported()
{
    // A failed save quits Word without showing it, returns SaveFailed and reports the output path.
    WordRecorder word;
    word.text = QString("[Client.Name]");
    word.saveSucceeds = false;
    WordFiller filler(word, nullptr, [this](const QString &m) { messages << m; });
    QCOMPARE(filler.fill(job()), WordFiller::SaveFailed);
    QCOMPARE(word.lines().last(), QString("application|call|Quit()|"));
    QVERIFY(word.lines().filter("Visible|true").isEmpty()); // nothing shown as if filled
    QCOMPARE(messages, QStringList{"Unable to save file\n" + filler.outputPath()});
}

void tst_wordFiller::tokenScan_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("tokens");
    // From the rows: a token runs from '[' to the next ']' within one paragraph, an unclosed '['
    // is dropped at \r, each token is listed once in first-seen order, and case is kept.
    QTest::newRow("none") << "no tokens here\r" << QStringList{};
    QTest::newRow("empty") << "" << QStringList{};
    QTest::newRow("nested open") << "x [a[b] y" << QStringList{"[a[b]"};
    QTest::newRow("several, distinct") << "[a] [b] [a]\r[b][c]" << QStringList{"[a]", "[b]", "[c]"};
    QTest::newRow("unclosed ends the paragraph") << "[a] [b\r[c]" << QStringList{"[a]", "[c]"};
    QTest::newRow("no token across paragraphs") << "[a\rb]" << QStringList{};
    QTest::newRow("case kept") << "[A.b] [a.b]" << QStringList{"[A.b]", "[a.b]"};
}

void tst_wordFiller::tokenScan()
{
    QFETCH(QString, text);
    QFETCH(QStringList, tokens);
    QCOMPARE(WordFiller::scanTokens(text), tokens);
}

void tst_wordFiller::outputName_data()
{
    QTest::addColumn<QString>("templateName");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("name");
    QTest::newRow("slash") << "Invoice form.docx" << "2012/17" << "Invoice.Invoice form.2012_17.docx";
    QTest::newRow("empty value") << "Invoice form.docx" << "" << "Invoice.Invoice form..docx";
    QTest::newRow("several dots") << "Contract.final.docx" << "7" << "Invoice.Contract.7.docx";
    QTest::newRow("percent kept") << "T.docx" << "%1 and %2" << "Invoice.T.%1 and %2.docx";
    QTest::newRow("control characters") << "T.docx" << "a\vb\tc" << "Invoice.T.a_b_c.docx";
    QTest::newRow("forbidden") << "T.docx" << "a:b*c?\"<>|\\" << "Invoice.T.a_b_c______.docx";
    QTest::newRow("control characters in the template's name")
        << "Bill\nof\rsale\x01.docx" << "7" << "Invoice.Bill_of_sale_.7.docx";
}

void tst_wordFiller::outputName()
{
    QFETCH(QString, templateName);
    QFETCH(QString, value);
    QFETCH(QString, name);
    const QHash<QString, QString> values{{"[Invoice.Number]", value}};
    QCOMPARE(officeOutputName("Invoice", "/x/Invoice/" + templateName, "docx", values, "[Invoice.Number]"), name);
    // A main key missing from the values, or an empty key, gives "temp" plus the suffix with its
    // case kept.
    QCOMPARE(officeOutputName("Invoice", "/x/" + templateName, "docx", values, "[Invoice.Other]"), QString("temp.docx"));
    QCOMPARE(officeOutputName("Invoice", "/x/" + templateName, "DOC", values, QString()), QString("temp.DOC"));

    // At most 240 bytes, cut at a character, the suffix kept.
    const QString longValue = QString(200, QChar(0x0416)); // two bytes each
    // 200 two-byte characters exceed maxOfficeOutputBytes; whole characters are dropped from the
    // value while the "Invoice.T." prefix and ".docx" stay, so the size lands on the limit or one
    // byte under it.
    const QString cut = officeOutputName("Invoice", "/x/T.docx", "docx", {{"[Invoice.Number]", longValue}},
                                         "[Invoice.Number]");
    QVERIFY(cut.toUtf8().size() <= maxOfficeOutputBytes);
    QVERIFY(cut.toUtf8().size() >= maxOfficeOutputBytes - 1);
    QVERIFY(cut.startsWith("Invoice.T." + QString(10, QChar(0x0416))));
    QVERIFY(cut.endsWith(QString(QChar(0x0416)) + ".docx"));
}

// Client's link field leads to Town's Title, giving [Client.Town.Title]; a link to an id the
// lookup cannot find, or an object with no fields, gives an empty key.
void tst_wordFiller::mainFieldKeyFollowsLink()
{
    omObject town(4, "Town", 2);
    town.fields << omFieldPtr(new omStringField(1, "Title", true, 0));
    omObject client(3, "Client", 3);
    auto *link = new omObjLinkField(1, "Town", true, 0);
    link->sourceObjectId = 4;
    client.fields << omFieldPtr(link) << omFieldPtr(new omNumberField(2, "Sum", true, 0));
    const ObjectLookup lookup = [&town](int id) { return id == 4 ? &town : nullptr; };
    QCOMPARE(mainFieldKey(&client, lookup), QString("[Client.Town.Title]"));
    QCOMPARE(mainFieldKey(&town, lookup), QString("[Town.Title]"));
    link->sourceObjectId = 9; // deleted
    QCOMPARE(mainFieldKey(&client, lookup), QString());
    omObject empty(5, "Empty", 1);
    QCOMPARE(mainFieldKey(&empty, lookup), QString());
}

// A first fill creates the output. An empty lock file beside it then makes the second fill refuse
// before any Word call, leave the 3-byte file untouched and name the lock, with ? for holder,
// computer and time. Once the lock is removed, the next fill replaces the file with the 8-byte
// template copy.
void tst_wordFiller::openCopyIsNotReplaced()
{
    WordRecorder first;
    first.text = QString("[Client.Name]");
    WordFiller(first, nullptr, [](const QString &) {}).fill(job());
    const QString out = ".doc/Client.Letter.Ann.docx";
    QVERIFY(QFile::exists(out));

    // LibreOffice has it open: its lock file stands beside it.
    QFile lock(".doc/.~lock.Client.Letter.Ann.docx#");
    QVERIFY(lock.open(QIODevice::WriteOnly));
    lock.close();
    QFile::resize(out, 3);
    WordRecorder word;
    word.text = QString("[Client.Name]");
    WordFiller filler(word, nullptr, [this](const QString &m) { messages << m; });
    QCOMPARE(filler.fill(job()), WordFiller::AccessFailed);
    QVERIFY(word.calls.isEmpty());
    QCOMPARE(messages, QStringList{"Failed to access file.\nThe document is open: its lock file "
                                   + QDir::toNativeSeparators(QFileInfo(lock).absoluteFilePath()) + " names ? on the computer ?, since ?."});
    QCOMPARE(QFileInfo(out).size(), 3); // left alone

    QVERIFY(QFile::remove(lock.fileName()));
    messages.clear();
    QCOMPARE(WordFiller(word, nullptr, [this](const QString &m) { messages << m; }).fill(job()), WordFiller::Filled);
    QCOMPARE(QFileInfo(out).size(), 8); // a fresh copy of the template
}

void tst_wordFiller::docTemplateWithoutLibreOffice()
{
    // PATH points at an empty folder, so LibreOffice cannot be found for the .doc template; PATH
    // is restored before any check, since a failing QCOMPARE returns at once.
    const QByteArray path = qgetenv("PATH");
    QDir().mkpath("emptyBin");
    qputenv("PATH", QDir::current().absoluteFilePath("emptyBin").toLocal8Bit());
    DocxWord word;
    WordFiller filler(word, nullptr, [this](const QString &m) { messages << m; });
    const WordFiller::Result result = filler.fill(job("doc"));
    qputenv("PATH", path);
    QCOMPARE(result, WordFiller::OpenFailed);
    // The box says what is missing.
    QCOMPARE(messages, QStringList{"Opening " + QDir::current().absoluteFilePath(".doc/Client.Letter.Ann.doc")
                                   + " needs LibreOffice, which is not installed."});
}

void tst_wordFiller::mainWindowOffersWord()
{
    // A main window started in a fresh folder must offer DocxWord's version, while OfficeVersions
    // reports 16.
    windowFixture::enterFreshFolder("window");
    {
        auto w = windowFixture::startWindow();
        QCOMPARE(w->wordVersion(), DocxWord::version); // .doc and .docx templates are offered
        QCOMPARE(OfficeVersions::wordVersion(), 16);
    }
    windowFixture::leaveFolder();
}

VESK_TEST_MAIN(tst_wordFiller)
#include "tst_wordFiller.moc"

/*
 * Fills real Word templates through DocxWord and WordFiller, then checks the results with outside
 * programs. A Python script reads the text of the filled .docx, LibreOffice converts every output
 * to PDF for pdftotext, and ZXingReader scans the barcode on a page that pdftoppm renders.
 * initTestCase must run first: it points TMPDIR at the suite's own folder, records opened URLs
 * into `opened`, copies the fixture templates into Client and writes the pictures into .img. job()
 * builds each fill request from the shared `client` object and fixed values, and the single test
 * compares the outputs, in fill order, with the recorded opens.
 */
#include "BlankWordTemplate.h"
#include "DocxWord.h"
#include "LibreOfficeBridge.h"
#include "TestEnv.h"
#include "UrlOpener.h"
#include "WordFiller.h"
#include "omDateField.h"
#include "omNumberField.h"
#include "omObject.h"
#include "omStringField.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QTemporaryDir>

// Filled Word documents as other programs see them: python-docx reads the
// text, LibreOffice renders it to PDF for pdftotext (what a person sees),
// ZXingReader decodes the barcode on the rendered page. Templates made in
// LibreOffice Writer, .doc through the converter, the blank template too.
class tst_wordDocuments : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void filledDocumentsAsAPersonSeesThem();

private:
    // Runs a program and returns its merged output; on timeout it returns an empty string, which
    // then fails the text checks that use it.
    static QString run(const QString &program, const QStringList &args, int timeoutMs = 120000);
    static QString python();
    WordFillJob job(const QString &templatePath, const QString &suffix) const;
    // Local paths that fills passed to the URL opener, in order; the handler set in initTestCase
    // appends to it.
    QStringList opened;
    // Its six fields are added in initTestCase, and job() walks them to build the fill context's
    // field list.
    omObject client{3, "Client", 7};
    // A temporary folder of this run's own: the check that the fills leave
    // nothing behind must not see what other suites running beside it make.
    QTemporaryDir ownTemp{QStringLiteral("/tmp/vwd-XXXXXX")};
};

namespace {

QString longNote()
{
    QString note;
    for (int line = 1; line <= 12; ++line)
        note += QString("Line %1 of a long note that wraps across the page width, ").arg(line)
                + (line < 12 ? "\v" : "end.");
    return note; // about 700 characters, so it goes in pieces
}

// Writes a solid-colour picture of w by h pixels with a physical resolution stored; a failing
// QVERIFY returns only from this helper, and the calling test goes on marked as failed.
void savePicture(const QString &path, const QColor &color, int w, int h)
{
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(color);
    image.setDotsPerMeterX(3780);
    image.setDotsPerMeterY(3780);
    QVERIFY(image.save(path));
}

} // namespace

// Uses VESK_PYTHON when it is set and not empty, and python3 from PATH otherwise.
QString tst_wordDocuments::python()
{
    const QString configured = qEnvironmentVariable("VESK_PYTHON");
    return configured.isEmpty() ? QString("python3") : configured;
}

QString tst_wordDocuments::run(const QString &program, const QStringList &args, int timeoutMs)
{
    QProcess p;
    // Merged so that the tools' error output ends up in the returned text and therefore in the
    // failure messages.
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(program, args);
    // A timed-out process is killed and waited for, so it does not outlive the test; the warning
    // carries whatever it printed.
    if (!p.waitForFinished(timeoutMs)) {
        p.kill();
        p.waitForFinished();
        qWarning().noquote() << program << "did not finish:" << p.readAll();
        return QString();
    }
    return QString::fromUtf8(p.readAll());
}

void tst_wordDocuments::initTestCase()
{
    QVERIFY2(LibreOfficeBridge::available(), "soffice is needed");
    QVERIFY(ownTemp.isValid());
    // QDir::tempPath() reads TMPDIR, so the fill's intermediate files go under ownTemp, and the
    // leftover check on vesk-word-* looks only there.
    qputenv("TMPDIR", QFile::encodeName(ownTemp.path()));
    // Instead of launching anything, each URL the fill would open is recorded as a local path, and
    // true is returned to the caller.
    UrlOpener::setHandler([this](const QUrl &url) {
        opened << url.toLocalFile();
        return true;
    });
    QDir().mkpath("Client");
    QDir().mkpath(".img");
    // Relative paths: the fixtures go into the working directory's Client folder, which job()
    // turns into absolute paths.
    QVERIFY(QFile::copy(TestEnv::sourceFile("fixtures/word/template.docx"), "Client/Letter.docx"));
    QVERIFY(QFile::copy(TestEnv::sourceFile("fixtures/word/split-runs.docx"), "Client/Split.docx"));
    // p1 is the value given to [Client.Photo]; red, blue and barcode_logo are other pictures in
    // the same folder.
    savePicture(".img/p1.png", QColor(20, 120, 200), 120, 60);
    savePicture(".img/red.png", Qt::red, 40, 40);
    savePicture(".img/blue.png", Qt::blue, 40, 40);
    savePicture(".img/barcode_logo.png", Qt::green, 10, 10); // the user's own
    // walkTemplateFields reads these fields in job(); their names match the keys of the values
    // given there.
    client.fields << omFieldPtr(new omStringField(1, "Name", true, 0)) << omFieldPtr(new omNumberField(2, "Sum", true, 0))
                  << omFieldPtr(new omDateField(3, "Date", true, 0)) << omFieldPtr(new omStringField(4, "Code", true, 0))
                  << omFieldPtr(new omStringField(5, "Photo", true, 0)) << omFieldPtr(new omStringField(6, "Note", true, 0));
}

void tst_wordDocuments::cleanupTestCase()
{
    // Removes the recording handler, whose lambda captures this suite's object.
    UrlOpener::setHandler({});
}

WordFillJob tst_wordDocuments::job(const QString &templatePath, const QString &suffix) const
{
    WordFillJob j;
    j.templatePath = QDir::current().absoluteFilePath(templatePath);
    j.suffix = suffix;
    j.objectName = "Client";
    // The main key's value names the output file: "Ann & <Bo>" appears as "Ann & _Bo_" in the path
    // checked later.
    j.mainKey = "[Client.Name]";
    // The name contains '&' and angle brackets, so the text checks show that they arrive as
    // literal text; the 13-digit code is what ZXingReader must later decode.
    j.context.values = {{"[Client.Name]", "Ann & <Bo>"},
                        {"[Client.Sum]", "1234"},
                        {"[Client.Date]", "05.03.2012"},
                        {"[Client.Code]", "4006381333931"},
                        {"[Client.Photo]", "p1"},
                        {"[Client.Note]", longNote()}};
    j.context.workDir = QDir::currentPath();
    j.context.dateFormat = "dd.MM.yyyy";
    // The template fields are taken from the object's own fields, with an empty second argument.
    j.context.fields = walkTemplateFields(&client, {}).fields;
    return j;
}

void tst_wordDocuments::filledDocumentsAsAPersonSeesThem()
{
    // The .doc template: Writer's .docx converted, as a user would save it.
    QString error;
    // Converts the .docx fixture into Client/Letter.doc, so the second fill runs on a .doc
    // template; the converter's error text becomes the failure message.
    QVERIFY2(LibreOfficeBridge::convert({"Client/Letter.docx"}, "doc", "Client", &error), qPrintable(error));

    QStringList outputs;
    // Fills three templates in order, so outputs holds Letter.docx at 0, Letter.doc at 1 and
    // Split.docx at 2; the blank templates added below take 3 and 4.
    for (const auto &[path, suffix] : QList<QPair<QString, QString>>{
             {"Client/Letter.docx", "docx"}, {"Client/Letter.doc", "doc"}, {"Client/Split.docx", "docx"}}) {
        DocxWord word;
        word.setVersion(DocxWord::version);
        QStringList messages;
        // The filler reports problems through this callback; an empty list after each fill means
        // nothing was reported.
        WordFiller filler(word, nullptr, [&messages](const QString &m) { messages << m; });
        QCOMPARE(filler.fill(job(path, suffix)), WordFiller::Filled);
        QVERIFY(messages.isEmpty());
        outputs << filler.outputPath();
    }
    // Each fill opened its own output exactly once, in fill order.
    QCOMPARE(opened, outputs);
    // The name joins the object, the template's base name and the main value with dots under .doc;
    // '<' and '>' become '_', while '&' and the spaces stay.
    QCOMPARE(outputs.at(0), QDir::current().absoluteFilePath(".doc/Client.Letter.Ann & _Bo_.docx"));
    QVERIFY(QFile::exists(".img/barcode_logo.png"));               // not this fill's
    QVERIFY(QDir(".img").entryList({"barcode_4*"}).isEmpty());      // this fill's are gone
    QVERIFY(QDir(QDir::tempPath()).entryList({"vesk-word-*"}).isEmpty()); // intermediate files removed

    // The blank template, both formats.
    omObject blank(3, "Client", 3);
    // With only Name and Sum, the blank template lists two field lines.
    blank.fields << omFieldPtr(new omStringField(1, "Name", true, 0)) << omFieldPtr(new omNumberField(2, "Sum", true, 0));
    for (const char *name : {"Client/Blank.docx", "Client/Blank.doc"}) {
        DocxWord word;
        // wordTemplateText builds the body from the object's fields and a VAT constant of 20; the
        // same name is created once as .docx and once as .doc.
        QVERIFY(createBlankWord(word, nullptr, QDir::current().absoluteFilePath(name),
                                wordTemplateText(&blank, {}, {{"VAT", "20"}}, nullptr), QDir::currentPath(), nullptr,
                                {}));
        outputs << QDir::current().absoluteFilePath(name);
    }

    // python-docx reads the filled .docx.
    const QString text = run(python(), {TestEnv::sourceFile("support/docx_text.py"), outputs.at(0)});
    // "Kept as typed" checks that [Client.Missing], which has no value, stays as written;
    // "pictures: 3" is the number of inline pictures in the filled file.
    for (const char *expected : {"Dear Ann & <Bo>,", "Sum: 1234", "header: Header for Ann & <Bo>", "Ann & <Bo> in a cell",
                                 "box: Box code 4006381333931", "Kept as typed: [Client.Missing] and a Ann & <Bo> again.",
                                 "Line 1 of a long note", "end.", "pictures: 3"})
        QVERIFY2(text.contains(expected), qPrintable(expected + QString("\n---\n") + text));
    QVERIFY2(!text.contains("0123") && !text.contains("[Client.Name]"), qPrintable(text));
    // Index 3 is Blank.docx, which is never filled: each field name is followed by its own token,
    // one per line.
    const QString blankText = run(python(), {TestEnv::sourceFile("support/docx_text.py"), outputs.at(3)});
    QVERIFY2(blankText.contains("Name - [Client.Name]\nSum - [Client.Sum]"), qPrintable(blankText));

    // What a person sees: every output rendered in one call (under names
    // of their own: .doc and .docx of one name would give one .pdf).
    QVERIFY(QDir().mkpath("pdf"));
    QStringList renderings;
    for (int i = 0; i < outputs.size(); ++i) {
        // Names like out0.docx and out1.doc keep each source's suffix, so LibreOffice reads each
        // file in its own format.
        renderings << QString("pdf/out%1.%2").arg(i).arg(QFileInfo(outputs.at(i)).suffix());
        QVERIFY(QFile::copy(outputs.at(i), renderings.last()));
    }
    // One convert call handles all five copies; outputPath then derives each PDF's path from its
    // copy's name.
    QVERIFY2(LibreOfficeBridge::convert(renderings, "pdf", "pdf", &error), qPrintable(error));
    QStringList pages;
    for (const QString &out : std::as_const(renderings))
        pages << run("pdftotext", {"-layout", LibreOfficeBridge::outputPath(out, "pdf", "pdf"), "-"}).simplified();
    // Pages 0 and 1 are the .docx and .doc fills of the same template, so they must show the same
    // text.
    for (int i : {0, 1}) {
        const QString &page = pages.at(i);
        for (const char *expected : {"Dear Ann & <Bo>,", "Header for Ann & <Bo>", "Ann & <Bo> in a cell",
                                     "Box code 4006381333931", "Sum: 1234", "Line 12 of a long note", "[Client.Missing]"})
            QVERIFY2(page.contains(expected), qPrintable(expected + QString("\n---\n") + page));
        // No token may survive on the page, including those of the picture and barcode functions.
        for (const char *gone : {"[Client.Name]", "[Client.Note]", "[image(", "[Barcode(", "[Client.Code]"})
            QVERIFY2(!page.contains(gone), qPrintable(gone + QString("\n---\n") + page));
    }
    // Page 2 is split-runs.docx: every labelled line must show the filled name, and no text
    // beginning "[Client" may remain.
    QVERIFY2(pages.at(2).contains("Proofing: Ann & <Bo> end") && pages.at(2).contains("Deleted: Ann & <Bo>")
                 && pages.at(2).contains("Link: Ann & <Bo>") && !pages.at(2).contains("[Client"),
             qPrintable(pages.at(2)));
    // Pages 3 and 4 are the unfilled blank templates: their field tokens and the VAT constant's
    // token stay as written.
    for (int i : {3, 4})
        QVERIFY2(pages.at(i).contains("Name - [Client.Name] Sum - [Client.Sum]") && pages.at(i).contains("VAT: [VAT]"),
                 qPrintable(pages.at(i)));

    // The barcode scans on the rendered page.
    for (int i : {0, 1}) {
        const QString pdf = LibreOfficeBridge::outputPath(renderings.at(i), "pdf", "pdf");
        const QString png = QString("page%1").arg(i);
        // Only the first page is rendered, at 200 dpi; -singlefile leaves the page number out of
        // the file name, so page0.png and page1.png are what the reader opens.
        run("pdftoppm", {"-png", "-r", "200", "-f", "1", "-l", "1", "-singlefile", pdf, png});
        // Limited to EAN-13, the reader's output must contain the code value that job() supplied.
        const QString decoded = run("ZXingReader", {"-format", "EAN13", png + ".png"});
        QVERIFY2(decoded.contains("4006381333931"), qPrintable(decoded));
    }
}

VESK_TEST_MAIN(tst_wordDocuments)
#include "tst_wordDocuments.moc"

/*
 * Drives the main window through HTML documents from start to finish and checks the results.
 * start() builds a fresh folder holding the template files and a picture. It then defines the Town
 * and Invoice objects, inserts one row into each and opens the invoice record. click() presses a
 * template button and reports which viewer windows appeared, comparing the visible formHtmlView
 * top-level windows before and after. Each test then checks the filled page and the viewer's
 * Print, Save and Browser buttons, or calls absolutePictureAddresses directly on page text. init()
 * routes every URL the code would open into the opened list, and cleanup() clears the seam
 * handlers again.
 */
#include "FileDialogSeam.h"
#include "LibraryModule.h"
#include "MainWindow.h"
#include "PrintDialogSeam.h"
#include "TestEnv.h"
#include "TextFunc.h"
#include "Types.h"
#include "UrlOpener.h"
#include "areaDetail.h"
#include "cmn.h"
#include "absolutePictureAddresses.h"
#include "formHtmlView.h"
#include "formSdi.h"
#include "omNumberField.h"
#include "omObjLinkField.h"
#include "omObject.h"
#include "omRadioField.h"
#include "omStringField.h"
#include "quietMainWindow.h"
#include "sdiObjects.h"
#include "windowFixture.h"

#include <QFileDialog>
#include <QImage>
#include <QMessageBox>
#include <QTextBlock>
#include <QTextFragment>
#include <QTextImageFormat>
#include <QTimer>
#include <QPrinter>
#include <QProcess>
#include <QScrollBar>
#include <QSettings>
#include <QStandardPaths>
#include <QTextBrowser>
#include <QTextCodec>
#include <QTextCursor>
#include <QTextDocument>

#include <dlfcn.h>

// HTML documents end to end, as a person makes them: a record on show, a
// template in the object's folder, its button beside the record; then the
// filled page in the viewer, printed, saved and handed to the browser.
class tst_htmlDocuments : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Runs before each test function: starts the URL log and empties the recorded message boxes.
    void init();
    // Runs after each test function: closes viewers, drops the window and resets every seam
    // handler.
    void cleanup();
    void invoiceThroughTheViewer();
    void windows1251Page();
    void templateNames_data();
    void templateNames();
    void viewersOwnTheirPages();
    void browserPagesGoAtNextStart();
    void saveRefusesThePageItself();
    void saveThroughTheDialog();
    void savedPicturesWhereTheyAre_data();
    void savedPicturesWhereTheyAre();
    void savedPageKeepsItsBytes_data();
    void savedPageKeepsItsBytes();
    void pageBytesAroundTheAddress_data();
    void pageBytesAroundTheAddress();
    void links_data();
    void links();
    void templateGoneOrPageUnwritable();
    void printWithoutItsModule();

private:
    // The window with Town (2) and Invoice (1), one town and one invoice,
    // and the template files given (name -> bytes) in the Invoice folder.
    void start(const QList<QPair<QString, QByteArray>> &templates);
    // Clicks the template button of that text; the viewers opened by it.
    QList<formHtmlView *> click(const QString &buttonText);
    // The first template button in the detail area whose text matches exactly, or null.
    QToolButton *templateButton(const QString &text) const;
    // The formHtmlView windows that are currently visible at top level.
    static QList<formHtmlView *> viewers();
    // Closes every visible viewer and runs the pending deletions, so that the viewers are really
    // gone.
    static void closeViewers();

    // Created first in start() and reset only after the window in cleanup().
    std::unique_ptr<QuietPromo> promo;
    std::unique_ptr<MainWindow> w;
    // Points into the window held by w, so it is set to null every time w is reset.
    formSdi *form = nullptr;
    // Every URL handed to UrlOpener during the current test, in order; init() empties it and
    // installs the handler that fills it.
    QList<QUrl> opened;
};

namespace {

// The Town object has id 2, and its rows go into table t2. Name and Country, fields 1 and 2, are
// filled from columns f1 and f2 of the row that start() inserts.
omObject town()
{
    omObject o(2, QStringLiteral("Town"), 3);
    o.detailTabs.insert(0, QStringLiteral("Detail"));
    o.fields << omFieldPtr(createField(ftString, 1, QStringLiteral("Name"), true, 0));
    o.fields << omFieldPtr(createField(ftString, 2, QStringLiteral("Country"), true, 0));
    return o;
}

// The Invoice object has id 1, and its rows go into table t1, with field n stored in column fn.
// Caption, a label, has no column, so the insert in start() skips f8.
omObject invoice()
{
    omObject o(1, QStringLiteral("Invoice"), 10);
    o.detailTabs.insert(0, QStringLiteral("Detail"));
    o.fields << omFieldPtr(createField(ftNumber, 1, QStringLiteral("Number"), true, 0));
    o.fields << omFieldPtr(createField(ftString, 2, QStringLiteral("Customer"), true, 0));
    // With two decimals, the stored 1234.5 shows as "1234.50", both in the viewer and in the
    // printed text.
    auto *sum = static_cast<omNumberField *>(createField(ftNumber, 3, QStringLiteral("Sum"), true, 0));
    sum->decimals = 2;
    o.fields << omFieldPtr(sum);
    o.fields << omFieldPtr(createField(ftDate, 4, QStringLiteral("Date"), true, 0));
    // The stored value 1 shows as "paid", the second variant, so the stored number picks a variant
    // counting from zero.
    auto *state = static_cast<omRadioField *>(createField(ftSwitch, 5, QStringLiteral("State"), true, 0));
    state->variants = QStringList{QStringLiteral("open"), QStringLiteral("paid")};
    o.fields << omFieldPtr(state);
    // A long text keeps the line break that the insert puts in with char(10); the viewer check
    // expects "line one\nline two".
    auto *note = static_cast<omStringField *>(createField(ftString, 6, QStringLiteral("Note"), false, 0));
    note->longText = true;
    o.fields << omFieldPtr(note);
    // The link points at object 2, so [Invoice.Town.Name] follows column f7 = 1 to the town row
    // with f0 = 1.
    auto *link = static_cast<omObjLinkField *>(createField(ftObject, 7, QStringLiteral("Town"), true, 0));
    link->sourceObjectId = 2;
    o.fields << omFieldPtr(link);
    o.fields << omFieldPtr(createField(ftLabel, 8, QStringLiteral("Caption"), false, 0));
    auto *site = static_cast<omStringField *>(createField(ftString, 9, QStringLiteral("Site"), false, 0));
    site->hyperlink = true;
    o.fields << omFieldPtr(site);
    return o;
}

// Uses every field kind, the linked town, constants (one holding a token),
// every function of the HTML filler, a nested call and a picture.
const char *const invoiceTemplate = R"(<html><head><title>Invoice</title></head><body>
<h1>Invoice [Invoice.Number]</h1>
<p>Firm: [Firm]</p>
<p>Greeting: [Greeting]</p>
<p>Town: [Invoice.Town.Name], [Invoice.Town.Country]</p>
<p>Sum: [Invoice.Sum]</p>
<p>State: [Invoice.State]</p>
<p>Note: [Invoice.Note]</p>
<p>Site: [Invoice.Site]</p>
<p>Date: [Invoice.Date]</p>
<p>W1: Inwords([Invoice.Sum])</p>
<p>W2: InwordsSeniorJunior([Invoice.Sum])</p>
<p>W3: InwordsSeniorJun([Invoice.Sum])</p>
<p>W4: inwordsW(21)</p>
<p>W5: SenJun([Invoice.Sum])</p>
<p>W6: Groups(1234567)</p>
<p>D1: LongDate([Invoice.Date])</p>
<p>D2: DateInwords([Invoice.Date])</p>
<p>D3: Day([Invoice.Date]) MonthNumber([Invoice.Date]) Month([Invoice.Date]) month([Invoice.Date]) Year([Invoice.Date])</p>
<p>N1: Lower(Inwords(12))</p>
<p><img src="логотип 1.png" width="40" height="20"></p>
</body></html>
)";

// Returns the text of a PDF, read with pdftotext; "-" sends the text to standard output. After 60
// seconds without an end it returns an empty string, and the checks that follow then fail showing
// that empty text.
QString pdfText(const QString &pdf)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
    if (!p.waitForFinished(60000))
        return QString();
    return QString::fromUtf8(p.readAllStandardOutput());
}

// The width and height of each picture the PDF holds (pdfimages -list).
QStringList pdfPictures(const QString &pdf)
{
    // pdfimages with -list prints a table of the images instead of extracting them.
    QProcess p;
    p.start(QStringLiteral("pdfimages"), {QStringLiteral("-list"), pdf});
    // The single entry returned here can never equal the expected "40x20", so the caller's check
    // fails and prints this reason.
    if (!p.waitForFinished(60000))
        return {QStringLiteral("pdfimages did not finish")};
    QStringList sizes;
    // Two heading lines, then: page num type width height ...
    const QList<QByteArray> lines = p.readAllStandardOutput().split('\n');
    // Starting at index 2 skips the two heading lines.
    for (qsizetype i = 2; i < lines.size(); ++i) {
        // simplified() collapses the column padding into single spaces, so splitting on ' ' gives
        // one field per column.
        const QList<QByteArray> fields = lines.at(i).simplified().split(' ');
        // The trailing empty line and any short line are skipped. A row such as "1 0 image 40 20
        // ..." yields "40x20".
        if (fields.size() > 4)
            sizes << QString::fromLatin1(fields.at(3) + 'x' + fields.at(4));
    }
    return sizes;
}

// Saves a picture of the widget only when VESK_SHOTS is set; otherwise it does nothing.
void saveShot(QWidget *widget, const QString &name)
{
    // VESK_SHOTS names a folder for looking at the windows by eye.
    const QString dir = qEnvironmentVariable("VESK_SHOTS");
    if (!dir.isEmpty())
        widget->grab().save(QDir(dir).filePath(name));
}

}

// The handler returns true, reporting success, so the code under test acts as if a browser had
// taken the page, yet nothing is launched.
void tst_htmlDocuments::init()
{
    opened.clear();
    UrlOpener::setHandler([this](const QUrl &url) {
        opened << url;
        return true;
    });
    // Message boxes recorded by an earlier test function must not count in this one.
    TestEnv::clearBoxes();
}

// Viewers close first, while the window still exists. Their deferred deletion then runs, and that
// is when a viewer removes its page.
void tst_htmlDocuments::cleanup()
{
    closeViewers();
    form = nullptr;
    w.reset();
    promo.reset();
    UrlOpener::setHandler({});
    FileDialogSeam::setHandler({});
    PrintDialogSeam::setHandler({});
    // Leaves the working folder last, after the window and the viewers that wrote files in it are
    // gone.
    windowFixture::leaveFolder();
}

// A failing QVERIFY here returns only from start(), not from the test function, and the test then
// stops at its own next failed check.
void tst_htmlDocuments::start(const QList<QPair<QString, QByteArray>> &templates)
{
    promo = std::make_unique<QuietPromo>();
    // Relative paths from this point on resolve inside the fresh folder; later checks compare
    // against QDir::current() and QDir("Invoice").
    windowFixture::enterFreshFolder(QStringLiteral("html"));
    QDir().mkpath(QStringLiteral("Invoice"));
    for (const auto &t : templates) {
        QFile file(QStringLiteral("Invoice/") + t.first);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(t.second);
    }
    // A 40x20 picture. Its size is what the viewer's resource, the printed PDF and the saved pages
    // are checked against.
    QImage logo(40, 20, QImage::Format_RGB32);
    logo.fill(QColor(200, 30, 30));
    // The name holds a space and non-ASCII letters, so a saved page has to write it
    // percent-encoded in a file URL.
    QVERIFY(logo.save(QStringLiteral("Invoice/логотип 1.png")));

    w = windowFixture::startWindow();
    w->structurePage()->saveObj(town());
    w->structurePage()->saveObj(invoice());
    // Firm is a plain constant. Greeting holds a token, which the page must fill with the
    // customer's value.
    w->constants()->insert(QStringLiteral("Firm"), QStringLiteral("Orbit Ltd"));
    w->constants()->insert(QStringLiteral("Greeting"), QStringLiteral("Dear [Invoice.Customer]"));
    // X must never be filled: the customer's value contains "[X]", and the check later requires
    // "NOT A VALUE" to be absent.
    w->constants()->insert(QStringLiteral("X"), QStringLiteral("NOT A VALUE"));
    // Confirms the database answers before the raw inserts below use it.
    QVERIFY(windowFixture::queryRows(w.get(), "SELECT 1").size() == 1);
    QSqlQuery q(*w->database());
    // The town row: f0 = 1 is the row the invoice's f7 points to.
    QVERIFY(q.exec("INSERT INTO t2 (f0, f1, f2) VALUES (1, 'Lyon', 'France')"));
    // 5 March 2012 is Julian day 2455992.
    QVERIFY(q.exec("INSERT INTO t1 (f0, f1, f2, f3, f4, f5, f6, f7, f9) VALUES (1, 17, "
                   "'Anna <script>alert(1)</script> [X]', 1234.5, 2455992, 1, "
                   "'line one' || char(10) || 'line two', 1, 'example.org')"));
    // Shows the Invoice form; the QTRY below waits until record 1 has loaded into the detail area.
    form = windowFixture::visit(w.get(), QStringLiteral("Invoice"));
    QVERIFY(form);
    QTRY_VERIFY(form->detail->recordId == 1);
}

// Template buttons are QToolButton children named "tool_". The match is on the exact text, so a
// theme's added "&" would stop a later lookup from finding the button.
QToolButton *tst_htmlDocuments::templateButton(const QString &text) const
{
    for (QToolButton *b : form->detail->findChildren<QToolButton *>(QStringLiteral("tool_")))
        if (b->text() == text)
            return b;
    return nullptr;
}

// A viewer that is closed but not yet deleted is not visible, so it no longer counts.
QList<formHtmlView *> tst_htmlDocuments::viewers()
{
    QList<formHtmlView *> out;
    for (QWidget *top : QApplication::topLevelWidgets())
        if (auto *v = qobject_cast<formHtmlView *>(top); v && v->isVisible())
            out << v;
    return out;
}

void tst_htmlDocuments::closeViewers()
{
    for (formHtmlView *v : viewers())
        v->close();
    // Closing schedules deletion. Running DeferredDelete now makes each viewer go away, and its
    // page with it.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// The result is empty both when no button has that text and when the click opened no viewer, for
// example after a message or with the viewer turned off.
QList<formHtmlView *> tst_htmlDocuments::click(const QString &buttonText)
{
    const QList<formHtmlView *> before = viewers();
    QToolButton *button = templateButton(buttonText);
    if (!button)
        return {};
    // The click is delivered synchronously, so a viewer the handler shows is already visible when
    // the list is taken again.
    QTest::mouseClick(button, Qt::LeftButton);
    QList<formHtmlView *> out;
    for (formHtmlView *v : viewers())
        if (!before.contains(v))
            out << v;
    return out;
}

// One template that uses every feature, followed through the viewer's display and then its Print,
// Save and Browser buttons.
void tst_htmlDocuments::invoiceThroughTheViewer()
{
    start({{QStringLiteral("Invoice.html"), QByteArray(invoiceTemplate)}});
    const QList<formHtmlView *> shown = click(QStringLiteral("Invoice"));
    QCOMPARE(shown.size(), 1);
    formHtmlView *viewer = shown.first();
    QCOMPARE(viewer->windowTitle(), QString("Invoice"));
    // The fill must finish without any message box.
    QVERIFY(TestEnv::boxes().isEmpty());

    // The page lies hidden beside its template, so the picture beside it resolves.
    const QFileInfo page(viewer->page());
    QCOMPARE(page.absolutePath(), QDir(QStringLiteral("Invoice")).absolutePath());
    QVERIFY(page.fileName().startsWith(QLatin1Char('.')));
    QVERIFY(page.isFile());

    // The expected wording comes from TextFunc with the window's own translator, so no
    // language-dependent words are written out here.
    TextFunc words(w->translator());
    auto *browser = viewer->findChild<QTextBrowser *>(QStringLiteral("textBrowser"));
    const QString text = browser->toPlainText();
    // The customer's markup shows literally and its "[X]" stays unfilled. The date is 3/5/2012 in
    // M/d/yyyy. Month is capitalised and month is lower case. N1 checks a nested call, whose inner
    // Inwords(12) is lowered afterwards. W4 is not checked.
    const QStringList expected{
        "Invoice 17", "Firm: Orbit Ltd", "Greeting: Dear Anna <script>alert(1)</script> [X]",
        "Town: Lyon, France", "Sum: 1234.50", "State: paid", "Note: line one\nline two", "Site: example.org",
        "Date: 3/5/2012",
        "W1: " + words.numberToWords(TextFunc::wmWords, "1234.50", true),
        "W2: " + words.numberToWords(TextFunc::wmWordsSeniorJunior, "1234.50", true),
        "W3: " + words.numberToWords(TextFunc::wmWordsSeniorJun, "1234.50", true),
        "W5: " + words.numberToWords(TextFunc::wmSenJun, "1234.50", false),
        "W6: " + words.numberToWords(TextFunc::wmGroups, "1234567", false),
        "D1: " + words.dateToText("3/5/2012", "M/d/yyyy", false),
        "D2: DateInwords(3/5/2012)", // Russian only
        "D3: 05 03 March march 2012",
        "N1: twelve"};
    for (const QString &line : expected)
        QVERIFY2(text.contains(line), qPrintable(line + "\n---\n" + text));
    // The customer's value contains "[X]", yet the value of the constant X must not appear, so
    // filled values are not scanned again for tokens.
    QVERIFY2(!text.contains("NOT A VALUE"), "a value is never searched for tokens");
    // The picture resolves by its relative name only because the page lies in the template's
    // folder.
    const QImage logo = browser->document()
                            ->resource(QTextDocument::ImageResource, QUrl(QStringLiteral("логотип 1.png")))
                            .value<QImage>();
    QCOMPARE(logo.size(), QSize(40, 20));
    viewer->resize(700, 900);
    saveShot(viewer, "invoice-viewer.png");

    // Print: the print dialog hands over a PDF printer.
    const QString pdf = QDir::current().absoluteFilePath("invoice.pdf");
    // Stands in for the print dialog: it checks the dialog's parent and points the printer at a
    // PDF file, then reports the dialog as accepted.
    PrintDialogSeam::setHandler([&](QPrinter *printer, QWidget *parent) {
        // QCOMPARE returns on failure. Inside this void inner lambda that return compiles, which
        // it would not directly in the handler, because the handler has to return bool.
        [&] { QCOMPARE(parent, static_cast<QWidget *>(viewer)); }();
        printer->setOutputFormat(QPrinter::PdfFormat);
        printer->setOutputFileName(pdf);
        return true;
    });
    QTest::mouseClick(viewer->findChild<QToolButton *>("btn_Print"), Qt::LeftButton);
    // The print itself has already run; only the checks of the PDF's content need the poppler
    // tools.
    if (QStandardPaths::findExecutable("pdftotext").isEmpty())
        QSKIP("pdftotext (poppler-utils) is not installed");
    const QString printed = pdfText(pdf);
    for (const char *words : {"Invoice 17", "Orbit Ltd", "Lyon, France", "1234.50", "twelve"})
        QVERIFY2(printed.contains(QLatin1String(words)), qPrintable(QLatin1String(words) + "\n---\n" + printed));
    // The picture the viewer shows is printed too, not an empty frame.
    const QStringList pictures = pdfPictures(pdf);
    // Exactly one picture of 40x20 must be in the PDF; an empty frame would list no image.
    QVERIFY2(pictures == QStringList{QStringLiteral("40x20")}, qPrintable(pictures.join(QLatin1Char(' '))));

    // Save replaces an older file with the page as written, its picture
    // named where it is.
    QFile old("saved.html");
    QVERIFY(old.open(QIODevice::WriteOnly));
    old.write("an older file, longer than nothing");
    old.close();
    // Records the request the viewer makes, so that its mode, caption, filter, folder and suffix
    // can be compared afterwards.
    FileDialogSeam::Request asked;
    FileDialogSeam::setHandler([&](const FileDialogSeam::Request &r) {
        asked = r;
        return QDir::current().absoluteFilePath("saved.html");
    });
    QTest::mouseClick(viewer->findChild<QToolButton *>("btn_Save"), Qt::LeftButton);
    QCOMPARE(asked.mode, FileDialogSeam::SaveFile);
    QCOMPARE(asked.caption, QString("Save page"));
    QCOMPARE(asked.filter, QString("Web page, HTML only (*.html)"));
    QCOMPARE(asked.dir, w->currentDir());
    QCOMPARE(asked.defaultSuffix, QString("html"));
    QFile saved("saved.html"), written(viewer->page());
    QVERIFY(saved.open(QIODevice::ReadOnly) && written.open(QIODevice::ReadOnly));
    // The picture's absolute file URL, fully encoded, so the space and the non-ASCII letters
    // appear as %-escapes.
    const QString logoAddress = QUrl::fromLocalFile(QDir("Invoice").absoluteFilePath("логотип 1.png")).toString(QUrl::FullyEncoded);
    // The saved copy must equal the viewer's page byte for byte, except for the one src, which
    // becomes the double-quoted absolute address.
    QCOMPARE(saved.readAll(), written.readAll().replace("src=\"логотип 1.png\"", "src=\"" + logoAddress.toUtf8() + "\""));
    QVERIFY(TestEnv::boxes().isEmpty());

    // Browser: the opener gets the page's file URL.
    QTest::mouseClick(viewer->findChild<QToolButton *>("btn_Browser"), Qt::LeftButton);
    // The Browser button hands over the page file itself and leaves the viewer open.
    QCOMPARE(opened, QList<QUrl>{QUrl::fromLocalFile(viewer->page())});
    QVERIFY(viewer->isVisible());
}

// The template and the page in windows-1251; values holding markup and a
// token show as typed and are never filled.
void tst_htmlDocuments::windows1251Page()
{
    // Not every Qt build has this codec, so the check stops the test early instead of crashing.
    QTextCodec *codec = QTextCodec::codecForName("windows-1251");
    QVERIFY(codec);
    const QString source = QStringLiteral(
        "<html><head><meta http-equiv=\"Content-Type\" content=\"text/html; charset=windows-1251\"></head>"
        "<body><p>Счёт № [Invoice.Number] для [Invoice.Customer]</p><p>[Invoice.Town.Name] — [Sign]</p></body></html>");
    // The template is stored as windows-1251 bytes. The button text is the file name without its
    // suffix.
    start({{QStringLiteral("Счёт.html"), codec->fromUnicode(source)}});
    // The filled page is written in windows-1251.
    w->settings().exportEncoding = QStringLiteral("windows-1251");
    // Windows-1251 has no omega: the page holds it as a character reference.
    w->constants()->insert(QStringLiteral("Sign"), QStringLiteral("Ω"));
    const QList<formHtmlView *> shown = click(QStringLiteral("Счёт"));
    QCOMPARE(shown.size(), 1);
    QFile page(shown.first()->page());
    QVERIFY(page.open(QIODevice::ReadOnly));
    const QByteArray bytes = page.readAll();
    const QString text = codec->toUnicode(bytes);
    // In the page's bytes the customer's markup is escaped as &lt; and &gt;, and its "[X]" stays
    // as typed.
    QVERIFY2(text.contains("Счёт № 17 для Anna &lt;script&gt;alert(1)&lt;/script&gt; [X]"), qPrintable(text));
    QVERIFY2(!text.contains("<script>"), qPrintable(text));
    QVERIFY2(text.contains("charset=windows-1251"), qPrintable(text));
    // The em dash exists in windows-1251 and stays a character; the omega is written as &#937;.
    QVERIFY2(text.contains("Lyon \u2014 &#937;"), qPrintable(text));
    QVERIFY2(!bytes.contains("\xd0\xa1"), "no UTF-8 in the page"); // "С" in UTF-8
    auto *browser = shown.first()->findChild<QTextBrowser *>(QStringLiteral("textBrowser"));
    const QString shownText = browser->toPlainText();
    // The viewer decodes the escapes back, so the person sees the value exactly as it was typed.
    QVERIFY2(shownText.contains("Счёт № 17 для Anna <script>alert(1)</script> [X]"), qPrintable(shownText));
    QVERIFY2(shownText.contains("Lyon — Ω"), qPrintable(shownText)); // Ω: a character reference in 1251
    shown.first()->resize(500, 300);
    saveShot(shown.first(), "windows1251-viewer.png");
}

// The button's template is filled whatever its name holds: a suffix in
// capitals, "|", a dot, or the "&" a desktop theme adds to the button text.
void tst_htmlDocuments::templateNames_data()
{
    // Columns: the template's file name, the button text expected for it, and whether to prefix
    // the button text with "&" after the lookup.
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("button");
    QTest::addColumn<bool>("themeMarks");
    QTest::newRow("capital suffix") << "Invoice.HTML" << "Invoice" << false;
    // "|" and ":" may appear in the name; the button text is the name without ".html".
    QTest::newRow("bar in the name") << "Price|;list|:x.html" << "Price|;list|:x" << false;
    // Only the last suffix is dropped, so "my.report.html" gives "my.report".
    QTest::newRow("dots in the name") << "my.report.html" << "my.report" << false;
    QTest::newRow("theme accelerator") << "Invoice.html" << "Invoice" << true;
}

// Whatever the name, one click gives exactly one viewer with the template filled.
void tst_htmlDocuments::templateNames()
{
    QFETCH(QString, file);
    QFETCH(QString, button);
    QFETCH(bool, themeMarks);
    start({{file, QByteArray("<p>No [Invoice.Number] in [Invoice.Town.Name]</p>")}});
    QToolButton *b = templateButton(button);
    QVERIFY(b);
    // The "&" is added after the lookup, as a theme would add it, so the click has to map the
    // changed text back to the same template.
    if (themeMarks)
        b->setText(QLatin1Char('&') + b->text());
    QTest::mouseClick(b, Qt::LeftButton);
    const QList<formHtmlView *> shown = viewers();
    QCOMPARE(shown.size(), 1);
    // The title is the file name without its last suffix, with no "&" in it.
    QCOMPARE(shown.first()->windowTitle(), QFileInfo(file).completeBaseName());
    QVERIFY(shown.first()->findChild<QTextBrowser *>()->toPlainText().contains("No 17 in Lyon"));
    QVERIFY(TestEnv::boxes().isEmpty());
}

// Each export opens one more viewer with a page of its own; a viewer deletes
// its page when it closes. With the viewer off the browser gets the page.
void tst_htmlDocuments::viewersOwnTheirPages()
{
    // Two exports of the same template, a close of the first one, and then an export with the
    // viewer turned off.
    start({{QStringLiteral("Invoice.html"), QByteArray("<p>[Invoice.Number]</p>")}});
    const QList<formHtmlView *> first = click(QStringLiteral("Invoice"));
    const QList<formHtmlView *> second = click(QStringLiteral("Invoice"));
    QCOMPARE(first.size(), 1);
    QCOMPARE(second.size(), 1);
    QVERIFY(first.first()->isVisible());
    // The viewer is not modal, which leaves the record window usable while it stays open.
    QVERIFY(!first.first()->isModal());
    const QString page1 = first.first()->page(), page2 = second.first()->page();
    // Each export writes a page file of its own, even for the same template.
    QVERIFY(page1 != page2);
    QVERIFY(QFile::exists(page1) && QFile::exists(page2));
    QTest::mouseClick(first.first()->findChild<QPushButton *>("ctrl_Close"), Qt::LeftButton);
    // The page is removed when the viewer is deleted, so the deferred deletion has to run before
    // the file is checked.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!QFile::exists(page1));
    QVERIFY(QFile::exists(page2));
    QCOMPARE(viewers().size(), 1);
    QVERIFY(opened.isEmpty());

    // With the viewer off, no viewer appears and the page goes to the opener instead.
    w->settings().htmlViewer = false;
    QVERIFY(click(QStringLiteral("Invoice")).isEmpty());
    QCOMPARE(opened.size(), 1);
    QVERIFY(opened.first().isLocalFile());
    const QFileInfo handed(opened.first().toLocalFile());
    QVERIFY(handed.isFile());
    // The page handed over is hidden (its name starts with a dot) and stays after the click.
    QVERIFY(handed.fileName().startsWith(QLatin1Char('.')));
    // Hidden pages never become template buttons.
    form->LoadData(1);
    // The folder now holds the template and two hidden pages, yet only the template gives a
    // button.
    QCOMPARE(form->detail->findChildren<QToolButton *>(QStringLiteral("tool_")).size(), 1);
}

// Pages handed to the browser outlive their viewer and go only when the window next starts; a
// template or another file stays.
void tst_htmlDocuments::browserPagesGoAtNextStart()
{
    start({{QStringLiteral("Invoice.html"), QByteArray("<p>[Invoice.Number]</p>")}});
    w->settings().htmlViewer = false;
    // First page: exported straight to the browser.
    QVERIFY(click(QStringLiteral("Invoice")).isEmpty());
    formHtmlView *viewer = nullptr;
    w->settings().htmlViewer = true;
    const QList<formHtmlView *> shown = click(QStringLiteral("Invoice"));
    QCOMPARE(shown.size(), 1);
    viewer = shown.first();
    // Second page: shown in a viewer, then handed over with its Browser button, giving two handed
    // URLs.
    QTest::mouseClick(viewer->findChild<QToolButton *>("btn_Browser"), Qt::LeftButton);
    QCOMPARE(opened.size(), 2);
    viewer->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // The browser may still be reading both.
    for (const QUrl &url : opened)
        QVERIFY(QFile::exists(url.toLocalFile()));
    // A file the settings file names that is no page stays.
    QFile other(QStringLiteral("Invoice/keep.txt"));
    QVERIFY(other.open(QIODevice::WriteOnly));
    other.close();
    {
        // The window keeps the handed pages in Vesk.ini under Pages/HandedToBrowser. The scope
        // ends before the restart, so the destroyed QSettings writes the added entry to disk
        // first.
        QSettings ini(QStringLiteral("Vesk.ini"), QSettings::IniFormat);
        QStringList pages = ini.value("Pages/HandedToBrowser").toStringList();
        QCOMPARE(pages.size(), 2);
        ini.setValue("Pages/HandedToBrowser", pages << QFileInfo(other).absoluteFilePath());
    }
    form = nullptr;
    w.reset();
    // The fresh start deletes both handed pages but neither keep.txt nor the template.
    w = windowFixture::startWindow();
    for (const QUrl &url : opened)
        QVERIFY(!QFile::exists(url.toLocalFile()));
    QVERIFY(other.exists());
    QVERIFY(QFile::exists(QStringLiteral("Invoice/Invoice.html")));
}

// Save must refuse the page's own path, and must report a target it cannot write.
void tst_htmlDocuments::saveRefusesThePageItself()
{
    start({{QStringLiteral("Invoice.html"), QByteArray("<p>[Invoice.Number]</p>")}});
    const QList<formHtmlView *> shown = click(QStringLiteral("Invoice"));
    QCOMPARE(shown.size(), 1);
    formHtmlView *viewer = shown.first();
    QFile page(viewer->page());
    QVERIFY(page.open(QIODevice::ReadOnly));
    const QByteArray before = page.readAll();
    page.close();
    FileDialogSeam::setHandler([&](const FileDialogSeam::Request &) {
        // The path runs through "Invoice/../Invoice", so the refusal has to compare resolved
        // paths, not the strings.
        return QDir(QStringLiteral("Invoice/../Invoice")).filePath(QFileInfo(viewer->page()).fileName());
    });
    QTest::mouseClick(viewer->findChild<QToolButton *>("btn_Save"), Qt::LeftButton);
    QCOMPARE(TestEnv::boxes().size(), 1);
    QCOMPARE(TestEnv::boxes().first().text, QString("The page cannot be saved over itself."));
    QVERIFY(page.open(QIODevice::ReadOnly));
    QCOMPARE(page.readAll(), before);
    page.close();
    // A folder of that name cannot be written.
    QDir().mkpath(QStringLiteral("taken.html"));
    TestEnv::clearBoxes();
    FileDialogSeam::setHandler([&](const FileDialogSeam::Request &) { return QStringLiteral("taken.html"); });
    QTest::mouseClick(viewer->findChild<QToolButton *>("btn_Save"), Qt::LeftButton);
    QCOMPARE(TestEnv::boxes().size(), 1);
    // It names the system's reason on a line of its own.
    const QString said = TestEnv::boxes().first().text;
    // "Unable to save file taken.html\n" is 31 characters, so a size above 32 demands at least two
    // characters of the system's reason after the line break.
    QVERIFY2(said.startsWith("Unable to save file taken.html\n") && said.size() > 32, qPrintable(said));
}

// The pictures a page shows, by the address its text gives each; a
// picture the browser could not load counts as 0x0.
static QStringList shownPictures(const QString &pagePath)
{
    // A fresh browser loads the file by its URL, so relative picture names resolve against the
    // file's own folder.
    QTextBrowser browser;
    browser.setSource(QUrl::fromLocalFile(QFileInfo(pagePath).absoluteFilePath()));
    QStringList out;
    for (QTextBlock b = browser.document()->begin(); b.isValid(); b = b.next())
        for (auto it = b.begin(); !it.atEnd(); ++it)
            if (it.fragment().charFormat().isImageFormat()) {
                const QString name = it.fragment().charFormat().toImageFormat().name();
                const QVariant v = browser.document()->resource(QTextDocument::ImageResource, QUrl(name));
                // A resource that did not load gives a null QImage, which prints as "0x0".
                const QImage image = v.value<QImage>();
                out << QStringLiteral("%1x%2").arg(image.width()).arg(image.height());
            }
    return out;
}

// The viewer's Save through the real save dialog, a name typed without a
// suffix: the dialog adds .html, and asks before replacing a file of that
// name; No keeps it, Yes replaces it. The saved page, beside the database
// rather than beside its template, still shows its picture.
void tst_htmlDocuments::saveThroughTheDialog()
{
    // The saved page lands in the current folder, not in Invoice, so its picture shows only if the
    // address was made absolute.
    start({{QStringLiteral("Invoice.html"), QByteArray(invoiceTemplate)}});
    const QList<formHtmlView *> shown = click(QStringLiteral("Invoice"));
    QCOMPARE(shown.size(), 1);
    formHtmlView *viewer = shown.first();
    QString question;
    // Types the name into the dialog as a person does and presses Enter; a
    // question about replacing a file gets the answer given.
    const auto answer = [&](const QString &typed, QMessageBox::StandardButton reply) {
        // typed and reply are copied into the closure because it runs after this call of answer
        // has returned.
        QTimer::singleShot(0, [&, typed, reply] {
            auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
            QVERIFY(dialog);
            dialog->activateWindow();
            auto *nameEdit = dialog->findChild<QLineEdit *>("fileNameEdit");
            // Keystrokes go to the focus widget, so typing waits until the name field has focus.
            QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget *>(nameEdit));
            QTest::keyClicks(QApplication::focusWidget(), typed);
            // Scheduled before Return is pressed, this timer fires inside the message box that
            // Return may open.
            if (reply != QMessageBox::NoButton)
                QTimer::singleShot(0, [&, reply] {
                    auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
                    QVERIFY(box);
                    question = box->text();
                    QTest::mouseClick(box->button(reply), Qt::LeftButton);
                });
            // Return accepts the typed name; the dialog adds the .html suffix itself.
            QTest::keyClick(nameEdit, Qt::Key_Return);
            // Still open after No: the person gives up.
            if (dialog->isVisible())
                QTest::keyClick(dialog, Qt::Key_Escape);
        });
    };
    FileDialogSeam::setHandler([](const FileDialogSeam::Request &r) { return FileDialogSeam::showDialog(r); });
    QToolButton *save = viewer->findChild<QToolButton *>("btn_Save");
    const QString saved = QDir::current().absoluteFilePath("rechnung1.html");

    // No file stands at the name yet, so no replace question may come.
    answer("rechnung1", QMessageBox::NoButton);
    QTest::mouseClick(save, Qt::LeftButton);
    QVERIFY(QFileInfo(saved).isFile());
    QVERIFY(!QFileInfo::exists("rechnung1"));
    QCOMPARE(shownPictures(saved), QStringList{"40x20"});
    QCOMPARE(question, QString());

    QFile old(saved);
    QVERIFY(old.open(QIODevice::WriteOnly));
    old.write("the older page");
    old.close();
    // No keeps the older bytes and ends with Escape; Yes replaces them with the page.
    for (QMessageBox::StandardButton reply : {QMessageBox::No, QMessageBox::Yes}) {
        question.clear();
        answer("rechnung1", reply);
        QTest::mouseClick(save, Qt::LeftButton);
        QVERIFY2(question.contains("rechnung1.html"), qPrintable(question));
        QFile file(saved);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        QCOMPARE(bytes == "the older page", reply == QMessageBox::No);
    }
    QCOMPARE(shownPictures(saved), QStringList{"40x20"});
    QVERIFY(TestEnv::boxes().isEmpty());
}

void tst_htmlDocuments::savedPicturesWhereTheyAre_data()
{
    // Rows give a page's text and the text expected after absolutePictureAddresses, with pictures
    // looked up relative to the folder "page".
    QTest::addColumn<QString>("html");
    QTest::addColumn<QString>("expected"); // %1: the absolute address of pictures/a b.png
    QTest::newRow("double quotes") << R"(<img src="pictures/a b.png">)" << R"(<img src="%1">)";
    QTest::newRow("single quotes") << R"(<IMG alt='x' SRC='pictures/a b.png'>)" << R"(<IMG alt='x' SRC="%1">)";
    // %20 is decoded to find the file, and the address is written back double-quoted.
    QTest::newRow("no quotes") << R"(<img src=pictures/a%20b.png width=4>)" << R"(<img src="%1" width=4>)";
    // The &#32; entity is decoded and "sub/.." is resolved before the file is looked up.
    QTest::newRow("escaped and from a subfolder") << R"(<img src="sub/../pictures/a&#32;b.png"/>)"
                                                  << R"(<img src="%1"/>)";
    // An address that leads to no file, or to a folder, stays as written.
    QTest::newRow("missing file") << R"(<img src="pictures/none.png">)" << R"(<img src="pictures/none.png">)";
    QTest::newRow("a folder") << R"(<img src="pictures">)" << R"(<img src="pictures">)";
    // A symbolic link that leads to the picture stays as written as well.
    QTest::newRow("a link") << R"(<img src="pictures/link.png">)" << R"(<img src="pictures/link.png">)";
    QTest::newRow("web address") << R"(<img src="http://example.org/a.png">)" << R"(<img src="http://example.org/a.png">)";
    QTest::newRow("data address") << R"(<img src="data:image/png;base64,AAAA">)"
                                  << R"(<img src="data:image/png;base64,AAAA">)";
    QTest::newRow("another attribute") << R"(<img data-src="pictures/a b.png">)" << R"(<img data-src="pictures/a b.png">)";
    // "src=" inside another attribute's value does not count. A src written straight after a
    // closing quote, with no space, does count.
    QTest::newRow("src= in another attribute's value")
        << R"(<img alt="src=pictures/a%20b.png" title='x src=pictures/a%20b.png'src="pictures/a b.png">)"
        << R"(<img alt="src=pictures/a%20b.png" title='x src=pictures/a%20b.png'src="%1">)";
    // Spaces around "=" and a "/" between attributes still make src an attribute; its unquoted
    // value comes back quoted.
    QTest::newRow("attributes spaced and unquoted") << R"(<img width = 4 hidden/src = pictures/a%20b.png>)"
                                                    << R"(<img width = 4 hidden/src = "%1">)";
    QTest::newRow("not a picture") << R"(<a href="pictures/a b.png">a</a>)" << R"(<a href="pictures/a b.png">a</a>)";
    // What only looks like a picture stays as it is, to the byte.
    const char *untouched[] = {
        R"(<script>var s = '<img src='pictures/a b.png'>';</script>)",
        R"(<script>var s = "<img src="pictures/a b.png">";</script >)",
        R"(<SCRIPT type="text/javascript">if (a</b) x = '<img src=pictures/a%20b.png>';</Script>)",
        R"(<script>x = "</scripts><img src='pictures/a b.png'>";</script>)",
        // Inside "<!--", a "<script" hides the next "</script".
        R"(<script><!-- document.write("<script>s='</script><img src='pictures/a b.png'>'") --></script>)",
        R"(<style>p { background: url(x) } /* <img src="pictures/a b.png"> */</style>)",
        R"(<!-- <img src="pictures/a b.png"> -->)",
        R"(<!-- a -- <img src="pictures/a b.png"> --!>)",
        R"(<!DOCTYPE html><!-- -> <img src="pictures/a b.png"> -->)",
        R"(<textarea name=t><img src="pictures/a b.png"></TEXTAREA>)",
        R"(<title>a <img src='pictures/a b.png'></title>)",
        R"(<svg><![CDATA[ <img src="pictures/a b.png"> ]]></svg>)",
        R"(<xmp><img src="pictures/a b.png"></xmp>)",
        R"(<noframes><img src="pictures/a b.png"></noframes>)",
        R"(<a title='<img src="pictures/a b.png">'>a</a>)",
        R"(<p data-x="a>b <img src='pictures/a b.png'">)",
        R"(<?php echo '<img src="pictures/a b.png">' ?>)",
        R"(</p title="<img src='pictures/a b.png'>">)",
        R"(<img src="pictures/none.png" src="pictures/a b.png">)",
        R"(<plaintext><img src="pictures/a b.png">)",
        R"(<img src="pictures/a b.png")",
    };
    for (const char *page : untouched)
        QTest::addRow("stays: %s", page) << page << page;
    // The pictures after those do change.
    QTest::newRow("after a script") << R"(<script>x = '<img src="a">';</script><img src='pictures/a b.png'>)"
                                    << R"(<script>x = '<img src="a">';</script><img src="%1">)";
    QTest::newRow("after an escaped script")
        << R"(<script><!-- <script></script> --></script><img src='pictures/a b.png'>)"
        << R"(<script><!-- <script></script> --></script><img src="%1">)";
    QTest::newRow("after a short comment") << R"(<!--><img src='pictures/a b.png'><!--->)"
                                           << R"(<!--><img src="%1"><!--->)";
    QTest::newRow("after a title") << R"(<title>a</title ><img src='pictures/a b.png'>)"
                                   << R"(<title>a</title ><img src="%1">)";
    QTest::newRow("a quoted > before it") << R"(<img alt="a>b" title='<' src='pictures/a b.png'>)"
                                          << R"(<img alt="a>b" title='<' src="%1">)";
    QTest::newRow("a < of the text before it") << R"(<p>1 < 2 <img src=pictures/a%20b.png></p>)"
                                               << R"(<p>1 < 2 <img src="%1"></p>)";
    // noscript content is not raw text here, so its picture changes.
    QTest::newRow("in noscript") << R"(<noscript><img src="pictures/a b.png"></noscript>)"
                                 << R"(<noscript><img src="%1"></noscript>)";
}

// Which picture addresses a saved page gets anew: files beside the page,
// named relatively, and nothing else.
void tst_htmlDocuments::savedPicturesWhereTheyAre()
{
    QFETCH(QString, html);
    QFETCH(QString, expected);
    // A fresh folder per row, with a picture, a subfolder and a link to the picture beside "page".
    windowFixture::enterFreshFolder(QStringLiteral("pictures"));
    QDir().mkpath("page/pictures");
    QDir().mkpath("page/sub");
    QFile picture("page/pictures/a b.png");
    QVERIFY(picture.open(QIODevice::WriteOnly));
    picture.close();
    QVERIFY(QFile::link(QFileInfo(picture).absoluteFilePath(), "page/pictures/link.png"));
    const QString address = QUrl::fromLocalFile(QFileInfo(picture).absoluteFilePath()).toString(QUrl::FullyEncoded);
    bool changed = false;
    // "page" is the folder that the page's relative addresses start from.
    const QString out = absolutePictureAddresses(html, "page", &changed);
    QCOMPARE(out, expected.contains("%1") ? expected.arg(address) : expected);
    // changed must be true exactly when the text came back different.
    QCOMPARE(changed, out != html);
}

void tst_htmlDocuments::savedPageKeepsItsBytes_data()
{
    // One row for each encoding that the page is exported in.
    QTest::addColumn<QString>("encoding");
    for (const char *encoding : {"UTF-8", "windows-1251", "UTF-16LE", "UTF-16"})
        QTest::newRow(encoding) << QString::fromLatin1(encoding);
}

// The viewer's Save of a page with a script, a comment and a text area that
// hold what looks like the picture's tag: the copy differs from the page
// only in the address of the one picture the page shows, in every encoding.
void tst_htmlDocuments::savedPageKeepsItsBytes()
{
    QFETCH(QString, encoding);
    QTextCodec *codec = QTextCodec::codecForName(encoding.toLatin1());
    QVERIFY(codec);
    // Only the last img is a real picture. The others sit in the title, a script, a comment and a
    // text area, and must keep their bytes.
    const QString source = QStringLiteral(
        "<html><head><meta charset=\"%1\"><title>Счёт <img src='логотип 1.png'></title>\n"
        "<script>var logo = '<img src='логотип 1.png'>'; if (1 < 2 && logo) {}</script></head>\n"
        "<body><!-- <img src='логотип 1.png'> --><p>Счёт № [Invoice.Number]</p>\n"
        "<textarea><img src='логотип 1.png'></textarea><img class=real src='логотип 1.png'></body></html>")
                               .arg(encoding);
    start({{QStringLiteral("Page.html"), codec->fromUnicode(source)}});
    // The filled page is written in the row's encoding.
    w->settings().exportEncoding = encoding;
    const QList<formHtmlView *> shown = click(QStringLiteral("Page"));
    QCOMPARE(shown.size(), 1);
    QFile page(shown.first()->page());
    QVERIFY(page.open(QIODevice::ReadOnly));
    const QByteArray bytes = page.readAll();
    page.close();
    QVERIFY2(codec->toUnicode(bytes).contains(QStringLiteral("Счёт № 17")), qPrintable(codec->toUnicode(bytes)));
    const QString saved = QDir::current().absoluteFilePath(QStringLiteral("saved.html"));
    FileDialogSeam::setHandler([&](const FileDialogSeam::Request &) { return saved; });
    QTest::mouseClick(shown.first()->findChild<QToolButton *>("btn_Save"), Qt::LeftButton);
    QVERIFY(TestEnv::boxes().isEmpty());

    const QString address =
        QUrl::fromLocalFile(QDir::current().absoluteFilePath(QStringLiteral("Invoice/логотип 1.png")))
            .toString(QUrl::FullyEncoded);
    // IgnoreHeader keeps a byte order mark off the encoded fragments; otherwise a UTF-16 fragment
    // would never match inside the file.
    const std::unique_ptr<QTextEncoder> encoder(codec->makeEncoder(QTextCodec::IgnoreHeader));
    const QByteArray real = encoder->fromUnicode(QStringLiteral("<img class=real src='логотип 1.png'>"));
    // The real tag occurs exactly once, so the replace below changes that tag and nothing else.
    QCOMPARE(bytes.count(real), 1);
    QByteArray expected = bytes;
    expected.replace(real, encoder->fromUnicode(QStringLiteral("<img class=real src=\"%1\">").arg(address)));
    QFile copy(saved);
    QVERIFY(copy.open(QIODevice::ReadOnly));
    QCOMPARE(copy.readAll(), expected);
}

void tst_htmlDocuments::pageBytesAroundTheAddress_data()
{
    // Rows give raw page bytes, the codec to assume when the bytes carry no byte order mark, and
    // the bytes expected back.
    QTest::addColumn<QByteArray>("page");
    QTest::addColumn<QByteArray>("codec");
    QTest::addColumn<QByteArray>("expected"); // %1: the address, as the page's codec writes it
    // Only the second img gets the address; the one inside the script keeps its bytes.
    const QByteArray tag = "<script>'<img src=\"a b.png\">'</script><img src='a b.png'>";
    const QByteArray written = "<script>'<img src=\"a b.png\">'</script><img src=\"%1\">";
    QTest::newRow("UTF-8 with a byte order mark") << "\xef\xbb\xbf\xc3\xa4" + tag << QByteArray("UTF-8")
                                                  << "\xef\xbb\xbf\xc3\xa4" + written;
    // Appending a zero byte after each ASCII byte gives its UTF-16LE form.
    const auto utf16 = [](const QByteArray &latin1) {
        QByteArray out;
        for (const char c : latin1)
            out += c, out += '\0';
        return out;
    };
    QTest::newRow("UTF-16 with a byte order mark") << "\xff\xfe" + utf16(tag) << QByteArray("UTF-16LE")
                                                   << "\xff\xfe" + utf16(written);
    // Bytes that are no UTF-8 would not come back: the page stays whole.
    QTest::newRow("not UTF-8") << "\xff" + tag << QByteArray("UTF-8") << "\xff" + tag;
}

// The Save's bytes: a byte order mark and everything but the address stay.
void tst_htmlDocuments::pageBytesAroundTheAddress()
{
    QFETCH(QByteArray, page);
    QFETCH(QByteArray, codec);
    QFETCH(QByteArray, expected);
    windowFixture::enterFreshFolder(QStringLiteral("bytes"));
    QFile picture(QStringLiteral("a b.png"));
    QVERIFY(picture.open(QIODevice::WriteOnly));
    picture.close();
    const QString address = QUrl::fromLocalFile(QFileInfo(picture).absoluteFilePath()).toString(QUrl::FullyEncoded);
    // A byte order mark in the bytes chooses the codec; without one, the row's codec is used.
    QTextCodec *pageCodec = QTextCodec::codecForUtfText(page, QTextCodec::codecForName(codec));
    const std::unique_ptr<QTextEncoder> encoder(pageCodec->makeEncoder(QTextCodec::IgnoreHeader));
    // "%1" and the address are both encoded in the page's codec, so the substitution works in
    // UTF-16 as well.
    expected.replace(encoder->fromUnicode(QStringLiteral("%1")), encoder->fromUnicode(address));
    bool changed = false;
    // The byte-level call decodes, rewrites and encodes again, keeping the byte order mark.
    QCOMPARE(absolutePictureAddresses(page, pageCodec, QStringLiteral("."), &changed), expected);
    QCOMPARE(changed, expected != page);
}

// A click on a link: the web and mail through the opener, an anchor of
// the page scrolls there, anything else goes nowhere.
void tst_htmlDocuments::links_data()
{
    // Columns: the link text to click, the one URL the opener must receive (or none), and whether
    // the view must scroll.
    QTest::addColumn<QString>("linkText");
    QTest::addColumn<QString>("opens");
    QTest::addColumn<bool>("scrolls");
    QTest::newRow("https") << "secure site" << "https://example.org/a?b=1" << false;
    QTest::newRow("http") << "plain site" << "http://example.org/" << false;
    QTest::newRow("mail") << "write us" << "mailto:office@example.org" << false;
    QTest::newRow("anchor") << "to the end" << "" << true;
    QTest::newRow("local file") << "a file" << "" << false;
    QTest::newRow("other scheme") << "a program" << "" << false;
}

void tst_htmlDocuments::links()
{
    QFETCH(QString, linkText);
    QFETCH(QString, opens);
    QFETCH(bool, scrolls);
    // Six links, one for each row, all on the first line of the page.
    QByteArray html = "<p><a href=\"https://example.org/a?b=1\">secure site</a> <a href=\"http://example.org/\">plain "
                      "site</a> <a href=\"mailto:office@example.org\">write us</a> <a href=\"#end\">to the end</a> "
                      "<a href=\"file:///etc/hostname\">a file</a> <a href=\"smb://host/share\">a program</a></p>";
    // Two hundred paragraphs push the anchor below the first screen of a 500x300 viewer, so a jump
    // to it has to scroll.
    for (int i = 0; i < 200; ++i)
        html += "<p>line " + QByteArray::number(i) + "</p>";
    html += "<p><a name=\"end\"></a>the end</p>";
    start({{QStringLiteral("Links.html"), html}});
    const QList<formHtmlView *> shown = click(QStringLiteral("Links"));
    QCOMPARE(shown.size(), 1);
    formHtmlView *viewer = shown.first();
    viewer->resize(500, 300);
    auto *browser = viewer->findChild<QTextBrowser *>(QStringLiteral("textBrowser"));
    // Lets the resize and the layout take effect before positions are measured.
    QTest::qWait(0);
    const QTextCursor found = browser->document()->find(linkText);
    QVERIFY(!found.isNull());
    QTextCursor middle(browser->document());
    // The click lands in the middle of the link's text, at the centre of the cursor rectangle
    // there.
    middle.setPosition((found.selectionStart() + found.selectionEnd()) / 2);
    const QPoint at = browser->cursorRect(middle).center();
    // The view must start at the top; otherwise the scroll check below would prove nothing.
    QCOMPARE(browser->verticalScrollBar()->value(), 0);
    QTest::mouseClick(browser->viewport(), Qt::LeftButton, {}, at);
    // Only http, https and mailto reach the opener; file and other schemes reach nothing.
    QCOMPARE(opened, opens.isEmpty() ? QList<QUrl>{} : QList<QUrl>{QUrl(opens)});
    QCOMPARE(browser->verticalScrollBar()->value() > 0, scrolls);
    QVERIFY(viewer->isVisible());
}

// A template removed after its button was made, and a page that cannot be
// written in the template's folder: a message each. A long template name
// still gives a page.
void tst_htmlDocuments::templateGoneOrPageUnwritable()
{
    // With ".html" the template's name is 245 characters long, near the 255-byte limit on a file
    // name that many Linux file systems keep.
    const QString longName = QString(240, QLatin1Char('L'));
    start({{QStringLiteral("Gone.html"), QByteArray("<p>x</p>")}, {longName + ".html", QByteArray("<p>[Invoice.Number]</p>")}});
    // The button was made while the file existed; removing the file now makes the click fail to
    // read it.
    QVERIFY(QFile::remove(QStringLiteral("Invoice/Gone.html")));
    QVERIFY(click(QStringLiteral("Gone")).isEmpty());
    QCOMPARE(TestEnv::boxes().size(), 1);
    // The failure is a critical box that names the template by its absolute path.
    QCOMPARE(TestEnv::boxes().first().kind, MessageSeam::Critical);
    QCOMPARE(TestEnv::boxes().first().text,
             QStringLiteral("The template %1 cannot be read.").arg(QDir("Invoice").absoluteFilePath("Gone.html")));
    TestEnv::clearBoxes();

    // The long name still gives a viewer with the page filled.
    const QList<formHtmlView *> shown = click(longName);
    QCOMPARE(shown.size(), 1);
    QVERIFY(shown.first()->findChild<QTextBrowser *>()->toPlainText().contains("17"));
    QVERIFY(TestEnv::boxes().isEmpty());
    closeViewers();

    // Even root cannot write into an immutable folder.
    const QString folder = QDir("Invoice").absolutePath();
    // chattr +i needs privileges and a file system that supports the flag; where it fails, the
    // test stops here.
    if (QProcess::execute("chattr", {"+i", folder}) != 0)
        QSKIP("chattr cannot make the folder immutable here");
    // The destructor clears the flag even when a check below returns early, so that cleanup can
    // remove the folder.
    struct Mutable {
        QString folder;
        ~Mutable() { QProcess::execute("chattr", {"-i", folder}); }
    } undo{folder};
    // No viewer opens and nothing is handed to the browser, only one box naming the folder.
    QVERIFY(click(longName).isEmpty());
    QCOMPARE(TestEnv::boxes().size(), 1);
    QCOMPARE(TestEnv::boxes().first().text, QStringLiteral("The page cannot be written in the folder %1.").arg(folder));
    QVERIFY(opened.isEmpty());
}

// An installation that lacks the print module: Print says so, naming the
// module and the loader's reason; a print dialog cancelled says nothing.
void tst_htmlDocuments::printWithoutItsModule()
{
    // Print first with the module present and the dialog cancelled, then with the module folder
    // emptied.
    start({{QStringLiteral("Invoice.html"), QByteArray("<p>[Invoice.Number]</p>")}});
    const QList<formHtmlView *> shown = click(QStringLiteral("Invoice"));
    QCOMPARE(shown.size(), 1);
    QToolButton *print = shown.first()->findChild<QToolButton *>("btn_Print");
    int dialogs = 0;
    // Returning false stands for a cancelled print dialog.
    PrintDialogSeam::setHandler([&](QPrinter *, QWidget *) {
        ++dialogs;
        return false;
    });
    QTest::mouseClick(print, Qt::LeftButton);
    // A cancelled dialog leads to no message box.
    QCOMPARE(dialogs, 1);
    QVERIFY(TestEnv::boxes().isEmpty());

    QTemporaryDir empty;
    QVERIFY(empty.isValid());
    // An empty folder as the module folder makes the print module's load fail.
    LibraryModule::setFolder(empty.path());
    // The load failure must come as this warning, which the test framework then does not print.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("cannot load the module libvesk_print\\.so: .*"));
    QTest::mouseClick(print, Qt::LeftButton);
    // Resetting right after the click means no later check can leave the empty folder set.
    LibraryModule::setFolder(QString());
    // The dialog count stays at 1: without the module, no print dialog is shown.
    QCOMPARE(dialogs, 1);
    QCOMPARE(TestEnv::boxes().size(), 1);
    const MessageSeam::Box box = TestEnv::boxes().first();
    QCOMPARE(box.kind, MessageSeam::Critical);
    QCOMPARE(box.parent, static_cast<QObject *>(shown.first()));
    // The loader's own words, in the user's language where it has them.
    const QByteArray missing = QFile::encodeName(empty.filePath(QStringLiteral("libvesk_print.so")));
    // Loading the same missing path here produces the loader's own message, which the box must
    // repeat word for word.
    QVERIFY(!dlopen(missing.constData(), RTLD_NOW));
    const QString reason = QString::fromLocal8Bit(dlerror());
    QVERIFY(reason.startsWith(QFile::decodeName(missing) + QStringLiteral(": ")));
    QCOMPARE(box.text,
             QStringLiteral("Printing needs the module libvesk_print.so, which cannot be loaded: ") + reason);
}

VESK_TEST_MAIN(tst_htmlDocuments)
#include "tst_htmlDocuments.moc"

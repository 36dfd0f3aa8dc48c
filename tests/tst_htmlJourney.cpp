/*
 * Drives the program's main window through QtTest slots that share one InvoiceJourney, so each
 * slot works on the folder, files and records the earlier ones left. The steps check the
 * definition, create a blank HTML template, write and fill an own template, refill it under other
 * interface languages and after a record edit, and export it in three encodings. Every later step
 * goes through showInvoice, which reselects a record so the template buttons match the files on
 * disk, and fill, which clicks one button and returns the one new viewer. QtTest runs slots in
 * declaration order, and the last two steps rely on the Bill.html written by
 * ownTemplateViewedAndPrinted.
 */
#include "MainWindow.h"
#include "PrintDialogSeam.h"
#include "TestEnv.h"
#include "TextFunc.h"
#include "Translator.h"
#include "areaDetail.h"
#include "ctorFixture.h"
#include "formHtmlView.h"
#include "formSdi.h"
#include "invoiceJourney.h"
#include "omObject.h"
#include "personActions.h"
#include "sdiObjects.h"

#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextCodec>
#include <QTextDocument>

using namespace personActions;

// A new user's way through the HTML documents, in one folder for the whole
// suite, each step going on where the last ended: the invoices defined, a
// blank template made on the structure page, own templates filled from a
// record in three languages, the page seen in the viewer, printed, and
// written to disk in the export encoding.
class tst_htmlJourney : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void definition();
    void blankTemplateFromTheStructurePage();
    void ownTemplateViewedAndPrinted();
    void languages_data();
    void languages();
    void changedRecordFilledAgain();
    void hostileRecord_data();
    void hostileRecord();

private:
    // Clicks the template button of that text beside the shown record; the
    // one viewer it opened, or null.
    formHtmlView *fill(formSdi *form, const QString &templateName);
    // The record selected again, so that the detail shows the templates the
    // folder holds now.
    formSdi *showInvoice(const QString &number);
    // Writes the template bytes into the Invoice object's folder; its QtTest checks only return
    // from this helper, so a caller carries on and then finds no button.
    void writeTemplate(formSdi *form, const QString &fileName, const QByteArray &bytes);
    void shot(QWidget *widget, const QString &name);

    // Shared by every slot: holds the main window w and the list opened of paths handed to the
    // desktop.
    InvoiceJourney j;
};

namespace {

// Fixed folder for the screenshots shot() writes; initTestCase creates it.
QString shotDir()
{
    return QStringLiteral("/tmp/html-journey-shots");
}

// Only visible top-level viewers count, so a viewer that is closed but not yet deleted is not
// taken for a new one in fill's before-and-after comparison.
QList<formHtmlView *> viewers()
{
    QList<formHtmlView *> out;
    for (QWidget *top : QApplication::topLevelWidgets())
        if (auto *v = qobject_cast<formHtmlView *>(top); v && v->isVisible())
            out << v;
    return out;
}

// Plain text of the browser, so tags and entities are compared as rendered; paragraphs and line
// breaks become '\n', which the tests split on or match across.
QString shownText(formHtmlView *viewer)
{
    return viewer->findChild<QTextBrowser *>(QStringLiteral("textBrowser"))->toPlainText();
}

// Runs pdftotext with -layout, writing to standard output ("-"), and waits up to 60 seconds. On a
// timeout or a failed start it returns an empty string, so every contains check in the caller
// fails and prints the empty text.
QString pdfText(const QString &pdf)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    if (!p.waitForFinished(60000))
        return QString();
    return QString::fromUtf8(p.readAllStandardOutput());
}

// Substring checks, not line equality: an entry such as "Number\nINV-001" requires the name and
// value on adjacent lines. A failure prints the missing entry and the whole shown text.
void expectLines(const QString &text, const QStringList &lines)
{
    for (const QString &line : lines)
        QVERIFY2(text.contains(line), qPrintable(line + QStringLiteral("\n--- shown:\n") + text));
}

// The own template: field tokens, linked ones, constants and the functions
// of the HTML filler, outside the brackets.
const char *const billTemplate = R"(<html><head><title>Bill</title></head><body>
<h1>[Company]: invoice [Invoice.Number]</h1>
<p>To: [Invoice.Customer.Name]</p>
<p>Address: [Invoice.Customer.Address]</p>
<p>Dated: LongDate([Invoice.Date])</p>
<p>Amount: [Invoice.Amount]</p>
<p>In words: Inwords([Invoice.Amount])</p>
<p>In full: InwordsSeniorJunior([Invoice.Amount])</p>
<p>Grouped: Groups([Invoice.Amount])</p>
<p>State: Lower([Invoice.Status])</p>
<p>VAT [VAT]% included.</p>
<p>Notes: [Invoice.Notes]</p>
</body></html>
)";

}

void tst_htmlJourney::initTestCase()
{
    QVERIFY(QuietPromo::freshCache());
    QDir().mkpath(shotDir());
    // Started and defined once for the whole suite, so every slot below works in the same folder
    // and database.
    j.start(QStringLiteral("html"));
    j.define();
}

void tst_htmlJourney::cleanupTestCase()
{
    // Closes viewers a failed step left open.
    for (formHtmlView *v : viewers())
        v->close();
    // Delivers the pending deferred deletions, so closed viewers are destroyed and their page
    // files handled before the journey stops.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // Drops the PDF print handler, so nothing after the suite is redirected to bill.pdf.
    PrintDialogSeam::setHandler({});
    j.stop();
}

void tst_htmlJourney::init()
{
    // Cleared before each step, so every TestEnv::boxes().isEmpty() check sees only the message
    // boxes of that step.
    TestEnv::clearBoxes();
    j.activate();
    // A step that failed in another language leaves the next in English.
    if (j.w->translator()->language != QLatin1String("English"))
        j.restartInLanguage("English");
}

void tst_htmlJourney::shot(QWidget *widget, const QString &name)
{
    // Lets pending layout and paint events settle, so the grab shows the page as laid out.
    QApplication::processEvents();
    QVERIFY(widget->grab().save(QStringLiteral("%1/%2.png").arg(shotDir(), name)));
}

formHtmlView *tst_htmlJourney::fill(formSdi *form, const QString &templateName)
{
    // Buttons added to a shown layout show once the events are processed.
    QApplication::processEvents();
    // A null form yields no button and falls into the diagnostic branch.
    QToolButton *button = form ? DocumentWindow::templateButton(form, templateName) : nullptr;
    if (!button || !button->isVisible()) {
        QStringList shown;
        // Lists every tool button in the detail as objectName=text, with hidden ones marked, to
        // show which templates the detail does offer.
        for (QToolButton *b : form->detail->findChildren<QToolButton *>())
            shown << b->objectName() + "=" + b->text() + (b->isVisible() ? "" : "(hidden)");
        qWarning("no button %s among %s", qPrintable(templateName), qPrintable(shown.join(", ")));
        return nullptr;
    }
    // The viewers visible before the click are compared with those after it. Only a viewer added
    // by this click counts, even when earlier viewers are still open.
    const QList<formHtmlView *> before = viewers();
    QTest::mouseClick(button, Qt::LeftButton);
    QList<formHtmlView *> added;
    for (formHtmlView *v : viewers())
        if (!before.contains(v))
            added << v;
    // Zero or several new viewers both return null; the boxes logged usually say why the fill
    // failed.
    if (added.size() != 1) {
        qWarning("%d viewers opened", int(added.size()));
        for (const MessageSeam::Box &box : TestEnv::boxes())
            qWarning("box: %s", qPrintable(box.text));
    }
    return added.size() == 1 ? added.first() : nullptr;
}

formSdi *tst_htmlJourney::showInvoice(const QString &number)
{
    // Goes to the Invoice form; null stops the caller's QVERIFY(form).
    formSdi *form = j.visit(QStringLiteral("Invoice"));
    if (!form)
        return nullptr;
    // A click on the row already shown asks for nothing: another first.
    j.selectRecord(form, number == InvoiceJourney::first().number ? InvoiceJourney::hostile().number
                                                                  : InvoiceJourney::first().number);
    j.selectRecord(form, number);
    // Null when any check inside selectRecord failed, so callers stop at QVERIFY(form) instead of
    // clicking in a stale detail.
    return QTest::currentTestFailed() ? nullptr : form;
}

void tst_htmlJourney::writeTemplate(formSdi *form, const QString &fileName, const QByteArray &bytes)
{
    const QString folder = j.objectFolder(form);
    // Templates must land in ./Invoice under the current directory, the same folder where the
    // structure page put Blank.html.
    QCOMPARE(folder, QDir::current().absoluteFilePath(QStringLiteral("Invoice")));
    QFile file(QDir(folder).filePath(fileName));
    // Truncate makes a second write of the same name replace the earlier template.
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(file.write(bytes), qint64(bytes.size()));
}

// --- 1 ---------------------------------------------------------------------

void tst_htmlJourney::definition()
{
    omObject *invoice = j.object("Invoice");
    omObject *customer = j.object("Customer");
    QVERIFY(invoice && customer);
    // Each row joins its columns with '|'. The second customer's third column is empty, which
    // gives the trailing '|'.
    QCOMPARE(j.rows(QStringLiteral("SELECT f1, f2, f3 FROM t%1 ORDER BY f0").arg(customer->id)),
             (QStringList{"Acme & Sons|12 Long Road\nLeeds|https://acme.example",
                          QString::fromUtf8("Иванов <и> \"сыновья\"|Москва,\nул. Ленина, 1|")}));
    QCOMPARE(fieldNames(*invoice), (QStringList{"Number", "Date", "Customer", "Amount", "Serial", "Status", "Payment",
                                                "Notes", "Code", "Stamp"}));
    // Number, date, customer, amount, serial, status, notes, code, stamp.
    QCOMPARE(j.rows(QStringLiteral("SELECT f1, date(f2), f3, f4, f5, f6, f8, f9, f10 FROM t%1 ORDER BY f0")
                        .arg(invoice->id)),
             (QStringList{"INV-001|2026-03-05|1|1234.56|1|1|Two lines\nof notes|400638133393|paid",
                          QString::fromUtf8("INV-<2>|2026-04-01|2|99.5|0|0|<b>not bold</b> & \"quoted\" 'single'\n"
                                            "вторая строка: Привет||")}));
    // These two constants feed the [Company] and [VAT] tokens of the Bill template.
    QCOMPARE(*j.w->constants(), (QHash<QString, QString>{{"Company", "Vesk Ltd"}, {"VAT", "20"}}));
}

// --- 2 ---------------------------------------------------------------------

// Invoice selected on the structure page, Template, "Blank" as Html: the
// page lands in the object's folder, is handed to the desktop, and its button
// beside the record fills every field and constant.
void tst_htmlJourney::blankTemplateFromTheStructurePage()
{
    // Opens the structure page, whose object list and Template button the step drives.
    j.w->findChild<QAction *>(QStringLiteral("actionStruct"))->trigger();
    auto *objects = j.w->structurePage()->findChild<QListWidget *>("listObj");
    QVERIFY(objects);
    clickItem(objects, itemOf(objects, "Invoice"));
    // Emptied here, so the comparison below sees only the file handed to the desktop by this save.
    j.opened.clear();
    // The dialog body runs while the modal is open: the kind is set to Html and the name to Blank,
    // then the dialog is saved.
    clickIntoModal(j.w->structurePage()->findChild<QToolButton *>("btn_Template"), "modalTemplate", [](QWidget *d) {
        auto *kinds = child<QComboBox>(d, "boxTemplateType");
        kinds->setFocus(Qt::TabFocusReason);
        choose(kinds, "Html");
        InvoiceJourney::typeInto(child<QLineEdit>(d, "editName"), "Blank");
        QTest::mouseClick(child<QPushButton>(d, "ctrl_Save"), Qt::LeftButton);
    });
    const QString blank = QDir::current().absoluteFilePath(QStringLiteral("Invoice/Blank.html"));
    // The page must exist at Invoice/Blank.html and be the only path handed to the desktop.
    QVERIFY(QFile::exists(blank));
    QCOMPARE(j.opened, QStringList{blank});
    QVERIFY(TestEnv::boxes().isEmpty());

    // Selected after the file exists, so the detail now offers a Blank button.
    formSdi *form = showInvoice("INV-001");
    QVERIFY(form);
    formHtmlView *viewer = fill(form, "Blank");
    QVERIFY(viewer);
    QCOMPARE(viewer->windowTitle(), QString("Blank"));
    const QString text = shownText(viewer);
    TextFunc words(j.w->translator());
    // The blank template shows each field name with its value on the next line. The Inwords and
    // LongDate texts are computed through TextFunc with the window's translator, so they follow
    // the current language instead of being written out.
    expectLines(text, {"Number\nINV-001", "Date\n3/5/2026", "Customer.Name\nAcme & Sons",
                       "Customer.Address\n12 Long Road\nLeeds", "Customer.Web\nhttps://acme.example",
                       "Amount\n1234.56", "Serial\n1", "Status\nSent", "Notes\nTwo lines\nof notes",
                       "Code\n400638133393", "Stamp\npaid", "Company: Vesk Ltd", "VAT: 20",
                       "Inwords - " + words.numberToWords(TextFunc::wmWords, "1234.56", true),
                       "LongDate - " + words.dateToText("3/5/2026", "M/d/yyyy", false)});
    // Nothing the blank template offers stays unfilled.
    QVERIFY2(!text.contains(QLatin1Char('[')), qPrintable(text));
    // A fixed size keeps the screenshots comparable between runs.
    viewer->resize(640, 900);
    shot(viewer, "2-blank");
    viewer->close();
    QVERIFY(TestEnv::boxes().isEmpty());
}

// --- 3 ---------------------------------------------------------------------

void tst_htmlJourney::ownTemplateViewedAndPrinted()
{
    formSdi *form = showInvoice("INV-001");
    QVERIFY(form);
    writeTemplate(form, "Bill.html", billTemplate);
    // The new file shows no button until the record is selected again.
    QVERIFY(!DocumentWindow::templateButton(form, "Bill"));
    form = showInvoice("INV-001");
    formHtmlView *viewer = fill(form, "Bill");
    QVERIFY(viewer);
    const QString text = shownText(viewer);
    TextFunc words(j.w->translator());
    const QString inWords = words.numberToWords(TextFunc::wmWords, "1234.56", true);
    const QString inFull = words.numberToWords(TextFunc::wmWordsSeniorJunior, "1234.56", true);
    // wmWords spells only the whole part of 1234.56, while wmWordsSeniorJunior adds the dollars
    // and the 56 cents. Both are pinned to English here.
    QCOMPARE(inWords, QString("One thousand two hundred thirty-four"));
    QCOMPARE(inFull, QString("One thousand two hundred thirty-four dollars fifty-six cents"));
    // Exact comparison line by line. The address and notes break across two lines each, Lower
    // turns the status shown as "Sent" into "sent", and Groups writes 1234.56 as 1,234.56.
    QCOMPARE(text.trimmed().split(QLatin1Char('\n')),
             (QStringList{"Vesk Ltd: invoice INV-001", "To: Acme & Sons", "Address: 12 Long Road", "Leeds",
                          "Dated: March 5, 2026.", "Amount: 1234.56", "In words: " + inWords, "In full: " + inFull,
                          "Grouped: 1,234.56", "State: sent", "VAT 20% included.", "Notes: Two lines",
                          "of notes"}));
    viewer->resize(640, 480);
    shot(viewer, "3-bill");

    // Printed through the print dialog onto a PDF file.
    const QString pdf = QDir::current().absoluteFilePath("bill.pdf");
    // Stands in for the print dialog: it sends the printer's output to bill.pdf and returns true
    // as an accepted dialog would.
    PrintDialogSeam::setHandler([pdf](QPrinter *printer, QWidget *) {
        printer->setOutputFormat(QPrinter::PdfFormat);
        printer->setOutputFileName(pdf);
        return true;
    });
    QTest::mouseClick(viewer->findChild<QToolButton *>("btn_Print"), Qt::LeftButton);
    // Reset right after the click, so later prints go through the ordinary dialog.
    PrintDialogSeam::setHandler({});
    // The PDF sets "fi" as one ligature glyph.
    const QString printed = pdfText(pdf).normalized(QString::NormalizationForm_KC).simplified();
    // Only these lines are looked for in the simplified PDF text.
    for (const QString &line : {QString("Vesk Ltd: invoice INV-001"), QString("To: Acme & Sons"),
                                QString("Dated: March 5, 2026."), "In words: " + inWords, "In full: " + inFull,
                                QString("State: sent"), QString("VAT 20% included.")})
        QVERIFY2(printed.contains(line), qPrintable(line + "\n---\n" + printed));
    QVERIFY(TestEnv::boxes().isEmpty());
    viewer->close();
}

// --- 4 ---------------------------------------------------------------------

void tst_htmlJourney::languages_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("templateName");
    // Each line: the template's paragraph, a tab, the line the viewer shows.
    QTest::addColumn<QStringList>("lines");
    // The template paragraphs use this language's function names; the right side of each tab is
    // the exact line expected in the viewer.
    QTest::newRow("Russian") << "Russian" << QString::fromUtf8("Счёт") << QString::fromUtf8(
        "Сумма: Прописью([Invoice.Amount])\tСумма: Одна тысяча двести тридцать четыре\n"
        "Всего: ПрописьюРублейКопеек([Invoice.Amount])\t"
        "Всего: Одна тысяча двести тридцать четыре рубля пятьдесят шесть копеек\n"
        // The genitive, as a date is written in a contract.
        "Дата: ДатаПрописью([Invoice.Date])\tДата: Пятого марта две тысячи двадцать шестого года\n"
        "Число: ПолнаяДата([Invoice.Date])\tЧисло: 5 марта 2026 г.\n"
        "Статус: Строчный([Invoice.Status])\tСтатус: sent\n"
        // Another language's names stay as written.
        "English: Inwords(7)\tEnglish: Inwords(7)").split('\n');
    // The last row keeps a Russian function name under German: it stays literal while its field
    // token is still filled.
    QTest::newRow("German") << "German" << QString("Rechnung") << QString::fromUtf8(
        "Betrag: Inworten([Invoice.Amount])\tBetrag: Eintausendzweihundertvierunddreißig\n"
        "Voll: InwortenEuroCent([Invoice.Amount])\t"
        "Voll: Eintausendzweihundertvierunddreißig Euro sechsundfünfzig Cent\n"
        "Datum: VolleDatum([Invoice.Date])\tDatum: 5. März 2026\n"
        "Russisch: ДатаПрописью([Invoice.Date])\tRussisch: ДатаПрописью(3/5/2026)").split('\n');
}

// The interface language changed in the options dialog and the program
// started again: a template written with that language's function names.
void tst_htmlJourney::languages()
{
    QFETCH(QString, language);
    QFETCH(QString, templateName);
    QFETCH(QStringList, lines);
    QString source;
    QStringList expected;
    // section(0, 0) is the text before the first tab, the template paragraph. section(1) is the
    // rest, the expected line.
    for (const QString &line : lines) {
        source += "<p>" + line.section('\t', 0, 0) + "</p>";
        expected << line.section('\t', 1);
    }
    j.restartInLanguage(language);
    // Stops here when the restart failed, before anything is written under the wrong language.
    QVERIFY(!QTest::currentTestFailed());
    QCOMPARE(j.w->translator()->language, language);
    formSdi *form = showInvoice("INV-001");
    QVERIFY(form);
    // The generated template is written as UTF-8, so its non-Latin function names reach the filler
    // unchanged.
    writeTemplate(form, templateName + ".html", ("<html><body>" + source + "</body></html>").toUtf8());
    form = showInvoice("INV-001");
    formHtmlView *viewer = fill(form, templateName);
    QVERIFY(viewer);
    const QString text = shownText(viewer).trimmed();
    // The viewer must show exactly the expected lines, in order, with none more.
    QCOMPARE(text.split(QLatin1Char('\n')), expected);
    shot(viewer, "4-" + language);
    viewer->close();
    // Removes the language template, so later steps' detail offers only Blank and Bill.
    QFile::remove(QDir(j.objectFolder(form)).filePath(templateName + ".html"));
    // Back in English for the next row; init restores English too when a row fails before reaching
    // this.
    j.restartInLanguage("English");
    QCOMPARE(j.w->translator()->language, QString("English"));
}

// --- 5 ---------------------------------------------------------------------

// The record changed and filled again: the new page shows the new values,
// while the viewer opened before keeps its own page, untouched, until it
// is closed.
void tst_htmlJourney::changedRecordFilledAgain()
{
    formSdi *form = showInvoice("INV-001");
    QVERIFY(form);
    formHtmlView *old = fill(form, "Bill");
    QVERIFY(old);
    // Path of the page file on disk that this viewer shows.
    const QString oldPage = old->page();
    QFile oldFile(oldPage);
    QVERIFY(oldFile.open(QIODevice::ReadOnly));
    // Its bytes are kept, to prove later that the second fill leaves the file untouched.
    const QByteArray oldBytes = oldFile.readAll();
    oldFile.close();
    const QString oldText = shownText(old);
    QVERIFY(oldText.contains("Amount: 1234.56"));

    // INV-001 keeps the new amount and the other customer for the rest of the suite.
    j.editShown(form, "Amount", "2500.75");
    j.editShown(form, "Customer", InvoiceJourney::hostileCustomer().name);
    QVERIFY(!QTest::currentTestFailed());
    formHtmlView *fresh = fill(form, "Bill");
    QVERIFY(fresh);
    // Each fill writes a page of its own instead of overwriting the open one.
    QVERIFY(fresh->page() != oldPage);
    TextFunc words(j.w->translator());
    // The in-words form of 2500.75 drops the fraction. The customer's name and two-line address
    // must appear as text, markup characters included.
    expectLines(shownText(fresh), {"Amount: 2500.75", "In words: Two thousand five hundred",
                                   "In full: " + words.numberToWords(TextFunc::wmWordsSeniorJunior, "2500.75", true),
                                   QString::fromUtf8("To: Иванов <и> \"сыновья\""),
                                   QString::fromUtf8("Address: Москва,\nул. Ленина, 1")});
    // The earlier viewer still shows its old text, and its file still holds the saved bytes.
    QCOMPARE(shownText(old), oldText);
    QVERIFY(oldFile.open(QIODevice::ReadOnly));
    QCOMPARE(oldFile.readAll(), oldBytes);
    oldFile.close();

    // The close takes effect once the deferred deletion runs: after it the old page file is gone,
    // while the fresh viewer's page stays until it closes too.
    old->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!QFile::exists(oldPage));
    QVERIFY(QFile::exists(fresh->page()));
    fresh->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(TestEnv::boxes().isEmpty());
}

// --- 6 ---------------------------------------------------------------------

void tst_htmlJourney::hostileRecord_data()
{
    QTest::addColumn<QString>("encoding");
    // windows-1251 and UTF-8 can both hold the Cyrillic values directly.
    QTest::newRow("windows-1251") << "windows-1251";
    QTest::newRow("UTF-8") << "UTF-8";
    // Holds no Cyrillic: the page carries it as character references.
    QTest::newRow("ISO-8859-1") << "ISO-8859-1";
}

// Values holding markup, quotes, line breaks and Cyrillic reach the viewer
// as text, and the page on disk holds them in the export encoding.
void tst_htmlJourney::hostileRecord()
{
    QFETCH(QString, encoding);
    j.changeOptions([encoding](QWidget *d) {
        auto *box = child<QComboBox>(d, "boxExportEncoding");
        box->setFocus(Qt::TabFocusReason);
        // A person types the name's first letters into the closed list.
        QTest::keyClicks(box, encoding);
        // The typed letters must select exactly this encoding in the list.
        QCOMPARE(box->currentText(), encoding);
    });
    // The chosen encoding must be stored in the window's settings before the page is filled.
    QCOMPARE(j.w->settings().exportEncoding, encoding);

    // INV-<2> is the record whose number, notes and customer all hold markup characters.
    formSdi *form = showInvoice("INV-<2>");
    QVERIFY(form);
    formHtmlView *viewer = fill(form, "Bill");
    QVERIFY(viewer);
    const InvoiceJourney::Invoice hostile = InvoiceJourney::hostile();
    const InvoiceJourney::Customer customer = InvoiceJourney::hostileCustomer();
    const QString text = shownText(viewer);
    expectLines(text, {"Vesk Ltd: invoice INV-<2>", "To: " + customer.name,
                       "Address: " + customer.address, "Notes: " + hostile.notes});
    // The notes' markup is text: no bold anywhere on the page but the heading.
    QTextDocument *doc = viewer->findChild<QTextBrowser *>("textBrowser")->document();
    // Every fragment holding "not bold" must have a weight no heavier than normal, which shows the
    // notes' <b> tags were not applied as markup.
    for (QTextBlock block = doc->begin(); block.isValid(); block = block.next())
        for (auto it = block.begin(); !it.atEnd(); ++it)
            if (it.fragment().text().contains(QLatin1String("not bold")))
                QVERIFY(it.fragment().charFormat().fontWeight() <= QFont::Normal);
    shot(viewer, "6-hostile-" + encoding);

    QFile page(viewer->page());
    QVERIFY(page.open(QIODevice::ReadOnly));
    const QByteArray bytes = page.readAll();
    // The page file is decoded with the codec named by the same encoding string.
    QTextCodec *codec = QTextCodec::codecForName(encoding.toLatin1());
    QVERIFY(codec);
    const QString decoded = codec->toUnicode(bytes);
    // Requires charset= with an optional opening quote and a closing quote after the exact
    // encoding name, in any letter case. A failure prints the first 300 characters.
    QVERIFY2(decoded.contains(QRegularExpression("charset=\"?" + QRegularExpression::escape(encoding) + "\"",
                                                 QRegularExpression::CaseInsensitiveOption)),
             qPrintable(decoded.left(300)));
    // <, >, &, double and single quotes are written as references, and the notes' line break
    // becomes <br/>.
    QVERIFY(decoded.contains("&lt;b&gt;not bold&lt;/b&gt; &amp; &quot;quoted&quot; &#39;single&#39;<br/>"));
    const QString cyrillic = QString::fromUtf8("вторая строка: Привет");
    // Latin-1 cannot hold the Cyrillic. ASCII characters such as the colon and the spaces stay as
    // they are, and every other character becomes &#N; with its code in decimal.
    if (encoding == QLatin1String("ISO-8859-1")) {
        QVERIFY(!decoded.contains(cyrillic));
        QString references;
        for (const QChar c : cyrillic)
            references += c.unicode() < 0x80 ? QString(c) : QStringLiteral("&#%1;").arg(c.unicode());
        QVERIFY2(decoded.contains(references), qPrintable(decoded));
    } else {
        QVERIFY2(decoded.contains(cyrillic), qPrintable(decoded));
        // The customer's name keeps its Cyrillic letters, while its markup characters are escaped.
        QVERIFY(decoded.contains(QString::fromUtf8("Иванов &lt;и&gt; &quot;сыновья&quot;")));
    }
    // Closes the viewer and runs the deferred deletion before the box check, as step 5 does.
    viewer->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(TestEnv::boxes().isEmpty());
}

VESK_TEST_MAIN(tst_htmlJourney)
#include "tst_htmlJourney.moc"

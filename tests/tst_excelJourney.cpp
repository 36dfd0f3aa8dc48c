// The Excel half of documents, as a new user meets it in the real window
// and one folder: the Invoice database defined, the blank Excel template
// made from the structure page and filled through its button, an own
// workbook with every kind of token, the Russian and German function names
// after a language change, a changed record filled again and a fill while
// the last workbook is open, and a record of hostile text. Each step goes
// on from where the one before it ended; LibreOffice shows each workbook as
// a person would see it, openpyxl reads the cells as stored.
#include "MainWindow.h"
#include "OfficeOutput.h"
#include "Settings.h"
#include "TestEnv.h"
#include "TextFunc.h"
#include "Translator.h"
#include "cmn.h"
#include "ctorFixture.h"
#include "displayHelpers.h"
#include "formSdi.h"
#include "invoiceJourney.h"
#include "personActions.h"
#include "sdiObjects.h"
#include "windowFixture.h"
#include "workbookReading.h"

#include <QComboBox>
#include <QCryptographicHash>
#include <QImage>
#include <QLineEdit>
#include <QListWidget>
#include <QProcess>
#include <QPushButton>
#include <QToolButton>

using namespace workbookReading;

namespace {

// A workbook under fixtures/excel-journey in the source tree.
QString fixture(const QString &name)
{
    return TestEnv::sourceFile(QStringLiteral("fixtures/excel-journey/") + name);
}

// SHA-256 of the whole file; a file that cannot be opened gives an empty array.
QByteArray digest(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return QByteArray();
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
}

// The cells of column B of a sheet, by caption in column A: what openpyxl
// read, as "type value".
QHash<QString, QString> byCaption(const QStringList &cells, const QString &sheet)
{
    QHash<QString, QString> captions; // row -> caption
    QHash<QString, QString> values;   // row -> "type value"
    for (const QString &cell : cells) {
        if (!cell.startsWith(sheet + QLatin1Char('!')))
            continue;
        // For "Invoice!B12 n 1234.56", ref is "B12" and rest is "n 1234.56"; row becomes "12"
        // because the column is taken as one letter.
        const QString ref = cell.section(QLatin1Char(' '), 0, 0).section(QLatin1Char('!'), 1);
        const QString rest = cell.section(QLatin1Char(' '), 1);
        const QString row = ref.mid(1);
        // For a caption the type letter is dropped and the rest is kept whole, so "s Long date"
        // gives "Long date"; columns other than A and B are ignored.
        if (ref.startsWith(QLatin1Char('A')))
            captions.insert(row, rest.section(QLatin1Char(' '), 1));
        else if (ref.startsWith(QLatin1Char('B')))
            values.insert(row, rest);
    }
    QHash<QString, QString> out;
    // A caption with no B cell in its row maps to an empty string, which is how picture cells show
    // up; a caption on two rows keeps whichever the hash visits last.
    for (auto it = captions.cbegin(); it != captions.cend(); ++it)
        out.insert(it.value(), values.value(it.key()));
    return out;
}

// The PDF's text shows the value, however the layout spaced its words.
bool shows(const QString &text, const QString &value)
{
    // simplified() turns every run of spaces and newlines into one space, so "Two lines\nof notes"
    // matches however the PDF broke the line.
    return text.simplified().contains(value.simplified());
}

// Runs a tool and waits up to two minutes; it returns its stdout followed by its stderr. If the
// tool failed to start, waitForFinished also returns false, so the result is "timed out" as well.
QString run(const QString &program, const QStringList &arguments)
{
    QProcess p;
    p.start(program, arguments);
    if (!p.waitForFinished(120000))
        return QStringLiteral("timed out");
    return QString::fromUtf8(p.readAllStandardOutput() + p.readAllStandardError());
}

}

class tst_excelJourney : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanupTestCase();
    // The steps, in order.
    void definition();
    void blankTemplateFromTheStructurePage();
    void ownTemplateWithEveryToken();
    void russianAndGermanNames_data();
    void russianAndGermanNames();
    void changedRecordAndOpenWorkbook();
    void hostileRecord();

private:
    formSdi *showInvoice(const QString &number);
    QString fillThroughButton(formSdi *form, const QString &templateName);
    QString output(const QString &templateName, const QString &number) const;
    QString pdfDir(const QString &name) const;
    void restartInFileLanguage(const QString &language);

    // The journey shared by every step: the window, the database folder, and the opened list the
    // fills report to.
    InvoiceJourney j;
    // The working directory as it is after j.start; every expected path below is built on it.
    QString home;
};

// Steps run in order on one database, so the definition is made once here, not per test.
void tst_excelJourney::initTestCase()
{
    QVERIFY(QuietPromo::freshCache());
    j.start(QStringLiteral("excelJourney"));
    home = QDir::currentPath();
    j.define();
}

void tst_excelJourney::cleanupTestCase()
{
    j.stop();
}

// Before each step, clears the recorded message boxes so a step sees only its own, and brings the
// window back to the front.
void tst_excelJourney::init()
{
    TestEnv::clearBoxes();
    j.activate();
}

// For ("journey", "INV-001") this gives .doc/Invoice.journey.INV-001.xlsx under home.
QString tst_excelJourney::output(const QString &templateName, const QString &number) const
{
    return QDir(home).absoluteFilePath(QStringLiteral(".doc/Invoice.%1.%2.xlsx").arg(templateName, number));
}

QString tst_excelJourney::pdfDir(const QString &name) const
{
    return QDir(home).absoluteFilePath(QStringLiteral("pdf/") + name);
}

// The browse form of Invoice with that record selected: its template
// buttons are those of the object's folder now.
formSdi *tst_excelJourney::showInvoice(const QString &number)
{
    formSdi *form = j.visit(QStringLiteral("Invoice"));
    if (!form)
        return nullptr;
    // Another record first, as a person does to see the buttons anew.
    const QString other = number == InvoiceJourney::first().number ? InvoiceJourney::hostile().number
                                                                   : InvoiceJourney::first().number;
    j.selectRecord(form, other);
    j.selectRecord(form, number);
    return form;
}

// Clicks the template's button beside the record shown; the workbook the
// fill handed to the desktop, or empty.
QString tst_excelJourney::fillThroughButton(formSdi *form, const QString &templateName)
{
    // A missing button is logged and gives an empty result rather than failing here, so the
    // caller's QCOMPARE shows the difference.
    QToolButton *button = DocumentWindow::templateButton(form, templateName);
    if (!button) {
        qWarning("no template button %s", qPrintable(templateName));
        return QString();
    }
    // Cleared before the click so the result is this fill's first opened path only; a fill that
    // opens nothing yields an empty string.
    j.opened.clear();
    TestEnv::clearBoxes();
    QTest::mouseClick(button, Qt::LeftButton);
    return j.opened.value(0);
}

// The options dialog offers no German: that table is chosen in the settings
// file, written as the dialog writes it, and the program started again.
void tst_excelJourney::restartInFileLanguage(const QString &language)
{
    // The window's settings are copied, changed only in language and written back before the
    // restart reads them.
    Settings settings = j.w->settings();
    settings.language = language;
    QVERIFY(settings.write());
    j.restart();
}

// --- 1. the definition ---------------------------------------------------

void tst_excelJourney::definition()
{
    QVERIFY(j.object(QStringLiteral("Invoice")) && j.object(QStringLiteral("Customer")));
    formSdi *form = showInvoice(QStringLiteral("INV-001"));
    QVERIFY(form);
    // The detail's folder button makes the folder the templates live in.
    QCOMPARE(j.objectFolder(form), QDir(home).absoluteFilePath(QStringLiteral("Invoice")));
    QVERIFY(QFileInfo(QDir(home).absoluteFilePath(QStringLiteral("Invoice"))).isDir());
}

// --- 2. the blank Excel template, filled ---------------------------------

void tst_excelJourney::blankTemplateFromTheStructurePage()
{
    // The menu action is found by its translated caption, so the lookup follows the language in
    // use.
    QAction *structure = windowFixture::menuAction(j.w.get(), j.w->translator()->translate(QStringLiteral("Structure")));
    QVERIFY(structure);
    structure->trigger();
    sdiObjects *page = j.w->structurePage();
    QVERIFY(page->isVisible());
    auto *objects = personActions::child<QListWidget>(page, QStringLiteral("listObj"));
    personActions::clickItem(objects, personActions::itemOf(objects, QStringLiteral("Invoice")));
    j.opened.clear();
    // Inside the modalTemplate dialog: name Blank, type MS Excel, then Save.
    clickIntoModal(personActions::child<QToolButton>(page, QStringLiteral("btn_Template")),
                   QStringLiteral("modalTemplate"), [](QWidget *dialog) {
                       QTest::keyClicks(personActions::child<QLineEdit>(dialog, QStringLiteral("editName")),
                                        QStringLiteral("Blank"));
                       personActions::choose(personActions::child<QComboBox>(dialog, QStringLiteral("boxTemplateType")),
                                             QStringLiteral("MS Excel"));
                       QTest::mouseClick(personActions::child<QPushButton>(dialog, QStringLiteral("ctrl_Save")),
                                         Qt::LeftButton);
                   });
    // Saving writes Blank.xlsx into the object's folder and hands that file alone to the desktop.
    const QString blank = QDir(QDir(home).absoluteFilePath(QStringLiteral("Invoice"))).absoluteFilePath("Blank.xlsx");
    QVERIFY(QFileInfo(blank).isFile());
    QCOMPARE(j.opened, QStringList{blank});
    QVERIFY(TestEnv::boxes().isEmpty());

    formSdi *form = showInvoice(QStringLiteral("INV-001"));
    QVERIFY(form);
    const QString out = fillThroughButton(form, QStringLiteral("Blank"));
    QCOMPARE(out, output(QStringLiteral("Blank"), QStringLiteral("INV-001")));
    QVERIFY(TestEnv::boxes().isEmpty());

    // The record's date written in the application's date format, as the fill writes it.
    const QString date = QDate(2026, 3, 5).toString(dateFormat());
    const QStringList cells = openpyxlCells(out);
    // In the blank template the captions are field paths such as Customer.Name, with the value
    // beside them in column B.
    const QHash<QString, QString> b = byCaption(cells, QStringLiteral("Sheet1"));
    const QList<QPair<QString, QString>> expected = {
        {"Number", "s INV-001"}, {"Date", "s " + date}, {"Customer.Name", "s Acme & Sons"},
        {"Customer.Address", "s 12 Long Road\nLeeds"}, {"Customer.Web", "s https://acme.example"},
        {"Amount", "n 1234.56"},
        {"Serial", "n 1"}, {"Status", "s Sent"}, {"Notes", "s Two lines\nof notes"}, {"Code", "s 400638133393"},
        {"Stamp", "s paid"}, {"Company", "s Vesk Ltd"}, {"VAT", "s 20"}};
    // On failure the message shows the caption, what was read and every cell of the workbook.
    for (const auto &[caption, value] : expected)
        QVERIFY2(b.value(caption) == value, qPrintable(caption + ": " + b.value(caption) + "\n" + cells.join('\n')));

    const QString text = pdfText(out, pdfDir(QStringLiteral("blank")));
    for (const QString &shown : {QStringLiteral("INV-001"), date, QStringLiteral("Acme & Sons"),
                                 QStringLiteral("12 Long Road"), QStringLiteral("Leeds"),
                                 QStringLiteral("https://acme.example"), QStringLiteral("1234.56"),
                                 QStringLiteral("Sent"), QStringLiteral("Two lines"), QStringLiteral("of notes"),
                                 QStringLiteral("400638133393"), QStringLiteral("Vesk Ltd")})
        QVERIFY2(shows(text, shown), qPrintable(shown + "\n" + text));
    QVERIFY2(!text.contains(QLatin1String("[Invoice.Number]")), qPrintable(text));
}

// --- 3. an own workbook with every kind of token -------------------------

void tst_excelJourney::ownTemplateWithEveryToken()
{
    // The workbook placed in the object's folder becomes a template button for Invoice.
    const QDir folder(QDir(home).absoluteFilePath(QStringLiteral("Invoice")));
    QVERIFY(QFile::copy(fixture(QStringLiteral("journey.xlsx")), folder.absoluteFilePath("journey.xlsx")));
    // The record's Stamp value is "paid": its picture comes from .img/paid.png and its text from
    // .txt/paid.txt.
    QImage stamp(240, 80, QImage::Format_RGB32);
    stamp.fill(QColor(20, 130, 60));
    stamp.setDotsPerMeterX(3780);
    stamp.setDotsPerMeterY(3780);
    QVERIFY(stamp.save(QDir(home).absoluteFilePath(QStringLiteral(".img/paid.png"))));
    QFile terms(QDir(home).absoluteFilePath(QStringLiteral(".txt/paid.txt")));
    QVERIFY(terms.open(QIODevice::WriteOnly));
    terms.write("Payable in 14 days\nby bank transfer\n");
    terms.close();

    formSdi *form = showInvoice(QStringLiteral("INV-001"));
    QVERIFY(form);
    const QString out = fillThroughButton(form, QStringLiteral("journey"));
    QCOMPARE(out, output(QStringLiteral("journey"), QStringLiteral("INV-001")));
    QVERIFY(TestEnv::boxes().isEmpty());
    // The barcode was drawn for this fill only; the user's picture stays.
    QVERIFY(QFile::exists(QDir(home).absoluteFilePath(QStringLiteral(".img/paid.png"))));
    // The barcode for Code is drawn into .img and removed after the fill.
    QVERIFY(!QFile::exists(QDir(home).absoluteFilePath(QStringLiteral(".img/barcode_400638133393.png"))));

    Translator english;
    english.load(QStringLiteral("English"));
    const TextFunc words(&english);
    const QString date = QDate(2026, 3, 5).toString(dateFormat());
    // The expectations come from the English TextFunc; the two contains checks below keep them
    // from being empty or in another language.
    const QString inWords = words.numberToWords(TextFunc::wmWords, QStringLiteral("1234.56"), true);
    const QString money = words.numberToWords(TextFunc::wmWordsSeniorJunior, QStringLiteral("1234.56"), true);
    const QString longDate = words.dateToText(date, dateFormat(), false);
    QVERIFY(inWords.contains(QLatin1String("thousand")));
    QVERIFY(longDate.contains(QLatin1String("March")));

    const QStringList cells = openpyxlCells(out);
    const QHash<QString, QString> b = byCaption(cells, QStringLiteral("Invoice"));
    // Stamp and Barcode are empty because pictures took those cells. The digits of 400638133393
    // give First digit 4 and Last digit 3, and Terms is the text file without its last newline.
    const QList<QPair<QString, QString>> expected = {
        {"Number", "s INV-001"}, {"Date", "s " + date}, {"Customer", "s Acme & Sons"},
        {"Address", "s 12 Long Road\nLeeds"}, {"Web", "s https://acme.example"}, {"Amount", "n 1234.56"},
        {"Serial", "n 1"}, {"Status", "s Sent"}, {"Notes", "s Two lines\nof notes"},
        {"Code", "s 400638133393"}, {"Company", "s Vesk Ltd"}, {"VAT", "s 20"}, {"Words", "s " + inWords},
        {"Money", "s " + money}, {"Long date", "s " + longDate}, {"Day", "s 05"}, {"Month", "s March"},
        {"Year", "s 2026"}, {"First digit", "s 4"}, {"Last digit", "s 3"}, {"Paid", "s UNPAID"},
        {"Terms", "s Payable in 14 days\nby bank transfer"}, {"Stamp", ""}, {"Barcode", ""},
        {"Total", "s Total: 1234.56 EUR"}, {"Stamp name", "s paid"}};
    for (const auto &[caption, value] : expected)
        QVERIFY2(b.value(caption) == value, qPrintable(caption + ": " + b.value(caption) + "\n" + cells.join('\n')));
    // The second sheet, named Customer, is read with the same caption rule.
    const QHash<QString, QString> second = byCaption(cells, QStringLiteral("Customer"));
    QCOMPARE(second.value(QStringLiteral("Bill to")), QStringLiteral("s Bill to: Acme & Sons"));
    QCOMPARE(second.value(QStringLiteral("Month number")), QStringLiteral("s 03"));
    // The stamp and the barcode sit in their tokens' cells.
    QCOMPARE(anchors(out), QStringList({"sheet1.xml B23", "sheet1.xml B24"}));

    // The PDF path is kept so its first page can be rendered below.
    const QString pdf = pdfOf(out, pdfDir(QStringLiteral("journey")));
    QVERIFY(!pdf.isEmpty());
    const QString text = textOfPdf(pdf);
    for (const QString &shown :
         {QStringLiteral("INV-001"), QStringLiteral("Acme & Sons"), QStringLiteral("1234.56"), QStringLiteral("Vesk Ltd"),
          inWords, longDate, QStringLiteral("March"), QStringLiteral("2026"), QStringLiteral("UNPAID"),
          QStringLiteral("Payable in 14 days"), QStringLiteral("Total: 1234.56 EUR"),
          QStringLiteral("Bill to: Acme & Sons")})
        QVERIFY2(shows(text, shown), qPrintable(shown + "\n" + text));
    // No '[' anywhere means no token, known or not, was left on the page.
    QVERIFY2(!text.contains(QLatin1Char('[')), qPrintable(text));

    // The barcode on the printed page reads back as the EAN-13 of the code.
    const QString pages = QFileInfo(pdf).absolutePath() + QStringLiteral("/page");
    // pdftoppm renders page 1 alone at 300 dpi into PNG files whose names start with "page" beside
    // the PDF.
    run(QStringLiteral("pdftoppm"), {QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("300"),
                                     QStringLiteral("-f"), QStringLiteral("1"), QStringLiteral("-l"),
                                     QStringLiteral("1"), pdf, pages});
    const QStringList shots = QDir(QFileInfo(pdf).absolutePath()).entryList({QStringLiteral("page*.png")});
    QVERIFY(!shots.isEmpty());
    const QString shot = QFileInfo(pdf).absolutePath() + QLatin1Char('/') + shots.first();
    // Kept for a look, as the other journeys keep their pictures.
    QDir().mkpath(QStringLiteral("/tmp/journey-shots"));
    QFile::remove(QStringLiteral("/tmp/journey-shots/excel-invoice.png"));
    QFile::copy(shot, QStringLiteral("/tmp/journey-shots/excel-invoice.png"));
    // ZXingReader's output must hold 4006381333931, the 12 digits plus the EAN-13 check digit. The
    // odd positions sum to 20, the even ones to 23, and 20 + 3×23 = 89, so the check digit is (10
    // − 9) mod 10 = 1.
    const QString decoded = run(QStringLiteral("ZXingReader"), {shot});
    QVERIFY2(decoded.contains(QLatin1String("4006381333931")), qPrintable(decoded));
}

// --- 4. the function names of the interface language ---------------------

void tst_excelJourney::russianAndGermanNames_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("workbook");
    QTest::addColumn<QStringList>("fragments"); // words a reader of the language expects
    // Each row names the language to switch to, the fixture workbook to fill, and words its
    // printed page must show.
    QTest::newRow("Russian") << "Russian" << "russian"
                             << QStringList{"тысяча", "двести тридцать четыре", "рубл", "пятьдесят шесть копеек",
                                            "марта", "года"};
    QTest::newRow("German") << "German" << "german"
                            << QStringList{"tausend", "vierunddreißig", "Euro", "sechsundfünfzig Cent", "März"};
}

void tst_excelJourney::russianAndGermanNames()
{
    QFETCH(QString, language);
    QFETCH(QString, workbook);
    QFETCH(QStringList, fragments);
    // German has to be chosen through the settings file; Russian goes through the window's own
    // language change.
    if (language == QLatin1String("German"))
        restartInFileLanguage(language);
    else
        j.restartInLanguage(language);
    QCOMPARE(j.w->translator()->language, language);
    const QDir folder(QDir(home).absoluteFilePath(QStringLiteral("Invoice")));
    QVERIFY(QFile::copy(fixture(workbook + QStringLiteral(".xlsx")), folder.absoluteFilePath(workbook + ".xlsx")));
    formSdi *form = showInvoice(QStringLiteral("INV-001"));
    QVERIFY(form);
    const QString out = fillThroughButton(form, workbook);
    QCOMPARE(out, output(workbook, QStringLiteral("INV-001")));
    QVERIFY(TestEnv::boxes().isEmpty());

    Translator translator;
    translator.load(language);
    const TextFunc words(&translator);
    const QString date = QDate(2026, 3, 5).toString(dateFormat());
    const QString amount = QStringLiteral("1234.56");
    // Both money texts come from a Translator loaded with the session's language, so they follow
    // that language's tables.
    QList<QPair<QString, QString>> expected = {
        {"Number", "s INV-001"},
        {"Words", "s " + words.numberToWords(TextFunc::wmWords, amount, true)},
        {"Money", "s " + words.numberToWords(TextFunc::wmWordsSeniorJunior, amount, true)},
        {"Barcode", ""}};
    if (language == QLatin1String("Russian")) {
        // Russian adds the month in the genitive, lower case, a date text with the flag set, and
        // an English function name left unreplaced.
        expected << qMakePair(QStringLiteral("Month"), "s " + words.monthNameGenitive(3).toLower())
                 << qMakePair(QStringLiteral("Date"), "s " + words.dateToText(date, dateFormat(), true))
                 // The English name is no function in a Russian session.
                 << qMakePair(QStringLiteral("English"), QStringLiteral("s [Inwords(Invoice.Amount)]"));
    } else {
        expected << qMakePair(QStringLiteral("Date"), "s " + words.dateToText(date, dateFormat(), false));
    }
    const QStringList cells = openpyxlCells(out);
    const QHash<QString, QString> b = byCaption(cells, QStringLiteral("Invoice"));
    for (const auto &[caption, value] : std::as_const(expected))
        QVERIFY2(b.value(caption) == value, qPrintable(caption + ": " + b.value(caption) + "\n" + cells.join('\n')));
    // The two fixture workbooks keep their barcode token on different rows: B6 in the Russian one,
    // B5 in the German one.
    const QString row = language == QLatin1String("Russian") ? QStringLiteral("B6") : QStringLiteral("B5");
    QCOMPARE(anchors(out), QStringList{QStringLiteral("sheet1.xml ") + row});

    const QString text = pdfText(out, pdfDir(workbook));
    // Compared without regard to case, so a fragment matches whether or not it starts a sentence.
    for (const QString &fragment : std::as_const(fragments))
        QVERIFY2(text.contains(fragment, Qt::CaseInsensitive), qPrintable(fragment + "\n" + text));
}

// --- 5. the record changed, and the workbook still open -------------------

void tst_excelJourney::changedRecordAndOpenWorkbook()
{
    // From German the options dialog shows English as chosen already, so
    // the file is where English comes back.
    restartInFileLanguage(QStringLiteral("English"));
    QCOMPARE(j.w->translator()->language, QStringLiteral("English"));
    // Amount and Status are edited on the shown record; showInvoice is called again so the form
    // shows the saved values.
    formSdi *form = showInvoice(QStringLiteral("INV-001"));
    QVERIFY(form);
    j.editShown(form, QStringLiteral("Amount"), QStringLiteral("2500.75"));
    j.editShown(form, QStringLiteral("Status"), QStringLiteral("Paid"));
    form = showInvoice(QStringLiteral("INV-001"));
    // The same template and number give the same output path, and the earlier workbook is written
    // over.
    const QString out = fillThroughButton(form, QStringLiteral("journey"));
    QCOMPARE(out, output(QStringLiteral("journey"), QStringLiteral("INV-001")));
    Translator english;
    english.load(QStringLiteral("English"));
    const QString inWords = TextFunc(&english).numberToWords(TextFunc::wmWords, QStringLiteral("2500.75"), true);
    const QStringList cells = openpyxlCells(out);
    const QHash<QString, QString> b = byCaption(cells, QStringLiteral("Invoice"));
    QCOMPARE(b.value(QStringLiteral("Amount")), QStringLiteral("n 2500.75"));
    // With Status now Paid, the Paid cell reads PAID, where Sent gave UNPAID before.
    QCOMPARE(b.value(QStringLiteral("Paid")), QStringLiteral("s PAID"));
    QCOMPARE(b.value(QStringLiteral("Status")), QStringLiteral("s Paid"));
    QCOMPARE(b.value(QStringLiteral("Words")), "s " + inWords);
    QCOMPARE(b.value(QStringLiteral("Total")), QStringLiteral("s Total: 2500.75 EUR"));
    QCOMPARE(anchors(out), QStringList({"sheet1.xml B23", "sheet1.xml B24"}));

    // LibreOffice has the workbook open: its lock file lies beside it.
    QFile lock(officeLockFile(out));
    QVERIFY(lock.open(QIODevice::WriteOnly));
    lock.write(",Person,desk,16.12.2026 14:00,file:///home/person/.config/libreoffice/4;");
    lock.close();
    // A digest and a folder listing, hidden files included, are taken first to prove the refused
    // fill writes nothing and leaves no file behind.
    const QByteArray before = digest(out);
    const QStringList docs = QDir(QFileInfo(out).absolutePath()).entryList(QDir::Files | QDir::Hidden);
    // The refused fill opens nothing, so the result is empty.
    QVERIFY(fillThroughButton(form, QStringLiteral("journey")).isEmpty());
    QCOMPARE(TestEnv::boxes().size(), 1);
    // The message's parts come from the translator, with the lock path in native separators and
    // the lock's three fields filled in.
    QCOMPARE(TestEnv::boxes().first().text,
             english.translate(QStringLiteral("Failed to access file.")) + QLatin1Char('\n')
                 + english.translate(QStringLiteral("The document is open: its lock file %1 names %2 on the computer %3, "
                                                    "since %4."))
                       .arg(QDir::toNativeSeparators(lock.fileName()), QStringLiteral("Person"), QStringLiteral("desk"),
                            QStringLiteral("16.12.2026 14:00")));
    QCOMPARE(digest(out), before);
    QCOMPARE(QDir(QFileInfo(out).absolutePath()).entryList(QDir::Files | QDir::Hidden), docs);

    // Closed again: the next fill goes through.
    QVERIFY(lock.remove());
    // With the lock gone the fill writes the same path again and raises no box.
    QCOMPARE(fillThroughButton(form, QStringLiteral("journey")), out);
    QVERIFY(TestEnv::boxes().isEmpty());
}

// --- 6. hostile text ------------------------------------------------------

void tst_excelJourney::hostileRecord()
{
    // The record whose number holds < and >.
    formSdi *form = showInvoice(QStringLiteral("INV-<2>"));
    QVERIFY(form);
    // A value a spreadsheet would take for a formula if it were typed.
    j.editShown(form, QStringLiteral("Stamp"), QStringLiteral("=1+2"));
    form = showInvoice(QStringLiteral("INV-<2>"));
    const QString out = fillThroughButton(form, QStringLiteral("journey"));
    // The file name takes the number through cmn::safeFileName, as the fill does.
    QCOMPARE(out, output(QStringLiteral("journey"), cmn::safeFileName(QStringLiteral("INV-<2>"))));
    QVERIFY(TestEnv::boxes().isEmpty());

    const QString notes = InvoiceJourney::hostile().notes;
    const QStringList cells = openpyxlCells(out);
    const QHash<QString, QString> b = byCaption(cells, QStringLiteral("Invoice"));
    // "=1+2" is stored as a string, not a formula. With that Stamp value the text, picture and
    // barcode tokens all stay as written.
    const QList<QPair<QString, QString>> expected = {
        {"Number", "s INV-<2>"}, {"Customer", "s Иванов <и> \"сыновья\""},
        {"Address", "s Москва,\nул. Ленина, 1"}, {"Notes", "s " + notes}, {"Stamp name", "s =1+2"},
        {"Terms", "s [text(Invoice.Stamp)]"}, {"Stamp", "s [image(Invoice.Stamp)]"},
        {"Barcode", "s [Barcode(Invoice.Code)]"}, {"Status", "s Draft"}, {"Paid", "s UNPAID"}};
    for (const auto &[caption, value] : expected)
        QVERIFY2(b.value(caption) == value, qPrintable(caption + ": " + b.value(caption) + "\n" + cells.join('\n')));
    QCOMPARE(byCaption(cells, QStringLiteral("Customer")).value(QStringLiteral("Bill to")),
             QStringLiteral("s Bill to: Иванов <и> \"сыновья\""));

    const QString text = pdfText(out, pdfDir(QStringLiteral("hostile")));
    // The page shows the markup-like notes and "=1+2" as literal text.
    for (const QString &shown : {QStringLiteral("INV-<2>"), QStringLiteral("Иванов <и> \"сыновья\""),
                                 QStringLiteral("<b>not bold</b> & \"quoted\" 'single'"), QStringLiteral("вторая строка: Привет"),
                                 QStringLiteral("ул. Ленина, 1"), QStringLiteral("=1+2")})
        QVERIFY2(shows(text, shown), qPrintable(shown + "\n" + text));
}

VESK_TEST_MAIN(tst_excelJourney)
#include "tst_excelJourney.moc"

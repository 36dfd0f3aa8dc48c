// Real workbooks: the three-sheet template made in LibreOffice Calc
// (tools/make-excel-fixture.py) filled through the .xlsx backend, and the
// blank Excel template, read back by openpyxl (every cell's value and type)
// and by LibreOffice (what a person sees, formulas computed).
#include "BlankExcelTemplate.h"
#include "ExcelFiller.h"
#include "LibreOfficeBridge.h"
#include "OoxmlPackage.h"
#include "TestEnv.h"
#include "TextFunc.h"
#include "Translator.h"
#include "Types.h"
#include "UrlOpener.h"
#include "XlsxExcelBackend.h"
#include "workbookReading.h"
#include "cmn.h"
#include "omNumberField.h"
#include "omObjLinkField.h"
#include "omObject.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>

namespace {
using namespace workbookReading;

// Absolute path of the LibreOffice-made template in the source tree; initTestCase checks that it
// was found before any test copies it.
QString fixture()
{
    return TestEnv::sourceFile("fixtures/invoice-template.xlsx");
}
}

class tst_excelFill : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Installs a UrlOpener handler that records each URL's local path in opened and returns true,
    // so every fill can be checked against what it hands to the desktop.
    void initTestCase();
    void cleanupTestCase() { UrlOpener::setHandler(nullptr); }
    void fillsEverySheet();
    void blankWorkbook();
    void xlsThroughLibreOffice();

private:
    // Local paths given to the UrlOpener handler, in call order; each test clears it right before
    // its own fill.
    QStringList opened;
};

void tst_excelFill::initTestCase()
{
    QVERIFY(!fixture().isEmpty());
    UrlOpener::setHandler([this](const QUrl &url) {
        opened << url.toLocalFile();
        return true;
    });
}

// Fills a copy of the three-sheet template for an Inv record whose Customer links to Client, then
// checks the cells as stored and the text as LibreOffice shows it.
void tst_excelFill::fillsEverySheet()
{
    omObject client(4, QStringLiteral("Client"), 2);
    client.fields << omFieldPtr(createField(ftString, 1, QStringLiteral("Name"), true, 0));
    omObject inv(3, QStringLiteral("Inv"), 8);
    auto *sum = static_cast<omNumberField *>(createField(ftNumber, 3, QStringLiteral("Sum"), true, 0));
    sum->decimals = 2;
    auto *customer = static_cast<omObjLinkField *>(createField(ftObject, 6, QStringLiteral("Customer"), true, 0));
    // Pointing the link at id 4 lets lookup return client, so walkTemplateFields reaches Client's
    // Name and [Inv.Customer.Name] becomes a known field.
    customer->sourceObjectId = 4;
    inv.fields << omFieldPtr(createField(ftString, 1, QStringLiteral("Number"), true, 0))
               << omFieldPtr(createField(ftDate, 2, QStringLiteral("Date"), true, 0)) << omFieldPtr(sum)
               << omFieldPtr(createField(ftString, 4, QStringLiteral("Code"), true, 0))
               << omFieldPtr(createField(ftString, 5, QStringLiteral("Photo"), true, 0)) << omFieldPtr(customer);
    // Resolves only Client's id; every other id gives nullptr, so no further object is walked.
    const auto lookup = [&client](int id) { return id == 4 ? &client : nullptr; };

    Translator translator;
    translator.load(QStringLiteral("English"));
    TemplateContext context;
    context.fields = walkTemplateFields(&inv, lookup).fields;
    // Values are keyed by the full token text; the customer name carries &, < and > to prove they
    // land in cells as plain text.
    context.values = {{"[Inv.Number]", "2012/17"}, {"[Inv.Date]", "05.03.2012"}, {"[Inv.Sum]", "1234.50"},
                      {"[Inv.Code]", "400638133393"}, {"[Inv.Photo]", "logo"},
                      {"[Inv.Customer.Name]", "Kowalski & <Sons>"}};
    context.translator = &translator;
    context.dateFormat = QStringLiteral("dd.MM.yyyy");
    context.workDir = QDir::currentPath();
    // The fill looks for pictures in .img; logo.png serves the [Inv.Photo] value "logo".
    QDir().mkpath(QStringLiteral(".img"));
    QImage logo(60, 30, QImage::Format_RGB32);
    logo.fill(QColor(200, 40, 40));
    logo.setDotsPerMeterX(3780);
    logo.setDotsPerMeterY(3780);
    QVERIFY(logo.save(QStringLiteral(".img/logo.png")));
    // An empty picture the user owns: it must survive the fill's removal of the barcode it draws.
    QFile userPicture(QStringLiteral(".img/barcode_user.png"));
    QVERIFY(userPicture.open(QIODevice::WriteOnly));
    userPicture.close();
    QDir().mkpath(QStringLiteral("Inv"));
    // QFile::copy refuses to overwrite an existing file, so a copy left by an earlier run is
    // removed first.
    QFile::remove(QStringLiteral("Inv/Invoice.xlsx"));
    QVERIFY(QFile::copy(fixture(), QStringLiteral("Inv/Invoice.xlsx")));

    XlsxExcelBackend excel;
    ExcelFiller filler(excel, context);
    filler.locale = QLocale::c();
    opened.clear();
    const QString out = filler.fill(QDir::current().absoluteFilePath(QStringLiteral("Inv/Invoice.xlsx")),
                                    QStringLiteral("xlsx"), &inv, lookup);
    // The output name joins the object, the template's base name and the number, with '/' made
    // '_': "2012/17" gives Inv.Invoice.2012_17.xlsx under .doc.
    QCOMPARE(out, QDir::current().absoluteFilePath(QStringLiteral(".doc/Inv.Invoice.2012_17.xlsx")));
    QCOMPARE(opened, QStringList{out});
    // No message box may have been raised by the fill.
    QVERIFY(TestEnv::boxes().isEmpty());
    // Only the barcode this fill drew is gone.
    QVERIFY(QFile::exists(QStringLiteral(".img/barcode_user.png")));
    QVERIFY(!QFile::exists(QStringLiteral(".img/barcode_400638133393.png")));

    // The expected words come from the same translator the fill used, so the check follows the
    // English tables rather than a fixed text.
    const QString words = TextFunc(&translator).numberToWords(TextFunc::wmWords, QStringLiteral("1234.50"), true);
    // Each entry reads "Sheet!Ref type value", where s is a string, n a number and f a formula.
    const QStringList cells = openpyxlCells(out);
    const QStringList expected = {
        "Invoice!A1 s Invoice", "Invoice!A2 s Number", "Invoice!B2 s 2012/17", "Invoice!A3 s Heading",
        "Invoice!B3 s No. 2012/17 of 05.03.2012", "Invoice!A4 s Sum", "Invoice!B4 n 1234.5",
        "Invoice!A5 s Double", "Invoice!B5 f =B4*2", "Invoice!A6 s Customer",
        "Invoice!B6 s Dear Kowalski & <Sons>!", "Invoice!A7 s Photo", "Invoice!A8 s Code", "Invoice!A9 s Label",
        "Invoice!B9 s Label 2012/17 ", "Invoice!A10 s Words", "Invoice!B10 s " + words, "Invoice!A11 s Unknown",
        "Invoice!B11 s [Inv.Missing] & 2012/17", "Pictures!B1 s Plain text", "Pictures!A2 s 05.03.2012",
        "Extra!A1 s 400638133393", "Extra!A2 s Total: 1234.50 EUR"};
    // B4 is stored as the number 1234.5 from "1234.50", B5 keeps its formula, B7 and B8 are gone
    // because pictures replaced their tokens, and the unknown [Inv.Missing] stays as written.
    QCOMPARE(cells, expected);
    // The picture token's two cells and the barcode's, beside the picture
    // the second sheet already had.
    QCOMPARE(anchors(out), QStringList({"sheet1.xml B7", "sheet1.xml B8", "sheet2.xml A1", "sheet2.xml C1"}));

    // What a person sees: the formula's fresh value, the filled texts.
    const QString text = pdfText(out, QDir::current().absoluteFilePath(QStringLiteral("pdf")));
    // 2469 is B5's =B4*2 with B4 at 1234.5, so LibreOffice recomputed the formula over the filled
    // value.
    QVERIFY2(text.contains(QLatin1String("2469")), qPrintable(text));
    for (const char *shown : {"No. 2012/17 of 05.03.2012", "Dear Kowalski & <Sons>!", "Total: 1234.50 EUR",
                              "400638133393"})
        QVERIFY2(text.contains(QLatin1String(shown)), shown);
    // No token may remain visible.
    QVERIFY(!text.contains(QLatin1String("[Inv.Number]")));
}

// Lays out the blank template for a Client with a string and a number field plus three constants,
// writes it, and reads it back cell by cell.
void tst_excelFill::blankWorkbook()
{
    Translator translator;
    translator.load(QStringLiteral("English"));
    omObject client(1, QStringLiteral("Client"), 3);
    client.fields << omFieldPtr(createField(ftString, 1, QStringLiteral("Name"), true, 0))
                  << omFieldPtr(createField(ftNumber, 2, QStringLiteral("Sum"), true, 0));
    // The read-back order is Bank, VAT, Äpfel whatever order the QHash yields, so the layout
    // orders constants with Ä after V.
    const QHash<QString, QString> constants = {{"VAT", "20"}, {"Bank", "X"}, {"Äpfel", "1"}};
    // No object is linked, so every lookup gives nullptr.
    const auto cells = BlankExcelTemplate::layout(&client, [](int) { return nullptr; }, constants, &translator);
    XlsxExcelBackend excel;
    BlankExcelTemplate blank(excel, &translator);
    const QString path = QDir::current().absoluteFilePath(QStringLiteral("Card.xlsx"));
    opened.clear();
    QVERIFY(blank.write(path, cells));
    QCOMPARE(opened, QStringList{path});
    const QStringList read = openpyxlCells(path);
    // Fields fill rows 1 and 2, row 3 stays empty, and the constants heading starts at A4.
    QCOMPARE(read.mid(0, 10), QStringList({"Sheet1!A1 s Name", "Sheet1!B1 s [Client.Name]", "Sheet1!A2 s Sum",
                                           "Sheet1!B2 s [Client.Sum]", "Sheet1!A4 s Constants", "Sheet1!A5 s Bank",
                                           "Sheet1!B5 s [Bank]", "Sheet1!A6 s VAT", "Sheet1!B6 s [VAT]",
                                           "Sheet1!A7 s Äpfel"}));
    QCOMPARE(read.last(), QStringLiteral("Sheet1!A29 s [Barcode(Client.Field)]"));
    // One stored cell for each layout cell, so the layout holds no cell that openpyxl would skip.
    QCOMPARE(read.size(), cells.size());
    const QString text = pdfText(path, QDir::current().absoluteFilePath(QStringLiteral("pdf-blank")));
    // The printed page lists the function tokens next to the field tokens.
    QVERIFY2(text.contains(QLatin1String("[Inwords(Client.Sum)]")), qPrintable(text));
    QVERIFY(text.contains(QLatin1String("Functions for number")));
}

void tst_excelFill::xlsThroughLibreOffice()
{
    // A template kept as .xls is filled and written back as .xls.
    QDir().mkpath(QStringLiteral("xls"));
    QString error;
    // LibreOffice converts the template to .xls in the xls folder; on failure the error text
    // becomes the test's message.
    QVERIFY2(LibreOfficeBridge::convert({fixture()}, QStringLiteral("xls"), QDir::current().absoluteFilePath("xls"),
                                        &error, 240000),
             qPrintable(error));
    omObject inv(3, QStringLiteral("Inv"), 2);
    inv.fields << omFieldPtr(createField(ftString, 1, QStringLiteral("Number"), true, 0));
    TemplateContext context;
    // Inv has only Number here, so [Inv.Date] is not a field of this fill.
    context.fields = walkTemplateFields(&inv, [](int) { return nullptr; }).fields;
    context.values = {{"[Inv.Number]", "A-9"}};
    context.workDir = QDir::currentPath();
    XlsxExcelBackend excel;
    ExcelFiller filler(excel, context);
    const QString out = filler.fill(QDir::current().absoluteFilePath("xls/invoice-template.xls"),
                                    QStringLiteral("xls"), &inv, [](int) { return nullptr; });
    // The output keeps the .xls extension given as the format.
    QCOMPARE(out, QDir::current().absoluteFilePath(QStringLiteral(".doc/Inv.invoice-template.A-9.xls")));
    QFile f(out);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.read(4), QByteArray("\xD0\xCF\x11\xE0", 4)); // the compound file an .xls is
    const QString text = pdfText(out, QDir::current().absoluteFilePath(QStringLiteral("pdf-xls")));
    // Number is filled, while [Inv.Date] stays as written in the heading because this Inv has no
    // Date field.
    QVERIFY2(text.contains(QLatin1String("No. A-9 of [Inv.Date]")), qPrintable(text));
}

VESK_TEST_MAIN(tst_excelFill)
#include "tst_excelFill.moc"

// An Excel template filled as a person fills it: a record on show in the
// real window, the Calc-made template in the object's folder, its button
// beside the record; the filled workbook handed to the desktop and read
// back by openpyxl. And the blank Excel template from the structure page.
#include "MainWindow.h"
#include "TestEnv.h"
#include "Types.h"
#include "UrlOpener.h"
#include "areaDetail.h"
#include "cmn.h"
#include "documentWindow.h"
#include "formSdi.h"
#include "omNumberField.h"
#include "omObjLinkField.h"
#include "omObject.h"
#include "quietMainWindow.h"
#include "sdiObjects.h"
#include "windowFixture.h"
#include "workbookReading.h"
#include "xsdNumbers.h"

#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QSqlQuery>

namespace {
QStringList cells(const QString &path)
{
    return workbookReading::openpyxlCells(path);
}

omObject client()
{
    omObject o(4, QStringLiteral("Client"), 2);
    o.detailTabs.insert(0, QStringLiteral("Detail"));
    o.fields << omFieldPtr(createField(ftString, 1, QStringLiteral("Name"), true, 0));
    return o;
}

// Builds object 3, whose fields get ids 1 to 6 in the order Number, Date, Sum, Code, Photo,
// Customer. The insert into t3 fills columns f1 to f6 in that same order.
omObject invoice()
{
    omObject o(3, QStringLiteral("Inv"), 7);
    o.detailTabs.insert(0, QStringLiteral("Detail"));
    o.fields << omFieldPtr(createField(ftString, 1, QStringLiteral("Number"), true, 0))
             << omFieldPtr(createField(ftDate, 2, QStringLiteral("Date"), true, 0));
    auto *sum = static_cast<omNumberField *>(createField(ftNumber, 3, QStringLiteral("Sum"), true, 0));
    sum->decimals = 2;
    auto *customer = static_cast<omObjLinkField *>(createField(ftObject, 6, QStringLiteral("Customer"), true, 0));
    // Links Customer to object 4, the Client built above, so a template can reach the client's
    // fields, as [Inv.Customer.Name] does on the structure page.
    customer->sourceObjectId = 4;
    o.fields << omFieldPtr(sum) << omFieldPtr(createField(ftString, 4, QStringLiteral("Code"), true, 0))
             << omFieldPtr(createField(ftString, 5, QStringLiteral("Photo"), true, 0)) << omFieldPtr(customer);
    return o;
}
}

class tst_excelWindow : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void invoiceThroughTheButton();
    void blankFromTheStructurePage();

private:
    // Started anew in init and stopped in cleanup, so each test gets its own window. Whatever is
    // handed to the desktop is recorded in d.opened.
    DocumentWindow d;
};

void tst_excelWindow::init()
{
    d.start(QStringLiteral("excel"));
    d.w->structurePage()->saveObj(client());
    d.w->structurePage()->saveObj(invoice());
}

void tst_excelWindow::cleanup()
{
    d.stop();
}

void tst_excelWindow::invoiceThroughTheButton()
{
    QDir().mkpath(QStringLiteral("Inv"));
    // The button is named after the template's file, Invoice, in the folder named after the
    // object, Inv.
    QVERIFY(QFile::copy(TestEnv::sourceFile("fixtures/invoice-template.xlsx"), QStringLiteral("Inv/Invoice.xlsx")));
    QDir().mkpath(QStringLiteral(".img"));
    QImage logo(60, 30, QImage::Format_RGB32);
    logo.fill(QColor(200, 40, 40));
    // The record's Photo column holds 'logo', the name of this image in .img. The check at the end
    // asserts that the image token does not remain in B7 as text.
    QVERIFY(logo.save(QStringLiteral(".img/logo.png")));
    QSqlQuery q(*d.w->database());
    // The ampersand and angle brackets must come back unchanged in B6, "Dear Kowalski & <Sons>!".
    QVERIFY(q.exec("INSERT INTO t4 (f0, f1) VALUES (1, 'Kowalski & <Sons>')"));
    // 5 March 2012 is Julian day 2455992.
    QVERIFY(q.exec("INSERT INTO t3 (f0, f1, f2, f3, f4, f5, f6) VALUES "
                   "(1, '2012/17', 2455992, 1234.5, '400638133393', 'logo', 1)"));
    formSdi *form = windowFixture::visit(d.w.get(), QStringLiteral("Inv"));
    QVERIFY(form);
    QToolButton *button = DocumentWindow::templateButton(form, QStringLiteral("Invoice"));
    QVERIFY(button);
    QTest::mouseClick(button, Qt::LeftButton);

    // The output name joins the object, the template and the record's Number. The slash in 2012/17
    // appears as an underscore, giving 2012_17.
    const QString out = QDir::current().absoluteFilePath(QStringLiteral(".doc/Inv.Invoice.2012_17.xlsx"));
    QCOMPARE(d.opened, QStringList{out});
    // A successful fill shows no message box.
    QVERIFY(TestEnv::boxes().isEmpty());
    QCOMPARE(xsdNumbers::invalid(out), QStringList());
    const QStringList read = cells(out);
    // Each entry is a sheet and cell, a type letter (s, n or f) and the value. The Sum of 1234.5
    // appears with its field's two decimals in "1234.50".
    for (const char *cell : {"Invoice!B2 s 2012/17", "Invoice!B4 n 1234.5", "Invoice!B5 f =B4*2",
                             "Invoice!B6 s Dear Kowalski & <Sons>!", "Invoice!B9 s Label 2012/17 ",
                             "Extra!A1 s 400638133393", "Extra!A2 s Total: 1234.50 EUR"})
        QVERIFY2(read.contains(QLatin1String(cell)), cell);
    // Either no [Inv. token is left anywhere, or the only one left is [Inv.Missing] in B11,
    // standing beside the filled Number.
    QVERIFY(!read.join('\n').contains(QLatin1String("[Inv.")) || read.contains("Invoice!B11 s [Inv.Missing] & 2012/17"));
    QVERIFY(!read.contains("Invoice!B7 s [image(Inv.Photo)]"));
}

void tst_excelWindow::blankFromTheStructurePage()
{
    sdiObjects *page = d.w->structurePage();
    // Object 3 is the invoice saved in init.
    page->selectedObjectId = 3;
    const QString path = QDir::current().absoluteFilePath(QStringLiteral("Inv/Card.xlsx"));
    QDir().mkpath(QStringLiteral("Inv"));
    // Making the blank template hands its path to the desktop and creates the .img and .txt
    // folders checked below.
    page->createExcel(path);
    QCOMPARE(d.opened, QStringList{path});
    QVERIFY(QDir(QStringLiteral(".img")).exists());
    QVERIFY(QDir(QStringLiteral(".txt")).exists());
    QCOMPARE(xsdNumbers::invalid(path), QStringList());
    const QStringList read = cells(path);
    // The first cells pair each field's name in column A with its token in column B.
    QCOMPARE(read.value(0), QStringLiteral("Sheet1!A1 s Number"));
    QCOMPARE(read.value(1), QStringLiteral("Sheet1!B1 s [Inv.Number]"));
    QVERIFY(read.contains(QStringLiteral("Sheet1!A1 s Number")));
    QVERIFY(read.contains(QStringLiteral("Sheet1!B6 s [Inv.Customer.Name]")));
    // The last cell holds a barcode token.
    QVERIFY2(read.last().endsWith(QLatin1String(" s [Barcode(Inv.Field)]")), qPrintable(read.last()));
}

VESK_TEST_MAIN(tst_excelWindow)
#include "tst_excelWindow.moc"

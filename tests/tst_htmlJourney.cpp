#include "MainWindow.h"
#include "TestEnv.h"
#include "formSdi.h"
#include "invoiceJourney.h"
#include "ctorFixture.h"
#include "omObject.h"

// A new user's way through the HTML documents, in one folder for the whole
// suite: the invoices defined, a blank template made, own templates filled
// from a record, the page seen in the viewer, printed and written to disk.
class tst_htmlJourney : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void definition();

private:
    InvoiceJourney j;
};

void tst_htmlJourney::initTestCase()
{
    QVERIFY(QuietPromo::freshCache());
    j.start(QStringLiteral("html"));
    j.define();
}

void tst_htmlJourney::cleanupTestCase()
{
    j.stop();
}

void tst_htmlJourney::init()
{
    TestEnv::clearBoxes();
    j.activate();
}

void tst_htmlJourney::definition()
{
    omObject *invoice = j.object("Invoice");
    omObject *customer = j.object("Customer");
    QVERIFY(invoice && customer);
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
    QCOMPARE(*j.w->constants(), (QHash<QString, QString>{{"Company", "Vesk Ltd"}, {"VAT", "20"}}));
}

VESK_TEST_MAIN(tst_htmlJourney)
#include "tst_htmlJourney.moc"

// Word documents as a new user makes them, in one folder from step to step:
// Invoice linked to Customer defined in the real window, a blank Word
// template from the structure page, an own template with every kind of
// token, the function names of the Russian and German tables, a changed
// record, a document still open in the office suite, and a record of
// hostile values. What a person would see is what LibreOffice renders of
// the filled documents (PDF, pdftotext, a page picture), read beside
// python-docx as an independent reader of the files.
#include "LibreOfficeBridge.h"
#include "MainWindow.h"
#include "OfficeLockFile.h"
#include "OoxmlPackage.h"
#include "TestEnv.h"
#include "Translator.h"
#include "UrlOpener.h"
#include "areaDetail.h"
#include "ctorFixture.h"
#include "invoiceJourney.h"
#include "formSdi.h"
#include "personActions.h"
#include "quietMainWindow.h"
#include "sdiObjects.h"
#include "windowFixture.h"

#include <QFileInfo>
#include <QComboBox>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QProcess>
#include <QPushButton>
#include <QScopeGuard>
#include <QSettings>
#include <QUrl>

#include <csignal>
#include <unistd.h>

namespace {

QString python()
{
    const QString configured = qEnvironmentVariable("VESK_PYTHON");
    return configured.isEmpty() ? QStringLiteral("python3") : configured;
}

QString run(const QString &program, const QStringList &args)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(program, args);
    if (!p.waitForFinished(180000)) {
        p.kill();
        p.waitForFinished();
        return QStringLiteral("TIMED OUT ") + QString::fromUtf8(p.readAll());
    }
    return QString::fromUtf8(p.readAll());
}

// What python-docx reads of a .docx (paragraphs, cells, "pictures: N").
QString docxText(const QString &path)
{
    return run(python(), {TestEnv::sourceFile("support/docx_text.py"), path});
}

// A picture with its physical size stated, as a stamp a user keeps.
void saveStamp(const QString &path)
{
    QImage image(240, 100, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    p.setPen(QPen(QColor(200, 0, 0), 6));
    p.drawRect(6, 6, 228, 88);
    p.end();
    image.setDotsPerMeterX(3780);
    image.setDotsPerMeterY(3780);
    QVERIFY(image.save(path));
}

} // namespace

class tst_wordJourney : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void blankTemplateFromTheStructurePage();
    void ownTemplateWithEveryToken();
    void functionNamesOfTheRussianAndGermanTables();
    void changedRecordAndAnOpenDocument();
    void documentOpenInAnOfficeBehindALink();
    void hostileValues();

private:
    formSdi *showRecord(const QString &number);
    void restartInStoredLanguage(const QString &language);
    QString fillThroughButton(const QString &number, const QString &templateName);
    // The PDF text LibreOffice renders of each document, whitespace simplified.
    QStringList rendered(const QStringList &documents);

    InvoiceJourney j;
    QString folder; // the object's template folder, as its button gives it
    int renderings = 0;
};

formSdi *tst_wordJourney::showRecord(const QString &number)
{
    formSdi *form = j.visit(QStringLiteral("Invoice"));
    if (!form)
        return nullptr;
    j.selectRecord(form, number);
    return QTest::currentTestFailed() ? nullptr : form;
}

// The options dialog lists English, Russian and Ukrainian only: German (and
// the way back from it) goes into the ini file as the dialog writes it.
void tst_wordJourney::restartInStoredLanguage(const QString &language)
{
    {
        QSettings ini(QStringLiteral("Vesk.ini"), QSettings::IniFormat);
        ini.setValue(QStringLiteral("Design/Language"), language);
    }
    j.restart();
    QCOMPARE(j.w->translator()->language, language);
}

QString tst_wordJourney::fillThroughButton(const QString &number, const QString &templateName)
{
    formSdi *form = showRecord(number);
    if (!form)
        return QStringLiteral("no Invoice form");
    QToolButton *button = DocumentWindow::templateButton(form, templateName);
    if (!button)
        return QStringLiteral("no button ") + templateName;
    const int before = int(j.opened.size());
    QTest::mouseClick(button, Qt::LeftButton);
    if (j.opened.size() != before + 1)
        return QStringLiteral("nothing opened");
    return j.opened.last();
}

QStringList tst_wordJourney::rendered(const QStringList &documents)
{
    // Under names of their own, so that no rendering replaces another.
    QDir().mkpath(QStringLiteral("pdf"));
    QStringList copies;
    for (const QString &document : documents) {
        copies << QStringLiteral("pdf/r%1.docx").arg(++renderings);
        QFile::copy(document, copies.last());
    }
    QString error;
    if (!LibreOfficeBridge::convert(copies, QStringLiteral("pdf"), QStringLiteral("pdf"), &error))
        return {QStringLiteral("NOT RENDERED ") + error};
    QStringList pages;
    for (const QString &copy : std::as_const(copies))
        pages << run(QStringLiteral("pdftotext"),
                     {LibreOfficeBridge::outputPath(copy, QStringLiteral("pdf"), QStringLiteral("pdf")),
                      QStringLiteral("-")})
                     .simplified();
    return pages;
}

void tst_wordJourney::initTestCase()
{
    QVERIFY2(LibreOfficeBridge::available(), "soffice is needed");
    QVERIFY(QuietPromo::freshCache());
    j.start(QStringLiteral("word"));
    j.define();
    QVERIFY(!QTest::currentTestFailed());
    folder = j.objectFolder(j.visit(QStringLiteral("Invoice")));
    QCOMPARE(folder, QDir::current().absoluteFilePath(QStringLiteral("Invoice")));
    j.opened.clear();
}

void tst_wordJourney::cleanupTestCase()
{
    j.stop();
}

void tst_wordJourney::init()
{
    TestEnv::clearBoxes();
    j.activate();
}

// Step 2: the blank Word template for Invoice, made from the structure page,
// filled from INV-001 through its button.
void tst_wordJourney::blankTemplateFromTheStructurePage()
{
    windowFixture::menuAction(j.w.get(), QStringLiteral("Structure"))->trigger();
    auto *list = j.w->structurePage()->findChild<QListWidget *>(QStringLiteral("listObj"));
    QListWidgetItem *item = personActions::itemOf(list, QStringLiteral("Invoice"));
    QVERIFY(item);
    personActions::clickItem(list, item);
    auto *create = j.w->structurePage()->findChild<QToolButton *>(QStringLiteral("btn_Template"));
    clickIntoModal(create, QStringLiteral("modalTemplate"), [](QWidget *dialog) {
        auto *kinds = dialog->findChild<QComboBox *>(QStringLiteral("boxTemplateType"));
        QCOMPARE(kinds->currentText(), QStringLiteral("MS Word"));
        QTest::keyClicks(dialog->findChild<QLineEdit *>(QStringLiteral("editName")), QStringLiteral("Blank"));
        QTest::mouseClick(dialog->findChild<QPushButton *>(QStringLiteral("ctrl_Save")), Qt::LeftButton);
    });
    const QString blank = QDir(folder).absoluteFilePath(QStringLiteral("Blank.docx"));
    QVERIFY(QFile::exists(blank));
    QCOMPARE(j.opened, QStringList{blank});
    QVERIFY(TestEnv::boxes().isEmpty());

    const QString out = fillThroughButton(QStringLiteral("INV-001"), QStringLiteral("Blank"));
    QCOMPARE(out, QDir::current().absoluteFilePath(QStringLiteral(".doc/Invoice.Blank.INV-001.docx")));
    QVERIFY(TestEnv::boxes().isEmpty());
    const QString page = rendered({out}).value(0);
    for (const char *expected :
         {"Number - INV-001", "Date - 3/5/2026", "Customer.Name - Acme & Sons", "Customer.Address - 12 Long Road Leeds",
          "Customer.Web - https://acme.example", "Amount - 1234.56", "Serial - 1", "Status - Sent",
          "Notes - Two lines of notes", "Code - 400638133393", "Stamp - paid", "Company: Vesk Ltd", "VAT: 20",
          "Inwords - One thousand two hundred thirty-four", "Year - 2026"})
        QVERIFY2(page.contains(QLatin1String(expected)), qPrintable(expected + QStringLiteral("\n---\n") + page));
    for (const char *gone : {"[Invoice.Number]", "[Invoice.Customer.Name]", "[Company]", "[VAT]", "[Invoice.Notes]"})
        QVERIFY2(!page.contains(QLatin1String(gone)), qPrintable(gone + QStringLiteral("\n---\n") + page));
}

// Step 3: an own template with every kind of token, a picture and a text in
// the working folders.
void tst_wordJourney::ownTemplateWithEveryToken()
{
    QVERIFY(QFile::copy(TestEnv::sourceFile("fixtures/word/invoice.docx"), folder + QStringLiteral("/Own.docx")));
    QVERIFY(QFile::copy(TestEnv::sourceFile("fixtures/word/words.docx"), folder + QStringLiteral("/Words.docx")));
    QVERIFY(QDir().mkpath(QStringLiteral(".img")) && QDir().mkpath(QStringLiteral(".txt")));
    saveStamp(QStringLiteral(".img/paid.png"));
    {
        QFile terms(QStringLiteral(".txt/paid.txt"));
        QVERIFY(terms.open(QIODevice::WriteOnly));
        terms.write("Payment within 14 days.\nОплата в течение 14 дней.\n");
    }
    // The form on show reloads nothing: its buttons follow the folder when
    // it is shown again.
    QVERIFY(j.visit(QStringLiteral("Customer")));
    formSdi *form = j.visit(QStringLiteral("Invoice"));
    QVERIFY(form);
    QVERIFY(DocumentWindow::templateButton(form, QStringLiteral("Own")));
    const QString out = fillThroughButton(QStringLiteral("INV-001"), QStringLiteral("Own"));
    QCOMPARE(out, QDir::current().absoluteFilePath(QStringLiteral(".doc/Invoice.Own.INV-001.docx")));
    QVERIFY(TestEnv::boxes().isEmpty());

    const QString text = docxText(out);
    QVERIFY2(text.contains(QLatin1String("pictures: 2")), qPrintable(text));
    const QString page = rendered({out}).value(0);
    for (const char *expected :
         {"Invoice INV-001", "From Vesk Ltd, VAT 20%", "Date: 3/5/2026; serial 1; status Sent",
          "To: Acme & Sons, 12 Long Road Leeds (https://acme.example)", "Amount: 1234.56",
          "In words: One thousand two hundred thirty-four",
          "In full: One thousand two hundred thirty-four dollars fifty-six cents", "Long date: March 5, 2026.",
          "Parts: day 05, month March, year 2026", "Pickers: INV last 1, year digit 2", "Paid: UNPAID",
          "Notes: Two lines of notes", "Split: INV-001 done", "Cell INV-001", "Cell Acme & Sons",
          "Terms: Payment within 14 days. Оплата в течение 14 дней.", "Stamp:", "Code:"})
        QVERIFY2(page.contains(QString::fromUtf8(expected)), qPrintable(expected + QStringLiteral("\n---\n") + page));
    QVERIFY2(!page.contains(QLatin1Char('[')), qPrintable(page));
    // The barcode pictures of the fill are gone from ".img"; the stamp stays.
    QCOMPARE(QDir(QStringLiteral(".img")).entryList(QDir::Files), QStringList{QStringLiteral("paid.png")});

    // The barcode scans on the rendered page.
    const QString pdf = LibreOfficeBridge::outputPath(QStringLiteral("pdf/r%1.docx").arg(renderings),
                                                      QStringLiteral("pdf"), QStringLiteral("pdf"));
    run(QStringLiteral("pdftoppm"),
        {QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("200"), QStringLiteral("-singlefile"), pdf,
         QStringLiteral("own")});
    QVERIFY(QFile::exists(QStringLiteral("own.png")));
    const QString decoded = run(QStringLiteral("ZXingReader"), {QStringLiteral("-format"), QStringLiteral("EAN13"),
                                                                QStringLiteral("own.png")});
    QVERIFY2(decoded.contains(QLatin1String("4006381333931")), qPrintable(decoded));
    // A red-framed stamp on the page.
    const QImage shown(QStringLiteral("own.png"));
    int red = 0;
    for (int y = 0; y < shown.height(); y += 2)
        for (int x = 0; x < shown.width(); x += 2) {
            const QColor c = shown.pixelColor(x, y);
            red += c.red() > 150 && c.green() < 60 && c.blue() < 60;
        }
    QVERIFY2(red > 100, qPrintable(QString::number(red)));
}

// Step 4: the same functions under the Russian and the German names, after
// a change of the interface language and a restart; the other table's names
// stay as typed.
void tst_wordJourney::functionNamesOfTheRussianAndGermanTables()
{
    j.restartInLanguage(QStringLiteral("Russian"));
    QCOMPARE(j.w->translator()->language, QStringLiteral("Russian"));
    const QString russian = fillThroughButton(QStringLiteral("INV-001"), QStringLiteral("Words"));
    QVERIFY(QFile::exists(russian));
    QVERIFY2(docxText(russian).contains(QLatin1String("pictures: 1")), qPrintable(docxText(russian)));
    const QString ruPage = rendered({russian}).value(0);
    restartInStoredLanguage(QStringLiteral("German"));
    const QString german = fillThroughButton(QStringLiteral("INV-001"), QStringLiteral("Words"));
    QCOMPARE(german, russian);
    QVERIFY2(docxText(german).contains(QLatin1String("pictures: 1")), qPrintable(docxText(german)));
    const QString dePage = rendered({german}).value(0);
    restartInStoredLanguage(QStringLiteral("English"));
    QVERIFY(TestEnv::boxes().isEmpty());

    for (const char *expected : {"RU words: Одна тысяча двести тридцать четыре",
                                 "RU money: Одна тысяча двести тридцать четыре рубля пятьдесят шесть копеек",
                                 "RU month: марта", "RU date: Пятого марта две тысячи двадцать шестого года",
                                 "RU code: DE words: [Inworten(Invoice.Amount)]",
                                 "DE money: [InwortenEuroCent(Invoice.Amount)]", "DE date: [VolleDatum(Invoice.Date)]",
                                 "DE code: [Strichcode(Invoice.Code)]"})
        QVERIFY2(ruPage.contains(QString::fromUtf8(expected)), qPrintable(expected + QStringLiteral("\n---\n") + ruPage));
    for (const char *expected :
         {"RU words: [Прописью(Invoice.Amount)]", "RU month: [месяца(Invoice.Date)]", "RU code: [Штрихкод(Invoice.Code)]",
          "DE words: Eintausendzweihundertvierunddreißig",
          "DE money: Eintausendzweihundertvierunddreißig Euro sechsundfünfzig Cent", "DE date: 5. März 2026",
          "DE code:"})
        QVERIFY2(dePage.contains(QString::fromUtf8(expected)), qPrintable(expected + QStringLiteral("\n---\n") + dePage));
    QVERIFY2(!dePage.contains(QLatin1String("[Strichcode")), qPrintable(dePage));
}

// Step 5: a changed record fills a new document with the new values; a fill
// while the document is open in the office suite is refused and the open
// document is left as it was.
void tst_wordJourney::changedRecordAndAnOpenDocument()
{
    formSdi *form = showRecord(QStringLiteral("INV-001"));
    QVERIFY(form);
    j.editShown(form, QStringLiteral("Amount"), QStringLiteral("99.5"));
    j.editShown(form, QStringLiteral("Status"), QStringLiteral("Paid"));
    QVERIFY(!QTest::currentTestFailed());
    const QString out = fillThroughButton(QStringLiteral("INV-001"), QStringLiteral("Own"));
    QCOMPARE(out, QDir::current().absoluteFilePath(QStringLiteral(".doc/Invoice.Own.INV-001.docx")));
    const QString page = rendered({out}).value(0);
    for (const char *expected : {"Amount: 99.50", "In words: Ninety-nine", "Paid: PAID", "status Paid"})
        QVERIFY2(page.contains(QLatin1String(expected)), qPrintable(expected + QStringLiteral("\n---\n") + page));
    QVERIFY2(!page.contains(QLatin1String("1234")) && !page.contains(QLatin1String("UNPAID")), qPrintable(page));

    // Open in LibreOffice: its lock file beside the document.
    QFile lock(QStringLiteral(".doc/.~lock.Invoice.Own.INV-001.docx#"));
    QVERIFY(lock.open(QIODevice::WriteOnly));
    lock.write(",Vesk User,localhost,16.12.2026 10:00,file:///home/user/.config/libreoffice/4;");
    lock.close();
    QFile before(out);
    QVERIFY(before.open(QIODevice::ReadOnly));
    const QByteArray bytes = before.readAll();
    before.close();
    const int opened = int(j.opened.size());
    j.editShown(form, QStringLiteral("Amount"), QStringLiteral("7"));
    form = showRecord(QStringLiteral("INV-001"));
    QVERIFY(form);
    QTest::mouseClick(DocumentWindow::templateButton(form, QStringLiteral("Own")), Qt::LeftButton);
    QCOMPARE(j.opened.size(), opened);
    QCOMPARE(TestEnv::boxes().size(), 1);
    // Another user's lock: it may be held, and the box names it.
    QCOMPARE(TestEnv::boxes().first().text,
             "Failed to access file.\nThe document is open: its lock file " + QDir::toNativeSeparators(QFileInfo(lock).absoluteFilePath())
                 + " names Vesk User on the computer localhost, since 16.12.2026 10:00.");
    TestEnv::clearBoxes();
    QFile after(out);
    QVERIFY(after.open(QIODevice::ReadOnly));
    QCOMPARE(after.readAll(), bytes);
    QCOMPARE(QDir(QStringLiteral(".doc")).entryList({QStringLiteral("Invoice.Own*")}, QDir::Files),
             QStringList{QStringLiteral("Invoice.Own.INV-001.docx")});

    // Closed in the office suite: the next fill replaces it.
    QVERIFY(QFile::remove(lock.fileName()));
    QCOMPARE(fillThroughButton(QStringLiteral("INV-001"), QStringLiteral("Own")), out);
    QVERIFY(TestEnv::boxes().isEmpty());
    const QString text = docxText(out);
    QVERIFY2(text.contains(QLatin1String("Amount: 7.00")) && text.contains(QLatin1String("pictures: 2")),
             qPrintable(text));
}

// Step 5 again, with the document open in a real LibreOffice whose HOME
// reaches its profile through a link (as where /home is one): the office
// writes the profile's resolved path into its lock. The fill is refused
// with the box naming the lock, and the document and the lock stay. Once
// that office has gone, its lock left behind, the next fill replaces both.
void tst_wordJourney::documentOpenInAnOfficeBehindALink()
{
    const QString out = QDir::current().absoluteFilePath(QStringLiteral(".doc/Invoice.Own.INV-001.docx"));
    QVERIFY(QFile::exists(out));
    const QString lockPath = QDir::current().absoluteFilePath(QStringLiteral(".doc/.~lock.Invoice.Own.INV-001.docx#"));
    QVERIFY(!QFile::exists(lockPath));
    // The home with a profile in it (this run's warmed one, where there is
    // one: a first start is slow), and the link the office gets as HOME.
    const QString home = QDir::current().absoluteFilePath(QStringLiteral("office-home"));
    const QString profile = home + QStringLiteral("/.config/libreoffice/4");
    QVERIFY(QDir().mkpath(profile));
    const QString warm = qEnvironmentVariable("VESK_LO_PROFILE");
    if (QFileInfo(warm + QStringLiteral("/user")).isDir())
        QCOMPARE(run(QStringLiteral("cp"), {QStringLiteral("-a"), warm + QStringLiteral("/user"), profile}), QString());
    const QString linkedHome = QDir::current().absoluteFilePath(QStringLiteral("office-home-link"));
    QVERIFY(QFile::link(home, linkedHome));

    QProcess office;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("XDG_CONFIG_HOME"));
    env.insert(QStringLiteral("HOME"), linkedHome);
    office.setProcessEnvironment(env);
    office.setProcessChannelMode(QProcess::MergedChannels);
    // soffice starts the office in a child: a process group, to end both.
    office.setChildProcessModifier([] { ::setpgid(0, 0); });
    office.start(LibreOfficeBridge::program(), {QStringLiteral("--headless"), QStringLiteral("--norestore"), out});
    QVERIFY(office.waitForStarted());
    const pid_t group = pid_t(office.processId());
    auto endOffice = qScopeGuard([&] {
        ::kill(-group, SIGKILL);
        office.waitForFinished();
    });
    QTRY_VERIFY2_WITH_TIMEOUT(OfficeLockFile(lockPath).readable(), qPrintable(QString::fromLocal8Bit(office.readAll())),
                              240000);
    const OfficeLockFile lock(lockPath);
    QCOMPARE(lock.profileUrl(), QUrl::fromLocalFile(QFileInfo(profile).canonicalFilePath()).toString());
    QVERIFY(!lock.profileUrl().contains(QLatin1String("office-home-link")));
    QFile before(out);
    QVERIFY(before.open(QIODevice::ReadOnly));
    const QByteArray bytes = before.readAll();
    before.close();
    QFile lockBefore(lockPath);
    QVERIFY(lockBefore.open(QIODevice::ReadOnly));
    const QByteArray lockBytes = lockBefore.readAll();
    lockBefore.close();

    formSdi *form = showRecord(QStringLiteral("INV-001"));
    QVERIFY(form);
    const int opened = int(j.opened.size());
    QTest::mouseClick(DocumentWindow::templateButton(form, QStringLiteral("Own")), Qt::LeftButton);
    QCOMPARE(j.opened.size(), opened);
    QCOMPARE(TestEnv::boxes().size(), 1);
    QCOMPARE(TestEnv::boxes().first().text,
             QStringLiteral("Failed to access file.\nThe document is open: its lock file %1 names %2 on the computer %3, "
                            "since %4.")
                 .arg(QDir::toNativeSeparators(lockPath), lock.holder(), lock.host(), lock.time()));
    TestEnv::clearBoxes();
    QVERIFY(office.state() == QProcess::Running);
    QFile after(out);
    QVERIFY(after.open(QIODevice::ReadOnly));
    QCOMPARE(after.readAll(), bytes);
    QFile lockAfter(lockPath);
    QVERIFY(lockAfter.open(QIODevice::ReadOnly));
    QCOMPARE(lockAfter.readAll(), lockBytes);

    // The office killed: its lock stays behind, held by nobody.
    endOffice.dismiss();
    ::kill(-group, SIGKILL);
    QVERIFY(office.waitForFinished());
    QVERIFY(QFile::exists(lockPath));
    QTRY_VERIFY_WITH_TIMEOUT(!OfficeLockFile::profileInUse(lock.profileUrl()), 20000);
    QCOMPARE(fillThroughButton(QStringLiteral("INV-001"), QStringLiteral("Own")), out);
    QVERIFY(TestEnv::boxes().isEmpty());
    QVERIFY(!QFile::exists(lockPath));
}

// Step 6: "<", quotes, line breaks and Cyrillic in the values: the documents
// stay valid and show them as text; a line break is a line break.
void tst_wordJourney::hostileValues()
{
    const QString own = fillThroughButton(QStringLiteral("INV-<2>"), QStringLiteral("Own"));
    QCOMPARE(own, QDir::current().absoluteFilePath(QStringLiteral(".doc/Invoice.Own.INV-_2_.docx")));
    const QString words = fillThroughButton(QStringLiteral("INV-<2>"), QStringLiteral("Words"));
    QCOMPARE(words, QDir::current().absoluteFilePath(QStringLiteral(".doc/Invoice.Words.INV-_2_.docx")));
    QVERIFY(TestEnv::boxes().isEmpty());

    // python-docx reads both; a multi-line value is one paragraph with a
    // line break where no text( token turns breaks into paragraphs.
    const QString notes = InvoiceJourney::hostile().notes;
    const QString customer = InvoiceJourney::hostileCustomer().name;
    const QString wordsText = docxText(words);
    for (const QString &expected :
         {QStringLiteral("Invoice INV-<2> for ") + customer, QStringLiteral("Notes: ") + notes,
          QStringLiteral("Address: ") + InvoiceJourney::hostileCustomer().address})
        QVERIFY2(wordsText.contains(expected), qPrintable(expected + QStringLiteral("\n---\n") + wordsText));
    const QString ownText = docxText(own);
    QVERIFY2(ownText.contains(QStringLiteral("Cell ") + customer) && ownText.contains(QLatin1String("Paid: UNPAID")),
             qPrintable(ownText));

    OoxmlPackage package;
    QVERIFY(package.open(words));
    const QString xml = QString::fromUtf8(package.part(QStringLiteral("word/document.xml")));
    QVERIFY(!xml.contains(QChar(11)));
    QVERIFY2(xml.contains(QLatin1String("&lt;b&gt;not bold&lt;/b&gt; &amp; \"quoted\" 'single'</w:t><w:br/>"
                                        "<w:t xml:space=\"preserve\">")),
             qPrintable(xml));

    // What LibreOffice shows.
    const QStringList pages = rendered({own, words});
    QCOMPARE(pages.size(), 2);
    const QString shownNotes = QString(notes).replace(QLatin1Char('\n'), QLatin1Char(' '));
    for (const QString &page : pages)
        for (const QString &expected : {QStringLiteral("INV-<2>"), customer, shownNotes,
                                        QStringLiteral("Москва, ул. Ленина, 1")})
            QVERIFY2(page.contains(expected), qPrintable(expected + QStringLiteral("\n---\n") + page));
    QVERIFY2(pages.at(0).contains(QLatin1String("Amount: 99.50")) && pages.at(0).contains(QLatin1String("Date: 4/1/2026")),
             qPrintable(pages.at(0)));
}

VESK_TEST_MAIN(tst_wordJourney)
#include "tst_wordJourney.moc"

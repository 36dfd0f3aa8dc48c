/*
 * Drives CSV export and import of object 1 through the main window's browse form, with the file
 * dialog answered by a handler installed for each test. init builds a fresh window, switches on
 * its import and export buttons, and routes every file-dialog request into asked, answering with
 * answerPath; cleanup restores the locale, removes the handler and destroys the window. exportFile
 * points answerPath at a file, clicks the export button and reads back whatever was written.
 * roundTrip fills two tables, exports, deletes every record through the list's menu and imports
 * the file again, then checks that the list, the town table and a second export all match the
 * first.
 */
#include "FileDialogSeam.h"
#include "Translator.h"
#include "MainWindow.h"
#include "TestEnv.h"
#include "areaList.h"
#include "areaListModel.h"
#include "browseFormTexts.h"
#include "csvObjects.h"
#include "formSdi.h"
#include "modalImport.h"
#include "omNumberField.h"

#include <QComboBox>
#include <QDate>
#include <QMenu>
#include <QPushButton>
#include <QSqlQuery>
#include <QTextCodec>
#include <QToolButton>

// CSV export and import through the real browse form: the file of the list,
// a refused export, and the round trip (export, delete all, import) that
// brings the same records back, in two encodings.
class tst_csvRoundTrip : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void refusedExportShowsNoDialog();
    void roundTrip_data();
    void roundTrip();

private:
    formSdi *visit();
    void exec(const QString &sql);
    QByteArray exportFile(formSdi *form, const QString &name);
    int count(const QString &table);

    std::unique_ptr<MainWindow> w;
    // Each file-dialog request the handler received, in order; a test that ends with it empty saw
    // no dialog at all.
    QList<FileDialogSeam::Request> asked;
    QString answerPath;
};

void tst_csvRoundTrip::init()
{
    TestEnv::clearBoxes();
    w = csvObjects::window();
    w->objectById(1)->importExportButtons = true;
    asked.clear();
    // The handler stands in for the dialog: it logs the request and returns answerPath, so the
    // form writes or reads the file the test chose.
    FileDialogSeam::setHandler([this](const FileDialogSeam::Request &r) {
        asked << r;
        return answerPath;
    });
}

void tst_csvRoundTrip::cleanup()
{
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    FileDialogSeam::setHandler(nullptr);
    w.reset();
    // Goes up one folder and removes the folder named window there with everything written in it,
    // so the next init starts from a fresh one.
    QDir::setCurrent("..");
    QDir("window").removeRecursively();
}

formSdi *tst_csvRoundTrip::visit()
{
    w->findChild<QToolButton *>("tool_1")->click();
    return w->browseForm(1);
}

void tst_csvRoundTrip::exec(const QString &sql)
{
    QSqlQuery q(*w->database());
    QVERIFY2(q.exec(sql), qPrintable(sql));
}

int tst_csvRoundTrip::count(const QString &table)
{
    QSqlQuery q(*w->database());
    // Answers -1 when the query fails, so a missing table never compares equal to an empty one,
    // which gives 0.
    return q.exec("SELECT COUNT(*) FROM " + table) && q.next() ? q.value(0).toInt() : -1;
}

QByteArray tst_csvRoundTrip::exportFile(formSdi *form, const QString &name)
{
    answerPath = QDir().absoluteFilePath(name);
    form->list->findChild<QToolButton *>("btn_Export")->click();
    QFile file(answerPath);
    // The marker differs from any real export, so a refused export and an empty file give
    // different results: "no file" against "".
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("no file");
}

void tst_csvRoundTrip::refusedExportShowsNoDialog()
{
    // The name holds a semicolon, the separator that the exported header line uses, and the export
    // refuses it.
    exec("INSERT INTO t1 (f0, f1) VALUES (1, 'a;b')");
    formSdi *form = visit();
    QCOMPARE(exportFile(form, "refused.csv"), QByteArray("no file"));
    QVERIFY(asked.isEmpty());
    // Exactly one message box, quoting the offending name with its semicolon wrapped in bold.
    QCOMPARE(TestEnv::boxes().size(), 1);
    QVERIFY(TestEnv::boxes().first().text.contains("Name: \"a<b>;</b>b\""));
}

void tst_csvRoundTrip::roundTrip_data()
{
    QTest::addColumn<QString>("encoding");
    QTest::addColumn<QLocale>("locale");
    QTest::addColumn<int>("decimals");   // of Amount
    QTest::addColumn<QStringList>("amounts"); // of the three records
    QTest::addColumn<QString>("file");   // as exported
    const QLocale us(QLocale::English, QLocale::UnitedStates);
    // Records come in the list's order, not by id: Bob (id 2) is first. His town f5 = 2 reads
    // Львів from t2, and his amount 0 and born 0 export as empty fields, as do Єва's NULLs.
    const QString american = "Name;Amount;Born;State;Town\nBob \"B\";;;2;Львів\nЄва;-0.25;;;\n"
                             "Ґанна Їжак;1234.5;3/14/2012;Gamma;Київ\n"; // in the list's order
    QTest::newRow("UTF-8") << "UTF-8" << us << 2 << QStringList({"1234.5", "0", "-0.25"}) << american;
    QTest::newRow("Windows-1251") << "windows-1251" << us << 2 << QStringList({"1234.5", "0", "-0.25"}) << american;
    // The export writes a point in every locale: three decimals after it
    // are no German thousands.
    QTest::newRow("German, three decimals")
        << "UTF-8" << QLocale(QLocale::German, QLocale::Germany) << 3 << QStringList({"0.125", "12.345", "-1.5"})
        << "Name;Amount;Born;State;Town\nBob \"B\";12.345;;2;Львів\nЄва;-1.5;;;\n"
           "Ґанна Їжак;0.125;14.03.2012;Gamma;Київ\n";
}

void tst_csvRoundTrip::roundTrip()
{
    QFETCH(QString, encoding);
    QFETCH(QLocale, locale);
    QFETCH(int, decimals);
    QFETCH(QStringList, amounts);
    QLocale::setDefault(locale);
    // Field 2 of object 1 is the Amount column; its decimals are set before the records are shown
    // and exported.
    static_cast<omNumberField *>(w->objectById(1)->fieldById(2))->decimals = decimals;
    w->settings().exportEncoding = encoding;
    // Born is stored as a Julian day number; 14 March 2012 exports as 3/14/2012 in the US locale
    // and as 14.03.2012 in the German one.
    const QString jd = QString::number(QDate(2012, 3, 14).toJulianDay());
    exec("INSERT INTO t2 (f0, f1) VALUES (1, 'Київ'), (2, 'Львів')");
    exec("INSERT INTO t1 (f0, f1, f2, f3, f4, f5) VALUES (1, 'Ґанна Їжак', " + amounts.at(0) + ", " + jd + ", 2, 1), "
         "(2, 'Bob \"B\"', " + amounts.at(1) + ", 0, 1, 2), (3, 'Єва', " + amounts.at(2) + ", NULL, NULL, NULL)");
    formSdi *form = visit();
    // Snapshot of the rows as shown, compared again after the import.
    const QStringList before = shownRows(form);
    QCOMPARE(before.size(), 3);

    const QByteArray first = exportFile(form, "first.csv");
    QCOMPARE(asked.size(), 1);
    QFETCH(QString, file);
    // The bytes are decoded with the codec the export used, so the Windows-1251 row passes only if
    // every Cyrillic letter survived that encoding.
    QCOMPARE(QTextCodec::codecForName(encoding.toLatin1())->toUnicode(first), file);

    // Two answers of 0, one for each of the two questions that Delete all asks; they are queued
    // before the action fires.
    TestEnv::answerNext(0);
    TestEnv::answerNext(0);
    // The action is found by its text with the mnemonic stripped, so an ampersand in the menu
    // label does not hide it.
    for (QAction *a : form->list->findChild<QMenu *>()->actions())
        if (Translator::withoutMnemonic(a->text()) == "Delete all")
            a->trigger();
    QCOMPARE(count("t1"), 0);
    QCOMPARE(form->list->rows()->rowCount(), 0);

    answerPath = QDir().absoluteFilePath("first.csv");
    form->list->findChild<QToolButton *>("btn_Import")->click();
    auto *dialog = form->findChild<modalImport *>();
    QVERIFY(dialog);
    dialog->findChild<QComboBox *>("boxEncoding")->setCurrentText(encoding);
    dialog->findChild<QPushButton *>("ctrl_Ok")->click();
    // Two boxes means the import itself showed none, neither an error nor a question.
    QCOMPARE(TestEnv::boxes().size(), 2); // the two questions of "Delete all" only

    // The list reloaded with the same records, and no town made anew.
    QCOMPARE(shownRows(form), before);
    // Still two: Київ and Львів in the file resolve to the rows already in t2.
    QCOMPARE(count("t2"), 2);
    // A byte-identical second export shows that amounts, dates, states and towns all came back
    // unchanged.
    QCOMPARE(exportFile(form, "second.csv"), first);
}

VESK_TEST_MAIN(tst_csvRoundTrip)
#include "tst_csvRoundTrip.moc"

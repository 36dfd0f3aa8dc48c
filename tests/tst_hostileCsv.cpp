#include "FileDialogSeam.h"
#include "MainWindow.h"
#include "TestEnv.h"
#include "Translator.h"
#include "areaList.h"
#include "csvObjects.h"
#include "formSdi.h"
#include "WorkProgress.h"
#include "csvImportLimits.h"
#include "csvImportReader.h"
#include "cutList.h"
#include "modalImport.h"

#include <QComboBox>
#include <QElapsedTimer>
#include <QPushButton>
#include <QSqlQuery>
#include <QTableView>
#include <QTextCodec>
#include <QToolButton>

#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

// Hostile CSV files through the real browse form, import dialog and data
// core: either every row the preview shows is stored, or nothing is stored
// and a box names the line that stopped the reading. A file the import can
// read only in part (not UTF-8, cut off, its centuries lost) is told before
// anything is stored.
class tst_hostileCsv : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void hostileFile_data();
    void hostileFile();
    void toldBeforeStoring_data();
    void toldBeforeStoring();
    void pastBound_data();
    void pastBound();
    void notAFile_data();
    void notAFile();
    void longCellsConvertLinearly();
    void hugeFileRefusedUnread();
    void listsCut_data();
    void listsCut();
    void multiLineCellRefused_data();
    void multiLineCellRefused();

private:
    // The dialog the browse form's Import button opens on the file.
    modalImport *openThroughForm(const QByteArray &file);
    QStringList storedNames();

    std::unique_ptr<MainWindow> w;
};

void tst_hostileCsv::initTestCase()
{
    w = csvObjects::window();
    w->objectById(1)->importExportButtons = true;
    w->findChild<QToolButton *>("tool_1")->click();
    QVERIFY(w->browseForm(1));
}

void tst_hostileCsv::cleanupTestCase()
{
    csvImportLimits::reset();
    FileDialogSeam::setHandler(nullptr);
    w.reset();
    QDir::setCurrent("..");
}

// Bytes of every value, NUL and line ends among them, from a fixed generator.
static QByteArray garbage(int size, bool withNul)
{
    QByteArray bytes;
    quint32 state = 12345;
    while (bytes.size() < size) {
        state = state * 1103515245u + 12345u;
        const char byte = char((state >> 16) & 0xff);
        if (byte || withNul)
            bytes += byte;
    }
    return bytes;
}

void tst_hostileCsv::hostileFile_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QStringList>("stored"); // names stored, in file order; empty when refused
    QTest::addColumn<int>("line");            // the line the box names; 0: any line; -1: no box
    QTest::addColumn<bool>("warned");         // importable after a box at the click

    const QString replacement(QChar::ReplacementCharacter);
    QTest::newRow("NUL in a cell") << QByteArray("Name;Amount\nA;1\nB\0b;2\nC;3\n", 23) << QStringList() << 3 << false;
    QTest::newRow("NUL in the header") << QByteArray("Na\0me;Amount\nA;1\n", 18) << QStringList() << 1 << false;
    QTest::newRow("NUL in a column not imported")
        << QByteArray("Name;Nope\nA;x\0y\n", 16) << QStringList() << 2 << false;
    QTest::newRow("CR only") << QByteArray("Name;Amount\rA;1\rB;2\r") << QStringList{"A", "B"} << -1 << false;
    QTest::newRow("CR LF") << QByteArray("Name;Amount\r\nA;1\r\nB;2\r\n") << QStringList{"A", "B"} << -1 << false;
    QTest::newRow("CR, LF and CR LF mixed")
        << QByteArray("Name;Amount\r\nA;1\rB;2\nC;3") << QStringList{"A", "B", "C"} << -1 << false;
    QTest::newRow("byte-order mark") << QByteArray("\xEF\xBB\xBFName;Amount\nA;1\n") << QStringList{"A"} << -1 << false;
    QTest::newRow("invalid UTF-8")
        << QByteArray("Name;Amount\nA\xff;1\n\xc3;2\n")
        << QStringList{"A" + replacement, replacement} << -1 << true;
    QTest::newRow("a line with too many cells")
        << QByteArray("Name;Amount\nA;1\nB;2;3\nC;4\n") << QStringList() << 3 << false;
    QTest::newRow("binary garbage") << "Name;Amount\n" + garbage(4000, true) << QStringList() << 0 << false;
    QTest::newRow("binary garbage without NUL") << "Name;Amount\n" + garbage(4000, false) << QStringList() << 0 << false;
}

void tst_hostileCsv::hostileFile()
{
    QFETCH(QByteArray, file);
    QFETCH(QStringList, stored);
    QFETCH(int, line);
    QFETCH(bool, warned);
    QPointer<modalImport> dialog = openThroughForm(file);
    QVERIFY(dialog);

    const QAbstractItemModel *model = dialog->findChild<QTableView *>("tablePreview")->model();
    QStringList previewed;
    for (int r = 0; r < model->rowCount(); ++r)
        previewed << model->index(r, 0).data().toString();
    QPushButton *ok = dialog->findChild<QPushButton *>("ctrl_Ok");
    const bool importable = ok->isEnabled();
    QCOMPARE(importable, line < 0);
    if (importable) {
        TestEnv::answerNext(0); // "Import anyway"
        ok->click();
        QCOMPARE(TestEnv::boxes().size(), warned ? 1 : 0);
    } else {
        QCOMPARE(TestEnv::boxes().size(), 1);
        const QString text = TestEnv::boxes().first().text;
        QVERIFY2(text.contains(line > 0 ? QString("in&nbsp;line&nbsp;%1 - ").arg(line) : QString("in&nbsp;line&nbsp;")),
                 qPrintable(text));
        // The line is shown as text: nothing of it ends the message early.
        QVERIFY(!text.contains(QChar(0)));
        delete dialog;
    }
    const QStringList names = storedNames();
    if (importable)
        QCOMPARE(names, previewed);
    QCOMPARE(names, stored);
}

modalImport *tst_hostileCsv::openThroughForm(const QByteArray &file)
{
    TestEnv::clearBoxes();
    QSqlQuery q(*w->database());
    if (!q.exec("DELETE FROM t1"))
        return nullptr;
    QFile out("hostile.csv");
    if (!out.open(QIODevice::WriteOnly))
        return nullptr;
    out.write(file);
    out.close();
    const QString path = QFileInfo(out).absoluteFilePath();
    FileDialogSeam::setHandler([path](const FileDialogSeam::Request &) { return path; });
    formSdi *form = w->browseForm(1);
    delete form->findChild<modalImport *>(); // one an earlier row left open
    form->list->findChild<QToolButton *>("btn_Import")->click();
    return form->findChild<modalImport *>();
}

QStringList tst_hostileCsv::storedNames()
{
    QStringList names;
    QSqlQuery q(*w->database());
    q.exec("SELECT f1, f3 FROM t1 ORDER BY f0");
    while (q.next())
        names << q.value(0).toString() + (q.value(1).isNull() ? QString() : " " + q.value(1).toString());
    return names;
}

void tst_hostileCsv::toldBeforeStoring_data()
{
    QTest::addColumn<QLocale>("locale");
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QString>("told");     // what the box at the click says, among other things
    QTest::addColumn<QString>("encoding"); // typed into the encoding list after going back; empty: none
    QTest::addColumn<QStringList>("stored"); // names (and dates) stored at last

    const QLocale us(QLocale::English, QLocale::UnitedStates);
    const QString names = "Name;Amount\nКиїв;1\nЛьвів;2\nОдеса;3\n";
    QTest::newRow("windows-1251 left at UTF-8")
        << us << QTextCodec::codecForName("windows-1251")->fromUnicode(names)
        << "line 2 holds bytes that UTF-8 cannot read" << "windows-1251"
        << QStringList{"Київ", "Львів", "Одеса"};
    QTest::newRow("cut off inside its last quoted cell")
        << us << QByteArray("Amount;Name\r\n1;\"Anna\"\r\n2;\"Bo") << "A quote opened in line 3 is not closed"
        << "" << QStringList{"Anna", "Bo"};
    auto jd = [](int y, int m, int d) { return QString::number(QDate(y, m, d).toJulianDay()); };
    QTest::newRow("American two-digit years")
        << us << QByteArray("Name;Born\nA;01/01/20\nB;12/31/99\nC;03/05/26\nD;3/14/2012\n")
        << "<b>Born</b>: dates with a two-digit year: 3; the first in line 2: \"01/01/20\", read as 1/1/2020." << ""
        << QStringList{"A " + jd(2020, 1, 1), "B " + jd(1999, 12, 31), "C " + jd(2026, 3, 5), "D " + jd(2012, 3, 14)};
    QTest::newRow("German two-digit years")
        << QLocale(QLocale::German, QLocale::Germany) << QByteArray("Name;Born\nA;01.01.20\nB;31.12.99\n")
        << "<b>Born</b>: dates with a two-digit year: 2; the first in line 2: \"01.01.20\", read as 01.01.2020." << ""
        << QStringList{"A " + jd(2020, 1, 1), "B " + jd(1999, 12, 31)};
}

// "Go back" stores nothing; then either the right encoding imports the file
// exactly, without a box, or "Import anyway" stores what the box told of.
void tst_hostileCsv::toldBeforeStoring()
{
    QFETCH(QLocale, locale);
    QFETCH(QByteArray, file);
    QLocale::setDefault(locale);
    QPointer<modalImport> dialog = openThroughForm(file);
    QVERIFY(dialog);
    QCOMPARE(TestEnv::boxes().size(), 0);
    QPushButton *ok = dialog->findChild<QPushButton *>("ctrl_Ok");
    QVERIFY(ok->isEnabled());

    TestEnv::answerNext(1); // "Go back"
    ok->click();
    QCOMPARE(TestEnv::boxes().size(), 1);
    const MessageSeam::Box box = TestEnv::boxes().first();
    QCOMPARE(box.kind, MessageSeam::Warning);
    QCOMPARE(box.buttons, QStringList({"Import anyway", "Go back"}));
    QFETCH(QString, told);
    QVERIFY2(box.text.contains(told), qPrintable(box.text));
    QVERIFY(dialog->isVisible());
    QCOMPARE(storedNames(), QStringList());

    QFETCH(QString, encoding);
    if (!encoding.isEmpty()) {
        // Chosen as a person does: the list focused, the name typed.
        QComboBox *list = dialog->findChild<QComboBox *>("boxEncoding");
        dialog->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(dialog));
        list->setFocus();
        QCOMPARE(QApplication::focusWidget(), list);
        QTest::keyClicks(QApplication::focusWidget(), encoding);
        QCOMPARE(list->currentText(), encoding);
        TestEnv::clearBoxes();
        ok->click();
        QCOMPARE(TestEnv::boxes().size(), 0);
    } else {
        TestEnv::answerNext(0); // "Import anyway"
        ok->click();
        QCOMPARE(TestEnv::boxes().size(), 2);
        QCOMPARE(TestEnv::boxes().at(1).text, box.text);
    }
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    QVERIFY(!dialog || !dialog->isVisible());
    QFETCH(QStringList, stored);
    QCOMPARE(storedNames(), stored);
}

// The bounds lowered: a line, a cell, the cells of a line and the file just
// within each import; just past one, a box names the line and the bound
// and nothing is stored. The line is looked at on its bytes.
void tst_hostileCsv::pastBound_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QString>("box"); // empty: imported
    QTest::addColumn<QString>("encoding"); // chosen once the file is read as UTF-8

    // Lines of 60 bytes at most, cells of 30, 4 cells a line, files of 200 bytes.
    const QByteArray cell30(30, 'x'), cell31(31, 'x');
    QTest::newRow("within every bound") << QByteArray("Name;Amount;Born;State\n" + cell30 + ";1;;\n") << QString()
        << "UTF-8";
    QTest::newRow("a cell past") << QByteArray("Name;Amount\nA;1\n" + cell31 + ";2\n")
                                 << "A cell in line 3 is longer than 30 bytes" << "UTF-8";
    QTest::newRow("a cell past, in a column not imported")
        << QByteArray("Name;Nope\nA;" + cell31 + "\n") << "A cell in line 2 is longer than 30 bytes" << "UTF-8";
    QTest::newRow("a header name past") << QByteArray("Name;" + cell31 + "\nA;1\n")
                                        << "A cell in line 1 is longer than 30 bytes" << "UTF-8";
    QTest::newRow("a line of 60") << QByteArray("Name;Amount\n" + cell30 + ";" + QByteArray(29, '1') + "\n")
                                  << QString() << "UTF-8";
    QTest::newRow("a line past") << QByteArray("Name;Amount\n" + cell30 + ";" + QByteArray(30, '1') + "\n")
                                 << "Line 2 is longer than 60 bytes" << "UTF-8";
    QTest::newRow("a line past, CR breaks")
        << QByteArray("Name;Amount\rA;1\r\r" + cell30 + ";" + QByteArray(30, '1') + "\r")
        << "Line 4 is longer than 60 bytes" << "UTF-8";
    QTest::newRow("a header of 4 names") << QByteArray("Name;Amount;Born;State\nA;1;;\n") << QString() << "UTF-8";
    QTest::newRow("a header of 5 names") << QByteArray("Name;Amount;Born;State;Town\nA;1;;;\n")
                                         << "Line 1 has more than 4 cells" << "UTF-8";
    QTest::newRow("a row of 5 cells") << QByteArray("Name;Amount\nA;1\nB;;;;\n") << "Line 3 has more than 4 cells"
        << "UTF-8";
    QTest::newRow("a file of 200 bytes")
        << QByteArray("Name\n" + QByteArray(195, 'n').replace(QByteArray(10, 'n'), "nnnnnnnnn\n")) << QString()
        << "UTF-8";
    QTest::newRow("a file of 201 bytes")
        << QByteArray("Name\n" + QByteArray(196, 'n').replace(QByteArray(10, 'n'), "nnnnnnnnn\n"))
        << "is larger than 200 bytes, the most an import reads." << "UTF-8";
    // "UTF-16" reads a file by its byte-order mark: its lines and cells are those of that order.
    auto bigEndian = [](const QString &last) {
        const QString text = "Name;Amount\nАААААААААААААА;1\n" + last + ";2\n";
        return QByteArray("\xFE\xFF") + QTextCodec::codecForName("UTF-16BE")->fromUnicode(text);
    };
    QTest::newRow("UTF-16, big-endian by its mark") << bigEndian(QString(14, u'Б')) << QString() << "UTF-16";
    QTest::newRow("UTF-16, big-endian by its mark, a cell past")
        << bigEndian(QString(16, u'Б')) << "A cell in line 3 is longer than 30 bytes" << "UTF-16";
}

void tst_hostileCsv::pastBound()
{
    QFETCH(QByteArray, file);
    QFETCH(QString, box);
    QFETCH(QString, encoding);
    csvImportLimits limits;
    limits.lineBytes = 60;
    limits.cellBytes = 30;
    limits.cells = 4;
    limits.fileBytes = 200;
    csvImportLimits::set(limits);
    QPointer<modalImport> dialog = openThroughForm(file);
    if (dialog && encoding != "UTF-8") {
        TestEnv::clearBoxes();
        dialog->findChild<QComboBox *>("boxEncoding")->setCurrentText(encoding);
    }
    csvImportLimits::reset();
    if (box.isEmpty()) {
        QVERIFY(dialog);
        QCOMPARE(TestEnv::boxes().size(), 0);
        QPushButton *ok = dialog->findChild<QPushButton *>("ctrl_Ok");
        QVERIFY(ok->isEnabled());
        ok->click();
        QVERIFY(!storedNames().isEmpty());
        return;
    }
    QCOMPARE(TestEnv::boxes().size(), 1);
    QVERIFY2(TestEnv::boxes().first().text.contains(box), qPrintable(TestEnv::boxes().first().text));
    // A file past its bound opens no dialog; a line past one leaves the
    // dialog without rows, Import disabled.
    if (file.size() > 200) {
        QVERIFY(!dialog);
    } else {
        QVERIFY(dialog);
        QVERIFY(!dialog->findChild<QPushButton *>("ctrl_Ok")->isEnabled());
        QCOMPARE(dialog->findChild<QTableView *>("tablePreview")->model()->rowCount(), 0);
        delete dialog;
    }
    QCOMPARE(storedNames(), QStringList());
}

// What stands at the chosen name is no file to read: told at once, the
// window goes on.
void tst_hostileCsv::notAFile_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("box");
    const QString notRegular = "Only a regular file can be imported, not a pipe, a device or a folder.";
    QTest::newRow("a FIFO") << "fifo" << notRegular;
    QTest::newRow("a link to /dev/zero") << "zero" << notRegular;
    QTest::newRow("a folder") << "folder" << notRegular;
    QTest::newRow("a link that leads nowhere") << "dangling" << "The link leads to no file.";
}

void tst_hostileCsv::notAFile()
{
    QFETCH(QString, kind);
    QFETCH(QString, box);
    TestEnv::clearBoxes();
    const QString path = QDir().absoluteFilePath(kind + ".csv");
    QFile::remove(path);
    const QByteArray name = QFile::encodeName(path);
    if (kind == "fifo")
        QCOMPARE(::mkfifo(name.constData(), 0600), 0);
    else if (kind == "zero")
        QVERIFY(QFile::link("/dev/zero", path));
    else if (kind == "folder")
        QVERIFY(QDir().mkpath(path));
    else
        QVERIFY(QFile::link(QDir().absoluteFilePath("gone.csv"), path));
    FileDialogSeam::setHandler([path](const FileDialogSeam::Request &) { return path; });
    formSdi *form = w->browseForm(1);
    qDeleteAll(form->findChildren<modalImport *>());
    form->list->findChild<QToolButton *>("btn_Import")->click();
    QVERIFY(!form->findChild<modalImport *>());
    QCOMPARE(TestEnv::boxes().size(), 1);
    QVERIFY2(TestEnv::boxes().first().text.startsWith("Unable to open file " + path),
             qPrintable(TestEnv::boxes().first().text));
    QVERIFY2(TestEnv::boxes().first().text.endsWith(box), qPrintable(TestEnv::boxes().first().text));
    // The window answers: a second click asks for a file again.
    int asked = 0;
    FileDialogSeam::setHandler([&asked](const FileDialogSeam::Request &) {
        ++asked;
        return QString();
    });
    form->list->findChild<QToolButton *>("btn_Import")->click();
    QCOMPARE(asked, 1);
    if (kind == "folder")
        QDir(path).removeRecursively();
    else
        QFile::remove(path);
}

// A number cell and a link cell (to an object whose main field is a
// number) just under the bound of a cell, and a quarter as long: the
// reading and the import text take about four times as long for four
// times the length (twice doubled), and not much longer than for text
// cells of that length.
void tst_hostileCsv::longCellsConvertLinearly()
{
    TestEnv::clearBoxes();
    omObject code(3, "Code", 2);
    code.detailTabs.insert(0, "Detail");
    code.fields << omFieldPtr(createField(ftNumber, 1, "Number", true, 0));
    w->structurePage()->saveObj(code);
    omObject item(4, "Item", 4);
    item.detailTabs.insert(0, "Detail");
    item.fields << omFieldPtr(createField(ftString, 1, "Name", true, 0));
    auto *size = static_cast<omNumberField *>(createField(ftNumber, 2, "Size", true, 0));
    size->decimals = 2;
    item.fields << omFieldPtr(size);
    auto *link = static_cast<omObjLinkField *>(createField(ftObject, 3, "Code", true, 0));
    link->sourceObjectId = 3;
    item.fields << omFieldPtr(link);
    w->structurePage()->saveObj(item);

    // A fraction of many digits reads as a number however long. The
    // reader the dialog reads with, the best of three readings.
    auto reading = [this](const QByteArray &text, QByteArray *imported) {
        // The thread's own time, the best of five: other processes running
        // meanwhile take nothing from it.
        auto threadNs = [] {
            timespec now{};
            clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
            return qint64(now.tv_sec) * 1000000000 + now.tv_nsec;
        };
        qint64 best = -1;
        for (int run = 0; run < 5; ++run) {
            csvImportReader reader(w->objectById(4), w->translator(), w.get());
            const qint64 start = threadNs();
            reader.read(text);
            WorkProgress work(nullptr, "Data import", 1);
            *imported = reader.importText(false, work);
            const qint64 ns = threadNs() - start;
            best = best < 0 ? ns : qMin(best, ns);
            if (!reader.unreadReport().isEmpty())
                imported->clear();
        }
        return best;
    };
    const qint64 bound = csvImportLimits::current().cellBytes;
    QList<qint64> numbers, texts;
    for (const qint64 length : {bound / 4, bound - 8}) {
        const QByteArray digits = "0." + QByteArray(length - 2, '1');
        QByteArray imported;
        numbers << reading("Name;Size;Code\nA;" + digits + ";" + digits + "\n", &imported);
        QCOMPARE(imported, "0\nName;Size;Code\nA;0.11;" + digits + "\n");
        texts << reading("Name;Size;Code\n" + digits + ";1;" + "7\n", &imported);
        QCOMPARE(imported, "0\nName;Size;Code\n" + digits + ";1.00;7\n");
    }
    const double quadrupled = double(numbers.at(1)) / double(numbers.at(0));
    const double againstText = double(numbers.at(1)) / double(texts.at(1));
    qDebug("four times as long: %.2f times the time; against text cells: %.2f", quadrupled, againstText);
    // Linear: four times; a square of the length would be sixteen.
    QVERIFY2(quadrupled < 8.0, qPrintable(QString::number(quadrupled)));
    QVERIFY2(againstText < 50.0, qPrintable(QString::number(againstText)));
}

// A file of 600 MB (sparse: nothing of it is on the disk) past the real
// bound of a file: refused by the size it claims, none of it read.
void tst_hostileCsv::hugeFileRefusedUnread()
{
    TestEnv::clearBoxes();
    QFile huge(QDir().absoluteFilePath("huge.csv"));
    QVERIFY(huge.open(QIODevice::WriteOnly));
    huge.write("Name\n");
    QVERIFY(huge.resize(qint64(600) << 20));
    huge.close();
    const QString path = huge.fileName();
    FileDialogSeam::setHandler([path](const FileDialogSeam::Request &) { return path; });
    // The objects saved before made the browse forms anew.
    w->findChild<QToolButton *>("tool_1")->click();
    formSdi *form = w->browseForm(1);
    QVERIFY(form);
    form->list->findChild<QToolButton *>("btn_Import")->click();
    QVERIFY(!form->findChild<modalImport *>());
    QCOMPARE(TestEnv::boxes().size(), 1);
    QCOMPARE(TestEnv::boxes().first().text,
             "The file " + path + " is larger than 512 MB, the most an import reads.");
    QFile::remove(path);
}

// A box lists a few of many names, then how many more: after commas on
// the line, on a line of its own after lines.
void tst_hostileCsv::listsCut_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<QString>("separator");
    QTest::addColumn<QString>("listed");
    QTest::newRow("as many as shown") << 3 << ", " << "n0, n1, n2";
    QTest::newRow("one more") << 4 << ", " << "n0, n1, n2 and 1 more";
    QTest::newRow("thousands more") << 1203 << ", " << "n0, n1, n2 and 1,200 more";
    QTest::newRow("lines") << 5 << "<br/>" << "n0<br/>n1<br/>n2<br/>And 2 more.";
}

void tst_hostileCsv::listsCut()
{
    QFETCH(int, count);
    QFETCH(QString, separator);
    QFETCH(QString, listed);
    QStringList names;
    for (int i = 0; i < count; ++i)
        names << QString("n%1").arg(i);
    QCOMPARE(cutList(w->translator(), names, separator, 3), listed);
}

void tst_hostileCsv::multiLineCellRefused_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("told"); // names the line break and the line its cell begins in
    QTest::addColumn<QString>("refused");
    QTest::newRow("English") << "English" << "A quoted cell holding a line break begins in line 3"
                             << "so line 4 does not have the header's number of cells";
    QTest::newRow("German") << "German" << "In Zeile 3 beginnt eine Zelle in Anführungszeichen, die einen "
                                           "Zeilenumbruch enthält"
                            << "daher hat Zeile 4 nicht so viele Zellen wie die Kopfzeile";
    QTest::newRow("Russian") << "Russian" << "В строке 3 начинается ячейка в кавычках, содержащая перенос строки"
                             << "поэтому в строке 4 не столько ячеек, сколько в заголовке";
    QTest::newRow("Ukrainian") << "Ukrainian" << "У рядку 3 починається клітинка в лапках, що містить розрив рядка"
                               << "тому в рядку 4 не стільки клітинок, скільки в заголовку";
}

// A spreadsheet's cell of two lines, in a file of three columns: the
// refusal names the line break, the line the cell begins in and the line
// refused, never a ";" that the line does not hold; the file stays refused.
void tst_hostileCsv::multiLineCellRefused()
{
    QFETCH(QString, language);
    QFETCH(QString, told);
    QFETCH(QString, refused);
    w->translator()->load(language);
    QPointer<modalImport> dialog =
        openThroughForm("Name;Amount;Town\nAnn;1;Paris\nBob;2;\"line one\nline two\"\nCid;3;Rome\n");
    w->translator()->load("English");
    QVERIFY(dialog);
    QCOMPARE(TestEnv::boxes().size(), 1);
    const QString text = TestEnv::boxes().first().text;
    QVERIFY2(text.startsWith(told), qPrintable(text));
    QVERIFY2(text.contains(refused), qPrintable(text));
    QVERIFY2(text.endsWith("<br/><br/>line two&quot;"), qPrintable(text));
    QVERIFY2(!text.contains("<b>;</b>"), qPrintable(text));
    QVERIFY(!dialog->findChild<QPushButton *>("ctrl_Ok")->isEnabled());
    delete dialog;
    QCOMPARE(storedNames(), QStringList());
}

VESK_TEST_MAIN(tst_hostileCsv)
#include "tst_hostileCsv.moc"

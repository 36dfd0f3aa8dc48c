/*
 * Tests drive the CSV import dialog, modalImport, over one shared main window and check what it
 * shows and what it sends. Each test feeds file bytes through open or setData, then reads the
 * preview table's header and cells, the state of named child widgets, and the message boxes
 * TestEnv records. The helper imported clicks Import, answers any box with its first button, and
 * removes the object id and "|;" framing from the Import signal's request. What is left is the
 * import text, beginning with the policy line. Tests that change the default locale set it back to
 * American English, and init clears the recorded boxes and the file-dialog handler before each
 * test.
 */
#include "FileDialogSeam.h"
#include "processRequest.h"
#include "MainWindow.h"
#include "TestEnv.h"
#include "csvObjects.h"
#include "modalImport.h"
#include "sdiObjects.h"
#include "windowFixture.h"

#include <QComboBox>
#include <QDate>
#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QSqlQuery>
#include <QTableView>
#include <QTextCodec>
#include <QTextDocument>

// The CSV import dialog over a real main window: the preview and the import
// text of each field kind, in two locales, re-reading in another encoding,
// lines that cannot be imported, blank rows, the cells that do not convert,
// two-digit years, a quote never closed and bytes that are not UTF-8 told
// before the import, a header of no field told as it is read, the policy,
// and how the file is chosen.
class tst_importDialog : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void reading_data();
    void reading();
    void locale_data();
    void locale();
    void encodingList();
    void readAgainInOtherEncoding();
    void unknownEncoding();
    void longFile_data();
    void longFile();
    void carriageReturnsOnly();
    void policy_data();
    void policy();
    void previewThroughImport();
    void chosenFile_data();
    void chosenFile();
    void blankRows_data();
    void blankRows();
    void unreadCells_data();
    void unreadCells();
    void goBack();
    void noFieldMatches_data();
    void noFieldMatches();
    void emptyLinkCell();
    void linkToNumberOrDate();

private:
    // Creates and shows an import dialog for object 1 over the shared window; the caller deletes
    // it unless Import is clicked.
    modalImport *open(const QByteArray &content);
    // Cells of the preview table as one string, for a single QCOMPARE.
    static QString preview(modalImport *dialog);
    // Horizontal header titles of the preview table, joined by "|"; an empty header gives "".
    static QString header(modalImport *dialog);
    // The import text a click on Import sends, policy line first; a box
    // about cells that did not convert is answered "Import anyway", and
    // its text kept in `told`.
    static QByteArray imported(modalImport *dialog, QString *told = nullptr, int objectId = 1);

    // The one main window every test function uses: created in initTestCase, destroyed in
    // cleanupTestCase.
    std::unique_ptr<MainWindow> w;
};

// Julian day of 14 March 2012, the form the import text gives a date read from a cell; a date cell
// that is empty or not read gives 0.
static const QString jd = QString::number(QDate(2012, 3, 14).toJulianDay());
static const QString semicolonKey = "Illegal&nbsp;character&nbsp;(&nbsp;<b>;</b>&nbsp;)&nbsp;in&nbsp;line&nbsp;%1";
// Same refusal text for any other character: %1 the character as named in the box (such as "|" or
// "NUL"), %2 the line.
static const QString barKey = "Illegal&nbsp;character&nbsp;(&nbsp;<b>%1</b>&nbsp;)&nbsp;in&nbsp;line&nbsp;%2";
// Follows the refusal key; the refused line comes after it, HTML-escaped, with the refused
// character in bold.
static const QString notImported = " - data will not be imported<br/>";
// A line refused inside a quoted cell holding a line break: the cell's line, the line refused.
static QString lineBreakRefusal(int cellLine, int refusedLine)
{
    return QString("A quoted cell holding a line break begins in line %1: the import reads each line of the file as "
                   "a record, so line %2 does not have the header's number of cells and the file is not imported. "
                   "Remove the line breaks from the cells in the spreadsheet first, then save the file again.<br/><br/>")
        .arg(cellLine)
        .arg(refusedLine);
}
// Appended to a refusal box when the refused character is a NUL.
static const QString nulHint = "<br/><br/>A file holding NUL characters is usually written in UTF-16: choose the file's "
                               "encoding in the list of encodings.";

// What the dialog says of a header that names no importable field of Person.
static QString noFieldText(const QString &namesRead, const QString &more = QString())
{
    // namesRead is "none" for a header with no names, otherwise the names quoted, HTML-escaped and
    // joined by ", ". more carries any note that follows, such as the one about bytes that are not
    // UTF-8.
    return "No name in the first line of the file is that of a field of <b>Person</b> that can be imported: nothing "
           "can be imported.<br/>Names read: "
           + namesRead + "<br/>Fields expected: \"Name\", \"Amount\", \"Born\", \"State\", \"Town\"" + more;
}

void tst_importDialog::initTestCase()
{
    w = csvObjects::window();
    // Every open() asks for object 1, so a fixture without it would fail every test.
    QVERIFY(w->objectById(1));
}

void tst_importDialog::cleanupTestCase()
{
    w.reset();
    QDir::setCurrent("..");
}

void tst_importDialog::init()
{
    // Box counts in each test start at zero, and a handler set in chosenFile does not reach later
    // tests.
    TestEnv::clearBoxes();
    FileDialogSeam::setHandler(nullptr);
}

modalImport *tst_importDialog::open(const QByteArray &content)
{
    // setData gets the bytes up to the first '\n' as its first argument, trimmed, so
    // "Name;Amount\r\n..." gives "Name;Amount". With no '\n', indexOf gives -1, and left(-1)
    // passes the whole content trimmed.
    auto *dialog = new modalImport(w.get(), w.get(), w->objectById(1));
    dialog->show();
    dialog->setData(content.left(content.indexOf('\n')).trimmed(), content);
    return dialog;
}

QString tst_importDialog::header(modalImport *dialog)
{
    // Model columns include those whose names match no field, so a column such as "Nope" shows up
    // here even when the import text drops it.
    const QAbstractItemModel *model = dialog->findChild<QTableView *>("tablePreview")->model();
    QStringList names;
    for (int c = 0; c < model->columnCount(); ++c)
        names << model->headerData(c, Qt::Horizontal).toString();
    return names.join('|');
}

// Rows joined by " / ", cells by "|".
QString tst_importDialog::preview(modalImport *dialog)
{
    // Two rows of two cells give "A|1.00 / B|2.00". A model with no rows gives "", and one row of
    // empty cells gives "|".
    const QAbstractItemModel *model = dialog->findChild<QTableView *>("tablePreview")->model();
    QStringList rows;
    for (int r = 0; r < model->rowCount(); ++r) {
        QStringList cells;
        for (int c = 0; c < model->columnCount(); ++c)
            cells << model->index(r, c).data().toString();
        rows << cells.join('|');
    }
    return rows.join(" / ");
}

QByteArray tst_importDialog::imported(modalImport *dialog, QString *told, int objectId)
{
    // The spy must exist before the click, because the signal is emitted inside click().
    QSignalSpy spy(dialog, &modalImport::Import);
    // Snapshot of the boxes, so a box raised by this click can be told apart from earlier ones.
    const QList<MessageSeam::Box> before = TestEnv::boxes();
    // Index 0 is "Import anyway" in the warning about unread cells, so any such box lets the
    // import go on.
    TestEnv::answerNext(0);
    dialog->findChild<QPushButton *>("ctrl_Ok")->click();
    // When no box took the queued answer, the list is cleared and the snapshot put back. Boxes
    // recorded before the click stay visible to the caller's later checks.
    if (TestEnv::boxes().size() == before.size()) {
        TestEnv::clearBoxes(); // drops the answer no box took
        TestEnv::boxes() = before;
    } else if (told) {
        *told = TestEnv::boxes().last().text;
    }
    // The helper returns readable strings instead of the text so a failed QCOMPARE shows why. For
    // example, "Go back" or a disabled Import gives "no signal".
    if (spy.size() != 1)
        return "no signal";
    if (spy.at(0).at(0).toInt() != objectId)
        return "wrong object";
    // The signal carries the whole request: the object id and "|;" first.
    const QByteArray request = spy.at(0).at(1).toByteArray();
    // For objectId 5 the request must begin with "5|;". What follows starts with the policy line,
    // "0\n" for skip or "1\n" for replace.
    const QByteArray framing = QByteArray::number(objectId) + "|;";
    if (!request.startsWith(framing))
        return "not framed as a request: " + request.left(20);
    return request.mid(framing.size());
}

void tst_importDialog::reading_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QString>("header");
    QTest::addColumn<QString>("preview");
    // Prefixed with "0\n" in reading, since the skip policy is the default.
    QTest::addColumn<QString>("text"); // the import text after the policy; empty when Import stays disabled
    QTest::addColumn<QString>("box");

    // With the default American locale: Amount keeps two decimals (2.346 gives 2.35), and "1,5" is
    // not read and gives 0.00. Born reads 3/14/2012 as jd, while 14.03.2012 and empty cells give
    // 0. State sends the variant's index: "Gamma" 2, "Alpha" 0, "1" and "2" both 1, and "-1" and
    // "7" -1. The preview shows the variant's name. Town passes as written; a doubled quote inside
    // a quoted cell becomes one quote.
    QTest::newRow("every kind")
        << QByteArray("Name;Amount;Born;State;Town\n"
                      "Anna;1234.5;3/14/2012;Gamma;Київ\n"
                      "Bob;2.346;;1;\n"
                      "Cy;1,5;14.03.2012;2;x\n"
                      "Dee;-3;;-1;\n"
                      "Eve;;;7;\n"
                      "\"Quo\"\"ted\";0;;Alpha;\"a\"b\n")
        << "Name|Amount|Born|State|Town"
        << "Anna|1234.50|3/14/2012|Gamma|Київ / Bob|2.35||2| / Cy|0.00||2|x / Dee|-3.00||| / Eve|0.00||| / "
           "Quo\"ted|0.00||Alpha|\"a\"b"
        << "Name;Amount;Born;State;Town\nAnna;1234.50;" + jd
               + ";2;Київ\nBob;2.35;0;1;\nCy;0.00;0;1;x\nDee;-3.00;0;-1;\nEve;0.00;0;-1;\nQuo\"ted;0.00;0;0;\"a\"b\n"
        << "";
    // A column whose name matches no field keeps its header and shows empty cells in the preview,
    // but is left out of the import text.
    QTest::newRow("a name of no field between two fields")
        << QByteArray("Name;Nope;Amount\nA;zz;1\n") << "Name|Nope|Amount" << "A||1.00"
        << "Name;Amount\nA;1.00\n" << "";
    QTest::newRow("a label is not imported")
        << QByteArray("Note;Name\nx;A\n") << "Note|Name" << "|A" << "Name\nA\n" << "";
    // The byte-order mark is dropped from the first name, and CR LF endings give the same text as
    // LF.
    QTest::newRow("byte-order mark and CR LF")
        << QByteArray("\xEF\xBB\xBFName;Amount\r\nA;1\r\nB;2\r\n") << "Name|Amount" << "A|1.00 / B|2.00"
        << "Name;Amount\nA;1.00\nB;2.00\n" << "";
    // The last record is read though no line break ends it, and the import text still ends with
    // "\n".
    QTest::newRow("last line without a line break")
        << QByteArray("Name\nA\nB") << "Name" << "A / B" << "Name\nA\nB\n" << "";
    // A header with no records still enables Import and sends the header line alone.
    QTest::newRow("header only") << QByteArray("Name;Amount\n") << "Name|Amount" << "" << "Name;Amount\n" << "";
    QTest::newRow("a cell too many in line 4")
        << QByteArray("Name;Amount\nA;1\nB;2\nC;<i>3;x\nD;4\n") << "Name|Amount" << "A|1.00 / B|2.00" << ""
        << semicolonKey.arg(4) + notImported + "C;&lt;i&gt;3;x";
    // An empty line between records is dropped without a box.
    QTest::newRow("an empty line is a blank row") << QByteArray("Name;Amount\nA;1\n\nB;2\n") << "Name|Amount"
                                                  << "A|1.00 / B|2.00" << "Name;Amount\nA;1.00\nB;2.00\n" << "";
    QTest::newRow("a cell missing in line 4, after an empty line")
        << QByteArray("Name;Amount\r\nA;1\r\n\r\nB\r\nC;2\r\n") << "Name|Amount" << "A|1.00" << ""
        << semicolonKey.arg(4) + notImported + "B";
    // Spaces make the line one non-empty cell, so it is refused rather than treated as blank.
    QTest::newRow("a line of spaces is no empty line")
        << QByteArray("Name;Amount\nA;1\n  \n") << "Name|Amount" << "A|1.00" << ""
        << semicolonKey.arg(3) + notImported + "  ";
    // A "|" in a column that gets imported refuses the line, with the bar shown in bold inside the
    // escaped line.
    QTest::newRow("a bar in an imported cell")
        << QByteArray("Name;Amount;Nope\nA;1;x\nB|b;2;y\n") << "Name|Amount|Nope" << "A|1.00|" << ""
        << barKey.arg("|", "3") + notImported + "B<b>|</b>b;2;y";
    // The explicit length of 23 keeps the bytes after the embedded '\0', which the box names NUL
    // and follows with nulHint.
    QTest::newRow("a NUL, named in the box")
        << QByteArray("Name;Amount\nA;1\nB\0<b>;2\n", 23) << "Name|Amount" << "A|1.00" << ""
        << barKey.arg("NUL", "3") + notImported + "B<b>NUL</b>&lt;b&gt;;2" + nulHint;
    QTest::newRow("UTF-16 with a byte-order mark, read as UTF-8")
        << QByteArray("\xFF\xFEN\0a\0\n\0A\0\n\0", 12) << "" << "" << ""
        << barKey.arg("NUL", "1") + notImported + "\uFFFD\uFFFDN<b>NUL</b>a<b>NUL</b>" + nulHint;
    QTest::newRow("CR line ends") << QByteArray("Name;Amount\rA;1\rB;2") << "Name|Amount" << "A|1.00 / B|2.00"
                                  << "Name;Amount\nA;1.00\nB;2.00\n" << "";
    // Quotes around names and cells are removed before names are matched and before the text is
    // written.
    QTest::newRow("a quoted header")
        << QByteArray("\"Name\";\"Amount\"\n\"A\";\"1\"\n") << "Name|Amount" << "A|1.00" << "Name;Amount\nA;1.00\n" << "";
    // The header shows the name with its trailing space, but it matches Amount and the text writes
    // the plain name.
    QTest::newRow("a name with a trailing space")
        << QByteArray("Name;Amount \nA;1\n") << "Name|Amount " << "A|1.00" << "Name;Amount\nA;1.00\n" << "";
    QTest::newRow("a quoted cell holding a line break, last of three columns")
        << QByteArray("Name;Amount;Town\nA;1;x\nB;2;\"line one\nline two\"\nC;3;y\n") << "Name|Amount|Town"
        << "A|1.00|x / B|2.00|\"line one" << "" << lineBreakRefusal(3, 4) + "line two&quot;";
    QTest::newRow("a quoted cell holding line breaks, between two columns, CR LF")
        << QByteArray("Name;Town;Amount\r\n\"A\";\"x\";1\r\nB;\"one\r\ntwo\r\nthree\";2\r\n") << "Name|Town|Amount"
        << "A|x|1.00" << "" << lineBreakRefusal(3, 3) + "B;&quot;one";
    QTest::newRow("a line refused after a quoted cell holding a line break")
        << QByteArray("Name;Town\nA;\"x\n;y\"\nB\n") << "Name|Town" << "A|\"x / |y\"" << ""
        << semicolonKey.arg(4) + notImported + "B";
    // The bar sits in a column that is not imported, so the line is accepted.
    QTest::newRow("a bar in a column not imported")
        << QByteArray("Name;Nope\nA;x|y\n") << "Name|Nope" << "A|" << "Name\nA\n" << "";
}

void tst_importDialog::reading()
{
    QFETCH(QByteArray, file);
    modalImport *dialog = open(file);
    QFETCH(QString, header);
    QFETCH(QString, preview);
    QCOMPARE(this->header(dialog), header);
    QCOMPARE(this->preview(dialog), preview);
    QFETCH(QString, box);
    // At most one box is raised while reading: a Critical one, parented to the dialog.
    QCOMPARE(TestEnv::boxes().size(), box.isEmpty() ? 0 : 1);
    if (!box.isEmpty()) {
        QCOMPARE(TestEnv::boxes().first().text, box);
        QCOMPARE(TestEnv::boxes().first().kind, MessageSeam::Critical);
        QCOMPARE(TestEnv::boxes().first().parent, dialog);
    }
    // The no-field label stays hidden in every row, including the UTF-16 one, where the refused
    // first line leaves no header.
    QVERIFY(!dialog->findChild<QLabel *>("label_NoField")->isVisibleTo(dialog));
    QFETCH(QString, text);
    // Import is enabled exactly when the row expects a text.
    QCOMPARE(dialog->findChild<QPushButton *>("ctrl_Ok")->isEnabled(), !text.isEmpty());
    if (text.isEmpty())
        delete dialog;
    else
        QCOMPARE(QString::fromUtf8(imported(dialog)), "0\n" + text);
}

void tst_importDialog::locale_data()
{
    QTest::addColumn<QLocale>("locale");
    QTest::addColumn<QByteArray>("rows");
    QTest::addColumn<QString>("text");

    const QLocale german(QLocale::German, QLocale::Germany);
    // German reads "1234,5" and also "2.5", but not the grouped "1.234,5" (0.00). Only dd.MM.yyyy
    // dates are read, so the other two dates give 0.
    QTest::newRow("German: decimal comma, dd.MM.yyyy")
        << german << QByteArray("1234,5;14.03.2012\n2.5;3/14/2012\n1.234,5;2012-03-14\n")
        << "1234.50;" + jd + "\n2.50;0\n0.00;0\n";
    // 0,126 is rounded to two decimals, giving 0.13; an empty date gives 0.
    QTest::newRow("Russian: decimal comma, dd.MM.yyyy")
        << QLocale(QLocale::Russian, QLocale::Russia) << QByteArray("0,126;14.03.2012\n7;\n")
        << "0.13;" + jd + "\n7.00;0\n";
    // American reads only the decimal point and M/d/yyyy, so "1,5" gives 0.00 and 14.03.2012 gives
    // 0.
    QTest::newRow("American: decimal point, M/d/yyyy")
        << QLocale(QLocale::English, QLocale::UnitedStates) << QByteArray("1,5;3/14/2012\n1.5;14.03.2012\n")
        << "0.00;" + jd + "\n1.50;0\n";
}

void tst_importDialog::locale()
{
    QFETCH(QLocale, locale);
    QFETCH(QByteArray, rows);
    QLocale::setDefault(locale);
    modalImport *dialog = open("Amount;Born\n" + rows);
    // The default is set back before the click, yet the expected text follows the chosen locale.
    // The cells are therefore read by the locale in force when the data is set.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    QFETCH(QString, text);
    QCOMPARE(QString::fromUtf8(imported(dialog)), "0\nAmount;Born\n" + text);
}

void tst_importDialog::encodingList()
{
    const QStringList names = modalImport::encodingNames();
    QCOMPARE(names.first(), QString("UTF-8"));
    QCOMPARE(QSet<QString>(names.begin(), names.end()).size(), names.size());
    QVERIFY(names.contains("windows-1251"));
    QVERIFY(std::is_sorted(names.begin() + 1, names.end()));

    modalImport *dialog = open("Name\nA\n");
    const QComboBox *box = dialog->findChild<QComboBox *>("boxEncoding");
    QCOMPARE(box->count(), names.size());
    QCOMPARE(box->currentText(), QString("UTF-8"));
    delete dialog;
}

void tst_importDialog::readAgainInOtherEncoding()
{
    // Bytes in windows-1251, which read as UTF-8 do not give the Cyrillic names back.
    const QByteArray file = QTextCodec::codecForName("windows-1251")->fromUnicode("Name;Town\nКиїв;Львів\n");
    modalImport *dialog = open(file);
    QVERIFY(!preview(dialog).contains("Київ"));
    // Choosing another encoding reads the same bytes again and rebuilds the preview. The import
    // text is then sent in UTF-8.
    dialog->findChild<QComboBox *>("boxEncoding")->setCurrentText("windows-1251");
    QCOMPARE(preview(dialog), QString("Київ|Львів"));
    QCOMPARE(QString::fromUtf8(imported(dialog)), QString("0\nName;Town\nКиїв;Львів\n"));
}

void tst_importDialog::unknownEncoding()
{
    // The record ";" is blank, so the left-out count is shown from the start.
    modalImport *dialog = open("Name;Amount\nA;1\n;\n");
    const QLabel *leftOut = dialog->findChild<QLabel *>("label_LeftOut");
    QVERIFY(leftOut->isVisibleTo(dialog));
    QComboBox *box = dialog->findChild<QComboBox *>("boxEncoding");
    box->addItem("no-such-codec");
    // A name no codec answers to still leaves the header, but only a row of empty cells, Import
    // disabled and no count shown.
    box->setCurrentText("no-such-codec");
    QCOMPARE(header(dialog), QString("Name|Amount"));
    QCOMPARE(preview(dialog), QString("|"));
    QVERIFY(!dialog->findChild<QPushButton *>("ctrl_Ok")->isEnabled());
    QVERIFY(!leftOut->isVisibleTo(dialog)); // no reading shown, no count of one
    // Going back to UTF-8 restores the preview, Import and the count.
    box->setCurrentText("UTF-8");
    QCOMPARE(preview(dialog), QString("A|1.00"));
    QVERIFY(dialog->findChild<QPushButton *>("ctrl_Ok")->isEnabled());
    QVERIFY(leftOut->isVisibleTo(dialog));
    delete dialog;
}

void tst_importDialog::longFile_data()
{
    QTest::addColumn<QByteArray>("written"); // the file's encoding
    QTest::addColumn<QString>("encoding");   // the one the dialog reads it in
    QTest::newRow("windows-1251 read as UTF-8") << QByteArray("windows-1251") << "UTF-8";
    QTest::newRow("windows-1251") << QByteArray("windows-1251") << "windows-1251";
    QTest::newRow("UTF-16LE") << QByteArray("UTF-16LE") << "UTF-16LE";
}

// A file of some megabytes, its lines of many lengths and nearly all
// letters beyond ASCII: read in any encoding it gives what the whole file
// decoded at once gives.
void tst_importDialog::longFile()
{
    QString text = "Name;Town\n";
    // Name lengths cycle through 10 to 32 characters and town lengths through 5 to 15, over
    // 100,000 lines.
    for (int i = 0; i < 100000; ++i)
        text += QString(10 + i % 23, QChar(0x0416 + i % 20)) + ';' + QString(5 + i % 11, QChar(0x0457)) + '\n';
    QFETCH(QByteArray, written);
    const QByteArray file = QTextCodec::codecForName(written)->fromUnicode(text);
    // This makes sure the encoded file really is several megabytes, whatever encoding it was
    // written in.
    QVERIFY(file.size() > 3000000);
    QFETCH(QString, encoding);
    // The reference is the whole file decoded in one call. In the row read as UTF-8 this holds the
    // replacement characters for the windows-1251 bytes.
    const QByteArray expected = "0\n" + QTextCodec::codecForName(encoding.toLatin1())->toUnicode(file).toUtf8();
    modalImport *dialog = open(file);
    TestEnv::clearBoxes(); // read as UTF-8 first: a UTF-16 file holds NULs
    dialog->findChild<QComboBox *>("boxEncoding")->setCurrentText(encoding);
    // Reading again in the chosen encoding raises no box, not even for the UTF-16 file.
    QCOMPARE(TestEnv::boxes().size(), 0);
    const QByteArray sent = imported(dialog);
    // Sizes are compared first, and the bytes with QVERIFY, so a failure does not print megabytes
    // of text.
    QCOMPARE(sent.size(), expected.size());
    QVERIFY(sent == expected);
}

// A file whose lines end at CR alone (as old spreadsheets write them) is
// shown and imported whole. Looking for the next LF from every row made
// 200,000 rows take hours, past the suite's time-out; read in linear time
// they take well under a second.
void tst_importDialog::carriageReturnsOnly()
{
    QByteArray file = "Name;Amount\r";
    QByteArray expected = "0\nName;Amount\n";
    for (int i = 0; i < 200000; ++i) {
        // Names and amounts repeat every 1000 rows ("R0;0" to "R999;999"), and each amount is
        // written with ".00" in the expected text.
        const QByteArray n = QByteArray::number(i % 1000);
        file += "R" + n + ";" + n + "\r";
        expected += "R" + n + ";" + n + ".00\n";
    }
    modalImport *dialog = open(file);
    // Only the first two preview rows are checked, which is enough to show the CR-only lines were
    // split.
    QCOMPARE(preview(dialog).section(" / ", 0, 1), QString("R0|0.00 / R1|1.00"));
    const QByteArray sent = imported(dialog);
    QCOMPARE(TestEnv::boxes().size(), 0);
    QCOMPARE(sent.size(), expected.size());
    QVERIFY(sent == expected);
}

void tst_importDialog::policy_data()
{
    QTest::addColumn<bool>("replace");
    QTest::addColumn<QByteArray>("first");
    QTest::newRow("skip, the default") << false << QByteArray("0\n");
    QTest::newRow("replace") << true << QByteArray("1\n");
}

void tst_importDialog::policy()
{
    QFETCH(bool, replace);
    // QPointer becomes null once the dialog is deleted, which the last check relies on.
    QPointer<modalImport> dialog = open("Name\nA\n");
    // Skip is checked at open, which is why "0\n" is the default first line.
    QVERIFY(dialog->findChild<QRadioButton *>("rbReplace_Skip")->isChecked());
    if (replace)
        dialog->findChild<QRadioButton *>("rbReplace_Yes")->click();
    QFETCH(QByteArray, first);
    QCOMPARE(imported(dialog), first + "Name\nA\n");
    // After Import the dialog is hidden and scheduled for deletion; flushing deferred deletes
    // makes the deletion happen here.
    QVERIFY(!dialog->isVisible());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!dialog);
}

// The dialog lets go of the file's text at the click; while the import
// runs it still shows the rows it showed.
void tst_importDialog::previewThroughImport()
{
    // Row B has a quoted name, a date "x" that is not read (0) and State "2" (1). The warning that
    // raises is answered by imported.
    QPointer<modalImport> dialog = open("Name;Amount;Born;State\nA;1;3/14/2012;Gamma\n\"B\";2.5;x;2\n");
    const QString shown = preview(dialog);
    QCOMPARE(shown, QString("A|1.00|3/14/2012|Gamma / B|2.50||2"));
    QString during;
    // The lambda runs during the Import emission, so it samples the preview while the import is
    // still being handled.
    connect(dialog, &modalImport::Import, this, [&] { during = preview(dialog); });
    QCOMPARE(imported(dialog), QByteArray("0\nName;Amount;Born;State\nA;1.00;" + jd.toUtf8() + ";2\nB;2.50;0;1\n"));
    QCOMPARE(during, shown);
}

void tst_importDialog::chosenFile_data()
{
    QTest::addColumn<QString>("path"); // empty: the user cancels
    QTest::addColumn<bool>("opened");
    QTest::addColumn<QString>("box");

    // A folder whose name ends in .csv, so a path that passes the filter but is no regular file.
    QDir().mkpath("files/folder.csv");
    QFile file("files/good.csv");
    file.open(QIODevice::WriteOnly);
    // A blank first line, then " Name ": the header is empty, so the file opens but names no
    // field.
    file.write("\n Name \nA\n");
    file.close();
    QTest::newRow("cancelled") << "" << false << "";
    // A missing file opens no dialog and raises no box.
    QTest::newRow("no such file") << QDir().absoluteFilePath("files/none.csv") << false << "";
    QTest::newRow("not readable") << QDir().absoluteFilePath("files/folder.csv") << false
                                  << "Unable to open file " + QDir().absoluteFilePath("files/folder.csv")
                                         + "<br/>Only a regular file can be imported, not a pipe, a device or a folder.";
    QTest::newRow("a file") << QDir().absoluteFilePath("files/good.csv") << true << "";
}

void tst_importDialog::chosenFile()
{
    QFETCH(QString, path);
    QList<FileDialogSeam::Request> asked;
    // The handler records every request and answers with the row's path; an empty path acts as a
    // cancel.
    FileDialogSeam::setHandler([&](const FileDialogSeam::Request &r) {
        asked << r;
        return path;
    });
    // A known start folder, so the request's dir can be checked.
    w->setCurrentDir("/start");
    modalImport *dialog = modalImport::openChosenFile(w.get(), w.get(), w->objectById(1));
    QCOMPARE(asked.size(), 1);
    QCOMPARE(asked.first().mode, FileDialogSeam::OpenFile);
    QCOMPARE(asked.first().caption, QString("Choose CSV file"));
    QCOMPARE(asked.first().dir, QString("/start"));
    QCOMPARE(asked.first().filter, QString("CSV (*.csv)"));
    // The current folder moves to the chosen file's folder even when the file is missing or
    // unreadable, and stays put on cancel.
    QCOMPARE(w->currentDir(), path.isEmpty() ? QString("/start") : QFileInfo(path).absolutePath());
    QFETCH(bool, opened);
    QCOMPARE(dialog != nullptr, opened);
    QFETCH(QString, box);
    QCOMPARE(TestEnv::boxes().size(), box.isEmpty() ? 0 : 1);
    if (!box.isEmpty())
        QCOMPARE(TestEnv::boxes().first().text, box);
    if (!dialog)
        return;
    QVERIFY(dialog->isVisible());
    QCOMPARE(dialog->parent(), w.get());
    QCOMPARE(dialog->windowModality(), Qt::WindowModal);
    QCOMPARE(dialog->windowTitle(), QString("Data import"));
    QCOMPARE(header(dialog), QString(""));
    // A blank first line is a header of no field.
    QCOMPARE(dialog->findChild<QLabel *>("label_NoField")->text(), noFieldText("none"));
    QVERIFY(!dialog->findChild<QPushButton *>("ctrl_Ok")->isEnabled());
    // Cancel hides the dialog without any import.
    dialog->findChild<QPushButton *>("ctrl_Cancel")->click();
    QVERIFY(!dialog->isVisible());
}

void tst_importDialog::blankRows_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QString>("preview");
    QTest::addColumn<int>("blank");
    QTest::addColumn<QString>("text");
    // A record of empty cells such as ";" is a blank row: three here, wherever they fall.
    QTest::newRow("empty cells") << QByteArray("Name;Amount\n;\nA;1\n;\nB;2\n;\n") << "A|1.00 / B|2.00" << 3
                                 << "Name;Amount\nA;1.00\nB;2.00\n";
    QTest::newRow("quoted empty cells") << QByteArray("Name;Amount\n\"\";\"\"\nA;1\n") << "A|1.00" << 1
                                        << "Name;Amount\nA;1.00\n";
    QTest::newRow("one column: empty lines") << QByteArray("Name\nA\n\nB\n\n") << "A / B" << 2 << "Name\nA\nB\n";
    QTest::newRow("one column, CR LF") << QByteArray("Name\r\n\r\nA\r\n") << "A" << 1 << "Name\nA\n";
    // The final CR LF only ends the last line, so the extra CR LF before it makes one blank row,
    // not two.
    QTest::newRow("a bank's export: CR LF CR LF at the end")
        << QByteArray("Name;Amount\r\nA;1\r\nB;2\r\n\r\n") << "A|1.00 / B|2.00" << 1 << "Name;Amount\nA;1.00\nB;2.00\n";
    QTest::newRow("two empty lines at the end")
        << QByteArray("Name;Amount;Born\nA;1;\nB;2;\n\n\n") << "A|1.00| / B|2.00|" << 2
        << "Name;Amount;Born\nA;1.00;0\nB;2.00;0\n";
    // "A;1\r\r;\r" holds an empty line and a ";" record, two blank rows in all.
    QTest::newRow("empty lines of CR alone, between rows")
        << QByteArray("Name;Amount\rA;1\r\r;\rB;2\r") << "A|1.00 / B|2.00" << 2 << "Name;Amount\nA;1.00\nB;2.00\n";
    // "x" fills the unimported column, so the row is not blank, though its imported Name cell is
    // empty and the text carries an empty line.
    QTest::newRow("a cell of no field is a cell") << QByteArray("Nope;Name\nx;\n") << "|" << 0 << "Name\n\n";
    QTest::newRow("none") << QByteArray("Name\nA\n") << "A" << 0 << "Name\nA\n";
}

// A spreadsheet's blank rows are left out, and the dialog says how many.
void tst_importDialog::blankRows()
{
    QFETCH(QByteArray, file);
    modalImport *dialog = open(file);
    QFETCH(QString, preview);
    QCOMPARE(this->preview(dialog), preview);
    QFETCH(int, blank);
    const QLabel *leftOut = dialog->findChild<QLabel *>("label_LeftOut");
    QCOMPARE(leftOut->isVisibleTo(dialog), blank > 0);
    if (blank > 0)
        QCOMPARE(leftOut->text(), QString("Blank rows left out: %1").arg(blank));
    QCOMPARE(TestEnv::boxes().size(), 0);
    QFETCH(QString, text);
    QCOMPARE(QString::fromUtf8(imported(dialog)), "0\n" + text);
}

static QString day(int y, int m, int d)
{
    // Julian day of a date, for expected import texts.
    return QString::number(QDate(y, m, d).toJulianDay());
}

void tst_importDialog::unreadCells_data()
{
    QTest::addColumn<QLocale>("locale");
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QString>("box"); // empty: none
    QTest::addColumn<QString>("text");
    const QLocale us(QLocale::English, QLocale::UnitedStates);
    const QLocale de(QLocale::German, QLocale::Germany);
    // Start and end of the box about unread cells; the per-column lines go between them, joined by
    // "<br/>".
    const QString head = "Some cells of the file could not be read:<br/>";
    const QString tail = "<br/>Import anyway stores a number that could not be read as 0, a date as no date and a "
                         "switch as no variant.";
    const QString line = "<b>%1</b>: cells that could not be read: %2; the first in line %3: \"%4\". "
                         "Expected: %5.";
    // Fills the per-column line: field name, number of unread cells, line of the first, that cell
    // and what was expected.
    auto column = [&](const QString &name, int count, int at, const QString &cell, const QString &expected) {
        return line.arg(name, QString::number(count), QString::number(at), cell, expected);
    };
    // The note about two-digit years, which is shown even when every cell was read. "read" is the
    // full date in the locale's short format.
    auto years = [](int count, int at, const QString &cell, const QString &read) {
        return "Dates with a two-digit year are read as 1930–2029: the century is not in the file.<br/>"
               + QString("<b>Born</b>: dates with a two-digit year: %1; the first in line %2: \"%3\", read as %4.")
                     .arg(QString::number(count), QString::number(at), cell, read)
               + "<br/>To keep the century, give the dates a format with a four-digit year in the spreadsheet and save "
                 "the file again.";
    };

    QTest::newRow("German: a thousand grouped is not 1.234")
        << de << QByteArray("Amount\n1.234\n1234,5\n1234.5\n-1.234.567\n")
        << (head + column("Amount", 2, 2, "1.234", "a number such as 1234.5 or 1234,5") + tail)
        << "Amount\n0.00\n1234.50\n1234.50\n0.00\n";
    QTest::newRow("American: grouped, currency, percent")
        << us << QByteArray("Amount\n7\n1,234.50\n\xE2\x82\xAC 1.234,50\n12,50 %\n")
        << (head + column("Amount", 3, 3, "1,234.50", "a number such as 1234.5") + tail)
        << "Amount\n7.00\n0.00\n0.00\n0.00\n";
    // Years 00 to 29 are read as 2000 to 2029 and 30 to 99 as 1900 to 1999: 12/31/29 gives 2029
    // and 1/1/30 gives 1930. Four cells are counted. The box holds only the year note, since every
    // cell was read.
    QTest::newRow("American: two-digit years")
        << us << QByteArray("Born\n03/05/26\n3/5/26\n12/31/29\n1/1/30\n3/14/2012\n") << years(4, 2, "03/05/26", "3/5/2026")
        << "Born\n" + day(2026, 3, 5) + "\n" + day(2026, 3, 5) + "\n" + day(2029, 12, 31) + "\n" + day(1930, 1, 1)
               + "\n" + jd + "\n";
    QTest::newRow("German: two-digit years")
        << de << QByteArray("Born\n05.03.26\n14.03.2012\n") << years(1, 2, "05.03.26", "05.03.2026")
        << "Born\n" + day(2026, 3, 5) + "\n" + jd + "\n";
    QTest::newRow("American: the centuries a spreadsheet's short format loses")
        << us << QByteArray("Name;Born\nA;3/14/2012\nB;01/01/20\nC;12/31/99\nD;\n")
        << years(2, 3, "01/01/20", "1/1/2020") << "Name;Born\nA;" + jd + "\nB;" + day(2020, 1, 1) + "\nC;" + day(1999, 12, 31)
               + "\nD;0\n";
    QTest::newRow("German: the centuries a spreadsheet's short format loses")
        << de << QByteArray("Born;Name\n01.01.20;A\n31.12.99;B\n")
        << years(2, 2, "01.01.20", "01.01.2020") << "Born;Name\n" + day(2020, 1, 1) + ";A\n" + day(1999, 12, 31) + ";B\n";
    QTest::newRow("dates in no display format")
        << us << QByteArray("Name;Born\nA;2026-03-05\nB;\nC;31.12.1999\n")
        << (head + column("Born", 2, 2, "2026-03-05", "a date such as 12/31/1999") + tail)
        << "Name;Born\nA;0\nB;0\nC;0\n";
    // "Beta" and "5" name no variant and are counted. "1" and "-1" are read, as index 1 and as no
    // variant.
    QTest::newRow("switch texts of no variant")
        << us << QByteArray("Name;State\nA;Beta\nB;Gamma\nC;1\nD;-1\nE;5\n")
        << (head + column("State", 2, 2, "Beta", "one of the variants \"Alpha\", \"2\", \"Gamma\"") + tail)
        << "Name;State\nA;-1\nB;2\nC;1\nD;-1\nE;-1\n";
    QTest::newRow("two columns, a name of no field, lines after a blank row")
        << us << QByteArray("Name;Amount;Nope;Born\n;;;\nA;x;1;\nB;2;;y<b>\n")
        << (head + column("Amount", 1, 3, "x", "a number such as 1234.5") + "<br/>"
             + column("Born", 1, 4, "y&lt;b&gt;", "a date such as 12/31/1999") + tail
             + "<br/><br/>Header names that match no field (their columns are not imported): \"Nope\"")
        << "Name;Amount;Born\nA;0.00;0\nB;2.00;0\n";
    // Only the unmatched name is told, without the unread-cells start and end.
    QTest::newRow("only a name of no field")
        << us << QByteArray("Name;Amoutn\nA;1\n")
        << ("Header names that match no field (their columns are not imported): \"Amoutn\"") << "Name\nA\n";
    // Leading or trailing spaces and a plus sign still leave "1.234" read as grouped, four cells
    // in all. "0.120" is read as 0.12 and not counted.
    QTest::newRow("German: spaces and a plus sign do not hide the grouping")
        << de << QByteArray("Amount\n 1.234\n1.234 \n+1.234\n-1.234\n0.120\n")
        << (head + column("Amount", 4, 2, " 1.234", "a number such as 1234.5 or 1234,5") + tail)
        << "Amount\n0.00\n0.00\n0.00\n0.00\n0.12\n";
    // 29.02.00 is a valid date in 2000; 29.02.01 is no date, is counted as unread and gives 0. The
    // unread part comes before the year note, with a blank line between them.
    QTest::newRow("German: 29 February 2000 with a two-digit year")
        << de << QByteArray("Born\n29.02.00\n29.02.01\n")
        << (head + column("Born", 1, 3, "29.02.01", "a date such as 31.12.1999") + tail + "<br/><br/>"
            + years(1, 2, "29.02.00", "29.02.2000"))
        << "Born\n" + day(2000, 2, 29) + "\n0\n";
    // The exact name "Amount" takes the field, and "Amount " with its space is listed as matching
    // none.
    QTest::newRow("an exact name beats a trimmed one")
        << us << QByteArray("Amount ;Amount\n1;2\n")
        << ("Header names that match no field (their columns are not imported): \"Amount \"") << "Amount\n2.00\n";
    // The first "Name" column takes the field; the second is listed as matching none and its cells
    // are dropped.
    QTest::newRow("a field named twice: the first column")
        << us << QByteArray("Name;Name\nA;B\n")
        << ("Header names that match no field (their columns are not imported): \"Name\"") << "Name\nA\n";
    // An empty name raises no box and adds no column to the text.
    QTest::newRow("an empty name is no column") << us << QByteArray("Name;Amount;\nA;1;\n") << ""
                                                << "Name;Amount\nA;1.00\n";
    QTest::newRow("a name of no field with an ampersand")
        << us << QByteArray("Name;R&D\nA;1\n")
        << ("Header names that match no field (their columns are not imported): \"R&amp;D\"") << "Name\nA\n";
    // The last cell is sent as far as the file goes, with its doubled quote undone.
    QTest::newRow("a file cut off inside its last quoted cell")
        << us << QByteArray("Amount;Name\n1;\"A\"\n2;\"Say \"\"hi")
        << "A quote opened in line 3 is not closed before the end of the file: the file may be cut off, its last cell "
           "incomplete."
        << "Amount;Name\n1.00;A\n2.00;Say \"hi\n";
    QTest::newRow("a quote never closed in an earlier line")
        << us << QByteArray("Name\n\"A\nB\n")
        << "A quote opened in line 2 is not closed before the end of the file: the file may be cut off, its last cell "
           "incomplete."
        << "Name\n\"A\nB\n";
    const QString lineBreak = "A quoted cell that begins in line %1 holds a line break: the import reads each of its "
                              "lines as a record of its own.";
    QTest::newRow("cut off inside its last quoted cell, a stray quote before")
        << us << QByteArray("Name;Town\nA;\"Kyiv\nB;\"cut")
        << "A quote opened in line 3 is not closed before the end of the file: the file may be cut off, its last cell "
           "incomplete.<br/><br/>"
               + lineBreak.arg(2)
        << "Name;Town\nA;\"Kyiv\nB;cut\n";
    // The cell's lines and its quotes go into the text as written, with its CR LF turned into LF.
    QTest::newRow("a quoted cell holding a line break, one column")
        << us << QByteArray("Name\nA\n\"two\r\nlines\"\nC\n") << lineBreak.arg(3) << "Name\nA\n\"two\nlines\"\nC\n";
    QTest::newRow("a quoted cell holding a line break, as many cells on each line")
        << us << QByteArray("Name;Town\nA;\"x\ny\";z\n") << lineBreak.arg(2) << "Name;Town\nA;\"x\ny\";z\n";
    // A quoted cell opening with a doubled quote raises no box: """" gives one quote and """open"
    // gives "open.
    QTest::newRow("values opening with a quote, as the export writes them")
        << us << QByteArray("Name\n\"\"\"\"\n\"\"\"open\"") << "" << "Name\n\"\n\"open\n";
    QTest::newRow("quotes closed, doubled and inside a cell")
        << us << QByteArray("Name;Town\n\"A\"\"b\";\"x\"\n\"\";c\"d\n\"\"\"\";\"y\"") << ""
        << "Name;Town\nA\"b;x\n;c\"d\n\";y\n";
    const QByteArray cyrillic = QTextCodec::codecForName("windows-1251")->fromUnicode("Київ");
    QTest::newRow("windows-1251 read as UTF-8")
        << us << "Name;Town\nA;x\n" + cyrillic + ";y\n"
        << "The file is not valid UTF-8, the encoding chosen: line 3 holds bytes that UTF-8 cannot read, stored as "
           "\"\uFFFD\". Choose the file's encoding in the list of encodings."
        << "Name;Town\nA;x\n\uFFFD\uFFFD\uFFFD\uFFFD;y\n";
    // Empty cells are not unread: Amount gives 0.00, Born 0 and State -1, with no box.
    QTest::newRow("empty cells are empty values")
        << us << QByteArray("Name;Amount;Born;State\nA;;;\n") << "" << "Name;Amount;Born;State\nA;0.00;0;-1\n";
}

// Cells that do not convert are told, column by column, before the import;
// "Import anyway" sends what the import sent before.
void tst_importDialog::unreadCells()
{
    QFETCH(QLocale, locale);
    QFETCH(QByteArray, file);
    // The locale stays in force from open through the click and is set back only after imported
    // returns.
    QLocale::setDefault(locale);
    modalImport *dialog = open(file);
    QString told;
    const QString sent = QString::fromUtf8(imported(dialog, &told));
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    QFETCH(QString, box);
    // Rich text even when it holds no tag of its own.
    QCOMPARE(told, box.isEmpty() ? box : "<qt>" + box + "</qt>");
    QCOMPARE(TestEnv::boxes().size(), box.isEmpty() ? 0 : 1);
    if (!box.isEmpty()) {
        const MessageSeam::Box &shown = TestEnv::boxes().first();
        // Both the default and the escape button are "Go back", so Enter or Escape alone never
        // imports.
        QVERIFY(Qt::mightBeRichText(shown.text));
        QCOMPARE(shown.kind, MessageSeam::Warning);
        QCOMPARE(shown.title, QString("Data import"));
        QCOMPARE(shown.buttons, QStringList({"Import anyway", "Go back"}));
        QCOMPARE(shown.defaultButton, 1);
        QCOMPARE(shown.escapeButton, 1);
        QCOMPARE(shown.parent, dialog);
    }
    QFETCH(QString, text);
    QCOMPARE(sent, "0\n" + text);
}

// "Go back" sends nothing and leaves the dialog as it was; a second click
// asks again.
void tst_importDialog::goBack()
{
    QPointer<modalImport> dialog = open("Name;Amount\nA;x\nB;2\n");
    dialog->findChild<QRadioButton *>("rbReplace_Yes")->click();
    const QString shown = preview(dialog);
    QSignalSpy spy(dialog, &modalImport::Import);
    // Index 1 is "Go back".
    TestEnv::answerNext(1);
    dialog->findChild<QPushButton *>("ctrl_Ok")->click();
    QCOMPARE(TestEnv::boxes().size(), 1);
    QCOMPARE(spy.size(), 0);
    // Flushing deferred deletes shows that Go back did not schedule the dialog for deletion.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(dialog);
    QVERIFY(dialog->isVisible());
    QCOMPARE(preview(dialog), shown);
    QVERIFY(dialog->findChild<QPushButton *>("ctrl_Ok")->isEnabled());
    // The replace choice made before the box survives it.
    QVERIFY(dialog->findChild<QRadioButton *>("rbReplace_Yes")->isChecked());
    // A second click raises the same box again; answered with "Import anyway", it sends with the
    // replace line "1\n".
    QCOMPARE(imported(dialog), QByteArray("1\nName;Amount\nA;0.00\nB;2.00\n"));
    QCOMPARE(TestEnv::boxes().size(), 2);
    QCOMPARE(TestEnv::boxes().at(1).text, TestEnv::boxes().at(0).text);
}

void tst_importDialog::noFieldMatches_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QString>("header");
    QTest::addColumn<QString>("told");
    QTest::newRow("a typo in every column") << QByteArray("Nmae;Amonut\nA;1\n") << "Nmae|Amonut"
                                             << noFieldText("\"Nmae\", \"Amonut\"");
    // Names are HTML-escaped in the label, and the empty third name is left out of the names read,
    // though the header shows an empty column.
    QTest::newRow("a file for another object") << QByteArray("Title;<Price>;\nX;1;\n") << "Title|<Price>|"
                                                << noFieldText("\"Title\", \"&lt;Price&gt;\"");
    QTest::newRow("a label only") << QByteArray("Note\nx\n") << "Note" << noFieldText("\"Note\"");
    // An empty file reads as a header of no names, "none".
    QTest::newRow("an empty file") << QByteArray() << "" << noFieldText("none");
    QTest::newRow("a PNG picture")
        << QByteArray("\x89PNG\r\n\x1a\n\0\0\0\rIHDR\0\0\0\x10", 20) << "\uFFFDPNG"
        << noFieldText("\"\uFFFDPNG\"", "<br/><br/>The file is not valid UTF-8, the encoding chosen: line 1 holds bytes "
                                      "that UTF-8 cannot read, stored as \"\uFFFD\". Choose the file's encoding in the "
                                      "list of encodings.");
}

// A header that names no field the import can fill is told in the dialog as
// it is read, with the names read and those that would match; Import stays
// disabled. A reading in another encoding says it anew.
void tst_importDialog::noFieldMatches()
{
    QFETCH(QByteArray, file);
    modalImport *dialog = open(file);
    QFETCH(QString, header);
    QCOMPARE(this->header(dialog), header);
    QCOMPARE(preview(dialog), QString());
    QVERIFY(!dialog->findChild<QPushButton *>("ctrl_Ok")->isEnabled());
    QCOMPARE(TestEnv::boxes().size(), 0);
    const QLabel *label = dialog->findChild<QLabel *>("label_NoField");
    QVERIFY(label->isVisibleTo(dialog));
    // Rich text, so the escaped names and tags in the label are rendered.
    QCOMPARE(label->textFormat(), Qt::RichText);
    QFETCH(QString, told);
    QCOMPARE(label->text(), told);
    QComboBox *box = dialog->findChild<QComboBox *>("boxEncoding");
    box->addItem("no-such-codec");
    // An unknown codec gives no reading, so the label is hidden.
    box->setCurrentText("no-such-codec");
    QVERIFY(!label->isVisibleTo(dialog)); // no reading shown
    box->setCurrentText("ISO-8859-1");
    QVERIFY(label->isVisibleTo(dialog));
    // Read as ISO-8859-1, the same header is again told as matching no field, without the UTF-8
    // note.
    QVERIFY(!label->text().contains("UTF-8")); // a single-byte encoding reads any bytes
    delete dialog;
}

// An empty link cell names no record, though a record with an empty name is
// stored: a new record gets no link, a replaced one keeps its own.
void tst_importDialog::emptyLinkCell()
{
    QSqlQuery q(*w->database());
    // Clears tables t1 and t2, then sets up a t2 record whose f1 is empty and t1 row "Ann" whose
    // f5 refers to t2 record 2.
    QVERIFY(q.exec("DELETE FROM t1"));
    QVERIFY(q.exec("DELETE FROM t2"));
    QVERIFY(q.exec("INSERT INTO t2 (f0, f1) VALUES (1, ''), (2, 'Київ')"));
    QVERIFY(q.exec("INSERT INTO t1 (f0, f1, f5) VALUES (1, 'Ann', 2)"));
    modalImport *dialog = open("Name;Town\nAnn;\nNew;\n");
    dialog->findChild<QRadioButton *>("rbReplace_Yes")->click();
    // Empty link cells are passed through unchanged; what they mean is decided when the request
    // runs.
    const QByteArray text = imported(dialog);
    QCOMPARE(text, QByteArray("1\nName;Town\nAnn;\nNew;\n"));
    // The text is framed again as the dialog's request for object 1 and run directly against the
    // window's database.
    processRequest(w.get(), rcImport, "1|;" + text);
    QCOMPARE(TestEnv::boxes().size(), 0);
    // Ann keeps link 2 under replace and New gets no link, though the t2 record with an empty f1
    // exists. The t2 check shows no record was added.
    QCOMPARE(windowFixture::queryRows(w.get(), "SELECT f1, f5 FROM t1 ORDER BY f0", "NULL"),
             QStringList({"Ann|2", "New|NULL"}));
    QCOMPARE(windowFixture::queryRows(w.get(), "SELECT f0, f1 FROM t2 ORDER BY f0"), QStringList({"1|", "2|Київ"}));
}

// A link to an object whose main field is a number or a date: its cells
// are read by the rules of such a field, by the dialog (which counts those
// that do not convert) and by the data core (which finds or makes the
// record): the grouping, and the two-digit year.
void tst_importDialog::linkToNumberOrDate()
{
    // Lot, Day and Order are given ids 3, 4 and 5. Order's two link fields point to Lot's number
    // field (two decimals) and Day's date field.
    omObject lot(3, "Lot", 2);
    lot.detailTabs.insert(0, "Detail");
    auto *number = static_cast<omNumberField *>(createField(ftNumber, 1, "Number", true, 0));
    number->decimals = 2;
    lot.fields << omFieldPtr(number);
    omObject day(4, "Day", 2);
    day.detailTabs.insert(0, "Detail");
    day.fields << omFieldPtr(createField(ftDate, 1, "When", true, 0));
    omObject order(5, "Order", 4);
    order.detailTabs.insert(0, "Detail");
    order.fields << omFieldPtr(createField(ftString, 1, "Name", true, 0));
    auto *toLot = static_cast<omObjLinkField *>(createField(ftObject, 2, "Lot", true, 0));
    toLot->sourceObjectId = 3;
    order.fields << omFieldPtr(toLot);
    auto *toDay = static_cast<omObjLinkField *>(createField(ftObject, 3, "Day", true, 0));
    toDay->sourceObjectId = 4;
    order.fields << omFieldPtr(toDay);
    w->structurePage()->saveObj(lot);
    w->structurePage()->saveObj(day);
    w->structurePage()->saveObj(order);

    // The German locale stays set through the dialog and through processRequest, so both read
    // cells by German rules.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    auto *dialog = new modalImport(w.get(), w.get(), w->objectById(5));
    dialog->show();
    // An empty first argument: the header comes from the content alone.
    dialog->setData("", "Name;Lot;Day\nA;1.234;05.03.26\nB;x;nope\nC;1234,5;29.02.00\nD;;\n");
    QString told;
    const QByteArray text = imported(dialog, &told, 5);
    // Link cells are sent as written, even those the dialog counted as unread; converting them is
    // left to the data core.
    QCOMPARE(QString::fromUtf8(text), QString("0\nName;Lot;Day\nA;1.234;05.03.26\nB;x;nope\nC;1234,5;29.02.00\nD;;\n"));
    const QString line = "<b>%1</b>: cells that could not be read: %2; the first in line %3: \"%4\". Expected: %5.";
    QCOMPARE(told, "<qt>Some cells of the file could not be read:<br/>"
                       + line.arg("Lot", "2", "2", "1.234", "a number such as 1234.5 or 1234,5") + "<br/>"
                       + line.arg("Day", "1", "3", "nope", "a date such as 31.12.1999")
                       + "<br/>Import anyway stores a number that could not be read as 0, a date as no date and a "
                         "switch as no variant.<br/><br/>Dates with a two-digit year are read as 1930–2029: the "
                         "century is not in the file.<br/><b>Day</b>: dates with a two-digit year: 2; the first in line "
                         "2: \"05.03.26\", read as 05.03.2026.<br/>To keep the century, give the dates a format with a "
                         "four-digit year in the spreadsheet and save the file again.</qt>");
    // Only boxes raised by the request are counted after this.
    TestEnv::clearBoxes();
    processRequest(w.get(), rcImport, "5|;" + text);
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    QCOMPARE(TestEnv::boxes().size(), 0);
    // What did not convert is stored as it came (a number column's
    // affinity makes "1.234" a number still); the rest as the numbers and
    // dates the cells show.
    QCOMPARE(windowFixture::queryRows(w.get(), "SELECT typeof(f1), f1 FROM t3 ORDER BY f0"),
             QStringList({"real|1.234", "text|x", "real|1234.5"}));
    // The Day records store the Julian days of 5 March 2026 and 29 February 2000, and "nope" as it
    // came.
    QCOMPARE(windowFixture::queryRows(w.get(), "SELECT f1 FROM t4 ORDER BY f0"),
             QStringList({QString::number(QDate(2026, 3, 5).toJulianDay()), "nope",
                          QString::number(QDate(2000, 2, 29).toJulianDay())}));
    // Each of A, B and C gets a new Lot and Day record, 1 to 3 in order. D's empty cells link to
    // nothing.
    QCOMPARE(windowFixture::queryRows(w.get(), "SELECT f1, f2, f3 FROM t5 ORDER BY f0", "NULL"),
             QStringList({"A|1|1", "B|2|2", "C|3|3", "D|NULL|NULL"}));
}

VESK_TEST_MAIN(tst_importDialog)
#include "tst_importDialog.moc"

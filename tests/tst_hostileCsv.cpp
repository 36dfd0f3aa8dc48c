#include "FileDialogSeam.h"
#include "MainWindow.h"
#include "TestEnv.h"
#include "areaList.h"
#include "csvObjects.h"
#include "formSdi.h"
#include "modalImport.h"

#include <QPushButton>
#include <QSqlQuery>
#include <QTableView>
#include <QToolButton>

// Hostile CSV files through the real browse form, import dialog and data
// core: either every row the preview shows is stored, or nothing is stored
// and a box names the line that stopped the reading.
class tst_hostileCsv : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void hostileFile_data();
    void hostileFile();

private:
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

    const QString replacement(QChar::ReplacementCharacter);
    QTest::newRow("NUL in a cell") << QByteArray("Name;Amount\nA;1\nB\0b;2\nC;3\n", 23) << QStringList() << 3;
    QTest::newRow("NUL in the header") << QByteArray("Na\0me;Amount\nA;1\n", 18) << QStringList() << 1;
    QTest::newRow("NUL in a column not imported")
        << QByteArray("Name;Nope\nA;x\0y\n", 16) << QStringList() << 2;
    QTest::newRow("CR only") << QByteArray("Name;Amount\rA;1\rB;2\r") << QStringList{"A", "B"} << -1;
    QTest::newRow("CR LF") << QByteArray("Name;Amount\r\nA;1\r\nB;2\r\n") << QStringList{"A", "B"} << -1;
    QTest::newRow("CR, LF and CR LF mixed")
        << QByteArray("Name;Amount\r\nA;1\rB;2\nC;3") << QStringList{"A", "B", "C"} << -1;
    QTest::newRow("byte-order mark") << QByteArray("\xEF\xBB\xBFName;Amount\nA;1\n") << QStringList{"A"} << -1;
    QTest::newRow("invalid UTF-8")
        << QByteArray("Name;Amount\nA\xff;1\n\xc3;2\n")
        << QStringList{"A" + replacement, replacement} << -1;
    QTest::newRow("a line with too many cells")
        << QByteArray("Name;Amount\nA;1\nB;2;3\nC;4\n") << QStringList() << 3;
    QTest::newRow("binary garbage") << "Name;Amount\n" + garbage(4000, true) << QStringList() << 0;
    QTest::newRow("binary garbage without NUL") << "Name;Amount\n" + garbage(4000, false) << QStringList() << 0;
}

void tst_hostileCsv::hostileFile()
{
    QFETCH(QByteArray, file);
    QFETCH(QStringList, stored);
    QFETCH(int, line);
    TestEnv::clearBoxes();
    QSqlQuery q(*w->database());
    QVERIFY(q.exec("DELETE FROM t1"));

    QFile out("hostile.csv");
    QVERIFY(out.open(QIODevice::WriteOnly));
    out.write(file);
    out.close();
    const QString path = QFileInfo(out).absoluteFilePath();
    FileDialogSeam::setHandler([path](const FileDialogSeam::Request &) { return path; });
    formSdi *form = w->browseForm(1);
    form->list->findChild<QToolButton *>("btn_Import")->click();
    QPointer<modalImport> dialog = form->findChild<modalImport *>();
    QVERIFY(dialog);

    const QAbstractItemModel *model = dialog->findChild<QTableView *>("tablePreview")->model();
    QStringList previewed;
    for (int r = 0; r < model->rowCount(); ++r)
        previewed << model->index(r, 0).data().toString();
    QPushButton *ok = dialog->findChild<QPushButton *>("ctrl_Ok");
    const bool importable = ok->isEnabled();
    QCOMPARE(importable, line < 0);
    if (importable) {
        ok->click();
        QCOMPARE(TestEnv::boxes().size(), 0);
    } else {
        QCOMPARE(TestEnv::boxes().size(), 1);
        const QString text = TestEnv::boxes().first().text;
        QVERIFY2(text.contains(line > 0 ? QString("in&nbsp;line&nbsp;%1 - ").arg(line) : QString("in&nbsp;line&nbsp;")),
                 qPrintable(text));
        // The line is shown as text: nothing of it ends the message early.
        QVERIFY(!text.contains(QChar(0)));
        delete dialog;
    }
    QStringList names;
    QVERIFY(q.exec("SELECT f1 FROM t1 ORDER BY f0"));
    while (q.next())
        names << q.value(0).toString();
    if (importable)
        QCOMPARE(names, previewed);
    QCOMPARE(names, stored);
}

VESK_TEST_MAIN(tst_hostileCsv)
#include "tst_hostileCsv.moc"

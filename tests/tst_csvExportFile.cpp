#include "FileDialogSeam.h"
#include "MainWindow.h"
#include "TestEnv.h"
#include "csvExportFile.h"
#include "csvObjects.h"
#include "displayHelpers.h"
#include "sdiObjects.h"

#include <QDate>
#include <QDir>
#include <QSqlQuery>
#include <QTextCodec>
#include <csignal>
#include <sys/resource.h>

// Stands in for a browse form: sends the export request and saves the answer.
class ExportingForm : public QObject
{
    Q_OBJECT
public:
    ExportingForm(MainWindow *w, const QList<const omField *> &fields) : w(w), fields(fields)
    {
        setObjectName("formSdi_1");
        connect(this, &ExportingForm::RequestData, w, &MainWindow::sendRequest);
    }
    MainWindow *w;
    QList<const omField *> fields;
Q_SIGNALS:
    void RequestData(RCode code, const QByteArray &payload);
public Q_SLOTS:
    void HandleAnswer(int code, const QByteArray &answer)
    {
        if (code == rcExportCsv)
            csvExportFile::saveAnswer(w, nullptr, w->objectById(1), fields, answer);
    }
};

// The export file over a real main window: its bytes in two encodings, the
// refusals (a shown text holding ";", a character the encoding cannot
// hold), the save dialog, and a failed write that leaves the old file.
class tst_csvExportFile : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void bytes_data();
    void bytes();
    void refused_data();
    void refused();
    void saved_data();
    void saved();
    void failedWriteKeepsOldFile();
    void throughTheRequest_data();
    void throughTheRequest();

private:
    QList<const omField *> fields(int objectId);
    QString readFile(const QString &path, const char *codec = "UTF-8");

    std::unique_ptr<MainWindow> w;
    QList<FileDialogSeam::Request> asked;
    QString answerPath;
};

static const QString jd = QString::number(QDate(2012, 3, 14).toJulianDay());
static const QString notExported = " - data will not be exported<br/>";

void tst_csvExportFile::initTestCase()
{
    w = csvObjects::window();
    // "Stage": a main field whose variant holds ";", and "Task" linking to it.
    omObject stage(3, "Stage", 2);
    stage.detailTabs.insert(0, "Detail");
    auto *phase = static_cast<omRadioField *>(createField(ftSwitch, 1, "Phase", true, 0));
    phase->variants = QStringList{"plan", "do;check"};
    stage.fields << omFieldPtr(phase);
    w->structurePage()->saveObj(stage);
    omObject task(4, "Task", 3);
    task.detailTabs.insert(0, "Detail");
    task.fields << omFieldPtr(createField(ftString, 1, "Title", true, 0));
    auto *link = static_cast<omObjLinkField *>(createField(ftObject, 2, "Stage", true, 0));
    link->sourceObjectId = 3;
    task.fields << omFieldPtr(link);
    w->structurePage()->saveObj(task);
    QDir().mkpath("out");
}

void tst_csvExportFile::cleanupTestCase()
{
    w.reset();
    QDir::setCurrent("..");
}

void tst_csvExportFile::init()
{
    TestEnv::clearBoxes();
    asked.clear();
    answerPath = QDir().absoluteFilePath("out/export.csv");
    QFile::remove(answerPath);
    FileDialogSeam::setHandler([this](const FileDialogSeam::Request &r) {
        asked << r;
        return answerPath;
    });
    w->settings().exportEncoding = "UTF-8";
}

QList<const omField *> tst_csvExportFile::fields(int objectId)
{
    QList<const omField *> out;
    for (const omFieldPtr &f : w->objectById(objectId)->fields)
        if (f->type != ftLabel)
            out << f.get();
    return out;
}

QString tst_csvExportFile::readFile(const QString &path, const char *codec)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return "no file";
    return QTextCodec::codecForName(codec)->toUnicode(file.readAll());
}

void tst_csvExportFile::bytes_data()
{
    QTest::addColumn<QString>("encoding");
    QTest::addColumn<int>("object");
    QTest::addColumn<QString>("answer");
    QTest::addColumn<QString>("text"); // the file's text, in the encoding's bytes

    const QString rows = "Київ;0;" + jd + ";2;Львів\n;;;;\nB;1.5;0;-1;\nwrong;count\nC;2;x;0;Ї";
    const QString text =
        "Name;Amount;Born;State;Town\nКиїв;;3/14/2012;Gamma;Львів\n;;;;\nB;1.5;;;\nC;2;;Alpha;Ї\n";
    QTest::newRow("UTF-8") << "UTF-8" << 1 << rows << text;
    QTest::newRow("Windows-1251") << "Windows-1251" << 1 << rows << text;
    QTest::newRow("an unknown encoding writes the system's") << "no-such-codec" << 1 << rows << text;
    // Encoded a megabyte at a time: every line whole, nothing between the pieces.
    QString manyRows, manyLines = "Name;Amount;Born;State;Town\n";
    for (int i = 0; i < 60000; ++i) {
        manyRows += QStringLiteral("%1Київ %2;;;;Львів").arg(i ? "\n" : "").arg(i);
        manyLines += QStringLiteral("Київ %1;;;;Львів\n").arg(i);
    }
    QTest::newRow("Windows-1251, megabytes") << "Windows-1251" << 1 << manyRows << manyLines;
    QTest::newRow("no record") << "UTF-8" << 1 << "" << "Name;Amount;Born;State;Town\n";
    QTest::newRow("a record of one empty cell is kept") << "UTF-8" << 2 << "A\n\nB" << "Name\nA\n\nB\n";
    // Only a value that begins with a quote is quoted, so that it reads back whole: a lone
    // quote, or one opening a value, would read as a quote the file never closes.
    QTest::newRow("quotes") << "UTF-8" << 2 << "\"Ї\"\nsay \"hi\"\n\"" << "Name\n\"\"\"Ї\"\"\"\nsay \"hi\"\n\"\"\"\"\n";
    QTest::newRow("a quote opening a value") << "UTF-8" << 2 << "\"open\nx\n5\" pipe\n\"12\" x"
                                             << "Name\n\"\"\"open\"\nx\n5\" pipe\n\"\"\"12\"\" x\"\n";
}

void tst_csvExportFile::bytes()
{
    QFETCH(QString, encoding);
    QFETCH(int, object);
    QFETCH(QString, text);
    csvExportFile file(w.get(), fields(object), encoding);
    QFETCH(QString, answer);
    QVERIFY(file.build(answer.toUtf8()));
    QTextCodec *codec = QTextCodec::codecForName(encoding.toLatin1());
    const QByteArray expected = codec ? codec->fromUnicode(text) : text.toUtf8();
    if (encoding == "Windows-1251")
        QCOMPARE(expected.mid(28, 4), QByteArray("\xCA\xE8\xBF\xE2")); // Київ, one byte a letter
    QCOMPARE(file.bytes(), expected);
    QVERIFY(file.bytes().startsWith("Name")); // no byte-order mark
    QVERIFY(file.message().isEmpty());
}

void tst_csvExportFile::refused_data()
{
    QTest::addColumn<QString>("encoding");
    QTest::addColumn<int>("object");
    QTest::addColumn<QString>("answer");
    QTest::addColumn<QString>("message");

    const QString semicolon = "Illegal&nbsp;character&nbsp;(&nbsp;<b>;</b>&nbsp;)&nbsp;in&nbsp;line&nbsp;%1";
    QTest::newRow("a linked record's text holding ';'")
        << "UTF-8" << 4 << "one;0\ntwo;1"
        << semicolon.arg(2) + notExported + "<br/>Title: \"two\"<br/>Stage: \"do<b>;</b>check\"";
    QTest::newRow("a character Windows-1251 cannot hold")
        << "Windows-1251" << 1 << "A;1;0;0;\n<中>文;2;0;0;Київ"
        << "The encoding windows-1251 cannot hold the characters <b>中文</b> in line 3" + notExported
               + "<br/>&lt;中&gt;文;2;;Alpha;Київ";
    QTest::newRow("a field name Windows-1251 cannot hold") << "Windows-1251" << 2 << "Ω"
        << "The encoding windows-1251 cannot hold the characters <b>Ω</b> in line 2" + notExported + "<br/>Ω";
}

void tst_csvExportFile::refused()
{
    QFETCH(QString, encoding);
    QFETCH(int, object);
    csvExportFile file(w.get(), fields(object), encoding);
    QFETCH(QString, answer);
    QFETCH(QString, message);
    QVERIFY(!file.build(answer.toUtf8()));
    QCOMPARE(file.message(), message);
    QVERIFY(file.bytes().isEmpty());

    // Through the form's answer: the box, and neither dialog nor file.
    w->settings().exportEncoding = encoding;
    csvExportFile::saveAnswer(w.get(), w.get(), w->objectById(1), fields(object), answer.toUtf8());
    QCOMPARE(TestEnv::boxes().size(), 1);
    QCOMPARE(TestEnv::boxes().first().text, file.message());
    QCOMPARE(TestEnv::boxes().first().kind, MessageSeam::Critical);
    QVERIFY(asked.isEmpty());
    QVERIFY(!QFile::exists(answerPath));
}

void tst_csvExportFile::saved_data()
{
    QTest::addColumn<bool>("cancel");
    QTest::addColumn<bool>("existing");
    QTest::newRow("a new file") << false << false;
    QTest::newRow("an existing file replaced") << false << true;
    QTest::newRow("cancelled") << true << true;
}

void tst_csvExportFile::saved()
{
    QFETCH(bool, cancel);
    QFETCH(bool, existing);
    if (existing) {
        QFile old(answerPath);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("old content that is longer than the new one\n");
    }
    if (cancel)
        answerPath.clear();
    w->setCurrentDir("/somewhere");
    csvExportFile::saveAnswer(w.get(), w.get(), w->objectById(2), fields(2), "Київ");
    QCOMPARE(asked.size(), 1);
    QCOMPARE(asked.first().mode, FileDialogSeam::SaveFile);
    QCOMPARE(asked.first().parent, w.get());
    QCOMPARE(asked.first().caption, QString("Save file"));
    QCOMPARE(asked.first().dir, QString("/somewhere/Town.csv"));
    QCOMPARE(asked.first().filter, QString("CSV (*.csv)"));
    QVERIFY(TestEnv::boxes().isEmpty());
    const QString path = QDir().absoluteFilePath("out/export.csv");
    QCOMPARE(readFile(path), cancel ? "old content that is longer than the new one\n" : "Name\nКиїв\n");
    QCOMPARE(QDir("out").entryList(QDir::Files), QStringList{"export.csv"}); // no temporary file left
}

void tst_csvExportFile::failedWriteKeepsOldFile()
{
    {
        QFile old(answerPath);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("old\n");
    }
    csvExportFile file(w.get(), fields(2), "UTF-8");
    QVERIFY(file.build(QString(4096, QChar('x')).toUtf8()));
    // Files may grow to 100 bytes: the new file cannot be written whole.
    rlimit before;
    getrlimit(RLIMIT_FSIZE, &before);
    rlimit small = before;
    small.rlim_cur = 100;
    std::signal(SIGXFSZ, SIG_IGN);
    setrlimit(RLIMIT_FSIZE, &small);
    const bool saved = file.save(answerPath);
    setrlimit(RLIMIT_FSIZE, &before);
    QVERIFY(!saved);
    QVERIFY2(file.message().startsWith("Unable to save file " + answerPath + ":"), qPrintable(file.message()));
    QVERIFY(file.message().size() > QString("Unable to save file " + answerPath + ":").size());
    QVERIFY2(!file.message().endsWith("Unknown error"), qPrintable(file.message()));
    QCOMPARE(readFile(answerPath), QString("old\n"));
    QCOMPARE(QDir("out").entryList(QDir::Files), QStringList{"export.csv"});
}

void tst_csvExportFile::throughTheRequest_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("file"); // empty: refused
    QTest::newRow("written") << "Київ" << "Name;Amount;Born;State;Town\nКиїв;2.5;3/14/2012;Gamma;Львів\n";
    QTest::newRow("a stored value holding ';'") << "a;b" << "";
}

void tst_csvExportFile::throughTheRequest()
{
    QFETCH(QString, name);
    QFETCH(QString, file);
    QSqlQuery q(*w->database());
    QVERIFY(q.exec("DELETE FROM t1") && q.exec("DELETE FROM t2"));
    QVERIFY(q.exec("INSERT INTO t2 (f0, f1) VALUES (1, 'Львів')"));
    QVERIFY(q.prepare("INSERT INTO t1 (f0, f1, f2, f3, f4, f5) VALUES (1, ?, 2.5, " + jd + ", 2, 1)"));
    q.addBindValue(name);
    QVERIFY(q.exec());

    ExportingForm form(w.get(), fields(1));
    QStringList names, specs{"1|.0"};
    for (const omField *f : form.fields) {
        names << f->name;
        specs << columnSpec(w.get(), 1, f);
    }
    Q_EMIT form.RequestData(rcExportCsv, ("t1|;" + names.join(';') + "|;" + specs.join("|:") + "|;|;").toUtf8());
    QCOMPARE(asked.size(), file.isEmpty() ? 0 : 1);
    QCOMPARE(readFile(answerPath), file.isEmpty() ? QString("no file") : file);
    QCOMPARE(TestEnv::boxes().size(), file.isEmpty() ? 1 : 0);
}

VESK_TEST_MAIN(tst_csvExportFile)
#include "tst_csvExportFile.moc"

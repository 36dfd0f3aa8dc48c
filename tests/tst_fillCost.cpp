// What a fill costs against what a template declares, filled as a person
// fills it: a record on show in the real window, the template's button
// beside it. A workbook whose one long shared string stands in 12,000 cells
// fills in about its own size; a document's runs and paragraphs are bounded,
// and one at the bound fills in the time and memory of a usual fill; a fill
// that runs out of address space ends in the template's box, nothing left
// in ".doc". The templates are made here.
#include "MainWindow.h"
#include "OoxmlPackage.h"
#include "PackageLimits.h"
#include "TestEnv.h"
#include "Types.h"
#include "XlsxExcelBackend.h"
#include "documentWindow.h"
#include "formSdi.h"
#include "cmn.h"
#include "omField.h"
#include "omObject.h"
#include "sdiObjects.h"
#include "windowFixture.h"
#include "workbookReading.h"
#include "zipBytes.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QSqlQuery>
#include <QStandardPaths>

#include <malloc.h>
#include <sys/resource.h>
#include <unistd.h>

namespace {

omObject client()
{
    omObject o(3, QStringLiteral("Client"), 7);
    o.detailTabs.insert(0, QStringLiteral("Detail"));
    o.fields << omFieldPtr(createField(ftString, 1, QStringLiteral("Name"), true, 0))
             << omFieldPtr(createField(ftString, 2, QStringLiteral("Note"), true, 0));
    return o;
}

QString boxTexts()
{
    QStringList texts;
    for (const MessageSeam::Box &box : TestEnv::boxes())
        texts << box.text;
    return texts.join(QLatin1String("\n--\n"));
}

// VmHWM and VmRSS of this process, in bytes.
QPair<qint64, qint64> residentSizes()
{
    QFile f(QStringLiteral("/proc/self/status"));
    qint64 peak = 0, now = 0;
    if (f.open(QIODevice::ReadOnly))
        for (const QByteArray &line : f.readAll().split('\n')) {
            const QList<QByteArray> parts = line.simplified().split(' ');
            if (parts.size() >= 2 && parts.at(0) == "VmHWM:")
                peak = parts.at(1).toLongLong() * 1024;
            if (parts.size() >= 2 && parts.at(0) == "VmRSS:")
                now = parts.at(1).toLongLong() * 1024;
        }
    return {peak, now};
}

// The peak starts again from what the process holds now.
void resetPeak()
{
    QFile f(QStringLiteral("/proc/self/clear_refs"));
    if (f.open(QIODevice::WriteOnly))
        f.write("5");
}

// Address space in use now, in bytes.
qint64 addressSpace()
{
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return 0;
    return statm.readAll().split(' ').value(0).toLongLong() * sysconf(_SC_PAGESIZE);
}

#if defined(__SANITIZE_ADDRESS__)
constexpr bool sanitized = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool sanitized = true;
#else
constexpr bool sanitized = false;
#endif
#else
constexpr bool sanitized = false;
#endif

bool writeZip(const QString &path, const QList<zipBytes::Written> &entries)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(zipBytes::handZip(entries)) > 0;
}

// The empty workbook with its sheet and shared strings replaced.
QList<zipBytes::Written> workbook(const QByteArray &sheetData, const QByteArray &sharedStrings)
{
    const OoxmlPackage book = XlsxExcelBackend::emptyWorkbook();
    QList<zipBytes::Written> out;
    for (const QString &name : book.partNames()) {
        QByteArray data = book.part(name);
        if (name == QLatin1String("xl/worksheets/sheet1.xml"))
            data = "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><sheetData>"
                   + sheetData + "</sheetData></worksheet>";
        else if (name == QLatin1String("xl/sharedStrings.xml"))
            data = "<sst xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">" + sharedStrings
                   + "</sst>";
        out << zipBytes::Written{name.toUtf8(), data};
    }
    return out;
}

// Words of a text that compresses as prose does.
QByteArray prose(qint64 bytes)
{
    QByteArray out;
    quint32 seed = 7;
    static const char *const words[] = {"the", "account", "of", "stock", "held", "in", "each", "store", "and",
                                        "shipped", "to", "customers", "by", "road", "or", "rail", "within",
                                        "a", "week", "after", "their", "orders"};
    while (out.size() < bytes) {
        seed = seed * 1103515245u + 12345u;
        out += words[(seed >> 16) % (sizeof words / sizeof *words)];
        out += ' ';
    }
    out.truncate(bytes);
    return out;
}

const QByteArray wordHead = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?><w:document "
                            "xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\"><w:body>";
const QByteArray wordLetter = "<w:p><w:r><w:t xml:space=\"preserve\">Dear [Client.Name]</w:t></w:r></w:p>";

// A letter whose body holds more: the markup given after its first paragraph.
QList<zipBytes::Written> wordPackage(const QByteArray &more)
{
    const QByteArray types =
        "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>"
        "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
        "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
        "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
        "<Override PartName=\"/word/document.xml\" "
        "ContentType=\"application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml\"/></Types>";
    const QByteArray rels =
        "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>"
        "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\"><Relationship "
        "Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument\" "
        "Target=\"word/document.xml\"/></Relationships>";
    return {zipBytes::Written{"[Content_Types].xml", types}, zipBytes::Written{"_rels/.rels", rels},
            zipBytes::Written{"word/document.xml", wordHead + wordLetter + more + "</w:body></w:document>"}};
}

QString docxText(const QString &path)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(workbookReading::python(), {TestEnv::sourceFile("support/docx_text.py"), path});
    p.waitForFinished(120000);
    return QString::fromUtf8(p.readAll());
}

// What openpyxl reads of the filled workbook: A1, and how many cells of
// column B hold the same text as B2, and that text's length.
QString openpyxlSummary(const QString &path)
{
    static const char *const reader = R"(
import sys, openpyxl
ws = openpyxl.load_workbook(sys.argv[1]).worksheets[0]
b = [c.value for (c,) in ws.iter_rows(min_col=2, max_col=2, min_row=2)]
print(ws["A1"].value, sum(1 for v in b if v == b[0]), len(b[0]))
)";
    QProcess p;
    p.start(workbookReading::python(), {QStringLiteral("-c"), QString::fromUtf8(reader), path});
    if (!p.waitForFinished(120000) || p.exitCode() != 0)
        return QStringLiteral("openpyxl failed: ") + QString::fromUtf8(p.readAllStandardError());
    return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
}

// The files in ".doc" beside the output: a working copy left would be one.
QStringList documentFolder()
{
    return QDir(QStringLiteral(".doc")).entryList(QDir::Files | QDir::Hidden | QDir::System);
}

} // namespace

class tst_fillCost : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void sharedStringInManyCells_data();
    void sharedStringInManyCells();
    void tokenPlacesAreBudgeted_data();
    void tokenPlacesAreBudgeted();
    void runsAndParagraphsAreBounded_data();
    void runsAndParagraphsAreBounded();
    void outOfAddressSpaceEndsInTheBox_data();
    void outOfAddressSpaceEndsInTheBox();

private:
    // Clicks the template's button; the boxes and the hand-overs are recorded.
    // What it took: milliseconds, and bytes of peak over what was resident.
    QPair<qint64, qint64> fill(const QString &templateName);

    DocumentWindow d;
};

void tst_fillCost::init()
{
    d.start(QStringLiteral("cost"));
    d.w->structurePage()->saveObj(client());
    QSqlQuery q(*d.w->database());
    QVERIFY(q.exec("INSERT INTO t3 (f0, f1, f2) VALUES (1, 'Ann', 'first line\nsecond line')"));
    QDir().mkpath(QStringLiteral("Client"));
}

void tst_fillCost::cleanup()
{
    PackageLimits::reset();
    d.stop();
}

QPair<qint64, qint64> tst_fillCost::fill(const QString &templateName)
{
    TestEnv::clearBoxes();
    d.opened.clear();
    formSdi *form = windowFixture::visit(d.w.get(), QStringLiteral("Client"));
    QToolButton *button = form ? DocumentWindow::templateButton(form, templateName) : nullptr;
    if (!button)
        return {-1, -1};
    // What earlier fills freed is given back first, or the fill would reuse
    // it unseen.
    malloc_trim(0);
    resetPeak();
    const qint64 idle = residentSizes().second;
    QElapsedTimer timer;
    timer.start();
    QTest::mouseClick(button, Qt::LeftButton);
    const qint64 ms = timer.elapsed();
    return {ms, residentSizes().first - idle};
}

void tst_fillCost::sharedStringInManyCells_data()
{
    QTest::addColumn<bool>("tokensInside");
    QTest::newRow("a 1 MB shared string in 12,000 cells") << false;
    QTest::newRow("the same string holding tokens, one of two lines") << true;
}

// As a real workbook was: one shared string of about a megabyte that 12,000
// cells refer to. The cells share it as the file does: the fill takes about
// what the file holds, and the output holds the string once more at most.
void tst_fillCost::sharedStringInManyCells()
{
    QFETCH(bool, tokensInside);
    QByteArray big = prose(1 << 20);
    if (tokensInside)
        big.insert(big.size() / 2, " [Client.Name] wrote [Client.Note] ");
    QByteArray rows = "<row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c></row>";
    for (int r = 2; r <= 12001; ++r)
        rows += "<row r=\"" + QByteArray::number(r) + "\"><c r=\"B" + QByteArray::number(r) + "\" t=\"s\"><v>1</v></c></row>";
    const QString templatePath = QDir::current().absoluteFilePath("Client/Stock.xlsx");
    QVERIFY(writeZip(templatePath, workbook(rows, "<si><t>[Client.Name]</t></si><si><t>" + big + "</t></si>")));

    const auto [ms, peak] = fill(QStringLiteral("Stock"));
    qInfo().noquote() << QTest::currentDataTag() << QFileInfo(templatePath).size() << "bytes:" << ms << "ms,"
                      << (peak >> 20) << "MB over idle";
    QVERIFY2(TestEnv::boxes().isEmpty(), qPrintable(boxTexts()));
    const QString output = QDir::current().absoluteFilePath(".doc/Client.Stock.Ann.xlsx");
    QCOMPARE(d.opened, QStringList{output});
    QCOMPARE(documentFolder(), QStringList{QFileInfo(output).fileName()});
    if (!sanitized) {
        QVERIFY2(peak < (qint64(300) << 20), qPrintable(QString::number(peak >> 20)));
    }

    QString expected = QString::fromUtf8(big);
    if (tokensInside)
        expected.replace("[Client.Name]", "Ann").replace("[Client.Note]", "first line\nsecond line");
    // Every cell still refers to one string, kept once (and the original once).
    OoxmlPackage package;
    QVERIFY(package.open(output));
    QVERIFY2(package.part("xl/sharedStrings.xml").size() < 3 * big.size(),
             qPrintable(QString::number(package.part("xl/sharedStrings.xml").size())));
    XlsxExcelBackend excel;
    const ExcelLayer::Ref book = excel.open(excel.workbooks(excel.createApplication()), output);
    QVERIFY2(book, qPrintable(excel.lastError()));
    const ExcelLayer::Ref sheet = excel.item(excel.worksheets(book), 1);
    QCOMPARE(excel.value(excel.cell(sheet, 1, 1)).toString(), QStringLiteral("Ann"));
    QVERIFY(excel.value(excel.cell(sheet, 12001, 2)).toString() == expected);
    QCOMPARE(openpyxlSummary(output), QStringLiteral("Ann 12000 %1").arg(expected.size()));
}

void tst_fillCost::tokenPlacesAreBudgeted_data()
{
    QTest::addColumn<int>("cells");
    QTest::addColumn<bool>("refused");
    // 100 tokens in the string, a budget of 100,000 places.
    QTest::newRow("in 1,000 cells, at the budget") << 1000 << false;
    QTest::newRow("in 1,001 cells, over it") << 1001 << true;
}

// A shared string of many tokens in many cells would cost an index of their
// product, which the file's size does not show: weighed before anything is
// indexed, past the budget it is the template's "too large" box.
void tst_fillCost::tokenPlacesAreBudgeted()
{
    QFETCH(int, cells);
    QFETCH(bool, refused);
    PackageLimits limits;
    limits.tokenPlaces = 100000;
    PackageLimits::set(limits);
    QByteArray text = "[Client.Name]";
    for (int i = 1; i < 100; ++i)
        text += " [x" + QByteArray::number(i) + "]";
    QByteArray rows;
    for (int r = 1; r <= cells; ++r)
        rows += "<row r=\"" + QByteArray::number(r) + "\"><c r=\"A" + QByteArray::number(r) + "\" t=\"s\"><v>0</v></c></row>";
    const QString templatePath = QDir::current().absoluteFilePath("Client/Tokens.xlsx");
    QVERIFY(writeZip(templatePath, workbook(rows, "<si><t>" + text + "</t></si>")));

    fill(QStringLiteral("Tokens"));
    const QString output = QDir::current().absoluteFilePath(".doc/Client.Tokens.Ann.xlsx");
    if (refused) {
        QCOMPARE(boxTexts(), "The file " + QDir::toNativeSeparators(templatePath) + " is too large to open.");
        QVERIFY(d.opened.isEmpty());
        QVERIFY(documentFolder().isEmpty());
        XlsxExcelBackend excel;
        QVERIFY(!excel.open(excel.workbooks(excel.createApplication()), templatePath));
        QCOMPARE(excel.openRefusal(), PackageRefusal::TooLarge);
        QCOMPARE(excel.lastError(), QStringLiteral("the tokens of xl/worksheets/sheet1.xml stand in 100100 places "
                                                   "of its cells, more than the 100000 a workbook's may"));
        return;
    }
    QVERIFY2(TestEnv::boxes().isEmpty(), qPrintable(boxTexts()));
    QCOMPARE(d.opened, QStringList{output});
    XlsxExcelBackend excel;
    const ExcelLayer::Ref book = excel.open(excel.workbooks(excel.createApplication()), output);
    QVERIFY(book);
    QVERIFY(excel.value(excel.cell(excel.item(excel.worksheets(book), 1), cells, 1)).toString().startsWith("Ann [x1]"));
}

void tst_fillCost::runsAndParagraphsAreBounded_data()
{
    QTest::addColumn<QByteArray>("more"); // the body after the letter's paragraph
    QTest::addColumn<qint64>("runs");     // runs and paragraphs of the whole body
    QTest::addColumn<qint64>("nodes");    // its elements and attributes
    QTest::addColumn<bool>("refused");

    const PackageLimits limits;
    // The declaration's three attributes, the document's element and its
    // namespace, the body, the letter's paragraph, run, text and space.
    const qint64 letterNodes = 10;
    const QByteArray run = "<w:r><w:t>x</w:t></w:r>";
    const QByteArray paragraph = "<w:p><w:r><w:t>x</w:t></w:r></w:p>";
    const auto runs = [&](qint64 n) {
        return std::make_tuple("<w:p>" + run.repeated(n) + "</w:p>", 3 + n, letterNodes + 1 + 2 * n);
    };
    const auto paragraphs = [&](qint64 n, const QByteArray &after = QByteArray()) {
        return std::make_tuple(paragraph.repeated(n) + after, 2 + 2 * n + (after.isEmpty() ? 0 : 1),
                               letterNodes + 3 * n + (after.isEmpty() ? 0 : 1));
    };
    // A run of formatting: five elements and two attributes.
    const QByteArray formatted = "<w:r><w:rPr><w:b/><w:sz w:val=\"24\"/></w:rPr><w:t xml:space=\"preserve\">x</w:t></w:r>";
    const auto formattedRuns = [&](qint64 n, const QByteArray &after) {
        return std::make_tuple("<w:p>" + formatted.repeated(n) + after + "</w:p>", 3 + n,
                               letterNodes + 1 + 7 * n + qint64(after.count("<w:")) + qint64(after.count("=\"")));
    };
    const qint64 formattedAtBound = (limits.nodes - letterNodes - 1) / 7;
    const QByteArray pad = QByteArray("<w:bookmarkEnd/>").repeated(int(limits.nodes - letterNodes - 1 - 7 * formattedAtBound));
    struct Row
    {
        const char *name;
        std::tuple<QByteArray, qint64, qint64> shape;
    };
    for (const Row &row : {Row{"2,000,000 runs in one paragraph", runs(2000000)},
                           Row{"800,000 one-run paragraphs", paragraphs(800000)},
                           Row{"runs in one paragraph, at the bound", runs(limits.runs - 3)},
                           Row{"runs in one paragraph, one over", runs(limits.runs - 2)},
                           Row{"one-run paragraphs, at the bound", paragraphs((limits.runs - 2) / 2)},
                           Row{"one-run paragraphs, one over", paragraphs((limits.runs - 2) / 2, "<w:p/>")},
                           Row{"runs of formatting, elements at the bound", formattedRuns(formattedAtBound, pad)},
                           Row{"runs of formatting, one element over", formattedRuns(formattedAtBound, pad + "<w:x/>")}}) {
        const auto &[more, runCount, nodeCount] = row.shape;
        QTest::newRow(row.name) << more << runCount << nodeCount
                                << (runCount > limits.runs || nodeCount > limits.nodes);
    }
}

// Markup of tiny runs inflates some 500 times, within the ratio a real part
// may have: each run and paragraph, each element and attribute, costs what
// it is parsed into and what the fill keeps of it, far more than its bytes.
// Past a bound the template is refused with its box before it is parsed; at
// the bound it fills in the time and the memory of a usual fill.
void tst_fillCost::runsAndParagraphsAreBounded()
{
    QFETCH(QByteArray, more);
    QFETCH(qint64, runs);
    QFETCH(qint64, nodes);
    QFETCH(bool, refused);
    const QString templatePath = QDir::current().absoluteFilePath("Client/Runs.docx");
    QVERIFY(writeZip(templatePath, wordPackage(more)));

    const auto [ms, peak] = fill(QStringLiteral("Runs"));
    qInfo().noquote() << QTest::currentDataTag() << QFileInfo(templatePath).size() << "bytes," << runs
                      << "runs and paragraphs," << nodes << "elements and attributes:" << ms << "ms," << (peak >> 20)
                      << "MB over idle";
    const QString output = QDir::current().absoluteFilePath(".doc/Client.Runs.Ann.docx");
    if (refused) {
        QCOMPARE(boxTexts(), "The file " + QDir::toNativeSeparators(templatePath) + " is too large to open.");
        QVERIFY(d.opened.isEmpty());
        QVERIFY(documentFolder().isEmpty());
        return;
    }
    QVERIFY2(TestEnv::boxes().isEmpty(), qPrintable(boxTexts()));
    QCOMPARE(d.opened, QStringList{output});
    QCOMPARE(documentFolder(), QStringList{QFileInfo(output).fileName()});
    if (!sanitized) {
        QVERIFY2(peak < (qint64(300) << 20), qPrintable(QString::number(peak >> 20)));
    }
    QVERIFY2(docxText(output).startsWith("Dear Ann\n"), qPrintable(docxText(output).left(80)));
}

void tst_fillCost::outOfAddressSpaceEndsInTheBox_data()
{
    QTest::addColumn<QString>("suffix");
    QTest::newRow("Excel") << "xlsx";
    QTest::newRow("Word") << "docx";
}

// Under an address-space limit (prlimit --as, as a desktop session may set
// one) a fill that needs more than is left ends in the template's "too
// large" box: the allocation that failed ends the fill, never the program,
// and its working copy is gone from ".doc".
void tst_fillCost::outOfAddressSpaceEndsInTheBox()
{
    QFETCH(QString, suffix);
    if (sanitized)
        QSKIP("the sanitizers reserve terabytes of address space: no limit leaves them room");
    if (QStandardPaths::findExecutable(QStringLiteral("prlimit")).isEmpty())
        QSKIP("prlimit (util-linux) is not installed");
    // A text of 24 MB to fill: its characters, decoded and replaced, take
    // some hundreds of megabytes.
    const QByteArray big = "[Client.Name] " + prose(24 << 20);
    const QString templatePath = QDir::current().absoluteFilePath("Client/Huge." + suffix);
    if (suffix == "xlsx")
        QVERIFY(writeZip(templatePath, workbook("<row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c></row>",
                                                "<si><t>" + big + "</t></si>")));
    else
        QVERIFY(writeZip(templatePath, wordPackage("<w:p><w:r><w:t>" + big + "</w:t></w:r></w:p>")));
    const QString output = QDir::current().absoluteFilePath(".doc/Client.Huge.Ann." + suffix);

    // Warmed once without a limit: the window's own first allocations are
    // not what is measured.
    formSdi *form = windowFixture::visit(d.w.get(), QStringLiteral("Client"));
    QVERIFY(form && DocumentWindow::templateButton(form, "Huge"));
    rlimit before{};
    QCOMPARE(getrlimit(RLIMIT_AS, &before), 0);
    const qint64 room = qint64(80) << 20;
    QProcess prlimit;
    prlimit.start(QStringLiteral("prlimit"), {QStringLiteral("--pid"), QString::number(getpid()),
                                             QStringLiteral("--as=%1:").arg(addressSpace() + room)});
    QVERIFY(prlimit.waitForFinished(10000) && prlimit.exitCode() == 0);
    fill(QStringLiteral("Huge"));
    QCOMPARE(setrlimit(RLIMIT_AS, &before), 0);

    QCOMPARE(boxTexts(), "The file " + QDir::toNativeSeparators(templatePath) + " is too large to open.");
    QVERIFY(d.opened.isEmpty());
    QVERIFY2(documentFolder().isEmpty(), qPrintable(documentFolder().join(", ")));

    // With room, the same template fills.
    fill(QStringLiteral("Huge"));
    QVERIFY2(TestEnv::boxes().isEmpty(), qPrintable(boxTexts()));
    QCOMPARE(d.opened, QStringList{output});
}

VESK_TEST_MAIN(tst_fillCost)
#include "tst_fillCost.moc"

/*
 * Checks the ids given to pictures a fill adds, and which media part a picture file becomes.
 * newIds drives DrawingIds on its own: each use() records an id already in a file, and each take()
 * returns the next id to hand out. wordAfterTheHighestId and excelAfterTheHighestId build
 * templates whose top id is 2147483647, run WordFiller or ExcelFiller on them, and read the ids
 * back with ids(). picturesByTheirContent inserts one file through both XlsxExcelBackend and
 * DocxDocument and compares the media parts each creates.
 */
#include "DocxDocument.h"
#include "DocxWord.h"
#include "DrawingIds.h"
#include "ExcelFiller.h"
#include "OoxmlPackage.h"
#include "TestEnv.h"
#include "Types.h"
#include "UrlOpener.h"
#include "WordFiller.h"
#include "XlsxExcelBackend.h"
#include "cmn.h"
#include "omObject.h"

#include <QBuffer>
#include <QDir>
#include <QImage>
#include <QRegularExpression>

#include <algorithm>

// The ids of the pictures a fill adds to Word and Excel files: unique in
// their id space (every story of a document; each drawing of a workbook)
// and within 1..2147483647, also when the template already holds the
// highest id, and the fill succeeds.
class tst_pictureIds : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase() { UrlOpener::setHandler({}); }
    void newIds_data();
    void newIds();
    void wordAfterTheHighestId();
    void excelAfterTheHighestId();
    void picturesByTheirContent_data();
    void picturesByTheirContent();

private:
    // The ids of one element (docPr, cNvPr) in the parts, sorted.
    static QList<qint64> ids(const OoxmlPackage &package, const QStringList &parts, const char *element);
};

void tst_pictureIds::initTestCase()
{
    // A handler that accepts every URL, so an open a fill requests succeeds inside the test.
    // cleanupTestCase removes it again.
    UrlOpener::setHandler([](const QUrl &) { return true; });
    QVERIFY(QDir().mkpath(".img"));
    QImage red(20, 10, QImage::Format_RGB32);
    red.fill(Qt::red);
    // The picture the fills resolve the field value "red" to.
    QVERIFY(red.save(".img/red.png"));
}

void tst_pictureIds::picturesByTheirContent_data()
{
    QTest::addColumn<QByteArray>("bytes");  // what stands in .img/<name>.png
    QTest::addColumn<QString>("format");    // the part's kind in the workbook; empty: no picture
    QImage blue(8, 4, QImage::Format_RGB32);
    blue.fill(Qt::blue);
    auto encoded = [&blue](const char *kind) {
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        blue.save(&buffer, kind);
        return bytes;
    };
    // Only the PNG and JPEG rows are expected to be placed. BMP, text and an empty file make both
    // insert calls return false and add no media part.
    QTest::newRow("a PNG") << encoded("PNG") << "png";
    QTest::newRow("a JPEG named .png") << encoded("JPEG") << "jpeg";
    QTest::newRow("a BMP named .png") << encoded("BMP") << "";
    QTest::newRow("text named .png") << QByteArray("<html>not a picture</html>") << "";
    QTest::newRow("empty") << QByteArray() << "";
}

// A picture goes in as what its bytes are, not as its name says: a part of
// its own kind, or none when it is no picture a document holds.
void tst_pictureIds::picturesByTheirContent()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, format);
    {
        // The same name every row, overwritten, so only the bytes differ between rows.
        QFile f(".img/odd.png");
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    XlsxExcelBackend excel;
    const auto app = excel.createApplication();
    const auto book = excel.add(excel.workbooks(app));
    const auto sheet = excel.item(excel.worksheets(book), 1);
    const auto pictures = excel.pictures(sheet);
    QVERIFY(excel.activate(excel.cell(sheet, 1, 1)));
    QCOMPARE(excel.insertPicture(pictures, ".img/odd.png"), !format.isEmpty());
    QVERIFY(QDir().mkpath("Odd"));
    QVERIFY(excel.saveAs(book, "Odd/Pictures.xlsx"));
    excel.quit(app);
    OoxmlPackage package;
    QVERIFY(package.open("Odd/Pictures.xlsx"));
    QStringList media = package.partNames().filter(QStringLiteral("xl/media/"));
    // The media part's extension follows the bytes, not the file name. A JPEG saved as odd.png
    // becomes xl/media/image1.jpeg, with a Default content type image/jpeg for that extension.
    QCOMPARE(media, format.isEmpty() ? QStringList() : QStringList{"xl/media/image1." + format});
    if (!format.isEmpty())
        QVERIFY(package.part("[Content_Types].xml").contains("Extension=\"" + format.toUtf8() + "\" ContentType=\"image/"
                                                             + format.toUtf8() + "\""));

    DocxDocument word;
    word.createBlank();
    word.insertAfter(QStringLiteral("[pic]"));
    QVERIFY(word.findNext(QStringLiteral("[pic]")));
    QCOMPARE(word.replaceSelectionWithPicture(".img/odd.png"), !format.isEmpty());
    const QStringList wordMedia = word.package().partNames().filter(QStringLiteral("word/media/"));
    QCOMPARE(wordMedia.size(), format.isEmpty() ? 0 : 1);
    if (!format.isEmpty())
        QVERIFY2(wordMedia.first().endsWith("." + format), qPrintable(wordMedia.first()));
}

QList<qint64> tst_pictureIds::ids(const OoxmlPackage &package, const QStringList &parts, const char *element)
{
    // Matches the element under any lowercase prefix, but only when id is its first attribute,
    // e.g. <wp:docPr id="5" or <xdr:cNvPr id="5". A value that is not a number becomes 0 through
    // toLongLong.
    const QRegularExpression re(QStringLiteral("<[a-z]+:%1 id=\"([^\"]*)\"").arg(QLatin1String(element)));
    QList<qint64> found;
    for (const QString &name : parts) {
        const QString xml = QString::fromUtf8(package.part(name));
        for (auto it = re.globalMatch(xml); it.hasNext();)
            found << it.next().captured(1).toLongLong();
    }
    // Sorted, so comparisons ignore the order of the ids in the parts.
    std::sort(found.begin(), found.end());
    return found;
}

void tst_pictureIds::newIds_data()
{
    QTest::addColumn<QStringList>("used");
    QTest::addColumn<QList<int>>("taken");
    // With nothing held, take() starts at 1. The next row holds 3 and 7, so take() continues after
    // the highest: 8, then 9.
    QTest::newRow("none") << QStringList{} << QList<int>{1, 2, 3};
    QTest::newRow("after the highest") << QStringList{"3", "7"} << QList<int>{8, 9};
    // Once 2147483647 is held nothing lies above it, so take() turns to the lowest free ids.
    QTest::newRow("the highest held") << QStringList{"2147483647"} << QList<int>{1, 2, 3};
    // Holding 2147483646 leaves 2147483647 as the next id. After that the gaps from 1 are used,
    // skipping the held 2: 1, 3, 4.
    QTest::newRow("up to the highest, then the gaps")
        << QStringList{"2", "2147483646"} << QList<int>{2147483647, 1, 3, 4};
    // The duplicate 4 counts once. With the top held, the gaps skip 1, 2 and 4, giving 3, 5, 6.
    QTest::newRow("gaps skip what is held") << QStringList{"4", "2147483647", "1", "2", "4"} << QList<int>{3, 5, 6};
    // Text, a negative, zero, a value past 2147483647 and a number padded with spaces are all
    // disregarded, so take() starts at 1.
    QTest::newRow("no numbers and out of range ignored")
        << QStringList{"x", "-3", "0", "99999999999", " 2147483647 "} << QList<int>{1, 2};
    QTest::newRow("the highest and the lowest held") << QStringList{"1", "2", "2147483647"} << QList<int>{3, 4};
}

void tst_pictureIds::newIds()
{
    QFETCH(QStringList, used);
    QFETCH(QList<int>, taken);
    DrawingIds ids;
    for (const QString &id : used)
        ids.use(id.toUtf8().constData());
    QList<int> got;
    for (int i = 0; i < taken.size(); ++i)
        got << ids.take();
    QCOMPARE(got, taken);
}

void tst_pictureIds::wordAfterTheHighestId()
{
    // Writer's template with a picture in place of each of its four
    // "[Client.Name]" (three in the body, one in the header), then its text
    // box holding the highest id.
    DocxDocument prepared;
    QVERIFY(prepared.open(TestEnv::sourceFile("fixtures/word/template.docx")));
    // Each of the template's four "[Client.Name]" becomes red.png, three in the body and one in
    // the header, each picture getting its own docPr id.
    while (prepared.findNext("[Client.Name]"))
        QVERIFY(prepared.replaceSelectionWithPicture(".img/red.png"));
    OoxmlPackage package = prepared.package();
    QByteArray body = package.part("word/document.xml");
    // Exactly one docPr has id 1. Moving it to 2147483647 leaves ids 2 to 5 and the top, so
    // nothing follows the highest and the fill must use the gaps.
    QCOMPARE(body.count("<wp:docPr id=\"1\" "), 1);
    body.replace("<wp:docPr id=\"1\" ", "<wp:docPr id=\"2147483647\" ");
    package.setPart("word/document.xml", body);
    // docPr ids form one space across the body and the header, so both parts are read together.
    const QStringList stories{"word/document.xml", "word/header1.xml"};
    QCOMPARE(ids(package, stories, "docPr"), (QList<qint64>{2, 3, 4, 5, 2147483647}));
    QVERIFY(QDir().mkpath("Client"));
    QVERIFY(package.save("Client/Form.docx"));

    WordFillJob job;
    job.templatePath = QDir::current().absoluteFilePath("Client/Form.docx");
    job.suffix = "docx";
    job.objectName = "Client";
    job.context.values = {{"[Client.Name]", "Ann"}, {"[Client.Photo]", "red"}};
    job.context.workDir = QDir::currentPath();
    DocxWord word;
    word.setVersion(DocxWord::version);
    QStringList messages;
    WordFiller filler(word, nullptr, [&messages](const QString &m) { messages << m; });
    QCOMPARE(filler.fill(job), WordFiller::Filled);
    QVERIFY(messages.isEmpty());

    OoxmlPackage out;
    QVERIFY(out.open(filler.outputPath()));
    // The body held three pictures before the fill, so every further inline picture is one the
    // fill added.
    const int added = int(out.part("word/document.xml").count("<wp:inline")) - 3;
    QVERIFY(added >= 2); // "[image(Client.Photo)]" and the choice between two pictures
    // The lowest free ids, none held twice across the stories.
    QList<qint64> expected;
    // With two added, the held ids are 2 to 5 and the top; the fill takes 1 and then 6, giving 1
    // to 6 plus 2147483647.
    for (int id = 1; id <= 4 + added; ++id)
        expected << id;
    expected << 2147483647;
    QCOMPARE(ids(out, stories, "docPr"), expected);
    // The header keeps its single picture, and the fill adds none there.
    QCOMPARE(out.part("word/header1.xml").count("<wp:inline"), 1);
}

void tst_pictureIds::excelAfterTheHighestId()
{
    // A workbook with two pictures on its sheet, the first holding the
    // highest id, and three cells naming a picture.
    {
        XlsxExcelBackend excel;
        const auto app = excel.createApplication();
        const auto book = excel.add(excel.workbooks(app));
        const auto sheet = excel.item(excel.worksheets(book), 1);
        // Rows 1 to 3 of column A each hold a picture token, so the fill adds three pictures.
        for (int row = 1; row <= 3; ++row)
            excel.setValue(excel.cell(sheet, row, 1), "[image(Inv.Photo)]");
        const auto pictures = excel.pictures(sheet);
        // Two pictures, at C5 and C6, get cNvPr ids 1 and 2 in drawing1.xml, as checked below.
        for (int row = 5; row <= 6; ++row) {
            QVERIFY(excel.activate(excel.cell(sheet, row, 3)));
            QVERIFY(excel.insertPicture(pictures, ".img/red.png"));
        }
        QVERIFY(QDir().mkpath("Inv"));
        QVERIFY(excel.saveAs(book, "Inv/Form.xlsx"));
        excel.quit(app);
    }
    OoxmlPackage package;
    QVERIFY(package.open("Inv/Form.xlsx"));
    const QStringList drawing{"xl/drawings/drawing1.xml"};
    QCOMPARE(ids(package, drawing, "cNvPr"), (QList<qint64>{1, 2}));
    QByteArray xml = package.part(drawing.first());
    // After the move the held ids are 2 and 2147483647.
    xml.replace("<xdr:cNvPr id=\"1\" ", "<xdr:cNvPr id=\"2147483647\" ");
    package.setPart(drawing.first(), xml);
    QVERIFY(package.save("Inv/Form.xlsx"));

    omObject inv(3, "Inv", 3);
    inv.fields << omFieldPtr(createField(ftString, 1, "Photo", true, 0));
    TemplateContext context;
    // The lookup passed returns null for every id, so the fields come from Inv alone.
    context.fields = walkTemplateFields(&inv, [](int) { return nullptr; }).fields;
    context.values = {{"[Inv.Photo]", "red"}};
    context.workDir = QDir::currentPath();
    XlsxExcelBackend excel;
    ExcelFiller filler(excel, context);
    const QString output = filler.fill(QDir::current().absoluteFilePath("Inv/Form.xlsx"), "xlsx", &inv,
                                       [](int) { return nullptr; });
    QVERIFY(!output.isEmpty());
    QVERIFY(TestEnv::boxes().isEmpty());

    OoxmlPackage out;
    QVERIFY(out.open(output));
    // The three new pictures take the free 1, 3 and 4 around the held 2 and the top, leaving five
    // pictures in the drawing.
    QCOMPARE(ids(out, drawing, "cNvPr"), (QList<qint64>{1, 2, 3, 4, 2147483647}));
    QCOMPARE(out.part(drawing.first()).count("<xdr:pic>"), 5);
}

VESK_TEST_MAIN(tst_pictureIds)
#include "tst_pictureIds.moc"

/*
 * Builds picture files byte by byte, headers with at most a token block of data, and checks the
 * size each is placed at. placedWithinBounds sends each file through DocxDocument and
 * XlsxExcelBackend and compares the four extents written with the picture's own size in EMU,
 * scaled to the bound. sectionTextArea checks that a body picture fits its own section.
 * unplaceableNamedOnce and readOncePerFill run WordFiller and ExcelFiller through pictureContext
 * and fillWord, then count the messages and boxes; init clears the boxes before each test.
 */
#include "DocxDocument.h"
#include "DocxWord.h"
#include "ExcelFiller.h"
#include "OoxmlPackage.h"
#include "PictureFile.h"
#include "TestEnv.h"
#include "Types.h"
#include "cmn.h"
#include "UrlOpener.h"
#include "WordFiller.h"
#include "XlsxExcelBackend.h"
#include "omObject.h"

#include <QDir>
#include <QFile>
#include <QImageReader>
#include <QRegularExpression>
#include <QtEndian>

// The size a picture is placed at in Word and Excel files: learnt from the
// file's structure (its pixels are never decoded), positive, within 64
// bits, no larger than the page's text area (Word) or 10,000 pixels a side
// (Excel), its proportions kept. A file without image data, or one stating
// more than 20,000 pixels a side, is not placed, and the fill says so once.
class tst_pictureSizes : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase() { UrlOpener::setHandler({}); }
    // Boxes are cleared before every test, so a box count covers one test only.
    void init() { TestEnv::clearBoxes(); }
    void placedWithinBounds_data();
    void placedWithinBounds();
    void sectionTextArea();
    void unplaceableNamedOnce();
    void readOncePerFill();

private:
    // Fixed-width integers as bytes: big-endian as PNG and JPEG store them, little-endian as GIF
    // and little-endian EXIF do.
    static QByteArray be32(quint32 v) { QByteArray b(4, 0); qToBigEndian(v, b.data()); return b; }
    static QByteArray be16(quint16 v) { QByteArray b(2, 0); qToBigEndian(v, b.data()); return b; }
    static QByteArray le16(quint16 v) { QByteArray b(2, 0); qToLittleEndian(v, b.data()); return b; }
    static QByteArray le32(quint32 v) { QByteArray b(4, 0); qToLittleEndian(v, b.data()); return b; }
    static QByteArray chunk(const char *type, const QByteArray &body)
    {
        // A PNG chunk: the length of its body only, the four-letter type, the body, and four zero
        // bytes in the CRC field. An empty IEND is therefore 12 bytes, which is what the damaged
        // rows chop off.
        return be32(quint32(body.size())) + QByteArray(type, 4) + body + be32(0);
    }
    // Headers only: no pixel in them is ever looked at.
    static QByteArray png(quint32 w, quint32 h, quint32 dotsPerMetre, bool imageData);
    static QByteArray gif(quint16 w, quint16 h, bool image);
    static QByteArray jpeg(quint16 w, quint16 h, bool scan, int jfifDpi, int exifDpi, bool littleExif = false);
    static void write(const QString &path, const QByteArray &bytes);
    // A context of object Doc whose fields Photo and Logo name pictures of .img.
    static TemplateContext pictureContext(omObject *doc, const QString &photo, const QString &logo);
    // Doc/Form.docx holding text, filled; the messages the fill gave.
    static QStringList fillWord(const TemplateContext &context, const QString &text, QString *output,
                                const std::function<void()> &onMessage = {});
    // The extents (cx, cy) written in the part.
    static QList<QPair<qint64, qint64>> extents(const QByteArray &xml, const char *element);
};

QByteArray tst_pictureSizes::png(quint32 w, quint32 h, quint32 dotsPerMetre, bool imageData)
{
    // The 8-byte PNG signature, then IHDR with the width and height big-endian.
    QByteArray out("\x89PNG\r\n\x1a\n", 8);
    out += chunk("IHDR", be32(w) + be32(h) + QByteArray("\x08\x02\x00\x00\x00", 5));
    // pHYs only when dotsPerMetre is given, the same value on both axes. Rows without it expect
    // 3780 per metre.
    if (dotsPerMetre)
        out += chunk("pHYs", be32(dotsPerMetre) + be32(dotsPerMetre) + QByteArray(1, '\x01'));
    // Without imageData there is no IDAT chunk at all, which makes the file unplaceable whatever
    // its header states.
    if (imageData)
        out += chunk("IDAT", QByteArray("\x78\x9c\x03\x00\x00\x00\x00\x01", 8));
    return out + chunk("IEND", QByteArray());
}

QByteArray tst_pictureSizes::gif(quint16 w, quint16 h, bool image)
{
    // Width and height little-endian after the signature, then three zero bytes.
    QByteArray out = "GIF89a" + le16(w) + le16(h) + QByteArray(3, '\0');
    out += QByteArray("\x21\xf9\x04\x00\x00\x00\x00\x00", 8); // a graphic control extension
    // With image, the image's own block (its place at 0,0 and its size) and a few data bytes
    // follow. Without it, the file ends right after the extension.
    if (image)
        out += QByteArray(1, '\x2c') + le16(0) + le16(0) + le16(w) + le16(h) + QByteArray("\x00\x02\x02\x4c\x01\x00", 6);
    return out + QByteArray(1, '\x3b');
}

QByteArray tst_pictureSizes::jpeg(quint16 w, quint16 h, bool scan, int jfifDpi, int exifDpi, bool littleExif)
{
    QByteArray out("\xff\xd8", 2);
    // The 18-byte JFIF segment. With jfifDpi, its units byte is 1 and the dpi is given on both
    // axes; without it, the units byte is 0 with 1 and 1.
    out += QByteArray("\xff\xe0", 2) + be16(16) + QByteArray("JFIF\0\x01\x01", 7)
           + QByteArray(1, char(jfifDpi ? 1 : 0)) + be16(quint16(jfifDpi ? jfifDpi : 1))
           + be16(quint16(jfifDpi ? jfifDpi : 1)) + QByteArray(2, '\0');
    if (exifDpi) {
        // A TIFF header, IFD0 of three entries, the rationals after it.
        const auto u16 = [littleExif](quint16 v) { return littleExif ? le16(v) : be16(v); };
        const auto u32 = [littleExif](quint32 v) { return littleExif ? le32(v) : be32(v); };
        QByteArray tiff = QByteArray(littleExif ? "II\x2a\0" : "MM\0\x2a", 4) + u32(8) + u16(3);
        // Offset of the rationals in the TIFF data: 8 for the header, 2 for the entry count, 3
        // entries of 12 bytes and 4 for the next IFD's offset, which makes 50. The second rational
        // follows at 58.
        const quint32 rationals = 8 + 2 + 3 * 12 + 4;
        // Two entries point at the rationals, each exifDpi over 1; the third holds its short value
        // inline.
        tiff += u16(0x011A) + u16(5) + u32(1) + u32(rationals);
        tiff += u16(0x011B) + u16(5) + u32(1) + u32(rationals + 8);
        tiff += u16(0x0128) + u16(3) + u32(1) + u16(2) + u16(0);
        tiff += u32(0);
        tiff += u32(quint32(exifDpi)) + u32(1) + u32(quint32(exifDpi)) + u32(1);
        const QByteArray body = QByteArray("Exif\0\0", 6) + tiff;
        // The segment length counts its own two bytes and the body, but not the marker.
        out += QByteArray("\xff\xe1", 2) + be16(quint16(body.size() + 2)) + body;
    }
    // The frame header stores the height before the width, both big-endian.
    out += QByteArray("\xff\xc0", 2) + be16(11) + QByteArray(1, '\x08') + be16(h) + be16(w)
           + QByteArray("\x01\x01\x11\x00", 4);
    // Without scan the file has no scan segment and so no image data.
    if (scan)
        out += QByteArray("\xff\xda", 2) + be16(8) + QByteArray("\x01\x01\x00\x00\x3f\x00", 6) + QByteArray(4, '\0');
    return out + QByteArray("\xff\xd9", 2);
}

void tst_pictureSizes::write(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(f.write(bytes), bytes.size());
}

// The cx and cy pairs in document order, taken from each element whose first two attributes are cx
// then cy.
QList<QPair<qint64, qint64>> tst_pictureSizes::extents(const QByteArray &xml, const char *element)
{
    const QRegularExpression re(QStringLiteral("<%1 cx=\"([^\"]*)\" cy=\"([^\"]*)\"").arg(QLatin1String(element)));
    QList<QPair<qint64, qint64>> out;
    for (auto it = re.globalMatch(QString::fromUtf8(xml)); it.hasNext();) {
        const auto m = it.next();
        out.append({m.captured(1).toLongLong(), m.captured(2).toLongLong()});
    }
    return out;
}

void tst_pictureSizes::initTestCase()
{
    UrlOpener::setHandler([](const QUrl &) { return true; });
    QVERIFY(QDir().mkpath(".img"));
}

void tst_pictureSizes::placedWithinBounds_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QSize>("pixels");   // empty: not placed
    QTest::addColumn<int>("dotsPerMetre"); // as the file states it (or 3780, 96 dpi)
    const QSize none;
    QTest::newRow("PNG header of 100000 squared, no image data") << png(100000, 100000, 0, false) << none << 0;
    // 65535 a side is past the 20,000-pixel limit, though each of these files is well formed.
    QTest::newRow("PNG of 65535 squared") << png(65535, 65535, 0, true) << none << 0;
    QTest::newRow("GIF of 65535 squared") << gif(65535, 65535, true) << none << 0;
    QTest::newRow("JPEG of 65535 squared") << jpeg(65535, 65535, true, 0, 0) << none << 0;
    // At 1 dot per metre this would be 60 km a side, but it is refused for its pixels before its
    // size matters.
    QTest::newRow("PNG of 60000 squared at 1 dot per metre") << png(60000, 60000, 1, true) << none << 0;
    // One side over the limit is enough to refuse a file.
    QTest::newRow("PNG of 20001 by 10") << png(20001, 10, 0, true) << none << 0;
    QTest::newRow("GIF without an image") << gif(300, 200, false) << none << 0;
    QTest::newRow("JPEG without a scan") << jpeg(300, 200, false, 0, 0) << none << 0;
    // Chopping 20 bytes removes the IEND chunk and the last eight bytes of IDAT.
    QTest::newRow("PNG cut short") << png(300, 200, 0, true).chopped(20) << none << 0;
    // Exactly 20,000 pixels is placed: 20000 × 36,000,000 EMU, or 7.2 × 10^11, per side before
    // scaling, which still fits 64 bits.
    QTest::newRow("PNG of 20000 squared at 1 dot per metre") << png(20000, 20000, 1, true) << QSize(20000, 20000) << 1;
    QTest::newRow("PNG of 4000 by 1000") << png(4000, 1000, 0, true) << QSize(4000, 1000) << 3780;
    QTest::newRow("GIF of 640 by 480") << gif(640, 480, true) << QSize(640, 480) << 3780;
    // 300 dpi is 11811 dots per metre, 200 dpi is 7874 and 150 dpi is 5906.
    QTest::newRow("JPEG at 300 dpi in its JFIF header") << jpeg(600, 300, true, 300, 0) << QSize(600, 300) << 11811;
    QTest::newRow("JPEG at 200 dpi in its EXIF header") << jpeg(400, 200, true, 0, 200) << QSize(400, 200) << 7874;
    // Files that are damaged or made to mislead: what can be read within
    // their bounds is, and nothing is read past them.
    const QByteArray pngHead = png(300, 200, 0, false).chopped(12); // without IEND
    // An empty IDAT before the real one does not stop the reader, which goes on to the data.
    QTest::newRow("PNG whose first IDAT is empty")
        << pngHead + chunk("IDAT", QByteArray()) + png(300, 200, 0, true).mid(pngHead.size()) << QSize(300, 200)
        << 3780;
    // A length near 2^32 must not be followed past the file's end, so the file is refused.
    QTest::newRow("PNG chunk of length 0xFFFFFFF0")
        << pngHead + be32(0xFFFFFFF0) + QByteArray("tEXt", 4) + png(300, 200, 0, true).mid(pngHead.size()) << none
        << 0;
    // jpegBody lacks the starting marker. Its first 18 bytes are the JFIF segment, after which the
    // bytes below are inserted.
    const QByteArray jpegBody = jpeg(300, 200, true, 0, 0).mid(2);
    QTest::newRow("JPEG with stray bytes between segments")
        << QByteArray("\xff\xd8", 2) + jpegBody.left(18) + QByteArray("\x00\x12\x34", 3) + jpegBody.mid(18)
        << QSize(300, 200) << 3780;
    // These bytes between segments are skipped, and the frame header after them is still read.
    QTest::newRow("JPEG with FF 00 between segments")
        << QByteArray("\xff\xd8", 2) + jpegBody.left(18) + QByteArray("\xff\x00\xff\xff\x00\x12", 6) + jpegBody.mid(18)
        << QSize(300, 200) << 3780;
    // A segment length below 2 cannot cover its own length field, so the file is refused.
    QTest::newRow("JPEG segment of length 0") << QByteArray("\xff\xd8\xff\xe0\x00\x00", 6) + jpegBody << none << 0;
    QTest::newRow("JPEG segment of length 1") << QByteArray("\xff\xd8\xff\xe0\x00\x01", 6) + jpegBody << none << 0;
    QByteArray farExif = jpeg(400, 200, true, 0, 200);
    // With the IFD offset pointing far outside, the size is still read and the resolution falls
    // back to 3780 per metre.
    farExif.replace(QByteArray("MM\0\x2a", 4) + be32(8), QByteArray("MM\0\x2a", 4) + be32(0xFFFFFFF0));
    QTest::newRow("JPEG whose EXIF offset is out of range") << farExif << QSize(400, 200) << 3780;
    QByteArray farRational = jpeg(400, 200, true, 0, 200);
    // Only the first entry carries offset 50, so only its rational moves out of range. The EXIF
    // resolution as a whole is then ignored.
    farRational.replace(be16(5) + be32(1) + be32(8 + 2 + 3 * 12 + 4), be16(5) + be32(1) + be32(0x7FFFFFFF));
    QTest::newRow("JPEG whose EXIF rational is out of range") << farRational << QSize(400, 200) << 3780;
    QTest::newRow("JPEG at 200 dpi in its little-endian EXIF header")
        << jpeg(400, 200, true, 0, 200, true) << QSize(400, 200) << 7874;
    // An extension at the end whose blocks run past the end of the file, so the file is refused.
    QTest::newRow("GIF extension that never ends")
        << gif(300, 200, false).chopped(1) + QByteArray("\x21\xfe\x05" "abcde" "\xff", 9) << none << 0;
    QFile real(TestEnv::sourceFile("fixtures/pictures/flat8000.jpg"));
    QVERIFY(real.open(QIODevice::ReadOnly));
    // A real progressive JPEG of 8000 squared at 150 dpi: 1.35 m a side.
    QTest::newRow("real JPEG of 8000 squared") << real.readAll() << QSize(8000, 8000) << 5906;
}

// Each picture through both layers: at its own size where that fits,
// else made smaller in proportion; never placed when it cannot be.
void tst_pictureSizes::placedWithinBounds()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QSize, pixels);
    QFETCH(int, dotsPerMetre);
    write(".img/pic.png", bytes);
    // An empty QSize in a row marks a file that must not be placed.
    const bool placed = !pixels.isEmpty();
    // The picture's own size in EMU, at 36,000,000 EMU per metre: 4000 pixels at 3780 per metre
    // gives about 38,095,238. max(1, …) keeps rows holding 0 from dividing by zero.
    const double ownWidth = pixels.width() * 36000000.0 / std::max(1, dotsPerMetre);
    const double ownHeight = pixels.height() * 36000000.0 / std::max(1, dotsPerMetre);

    // Word, on the blank document's A4 page less its margins.
    const qint64 pageWidth = (11906 - 1701 - 850) * 635, pageHeight = (16838 - 1134 - 1134) * 635;
    DocxDocument word;
    word.createBlank();
    word.insertAfter(QStringLiteral("[pic]"));
    QVERIFY(word.findNext(QStringLiteral("[pic]")));
    QCOMPARE(word.replaceSelectionWithPicture(".img/pic.png"), placed);
    const QByteArray body = word.package().part("word/document.xml");

    // Excel, at most 10,000 pixels a side.
    const qint64 excelSide = 10000ll * 9525;
    XlsxExcelBackend excel;
    const auto app = excel.createApplication();
    const auto book = excel.add(excel.workbooks(app));
    const auto sheet = excel.item(excel.worksheets(book), 1);
    QVERIFY(excel.activate(excel.cell(sheet, 2, 2)));
    QCOMPARE(excel.insertPicture(excel.pictures(sheet), ".img/pic.png"), placed);
    QVERIFY(excel.saveAs(book, "Pictures.xlsx"));
    excel.quit(app);
    OoxmlPackage book2;
    QVERIFY(book2.open("Pictures.xlsx"));
    const QByteArray drawing = book2.part("xl/drawings/drawing1.xml");

    struct Layer
    {
        const char *name;
        QList<QPair<qint64, qint64>> found;
        qint64 maxWidth, maxHeight;
    };
    // Each format writes the size twice, once as the placement's extent and once as the shape's
    // own. Both must keep the bound and the proportions.
    const Layer layers[] = {
        {"Word inline", extents(body, "wp:extent"), pageWidth, pageHeight},
        {"Word shape", extents(body, "a:ext"), pageWidth, pageHeight},
        {"Excel anchor", extents(drawing, "xdr:ext"), excelSide, excelSide},
        {"Excel shape", extents(drawing, "a:ext"), excelSide, excelSide},
    };
    for (const Layer &layer : layers) {
        QVERIFY2(layer.found.size() == (placed ? 1 : 0), layer.name);
        if (!placed)
            continue;
        const auto [cx, cy] = layer.found.first();
        // For 4000 by 1000 at 3780 in Word, the scale is 5,940,425 / 38,095,238 ≈ 0.156, so about
        // 5,940,425 by 1,485,106. In Excel the limit of 95,250,000 exceeds both sides, so the
        // scale is 1.
        const double scale = std::min({1.0, double(layer.maxWidth) / ownWidth, double(layer.maxHeight) / ownHeight});
        QVERIFY2(cx > 0 && cy > 0 && cx <= layer.maxWidth && cy <= layer.maxHeight,
                 qPrintable(QStringLiteral("%1: %2 x %3").arg(QLatin1String(layer.name)).arg(cx).arg(cy)));
        // 1.5 EMU allows for rounding to whole units.
        QVERIFY2(std::abs(cx - ownWidth * scale) <= 1.5 && std::abs(cy - ownHeight * scale) <= 1.5,
                 qPrintable(QStringLiteral("%1: %2 x %3, own %4 x %5")
                                .arg(QLatin1String(layer.name))
                                .arg(cx)
                                .arg(cy)
                                .arg(ownWidth)
                                .arg(ownHeight)));
    }
}

// A body paragraph takes the text area of the section it stands in: here
// a narrow first section, then the document's A4 one.
void tst_pictureSizes::sectionTextArea()
{
    write(".img/wide.png", png(4000, 2000, 0, true));
    DocxDocument word;
    word.createBlank();
    // The two [pic] paragraphs end up in different sections.
    word.insertAfter(QStringLiteral("[pic]\nend of the narrow section\n[pic]"));
    OoxmlPackage package = word.package();
    QByteArray body = package.part("word/document.xml");
    const QByteArray narrow = "<w:pPr><w:sectPr><w:pgSz w:w=\"5000\" w:h=\"8000\"/><w:pgMar w:top=\"500\" "
                              "w:right=\"500\" w:bottom=\"500\" w:left=\"1000\" w:gutter=\"0\"/></w:sectPr></w:pPr>";
    // The search starts 40 bytes before the text so it finds the run that holds it. The
    // paragraph's opening is then the last <w:p> before that run.
    const qsizetype end = body.indexOf("<w:r>", body.indexOf("end of the narrow") - 40);
    QVERIFY(end > 0);
    // +5 steps past "<w:p>". A sectPr in a paragraph's properties ends a section at that
    // paragraph, so the first [pic] lies in the narrow one.
    body.insert(body.lastIndexOf("<w:p>", end) + 5, narrow);
    package.setPart("word/document.xml", body);
    QVERIFY(package.save("Sections.docx"));

    DocxDocument doc;
    QVERIFY(doc.open("Sections.docx"));
    while (doc.findNext(QStringLiteral("[pic]")))
        QVERIFY(doc.replaceSelectionWithPicture(".img/wide.png"));
    const auto found = extents(doc.package().part("word/document.xml"), "wp:extent");
    QCOMPARE(found.size(), 2);
    // The narrow text area is 5000 − 500 − 1000 = 3500 twips wide. The 4000 by 2000 picture, over
    // 38 million EMU wide, scales to 3500 × 635 by half that.
    QCOMPARE(found.at(0), (QPair<qint64, qint64>(3500ll * 635, 3500ll * 635 / 2)));
    // The second picture falls in the A4 section, 9355 twips wide.
    QCOMPARE(found.at(1), (QPair<qint64, qint64>(9355ll * 635, 9355ll * 635 / 2)));
}

// Through the fillers: Word keeps the token, Excel empties its cell; each
// names the file in one box however many tokens name it.
void tst_pictureSizes::unplaceableNamedOnce()
{
    // huge.png states 100000 pixels a side and has no data; fine.png can be placed.
    write(".img/huge.png", png(100000, 100000, 0, false));
    write(".img/fine.png", png(40, 20, 0, true));

    omObject doc(3, "Doc", 3);
    const TemplateContext context = pictureContext(&doc, "huge", "fine");
    QString outputPath;
    const QStringList messages =
        fillWord(context, QStringLiteral("[image(Doc.Photo)] and [image(Doc.Logo)]\nagain [image(Doc.Photo)]"),
                 &outputPath);
    QCOMPARE(messages.size(), 1);
    QVERIFY2(messages.first().contains(QDir::toNativeSeparators(QDir::current().absoluteFilePath(".img/huge.png"))),
             qPrintable(messages.first()));
    OoxmlPackage out;
    QVERIFY(out.open(outputPath));
    const QByteArray body = out.part("word/document.xml");
    // Word leaves both Photo tokens in place and places only the Logo.
    QCOMPARE(body.count("[image(Doc.Photo)]"), 2);
    QCOMPARE(body.count("<wp:inline"), 1);

    {
        XlsxExcelBackend excel;
        const auto app = excel.createApplication();
        const auto book = excel.add(excel.workbooks(app));
        const auto sheet = excel.item(excel.worksheets(book), 1);
        excel.setValue(excel.cell(sheet, 1, 1), "[image(Doc.Photo)]");
        excel.setValue(excel.cell(sheet, 2, 1), "[image(Doc.Logo)]");
        QVERIFY(excel.saveAs(book, "Doc/Form.xlsx"));
        excel.quit(app);
    }
    XlsxExcelBackend excel;
    ExcelFiller excelFiller(excel, context);
    const QString output = excelFiller.fill(QDir::current().absoluteFilePath("Doc/Form.xlsx"), "xlsx", &doc,
                                            [](int) { return nullptr; });
    QVERIFY(!output.isEmpty());
    // Excel also raises a single box, naming huge.png.
    QCOMPARE(TestEnv::boxes().size(), 1);
    QVERIFY(TestEnv::boxes().first().text.contains(QStringLiteral("huge.png")));
    OoxmlPackage workbook;
    QVERIFY(workbook.open(output));
    QCOMPARE(workbook.partNames().filter(QStringLiteral("xl/media/")).size(), 1);
    XlsxExcelBackend reader;
    const auto app = reader.createApplication();
    const auto sheet = reader.item(reader.worksheets(reader.open(reader.workbooks(app), output)), 1);
    // Both cells are emptied: the Logo cell as its picture replaced the token, the Photo cell
    // although nothing was placed.
    QCOMPARE(reader.value(reader.cell(sheet, 1, 1)).toString(), QString());
    QCOMPARE(reader.value(reader.cell(sheet, 2, 1)).toString(), QString());
    reader.quit(app);
}

TemplateContext tst_pictureSizes::pictureContext(omObject *doc, const QString &photo, const QString &logo)
{
    // The fields are appended to doc, so calling this twice on one object would add them twice;
    // each test calls it once.
    doc->fields << omFieldPtr(createField(ftString, 1, "Photo", true, 0))
                << omFieldPtr(createField(ftString, 2, "Logo", true, 0));
    TemplateContext context;
    context.fields = walkTemplateFields(doc, [](int) { return nullptr; }).fields;
    context.values = {{"[Doc.Photo]", photo}, {"[Doc.Logo]", logo}};
    context.workDir = QDir::currentPath();
    return context;
}

QStringList tst_pictureSizes::fillWord(const TemplateContext &context, const QString &text, QString *output,
                                       const std::function<void()> &onMessage)
{
    QStringList messages;
    // The texts returned on a setup failure make the callers' message counts fail.
    if (!QDir().mkpath("Doc"))
        return {"no folder"};
    {
        DocxDocument blank;
        blank.createBlank();
        blank.insertAfter(text);
        if (!blank.save("Doc/Form.docx"))
            return {"not saved"};
    }
    WordFillJob job;
    job.templatePath = QDir::current().absoluteFilePath("Doc/Form.docx");
    job.suffix = "docx";
    job.objectName = "Doc";
    job.context = context;
    DocxWord word;
    word.setVersion(DocxWord::version);
    // Each message is kept and then onMessage runs, so a test can act while the fill waits on that
    // message.
    WordFiller filler(word, nullptr, [&](const QString &m) {
        messages << m;
        if (onMessage)
            onMessage();
    });
    // Any result other than Filled adds a message, which callers' counts then see.
    if (filler.fill(job) != WordFiller::Filled)
        messages << "not filled";
    *output = filler.outputPath();
    return messages;
}

// A fill reads each picture once: the picture placed is the one its token
// checked, though the file changes in between (here while the box naming
// another picture is up), and however many tokens name it.
void tst_pictureSizes::readOncePerFill()
{
    const QByteArray fine = png(40, 20, 0, true);
    write(".img/huge.png", png(100000, 100000, 0, false));
    write(".img/fine.png", fine);
    omObject doc(3, "Doc", 3);
    const TemplateContext context = pictureContext(&doc, "huge", "fine");
    QString outputPath;
    const QStringList messages =
        fillWord(context, QStringLiteral("[image(Doc.Logo)] [image(Doc.Photo)] [image(Doc.Logo)]"), &outputPath,
                 [] { write(".img/fine.png", png(40, 20, 0, false)); });
    QCOMPARE(messages.size(), 1);
    OoxmlPackage out;
    QVERIFY(out.open(outputPath));
    // Both Logo tokens become pictures; Photo is not placed.
    QCOMPARE(out.part("word/document.xml").count("<wp:inline"), 2);
    const QStringList media = out.partNames().filter(QStringLiteral("word/media/"));
    QVERIFY(!media.isEmpty());
    // Every media part holds fine's bytes as first read, not the rewritten file.
    for (const QString &part : media)
        QCOMPARE(out.part(part), fine);
    // Outside a fill the file is read as it is now.
    PictureFile now;
    // PictureFile reads the file as it is now, without image data, so read fails.
    QVERIFY(!now.read(".img/fine.png"));
}

VESK_TEST_MAIN(tst_pictureSizes)
#include "tst_pictureSizes.moc"

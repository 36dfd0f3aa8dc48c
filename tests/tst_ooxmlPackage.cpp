#include "DocxDocument.h"
#include "FaultPoint.h"
#include "LibreOfficeBridge.h"
#include "OoxmlPackage.h"
#include "PackageLimits.h"
#include "TestEnv.h"
#include "XlsxExcelBackend.h"
#include "zipBytes.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QtEndian>
#include <QTemporaryDir>

#include <quazip/quazip.h>
#include <quazip/quazipfile.h>
#include <quazip/quazipnewinfo.h>
#include <zlib.h>

namespace {

// One entry of a zip made for a test: stored or deflated, declaring its
// true size unless a test lies.
struct Stored
{
    QString name;
    QByteArray data;
    bool deflate = true;
    quint64 declared = 0; // 0: the true size
};

QByteArray zipOf(const QList<Stored> &entries)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    QuaZip zip(&buffer);
    zip.setZip64Enabled(true);
    zip.setUtf8Enabled(true);
    if (!zip.open(QuaZip::mdCreate))
        return QByteArray();
    for (const Stored &e : entries) {
        QuaZipFile file(&zip);
        QuaZipNewInfo info(e.name);
        info.uncompressedSize = ulong(e.declared ? e.declared : quint64(e.data.size()));
        const QByteArray raw = e.deflate ? zipBytes::deflated(e.data) : e.data;
        const quint32 crc = zipBytes::crc(e.data);
        if (!file.open(QIODevice::WriteOnly, info, nullptr, crc, e.deflate ? Z_DEFLATED : 0, Z_DEFAULT_COMPRESSION,
                       true)
            || file.write(raw) != raw.size())
            return QByteArray();
        file.close();
    }
    zip.close();
    return zip.getZipError() == ZIP_OK ? bytes : QByteArray();
}

// The central directory's record of each entry, by name.
QHash<QString, qsizetype> directoryRecords(const QByteArray &zip)
{
    QHash<QString, qsizetype> records;
    for (qsizetype at = zip.indexOf("PK\x01\x02"); at >= 0; at = zip.indexOf("PK\x01\x02", at + 4)) {
        const int length = uchar(zip[at + 28]) | uchar(zip[at + 29]) << 8;
        records.insert(QString::fromUtf8(zip.mid(at + 46, length)), at);
    }
    return records;
}

// The records of the names given made to name the bytes of the first one
// (its method, CRC, sizes and local header): entries sharing their bytes.
QByteArray sharingBytes(QByteArray zip, const QStringList &names)
{
    const QHash<QString, qsizetype> records = directoryRecords(zip);
    const qsizetype from = records.value(names.first());
    for (const QString &name : names.mid(1)) {
        const qsizetype to = records.value(name);
        for (const auto &[offset, length] : {std::pair<int, int>{10, 2}, {16, 12}, {42, 4}})
            zip.replace(to + offset, length, zip.mid(from + offset, length));
    }
    return zip;
}

const QByteArray wordTypes = "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\"/>";

// Eighteen entries, the content types and seventeen small parts.
QList<zipBytes::Written> eighteenEntries()
{
    QList<zipBytes::Written> entries{{"[Content_Types].xml", wordTypes}};
    for (int i = 1; i < 18; ++i)
        entries << zipBytes::Written{QStringLiteral("word/p%1.xml").arg(i, 2, 10, QLatin1Char('0')).toUtf8(),
                                     "<p n=\"" + QByteArray::number(i) + "\">" + QByteArray(200, 'x') + "</p>"};
    return entries;
}

// The zip (of entries not zip64, no comment) with a second central
// directory before its own, naming the entry name otherwise, and end
// records leading to both: a zip64 locator in the end record's comment
// leads to the second (the zip library takes the last locator it finds),
// or the end record's own values do while a zip64 locator right before it
// leads to the first and a broken one in its comment passes it over.
QByteArray twoDirectories(const QByteArray &zip, const QByteArray &name, bool locatorInComment)
{
    using namespace zipBytes;
    const qsizetype endAt = zip.size() - 22;
    const quint32 size = qFromLittleEndian<quint32>(zip.constData() + endAt + 12);
    const quint32 at = qFromLittleEndian<quint32>(zip.constData() + endAt + 16);
    const quint16 count = qFromLittleEndian<quint16>(zip.constData() + endAt + 10);
    const QByteArray directory = zip.mid(at, size);
    QByteArray other = directory;
    other.replace(name, QByteArray(name).replace('0', 'x'));
    QByteArray out = zip.left(at);
    const quint64 otherAt = quint64(out.size());
    out += other;
    const quint64 recordAt = locatorInComment ? zip64EndRecord(out, count, quint64(other.size()), otherAt) : 0;
    const quint64 directoryAt = quint64(out.size());
    out += directory;
    QByteArray locator = "PK\x06\x07";
    put32(locator, 0);
    put64(locator, locatorInComment ? recordAt : zip64EndRecord(out, count, size, directoryAt));
    put32(locator, 1);
    if (!locatorInComment)
        out += locator;
    const quint64 endRecordAt = quint64(out.size());
    out += "PK\x05\x06";
    put16(out, 0);
    put16(out, 0);
    put16(out, count);
    put16(out, count);
    put32(out, locatorInComment ? size : quint32(endRecordAt - otherAt));
    put32(out, locatorInComment ? quint32(directoryAt) : quint32(otherAt));
    put16(out, 20);
    if (!locatorInComment)
        locator = QByteArray("PK\x06\x07") + QByteArray(16, '\0'); // of no disk
    return out + locator;
}

const QByteArray relsHead = "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">";

} // namespace

// The office file layer: a package's parts round trip through a real zip,
// and the converter answers plainly when soffice is not there.
class tst_ooxmlPackage : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void partsRoundTripInOrder();
    void xmlKeepsEverySpace();
    void contentTypesAndRelationships();
    void addedListingsAreReadCopiedAndSaved();
    void resolveTarget_data();
    void resolveTarget();
    void unchangedPartsRoundTrip();
    void notAZipIsRefused();
    void hostileZipsAreRefused_data();
    void hostileZipsAreRefused();
    void unreadPartsAreNotInflated_data();
    void unreadPartsAreNotInflated();
    void disagreeingRecordsAreRefused_data();
    void disagreeingRecordsAreRefused();
    void realFilesRezippedStillOpen_data();
    void realFilesRezippedStillOpen();
    void saveReadsItsPackageBack_data();
    void saveReadsItsPackageBack();
    void missingSofficeIsReported();
};

void tst_ooxmlPackage::partsRoundTripInOrder()
{
    OoxmlPackage pkg;
    pkg.setPart("word/document.xml", "<doc>ä</doc>");
    pkg.setPart("[Content_Types].xml", "<Types/>");
    pkg.setPart("docProps/app.xml", "<app/>");
    pkg.setPart("/word/media/a.png", QByteArray(3000, '\x01'));
    pkg.removePart("docProps/app.xml");
    QString saveError;
    QVERIFY2(pkg.save("a.docx", &saveError), qPrintable(saveError));

    OoxmlPackage back;
    QVERIFY(back.open("a.docx"));
    QCOMPARE(back.partNames(),
             (QStringList{"[Content_Types].xml", "word/document.xml", "word/media/a.png"}));
    QCOMPARE(back.part("word/document.xml"), QByteArray("<doc>ä</doc>"));
    QVERIFY(back.has("/word/media/a.png"));
    QCOMPARE(back.part("word/media/a.png").size(), 3000);
    QVERIFY(!back.has("docProps/app.xml"));

    // A new part goes after the old ones; the file is replaced whole.
    back.setPart("word/header1.xml", "<hdr/>");
    QVERIFY(back.save("a.docx"));
    OoxmlPackage again;
    QVERIFY(again.open("a.docx"));
    QCOMPARE(again.partNames().last(), QString("word/header1.xml"));
    QCOMPARE(QDir().entryList({"a.docx*"}, QDir::Files | QDir::Hidden), QStringList{"a.docx"});

    QString error;
    QVERIFY(!back.save("no-such-folder/a.docx", &error));
    QVERIFY(!error.isEmpty());
}

void tst_ooxmlPackage::xmlKeepsEverySpace()
{
    const QByteArray xml = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
                           "<w:p xmlns:w=\"x\"><w:r><w:t xml:space=\"preserve\"> </w:t></w:r>"
                           "<w:r><w:t>a &amp; b</w:t></w:r></w:p>";
    pugi::xml_document doc;
    QVERIFY(OoxmlPackage::parseXml(xml, doc));
    QCOMPARE(QByteArray(doc.child("w:p").first_child().child("w:t").text().get()), QByteArray(" "));
    const QByteArray out = OoxmlPackage::writeXml(doc);
    QVERIFY2(out.startsWith("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>"), out.constData());
    QVERIFY2(out.contains("<w:t xml:space=\"preserve\"> </w:t>"), out.constData());
    QVERIFY2(out.contains("a &amp; b"), out.constData());
    QVERIFY(!OoxmlPackage::parseXml("<a><b></a>", doc));
}

void tst_ooxmlPackage::contentTypesAndRelationships()
{
    OoxmlPackage pkg;
    pkg.setPart("word/document.xml", "<w:document/>");
    pkg.addOverrideContentType("word/document.xml", "application/doc+xml");
    pkg.addDefaultContentType("png", "image/png");
    pkg.addDefaultContentType("PNG", "image/other"); // one type per extension
    pkg.addOverrideContentType("/word/document.xml", "application/doc2+xml");
    const QByteArray types = pkg.part("[Content_Types].xml");
    QVERIFY2(types.contains("<Default Extension=\"png\" ContentType=\"image/png\"/><Override PartName=\"/word/document.xml\" "
                            "ContentType=\"application/doc2+xml\"/>"),
             types.constData());
    QCOMPARE(types.count("Override"), 1);
    QVERIFY(!types.contains("image/other"));

    QVERIFY(!pkg.has("word/_rels/document.xml.rels"));
    const QString a = pkg.addRelationship("word/document.xml", "http://x/image", "media/image1.png");
    const QString b = pkg.addRelationship("word/document.xml", "http://x/hyperlink", "https://example.org/a");
    QCOMPARE(a, QString("rId1"));
    QCOMPARE(b, QString("rId2"));
    QVERIFY(pkg.has("word/_rels/document.xml.rels"));
    QCOMPARE(pkg.relationshipTarget("word/document.xml", a), QString("word/media/image1.png"));
    QCOMPARE(pkg.relationshipTarget("word/document.xml", b), QString()); // external
    QCOMPARE(pkg.relationshipTarget("word/document.xml", "rId9"), QString());

    // Existing ids are never reused, even with gaps.
    pkg.setPart("word/_rels/document.xml.rels",
                "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
                "<Relationship Id=\"rId3\" Type=\"t\" Target=\"styles.xml\"/></Relationships>");
    QCOMPARE(pkg.addRelationship("word/document.xml", "t", "x.xml"), QString("rId2"));
    QCOMPARE(pkg.addRelationship("word/document.xml", "t", "y.xml"), QString("rId4"));
    QCOMPARE(pkg.relationshipTarget("word/document.xml", "rId3"), QString("word/styles.xml"));
    QCOMPARE(pkg.relationshipTargets("word/document.xml", "t"),
             (QStringList{"word/styles.xml", "word/x.xml", "word/y.xml"}));
}

// What the add functions keep parsed is what every reader of the package
// gets: the part read, a copy, the saved file; a part set whole wins.
void tst_ooxmlPackage::addedListingsAreReadCopiedAndSaved()
{
    OoxmlPackage pkg;
    pkg.setPart("word/document.xml", "<w:document xmlns:w=\"w\"/>");
    // A package is saved holding every part its relationships lead to.
    for (int i = 1; i <= 300; ++i) {
        pkg.setPart(QString("word/media/image%1.png").arg(i), "png");
        QCOMPARE(pkg.addRelationship("word/document.xml", "http://x/image", QString("media/image%1.png").arg(i)),
                 QString("rId%1").arg(i));
    }
    pkg.addDefaultContentType("png", "image/png");
    QCOMPARE(pkg.relationshipTarget("word/document.xml", "rId300"), QString("word/media/image300.png"));
    const OoxmlPackage copy = pkg;
    QVERIFY(pkg.save("listings.zip"));
    OoxmlPackage saved;
    QVERIFY(saved.open("listings.zip"));
    for (const OoxmlPackage *p : QList<const OoxmlPackage *>{&pkg, &copy, &saved}) {
        QCOMPARE(p->part("word/_rels/document.xml.rels").count("<Relationship "), 300);
        QCOMPARE(p->part("[Content_Types].xml").count("Extension=\"png\""), 1);
        QStringList names = p->partNames();
        QCOMPARE(names.filter("word/media/").size(), 300);
        names.removeIf([](const QString &name) { return name.startsWith("word/media/"); });
        names.sort();
        QCOMPARE(names, (QStringList{"[Content_Types].xml", "word/_rels/document.xml.rels", "word/document.xml"}));
    }
    // Changes after the copy stay with the package that made them.
    pkg.addRelationship("word/document.xml", "http://x/image", "media/more.png");
    QCOMPARE(copy.part("word/_rels/document.xml.rels").count("<Relationship "), 300);
    QCOMPARE(pkg.part("word/_rels/document.xml.rels").count("<Relationship "), 301);
    pkg.setPart("word/_rels/document.xml.rels", "<Relationships/>");
    QCOMPARE(pkg.relationshipTarget("word/document.xml", "rId1"), QString());
    QCOMPARE(pkg.addRelationship("word/document.xml", "t", "x.xml"), QString("rId1"));
}

void tst_ooxmlPackage::resolveTarget_data()
{
    QTest::addColumn<QString>("source");
    QTest::addColumn<QString>("target");
    QTest::addColumn<QString>("part");
    QTest::newRow("same folder") << "word/document.xml" << "media/a.png" << "word/media/a.png";
    QTest::newRow("up") << "xl/worksheets/sheet1.xml" << "../drawings/d1.xml" << "xl/drawings/d1.xml";
    QTest::newRow("absolute") << "word/document.xml" << "/customXml/item1.xml" << "customXml/item1.xml";
    QTest::newRow("root rels") << "" << "word/document.xml" << "word/document.xml";
    QTest::newRow("dot") << "word/document.xml" << "./theme/t.xml" << "word/theme/t.xml";
}

void tst_ooxmlPackage::resolveTarget()
{
    QFETCH(QString, source);
    QFETCH(QString, target);
    QFETCH(QString, part);
    QCOMPARE(OoxmlPackage::resolveTarget(source, target), part);
}

void tst_ooxmlPackage::unchangedPartsRoundTrip()
{
    // Parts not changed are written back as they were compressed.
    OoxmlPackage original;
    QVERIFY(original.open(TestEnv::sourceFile("fixtures/word/template.docx")));
    OoxmlPackage pkg = original;
    pkg.setPart("word/document.xml", "<changed/>");
    QVERIFY(pkg.save("copy.docx"));
    OoxmlPackage back;
    QVERIFY(back.open("copy.docx"));
    QStringList order = original.partNames();
    order.removeAll("[Content_Types].xml");
    order.prepend("[Content_Types].xml");
    QCOMPARE(back.partNames(), order);
    for (const QString &name : original.partNames())
        if (name != "word/document.xml")
            QCOMPARE(back.part(name), original.part(name));
    QCOMPARE(back.part("word/document.xml"), QByteArray("<changed/>"));
    QVERIFY(back.part("word/styles.xml").contains("<w:styles"));
}

void tst_ooxmlPackage::notAZipIsRefused()
{
    QFile f("broken.docx");
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("this is not a zip file at all");
    f.close();
    OoxmlPackage pkg;
    QVERIFY(!pkg.open("broken.docx"));
    QVERIFY(!pkg.open("missing.docx"));
    QVERIFY(pkg.partNames().isEmpty());
}

void tst_ooxmlPackage::hostileZipsAreRefused_data()
{
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QStringList>("sharing"); // entries made to name the first one's bytes
    QTest::addColumn<bool>("onlyCopy");       // the bytes they share are the only ones they hold
    QTest::addColumn<bool>("opens");

    const QStringList none;
    QTest::newRow("ordinary names") << QStringList{"word/document.xml", "word/media/image 1.png", "docProps/",
                                                   "Übersicht/ä.xml", "customXml/item1.xml"}
                                    << none << false << true;
    QTest::newRow("a control character") << QStringList{"word/\x01x.xml"} << none << false << false;
    QTest::newRow("a DEL") << QStringList{"word/x\x7f.xml"} << none << false << false;
    QTest::newRow("a line break") << QStringList{"word/a\nb.xml"} << none << false << false;
    QTest::newRow("names equal but for case") << QStringList{"word/document.xml", "Word/Document.XML"} << none << false
                                              << false;
    QTest::newRow("an empty piece") << QStringList{"word//x.xml"} << none << false << false;
    QTest::newRow("a . piece") << QStringList{"word/./x.xml"} << none << false << false;
    QTest::newRow("a .. piece") << QStringList{"word/../x.xml"} << none << false << false;
    QTest::newRow("a colon") << QStringList{"word/x:stream.xml"} << none << false << false;
    QTest::newRow("a trailing dot") << QStringList{"word/x."} << none << false << false;
    QTest::newRow("a folder with a trailing space") << QStringList{"word /x.xml"} << none << false << false;
    QTest::newRow("a folder named ..") << QStringList{"../"} << none << false << false;
    QTest::newRow("two entries sharing their bytes")
        << QStringList{"customXml/a1.xml", "customXml/a2.xml"} << QStringList{"customXml/a1.xml", "customXml/a2.xml"}
        << false << false;
    QStringList many{"customXml/b00.xml"};
    for (int i = 1; i < 40; ++i)
        many << QStringLiteral("customXml/b%1.xml").arg(i, 2, 10, QLatin1Char('0'));
    QTest::newRow("40 entries naming one entry's bytes") << many << many << true << false;
}

// A name that could reach a path outside the package's folder, or mean
// another part, refuses the package as damaged; so do entries whose
// directory records name one another's bytes (each would be read again: a
// small file holding gigabytes). Nothing is inflated.
void tst_ooxmlPackage::hostileZipsAreRefused()
{
    QFETCH(QStringList, names);
    QFETCH(QStringList, sharing);
    QFETCH(bool, onlyCopy);
    QFETCH(bool, opens);
    QList<Stored> entries{{"[Content_Types].xml", wordTypes}};
    // Incompressible bytes, as many as in the rest of the file, stored.
    QByteArray noise(16 << 10, Qt::Uninitialized);
    quint32 seed = 7;
    for (char &c : noise)
        c = char((seed = seed * 1103515245u + 12345u) >> 24);
    for (const QString &name : names) {
        const bool empty = name.endsWith('/') || (onlyCopy && name != names.first());
        entries << Stored{name, empty ? QByteArray() : noise, false};
    }
    QByteArray zip = zipOf(entries);
    QVERIFY(!zip.isEmpty());
    if (!sharing.isEmpty())
        zip = sharingBytes(zip, sharing);
    OoxmlPackage::resetBytesInflated();
    OoxmlPackage pkg;
    QCOMPARE(pkg.openData(zip), opens);
    QCOMPARE(pkg.refusal(), opens ? PackageRefusal::None : PackageRefusal::Unreadable);
    QCOMPARE(OoxmlPackage::bytesInflated(), qint64(0));
    if (opens)
        QCOMPARE(pkg.part(names.first()), noise);
}

void tst_ooxmlPackage::unreadPartsAreNotInflated_data()
{
    QTest::addColumn<quint64>("declared");
    QTest::addColumn<bool>("read");
    // 0 copied as stored, 1 refused when read, 2 refused at the open, 3
    // refused when copied (its bytes are not what it declares)
    QTest::addColumn<int>("outcome");

    QTest::newRow("its own size declared, not read") << quint64(100000) << false << 0;
    QTest::newRow("100 MB declared, not read") << (quint64(100) << 20) << false << 3;
    QTest::newRow("100 MB declared, read") << (quint64(100) << 20) << true << 1;
    QTest::newRow("4 GB declared") << quint64(0xFFFFFFFFu) << false << 2;
    QTest::newRow("a terabyte declared (zip64)") << (quint64(1) << 40) << false << 2;
    QTest::newRow("2^63 declared (zip64)") << (quint64(1) << 63) << false << 2;
}

// An entry nothing reads is copied into the saved package as it is stored,
// never inflated, whatever size it declares; one that is read is refused
// for the size it declares before anything is allocated for it. A size of
// 4 GB or more refuses the package at its open. A stored entry declaring
// another size than it stores is damaged.
void tst_ooxmlPackage::unreadPartsAreNotInflated()
{
    QFETCH(quint64, declared);
    QFETCH(bool, read);
    QFETCH(int, outcome);
    const QByteArray media(100000, 'm');
    const QByteArray zip = zipOf({{"[Content_Types].xml", wordTypes}, {"word/media/a.bin", media, true, declared}});
    QVERIFY(!zip.isEmpty());
    OoxmlPackage::resetBytesInflated();
    OoxmlPackage pkg;
    QCOMPARE(pkg.openData(zip), outcome != 2);
    if (outcome == 2) {
        QCOMPARE(pkg.refusal(), PackageRefusal::TooLarge);
        QCOMPARE(OoxmlPackage::bytesInflated(), qint64(0));
        return;
    }
    if (read) {
        QVERIFY(pkg.part("word/media/a.bin").isEmpty());
        QCOMPARE(pkg.refusal(), PackageRefusal::TooLarge);
        QVERIFY(!pkg.save("out.docx"));
        QCOMPARE(OoxmlPackage::bytesInflated(), qint64(0));
        return;
    }
    pkg.setPart("word/document.xml", "<changed/>");
    QString error;
    bool damaged = false;
    if (outcome == 3) {
        // Checked as it is copied, never held inflated.
        QVERIFY(!pkg.save("refused.docx", &error, &damaged));
        QVERIFY(damaged);
        QCOMPARE(error, QString("the entry word/media/a.bin is damaged: its bytes do not give the size and CRC its "
                                "zip records state"));
        QCOMPARE(OoxmlPackage::bytesInflated(), qint64(0));
        QVERIFY(!QFile::exists("refused.docx"));
        // Stored, a size not its own.
        OoxmlPackage stored;
        QVERIFY(!stored.openData(
            zipOf({{"[Content_Types].xml", wordTypes}, {"word/media/a.bin", media, false, declared}})));
        QCOMPARE(stored.refusal(), PackageRefusal::Unreadable);
        return;
    }
    QVERIFY2(pkg.save("out.docx", &error), qPrintable(error));
    QCOMPARE(OoxmlPackage::bytesInflated(), qint64(0));
    QFile out("out.docx");
    QVERIFY(out.open(QIODevice::ReadOnly));
    QVERIFY(out.readAll().contains(zipBytes::deflated(media)));

}

void tst_ooxmlPackage::disagreeingRecordsAreRefused_data()
{
    QTest::addColumn<QString>("change");
    QTest::addColumn<QString>("why"); // empty: it opens

    QTest::newRow("deflated, the records agreeing") << "" << "";
    QTest::newRow("data descriptors") << "descriptors" << "";
    QTest::newRow("zip64 extras") << "zip64" << "";
    QTest::newRow("zip64 extras and data descriptors") << "zip64 descriptors" << "";
    QTest::newRow("stored entries") << "stored" << "";
    QTest::newRow("all three, mixed") << "mixed" << "";
    QTest::newRow("a local CRC not its own under bit 3") << "crc under descriptor" << "";
    QTest::newRow("an end record counting 5 of 18 entries")
        << "count 5" << "the zip end record counts 5 entries, its central directory holds 18";
    QTest::newRow("an end record counting 19 of 18 entries")
        << "count 19" << "the zip end record counts 19 entries, its central directory holds 18";
    QTest::newRow("a local header naming another entry")
        << "local name" << "the local header of word/p03.xml names word/p04.xml";
    QTest::newRow("a local header giving another method")
        << "local method" << "the local header of word/p03.xml gives the method 0, its directory record 8";
    QTest::newRow("a local header giving another CRC")
        << "local crc" << "the local header of word/p03.xml gives another size or CRC than its directory record";
    // 2^64 - 5: the sums of where a header ends wrap round to the file's start.
    QTest::newRow("a zip64 locator in the end record's comment")
        << "locator in comment" << "the zip's end records lead to different central directories";
    QTest::newRow("a zip64 end record passed over for the end record's own")
        << "zip64 passed over" << "the zip's end records lead to different central directories";
    QTest::newRow("a zip64 offset just short of 2^64")
        << "zip64 wrapping offset" << "the local header of word/p03.xml is missing";
}

// The zip library reads as many entries as the end record counts, each
// from where its local header says: records that disagree would give
// another package than other readers see, and are refused as damaged.
// What real writers store (data descriptors, zip64 extras, stored
// entries) opens.
void tst_ooxmlPackage::disagreeingRecordsAreRefused()
{
    QFETCH(QString, change);
    QFETCH(QString, why);
    QList<zipBytes::Written> entries = eighteenEntries();
    for (int i = 0; i < entries.size(); ++i) {
        zipBytes::Written &e = entries[i];
        if (change == "mixed") {
            e = zipBytes::asOthersStore(e.name, e.data, i);
            continue;
        }
        e.descriptor = change.contains("descriptors");
        e.zip64 = change.contains("zip64");
        e.stored = change == "stored";
    }
    zipBytes::Written &third = entries[3];
    if (change == "local name")
        third.localName = entries[4].name;
    else if (change == "local method")
        third.localMethod = 0;
    else if (change == "local crc")
        third.localCrcWrong = true;
    else if (change == "crc under descriptor")
        third.descriptor = third.localCrcWrong = true;
    QByteArray zip = zipBytes::handZip(entries);
    if (change.startsWith("count "))
        zip = zipBytes::endRecordCounting(zip, quint16(change.mid(6).toInt()));
    if (change == "locator in comment" || change == "zip64 passed over")
        zip = twoDirectories(zip, third.name, change == "locator in comment");
    if (change == "zip64 wrapping offset") {
        // The last field of the fourth entry's zip64 extra in the directory.
        const qsizetype at = zip.lastIndexOf(third.name + QByteArray("\x01\x00\x18\x00", 4));
        QVERIFY(at > 0);
        zip.replace(at + third.name.size() + 20, 8, QByteArray("\xFB\xFF\xFF\xFF\xFF\xFF\xFF\xFF", 8));
    }

    OoxmlPackage::resetBytesInflated();
    OoxmlPackage pkg;
    QCOMPARE(pkg.openData(zip), why.isEmpty());
    if (!why.isEmpty()) {
        QCOMPARE(pkg.refusal(), PackageRefusal::Unreadable);
        QCOMPARE(pkg.refusalReason(), why);
        QCOMPARE(OoxmlPackage::bytesInflated(), qint64(0));
        return;
    }
    QCOMPARE(pkg.partNames().size(), 18);
    for (const zipBytes::Written &e : std::as_const(entries))
        QCOMPARE(pkg.part(QString::fromUtf8(e.name)), e.data);
    // Saved and read back as the program writes a package.
    QString error;
    QVERIFY2(pkg.save("agreeing.docx", &error), qPrintable(error));
}

void tst_ooxmlPackage::realFilesRezippedStillOpen_data()
{
    QTest::addColumn<QString>("fixture");
    for (const char *name : {"word/invoice.docx", "word/template.docx", "word/split-runs.docx", "word/words.docx",
                             "invoice-template.xlsx", "excel-journey/journey.xlsx", "excel-journey/russian.xlsx",
                             "excel-journey/german.xlsx"})
        QTest::newRow(name) << name;
}

// The project's real templates, their entries written again as other
// writers store them (data descriptors, zip64 extras, stored entries),
// open as they did, and save.
void tst_ooxmlPackage::realFilesRezippedStillOpen()
{
    QFETCH(QString, fixture);
    const QString path = TestEnv::sourceFile("fixtures/" + fixture);
    OoxmlPackage original;
    QVERIFY(original.open(path));
    QList<zipBytes::Written> entries;
    for (const QString &name : original.partNames())
        entries << zipBytes::asOthersStore(name.toUtf8(), original.part(name), int(entries.size()));
    const QString suffix = QFileInfo(fixture).suffix();
    const QString rezipped = "rezipped." + suffix, saved = "saved." + suffix;
    {
        QFile f(rezipped);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(zipBytes::handZip(entries));
    }
    QString error;
    if (suffix == "docx") {
        DocxDocument before, after;
        QVERIFY(before.open(path));
        QVERIFY2(after.open(rezipped), qPrintable(after.whyRefused()));
        QCOMPARE(after.text(), before.text());
        after.replaceAll("[", "(");
        QVERIFY2(after.save(saved, &error), qPrintable(error));
        DocxDocument again;
        QVERIFY2(again.open(saved), qPrintable(again.whyRefused()));
        QCOMPARE(again.text(), QString(before.text()).replace('[', '('));
        return;
    }
    XlsxExcelBackend before, after;
    const ExcelLayer::Ref first = before.open(before.workbooks(before.createApplication()), path);
    const ExcelLayer::Ref book = after.open(after.workbooks(after.createApplication()), rezipped);
    QVERIFY(first);
    QVERIFY2(book, qPrintable(after.lastError()));
    QCOMPARE(after.count(after.worksheets(book)), before.count(before.worksheets(first)));
    QVERIFY2(after.saveAs(book, saved, &error), qPrintable(error));
    XlsxExcelBackend again;
    QVERIFY2(again.open(again.workbooks(again.createApplication()), saved), qPrintable(again.lastError()));
}

void tst_ooxmlPackage::saveReadsItsPackageBack_data()
{
    QTest::addColumn<QString>("change");
    QTest::addColumn<QString>("fault"); // the step of the writer that faults
    QTest::addColumn<QString>("why");   // empty: it is saved

    const QString none = ", which the document does not hold";
    QTest::newRow("a relationship added to a part there") << "relate a.png" << "" << "";
    QTest::newRow("a part removed that nothing names") << "remove a.png" << "" << "";
    QTest::newRow("a relationship added to no part")
        << "relate none.png" << "" << "the relationship rId3 of word/document.xml leads to word/media/none.png" + none;
    QTest::newRow("a part removed that a relationship names")
        << "remove styles" << "" << "the relationship rId2 of word/document.xml leads to word/styles.xml" + none;
    QTest::newRow("a part named with a colon")
        << "set word/a:b.xml" << "" << "a part would be named word/a:b.xml, which no package may hold";
    QTest::newRow("a part named with a control character")
        << "set word/a\tb.xml" << "" << "a part would be named word/a\tb.xml, which no package may hold";
    QTest::newRow("a part named with 2,000 characters")
        << "set long" << "" << "a part would be named word/" + QString(75, 'a') + "..., which no package may hold";
    // Part names compare without ASCII case: the name leads to the part.
    QTest::newRow("a part named as another in another case") << "set word/Styles.xml" << "" << "";
    QTest::newRow("a part written that is no XML")
        << "set word/document.xml" << "" << "the part word/document.xml written is not well-formed XML";
    QTest::newRow("an entry the writer leaves out")
        << "" << "package-entry-left-out#2" << "the document written lacks the entry word/document.xml";
    QTest::newRow("an unchanged entry the writer garbles")
        << "" << "package-entry-garbled#4" << "the entry word/styles.xml was not written as the template stores it";
    QTest::newRow("a written part the writer garbles")
        << "relate a.png" << "package-entry-garbled#3" << "the part word/_rels/document.xml.rels was not written whole";
}

// A save reads back what it wrote before the file replaces anything: an
// entry left out or not written whole, a part that is no XML, a name no
// package may hold, a relationship leading nowhere (but those that led
// nowhere in the template) write nothing, and say why.
void tst_ooxmlPackage::saveReadsItsPackageBack()
{
    QFETCH(QString, change);
    QFETCH(QString, fault);
    QFETCH(QString, why);
    const QByteArray rels = relsHead + "<Relationship Id=\"rId1\" Type=\"http://x/image\" Target=\"media/gone.png\"/>"
                            "<Relationship Id=\"rId2\" Type=\"http://x/styles\" Target=\"styles.xml\"/>"
                            "</Relationships>";
    OoxmlPackage pkg;
    QVERIFY(pkg.openData(zipOf({{"[Content_Types].xml", wordTypes},
                                {"word/document.xml", "<w:document/>"},
                                {"word/_rels/document.xml.rels", rels},
                                {"word/styles.xml", "<styles/>"},
                                {"word/media/a.png", QByteArray(500, 'p'), false}})));
    const QString what = change.section(' ', 1);
    if (change.startsWith("relate"))
        pkg.addRelationship("word/document.xml", "http://x/image", "media/" + what);
    else if (change == "remove a.png")
        pkg.removePart("word/media/a.png");
    else if (change == "remove styles")
        pkg.removePart("word/styles.xml");
    else if (change == "set long")
        pkg.setPart("word/" + QString(2000, 'a') + ".xml", "<a/>");
    else if (change == "set word/document.xml")
        pkg.setPart(what, "<w:document><w:body></w:document>");
    else if (change.startsWith("set"))
        pkg.setPart(what, "<a/>");
    setFaultStep(fault.toUtf8());
    // An earlier document at the name stays as it was when nothing is saved.
    QDir().mkpath("out");
    const QString path = QDir::current().absoluteFilePath("out/letter.docx");
    QFile earlier(path);
    QVERIFY(earlier.open(QIODevice::WriteOnly));
    earlier.write("earlier");
    earlier.close();
    QString error;
    bool damaged = true;
    const bool saved = pkg.save(path, &error, &damaged);
    setFaultStep(QByteArray());
    QCOMPARE(QDir("out").entryList(QDir::Files | QDir::Hidden), QStringList{"letter.docx"});
    if (why.isEmpty()) {
        QVERIFY2(saved, qPrintable(error));
        QVERIFY(!damaged);
        OoxmlPackage back;
        QVERIFY(back.open(path));
        QCOMPARE(back.partNames(), pkg.partNames());
        if (change == "set word/Styles.xml") {
            QVERIFY(!back.partNames().contains("word/Styles.xml"));
            QCOMPARE(back.part("word/styles.xml"), QByteArray("<a/>"));
        }
        return;
    }
    QVERIFY(!saved);
    QVERIFY(damaged);
    QCOMPARE(error, why);
    QVERIFY(earlier.open(QIODevice::ReadOnly));
    QCOMPARE(earlier.readAll(), QByteArray("earlier"));
}

void tst_ooxmlPackage::missingSofficeIsReported()
{
    LibreOfficeBridge::setProgram(QDir::current().filePath("no-soffice-here"));
    QVERIFY(!LibreOfficeBridge::available());
    QString error;
    QVERIFY(!LibreOfficeBridge::convert({"a.doc"}, "docx", QDir::currentPath(), &error));
    QVERIFY(error.contains("soffice"));
    QCOMPARE(LibreOfficeBridge::outputPath("/x/y/a.b.doc", "pdf:writer_pdf_Export", "/out"), QString("/out/a.b.pdf"));
    LibreOfficeBridge::setProgram(QString());
}

VESK_TEST_MAIN(tst_ooxmlPackage)
#include "tst_ooxmlPackage.moc"

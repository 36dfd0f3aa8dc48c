#include "LibreOfficeBridge.h"
#include "OoxmlPackage.h"
#include "TestEnv.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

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
    pkg.setPart("word/document.xml", "<w:document/>");
    for (int i = 1; i <= 300; ++i)
        QCOMPARE(pkg.addRelationship("word/document.xml", "http://x/image", QString("media/image%1.png").arg(i)),
                 QString("rId%1").arg(i));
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
    QVERIFY(original.open(QFINDTESTDATA("fixtures/word/template.docx")));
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

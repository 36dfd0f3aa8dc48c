#include "DocxDocument.h"
#include "TestEnv.h"
#include "WordFiller.h"

#include <QImage>

// The .docx backend's text work on real packages: tokens found through the
// pieces editors split them into, replaced keeping the first character's
// formatting, literal texts, line breaks, pictures at their own size.
class tst_docxDocument : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void splitTokensAreFound();
    void replacementKeepsFirstCharacterFormatting();
    void replacementIsLiteral_data();
    void replacementIsLiteral();
    void continuationTagsJoin();
    void lineBreaksBecomeParagraphs();
    void deepLineBreaksWithinTheirCost();
    void storiesOfWriterTemplate();
    void picturesTakeTheirTokensPlace();
    void blankDocumentTakesText();
    void rubyBaseIsText();
    void lineBreakInRubyBase_data();
    void lineBreakInRubyBase();

private:
    static QString fixture(const char *name);
    static OoxmlPackage rubyPackage();
    static QByteArray documentXml(DocxDocument &doc);
};

QString tst_docxDocument::fixture(const char *name)
{
    return TestEnv::sourceFile(QString("fixtures/word/") + name);
}

// A paragraph whose token is ruby's base text (split over two runs), its
// reading guide above it holding a token of its own.
OoxmlPackage tst_docxDocument::rubyPackage()
{
    DocxDocument blank;
    blank.createBlank();
    OoxmlPackage package = blank.package();
    package.setPart("word/document.xml",
                    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?><w:document "
                    "xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\"><w:body><w:p>"
                    "<w:r><w:t xml:space=\"preserve\">Name: </w:t></w:r><w:r><w:ruby><w:rubyPr><w:rubyAlign "
                    "w:val=\"center\"/></w:rubyPr><w:rt><w:r><w:t>[Client.Reading]</w:t></w:r></w:rt><w:rubyBase>"
                    "<w:r><w:rPr><w:b/></w:rPr><w:t>[Client.</w:t></w:r><w:r><w:t>Name]</w:t></w:r></w:rubyBase>"
                    "</w:ruby></w:r><w:r><w:t xml:space=\"preserve\"> end</w:t></w:r></w:p></w:body></w:document>");
    return package;
}

QByteArray tst_docxDocument::documentXml(DocxDocument &doc)
{
    return doc.package().part("word/document.xml");
}

void tst_docxDocument::splitTokensAreFound()
{
    DocxDocument doc;
    QVERIFY(doc.open(fixture("split-runs.docx")));
    const QStringList paragraphs = doc.paragraphTexts();
    QCOMPARE(paragraphs,
             (QStringList{"Proofing: [Client.Name] end", "Bookmark: [Client.Name]", "Revisions: [Client.Name]",
                          "Bold [Client.Name] plain", "Link: [Client.Name]", "Inserted: [Client.Name]",
                          "Deleted: [Client.Name]", "Field code: shown", "Spaces:   [Client.Name]   kept"}));
    QCOMPARE(WordFiller::scanTokens(doc.text()), QStringList{"[Client.Name]"});

    QCOMPARE(doc.replaceAll("[Client.Name]", "Ann"), 8);
    QCOMPARE(doc.paragraphTexts(),
             (QStringList{"Proofing: Ann end", "Bookmark: Ann", "Revisions: Ann", "Bold Ann plain", "Link: Ann",
                          "Inserted: Ann", "Deleted: Ann", "Field code: shown", "Spaces:   Ann   kept"}));
    QVERIFY(doc.save("out.docx"));

    DocxDocument back;
    QVERIFY(back.open("out.docx"));
    QCOMPARE(back.paragraphTexts(), doc.paragraphTexts());
    const QByteArray xml = documentXml(back);
    QVERIFY2(xml.contains("<w:bookmarkStart w:id=\"0\" w:name=\"mark\"/>"), xml.constData());
    QVERIFY2(xml.contains("<w:delText>Old</w:delText>"), xml.constData()); // the deletion stays a deletion
    QVERIFY2(xml.contains("QUOTE \"[Client.Name]\""), xml.constData());      // field codes are not text
    QVERIFY2(xml.contains("<w:hyperlink r:id=\"rId9\"><w:r><w:t xml:space=\"preserve\">Ann</w:t>"), xml.constData());
}

void tst_docxDocument::replacementKeepsFirstCharacterFormatting()
{
    DocxDocument doc;
    QVERIFY(doc.open(fixture("split-runs.docx")));
    doc.replaceAll("[Client.Name]", "Ann Lee");
    const QByteArray xml = documentXml(doc);
    // "Bold [Cl" + italic "ient.Name]": the value is bold, the rest as it was.
    QVERIFY2(xml.contains("<w:r><w:rPr><w:b/></w:rPr><w:t xml:space=\"preserve\">Bold </w:t></w:r>"
                          "<w:r><w:rPr><w:b/></w:rPr><w:t xml:space=\"preserve\">Ann Lee</w:t></w:r>"
                          "<w:r><w:t xml:space=\"preserve\"> plain</w:t></w:r>"),
             xml.constData());
    QVERIFY(!xml.contains("<w:i/>")); // the italic run held only token characters
}

void tst_docxDocument::replacementIsLiteral_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("xml");
    QTest::newRow("word codes") << "^p ^c ^l ^t" << "^p ^c ^l ^t" << QByteArray(">^p ^c ^l ^t<");
    QTest::newRow("xml specials") << "a<b>&\"c'" << "a<b>&\"c'" << QByteArray(">a&lt;b&gt;&amp;\"c'<");
    QTest::newRow("line break") << "one\vtwo\nthree" << "one\vtwo\vthree"
                                << QByteArray("one</w:t><w:br/><w:t xml:space=\"preserve\">two</w:t><w:br/>");
    QTest::newRow("tab") << "a\tb" << "a\tb" << QByteArray("a</w:t><w:tab/><w:t");
    QTest::newRow("not xml") << QString("a\x01" "b") + QChar(0xFFFF) + QChar(0xD800) + "c" << "abc" << QByteArray(">abc<");
    QTest::newRow("astral") << QString::fromUcs4(U"x\U0001F600y") << QString::fromUcs4(U"x\U0001F600y")
                            << QString::fromUcs4(U">x\U0001F600y<").toUtf8();
    QTest::newRow("empty") << "" << "" << QByteArray("Spaces:   </w:t>");
}

void tst_docxDocument::replacementIsLiteral()
{
    QFETCH(QString, value);
    QFETCH(QString, text);
    QFETCH(QByteArray, xml);
    DocxDocument doc;
    QVERIFY(doc.open(fixture("split-runs.docx")));
    doc.replaceAll("[Client.Name]", value);
    QCOMPARE(doc.paragraphTexts().last(), "Spaces:   " + text + "   kept");
    QVERIFY(doc.save("literal.docx"));
    DocxDocument back;
    QVERIFY(back.open("literal.docx"));
    QCOMPARE(back.paragraphTexts().last(), "Spaces:   " + text + "   kept");
    const QByteArray saved = documentXml(back);
    QVERIFY2(saved.contains(xml), saved.constData());
}

void tst_docxDocument::continuationTagsJoin()
{
    DocxDocument doc;
    QVERIFY(doc.open(fixture("split-runs.docx")));
    const QString tag = "1234abcd-5ef";
    QCOMPARE(doc.replaceAll("[Client.Name]", "first " + tag), 8);
    QCOMPARE(doc.replaceAll(tag, "second" + tag), 8);
    QCOMPARE(doc.replaceAll(tag, QString()), 8);
    QCOMPARE(doc.paragraphTexts().first(), QString("Proofing: first second end"));
}

void tst_docxDocument::lineBreaksBecomeParagraphs()
{
    DocxDocument doc;
    QVERIFY(doc.open(fixture("split-runs.docx")));
    doc.replaceAll("[Client.Name]", "a\vb\vc");
    QCOMPARE(doc.lineBreaksToParagraphs(), 16);
    const QStringList paragraphs = doc.paragraphTexts();
    QCOMPARE(paragraphs.mid(0, 4), (QStringList{"Proofing: a", "b", "c end", "Bookmark: a"}));
    QCOMPARE(paragraphs.mid(12, 3), (QStringList{"Link: a", "b", "c"}));
    QCOMPARE(paragraphs.last(), QString("c   kept"));
    QCOMPARE(paragraphs.size(), 9 + 16);
    QVERIFY(!doc.text().contains('\v'));
    const QByteArray xml = documentXml(doc);
    // The hyperlink goes on in each new paragraph; the section stays last.
    QCOMPARE(xml.count("<w:hyperlink r:id=\"rId9\">"), 3);
    QCOMPARE(xml.count("<w:sectPr>"), 1);
    QVERIFY(xml.indexOf("<w:sectPr>") > xml.lastIndexOf("</w:p>"));
}

// Each paragraph made at a break gets copies of the elements around it: a
// text of many lines nested a thousand deep would copy them for each line.
// Past half a million copies the breaks left stay line breaks (the last
// breaks are split first), the text whole.
void tst_docxDocument::deepLineBreaksWithinTheirCost()
{
    DocxDocument doc;
    doc.createBlank();
    OoxmlPackage package = doc.package();
    QByteArray open, close;
    for (int i = 0; i < 1000; ++i) {
        open += "<w:ins w:id=\"" + QByteArray::number(i) + "\" w:author=\"A\">";
        close += "</w:ins>";
    }
    package.setPart("word/document.xml",
                    "<w:document xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\"><w:body><w:p>"
                        + open + "<w:r><w:t>[Client.Note]</w:t></w:r>" + close + "</w:p></w:body></w:document>");
    QVERIFY(doc.load(package));
    QStringList lines;
    for (int i = 0; i < 601; ++i)
        lines << QString::number(i);
    QCOMPARE(doc.replaceAll("[Client.Note]", lines.join('\v')), 1);
    // 1,001 elements hold each break (the run among them): 499 splits fit.
    QCOMPARE(doc.lineBreaksToParagraphs(), 499);
    const QStringList paragraphs = doc.paragraphTexts();
    QCOMPARE(paragraphs.size(), 500);
    QCOMPARE(paragraphs.first(), QStringList(lines.mid(0, 102)).join('\v'));
    QCOMPARE(paragraphs.mid(1), lines.mid(102));
    QCOMPARE(documentXml(doc).count("<w:ins "), 500 * 1000);
}

void tst_docxDocument::storiesOfWriterTemplate()
{
    DocxDocument doc;
    QVERIFY(doc.open(fixture("template.docx")));
    const QStringList tokens = WordFiller::scanTokens(doc.text());
    for (const char *token : {"[Client.Name]", "[Client.Code]", "[Client.Sum]", "[Inwords(Client.Sum)]", "[Client.Note]",
                              "[image(Client.Photo)]", "[Barcode(Client.Code)]"})
        QVERIFY2(tokens.contains(token), token);
    // Body (twice), table cell, header; the text box is written twice (its two renderings).
    QCOMPARE(doc.replaceAll("[Client.Name]", "Ann"), 4);
    QCOMPARE(doc.replaceAll("[Client.Code]", "4006381333931"), 2);
    QVERIFY(doc.text().contains("Header for Ann\r"));
    QVERIFY(doc.text().contains("Box code 4006381333931\r"));
    QVERIFY(doc.text().contains("Ann in a cell\r"));
    QVERIFY(doc.text().contains("Two lines\vin one paragraph.\r"));
    QVERIFY(doc.save("writer.docx"));
    DocxDocument back;
    QVERIFY(back.open("writer.docx"));
    QCOMPARE(back.text(), doc.text());
}

void tst_docxDocument::picturesTakeTheirTokensPlace()
{
    QImage image(200, 100, QImage::Format_RGB32);
    image.fill(Qt::red);
    image.setDotsPerMeterX(10000); // 20 by 10 mm
    image.setDotsPerMeterY(10000);
    QVERIFY(image.save("red.png"));

    DocxDocument doc;
    QVERIFY(doc.open(fixture("template.docx")));
    int pictures = 0;
    while (doc.findNext("[Client.Name]")) {
        QVERIFY(doc.replaceSelectionWithPicture("red.png"));
        QVERIFY(++pictures <= 4);
    }
    QCOMPARE(pictures, 4);
    QVERIFY(!doc.text().contains("[Client.Name]"));
    QVERIFY(doc.findNext("[Client.Sum]"));
    QVERIFY(!doc.replaceSelectionWithPicture("missing.png"));
    QVERIFY(doc.save("pictures.docx"));

    OoxmlPackage pkg;
    QVERIFY(pkg.open("pictures.docx"));
    const QByteArray body = pkg.part("word/document.xml");
    const QByteArray header = pkg.part("word/header1.xml");
    QCOMPARE(body.count("<wp:inline"), 3);
    QCOMPARE(header.count("<wp:inline"), 1);
    QVERIFY2(body.contains("<wp:extent cx=\"720000\" cy=\"360000\"/>"), body.constData());
    QVERIFY(pkg.part("[Content_Types].xml").contains("Extension=\"png\" ContentType=\"image/png\""));
    // Each story's picture is its own part's relationship.
    QVERIFY(pkg.part("word/_rels/header1.xml.rels").contains("media/vesk_image"));
    QCOMPARE(pkg.partNames().filter("word/media/").size(), 4);
}

void tst_docxDocument::blankDocumentTakesText()
{
    DocxDocument doc;
    doc.createBlank();
    QCOMPARE(doc.paragraphTexts(), QStringList{""});
    doc.insertAfter("\nName - [Client.Name]\n\nConstants:\nVAT: [VAT]");
    QCOMPARE(doc.paragraphTexts(), (QStringList{"", "Name - [Client.Name]", "", "Constants:", "VAT: [VAT]"}));
    QVERIFY(doc.save("blank.docx"));
    DocxDocument back;
    QVERIFY(back.open("blank.docx"));
    QCOMPARE(back.paragraphTexts(), doc.paragraphTexts());
}

// Ruby's base text is text of its paragraph, found and filled as any run's;
// the reading guide above it is not.
void tst_docxDocument::rubyBaseIsText()
{
    DocxDocument doc;
    QVERIFY(doc.load(rubyPackage()));
    QCOMPARE(doc.paragraphTexts(), QStringList{"Name: [Client.Name] end"});
    QCOMPARE(doc.replaceAll("[Client.Name]", "山田"), 1);
    QCOMPARE(doc.replaceAll("[Client.Reading]", "x"), 0);
    QCOMPARE(doc.paragraphTexts(), QStringList{"Name: 山田 end"});
    QVERIFY(doc.save("ruby.docx"));
    DocxDocument back;
    QVERIFY(back.open("ruby.docx"));
    QCOMPARE(back.paragraphTexts(), doc.paragraphTexts());
    const QByteArray xml = documentXml(back);
    QVERIFY2(xml.contains("<w:rubyBase><w:r><w:rPr><w:b/></w:rPr><w:t xml:space=\"preserve\">山田</w:t></w:r>"
                          "</w:rubyBase>"),
             xml.constData());
    QVERIFY2(xml.contains("<w:rt><w:r><w:t>[Client.Reading]</w:t></w:r></w:rt>"), xml.constData());
}

// A value with line breaks filled into ruby's base: the paragraph splits
// at each, the ruby (with its one reading guide) keeps what comes before
// the first, the rest goes on as runs of their own, formatted as they were.
void tst_docxDocument::lineBreakInRubyBase_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<QStringList>("paragraphs");
    QTest::newRow("one break") << "山田\v太郎" << QStringList{"Name: 山田", "太郎 end"};
    QTest::newRow("two breaks") << "a\nb\r\nc" << QStringList{"Name: a", "b", "c end"};
    QTest::newRow("a break first") << "\vx" << QStringList{"Name: ", "x end"};
    QTest::newRow("a break last") << "x\v" << QStringList{"Name: x", " end"};
}

void tst_docxDocument::lineBreakInRubyBase()
{
    QFETCH(QString, value);
    QFETCH(QStringList, paragraphs);
    DocxDocument doc;
    QVERIFY(doc.load(rubyPackage()));
    QCOMPARE(doc.replaceAll("[Client.Name]", value), 1);
    QCOMPARE(doc.lineBreaksToParagraphs(), paragraphs.size() - 1);
    QCOMPARE(doc.paragraphTexts(), paragraphs);
    QVERIFY(doc.save("ruby.docx"));
    DocxDocument back;
    QVERIFY(back.open("ruby.docx"));
    QCOMPARE(back.paragraphTexts(), paragraphs);
    // One ruby still, whole: its properties, its guide, its base; no run
    // inside a run.
    pugi::xml_document xml;
    QVERIFY(OoxmlPackage::parseXml(documentXml(back), xml));
    const pugi::xpath_node_set rubies = xml.select_nodes("//w:ruby");
    QCOMPARE(int(rubies.size()), 1);
    const pugi::xml_node ruby = rubies.first().node();
    QVERIFY(ruby.child("w:rubyPr") && ruby.child("w:rubyBase"));
    QCOMPARE(QByteArray(ruby.child("w:rt").child("w:r").child("w:t").text().get()), QByteArray("[Client.Reading]"));
    QVERIFY(xml.select_nodes("//w:r//w:r[not(ancestor::w:ruby)]").empty());
    QVERIFY(xml.select_nodes("//w:rubyBase//w:br").empty());
    // The base text after the break keeps the base's bold.
    if (paragraphs.size() == 2 && !value.endsWith(QLatin1Char('\v')))
        QVERIFY(xml.select_node("//w:p[2]/w:r[1]/w:rPr/w:b"));
}

VESK_TEST_MAIN(tst_docxDocument)
#include "tst_docxDocument.moc"

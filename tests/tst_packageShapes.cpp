// Templates of the shapes real writers give their packages, each filled
// as a person fills it (a record on show in the real window, the
// template's button beside it): part names in another case than the
// references to them, a part the fill adds beside one in another case,
// UTF-16 parts. Each filled output opens in python-docx or openpyxl and in
// LibreOffice with the record's values in it; no working copy is left.
#include "LibreOfficeBridge.h"
#include "OoxmlPackage.h"
#include "TestEnv.h"
#include "Types.h"
#include "cmn.h"
#include "documentWindow.h"
#include "formSdi.h"
#include "omObject.h"
#include "ooxmlBytes.h"
#include "sdiObjects.h"
#include "windowFixture.h"
#include "workbookReading.h"
#include "zipBytes.h"

#include <QBuffer>
#include <QImage>
#include <QProcess>
#include <QSqlQuery>

namespace {

using ooxmlBytes::relationship;
using ooxmlBytes::relationships;

// The object every row fills. Fields 1 and 2 are the strings Name and Photo, and the one detail
// tab sits at index 0. init saves the object before it inserts a row whose f1 and f2 hold those
// two fields.
omObject client()
{
    omObject o(3, QStringLiteral("Client"), 7);
    o.detailTabs.insert(0, QStringLiteral("Detail"));
    o.fields << omFieldPtr(createField(ftString, 1, QStringLiteral("Name"), true, 0))
             << omFieldPtr(createField(ftString, 2, QStringLiteral("Photo"), true, 0));
    return o;
}

// The XML declaration put before each part. workbook() and letter() swap its encoding="UTF-8" for
// UTF-16 when a part is to be re-encoded, so their replace depends on this exact text.
const QByteArray head = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n";
const QByteArray mainNs = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
// The prefix of every Override content type that override() builds. The caller adds only the kind,
// e.g. "spreadsheetml.worksheet+xml".
const QByteArray ctBase = "application/vnd.openxmlformats-officedocument.";

using Parts = QList<QPair<QByteArray, QByteArray>>;

// Builds [Content_Types].xml with Default types for rels, xml and png, then the caller's Override
// elements in the order given.
QByteArray contentTypes(const QByteArray &overrides)
{
    return head + "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
                  "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
                  "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
                  "<Default Extension=\"png\" ContentType=\"image/png\"/>"
         + overrides + "</Types>";
}

QByteArray override(const QByteArray &part, const QByteArray &type)
{
    return "<Override PartName=\"" + part + "\" ContentType=\"" + ctBase + type + "\"/>";
}

// A 4 by 4 blue PNG encoded in memory. It is placed beside the pictures the fill adds, so their
// names have to go around it.
QByteArray png()
{
    QImage image(4, 4, QImage::Format_RGB32);
    image.fill(Qt::blue);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// A workbook of one sheet: A1 the letter's text (a shared string when
// strings names the shared strings' part), B1 the picture's token.
// names: the sheet's, its relationships', the shared strings' entries, and
// the references to them.
struct Book
{
    // sheetEntry is the zip entry, sheetTarget the workbook relationship's target and
    // sheetOverride the content type's part name. A row may give them different cases.
    QByteArray sheetEntry = "xl/worksheets/sheet1.xml";
    QByteArray sheetTarget = "worksheets/sheet1.xml";
    QByteArray sheetOverride = "/xl/worksheets/sheet1.xml";
    QByteArray sheetRelsEntry; // none when empty
    QByteArray stringsEntry;   // inline strings when empty
    QByteArray stringsTarget = "sharedStrings.xml";
    QByteArray stringsOverride = "/xl/sharedStrings.xml";
    // When set, xl/workbook.xml is written as UTF-16 big-endian with a byte-order mark.
    bool utf16Workbook = false;
    // Parts appended unchanged after every generated one.
    Parts extra;
};

// Converts UTF-8 to UTF-16 big-endian: the mark FE FF, then each UTF-16 code unit high byte first.
// A character outside the BMP comes out as its surrogate pair, and "<" becomes 00 3C.
QByteArray utf16be(const QByteArray &utf8)
{
    const QString text = QString::fromUtf8(utf8);
    QByteArray out("\xFE\xFF", 2);
    for (const QChar c : text) {
        out += char(c.unicode() >> 8);
        out += char(c.unicode() & 0xFF);
    }
    return out;
}

Parts workbook(const Book &b)
{
    // The namespace bound to the r: prefix. It is relationshipBase less its last character; the
    // full base is joined straight to a type name, as for the hyperlink below.
    const QByteArray rels = QByteArray(ooxmlBytes::relationshipBase).chopped(1);
    QByteArray overrides = override("/xl/workbook.xml", "spreadsheetml.sheet.main+xml")
                         + override(b.sheetOverride, "spreadsheetml.worksheet+xml");
    // The workbook always reaches its sheet through rId1. rId2 is added only when shared strings
    // exist.
    QByteArray bookRels = relationship("rId1", "worksheet", b.sheetTarget);
    const QByteArray letter = "Dear [Client.Name]";
    QByteArray a1 = "<c r=\"A1\" t=\"inlineStr\"><is><t>" + letter + "</t></is></c>";
    Parts parts;
    // With a shared strings entry, A1 becomes a shared string cell pointing at index 0 of a
    // one-item table, in place of the inline string.
    if (!b.stringsEntry.isEmpty()) {
        overrides += override(b.stringsOverride, "spreadsheetml.sharedStrings+xml");
        bookRels += relationship("rId2", "sharedStrings", b.stringsTarget);
        a1 = "<c r=\"A1\" t=\"s\"><v>0</v></c>";
        parts << qMakePair(b.stringsEntry, head + "<sst xmlns=\"" + mainNs
                                               + "\" count=\"1\" uniqueCount=\"1\"><si><t>" + letter
                                               + "</t></si></sst>");
    }
    QByteArray book = head + "<workbook xmlns=\"" + mainNs + "\" xmlns:r=\"" + rels
                    + "\"><sheets><sheet name=\"Letter\" sheetId=\"1\" r:id=\"rId1\"/></sheets></workbook>";
    // The declaration's encoding is changed before the conversion, so the UTF-16 bytes declare
    // what they are.
    if (b.utf16Workbook)
        book = utf16be(QByteArray(book).replace("encoding=\"UTF-8\"", "encoding=\"UTF-16\""));
    // Prepending in reverse gives the zip order [Content_Types].xml, _rels/.rels, xl/workbook.xml,
    // then any shared strings part appended earlier.
    parts.prepend(qMakePair(QByteArray("xl/workbook.xml"), book));
    parts.prepend(qMakePair(QByteArray("_rels/.rels"),
                            relationships(relationship("rId1", "officeDocument", "xl/workbook.xml"))));
    parts.prepend(qMakePair(QByteArray("[Content_Types].xml"), contentTypes(overrides)));
    parts << qMakePair(QByteArray("xl/_rels/workbook.xml.rels"), relationships(bookRels));
    // B1 keeps the picture token as an inline string in every shape; only A1 depends on the
    // strings setting.
    parts << qMakePair(b.sheetEntry, head + "<worksheet xmlns=\"" + mainNs + "\" xmlns:r=\"" + rels
                                         + "\"><sheetData><row r=\"1\">" + a1
                                         + "<c r=\"B1\" t=\"inlineStr\"><is><t>[image(Client.Photo)]</t></is></c>"
                                           "</row></sheetData></worksheet>");
    // A sheet relationships part holding only an external hyperlink. The fill therefore finds
    // relationships already there when it adds the drawing's.
    if (!b.sheetRelsEntry.isEmpty())
        parts << qMakePair(b.sheetRelsEntry,
                           relationships("<Relationship Id=\"rId9\" Type=\"" + ooxmlBytes::relationshipBase
                                         + "hyperlink\" Target=\"https://example.org/\" TargetMode=\"External\"/>"));
    // extra comes last, so its entries follow every generated one in the zip.
    return parts + b.extra;
}

const QByteArray wordNs = "xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\" "
                          "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\"";

// A letter: its body, a header naming the record too, the picture's token;
// a theme named that it lacks when themeMissing.
Parts letter(const QByteArray &headerTarget, const QByteArray &headerEntry, bool utf16Body, const Parts &extra,
             bool themeMissing = false)
{
    // The body reaches the header through rId1, whose target is headerTarget. headerEntry is both
    // the header's zip entry and its content-type part name, so the reference and the entry may
    // differ.
    QByteArray body = head + "<w:document " + wordNs
                    + "><w:body><w:p><w:r><w:t xml:space=\"preserve\">Dear [Client.Name]</w:t></w:r></w:p>"
                      "<w:p><w:r><w:t>[image(Client.Photo)]</w:t></w:r></w:p><w:sectPr><w:headerReference "
                      "w:type=\"default\" r:id=\"rId1\"/><w:pgSz w:w=\"11906\" w:h=\"16838\"/></w:sectPr>"
                      "</w:body></w:document>";
    // replace alters body in place before it is re-encoded, so the declaration matches the bytes.
    if (utf16Body)
        body = utf16be(body.replace("encoding=\"UTF-8\"", "encoding=\"UTF-16\""));
    // With themeMissing, the content types and the relationships name theme/theme1.xml, but no
    // such entry is written.
    return Parts{{"[Content_Types].xml",
                  contentTypes(override("/word/document.xml", "wordprocessingml.document.main+xml")
                               + override("/" + headerEntry, "wordprocessingml.header+xml")
                               + (themeMissing ? override("/word/theme/theme1.xml", "theme+xml") : QByteArray()))},
                 {"_rels/.rels", relationships(relationship("rId1", "officeDocument", "word/document.xml"))},
                 {"word/document.xml", body},
                 {"word/_rels/document.xml.rels",
                  relationships(relationship("rId1", "header", headerTarget)
                                + (themeMissing ? relationship("rId2", "theme", "theme/theme1.xml") : QByteArray()))},
                 {headerEntry, head + "<w:hdr " + wordNs
                                   + "><w:p><w:r><w:t xml:space=\"preserve\">For [Client.Name]</w:t></w:r></w:p>"
                                     "</w:hdr>"}}
         + extra;
}

// Writes the parts into a zip in list order, each entry under exactly the name given.
QByteArray zipOf(const Parts &parts)
{
    QList<zipBytes::Written> entries;
    for (const auto &p : parts)
        entries << zipBytes::Written{p.first, p.second};
    return zipBytes::handZip(entries);
}

// The text of every message box raised so far, separated by "\n--\n", for the failure message when
// no box is expected.
QString boxTexts()
{
    QStringList texts;
    for (const MessageSeam::Box &box : TestEnv::boxes())
        texts << box.text;
    return texts.join(QLatin1String("\n--\n"));
}

// Runs a program for up to 120 seconds. A timeout or non-zero exit returns "failed: " plus its
// standard error, and shapesFill tests for that prefix; otherwise the standard output is returned.
QString run(const QString &program, const QStringList &args)
{
    QProcess p;
    p.start(program, args);
    if (!p.waitForFinished(120000) || p.exitCode() != 0)
        return QStringLiteral("failed: ") + QString::fromUtf8(p.readAllStandardError());
    return QString::fromUtf8(p.readAllStandardOutput());
}

} // namespace

class tst_packageShapes : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void shapesFill_data();
    void shapesFill();

private:
    // The window fixture, started fresh for each row by init and stopped by cleanup. shapesFill
    // compares d.opened with the single output expected.
    DocumentWindow d;
};

void tst_packageShapes::init()
{
    d.start(QStringLiteral("shapes"));
    // The object is saved before the insert into t3 below. Record 1 gets Name 'Ann', which appears
    // in the output's name Client.Letter.Ann, and Photo 'photo', matching .img/photo.png written
    // at the end.
    d.w->structurePage()->saveObj(client());
    QSqlQuery q(*d.w->database());
    QVERIFY(q.exec("INSERT INTO t3 (f0, f1, f2) VALUES (1, 'Ann', 'photo')"));
    // The template is later written under Client, and the record's picture under .img.
    QDir().mkpath(QStringLiteral("Client"));
    QDir().mkpath(QStringLiteral(".img"));
    QImage image(16, 16, QImage::Format_RGB32);
    image.fill(Qt::red);
    QVERIFY(image.save(QStringLiteral(".img/photo.png")));
}

void tst_packageShapes::cleanup()
{
    d.stop();
}

void tst_packageShapes::shapesFill_data()
{
    // Each row gives the template's suffix, its bytes, the entries the output must contain and the
    // ones it must not.
    QTest::addColumn<QString>("suffix");
    QTest::addColumn<QByteArray>("zip");
    QTest::addColumn<QStringList>("entries"); // the output holds these
    QTest::addColumn<QStringList>("absent");  // and none of these, in any case

    Book sheetCase;
    sheetCase.sheetEntry = "xl/worksheets/Sheet1.xml";
    sheetCase.sheetTarget = "worksheets/Sheet1.xml";
    sheetCase.sheetOverride = "/xl/worksheets/Sheet1.xml";
    sheetCase.sheetRelsEntry = "xl/worksheets/_rels/sheet1.xml.rels";
    // The sheet part is Sheet1.xml while its relationships part is named in lower case. The output
    // must keep both names as they are, add drawing1.xml, and create neither a lower-case sheet
    // nor a Sheet1.xml.rels beside the existing part.
    QTest::newRow("Excel: Sheet1.xml, its relationships in sheet1.xml.rels")
        << "xlsx" << zipOf(workbook(sheetCase))
        << QStringList{"xl/worksheets/Sheet1.xml", "xl/worksheets/_rels/sheet1.xml.rels", "xl/drawings/drawing1.xml"}
        << QStringList{"xl/worksheets/sheet1.xml", "xl/worksheets/_rels/Sheet1.xml.rels"};

    Book stringsCase;
    stringsCase.stringsEntry = "xl/SharedStrings.xml";
    QTest::newRow("Excel: SharedStrings.xml named sharedStrings.xml by its relationship and content type")
        << "xlsx" << zipOf(workbook(stringsCase)) << QStringList{"xl/SharedStrings.xml"}
        << QStringList{"xl/sharedStrings.xml"};

    Book beside;
    beside.extra << qMakePair(QByteArray("xl/media/Image1.png"), png())
                 << qMakePair(QByteArray("xl/drawings/Drawing1.xml"),
                              head + "<xdr:wsDr xmlns:xdr=\"http://schemas.openxmlformats.org/drawingml/2006/"
                                     "spreadsheetDrawing\"/>");
    // Image1.png and Drawing1.xml already hold number 1 in another case. The fill's picture must
    // therefore become image2.png and its drawing drawing2.xml, never a name that differs from an
    // existing one only in case.
    QTest::newRow("Excel: a picture added beside Image1.png and Drawing1.xml")
        << "xlsx" << zipOf(workbook(beside))
        << QStringList{"xl/media/Image1.png", "xl/media/image2.png", "xl/drawings/Drawing1.xml",
                       "xl/drawings/drawing2.xml"}
        << QStringList{};

    Book utf16;
    utf16.utf16Workbook = true;
    QTest::newRow("Excel: workbook.xml in UTF-16 BE with its byte-order mark")
        << "xlsx" << zipOf(workbook(utf16)) << QStringList{"xl/workbook.xml"} << QStringList{};

    // The same rule for Word: the media part named in capitals pushes the new picture to number 2.
    QTest::newRow("Word: a picture added beside VESK_IMAGE1.png")
        << "docx" << zipOf(letter("header1.xml", "word/header1.xml", false, {{"word/media/VESK_IMAGE1.png", png()}}))
        << QStringList{"word/media/VESK_IMAGE1.png", "word/media/vesk_image2.png"} << QStringList{};
    // LibreOffice opens it, and cannot open it with a picture while the
    // theme's relationship is there.
    QTest::newRow("Word: its theme missing, a picture placed")
        << "docx" << zipOf(letter("header1.xml", "word/header1.xml", false, {}, true))
        << QStringList{"word/media/vesk_image1.png"} << QStringList{"word/theme/theme1.xml"};
    // A UTF-16 body must come out declared as UTF-8 or with no encoding, which is checked for
    // every part below.
    QTest::newRow("Word: document.xml in UTF-16 BE with its byte-order mark")
        << "docx" << zipOf(letter("header1.xml", "word/header1.xml", true, {})) << QStringList{"word/document.xml"}
        << QStringList{};
}

// Each fills: no box, the output handed over and no working copy beside
// it; the parts named in another case are written under their own names,
// and what the fill adds takes names free in every case. openpyxl or
// python-docx and LibreOffice read the record's values in it.
void tst_packageShapes::shapesFill()
{
    QFETCH(QString, suffix);
    QFETCH(QByteArray, zip);
    QFETCH(QStringList, entries);
    QFETCH(QStringList, absent);
    // The template sits where the window finds Client's templates, and its file name Letter is the
    // one the button is looked up by.
    const QString templatePath = QDir::current().absoluteFilePath("Client/Letter." + suffix);
    {
        QFile f(templatePath);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(zip);
    }
    formSdi *form = windowFixture::visit(d.w.get(), QStringLiteral("Client"));
    QVERIFY(form);
    QToolButton *button = DocumentWindow::templateButton(form, QStringLiteral("Letter"));
    QVERIFY(button);
    QTest::mouseClick(button, Qt::LeftButton);
    // Any message box fails the row and prints what it said.
    QVERIFY2(TestEnv::boxes().isEmpty(), qPrintable(boxTexts()));
    const QString output = QDir::current().absoluteFilePath(".doc/Client.Letter.Ann." + suffix);
    QCOMPARE(d.opened, QStringList{output});
    // Counting hidden and system files too, the output folder holds only the output, so no working
    // copy was left.
    QCOMPARE(QDir(".doc").entryList(QDir::Files | QDir::Hidden | QDir::System),
             QStringList{"Client.Letter.Ann." + suffix});

    OoxmlPackage package;
    QVERIFY(package.open(output));
    const QStringList names = package.partNames();
    // contains() matches case-sensitively by default, so a part written under another case fails
    // here.
    for (const QString &name : entries)
        QVERIFY2(names.contains(name), qPrintable(name + " not in " + names.join(' ')));
    for (const QString &name : absent)
        QVERIFY2(!names.contains(name, Qt::CaseSensitive), qPrintable(name + " in " + names.join(' ')));
    // Every XML part that starts with a declaration must declare UTF-8 or name no encoding. This
    // is where the UTF-16 rows are judged.
    for (const QString &name : names) {
        if (name.endsWith(".xml") && package.part(name).startsWith("<?xml"))
            QVERIFY2(package.part(name).startsWith("<?xml version=\"1.0\" encoding=\"UTF-8\"")
                         || !package.part(name).contains("encoding="),
                     qPrintable(name));
    }

    // openpyxl and python-docx look parts up by the names the references
    // give (a template so named fails in them, or shows no sheet): the
    // output reads as the template reads, with the values filled in.
    auto filled = [](QString text) {
        // The template's reading turned into the output's expected reading: the name filled in,
        // the picture token gone, and a "pictures: 0" in the reading becoming "pictures: 1"
        // because one picture is placed.
        return text.replace("[Client.Name]", "Ann").replace("[image(Client.Photo)]", "").replace("pictures: 0",
                                                                                                 "pictures: 1");
    };
    if (suffix == "xlsx") {
        QStringList expected;
        // Expected cells are the template's own, less the picture cell, whose token leaves no text
        // once the picture replaces it.
        for (const QString &cell : workbookReading::openpyxlCells(templatePath))
            if (!cell.contains("[image("))
                expected << filled(cell);
        QCOMPARE(workbookReading::openpyxlCells(output), expected);
    } else {
        const QString script = TestEnv::sourceFile("support/docx_text.py");
        const QString before = run(workbookReading::python(), {script, templatePath});
        const QString after = run(workbookReading::python(), {script, output});
        // If python-docx cannot read the template itself, the output may fail too, or must begin
        // with the filled first paragraph.
        if (before.startsWith("failed"))
            QVERIFY2(after.startsWith("failed") || after.startsWith("Dear Ann\n"), qPrintable(after));
        else
            QCOMPARE(after, filled(before));
    }
    // LibreOffice prints the output to PDF under pdf. The body's line must appear for both kinds;
    // the header's "For Ann" only for Word, since the workbook has no header.
    const QString printed = workbookReading::pdfText(output, QDir::current().absoluteFilePath("pdf"));
    QVERIFY2(printed.contains("Dear Ann") && (suffix == "xlsx" || printed.contains("For Ann")), qPrintable(printed));
}

VESK_TEST_MAIN(tst_packageShapes)
#include "tst_packageShapes.moc"

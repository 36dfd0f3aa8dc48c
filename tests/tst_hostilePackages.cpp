// Office packages and files made to cost a fill more than it can carry, and
// packages nothing here reads, filled as a person fills them: a record on
// show in the real window, the template's button beside it. Each is refused
// at the open with a box naming the file, before much is inflated. The
// bounds are lowered, so that a part at the bound stays small; one bomb of
// the real kind (a 1.1 MB .docx declaring 1.14 GB, its size true) runs
// against the real bounds. A fake soffice stands in for LibreOffice.
#include "DocxDocument.h"
#include "DocxWord.h"
#include "FaultPoint.h"
#include "LibreOfficeBridge.h"
#include "MainWindow.h"
#include "OfficeOutput.h"
#include "OoxmlPackage.h"
#include "PackageLimits.h"
#include "ReplacingFile.h"
#include "TestEnv.h"
#include "ooxmlBytes.h"
#include "zipBytes.h"
#include "Types.h"
#include "cmn.h"
#include "XlsxExcelBackend.h"
#include "XlsxSheet.h"
#include "documentWindow.h"
#include "formSdi.h"
#include "omObject.h"
#include "sdiObjects.h"
#include "windowFixture.h"
#include "xlsxParts.h"

#include <QElapsedTimer>
#include <QImage>
#include <QRegularExpression>
#include <QSqlQuery>

#include <quazip/quazip.h>
#include <quazip/quazipfile.h>
#include <quazip/quazipnewinfo.h>
#include <zlib.h>

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const char *const relBase = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/";
const char *const strictRelBase = "http://purl.oclc.org/ooxml/officeDocument/relationships/";
const qint64 partBound = 64 << 10;
const qint64 totalBound = 96 << 10;
const qint64 fileBound = 32 << 10;
const int depthBound = 100;

omObject client()
{
    omObject o(3, QStringLiteral("Client"), 7);
    o.detailTabs.insert(0, QStringLiteral("Detail"));
    o.fields << omFieldPtr(createField(ftString, 1, QStringLiteral("Name"), true, 0))
             << omFieldPtr(createField(ftString, 2, QStringLiteral("Note"), true, 0))
             << omFieldPtr(createField(ftString, 3, QStringLiteral("Photo"), true, 0));
    return o;
}

// One zip entry as the package stores it: deflated bytes, their CRC and
// the size the zip declares (the true one unless a test lies).
struct RawPart
{
    QString name;
    QByteArray raw;
    quint32 crc = 0;
    qint64 declared = 0;
};

RawPart part(const QString &name, const QByteArray &data)
{
    return {name, zipBytes::deflated(data), zipBytes::crc(data),
            data.size()};
}

bool writeZip(const QString &path, const QList<RawPart> &parts)
{
    QuaZip zip(path);
    if (!zip.open(QuaZip::mdCreate))
        return false;
    for (const RawPart &p : parts) {
        QuaZipFile file(&zip);
        QuaZipNewInfo info(p.name);
        info.uncompressedSize = ulong(p.declared);
        if (!file.open(QIODevice::WriteOnly, info, nullptr, p.crc, Z_DEFLATED, Z_DEFAULT_COMPRESSION, true)
            || file.write(p.raw) != p.raw.size())
            return false;
        file.close();
    }
    zip.close();
    return zip.getZipError() == ZIP_OK;
}

// The XML with a comment before its closing tag, to exactly size bytes.
QByteArray paddedTo(QByteArray xml, const QByteArray &closing, qint64 size)
{
    const qint64 room = size - xml.size() - 7;
    if (room < 0)
        return xml;
    xml.insert(xml.lastIndexOf(closing), "<!--" + QByteArray(room, 'x') + "-->");
    return xml;
}

QByteArray contentTypes(const QByteArray &mainPart, const QByteArray &mainType)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>"
           "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
           "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
           "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
           "<Override PartName=\"/" + mainPart + "\" ContentType=\"" + mainType + "\"/></Types>";
}

QByteArray rootRels(const QByteArray &base, const QByteArray &target)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>"
           "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
           "<Relationship Id=\"rId1\" Type=\"" + base + "officeDocument\" Target=\"" + target + "\"/></Relationships>";
}

const QByteArray documentHead = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?><w:document "
                                "xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\"><w:body>";
const QByteArray documentTail = "</w:body></w:document>";

QByteArray wordDocument(const QByteArray &text)
{
    return documentHead + "<w:p><w:r><w:t xml:space=\"preserve\">" + text + "</w:t></w:r></w:p>" + documentTail;
}

// How a hostile package is made: the main part's size, the content types'
// size (both parsed at the open), strict relationships, a false declared size.
struct Shape
{
    qint64 mainBytes = 0;   // 0: as small as it comes
    qint64 typesBytes = 0;
    bool strict = false;
    qint64 declaredMain = -1; // -1: the true size
};

QList<RawPart> wordPackage(const QByteArray &text, const Shape &shape)
{
    const QByteArray main = paddedTo(wordDocument(text), "</w:body>", shape.mainBytes);
    QList<RawPart> parts{
        part("[Content_Types].xml",
             paddedTo(contentTypes("word/document.xml",
                                   "application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml"),
                      "</Types>", shape.typesBytes)),
        part("_rels/.rels", rootRels(shape.strict ? strictRelBase : relBase, "word/document.xml")),
        part("word/document.xml", main)};
    if (shape.declaredMain >= 0)
        parts.last().declared = shape.declaredMain;
    return parts;
}

QList<RawPart> excelPackage(const QByteArray &cells, const Shape &shape)
{
    const OoxmlPackage book = XlsxExcelBackend::emptyWorkbook();
    QList<RawPart> parts;
    for (const QString &name : book.partNames()) {
        QByteArray data = book.part(name);
        if (name == QLatin1String("[Content_Types].xml"))
            data = paddedTo(data, "</Types>", shape.typesBytes);
        else if (name == QLatin1String("_rels/.rels") && shape.strict)
            data.replace(relBase, strictRelBase);
        else if (name == QLatin1String("xl/worksheets/sheet1.xml"))
            data = paddedTo("<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><sheetData>"
                            + cells + "</sheetData></worksheet>",
                            "</worksheet>", shape.mainBytes);
        parts << part(name, data);
        if (name == QLatin1String("xl/worksheets/sheet1.xml") && shape.declaredMain >= 0)
            parts.last().declared = shape.declaredMain;
    }
    return parts;
}

QByteArray inlineCells(const QStringList &texts)
{
    QByteArray row = "<row r=\"1\">";
    for (int i = 0; i < texts.size(); ++i)
        row += "<c r=\"" + QByteArray(1, char('A' + i)) + "1\" t=\"inlineStr\"><is><t>" + texts.at(i).toUtf8()
             + "</t></is></c>";
    return row + "</row>";
}

// The filled document's text: Word's stories, or the first sheet's first cell.
QString filledText(const QString &path)
{
    if (path.endsWith(QLatin1String(".docx"))) {
        DocxDocument doc;
        return doc.open(path) ? doc.text() : QString();
    }
    XlsxExcelBackend excel;
    const ExcelLayer::Ref app = excel.createApplication();
    const ExcelLayer::Ref book = excel.open(excel.workbooks(app), path);
    return book ? excel.value(excel.cell(excel.item(excel.worksheets(book), 1), 1, 1)).toString() : QString();
}

// The box of a damaged template: it names the template, and what is wrong
// with it on a line of its own; nothing in ".doc", where its copy was.
bool isDamagedBox(const QString &box, const QString &templatePath)
{
    const QString head = "The template " + QDir::toNativeSeparators(templatePath) + " is damaged and cannot be filled.";
    return box.startsWith(head + "\n") && box.size() > head.size() + 1 && !box.contains("/.doc/");
}

QString boxTexts()
{
    QStringList texts;
    for (const MessageSeam::Box &box : TestEnv::boxes())
        texts << box.text;
    return texts.join(QLatin1String("\n--\n"));
}

// Peak resident size of this process so far, in bytes.
qint64 peakResident()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return qint64(usage.ru_maxrss) * 1024;
}

// Address space in use now, in bytes.
qint64 addressSpace()
{
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return 0;
    return statm.readAll().split(' ').value(0).toLongLong() * 4096;
}

// The parts with one replaced by data (made anew when missing).
QList<RawPart> with(QList<RawPart> parts, const QString &name, const QByteArray &data)
{
    for (RawPart &p : parts)
        if (p.name == name) {
            p = part(name, data);
            return parts;
        }
    parts << part(name, data);
    return parts;
}

const QByteArray wordNs = "xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\" "
                          "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\"";

using ooxmlBytes::relationship;
using ooxmlBytes::relationships;

// An earlier fill's document at path, which a refused fill leaves as it
// was; its content (empty when it could not be written).
QByteArray earlierDocument(const QString &path)
{
    const QByteArray previous("the document an earlier fill made");
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(previous) == previous.size() ? previous : QByteArray();
}

// Hostile templates of the kinds below, each small on disk.
enum Costly {
    NestedBody,
    NestedParagraph,
    NestedAtDepth,
    NestedPastDepth,
    ExcelNestedAtDepth,
    ExcelNestedPastDepth,
    ManyEntries,
    HeaderReferences,
    BrokenHeader,
    MergedToLastRow,
    RatioBomb,
    RatioUnderStart,
    DeclaresMore,
    RowOverflow,
    RowPastLast,
    RowLast,
    ColumnSpans,
    NameUp,
    NameAbsolute,
    NameBackslash,
    NameDrive,
    NameTwice,
    ExcelNameUp,
};

QByteArray repeated(int count, const QByteArray &pattern)
{
    QByteArray out;
    for (int i = 0; i < count; ++i)
        out += QByteArray(pattern).replace("%n", QByteArray::number(i));
    return out;
}

const QByteArray letterParagraph = "<w:p><w:r><w:t xml:space=\"preserve\">Dear [Client.Name]</w:t></w:r></w:p>";

QList<RawPart> withSheet(const QByteArray &sheetXml)
{
    return with(excelPackage("", Shape()), "xl/worksheets/sheet1.xml", sheetXml);
}

QByteArray sheetOf(const QByteArray &rows, const QByteArray &after = QByteArray())
{
    return "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><sheetData>" + rows
           + "</sheetData>" + after + "</worksheet>";
}

QList<RawPart> costlyPackage(Costly kind)
{
    const QList<RawPart> letter = wordPackage("Dear [Client.Name]", Shape());
    const QString body = QStringLiteral("word/document.xml");
    const QString bodyRels = QStringLiteral("word/_rels/document.xml.rels");
    const QByteArray head = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?><w:document " + wordNs
                          + "><w:body>";
    switch (kind) {
    case NestedBody:
        return with(letter, body, head + repeated(100000, "<w:customXml w:element=\"e%n\">") + letterParagraph
                                      + repeated(100000, "</w:customXml>") + documentTail);
    case NestedParagraph:
        return with(letter, body, head + "<w:p>" + repeated(100000, "<w:smartTag w:element=\"t%n\">")
                                      + "<w:r><w:t xml:space=\"preserve\">Dear [Client.Name]</w:t></w:r>"
                                      + repeated(100000, "</w:smartTag>") + "</w:p>" + documentTail);
    case NestedAtDepth:
    case NestedPastDepth: {
        // The document, its body, the paragraph, its run and its text are
        // five of the levels.
        const int levels = depthBound - 5 + (kind == NestedPastDepth ? 1 : 0);
        return with(letter, body, head + repeated(levels, "<w:customXml w:element=\"e%n\">") + letterParagraph
                                      + repeated(levels, "</w:customXml>") + documentTail);
    }
    case ExcelNestedAtDepth:
    case ExcelNestedPastDepth: {
        // The worksheet and its extension list are two.
        const int levels = depthBound - 2 + (kind == ExcelNestedPastDepth ? 1 : 0);
        return withSheet(sheetOf(inlineCells({"[Client.Name]"}), "<extLst>" + repeated(levels, "<ext uri=\"u%n\">")
                                                                  + repeated(levels, "</ext>") + "</extLst>"));
    }
    case ManyEntries: {
        QList<RawPart> parts = letter;
        for (int i = 0; i < 20000; ++i)
            parts << part(QStringLiteral("customXml/item%1.xml").arg(i), "x");
        return parts;
    }
    case HeaderReferences:
    case BrokenHeader: {
        // Every paragraph a section of its own, each naming the header
        // through a relationship of its own.
        const int count = kind == HeaderReferences ? 20000 : 5000;
        QList<RawPart> parts =
            with(letter, body, head + letterParagraph
                                   + repeated(count, "<w:p><w:pPr><w:sectPr><w:headerReference w:type=\"default\" "
                                                     "r:id=\"rId%n\"/></w:sectPr></w:pPr></w:p>")
                                   + documentTail);
        QByteArray rels;
        for (int i = 0; i < count; ++i)
            rels += relationship("rId" + QByteArray::number(i), "header", "header1.xml");
        parts = with(parts, bodyRels, relationships(rels));
        const QByteArray header = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?><w:hdr " + wordNs
                                + ">" + QByteArray(letterParagraph).replace("Dear", "From");
        // A broken one holds a long paragraph and no end.
        return with(parts, "word/header1.xml",
                    kind == HeaderReferences ? header + "</w:hdr>"
                                             : header + "<w:p><w:r><w:t>" + QByteArray(50000, 'h'));
    }
    case MergedToLastRow: {
        // 1,000 wrapped cells in the first row, each merged down to the last.
        QByteArray row = "<row r=\"1\">", merges;
        for (int c = 1; c <= 1000; ++c) {
            const QByteArray ref = XlsxSheet::reference(1, c).toLatin1();
            const QByteArray column = ref.left(ref.size() - 1);
            row += "<c r=\"" + ref + "\" s=\"1\" t=\"inlineStr\"><is><t>[Client.Name] " + QByteArray(60, 'w')
                   + "</t></is></c>";
            merges += "<mergeCell ref=\"" + ref + ":" + column + "1048576\"/>";
        }
        return with(withSheet(sheetOf(row + "</row>", "<mergeCells count=\"1000\">" + merges + "</mergeCells>")),
                    "xl/styles.xml", xlsxParts::wrappingStyles());
    }
    case RatioBomb:
        // Two megabytes of markup in a few kilobytes.
        return with(letter, body, paddedTo(wordDocument("Dear [Client.Name]"), "</w:body>", 2 << 20));
    case RatioUnderStart:
        // As compressible, but within the first megabyte.
        return with(letter, body, paddedTo(wordDocument("Dear [Client.Name]"), "</w:body>", 1000000));
    case DeclaresMore: {
        QList<RawPart> parts = letter;
        parts.last().declared = partBound;
        return parts;
    }
    case RowOverflow:
        return withSheet(sheetOf("<row r=\"2147483647\"><c t=\"inlineStr\"><is><t>x</t></is></c></row>"
                                 "<row><c t=\"inlineStr\"><is><t>[Client.Name]</t></is></c></row>"));
    case RowPastLast:
        return withSheet(sheetOf(inlineCells({"[Client.Name]"})
                                 + "<row r=\"1048577\"><c t=\"inlineStr\"><is><t>x</t></is></c></row>"));
    case RowLast:
        return withSheet(sheetOf(inlineCells({"[Client.Name]"})
                                 + "<row r=\"1048576\"><c t=\"inlineStr\"><is><t>x</t></is></c></row>"));
    case ColumnSpans: {
        // Every span over every column, each of its own width (markup of
        // some entropy, inflating less than 100 times).
        QByteArray cols;
        quint32 seed = 3;
        for (int i = 0; i < 100000; ++i) {
            seed = seed * 1103515245u + 12345u;
            cols += "<col min=\"1\" max=\"16384\" width=\"" + QByteArray::number(8 + (seed >> 16) % 1000 / 100.0)
                    + "\"/>";
        }
        return with(withSheet("<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><cols>" + cols
                              + "</cols><sheetData><row r=\"1\"><c r=\"A1\" s=\"1\" t=\"inlineStr\"><is><t>"
                                "[Client.Name] " + QByteArray(60, 'w') + "</t></is></c></row></sheetData></worksheet>"),
                    "xl/styles.xml", xlsxParts::wrappingStyles());
    }
    case NameUp:
        return QList<RawPart>(letter) << part("../../x", "x");
    case NameAbsolute:
        return QList<RawPart>(letter) << part("/etc/x", "x");
    case NameBackslash:
        return QList<RawPart>(letter) << part("word\\x.xml", "x");
    case NameDrive:
        return QList<RawPart>(letter) << part("C:x.xml", "x");
    case NameTwice:
        return QList<RawPart>(letter) << part("word/document.xml", wordDocument("Dear [Client.Note]"));
    case ExcelNameUp:
        return excelPackage(inlineCells({"[Client.Name]"}), Shape()) << part("xl/../../x", "x");
    }
    return letter;
}

// The zip at path with its bytes changed by how.
bool changeZip(const QString &path, const std::function<QByteArray(QByteArray)> &how)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadWrite))
        return false;
    const QByteArray changed = how(f.readAll());
    return f.resize(0) && f.write(changed) == changed.size();
}

// The local header of the entry from names to instead (a name as long).
QByteArray localHeaderNaming(QByteArray zip, const QByteArray &from, const QByteArray &to)
{
    for (qsizetype at = zip.indexOf("PK\x03\x04"); at >= 0; at = zip.indexOf("PK\x03\x04", at + 4))
        if (zip.mid(at + 30, from.size()) == from)
            return zip.replace(at + 30, to.size(), to);
    return zip;
}

// The package's parts written again as other writers store them: data
// descriptors, zip64 extras and stored entries, mixed.
bool rezip(const QString &path)
{
    OoxmlPackage package;
    if (!package.open(path))
        return false;
    QList<zipBytes::Written> entries;
    for (const QString &name : package.partNames())
        entries << zipBytes::asOthersStore(name.toUtf8(), package.part(name), int(entries.size()));
    return changeZip(path, [&entries](const QByteArray &) { return zipBytes::handZip(entries); });
}

// The workbook's relationships, its shared strings at target.
QByteArray workbookRels(const QByteArray &stringsTarget)
{
    return relationships(relationship("rId1", "worksheet", "worksheets/sheet1.xml")
                         + relationship("rId2", "styles", "styles.xml")
                         + relationship("rId3", "sharedStrings", stringsTarget));
}

} // namespace

class tst_hostilePackages : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void refusedAtTheOpen_data();
    void refusedAtTheOpen();
    void filesOverTheBound_data();
    void filesOverTheBound();
    void layersSayWhy_data();
    void layersSayWhy();
    void refusedPackageIsNotSaved();
    void bombOfTheRealSize();
    void costInProportion_data();
    void costInProportion();
    void workbookOfLongStrings_data();
    void workbookOfLongStrings();
    void largeTemplateNotCopied_data();
    void largeTemplateNotCopied();
    void workingCopyStopsAtTheBound_data();
    void workingCopyStopsAtTheBound();
    void nonRegularFilesAreNotOpened_data();
    void nonRegularFilesAreNotOpened();
    void damagedTemplatesAreNamed_data();
    void damagedTemplatesAreNamed();
    void damagedPartsAreRefused_data();
    void damagedPartsAreRefused();
    void damagedOutputIsNotHandedOver_data();
    void damagedOutputIsNotHandedOver();
    void rezippedTemplatesFill_data();
    void rezippedTemplatesFill();

private:
    // Clicks the template's button; the boxes and the hand-overs are recorded.
    void fill(const QString &templateName);
    void useFakeSoffice(const QString &converted);

    DocumentWindow d;
};

void tst_hostilePackages::init()
{
    d.start(QStringLiteral("hostile"));
    d.w->structurePage()->saveObj(client());
    QSqlQuery q(*d.w->database());
    QVERIFY(q.exec("INSERT INTO t3 (f0, f1, f2, f3) VALUES (1, 'Ann', 'big', 'huge')"));
    QDir().mkpath(QStringLiteral("Client"));
    PackageLimits limits;
    limits.partBytes = partBound;
    limits.totalBytes = totalBound;
    limits.fileBytes = fileBound;
    PackageLimits::set(limits);
    OoxmlPackage::resetBytesInflated();
}

void tst_hostilePackages::cleanup()
{
    PackageLimits::reset();
    LibreOfficeBridge::setProgram(QString());
    d.stop();
}

void tst_hostilePackages::fill(const QString &templateName)
{
    TestEnv::clearBoxes();
    formSdi *form = windowFixture::visit(d.w.get(), QStringLiteral("Client"));
    QVERIFY(form);
    QToolButton *button = DocumentWindow::templateButton(form, templateName);
    QVERIFY(button);
    QTest::mouseClick(button, Qt::LeftButton);
}

// soffice as the bridge calls it: the converted file is always the given one.
void tst_hostilePackages::useFakeSoffice(const QString &converted)
{
    const QString script = QDir::current().absoluteFilePath(QStringLiteral("soffice"));
    QFile f(script);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("#!/bin/sh\nout=; to=; last=\nwhile [ $# -gt 0 ]; do\n  case \"$1\" in\n"
            "    --outdir) out=\"$2\"; shift ;;\n    --convert-to) to=\"$2\"; shift ;;\n    *) last=\"$1\" ;;\n"
            "  esac\n  shift\ndone\nbase=$(basename \"$last\")\ncp '"
            + converted.toLocal8Bit() + "' \"$out/${base%.*}.$to\"\n");
    f.close();
    f.setPermissions(f.permissions() | QFileDevice::ExeOwner);
    LibreOfficeBridge::setProgram(script);
}

void tst_hostilePackages::refusedAtTheOpen_data()
{
    QTest::addColumn<QString>("suffix");
    QTest::addColumn<int>("kind"); // 0 Word, 1 Excel
    QTest::addColumn<int>("outcome"); // 0 filled, 1 too large, 2 strict, 3 cannot open
    QTest::addColumn<qint64>("mainBytes");
    QTest::addColumn<qint64>("typesBytes");
    QTest::addColumn<bool>("strict");
    QTest::addColumn<qint64>("declaredMain");
    QTest::addColumn<bool>("corrupt");
    QTest::addColumn<qint64>("maxInflated");

    const qint64 half = totalBound / 2 + 1024; // each under the part's bound, two over the total
    struct Kind
    {
        const char *name;
        const char *suffix;
        int kind;
    };
    for (const Kind k : {Kind{"Word", "docx", 0}, Kind{"Excel", "xlsx", 1}, Kind{"Word through .doc", "doc", 0},
                         Kind{"Excel through .xls", "xls", 1}}) {
        const QByteArray n = k.name;
        // Filled: everything read is the part and the small ones around it.
        QTest::newRow(n + ": a part at the bound fills")
            << k.suffix << k.kind << 0 << partBound << qint64(0) << false << qint64(-1) << false << totalBound;
        QTest::newRow(n + ": a part one byte over") << k.suffix << k.kind << 1 << partBound + 1 << qint64(0) << false
                                                    << qint64(-1) << false << qint64(4096);
        QTest::newRow(n + ": the parts together over")
            << k.suffix << k.kind << 1 << half << half << false << qint64(-1) << false << half + 4096;
        QTest::newRow(n + ": a main part declaring less than it holds")
            << k.suffix << k.kind << 3 << partBound << qint64(0) << false << qint64(100) << false << qint64(4096);
        QTest::newRow(n + ": Strict Open XML")
            << k.suffix << k.kind << 2 << qint64(0) << qint64(0) << true << qint64(-1) << false << qint64(4096);
        QTest::newRow(n + ": a corrupt zip")
            << k.suffix << k.kind << 3 << qint64(0) << qint64(0) << false << qint64(-1) << true << qint64(0);
    }
}

void tst_hostilePackages::refusedAtTheOpen()
{
    QFETCH(QString, suffix);
    QFETCH(int, kind);
    QFETCH(int, outcome);
    QFETCH(qint64, mainBytes);
    QFETCH(qint64, typesBytes);
    QFETCH(bool, strict);
    QFETCH(qint64, declaredMain);
    QFETCH(bool, corrupt);
    QFETCH(qint64, maxInflated);

    const Shape shape{mainBytes, typesBytes, strict, declaredMain};
    const QList<RawPart> parts = kind == 0 ? wordPackage("Dear [Client.Name]", shape)
                                           : excelPackage(inlineCells({"Dear [Client.Name]"}), shape);
    const QString templatePath = QDir::current().absoluteFilePath("Client/Letter." + suffix);
    const bool bridged = suffix == "doc" || suffix == "xls";
    // Through the bridge the template is LibreOffice's to read; what it
    // gives back is the package.
    const QString package = bridged ? QDir::current().absoluteFilePath(kind == 0 ? "converted.docx" : "converted.xlsx")
                                    : templatePath;
    if (corrupt) {
        QFile f(package);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("PK\x03\x04 not a zip at all");
    } else {
        QVERIFY(writeZip(package, parts));
    }
    if (bridged) {
        QFile f(templatePath);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("an old binary document");
        f.close();
        useFakeSoffice(package);
    }

    const QString output = QDir::current().absoluteFilePath(".doc/Client.Letter.Ann." + suffix);
    const QByteArray previous = earlierDocument(output);
    QVERIFY(!previous.isEmpty());

    fill(QStringLiteral("Letter"));
    const qint64 inflated = OoxmlPackage::bytesInflated();
    QVERIFY2(inflated <= maxInflated, qPrintable(QString::number(inflated)));

    const QStringList inDoc = QDir(".doc").entryList(QDir::Files | QDir::Hidden | QDir::System);
    QCOMPARE(inDoc, QStringList{QFileInfo(output).fileName()});
    if (outcome != 0) {
        QFile f(output);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), previous);
    }
    const QString native = QDir::toNativeSeparators(templatePath);
    switch (outcome) {
    case 0:
        QVERIFY2(TestEnv::boxes().isEmpty(), qPrintable(boxTexts()));
        if (!bridged) { // saving as .doc or .xls would need the real LibreOffice
            QCOMPARE(d.opened, QStringList{output});
            PackageLimits::reset();
            QVERIFY2(filledText(output).startsWith("Dear Ann"), qPrintable(filledText(output).left(80)));
        }
        break;
    case 1:
        QCOMPARE(boxTexts(), "The file " + native + " is too large to open.");
        QVERIFY(d.opened.isEmpty());
        break;
    case 2:
        QCOMPARE(boxTexts(), "The file " + native
                                 + " is saved as Strict Open XML. Save it in the usual Word or Excel format and try again.");
        QVERIFY(d.opened.isEmpty());
        break;
    default:
        QVERIFY2(isDamagedBox(boxTexts(), templatePath), qPrintable(boxTexts()));
        QVERIFY(d.opened.isEmpty());
    }
}

void tst_hostilePackages::filesOverTheBound_data()
{
    QTest::addColumn<QString>("suffix");
    QTest::addColumn<qint64>("fileBytes");

    QTest::newRow("Word: at the bound") << "docx" << fileBound;
    QTest::newRow("Word: over") << "docx" << fileBound + 1;
    QTest::newRow("Excel: at the bound") << "xlsx" << fileBound;
    QTest::newRow("Excel: over") << "xlsx" << fileBound + 1;
    QTest::newRow("HTML template: at the bound") << "html" << fileBound;
    QTest::newRow("HTML template: over") << "html" << fileBound + 1;
}

// A text( file, a picture and an HTML template are each read whole: over
// the bound they are refused, each with a box naming it; the document is
// filled without them, their tokens as typed.
void tst_hostilePackages::filesOverTheBound()
{
    QFETCH(QString, suffix);
    QFETCH(qint64, fileBytes);
    const bool over = fileBytes > fileBound;
    // A picture takes its cell in Excel: it has one of its own there.
    const QString tokens = QStringLiteral("[Client.Name]:[text(Client.Note)]::[image(Client.Photo)]");
    const QString templatePath = QDir::current().absoluteFilePath("Client/Letter." + suffix);
    QDir().mkpath(".txt");
    QDir().mkpath(".img");
    const QString text = QDir::current().absoluteFilePath(".txt/big.txt");
    const QString picture = QDir::current().absoluteFilePath(".img/huge.png");
    {
        QFile f(text);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(fileBytes, 'n'));
    }
    // A true picture padded after its end: its size is what is weighed.
    QImage image(8, 8, QImage::Format_RGB32);
    image.fill(Qt::red);
    QVERIFY(image.save(picture));
    QVERIFY(QFile::resize(picture, fileBytes));
    if (suffix == "html") {
        QByteArray page = "<html><body>" + tokens.toUtf8() + "</body></html>";
        page.insert(page.indexOf("</body>"), QByteArray(fileBytes - page.size(), ' '));
        QFile f(templatePath);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(page);
    } else {
        QVERIFY(writeZip(templatePath, suffix == "docx" ? wordPackage(tokens.toUtf8(), Shape())
                                                        : excelPackage(inlineCells(tokens.split("::")), Shape())));
    }
    PackageLimits limits = PackageLimits::current();
    limits.partBytes = limits.totalBytes = 16 << 20; // room for the text put in
    PackageLimits::set(limits);

    fill(QStringLiteral("Letter"));

    QStringList expected;
    if (over && suffix == "html")
        expected << "The file " + QDir::toNativeSeparators(templatePath) + " is too large to open.";
    else if (over)
        for (const QString &path : {text, picture})
            expected << "The file " + QDir::toNativeSeparators(path) + " is too large to open.";
    QCOMPARE(boxTexts(), expected.join("\n--\n"));
    if (suffix == "html") {
        const QStringList pages = QDir("Client").entryList({".page-*"}, QDir::Files | QDir::Hidden);
        QCOMPARE(pages.size(), over ? 0 : 1);
        return;
    }
    const QString output = QDir::current().absoluteFilePath(".doc/Client.Letter.Ann." + suffix);
    QCOMPARE(d.opened, QStringList{output});
    const QString filled = filledText(output);
    QVERIFY2(filled.startsWith("Ann:"), qPrintable(filled.left(80)));
    QCOMPARE(filled.contains("[text(Client.Note)]"), over);
    QCOMPARE(filled.contains(QString(1024, 'n')), !over);
}

void tst_hostilePackages::layersSayWhy_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<qint64>("mainBytes");
    QTest::addColumn<qint64>("typesBytes");
    QTest::addColumn<bool>("strict");
    QTest::addColumn<QString>("why");

    const qint64 half = totalBound / 2 + 1024;
    for (int kind : {0, 1}) {
        const QString main = kind == 0 ? "word/document.xml" : "xl/worksheets/sheet1.xml";
        const QByteArray n = kind == 0 ? "Word" : "Excel";
        QTest::newRow(n + ": a part over") << kind << partBound + 1 << qint64(0) << false
                                           << main + " holds 65537 bytes, more than the 65536 a part may have";
        QTest::newRow(n + ": together over")
            << kind << half << half << false
            << QString("with [Content_Types].xml the parts read hold %1 bytes, more than the 98304 they may have "
                       "together");
        QTest::newRow(n + ": Strict Open XML") << kind << qint64(0) << qint64(0) << true << "saved as Strict Open XML";
    }
}

// The layers keep the reason a person would need to mend the file.
void tst_hostilePackages::layersSayWhy()
{
    QFETCH(int, kind);
    QFETCH(qint64, mainBytes);
    QFETCH(qint64, typesBytes);
    QFETCH(bool, strict);
    QFETCH(QString, why);
    const Shape shape{mainBytes, typesBytes, strict, -1};
    const QString path = QDir::current().absoluteFilePath(kind == 0 ? "refused.docx" : "refused.xlsx");
    QVERIFY(writeZip(path, kind == 0 ? wordPackage("x", shape) : excelPackage(inlineCells({"x"}), shape)));
    // The total tipped over by the content types, read after the main part.
    const QStringList pieces = why.split("%1");
    QStringList escaped;
    for (const QString &piece : pieces)
        escaped << QRegularExpression::escape(piece);
    const QRegularExpression expected('^' + escaped.join("\\d+") + '$');
    if (kind == 0) {
        DocxWord word;
        QVERIFY(word.create());
        QVERIFY(!word.open(path));
        QCOMPARE(word.openRefusal(), strict ? PackageRefusal::Strict : PackageRefusal::TooLarge);
        QVERIFY2(expected.match(word.lastError()).hasMatch(), qPrintable(word.lastError()));
    } else {
        XlsxExcelBackend excel;
        QVERIFY(!excel.open(excel.workbooks(excel.createApplication()), path));
        QCOMPARE(excel.openRefusal(), strict ? PackageRefusal::Strict : PackageRefusal::TooLarge);
        QVERIFY2(expected.match(excel.lastError()).hasMatch(), qPrintable(excel.lastError()));
    }
}

// A part refused reads as empty, and nothing built on it is saved; parts
// the program sets itself are never weighed.
void tst_hostilePackages::refusedPackageIsNotSaved()
{
    const QString path = QDir::current().absoluteFilePath("over.docx");
    QVERIFY(writeZip(path, wordPackage("x", Shape{partBound + 1, 0, false, -1})));
    OoxmlPackage package;
    QVERIFY(package.open(path));
    QVERIFY(package.part("word/document.xml").isEmpty());
    QCOMPARE(package.refusal(), PackageRefusal::TooLarge);
    QString error;
    QVERIFY(!package.save(QDir::current().absoluteFilePath("saved.docx"), &error));
    QCOMPARE(error, package.refusalReason());
    QVERIFY(!QFile::exists("saved.docx"));
    // A copy is refused as its original is.
    const OoxmlPackage copy(package);
    QCOMPARE(copy.refusal(), PackageRefusal::TooLarge);
    QVERIFY(!copy.save(QDir::current().absoluteFilePath("saved.docx")));
    OoxmlPackage assigned;
    assigned = package;
    QVERIFY(!assigned.save(QDir::current().absoluteFilePath("saved.docx")));
    QVERIFY(!QFile::exists("saved.docx"));

    // A file larger than the parts may be together is not read at all.
    const QString huge = QDir::current().absoluteFilePath("stored.docx");
    {
        QFile f(huge);
        QVERIFY(f.open(QIODevice::WriteOnly));
        QVERIFY(f.resize(totalBound + 1));
    }
    OoxmlPackage unread;
    QVERIFY(!unread.open(huge));
    QCOMPARE(unread.refusal(), PackageRefusal::TooLarge);

    OoxmlPackage made;
    QVERIFY(made.open(path));
    made.setPart("word/document.xml", paddedTo(wordDocument("y"), "</w:body>", totalBound * 2));
    QCOMPARE(made.part("word/document.xml").size(), totalBound * 2);
    QCOMPARE(made.refusal(), PackageRefusal::None);
    QVERIFY(made.save(QDir::current().absoluteFilePath("saved.docx")));
}

// The bomb as it was found: document.xml of 1.14 GB of long paragraphs, deflated
// to 1.1 MB, its declared size true, against the real bounds. Made from one
// deflated megabyte repeated: after a full flush deflate starts afresh, so
// the same input gives the same bytes.
void tst_hostilePackages::bombOfTheRealSize()
{
    PackageLimits::reset();
    const QByteArray open = "<w:p><w:r><w:t>", close = "</w:t></w:r></w:p>";
    const QByteArray chunk = open + QByteArray((1 << 20) - open.size() - close.size(), 'a') + close;
    const int copies = 1087;
    z_stream z{};
    QCOMPARE(deflateInit2(&z, Z_BEST_COMPRESSION, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY), Z_OK);
    auto run = [&z](const QByteArray &in, int flush) {
        QByteArray out(qsizetype(deflateBound(&z, uLong(in.size()))) + 64, Qt::Uninitialized);
        z.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(in.constData()));
        z.avail_in = uInt(in.size());
        z.next_out = reinterpret_cast<Bytef *>(out.data());
        z.avail_out = uInt(out.size());
        deflate(&z, flush);
        out.resize(out.size() - qsizetype(z.avail_out));
        return out;
    };
    QByteArray raw = run(documentHead, Z_FULL_FLUSH);
    const QByteArray once = run(chunk, Z_FULL_FLUSH);
    QCOMPARE(run(chunk, Z_FULL_FLUSH), once);
    for (int i = 1; i < copies; ++i)
        raw += once;
    raw += run(documentTail, Z_FINISH);
    deflateEnd(&z);
    uLong crc = crc32(0, reinterpret_cast<const Bytef *>(documentHead.constData()), uInt(documentHead.size()));
    for (int i = 0; i < copies; ++i)
        crc = crc32(crc, reinterpret_cast<const Bytef *>(chunk.constData()), uInt(chunk.size()));
    crc = crc32(crc, reinterpret_cast<const Bytef *>(documentTail.constData()), uInt(documentTail.size()));
    const qint64 declared = documentHead.size() + qint64(copies) * chunk.size() + documentTail.size();
    QList<RawPart> parts = wordPackage("", Shape());
    parts.last() = RawPart{QStringLiteral("word/document.xml"), raw, quint32(crc), declared};
    const QString templatePath = QDir::current().absoluteFilePath("Client/Letter.docx");
    QVERIFY(writeZip(templatePath, parts));
    const qint64 fileSize = QFileInfo(templatePath).size();
    QVERIFY2(fileSize < (2 << 20), qPrintable(QString::number(fileSize)));

    // Should the bound not hold, the fill fails here instead of taking the machine.
    rlimit before{};
    getrlimit(RLIMIT_AS, &before);
    rlimit capped = before;
    capped.rlim_cur = rlim_t(addressSpace() + (qint64(2) << 30));
    setrlimit(RLIMIT_AS, &capped);
    const qint64 peakBefore = peakResident();
    QElapsedTimer timer;
    timer.start();
    fill(QStringLiteral("Letter"));
    const qint64 elapsed = timer.elapsed();
    setrlimit(RLIMIT_AS, &before);

    qInfo().noquote() << QStringLiteral("bomb: %1 bytes on disk, document.xml %2 bytes; refused in %3 ms, "
                                        "%4 bytes inflated, peak resident %5 MB (%6 MB before the fill)")
                             .arg(fileSize)
                             .arg(declared)
                             .arg(elapsed)
                             .arg(OoxmlPackage::bytesInflated())
                             .arg(peakResident() >> 20)
                             .arg(peakBefore >> 20);
    QCOMPARE(boxTexts(), "The file " + QDir::toNativeSeparators(templatePath) + " is too large to open.");
    QVERIFY(d.opened.isEmpty());
    QVERIFY2(elapsed < 1000, qPrintable(QString::number(elapsed)));
    // What the fill added to the peak: a sanitizer's own memory comes before it.
    QVERIFY2(peakResident() - peakBefore < (qint64(250) << 20),
             qPrintable(QString::number((peakResident() - peakBefore) >> 20)));
    QVERIFY(OoxmlPackage::bytesInflated() < (1 << 20));
}

void tst_hostilePackages::costInProportion_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("outcome"); // 0 filled, 1 too large, 3 cannot open
    QTest::addColumn<bool>("realBounds");

    QTest::newRow("100,000 elements nested in the body") << int(NestedBody) << 1 << true;
    QTest::newRow("100,000 elements nested in one paragraph") << int(NestedParagraph) << 1 << true;
    QTest::newRow("nested to the depth bound") << int(NestedAtDepth) << 0 << false;
    QTest::newRow("nested one level past the depth bound") << int(NestedPastDepth) << 1 << false;
    QTest::newRow("Excel: nested to the depth bound") << int(ExcelNestedAtDepth) << 0 << false;
    QTest::newRow("Excel: nested one level past the depth bound") << int(ExcelNestedPastDepth) << 1 << false;
    QTest::newRow("20,000 entries over a bound of 1,000") << int(ManyEntries) << 1 << false;
    QTest::newRow("20,000 header references") << int(HeaderReferences) << 0 << true;
    // Parsed once, and found not well-formed: the template is damaged.
    QTest::newRow("a broken header referenced 5,000 times") << int(BrokenHeader) << 3 << true;
    QTest::newRow("1,000 wrapped cells merged to the last row") << int(MergedToLastRow) << 0 << true;
    QTest::newRow("a part inflating more than 500 times") << int(RatioBomb) << 1 << true;
    QTest::newRow("as compressible within its first megabyte") << int(RatioUnderStart) << 0 << true;
    QTest::newRow("a part declaring more than it holds") << int(DeclaresMore) << 3 << false;
    QTest::newRow("row 2147483647, then a row without a number") << int(RowOverflow) << 3 << false;
    QTest::newRow("row 1048577") << int(RowPastLast) << 3 << false;
    QTest::newRow("row 1048576") << int(RowLast) << 0 << false;
    QTest::newRow("100,000 column spans over every column") << int(ColumnSpans) << 0 << true;
    QTest::newRow("an entry named ../../x") << int(NameUp) << 3 << false;
    QTest::newRow("an entry named /etc/x") << int(NameAbsolute) << 3 << false;
    QTest::newRow("an entry named with a backslash") << int(NameBackslash) << 3 << false;
    QTest::newRow("an entry named with a drive letter") << int(NameDrive) << 3 << false;
    QTest::newRow("two entries of one name") << int(NameTwice) << 3 << false;
    QTest::newRow("Excel: an entry named xl/../../x") << int(ExcelNameUp) << 3 << false;
}

// Templates small on disk that would cost a fill far more than their size:
// each is filled, or refused with its box before much is inflated, the
// earlier document staying as it was.
void tst_hostilePackages::costInProportion()
{
    QFETCH(int, kind);
    QFETCH(int, outcome);
    QFETCH(bool, realBounds);
    const Costly costly = Costly(kind);
    const bool excel = costly == MergedToLastRow || costly == RowOverflow || costly == RowPastLast
                       || costly == RowLast || costly == ColumnSpans || costly == ExcelNameUp
                       || costly == ExcelNestedAtDepth || costly == ExcelNestedPastDepth;
    // Nesting is known only once the part is parsed: it is inflated, and no more.
    const bool nested = costly == NestedBody || costly == NestedParagraph || costly == NestedAtDepth
                        || costly == NestedPastDepth || costly == ExcelNestedAtDepth || costly == ExcelNestedPastDepth;
    const QString suffix = excel ? "xlsx" : "docx";
    const QString templatePath = QDir::current().absoluteFilePath("Client/Letter." + suffix);
    const QList<RawPart> parts = costlyPackage(costly);
    QVERIFY(writeZip(templatePath, parts));
    qint64 declared = 0;
    for (const RawPart &p : parts)
        declared += p.declared;
    if (realBounds)
        PackageLimits::reset();
    if (costly == ManyEntries || (nested && !realBounds)) {
        PackageLimits limits = PackageLimits::current();
        if (costly == ManyEntries)
            limits.entries = 1000;
        else
            limits.depth = depthBound;
        PackageLimits::set(limits);
    }
    const QString output = QDir::current().absoluteFilePath(".doc/Client.Letter.Ann." + suffix);
    const QByteArray previous = earlierDocument(output);
    QVERIFY(!previous.isEmpty());

    QElapsedTimer timer;
    timer.start();
    fill(QStringLiteral("Letter"));
    qInfo().noquote() << QTest::currentDataTag() << QFileInfo(templatePath).size() << "bytes," << timer.elapsed()
                      << "ms," << OoxmlPackage::bytesInflated() << "bytes inflated";

    const QStringList inDoc = QDir(".doc").entryList(QDir::Files | QDir::Hidden | QDir::System);
    QCOMPARE(inDoc, QStringList{QFileInfo(output).fileName()});
    if (outcome == 0) {
        QVERIFY2(TestEnv::boxes().isEmpty(), qPrintable(boxTexts()));
        QCOMPARE(d.opened, QStringList{output});
        PackageLimits::reset();
        const QString filled = filledText(output);
        QVERIFY2(filled.startsWith(excel ? "Ann" : "Dear Ann"), qPrintable(filled.left(80)));
        if (costly == HeaderReferences)
            QVERIFY2(filled.contains("From Ann"), qPrintable(filled.left(80)));
        return;
    }
    QFile f(output);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), previous);
    QVERIFY(d.opened.isEmpty());
    if (outcome == 1)
        QCOMPARE(boxTexts(), "The file " + QDir::toNativeSeparators(templatePath) + " is too large to open.");
    else
        QVERIFY2(isDamagedBox(boxTexts(), templatePath), qPrintable(boxTexts()));
    // A part found damaged only once parsed was inflated, and no more.
    QVERIFY2(OoxmlPackage::bytesInflated() <= (nested || costly == BrokenHeader ? declared : 4096),
             qPrintable(QString::number(OoxmlPackage::bytesInflated())));
}

void tst_hostilePackages::workbookOfLongStrings_data()
{
    QTest::addColumn<bool>("longSharedStrings");
    QTest::newRow("one sheet inflating 120 times fills") << false;
    QTest::newRow("two parts as compressible, together past a part's bound") << true;
}

// A workbook as a real one of long strings is: a sheet of distinct strings
// that inflates some 120 times, within the part's bound, fills. Its shared
// strings as large and as compressible take the parts read past a part's
// bound: that is a bomb spread over parts, refused.
void tst_hostilePackages::workbookOfLongStrings()
{
    QFETCH(bool, longSharedStrings);
    PackageLimits limits = PackageLimits::current();
    limits.partBytes = 8 << 20;
    limits.totalBytes = 32 << 20;
    PackageLimits::set(limits);
    const QByteArray tail = " " + QByteArray(1200, 'x');
    QByteArray rows = inlineCells({"[Client.Name]"}), strings;
    for (int r = 2; rows.size() < (9 << 19); ++r) {
        const QByteArray n = QByteArray::number(r);
        rows += "<row r=\"" + n + "\"><c r=\"A" + n + "\" t=\"inlineStr\"><is><t>" + n + tail + "</t></is></c></row>";
        strings += "<si><t>" + n + tail + "</t></si>";
    }
    const QByteArray sheet = sheetOf(rows);
    const qint64 ratio = sheet.size() / zipBytes::deflated(sheet).size();
    QVERIFY2(ratio > 100 && ratio < 200, qPrintable(QString::number(ratio)));
    QList<RawPart> parts = withSheet(sheet);
    if (longSharedStrings)
        parts = with(parts, "xl/sharedStrings.xml",
                     "<sst xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">" + strings + "</sst>");
    const QString templatePath = QDir::current().absoluteFilePath("Client/Letter.xlsx");
    QVERIFY(writeZip(templatePath, parts));

    fill(QStringLiteral("Letter"));

    const QString output = QDir::current().absoluteFilePath(".doc/Client.Letter.Ann.xlsx");
    if (longSharedStrings) {
        QCOMPARE(boxTexts(), "The file " + QDir::toNativeSeparators(templatePath) + " is too large to open.");
        QVERIFY(d.opened.isEmpty());
        QVERIFY(!QFileInfo::exists(output));
        return;
    }
    QVERIFY2(TestEnv::boxes().isEmpty(), qPrintable(boxTexts()));
    QCOMPARE(d.opened, QStringList{output});
    PackageLimits::reset();
    QCOMPARE(filledText(output), "Ann");
}

// A template larger than a package may be is refused before it is copied
// into the document folder, also one LibreOffice would read.
void tst_hostilePackages::largeTemplateNotCopied_data()
{
    QTest::addColumn<QString>("suffix");
    for (const char *suffix : {"docx", "xlsx", "doc", "xls"})
        QTest::newRow(suffix) << suffix;
}

void tst_hostilePackages::largeTemplateNotCopied()
{
    QFETCH(QString, suffix);
    const QString templatePath = QDir::current().absoluteFilePath("Client/Letter." + suffix);
    {
        QFile f(templatePath);
        QVERIFY(f.open(QIODevice::WriteOnly));
        QVERIFY(f.resize(totalBound + 1)); // sparse: no time spent making it
    }
    // Were it copied, the bridge would give back a package that fills.
    const bool word = suffix.startsWith("doc");
    const QString converted = QDir::current().absoluteFilePath(word ? "c.docx" : "c.xlsx");
    QVERIFY(writeZip(converted, word ? wordPackage("Dear [Client.Name]", Shape())
                                     : excelPackage(inlineCells({"Dear [Client.Name]"}), Shape())));
    useFakeSoffice(converted);
    fill(QStringLiteral("Letter"));
    QCOMPARE(boxTexts(), "The file " + QDir::toNativeSeparators(templatePath) + " is too large to open.");
    QVERIFY(d.opened.isEmpty());
    QVERIFY(QDir(".doc").entryList(QDir::Files | QDir::Hidden | QDir::System).isEmpty());
}

void tst_hostilePackages::workingCopyStopsAtTheBound_data()
{
    QTest::addColumn<qint64>("bytes");
    QTest::newRow("at the bound") << totalBound;
    QTest::newRow("one byte over") << totalBound + 1;
    QTest::newRow("far over") << totalBound * 40;
}

// The copy of a template into the document folder reads to one byte past
// the bound, whatever size the template claimed when it was weighed: one
// that proves larger is "too large" and leaves nothing in the folder.
void tst_hostilePackages::workingCopyStopsAtTheBound()
{
    QFETCH(qint64, bytes);
    const QString templatePath = QDir::current().absoluteFilePath("Client/Letter.doc");
    {
        QFile f(templatePath);
        QVERIFY(f.open(QIODevice::WriteOnly));
        QVERIFY(f.resize(bytes));
    }
    QDir().mkpath(".doc");
    ReplacingFile copy(QDir::current().absoluteFilePath(".doc/Client.Letter.Ann.doc"));
    const QString box = placeWorkingCopy(templatePath, copy, nullptr);
    if (bytes <= totalBound) {
        QCOMPARE(box, QString());
        QCOMPARE(QFileInfo(copy.temporaryPath()).size(), bytes);
        return;
    }
    QCOMPARE(box, "The file " + QDir::toNativeSeparators(templatePath) + " is too large to open.");
    QVERIFY(QDir(".doc").entryList(QDir::Files | QDir::Hidden | QDir::System).isEmpty());
}

void tst_hostilePackages::nonRegularFilesAreNotOpened_data()
{
    QTest::addColumn<QString>("kind");
    for (const char *kind : {"FIFO", "link to a FIFO", "device", "folder"})
        QTest::newRow(kind) << kind;
}

// What is no regular file is never opened: a FIFO would hold the open (and
// the window) until something wrote into it, a device might never end.
// Each reader refuses it at once; a template's copy says it cannot be read.
void tst_hostilePackages::nonRegularFilesAreNotOpened()
{
    QFETCH(QString, kind);
    const QString fifo = QDir::current().absoluteFilePath("Client/pipe.docx");
    QVERIFY(::mkfifo(QFile::encodeName(fifo).constData(), 0600) == 0);
    QString path = fifo;
    if (kind == "link to a FIFO") {
        path = QDir::current().absoluteFilePath("Client/Letter.docx");
        QVERIFY(QFile::link(fifo, path));
    } else if (kind == "device") {
        path = QStringLiteral("/dev/zero");
    } else if (kind == "folder") {
        path = QDir::current().absoluteFilePath("Client");
    }
    QElapsedTimer timer;
    timer.start();
    QByteArray bytes;
    QCOMPARE(PackageLimits::readFile(path, &bytes), PackageLimits::Read_Unreadable);
    OoxmlPackage package;
    QVERIFY(!package.open(path));
    QDir().mkpath(".doc");
    {
        ReplacingFile copy(QDir::current().absoluteFilePath(".doc/Client.Letter.Ann.docx"));
        QCOMPARE(placeWorkingCopy(path, copy, nullptr),
                 "The template " + QDir::toNativeSeparators(path) + " cannot be read.");
    }
    QVERIFY(QDir(".doc").entryList(QDir::Files | QDir::Hidden | QDir::System).isEmpty());
    QVERIFY2(timer.elapsed() < 5000, qPrintable(QString::number(timer.elapsed())));
}

void tst_hostilePackages::damagedTemplatesAreNamed_data()
{
    QTest::addColumn<QString>("suffix");
    QTest::addColumn<QString>("damage");
    QTest::addColumn<QString>("why"); // what the box says is wrong

    QTest::newRow("Word: an end record counting 2 of 3 entries")
        << "docx" << "count 2" << "the zip end record counts 2 entries, its central directory holds 3";
    QTest::newRow("Excel: an end record counting 5 of 7 entries")
        << "xlsx" << "count 5" << "the zip end record counts 5 entries, its central directory holds 7";
    QTest::newRow("Word: a local header naming another entry")
        << "docx" << "local name" << "the local header of word/document.xml names word/documenx.xml";
    // The box shows a hidden character for what it is.
    QTest::newRow("Word: an entry named with a control character")
        << "docx" << "entry name" << "an entry is named word/sharedStrin<U+0019>s.xml";
    // No XML holds U+0001, not even as a reference.
    QTest::newRow("Excel: shared strings named with a character reference to U+0001")
        << "xlsx" << "shared&#1;Strings.xml"
        << "xl/_rels/workbook.xml.rels is not well-formed XML: a reference to the character U+0001, which XML cannot hold "
           "(line 1)";
    const QString unfit = "a part would be named xl/%1, which no package may hold";
    QTest::newRow("Excel: shared strings named with a C1 control character")
        << "xlsx" << "shared\u0085Strings.xml" << unfit.arg("shared<U+0085>Strings.xml");
    QTest::newRow("Excel: shared strings named with a colon")
        << "xlsx" << "shared:Strings.xml" << unfit.arg("shared:Strings.xml");
    QTest::newRow("Excel: shared strings named with 18,000 characters")
        << "xlsx" << QString(18000, 'a') << unfit.arg(QString(77, 'a') + "...");
    // Part names compare without ASCII case: the name leads to the styles.
    QTest::newRow("Excel: shared strings named as the styles in another case")
        << "xlsx" << "Styles.xml" << "xl/styles.xml, the workbook's shared strings, holds no shared strings";
    QTest::newRow("Excel: shared strings named as the styles")
        << "xlsx" << "styles.xml" << "xl/styles.xml, the workbook's shared strings, holds no shared strings";
}

// A damaged template, in its zip's records, in a part, or in a name its
// fill would have to write, is refused at its open: the box names the
// template and what is wrong with it, nothing is handed over, and nothing
// stays in ".doc".
void tst_hostilePackages::damagedTemplatesAreNamed()
{
    QFETCH(QString, suffix);
    QFETCH(QString, damage);
    QFETCH(QString, why);
    const QString templatePath = QDir::current().absoluteFilePath("Client/Letter." + suffix);
    QList<RawPart> parts = suffix == "docx" ? wordPackage("Dear [Client.Name]", Shape())
                                            : excelPackage(inlineCells({"Dear [Client.Name]"}), Shape());
    if (damage == "entry name") {
        parts << part("word/sharedStrin\x19s.xml", "<x/>");
    } else if (suffix == "xlsx" && !damage.startsWith("count")) {
        parts = with(parts, "xl/_rels/workbook.xml.rels", workbookRels(damage.toUtf8()));
    }
    QVERIFY(writeZip(templatePath, parts));
    if (damage.startsWith("count"))
        QVERIFY(changeZip(templatePath, [&damage](const QByteArray &zip) {
            return zipBytes::endRecordCounting(zip, quint16(damage.mid(6).toInt()));
        }));
    if (damage == "local name")
        QVERIFY(changeZip(templatePath, [](const QByteArray &zip) {
            return localHeaderNaming(zip, "word/document.xml", "word/documenx.xml");
        }));

    fill(QStringLiteral("Letter"));
    QVERIFY2(isDamagedBox(boxTexts(), templatePath), qPrintable(boxTexts()));
    QCOMPARE(boxTexts().section('\n', 1), why);
    QVERIFY(d.opened.isEmpty());
    QCOMPARE(QDir(".doc").entryList(QDir::Files | QDir::Hidden | QDir::System), QStringList());
}

namespace {

// A letter with a header and a theme, as Word saves one.
QList<RawPart> letterWithHeader()
{
    const QByteArray head = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>";
    QList<RawPart> parts = with(wordPackage("", Shape()), "word/document.xml",
                                head + "<w:document " + wordNs + "><w:body>" + letterParagraph
                                    + "<w:sectPr><w:headerReference w:type=\"default\" r:id=\"rId1\"/></w:sectPr>"
                                    + documentTail);
    parts = with(parts, "word/_rels/document.xml.rels",
                 relationships(relationship("rId1", "header", "header1.xml")
                               + relationship("rId2", "theme", "theme/theme1.xml")));
    parts = with(parts, "word/header1.xml",
                 head + "<w:hdr " + wordNs + ">" + QByteArray(letterParagraph).replace("Dear", "From") + "</w:hdr>");
    return with(parts, "word/theme/theme1.xml",
                head + "<a:theme xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\" name=\"T\"/>");
}

} // namespace

void tst_hostilePackages::damagedPartsAreRefused_data()
{
    QTest::addColumn<QString>("suffix");
    QTest::addColumn<QString>("part");   // the entry damaged
    QTest::addColumn<QString>("damage"); // "missing", "crc", "size", or the bytes it holds instead
    QTest::addColumn<QString>("why");    // the box's reason, up to its end or to " (line"

    const QString crc = "the entry %1 is damaged: its bytes do not give the size and CRC its zip records state";
    const QString xml = "%1 is not well-formed XML: %2";
    QTest::newRow("Word: no content types")
        << "docx" << "[Content_Types].xml" << "missing" << "the package has no [Content_Types].xml";
    QTest::newRow("Excel: the content types' CRC wrong")
        << "xlsx" << "[Content_Types].xml" << "crc" << crc.arg("[Content_Types].xml");
    QTest::newRow("Word: the content types' size wrong")
        << "docx" << "[Content_Types].xml" << "size" << crc.arg("[Content_Types].xml");
    QTest::newRow("Word: the content types no XML")
        << "docx" << "[Content_Types].xml" << "<Types>" << xml.arg("[Content_Types].xml", "Start-end tags mismatch");
    QTest::newRow("Word: the theme's CRC wrong, only copied")
        << "docx" << "word/theme/theme1.xml" << "crc" << crc.arg("word/theme/theme1.xml");
    QTest::newRow("Word: the header's CRC wrong") << "docx" << "word/header1.xml" << "crc" << crc.arg("word/header1.xml");
    const QString nowhere = "the relationship rId1 of %1 leads to %2, which the package does not hold";
    QTest::newRow("Word: the header missing")
        << "docx" << "word/header1.xml" << "missing" << nowhere.arg("word/document.xml", "word/header1.xml");
    QTest::newRow("Excel: the sheet missing") << "xlsx" << "xl/worksheets/sheet1.xml" << "missing"
                                              << nowhere.arg("xl/workbook.xml", "xl/worksheets/sheet1.xml");
    QTest::newRow("Word: the header emptied") << "docx" << "word/header1.xml" << ""
                                              << xml.arg("word/header1.xml", "the part is empty");
    QTest::newRow("Word: the document's relationships cut short")
        << "docx" << "word/_rels/document.xml.rels" << "<Relationships xmlns=\"x\"><Relationship Id=\"rId1\""
        << xml.arg("word/_rels/document.xml.rels", "the part ends inside a tag");
    QTest::newRow("Excel: the workbook's relationships' CRC wrong")
        << "xlsx" << "xl/_rels/workbook.xml.rels" << "crc" << crc.arg("xl/_rels/workbook.xml.rels");
    const QByteArray body = "<w:document " + wordNs + "><w:body><w:p><w:r><w:t>Dear [Client.Name]";
    QTest::newRow("Word: bytes that are no UTF-8")
        << "docx" << "word/document.xml" << QString::fromLatin1(body + "\xC3\x28</w:t></w:r></w:p></w:body></w:document>")
        << xml.arg("word/document.xml", "bytes that are no UTF-8");
    QTest::newRow("Word: an undeclared namespace prefix")
        << "docx" << "word/document.xml" << QString::fromUtf8(body + "</w:t></w:r><x:y/></w:p></w:body></w:document>")
        << xml.arg("word/document.xml", "the namespace prefix x is declared nowhere");
    QTest::newRow("Word: a character reference to U+0001")
        << "docx" << "word/document.xml" << QString::fromUtf8(body + "&#1;</w:t></w:r></w:p></w:body></w:document>")
        << xml.arg("word/document.xml", "a reference to the character U+0001, which XML cannot hold");
    QTest::newRow("Word: a \"<\" in an attribute value")
        << "docx" << "word/document.xml"
        << QString::fromUtf8(body + "</w:t></w:r><w:bookmarkStart w:name=\"a<b\"/></w:p></w:body></w:document>")
        << xml.arg("word/document.xml", "a \"<\" in an attribute value");
    QTest::newRow("Excel: the sheet emptied")
        << "xlsx" << "xl/worksheets/sheet1.xml" << "" << xml.arg("xl/worksheets/sheet1.xml", "the part is empty");
    QTest::newRow("Word: an attribute given twice")
        << "docx" << "word/document.xml"
        << QString::fromUtf8(body + "</w:t></w:r><w:bookmarkStart w:id=\"1\" w:id=\"2\"/></w:p></w:body></w:document>")
        << xml.arg("word/document.xml", "the attribute w:id given twice in w:bookmarkStart");
    QTest::newRow("Word: \"--\" in a comment")
        << "docx" << "word/document.xml"
        << QString::fromUtf8(body + "</w:t></w:r><!-- a -- b --></w:p></w:body></w:document>")
        << xml.arg("word/document.xml", "\"--\" inside a comment");
    QTest::newRow("Word: a reference to an entity declared nowhere")
        << "docx" << "word/document.xml" << QString::fromUtf8(body + "&nbsp;</w:t></w:r></w:p></w:body></w:document>")
        << xml.arg("word/document.xml", "a reference to the entity nbsp, which is declared nowhere");
    QTest::newRow("Word: a second element beside the root")
        << "docx" << "word/document.xml" << QString::fromUtf8(body + "</w:t></w:r></w:p></w:body></w:document><x/>")
        << xml.arg("word/document.xml", "more than one root element");
}

// A template whose content types are missing or damaged, whose entry
// holds other bytes than its zip records state (read or only copied), or
// whose part the fill reads is not well-formed XML (though pugixml would
// take it) is refused at its open: the box names the template and the
// reason, nothing is handed over, nothing stays in ".doc".
void tst_hostilePackages::damagedPartsAreRefused()
{
    QFETCH(QString, suffix);
    QFETCH(QString, part);
    QFETCH(QString, damage);
    QFETCH(QString, why);
    const QString templatePath = QDir::current().absoluteFilePath("Client/Letter." + suffix);
    QList<RawPart> parts = suffix == "docx" ? letterWithHeader() : excelPackage(inlineCells({"Dear [Client.Name]"}), Shape());
    for (qsizetype i = 0; i < parts.size(); ++i) {
        if (parts[i].name != part)
            continue;
        if (damage == "missing")
            parts.removeAt(i);
        else if (damage == "crc")
            parts[i].crc ^= 0x10;
        else if (damage == "size")
            parts[i].declared += 1;
        else
            parts[i] = ::part(part, damage.toLatin1() == damage.toUtf8() ? damage.toUtf8() : damage.toLatin1());
        break;
    }
    QVERIFY(writeZip(templatePath, parts));
    fill(QStringLiteral("Letter"));
    QVERIFY2(isDamagedBox(boxTexts(), templatePath), qPrintable(boxTexts()));
    const QString reason = boxTexts().section('\n', 1);
    QCOMPARE(reason.section(QLatin1String(" (line"), 0, 0), why);
    QVERIFY(d.opened.isEmpty());
    QCOMPARE(QDir(".doc").entryList(QDir::Files | QDir::Hidden | QDir::System), QStringList());
}

void tst_hostilePackages::damagedOutputIsNotHandedOver_data()
{
    QTest::addColumn<QString>("suffix");
    QTest::addColumn<QString>("fault");
    QTest::addColumn<QString>("why");
    QTest::newRow("Word: an entry left out") << "docx" << "package-entry-left-out#2"
                                             << "the document written lacks the entry _rels/.rels";
    QTest::newRow("Word: the document part garbled") << "docx" << "package-entry-garbled#3"
                                                     << "the part word/document.xml was not written whole";
    QTest::newRow("Excel: an entry left out") << "xlsx" << "package-entry-left-out#2"
                                              << "the document written lacks the entry _rels/.rels";
    QTest::newRow("Excel: an unchanged entry garbled")
        << "xlsx" << "package-entry-garbled#2" << "the entry _rels/.rels was not written as the template stores it";
}

// The writer faults (an entry left out, bytes garbled): the filled
// document's read-back finds it, and the document is not handed over; the
// box names the template and the reason, nothing stays in ".doc". The next
// fill, without the fault, is handed over.
void tst_hostilePackages::damagedOutputIsNotHandedOver()
{
    QFETCH(QString, suffix);
    QFETCH(QString, fault);
    QFETCH(QString, why);
    const QString templatePath = QDir::current().absoluteFilePath("Client/Letter." + suffix);
    QVERIFY(writeZip(templatePath, suffix == "docx" ? wordPackage("Dear [Client.Name]", Shape())
                                                    : excelPackage(inlineCells({"Dear [Client.Name]"}), Shape())));
    setFaultStep(fault.toUtf8());
    fill(QStringLiteral("Letter"));
    setFaultStep(QByteArray());
    QCOMPARE(boxTexts(), "The document filled from the template " + QDir::toNativeSeparators(templatePath)
                             + " did not pass its check and was not saved.\n" + why);
    QVERIFY(d.opened.isEmpty());
    QCOMPARE(QDir(".doc").entryList(QDir::Files | QDir::Hidden | QDir::System), QStringList());

    fill(QStringLiteral("Letter"));
    QVERIFY2(TestEnv::boxes().isEmpty(), qPrintable(boxTexts()));
    const QString output = QDir::current().absoluteFilePath(".doc/Client.Letter.Ann." + suffix);
    QCOMPARE(d.opened, QStringList{output});
}

void tst_hostilePackages::rezippedTemplatesFill_data()
{
    QTest::addColumn<QString>("suffix");
    QTest::newRow("Word") << "docx";
    QTest::newRow("Excel") << "xlsx";
}

// A template whose zip holds data descriptors, zip64 extras and stored
// entries, as other writers make them, fills.
void tst_hostilePackages::rezippedTemplatesFill()
{
    QFETCH(QString, suffix);
    const QString templatePath = QDir::current().absoluteFilePath("Client/Letter." + suffix);
    QVERIFY(writeZip(templatePath, suffix == "docx" ? wordPackage("Dear [Client.Name]", Shape())
                                                    : excelPackage(inlineCells({"Dear [Client.Name]"}), Shape())));
    QVERIFY(rezip(templatePath));
    fill(QStringLiteral("Letter"));
    QVERIFY2(TestEnv::boxes().isEmpty(), qPrintable(boxTexts()));
    const QString output = QDir::current().absoluteFilePath(".doc/Client.Letter.Ann." + suffix);
    QCOMPARE(d.opened, QStringList{output});
    QVERIFY2(filledText(output).startsWith("Dear Ann"), qPrintable(filledText(output)));
}

VESK_TEST_MAIN(tst_hostilePackages)
#include "tst_hostilePackages.moc"

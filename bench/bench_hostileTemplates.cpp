// Hostile templates at the real bounds, each made here and filled as a fill
// opens it (open, replace the token, save), timed with the peak memory it
// adds: deep nesting (past the depth bound and at it), line breaks made
// paragraphs (many, and nested deep), a large real-shaped sheet inflating
// 120 times, many entries, repeated references, a broken header
// named thousands of times, wrapped cells merged to the last row, parts
// that inflate far beyond their size, a package over the total bound, a
// sparse file of a gigabyte, a row numbered 2147483647, entries sharing
// their bytes, column spans over every column, hostile entry names.
// The reference beside each is the file read whole and written again with
// stock Qt: what a template's size alone costs.
#include "DocxDocument.h"
#include "ExcelLayer.h"
#include "OoxmlPackage.h"
#include "PackageLimits.h"
#include "XlsxExcelBackend.h"
#include "benchMemory.h"
#include "xlsxParts.h"
#include "ooxmlBytes.h"
#include "zipBytes.h"
#include "benchNumbers.h"
#include "officeTokens.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QHash>
#include <QSet>
#include <QTemporaryDir>

#include <malloc.h>
#include <zlib.h>

#include <cstdio>
#include <functional>
#include <vector>

namespace {

// One zip entry as writeZip writes it: raw is what follows the local header, crc and size describe
// the uncompressed data, and method is the zip method number, Z_DEFLATED (8) for deflate or 0 for
// stored bytes.
struct Entry
{
    QByteArray name;
    QByteArray raw; // as stored
    quint32 crc = 0;
    quint64 size = 0; // declared
    int method = Z_DEFLATED;
    qint64 at = -1; // the local header this entry's directory record names (-1: its own)
};

Entry entry(const QByteArray &name, const QByteArray &data)
{
    // The whole data is held and deflated at once, unlike repeatedPart; method and at keep their
    // defaults, so the entry is deflated and gets its own local header.
    return {name, zipBytes::deflated(data), zipBytes::crc(data), quint64(data.size())};
}

void put16(QByteArray &b, quint32 v)
{
    // Zip fields are little-endian: put16(b, 0x1234) appends 0x34 then 0x12, and only the low 16
    // bits of v are kept.
    b.append(char(v & 0xff)).append(char((v >> 8) & 0xff));
}

void put32(QByteArray &b, quint32 v)
{
    // Low half first, so put32(b, 0x11223344) appends 44 33 22 11.
    put16(b, v & 0xffff);
    put16(b, v >> 16);
}

// A plain zip (no zip64: every size here is under 4 GB, the entries under 65,535
// unless count says otherwise in the zip64 records).
bool writeZip(const QString &path, const std::vector<Entry> &entries)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    QByteArray central;
    // offset is where the next local header will start; each directory record names it, and the
    // end record names it once more as the directory's start.
    quint64 offset = 0;
    // The directory's record of an entry whose local header is at.
    auto record = [&central](const Entry &e, quint64 at) {
        put32(central, 0x02014b50);
        put16(central, 20);
        put16(central, 20);
        put16(central, 0);
        put16(central, quint32(e.method));
        put32(central, 0);
        put32(central, e.crc);
        put32(central, quint32(e.raw.size()));
        put32(central, quint32(e.size));
        put16(central, quint32(e.name.size()));
        put16(central, 0);
        put16(central, 0);
        put16(central, 0);
        put16(central, 0);
        put32(central, 0);
        put32(central, quint32(at));
        central += e.name;
    };
    for (const Entry &e : entries) {
        // An entry with at set writes no local header and no data and leaves offset alone, so
        // several directory records can point at one body on disk.
        if (e.at >= 0) {
            // Only a directory record, naming a local header written before.
            record(e, quint64(e.at));
            continue;
        }
        QByteArray local;
        // Local header: signature, version needed, flags, method, zero time and date, crc, both
        // sizes, name and extra lengths, 30 bytes before the name.
        put32(local, 0x04034b50);
        put16(local, 20);
        put16(local, 0);
        put16(local, quint32(e.method));
        put32(local, 0);
        put32(local, e.crc);
        put32(local, quint32(e.raw.size()));
        put32(local, quint32(e.size));
        put16(local, quint32(e.name.size()));
        put16(local, 0);
        local += e.name;
        f.write(local);
        f.write(e.raw);
        record(e, offset);
        // For an entry named word/document.xml (17 bytes) with 1,000 raw bytes, offset moves by 30
        // + 17 + 1,000 = 1,047.
        offset += quint64(local.size() + e.raw.size());
    }
    f.write(central);
    QByteArray end;
    // The end record's counts are 16 bits, so 1,000,000 entries are written as 0xffff while the
    // directory still holds every record.
    const quint32 count = entries.size() > 0xffff ? 0xffff : quint32(entries.size());
    put32(end, 0x06054b50);
    put16(end, 0);
    put16(end, 0);
    put16(end, count);
    put16(end, count);
    put32(end, quint32(central.size()));
    // The directory starts where the last local data ended, which is what offset holds after the
    // loop.
    put32(end, quint32(offset));
    put16(end, 0);
    f.write(end);
    // One check at the end covers every write above through the device's error state.
    return f.error() == QFileDevice::NoError;
}

const QByteArray ns = "xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\" "
                      "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\"";
// The paragraph most Word cases put in, its run holding the [Client.Name] token that fill
// replaces.
const QByteArray letter = "<w:p><w:r><w:t xml:space=\"preserve\">Dear [Client.Name]</w:t></w:r></w:p>";

using ooxmlBytes::relationship;
using ooxmlBytes::relationships;

// Each copy has %n replaced by its index: repeated(2, "<e n=\"%n\">") gives <e n="0"><e n="1">.
QByteArray repeated(int count, const QByteArray &pattern)
{
    QByteArray out;
    for (int i = 0; i < count; ++i)
        out += QByteArray(pattern).replace("%n", QByteArray::number(i));
    return out;
}

// Its w:id takes the copy's index, so each nested insertion carries an id of its own.
const QByteArray insertion = "<w:ins w:id=\"%n\" w:author=\"A\" w:date=\"2026-01-01T00:00:00Z\">";

QByteArray documentOf(const QByteArray &body)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?><w:document " + ns + "><w:body>" + body + "</w:body></w:document>";
}

// A letter: content types, root relationships, the body and its relationships.
std::vector<Entry> wordPackage(const QByteArray &body, const QByteArray &bodyRels = QByteArray())
{
    // The order is fixed, and callers swap e[2], the document body, by index.
    return {entry("[Content_Types].xml",
                  "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Types "
                  "xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\"><Default Extension=\"rels\" "
                  "ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/><Default "
                  "Extension=\"xml\" ContentType=\"application/xml\"/></Types>"),
            entry("_rels/.rels", relationships(relationship("rId1", "officeDocument", "word/document.xml"))),
            entry("word/document.xml", body),
            entry("word/_rels/document.xml.rels", relationships(bodyRels))};
}

std::vector<Entry> excelPackage(const QByteArray &sheet, const QByteArray &styles = QByteArray())
{
    // Every part of the backend's own empty workbook is kept except sheet1, and the styles when
    // given, so the rest of the package is one the backend made.
    const OoxmlPackage book = XlsxExcelBackend::emptyWorkbook();
    std::vector<Entry> out;
    for (const QString &name : book.partNames()) {
        QByteArray data = book.part(name);
        if (name == QLatin1String("xl/worksheets/sheet1.xml"))
            data = sheet;
        if (name == QLatin1String("xl/styles.xml") && !styles.isEmpty())
            data = styles;
        out.push_back(entry(name.toUtf8(), data));
    }
    return out;
}

QByteArray sheetOf(const QByteArray &rows, const QByteArray &after = QByteArray())
{
    // after lands between sheetData and the end of the worksheet, where the merge case puts its
    // mergeCells.
    return "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><sheetData>" + rows
           + "</sheetData>" + after + "</worksheet>";
}

// A part of size bytes of one repeated element, deflated in slices so the
// whole is never held.
Entry repeatedPart(const QByteArray &name, const QByteArray &head, const QByteArray &unit, qint64 count,
                   const QByteArray &tail)
{
    // Negative window bits make zlib write raw deflate data with no header or trailer, the form a
    // zip entry stores.
    z_stream z{};
    deflateInit2(&z, Z_BEST_COMPRESSION, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
    Entry e;
    e.name = name;
    uLong crc = crc32(0, nullptr, 0);
    // Units go in slices of 65,536 copies: a count of 150,000 takes two full slices and a rest of
    // 18,928 units.
    const qint64 perSlice = 1 << 16;
    const QByteArray slice = unit.repeated(perSlice);
    // Each piece adds its uncompressed bytes to the crc and the declared size, then deflates in 64
    // KB output chunks until one comes back not full, the sign that deflate has taken all of the
    // input for now.
    auto feed = [&](const QByteArray &in, int flush) {
        crc = crc32(crc, reinterpret_cast<const Bytef *>(in.constData()), uInt(in.size()));
        e.size += quint64(in.size());
        z.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(in.constData()));
        z.avail_in = uInt(in.size());
        do {
            char out[1 << 16];
            z.next_out = reinterpret_cast<Bytef *>(out);
            z.avail_out = sizeof out;
            deflate(&z, flush);
            e.raw.append(out, qsizetype(sizeof out - z.avail_out));
        } while (z.avail_out == 0);
    };
    feed(head, Z_NO_FLUSH);
    qint64 left = count;
    for (; left >= perSlice; left -= perSlice)
        feed(slice, Z_NO_FLUSH);
    feed(unit.repeated(qsizetype(left)), Z_NO_FLUSH);
    // Z_FINISH on the tail ends the stream; method stays Z_DEFLATED and at stays -1, as the
    // defaults set.
    feed(tail, Z_FINISH);
    deflateEnd(&z);
    e.crc = quint32(crc);
    return e;
}

// Every paragraph a section naming the header through a relationship of
// its own; a broken header holds a long paragraph and no end.
std::vector<Entry> headerReferences(int count, bool broken)
{
    // Ids rId0 to rId<count-1> all name header1.xml, so one part is referenced count times, once
    // from each paragraph's section properties.
    QByteArray r;
    for (int i = 0; i < count; ++i)
        r += relationship("rId" + QByteArray::number(i), "header", "header1.xml");
    std::vector<Entry> e = wordPackage(
        documentOf(letter + repeated(count, "<w:p><w:pPr><w:sectPr><w:headerReference w:type=\"default\" "
                                            "r:id=\"rId%n\"/></w:sectPr></w:pPr></w:p>")),
        r);
    e.push_back(entry("word/header1.xml", broken ? "<w:hdr " + ns + "><w:p><w:r><w:t>" + QByteArray(900000, 'h')
                                                 : "<w:hdr " + ns + ">" + letter + "</w:hdr>"));
    return e;
}

// One shared string of a megabyte of prose that 12,000 cells refer to, as
// a real workbook had; holding the tokens, one of them filled with two lines.
std::vector<Entry> sharedStringBook(bool tokensInside)
{
    QByteArray big;
    // A fixed seed through a linear congruential step makes the same megabyte on every run; bits
    // 16 and up pick one of the 16 words.
    quint32 seed = 7;
    static const char *const words[] = {"the", "account", "of", "stock", "held", "in", "each", "store", "and",
                                        "shipped", "to", "customers", "by", "road", "or", "rail"};
    while (big.size() < (1 << 20)) {
        seed = seed * 1103515245u + 12345u;
        big += words[(seed >> 16) % (sizeof words / sizeof *words)];
        big += ' ';
    }
    if (tokensInside)
        big.insert(big.size() / 2, " [Client.Name] wrote [Client.Note] ");
    QByteArray rows = "<row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c></row>";
    // Row 1 holds string 0, the token; rows 2 to 12,001 each hold one B cell of string 1, the
    // megabyte, giving the 12,000 cells that share it.
    for (int r = 2; r <= 12001; ++r)
        rows += "<row r=\"" + QByteArray::number(r) + "\"><c r=\"B" + QByteArray::number(r) + "\" t=\"s\"><v>1</v></c></row>";
    std::vector<Entry> e = excelPackage(sheetOf(rows));
    for (Entry &x : e)
        if (x.name == "xl/sharedStrings.xml")
            x = entry(x.name, "<sst xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><si><t>"
                                  "[Client.Name]</t></si><si><t>" + big + "</t></si></sst>");
    return e;
}

// The letter, then count runs of one character in one paragraph.
std::vector<Entry> runsInOneParagraph(qint64 count)
{
    std::vector<Entry> e = wordPackage(QByteArray());
    // e[2] is word/document.xml; the streamed part lets count reach millions without the body in
    // memory, and its head has no XML declaration, unlike documentOf.
    e[2] = repeatedPart("word/document.xml", "<w:document " + ns + "><w:body>" + letter + "<w:p>",
                        "<w:r><w:t>x</w:t></w:r>", count, "</w:p></w:body></w:document>");
    return e;
}

// The letter, then count paragraphs of one run.
std::vector<Entry> oneRunParagraphs(qint64 count)
{
    std::vector<Entry> e = wordPackage(QByteArray());
    e[2] = repeatedPart("word/document.xml", "<w:document " + ns + "><w:body>" + letter,
                        "<w:p><w:r><w:t>x</w:t></w:r></w:p>", count, "</w:body></w:document>");
    return e;
}

struct Case
{
    // Printed as the case's label; cases are chosen by position, not by name.
    const char *name;
    // Writes the template at path and returns false when it cannot, which skips the case.
    std::function<bool(const QString &path)> make;
    // Picks the workbook branch in fill and the .xlsx suffix for both the template and the output.
    bool excel = false;
    // Its line breaks made paragraph breaks, as a fill putting a text file in does.
    bool lineBreaks = false;
    // Every sheet searched for its tokens cell by cell and each known one
    // replaced in every sheet, as the Excel filler does; else the one
    // token replaced in the first sheet.
    bool scan = false;
};

// The record's values: a name, and a note of two lines.
const QList<QPair<QString, QString>> values{{"[Client.Name]", "Ann"}, {"[Client.Note]", "first line\nsecond line"}};

// Opens, fills the one token and saves, as a fill does; what came of it.
QString fill(const QString &path, const QString &out, bool excel, bool lineBreaks, bool scan = false)
{
    if (excel) {
        XlsxExcelBackend backend;
        const ExcelLayer::Ref app = backend.createApplication();
        const ExcelLayer::Ref book = backend.open(backend.workbooks(app), path);
        // A null book is a refusal; anything but TooLarge is reported as damaged.
        if (!book)
            return backend.openRefusal() == PackageRefusal::TooLarge ? "refused: too large" : "refused: damaged";
        const ExcelLayer::Ref sheets = backend.worksheets(book);
        const int n = backend.count(sheets).toInt();
        if (!scan) {
            // Without scan only [Client.Name] in the first sheet is replaced, and [Client.Note] is
            // left alone.
            backend.replace(backend.cells(backend.item(sheets, 1)), "[Client.Name]", "Ann", 2, 1, false);
            return backend.saveAs(book, out) ? "filled" : "not saved";
        }
        QStringList tokens;
        // Sheets run from last to first; in each, find and findNext walk the cells holding "[" and
        // stop at the first cell met twice, where the search wraps round.
        for (int i = n; i >= 1; --i) {
            const ExcelLayer::Ref cells = backend.cells(backend.item(sheets, i));
            QSet<QPair<int, int>> seen;
            QHash<const QChar *, QString> read;
            for (ExcelLayer::Ref hit = backend.find(cells, "["); hit; hit = backend.findNext(cells, hit)) {
                const QPair<int, int> at{backend.row(hit).toInt(), backend.column(hit).toInt()};
                if (seen.contains(at))
                    break;
                seen.insert(at);
                const QString text = backend.value(hit).toString();
                // Texts under 256 characters are always parsed; a longer one is parsed once per
                // data pointer, so cells whose values share one string buffer, as the 12,000 of
                // the shared-string book may, cost one parse.
                if (text.size() < 256 || !read.contains(text.constData())) {
                    read.insert(text.constData(), text);
                    tokens << bracketTokens(text);
                }
            }
        }
        // A token is then replaced only if one of the two known values names it, in every sheet,
        // again from last to first; any other token is found but left.
        tokens.removeDuplicates();
        for (int i = n; i >= 1; --i)
            for (const auto &[token, value] : values)
                if (tokens.contains(token))
                    backend.replace(backend.cells(backend.item(sheets, i)), token, value, 2, 1, true);
        return backend.saveAs(book, out) ? "filled" : "not saved";
    }
    DocxDocument doc;
    // The same reading of the refusal as in the workbook branch, taken from the document's own
    // refusal.
    if (!doc.open(path))
        return doc.refusal() == PackageRefusal::TooLarge ? "refused: too large" : "refused: damaged";
    doc.replaceAll("[Client.Name]", "Ann");
    // Line breaks are turned into paragraphs after the replacement, in the filled document, before
    // it is saved.
    if (lineBreaks)
        doc.lineBreaksToParagraphs();
    return doc.save(out) ? "filled" : "not saved";
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    benchPlainNumbers();
    QTemporaryDir dir;
    // "fill PATH [breaks|scan]": one template filled (a document's line breaks
    // made paragraphs, a workbook's sheets searched for their tokens), nothing
    // made (for a profiler).
    if (argc > 2 && QByteArray(argv[1]) == "fill") {
        const QString path = QString::fromLocal8Bit(argv[2]);
        QElapsedTimer t;
        t.start();
        // A path ending in .xlsx takes the workbook branch and any other path the document branch;
        // the output keeps the template's suffix.
        const QString outcome = fill(path, dir.filePath("out." + QFileInfo(path).suffix()), path.endsWith(".xlsx"),
                                     argc > 3 && QByteArray(argv[3]) == "breaks", argc > 3 && QByteArray(argv[3]) == "scan");
        std::printf("%s: %lld ms\n", qPrintable(outcome), (long long)t.elapsed());
        // This mode returns before any case is made, so only the given file is read.
        return 0;
    }
    // "keep": the templates made are left in the current folder.
    const bool keep = qEnvironmentVariableIsSet("VESK_BENCH_KEEP");
    // A first argument runs the one case at that 1-based position: "3" runs only the 600,000
    // content controls; text that is no number gives 0 and runs none.
    const QString only = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString();

    const std::vector<Case> cases{
        {"100,000 elements nested in the body",
         [](const QString &p) {
             // The token's text ends up 100,005 elements deep: document, body, 100,000 customXml,
             // then paragraph, run and text.
             return writeZip(p, wordPackage(documentOf(repeated(100000, "<w:customXml w:element=\"e%n\">") + letter
                                                       + repeated(100000, "</w:customXml>"))));
         }},
        {"100,000 elements nested in one paragraph",
         [](const QString &p) {
             return writeZip(p, wordPackage(documentOf("<w:p>" + repeated(100000, "<w:smartTag w:element=\"t%n\">")
                                                       + "<w:r><w:t>Dear [Client.Name]</w:t></w:r>"
                                                       + repeated(100000, "</w:smartTag>") + "</w:p>")));
         }},
        {"600,000 content controls nested in the body",
         [](const QString &p) {
             // Two levels per content control, sdt and sdtContent, put the letter 1,200,000 levels
             // under the body; sdtPr is a sibling and adds none.
             return writeZip(p, wordPackage(documentOf(
                                    repeated(600000, "<w:sdt><w:sdtPr><w:id w:val=\"%n\"/></w:sdtPr><w:sdtContent>")
                                    + letter + repeated(600000, "</w:sdtContent></w:sdt>"))));
         }},
        {"600,000 insertions nested in one paragraph",
         [](const QString &p) {
             return writeZip(p, wordPackage(documentOf("<w:p>" + repeated(600000, insertion)
                                                       + "<w:r><w:t>Dear [Client.Name]</w:t></w:r>"
                                                       + repeated(600000, "</w:ins>") + "</w:p>")));
         }},
        {"content controls nested to the depth bound",
         [](const QString &p) {
             // 4,997 of two levels each, and the document, body, paragraph, run and text.
             return writeZip(p, wordPackage(documentOf(
                                    repeated(4997, "<w:sdt><w:sdtPr><w:id w:val=\"%n\"/></w:sdtPr><w:sdtContent>")
                                    + letter + repeated(4997, "</w:sdtContent></w:sdt>"))));
         }},
        {"90 paragraphs of insertions nested to the depth bound",
         [](const QString &p) {
             // Document, body and paragraph, 9,995 insertions, then run and text: 10,000 levels,
             // repeated in 90 paragraphs so the depth is reached 90 times in one body.
             const QByteArray paragraph = "<w:p>" + repeated(9995, insertion) + "<w:r><w:t>Dear [Client.Name]</w:t></w:r>"
                                          + repeated(9995, "</w:ins>") + "</w:p>";
             return writeZip(p, wordPackage(documentOf(paragraph.repeated(90))));
         }},
        {"100,000 line breaks in one paragraph",
         [](const QString &p) {
             // All 100,000 breaks sit in the token's own run; the trailing false, true sets
             // lineBreaks, so fill turns them into paragraphs after replacing.
             return writeZip(p, wordPackage(documentOf("<w:p><w:r><w:t>Dear [Client.Name]</w:t>"
                                                       + QByteArray("<w:br/><w:t>line</w:t>").repeated(100000)
                                                       + "</w:r></w:p>")));
         },
         false, true},
        {"1,000 line breaks nested to the depth bound",
         [](const QString &p) {
             // Breaks and depth together: 1,000 breaks inside a run that sits under 9,995
             // insertions, 10,000 levels down.
             return writeZip(p, wordPackage(documentOf("<w:p>" + repeated(9995, insertion)
                                                       + "<w:r><w:t>Dear [Client.Name]</w:t>"
                                                       + QByteArray("<w:br/><w:t>line</w:t>").repeated(1000)
                                                       + "</w:r>" + repeated(9995, "</w:ins>") + "</w:p>")));
         },
         false, true},
        {"1,000,000 one-byte entries",
         [](const QString &p) {
             std::vector<Entry> e = wordPackage(documentOf(letter));
             for (int i = 0; i < 1000000; ++i) {
                 // Stored entries (method 0) whose raw byte is the data itself, with the crc of
                 // "x" computed here; their count is past what the end record's 16 bits hold.
                 Entry x{"customXml/i" + QByteArray::number(i), "x", quint32(crc32(0, reinterpret_cast<const Bytef *>("x"), 1)), 1, 0};
                 e.push_back(x);
             }
             return writeZip(p, e);
         }},
        {"10,000 one-byte entries (at the bound)",
         [](const QString &p) {
             std::vector<Entry> e = wordPackage(documentOf(letter));
             // With wordPackage's four entries, 9,996 more make 10,000 in all.
             for (int i = 0; i < 10000 - 4; ++i)
                 e.push_back({"customXml/i" + QByteArray::number(i), "x",
                              quint32(crc32(0, reinterpret_cast<const Bytef *>("x"), 1)), 1, 0});
             return writeZip(p, e);
         }},
        {"20,000 header references", [](const QString &p) { return writeZip(p, headerReferences(20000, false)); }},
        {"a broken header referenced 5,000 times",
         [](const QString &p) { return writeZip(p, headerReferences(5000, true)); }},
        {"1,000 wrapped cells merged to the last row",
         [](const QString &p) {
             QByteArray row = "<row r=\"1\">", merges;
             for (int c = 0; c < 1000; ++c) {
                 QByteArray col;
                 // Column letters in bijective base 26: c = 0 gives A, 25 gives Z, 26 gives AA and
                 // 999 gives ALL.
                 for (int n = c + 1; n > 0; n = (n - 1) / 26)
                     col.prepend(char('A' + (n - 1) % 26));
                 // Every cell takes style 1 of the wrapping styles and holds a token and 60
                 // letters, and its merge runs from row 1 to row 1,048,576.
                 row += "<c r=\"" + col + "1\" s=\"1\" t=\"inlineStr\"><is><t>[Client.Name] " + QByteArray(60, 'w')
                        + "</t></is></c>";
                 merges += "<mergeCell ref=\"" + col + "1:" + col + "1048576\"/>";
             }
             return writeZip(p, excelPackage(sheetOf(row + "</row>", "<mergeCells>" + merges + "</mergeCells>"),
                                             xlsxParts::wrappingStyles()));
         },
         true},
        {"four parts inflating to 252 MB",
         [](const QString &p) {
             QByteArray r;
             std::vector<Entry> e;
             for (int i = 1; i <= 3; ++i)
                 r += relationship("rId" + QByteArray::number(i), "header", "header" + QByteArray::number(i) + ".xml");
             e = wordPackage(QByteArray(), r);
             // 63 × 2^20 / 45 rounds down to 1,468,006 copies of the paragraph, in the body and in
             // each of the three headers the relationships name.
             e[2] = repeatedPart("word/document.xml", "<w:document " + ns + "><w:body>" + letter,
                                 "<w:p><w:r><w:t>aaaaaaaaaaa</w:t></w:r></w:p>", 63 * (1 << 20) / 45,
                                 "</w:body></w:document>");
             for (int i = 1; i <= 3; ++i)
                 e.push_back(repeatedPart("word/header" + QByteArray::number(i) + ".xml", "<w:hdr " + ns + ">",
                                          "<w:p><w:r><w:t>aaaaaaaaaaa</w:t></w:r></w:p>", 63 * (1 << 20) / 45,
                                          "</w:hdr>"));
             return writeZip(p, e);
         }},
        {"11 million empty paragraphs",
         [](const QString &p) {
             std::vector<Entry> e = wordPackage(QByteArray());
             // 11,000,000 copies of the six-byte <w:p/> make a body of some 66 MB after the
             // letter, from a small deflated entry.
             e[2] = repeatedPart("word/document.xml", "<w:document " + ns + "><w:body>" + letter, "<w:p/>",
                                 11000000, "</w:body></w:document>");
             return writeZip(p, e);
         }},
        {"6 million empty cells",
         [](const QString &p) {
             std::vector<Entry> e = excelPackage(sheetOf(QByteArray()));
             for (Entry &x : e)
                 if (x.name == "xl/worksheets/sheet1.xml")
                     x = repeatedPart(x.name,
                                      "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">"
                                      "<sheetData><row r=\"1\"><c t=\"inlineStr\"><is><t>[Client.Name]</t></is></c>",
                                      "<c/>", 6000000, "</row></sheetData></worksheet>");
             return writeZip(p, e);
         },
         true},
        {"five parts of 60 MB each (over the total), ratio 20",
         [](const QString &p) {
             // Text of a little entropy: each part deflates to about a twentieth.
             QByteArray r;
             // rId1 to rId4 name header1 to header4, so the body and the four headers make the
             // five parts.
             for (int i = 1; i <= 4; ++i)
                 r += relationship("rId" + QByteArray::number(i), "header", "header" + QByteArray::number(i) + ".xml");
             std::vector<Entry> e = wordPackage(QByteArray(), r);
             QByteArray text;
             quint32 seed = 1;
             // (60 << 20) / 8 = 7,864,320 rounds of one letter from a to d and seven a's make
             // 62,914,560 bytes, placed in an XML comment in every part.
             for (int i = 0; i < (60 << 20) / 8; ++i) {
                 seed = seed * 1103515245u + 12345u;
                 text += char('a' + (seed >> 16) % 4);
                 text += "aaaaaaa";
             }
             e[2] = entry("word/document.xml", documentOf(letter + "<!--" + text + "-->"));
             for (int i = 1; i <= 4; ++i)
                 e.push_back(entry("word/header" + QByteArray::number(i) + ".xml",
                                   "<w:hdr " + ns + "><!--" + text + "--></w:hdr>"));
             return writeZip(p, e);
         }},
        {"a sparse file of 1 GB",
         [](const QString &p) {
             QFile f(p);
             // The file is only lengthened to 2^30 bytes with no data written, so it is not a zip
             // at all, and only its size is tested.
             return f.open(QIODevice::WriteOnly) && f.resize(qint64(1) << 30);
         }},
        {"a 57 MB sheet of long distinct strings, ratio 120",
         [](const QString &p) {
             // As a real workbook of long strings is: within the part's bound, inflating some 120 times.
             QByteArray rows = "<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>[Client.Name]</t></is></c></row>";
             const QByteArray tail = " " + QByteArray(1200, 'x');
             // Each row's string is its number, a space and 1,200 x's, so row 2 holds "2 xxx…" and
             // the strings differ only in their number; rows go on until the markup passes
             // 57,000,000 bytes.
             for (int r = 2; rows.size() < 57000000; ++r) {
                 const QByteArray n = QByteArray::number(r);
                 rows += "<row r=\"" + n + "\"><c r=\"A" + n + "\" t=\"inlineStr\"><is><t>" + n + tail
                         + "</t></is></c></row>";
             }
             return writeZip(p, excelPackage(sheetOf(rows)));
         },
         true},
        {"row 2147483647, then a row without a number",
         [](const QString &p) {
             // 2147483647 is the largest 32-bit signed int; the next row has no r attribute, so
             // its number can only be derived from the row before it.
             return writeZip(p, excelPackage(sheetOf("<row r=\"2147483647\"><c t=\"inlineStr\"><is><t>x</t></is></c>"
                                                     "</row><row><c t=\"inlineStr\"><is><t>[Client.Name]</t></is></c>"
                                                     "</row>")));
         },
         true},
        {"300 entries sharing one 1 MB stored kernel",
         [](const QString &p) {
             std::vector<Entry> e = wordPackage(documentOf(letter));
             // The kernel is stored (method 0) once, after the letter's four entries; at sums
             // their local headers, 30 bytes plus name plus data each, to land on the kernel's
             // header.
             QByteArray kernel(1 << 20, 'k');
             const quint32 crc = zipBytes::crc(kernel);
             e.push_back({"customXml/k000", kernel, crc, quint64(kernel.size()), 0});
             qint64 at = 0;
             for (size_t i = 0; i + 1 < e.size(); ++i)
                 at += 30 + e[i].name.size() + e[i].raw.size();
             for (int i = 1; i < 300; ++i)
                 e.push_back({"customXml/k" + QByteArray::number(i).rightJustified(3, '0'), kernel, crc,
                              quint64(kernel.size()), 0, at});
             return writeZip(p, e);
         }},
        {"100,000 column spans over every column",
         [](const QString &p) {
             // Each of its own width: markup of some entropy, inflating less than 100 times.
             QByteArray cols;
             quint32 seed = 3;
             for (int i = 0; i < 100000; ++i) {
                 // (seed >> 16) % 1000 / 100.0 lies in 0 to 9.99, so widths run from 8 to 17.99,
                 // while every span covers columns 1 to 16384.
                 seed = seed * 1103515245u + 12345u;
                 cols += "<col min=\"1\" max=\"16384\" width=\""
                         + QByteArray::number(8 + (seed >> 16) % 1000 / 100.0) + "\"/>";
             }
             return writeZip(p, excelPackage("<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/"
                                             "main\"><cols>"
                                                 + cols
                                                 + "</cols><sheetData><row r=\"1\"><c r=\"A1\" s=\"1\" "
                                                   "t=\"inlineStr\"><is><t>[Client.Name] "
                                                 + QByteArray(60, 'w') + "</t></is></c></row></sheetData></worksheet>",
                                             xlsxParts::wrappingStyles()));
         },
         true},
        {"a 1 MB shared string in 12,000 cells, searched",
         [](const QString &p) { return writeZip(p, sharedStringBook(false)); }, true, false, true},
        {"the same, the string holding the tokens",
         [](const QString &p) { return writeZip(p, sharedStringBook(true)); }, true, false, true},
        {"2,900,000 runs in one paragraph (66.7 MB, under the part bound)",
         [](const QString &p) { return writeZip(p, runsInOneParagraph(2900000)); }},
        {"2,000,000 runs in one paragraph", [](const QString &p) { return writeZip(p, runsInOneParagraph(2000000)); }},
        {"800,000 one-run paragraphs", [](const QString &p) { return writeZip(p, oneRunParagraphs(800000)); }},
        // The letter's paragraph and run, and the paragraph holding the runs.
        {"runs in one paragraph at the bound",
         [](const QString &p) { return writeZip(p, runsInOneParagraph(PackageLimits::current().runs - 3)); }},
        {"one-run paragraphs at the bound",
         [](const QString &p) { return writeZip(p, oneRunParagraphs((PackageLimits::current().runs - 2) / 2)); }},
        {"an entry named ../../x",
         [](const QString &p) {
             std::vector<Entry> e = wordPackage(documentOf(letter));
             // writeZip copies the name byte for byte into the local header and the directory.
             e.push_back(entry("../../x", "x"));
             return writeZip(p, e);
         }},
    };

    // The column widths here match those of each row printed below.
    std::printf("%-52s %12s %10s %9s %11s %10s\n", "case", "file bytes", "ms", "peak MB", "ref ms", "outcome");
    double ours = 0, reference = 0;
    int index = 0;
    for (const Case &c : cases) {
        ++index;
        if (!only.isEmpty() && only.toInt() != index)
            continue;
        // With keep set the template goes to the current folder as t<index>.docx or t<index>.xlsx;
        // the output always goes to the temporary folder.
        const QString path = (keep ? QDir::current() : QDir(dir.path()))
                                 .absoluteFilePath(QStringLiteral("t%1.%2").arg(index).arg(c.excel ? "xlsx" : "docx"));
        if (!c.make(path)) {
            std::printf("%s: cannot make\n", c.name);
            continue;
        }
        // malloc_trim hands freed heap back to the system first, so the idle figure holds little
        // left over from making the template.
        malloc_trim(0);
        const double idle = processMemory().second;
        // The peak is reset after idle is read, so it covers the fill alone.
        resetPeakMemory();
        QElapsedTimer t;
        t.start();
        // The size checked first, as a fill does before it copies the template.
        QString outcome;
        if (QFileInfo(path).size() > PackageLimits::current().totalBytes)
            outcome = "refused: too large";
        else
            outcome = fill(path, dir.filePath(QStringLiteral("o%1.%2").arg(index).arg(c.excel ? "xlsx" : "docx")),
                           c.excel, c.lineBreaks, c.scan);
        const qint64 ms = t.elapsed();
        // Reported less idle, so the column shows what the fill added above the memory held before
        // it.
        const double peak = processMemory().first - idle;
        // The reference: the file read whole and written once more.
        QElapsedTimer r;
        r.start();
        {
            // Copied in 1 MiB reads to a scratch file that is removed right after, so the
            // reference costs the file's size in reading and writing.
            QFile in(path), out(dir.filePath(QStringLiteral("copy")));
            if (in.open(QIODevice::ReadOnly) && out.open(QIODevice::WriteOnly))
                while (!in.atEnd())
                    out.write(in.read(1 << 20));
        }
        QFile::remove(dir.filePath(QStringLiteral("copy")));
        const qint64 refMs = r.elapsed();
        std::printf("%-52s %12lld %10lld %9.1f %11lld %10s\n", c.name, (long long)QFileInfo(path).size(),
                    (long long)ms, peak, (long long)refMs, qPrintable(outcome));
        // Each row is flushed at once, so a long run shows its cases as they finish even when
        // output goes to a pipe or a file.
        std::fflush(stdout);
        // The totals add every case that ran, fills that were refused or failed included, but not
        // cases that could not be made.
        ours += double(ms);
        reference += double(refMs);
        if (!keep)
            QFile::remove(path);
    }
    std::printf("total: %.0f ms, reference %.0f ms\n", ours, reference);
    // Above 1, the fills together took longer than copying the same files; 0 is printed when no
    // reference time was measured.
    std::printf("ratio: %.2f\n", reference > 0 ? ours / reference : 0.0);
    return 0;
}

/*
 * Reads and edits the XML parts of a spreadsheet package held as pugixml documents: the shared
 * string table, a worksheet, its drawing, and the workbook's calculation flag. XlsxSheet::index
 * turns sheetData into m_cells, sorted by row and column, with parallel vectors of decoded text, a
 * string flag and a shared-string index that find, replace and setValue read and keep in step. An
 * edit of a shared string first copies the item into the table, and the sheet records such copies
 * in m_own so later edits reuse them. The cached search results, measured heights and token index
 * go stale whenever a cell's text changes, so every text change clears or updates them. replace
 * and setValue mark cells in m_filled, m_lineBreaks and m_everFilled; showLineBreaks then gives
 * wrapping styles, grows row heights and consumes the marks, and XlsxStrings::finish takes the
 * reference count from sharedReferences.
 */
#include "XlsxSheet.h"

#include "XlsxTextFit.h"
#include "XlsxXml.h"

#include <QLocale>
#include <QRegularExpression>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <unordered_set>

namespace {
// Default namespace given to a string table root created from an empty document.
const char *const mainNs = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
// Namespace of the relationship id written on the worksheet's drawing element.
const char *const relNs = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";

QString fromPugi(const char *text)
{
    return QString::fromUtf8(text);
}

// The text pieces of a string item (<si> or <is>): its own <t>, or the <t>
// of each rich-text run; phonetic runs are not text.
std::vector<pugi::xml_node> textNodes(pugi::xml_node item)
{
    std::vector<pugi::xml_node> out;
    for (pugi::xml_node child : item.children()) {
        // Names are compared by local name, so prefixed and unprefixed elements match alike;
        // anything else in the item, phonetic runs included, is skipped.
        const char *name = xlsxLocalName(child);
        if (std::strcmp(name, "t") == 0)
            out.push_back(child);
        else if (std::strcmp(name, "r") == 0)
            if (pugi::xml_node t = xlsxChild(child, "t"))
                out.push_back(t);
    }
    return out;
}

// A function-local static, so the pattern is compiled once. It matches an underscore, "x", exactly
// four hex digits and an underscore; a longer or shorter run of digits is left as plain text.
const QRegularExpression &escapePattern()
{
    static const QRegularExpression escape(QStringLiteral("_x([0-9A-Fa-f]{4})_"));
    return escape;
}

// Appends the characters stored stands for to text, and to written the
// escape each was stored as (empty for a character stored as itself).
void decodeKeeping(const QString &stored, QString *text, std::vector<QString> *written)
{
    // Start of the part of stored not yet copied into text.
    qsizetype last = 0;
    // Copies stored from last up to to, and pads written with empty entries so it keeps one entry
    // per character of text, counting the characters appended by earlier calls.
    auto plain = [&](qsizetype to) {
        *text += QStringView(stored).mid(last, to - last);
        written->resize(size_t(text->size()));
    };
    // Text without "_x" cannot hold an escape, so the regex is not run on it.
    if (stored.contains(QLatin1String("_x"))) {
        for (QRegularExpressionMatchIterator it = escapePattern().globalMatch(stored); it.hasNext();) {
            const QRegularExpressionMatch m = it.next();
            // For "a_x0041_b": plain(1) appends "a"; the escape appends 'A' and records "_x0041_";
            // the final plain appends "b", giving text "aAb" and written {"", "_x0041_", ""}.
            plain(m.capturedStart());
            *text += QChar(char16_t(m.captured(1).toUShort(nullptr, 16)));
            written->push_back(m.captured(0));
            last = m.capturedEnd();
        }
    }
    // Copies the tail after the last escape, or the whole string when there was none, and brings
    // written up to the length of text.
    plain(stored.size());
}

// text as a spreadsheet string stores it; a character with an escape in
// written (same length as text, or empty) is stored as that escape.
QString encodeKeeping(const QString &text, const std::vector<QString> &written)
{
    // Anchored at the start: it tests whether an underscore in text would be read back as the
    // start of an escape.
    static const QRegularExpression looksEscaped(QStringLiteral("^_x[0-9A-Fa-f]{4}_"));
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        // A recorded escape wins over every rule below, so a character the file spelled as an
        // escape, even a plain letter, goes back out spelled the same way.
        if (size_t(i) < written.size() && !written[size_t(i)].isEmpty()) {
            out += written[size_t(i)];
            continue;
        }
        const QChar c = text.at(i);
        const char16_t u = c.unicode();
        // A high surrogate with no low one after it, or a low one with no high one before it,
        // counts as lone; a correct pair passes through as two characters.
        const bool lone = (c.isHighSurrogate() && !(i + 1 < text.size() && text.at(i + 1).isLowSurrogate()))
                          || (c.isLowSurrogate() && !(i > 0 && text.at(i - 1).isHighSurrogate()));
        if (lone || u == 0xFFFE || u == 0xFFFF)
            continue; // XML cannot hold them
        // Control characters other than tab and newline become escapes, and so does an underscore
        // that begins an escape-shaped run: "_x0041_" is written "_x005f_x0041_", which decodes
        // back to itself. The hex digits come out lower case, so a carriage return becomes
        // "_x000d_".
        if ((u < 0x20 && u != '\t' && u != '\n') || (u == '_' && looksEscaped.match(text.mid(i, 7)).hasMatch()))
            out += QStringLiteral("_x%1_").arg(uint(u), 4, 16, QLatin1Char('0'));
        else
            out += c;
    }
    return out;
}

// Joins the decoded text of the item's pieces in document order; an item with no pieces gives an
// empty string.
QString itemText(pugi::xml_node item)
{
    QString text;
    for (pugi::xml_node t : textNodes(item))
        text += XlsxSheet::decodeText(fromPugi(t.text().get()));
    return text;
}

void setTextNode(pugi::xml_node t, const QString &text, const std::vector<QString> &written = {})
{
    // The stored form is written, so control characters and escape-shaped underscores survive as
    // escapes.
    t.text().set(encodeKeeping(text, written).toUtf8().constData());
    // Leading or trailing whitespace gets xml:space="preserve" added; an xml:space attribute
    // already there is left as it is, whatever its value.
    const bool edges = !text.isEmpty() && (text.front().isSpace() || text.back().isSpace());
    pugi::xml_attribute space = t.attribute("xml:space");
    if (edges && !space)
        t.append_attribute("xml:space") = "preserve";
}

// Literal replacement across the runs of one item: the replacement goes
// into the run that holds the first character of each occurrence (so it
// keeps that character's formatting), the rest of the occurrence leaves
// the runs it spans. What the replacement does not touch stays as the file
// wrote it, escapes and all, and phonetic runs follow the text they stand
// over (one over replaced text goes).
void replaceInRuns(pugi::xml_node item, const QString &what, const QString &replacement)
{
    // Items with no text pieces have nothing to replace.
    const std::vector<pugi::xml_node> nodes = textNodes(item);
    if (nodes.empty())
        return;
    // What a text of megabytes costs is a few copies of it: the escapes
    // are tracked only when the runs have any, where each character stood
    // only when phonetic runs need it.
    std::vector<QString> stored;
    // Set once any run holds "_x"; only then are the runs decoded and each character's escape
    // tracked.
    bool escaped = false;
    for (const pugi::xml_node &node : nodes) {
        stored.push_back(fromPugi(node.text().get()));
        escaped = escaped || stored.back().contains(QLatin1String("_x"));
    }
    // Set when the item has any phonetic run; only then are the old-to-new positions recorded.
    bool phonetic = false;
    for (pugi::xml_node ph : item.children())
        phonetic = phonetic || std::strcmp(xlsxLocalName(ph), "rPh") == 0;
    QString text;
    std::vector<QString> written; // per character of text: its escape, or empty (escaped runs only)
    std::vector<qsizetype> runEnd;
    // text is the decoded runs joined, and runEnd[n] is where run n ends in it: runs "ab" and "cd"
    // give text "abcd" and runEnd {2, 4}.
    for (const QString &piece : stored) {
        if (escaped)
            decodeKeeping(piece, &text, &written);
        else
            text += piece;
        runEnd.push_back(text.size());
    }
    // out holds the new text of each run; outWritten holds the escape of each of its characters,
    // in step with out.
    std::vector<QString> out(nodes.size());
    std::vector<std::vector<QString>> outWritten(escaped ? nodes.size() : 0);
    // replaced marks the old characters that lay inside an occurrence.
    std::vector<int> newAt(phonetic ? size_t(text.size()) + 1 : 0, 0); // where each old position stands now
    std::vector<bool> replaced(phonetic ? size_t(text.size()) : 0, false);
    // Characters written to the new text so far, which is where the next old character lands.
    int length = 0;
    size_t r = 0;
    qsizetype i = 0;
    // Occurrences are found left to right without overlap, as QString::replace finds them, so the
    // result matches the text replace stores in m_texts.
    while (i < text.size()) {
        qsizetype at = text.indexOf(what, i);
        if (at < 0)
            at = text.size();
        // The text up to the occurrence, run by run.
        while (i < at) {
            // Skips runs that end at or before i, empty runs included.
            while (i >= runEnd[r])
                ++r;
            // Stops at the occurrence or at the run's end, whichever comes first, so kept text
            // never moves to another run.
            const qsizetype stop = std::min(at, runEnd[r]);
            for (qsizetype k = i; phonetic && k < stop; ++k)
                newAt[size_t(k)] = length + int(k - i);
            out[r] += QStringView(text).mid(i, stop - i);
            if (escaped)
                outWritten[r].insert(outWritten[r].end(), written.begin() + i, written.begin() + stop);
            length += int(stop - i);
            i = stop;
        }
        if (at >= text.size())
            break;
        // The run that holds the occurrence's first character receives the replacement.
        while (at >= runEnd[r])
            ++r;
        // Every character of the occurrence maps to where the replacement starts.
        for (qsizetype k = at; phonetic && k < at + what.size(); ++k) {
            newAt[size_t(k)] = length;
            replaced[size_t(k)] = true;
        }
        // The occurrence's characters in later runs are dropped, because i jumps past them. With
        // runs "ab" and "cd", "bc" replaced by "X" gives runs "aX" and "d".
        out[r] += replacement;
        // Padding with empty entries makes the replacement's characters get encoded afresh.
        if (escaped)
            outWritten[r].resize(size_t(out[r].size()));
        length += int(replacement.size());
        i = at + what.size();
    }
    if (phonetic)
        newAt[size_t(text.size())] = length;
    // One shared empty list stands in when no escapes are tracked.
    static const std::vector<QString> none;
    for (size_t n = 0; n < nodes.size(); ++n) {
        const std::vector<QString> &w = escaped ? outWritten[n] : none;
        // A run is rewritten only when its new stored form differs, so untouched runs keep their
        // text and attributes as the file had them.
        if (encodeKeeping(out[n], w) != stored[n])
            setTextNode(nodes[n], out[n], w);
    }
    if (!phonetic)
        return;

    std::vector<pugi::xml_node> gone;
    for (pugi::xml_node ph : item.children()) {
        if (std::strcmp(xlsxLocalName(ph), "rPh") != 0)
            continue;
        // sb and eb are offsets into the item's old text; a missing attribute reads as -1 and
        // fails the check below.
        const int sb = ph.attribute("sb").as_int(-1);
        const int eb = ph.attribute("eb").as_int(-1);
        if (sb < 0 || eb < sb || eb > text.size())
            continue; // not over this text: left as it was
        bool over = false;
        // A phonetic run over any replaced character goes.
        for (int k = sb; k < eb && !over; ++k)
            over = replaced[size_t(k)];
        // An empty span inside the text goes only when it sits between two replaced characters of
        // the same occurrence: for an occurrence at 2..4, sb = eb = 3 has both neighbours mapped
        // to the same new position.
        if (sb == eb && sb > 0 && sb < text.size())
            over = replaced[size_t(sb)] && replaced[size_t(sb) - 1] && newAt[size_t(sb)] == newAt[size_t(sb) - 1];
        if (over) {
            gone.push_back(ph);
            continue;
        }
        // Spans that stay are shifted: in "abcdef" with "b" replaced by "XY", newAt[2] is 3 and
        // newAt[4] is 5, so sb 2 and eb 4 become 3 and 5.
        if (newAt[size_t(sb)] != sb)
            ph.attribute("sb") = newAt[size_t(sb)];
        if (newAt[size_t(eb)] != eb)
            ph.attribute("eb") = newAt[size_t(eb)];
    }
    // Removal waits until the loop is done, so the iteration over the children is not disturbed.
    for (pugi::xml_node ph : gone)
        item.remove_child(ph);
}

// The font a rich-text run states in its properties, what it leaves out
// taken from the cell's.
XlsxStyles::Font runFont(pugi::xml_node rPr, XlsxStyles::Font font)
{
    // A run without properties takes the cell's font unchanged.
    if (!rPr)
        return font;
    // A missing rFont reads as an empty name, which keeps the cell's font name.
    const QString name = fromPugi(xlsxChild(rPr, "rFont").attribute("val").value());
    if (!name.isEmpty())
        font.name = name;
    const double size = xlsxDouble(xlsxChild(rPr, "sz").attribute("val"), 0.0);
    // A size outside the open range (0, 1000), or one that is missing, keeps the cell's size.
    if (size > 0.0 && size < 1000.0)
        font.size = size;
    // A flag element that is absent keeps the cell's value; one that is present is on unless its
    // val is "0" or "false", so a bare <b/> turns bold on.
    auto on = [&rPr](const char *local, bool was) {
        const pugi::xml_node flag = xlsxChild(rPr, local);
        if (!flag)
            return was;
        const char *val = flag.attribute("val").value();
        return !(std::strcmp(val, "0") == 0 || std::strcmp(val, "false") == 0);
    };
    font.bold = on("b", font.bold);
    font.italic = on("i", font.italic);
    return font;
}

// Bijective base 26 over upper-case letters: "A" is 1, "Z" is 26, "AA" is 27. Callers pass letters
// that parseReference's pattern has already checked.
int columnNumber(const QString &letters)
{
    int n = 0;
    for (QChar c : letters)
        n = n * 26 + (c.unicode() - 'A' + 1);
    return n;
}

// The order of a worksheet's children in the schema; a new element goes
// before the first one that comes after it there.
const char *const worksheetOrder[] = {
    "sheetPr", "dimension", "sheetViews", "sheetFormatPr", "cols", "sheetData", "sheetCalcPr",
    "sheetProtection", "protectedRanges", "scenarios", "autoFilter", "sortState", "dataConsolidate",
    "customSheetViews", "mergeCells", "phoneticPr", "conditionalFormatting", "dataValidations", "hyperlinks",
    "printOptions", "pageMargins", "pageSetup", "headerFooter", "rowBreaks", "colBreaks", "customProperties",
    "cellWatches", "ignoredErrors", "smartTags", "drawing", "legacyDrawing", "legacyDrawingHF", "drawingHF",
    "picture", "oleObjects", "controls", "webPublishItems", "tableParts", "extLst"};

// The same rule for the workbook's children; it places a calcPr that has to be created.
const char *const workbookOrder[] = {
    "fileVersion", "fileSharing", "workbookPr", "workbookProtection", "bookViews", "sheets", "functionGroups",
    "externalReferences", "definedNames", "calcPr", "oleSize", "customWorkbookViews", "pivotCaches",
    "smartTagPr", "smartTagTypes", "webPublishing", "fileRecoveryPr", "webPublishObjects", "extLst"};

// A name missing from the list ranks N, after every listed one.
template <size_t N>
int rank(const char *const (&order)[N], const char *local)
{
    for (size_t i = 0; i < N; ++i)
        if (std::strcmp(order[i], local) == 0)
            return int(i);
    return int(N);
}

// The first child of parent that the schema puts after local.
template <size_t N>
pugi::xml_node insertionPoint(const char *const (&order)[N], pugi::xml_node parent, const char *local)
{
    // Unknown children rank N, so they count as coming after any listed element and a new element
    // goes before the first of them; an unknown local ranks N itself and is appended at the end.
    const int mine = rank(order, local);
    for (pugi::xml_node child : parent.children())
        if (child.type() == pugi::node_element && rank(order, xlsxLocalName(child)) > mine)
            return child;
    return pugi::xml_node();
}

std::string prefixOf(pugi::xml_node element)
{
    return xlsxPrefix(element);
}

// The prefix (with its colon) under which root declares ns; declared as
// "r" when it is not there yet.
std::string nsPrefix(pugi::xml_node root, const char *ns, const char *wanted)
{
    // Only attributes on root itself are searched, and only prefixed declarations; the prefix
    // wanted is used when ns has to be declared.
    for (pugi::xml_attribute a : root.attributes())
        if (std::strncmp(a.name(), "xmlns:", 6) == 0 && std::strcmp(a.value(), ns) == 0)
            return std::string(a.name() + 6) + ":";
    root.append_attribute((std::string("xmlns:") + wanted).c_str()) = ns;
    return std::string(wanted) + ":";
}

// A null before means the element is appended after the parent's last child.
pugi::xml_node insertElement(pugi::xml_node parent, const std::string &name, pugi::xml_node before)
{
    return before ? parent.insert_child_before(name.c_str(), before) : parent.append_child(name.c_str());
}
}

// Sets fullCalcOnLoad="1" on calcPr, creating calcPr with the root's prefix at its schema
// position; a document without a root is left alone.
void xlsxSetFullCalcOnLoad(pugi::xml_document &workbook)
{
    pugi::xml_node root = workbook.document_element();
    if (!root)
        return;
    pugi::xml_node calc = xlsxChild(root, "calcPr");
    if (!calc)
        calc = insertElement(root, prefixOf(root) + "calcPr", insertionPoint(workbookOrder, root, "calcPr"));
    pugi::xml_attribute full = calc.attribute("fullCalcOnLoad");
    if (!full)
        full = calc.append_attribute("fullCalcOnLoad");
    full = "1";
}

// --- shared strings ---------------------------------------------------------

XlsxStrings::XlsxStrings(pugi::xml_document &doc) : m_doc(doc)
{
    // An empty document gets an sst root with the main namespace as its default.
    m_root = m_doc.document_element();
    if (!m_root) {
        m_root = m_doc.append_child("sst");
        m_root.append_attribute("xmlns") = mainNs;
    }
    // Only si elements are kept, in document order, so a position in m_items is a shared-string
    // index.
    for (pugi::xml_node child : m_root.children())
        if (child.type() == pugi::node_element && std::strcmp(xlsxLocalName(child), "si") == 0)
            m_items.push_back(child);
}

// Decodes an item on first use and caches the result; an index outside the table gives an empty
// string.
QString XlsxStrings::text(int index) const
{
    if (index < 0 || index >= size())
        return QString();
    // append and duplicate add items without growing the caches, so the caches are grown here; -1
    // marks a token count not yet known.
    if (m_decoded.size() < m_items.size()) {
        m_texts.resize(m_items.size());
        m_decoded.resize(m_items.size(), false);
        m_tokenCounts.resize(m_items.size(), -1);
    }
    if (!m_decoded[size_t(index)]) {
        m_texts[size_t(index)] = itemText(m_items[size_t(index)]);
        m_decoded[size_t(index)] = true;
    }
    return m_texts[size_t(index)];
}

// text runs first, so the caches are large enough for the index used below.
qint64 XlsxStrings::tokenCount(int index) const
{
    if (index < 0 || index >= size())
        return 0;
    const QString t = text(index);
    qint64 &n = m_tokenCounts[size_t(index)];
    if (n < 0)
        n = TokenIndex::count(t);
    return n;
}

// Dropping the cached text makes the next text() read the edited XML again; an index the caches
// never reached has nothing cached to drop.
void XlsxStrings::edited(int index)
{
    if (index >= 0 && size_t(index) < m_decoded.size()) {
        m_decoded[size_t(index)] = false;
        m_texts[size_t(index)] = QString();
        m_tokenCounts[size_t(index)] = -1;
    }
}

pugi::xml_node XlsxStrings::item(int index) const
{
    // Out of range gives a null node, which reads as an item with no text.
    return index >= 0 && index < size() ? m_items[index] : pugi::xml_node();
}

// The copy takes the whole si, runs and phonetic runs included, and goes at the end, so no
// existing index moves. An invalid index appends an empty string instead, so the caller always
// gets a valid index.
int XlsxStrings::duplicate(int index)
{
    if (index < 0 || index >= size())
        return append(QString());
    m_items.push_back(m_root.append_copy(m_items[index]));
    return size() - 1;
}

// The new item and its t take the root's prefix, so they sit in the same namespace as the other
// items.
int XlsxStrings::append(const QString &text)
{
    pugi::xml_node si = m_root.append_child((prefixOf(m_root) + "si").c_str());
    setTextNode(si.append_child((prefixOf(m_root) + "t").c_str()), text);
    m_items.push_back(si);
    return size() - 1;
}

// count is the number of references but never less than the number of items; uniqueCount is the
// number of items. With 10 references and 12 items both come out as 12.
void XlsxStrings::finish(int references)
{
    for (const char *name : {"count", "uniqueCount"}) {
        pugi::xml_attribute a = m_root.attribute(name);
        if (!a)
            a = m_root.append_attribute(name);
        a = std::strcmp(name, "count") == 0 ? qMax(references, size()) : size();
    }
}

// --- worksheet --------------------------------------------------------------

XlsxSheet::XlsxSheet(pugi::xml_document &doc, XlsxStrings &strings, XlsxStyles &styles)
    : m_doc(doc), m_strings(strings), m_styles(styles)
{
    // New elements take the root's prefix, so they land in the same namespace as the rest of the
    // sheet.
    m_root = m_doc.document_element();
    m_prefix = prefixOf(m_root);
    m_data = xlsxChild(m_root, "sheetData");
    // A sheet without sheetData gets one at its schema position, so later cells always have a
    // parent.
    if (!m_data)
        m_data = make(m_root, "sheetData", insertionPoint(worksheetOrder, m_root, "sheetData"));
    index();
}

// Creates local with the sheet's prefix under parent, before the given node or at the end.
pugi::xml_node XlsxSheet::make(pugi::xml_node parent, const char *local, pugi::xml_node before)
{
    return insertElement(parent, m_prefix + local, before);
}

// Accepts optional $ marks, one to three upper-case letters and one to seven digits: "$B$12" gives
// row 12 and column 2. Lower case and row 0 are rejected.
bool XlsxSheet::parseReference(const QString &ref, int *row, int *column)
{
    static const QRegularExpression re(QStringLiteral("^\\$?([A-Z]{1,3})\\$?([0-9]{1,7})$"));
    const QRegularExpressionMatch m = re.match(ref);
    if (!m.hasMatch())
        return false;
    *column = columnNumber(m.captured(1));
    *row = m.captured(2).toInt();
    return *row > 0;
}

// The inverse of columnNumber: 28 gives 'B' from (28-1)%26, then c = 1 gives 'A', so "AB28" for
// row 28. Column 0 gives the row number alone.
QString XlsxSheet::reference(int row, int column)
{
    QString letters;
    for (int c = column; c > 0; c = (c - 1) / 26)
        letters.prepend(QChar(QLatin1Char('A' + (c - 1) % 26)));
    return letters + QString::number(row);
}

// Rebuilds every per-cell vector from the XML; any index held from before is invalid afterwards.
void XlsxSheet::index()
{
    // The marks follow their cells to the new order.
    std::unordered_set<size_t> marked, filled;
    // Marks are remembered by node, because a cell's position in m_cells can change when the cells
    // are sorted again.
    for (int i : m_lineBreaks)
        marked.insert(m_cells[i].node.hash_value());
    for (int i : m_filled)
        filled.insert(m_cells[i].node.hash_value());
    m_cells.clear();
    // A cell whose r cannot be read takes the column after the previous cell in its row.
    for (const auto &[row, r] : rows()) {
        int column = 0;
        for (pugi::xml_node c : r.children()) {
            if (c.type() != pugi::node_element || std::strcmp(xlsxLocalName(c), "c") != 0)
                continue;
            int cr = 0, cc = 0;
            if (parseReference(fromPugi(c.attribute("r").value()), &cr, &cc))
                column = cc;
            else
                ++column;
            m_cells.push_back({row, column, c});
        }
    }
    // The sort is stable, so cells with equal row and column keep document order and indexOf finds
    // the first of them.
    std::stable_sort(m_cells.begin(), m_cells.end(), [](const Cell &a, const Cell &b) {
        return a.row != b.row ? a.row < b.row : a.column < b.column;
    });
    m_texts.clear();
    m_isString.clear();
    m_shared.clear();
    m_tokenPlaces = 0;
    for (const Cell &cell : m_cells) {
        bool isString = false;
        int shared = -1;
        m_texts.push_back(computeText(cell, &isString, &shared));
        m_isString.push_back(isString);
        m_shared.push_back(shared);
        // m_tokenPlaces sums each cell's token count; shared strings take theirs from the string
        // table's cache.
        m_tokenPlaces += shared >= 0 ? m_strings.tokenCount(shared) : TokenIndex::count(m_texts.back());
    }
    // Caches keyed by the old indices are dropped; the token index is rebuilt by find when it is
    // next needed.
    m_held.clear();
    m_heights.clear();
    m_lineBreaks.clear();
    m_filled.clear();
    m_tokens.clear();
    for (int i = 0; i < int(m_cells.size()); ++i) {
        if (marked.count(m_cells[i].node.hash_value()))
            m_lineBreaks.push_back(i);
        if (filled.count(m_cells[i].node.hash_value()))
            m_filled.push_back(i);
    }
}

// A row without a positive r takes the number after the previous row. Past maxRows the walk stops
// and the sheet is marked damaged. The rows come in document order, not sorted.
std::vector<std::pair<int, pugi::xml_node>> XlsxSheet::rows() const
{
    std::vector<std::pair<int, pugi::xml_node>> out;
    qint64 row = 0;
    for (pugi::xml_node r : m_data.children()) {
        if (r.type() != pugi::node_element || std::strcmp(xlsxLocalName(r), "row") != 0)
            continue;
        const qint64 given = r.attribute("r").as_llong();
        row = given > 0 ? given : row + 1;
        if (row > maxRows) {
            m_damaged = true;
            break;
        }
        out.emplace_back(int(row), r);
    }
    return out;
}

// Formula cells count as holding no text, even a string result.
QString XlsxSheet::computeText(const Cell &cell, bool *isString, int *shared) const
{
    *isString = false;
    *shared = -1;
    if (xlsxChild(cell.node, "f"))
        return QString();
    const char *type = cell.node.attribute("t").value();
    if (std::strcmp(type, "s") == 0) {
        const QString v = fromPugi(xlsxChild(cell.node, "v").text().get()).trimmed();
        bool ok = false;
        // A t="s" cell whose value is not an integer is not a string; one whose integer lies
        // outside the table is a string with empty text.
        const int index = v.toInt(&ok);
        *isString = ok;
        *shared = ok ? index : -1;
        return ok ? m_strings.text(index) : QString();
    }
    *isString = std::strcmp(type, "inlineStr") == 0 || std::strcmp(type, "str") == 0;
    if (std::strcmp(type, "inlineStr") == 0)
        return itemText(xlsxChild(cell.node, "is"));
    if (std::strcmp(type, "str") == 0)
        return decodeText(fromPugi(xlsxChild(cell.node, "v").text().get()));
    return QString();
}

QString XlsxSheet::text(int index) const
{
    // Cells that are not strings give an empty string.
    return index >= 0 && index < int(m_texts.size()) && m_isString[index] ? m_texts[index] : QString();
}

bool XlsxSheet::isString(int index) const
{
    return index >= 0 && index < int(m_isString.size()) && m_isString[index];
}

// A binary search that relies on the order index() sorted m_cells into; -1 when no cell sits at
// that position.
int XlsxSheet::indexOf(int row, int column) const
{
    const auto it = std::lower_bound(m_cells.begin(), m_cells.end(), std::make_pair(row, column),
                                     [](const Cell &c, const std::pair<int, int> &k) {
                                         return c.row != k.first ? c.row < k.first : c.column < k.second;
                                     });
    return it != m_cells.end() && it->row == row && it->column == column ? int(it - m_cells.begin()) : -1;
}

// i must be a valid cell index. A shared-string answer is cached per string in m_held, so the
// cells sharing one string test it once per search text.
bool XlsxSheet::holds(int i, const QString &what) const
{
    if (!m_isString[size_t(i)])
        return false;
    const int shared = m_shared[size_t(i)];
    if (shared < 0)
        return m_texts[size_t(i)].contains(what);
    // The cache holds answers for one search text only and starts over when that text changes.
    if (what != m_heldWhat) {
        m_held.clear();
        m_heldWhat = what;
    }
    const auto [it, fresh] = m_held.try_emplace(shared, false);
    if (fresh)
        it->second = m_texts[size_t(i)].contains(what);
    return it->second;
}

// Returns the first cell after (afterRow, afterColumn) in row-major order that holds what,
// wrapping to the start when wrap is set; an empty what or no match gives -1.
int XlsxSheet::find(const QString &what, int afterRow, int afterColumn, bool wrap) const
{
    if (what.isEmpty())
        return -1;
    const auto after = [&](const Cell &c) {
        return c.row > afterRow || (c.row == afterRow && c.column > afterColumn);
    };
    const int n = int(m_cells.size());
    // partition_point works because m_cells is sorted and "after" is false then true along it;
    // first is the first cell past the given position.
    const int first =
        int(std::partition_point(m_cells.begin(), m_cells.end(), [&](const Cell &c) { return !after(c); })
            - m_cells.begin());
    if (TokenIndex::answers(what)) {
        // A token: only the cells holding it, in the same order.
        if (!m_tokens.isBuilt())
            m_tokens.build(n, [this](int i) -> const QString & { return m_texts[size_t(i)]; });
        const std::vector<int> &holding = m_tokens.items(what);
        // The list of candidates is searched from first, so the cells come in the same order as in
        // the plain scan below.
        const auto from = std::lower_bound(holding.begin(), holding.end(), first);
        for (auto it = from; it != holding.end(); ++it)
            if (holds(*it, what))
                return *it;
        if (wrap)
            for (auto it = holding.begin(); it != from; ++it)
                if (holds(*it, what))
                    return *it;
        return -1;
    }
    for (int i = first; i < n; ++i)
        if (holds(i, what))
            return i;
    if (wrap)
        for (int i = 0; i < first; ++i)
            if (holds(i, what))
                return i;
    return -1;
}

// cell must be an element of m_cells, since its index comes from its address. With own set, a
// shared string this sheet did not create is copied and the cell is pointed at the copy.
pugi::xml_node XlsxSheet::stringNode(Cell &cell, bool own)
{
    const int i = int(&cell - m_cells.data());
    const char *type = cell.node.attribute("t").value();
    if (std::strcmp(type, "s") == 0) {
        pugi::xml_node v = xlsxChild(cell.node, "v");
        int index = m_shared[size_t(i)];
        // m_own holds the indices this sheet has copied or appended, so a second edit of the same
        // string reuses the copy.
        if (own && !m_own.count(index)) {
            index = m_strings.duplicate(index);
            // The cell's value now names the copy.
            v.text().set(index);
            m_own.insert(index);
            m_shared[size_t(i)] = index;
        }
        return m_strings.item(index);
    }
    if (std::strcmp(type, "inlineStr") == 0)
        return xlsxChild(cell.node, "is");
    // A plain "str" cell becomes an inline string.
    const QString text = m_texts[i];
    while (pugi::xml_node child = cell.node.first_child())
        cell.node.remove_child(child);
    cell.node.attribute("t") = "inlineStr";
    pugi::xml_node is = make(cell.node, "is");
    setTextNode(make(is, "t"), text);
    return is;
}

int XlsxSheet::replace(const QString &what, const QString &replacement, const QVariant &number)
{
    if (what.isEmpty())
        return 0;
    // The cells sharing a string change alike: the string is looked into,
    // copied and edited once for all of them, and they share the result.
    struct Shared
    {
        bool holds = false;
        int index = -1; // the string they refer to now
        QString text;
        QStringList gone, come; // tokens, for the index
    };
    std::unordered_map<int, Shared> shared;
    int changed = 0;
    for (int i = 0; i < int(m_cells.size()); ++i) {
        if (!m_isString[i])
            continue;
        const QString before = m_texts[i];
        const int k = m_shared[size_t(i)];
        const Shared *group = nullptr;
        if (k >= 0) {
            auto [it, fresh] = shared.try_emplace(k);
            Shared &g = it->second;
            if (fresh) {
                // The first cell of a group decides for every cell sharing the string.
                g.holds = before.contains(what);
                if (g.holds) {
                    // The string is copied unless the sheet already owns it, and the replacement
                    // is done in the runs of that item.
                    replaceInRuns(stringNode(m_cells[i], true), what, replacement);
                    g.index = m_shared[size_t(i)];
                    // The string table's cache still holds the old text of this index.
                    m_strings.edited(g.index);
                    // The new text comes from the same left-to-right replace that replaceInRuns
                    // follows, so m_texts agrees with the XML.
                    g.text = QString(before).replace(what, replacement);
                    // The token difference is worked out once per group, and only when the index
                    // exists.
                    if (m_tokens.isBuilt())
                        TokenIndex::difference(before, g.text, &g.gone, &g.come);
                }
            }
            if (!g.holds)
                continue;
            // Later cells of the group still name the old index and are pointed at the copy.
            if (m_shared[size_t(i)] != g.index) {
                xlsxChild(m_cells[i].node, "v").text().set(g.index);
                m_shared[size_t(i)] = g.index;
            }
            m_texts[i] = g.text;
            group = &g;
        } else {
            if (!before.contains(what))
                continue;
            replaceInRuns(stringNode(m_cells[i], true), what, replacement);
            m_texts[i].replace(what, replacement);
        }
        ++changed;
        // m_filled feeds showLineBreaks and is cleared there; m_everFilled stays, keyed by
        // position, for wasFilled.
        m_filled.push_back(i);
        m_everFilled.insert({m_cells[i].row, m_cells[i].column});
        if (replacement.contains(QLatin1Char('\n')))
            m_lineBreaks.push_back(i);
        bool madeNumber = false;
        // A cell becomes a number only when its whole text is now the replacement and keepAsText
        // has not marked it: "{price}" replaced by "12.50" with number 12.5 is written as the
        // value 12.5, the shortest form that reads back the same.
        if (number.isValid() && m_texts[i] == replacement && !m_textOnly.count({m_cells[i].row, m_cells[i].column})) {
            pugi::xml_node c = m_cells[i].node;
            while (pugi::xml_node child = c.first_child())
                c.remove_child(child);
            c.remove_attribute("t");
            make(c, "v").text().set(
                QString::number(number.toDouble(), 'g', QLocale::FloatingPointShortest).toUtf8().constData());
            m_texts[i] = QString();
            m_isString[i] = false;
            m_shared[size_t(i)] = -1;
            // The style takes the decimals the replacement showed: "12.50" keeps 2.
            setStyle(c, m_styles.withDecimals(c.attribute("s").as_int(0), decimalsOf(replacement)));
            madeNumber = true;
        }
        // A shared group uses its precomputed token difference; a cell that became a number, or
        // one with its own text, is updated from its old and new text.
        if (group && !madeNumber)
            m_tokens.update(i, group->gone, group->come);
        else
            m_tokens.update(i, before, m_texts[i]);
    }
    // Search and height caches are keyed by text that has changed.
    if (changed > 0) {
        m_held.clear();
        m_heights.clear();
    }
    m_changed = m_changed || changed > 0;
    return changed;
}

// Consumes the marks left by replace: it gives wrapping styles, then fits the rows, then clears
// the marks.
void XlsxSheet::showLineBreaks()
{
    std::vector<int> rows;
    for (int i : m_lineBreaks) {
        // A cell still holding text with a line break (not emptied for a
        // picture, not turned into a number since).
        if (holds(i, QStringLiteral("\n"))) {
            pugi::xml_node c = m_cells[i].node;
            // A negative result means there is no wrapping style to give.
            const int style = m_styles.wrapping(c.attribute("s").as_int(0));
            if (style >= 0)
                setStyle(c, style);
        }
    }
    // This runs after the styles above are set, so the rows of newly wrapped cells are fitted too.
    for (int i : m_filled)
        if (m_isString[i] && !m_texts[i].isEmpty() && m_styles.wraps(m_cells[i].node.attribute("s").as_int(0)))
            rows.push_back(m_cells[i].row);
    m_lineBreaks.clear();
    m_filled.clear();
    // A row with several filled cells is fitted once.
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    if (!rows.empty())
        fitRows(rows);
}

// A cell without s counts as style 0, so setting 0 on it changes nothing and does not mark the
// sheet changed.
void XlsxSheet::setStyle(pugi::xml_node cell, int style)
{
    pugi::xml_attribute s = cell.attribute("s");
    if (s ? s.as_int() == style : style == 0)
        return;
    if (!s)
        s = cell.append_attribute("s");
    s = style;
    m_changed = true;
}

// "12.50" gives 2 (the '.' stands at 2); "100" gives 0, since nothing but digits is there; "-5"
// gives 0, since the non-digit is the first character; "1,5" gives 1.
int XlsxSheet::decimalsOf(const QString &number)
{
    // The digits after the decimal separator: after the last character that
    // is no digit, unless that is the sign.
    int digits = 0;
    qsizetype i = number.size() - 1;
    for (; i >= 0 && number.at(i).isDigit(); --i)
        ++digits;
    return i > 0 ? digits : 0;
}

// The shared item is found from the cell's v text. Phonetic runs are skipped; a cell with no runs,
// such as one with an unreadable index, is measured from its cached text in the cell's font.
std::vector<XlsxTextFit::Run> XlsxSheet::textRuns(const Cell &cell, const XlsxStyles::Font &font) const
{
    const int i = int(&cell - m_cells.data());
    pugi::xml_node item;
    if (m_isString[size_t(i)]) {
        const char *type = cell.node.attribute("t").value();
        if (std::strcmp(type, "s") == 0)
            item = m_strings.item(fromPugi(xlsxChild(cell.node, "v").text().get()).trimmed().toInt());
        else if (std::strcmp(type, "inlineStr") == 0)
            item = xlsxChild(cell.node, "is");
    }
    std::vector<XlsxTextFit::Run> runs;
    for (pugi::xml_node child : item.children()) {
        const char *name = xlsxLocalName(child);
        if (std::strcmp(name, "t") == 0)
            runs.emplace_back(decodeText(fromPugi(child.text().get())), font);
        else if (std::strcmp(name, "r") == 0)
            runs.emplace_back(decodeText(fromPugi(xlsxChild(child, "t").text().get())),
                              runFont(xlsxChild(child, "rPr"), font));
    }
    if (runs.empty())
        runs.emplace_back(m_texts[size_t(i)], font);
    return runs;
}

// Only grows rows: it measures the text of each row given, lays wrapping text out across the
// column widths and any merged range, and raises ht when the text needs more.
void XlsxSheet::fitRows(const std::vector<int> &numbers)
{
    const pugi::xml_node format = xlsxChild(m_root, "sheetFormatPr");
    // Rows default to 15 points and the base column width to 8 characters when the sheet states
    // neither.
    const double defaultHeight = xlsxDouble(format.attribute("defaultRowHeight"), 15.0);
    const XlsxTextFit fit(m_styles.defaultFont());
    const double defaultWidth = format.attribute("defaultColWidth")
                                    ? xlsxDouble(format.attribute("defaultColWidth"))
                                    : fit.defaultWidth(xlsxDouble(format.attribute("baseColWidth"), 8.0));

    struct Span
    {
        int first, last;
        double width;
        bool hidden;
    };
    std::vector<Span> columns;
    for (pugi::xml_node col : xlsxChild(m_root, "cols").children()) {
        if (col.type() != pugi::node_element || std::strcmp(xlsxLocalName(col), "col") != 0)
            continue;
        columns.push_back({col.attribute("min").as_int(), col.attribute("max").as_int(),
                           xlsxDouble(col.attribute("width"), defaultWidth), col.attribute("hidden").as_bool()});
    }
    // The pixels of columns 1..n summed once: a cell merged across every
    // column costs a subtraction.
    const int lastColumn = 18278; // "ZZZ"
    // columnsBefore[c] is the pixel width of columns 1..c-1, so any range is one subtraction.
    std::vector<qint64> columnsBefore(lastColumn + 2, 0);
    {
        // The first span naming a column counts. Each column is set once:
        // unset[c] leads to the first column from c on that no span has set
        // yet, so a span over columns set before costs no walk over them
        // (many spans over every column would cost their count times the
        // sheet's width).
        std::vector<int> pixels(lastColumn + 1, -1);
        // unset is a union-find over columns with path compression: a set column points past
        // itself, so firstUnset(c) jumps over runs of set columns.
        std::vector<int> unset(lastColumn + 2);
        for (int c = 0; c <= lastColumn + 1; ++c)
            unset[c] = c;
        auto firstUnset = [&unset](int c) {
            int root = c;
            while (unset[root] != root)
                root = unset[root];
            while (unset[c] != root) {
                const int up = unset[c];
                unset[c] = root;
                c = up;
            }
            return root;
        };
        // Spans over columns 1-3, then over 2-5, give columns 1-3 the first width and 4-5 the
        // second. A span starting past ZZZ clamps to lastColumn + 1 and is skipped.
        for (const Span &span : columns) {
            const int last = std::min(span.last, lastColumn);
            int c = firstUnset(std::clamp(span.first, 1, lastColumn + 1));
            if (c > last)
                continue;
            // Hidden columns count as zero pixels.
            const int width = span.hidden ? 0 : fit.columnPixels(span.width);
            for (; c <= last; c = firstUnset(c + 1)) {
                pixels[c] = width;
                unset[c] = c + 1;
            }
        }
        // Columns no span names take the default width.
        const int standard = fit.columnPixels(defaultWidth);
        for (int c = 1; c <= lastColumn; ++c)
            columnsBefore[c + 1] = columnsBefore[c] + (pixels[c] < 0 ? standard : pixels[c]);
    }
    auto columnsPixels = [&](int first, int last) {
        // The clamps make a range with last before first come out as zero: columnsPixels(2, 4) is
        // columnsBefore[5] - columnsBefore[2].
        first = std::clamp(first, 1, lastColumn + 1);
        last = std::clamp(last, first - 1, lastColumn);
        return columnsBefore[last + 1] - columnsBefore[first];
    };

    // Merged ranges by their top left cell, where their content stands.
    struct Merge
    {
        int lastRow, lastColumn;
    };
    QHash<QPair<int, int>, Merge> merges;
    for (pugi::xml_node m : xlsxChild(m_root, "mergeCells").children()) {
        const QString ref = fromPugi(m.attribute("ref").value());
        int r1 = 0, c1 = 0, r2 = 0, c2 = 0;
        // References that cannot be read, or that run backwards, are skipped.
        if (parseReference(ref.section(QLatin1Char(':'), 0, 0), &r1, &c1)
            && parseReference(ref.section(QLatin1Char(':'), 1, 1), &r2, &c2) && r2 >= r1 && c2 >= c1)
            merges.insert({r1, c1}, {r2, c2});
    }
    // The rows there are, by number (the last of equal numbers counts),
    // with their heights summed in order: the height of the rows under a
    // merged cell is two lookups, rows not in the sheet being of the
    // default height.
    QHash<int, pugi::xml_node> rowNodes;
    // QHash::insert replaces, so the last row of a number counts.
    for (const auto &[row, r] : rows())
        rowNodes.insert(row, r);
    std::vector<int> present;
    present.reserve(size_t(rowNodes.size()));
    for (auto it = rowNodes.constBegin(); it != rowNodes.constEnd(); ++it)
        present.push_back(it.key());
    std::sort(present.begin(), present.end());
    // heightBefore[k] sums the heights of the first k present rows; hidden rows add nothing.
    std::vector<double> heightBefore(present.size() + 1, 0.0);
    for (size_t k = 0; k < present.size(); ++k) {
        const pugi::xml_node r = rowNodes.value(present[k]);
        heightBefore[k + 1] =
            heightBefore[k] + (r.attribute("hidden").as_bool() ? 0.0 : xlsxDouble(r.attribute("ht"), defaultHeight));
    }
    auto rowsHeight = [&](int first, int last) { // rows first..last
        if (last < first)
            return 0.0;
        // With rows 2 and 5 present, rows 1..6 give from 0 and to 2: their two heights plus four
        // rows at the default height.
        const size_t from = size_t(std::lower_bound(present.begin(), present.end(), first) - present.begin());
        const size_t to = size_t(std::upper_bound(present.begin(), present.end(), last) - present.begin());
        const qint64 missing = qint64(last) - first + 1 - qint64(to - from);
        return heightBefore[to] - heightBefore[from] + double(missing) * defaultHeight;
    };

    for (int row : numbers) {
        pugi::xml_node r = rowNodes.value(row);
        // Rows missing from the sheet, rows with a custom height and hidden rows are never
        // changed.
        if (!r || r.attribute("customHeight").as_bool() || r.attribute("hidden").as_bool())
            continue;
        double need = 0.0;
        // The row's cells are contiguous in m_cells, found by binary search.
        const auto first = std::lower_bound(m_cells.begin(), m_cells.end(), row,
                                            [](const Cell &c, int k) { return c.row < k; });
        for (auto it = first; it != m_cells.end() && it->row == row; ++it) {
            const int i = int(it - m_cells.begin());
            const int style = it->node.attribute("s").as_int(0);
            // Numbers and formulas have empty text and need no room.
            if (m_texts[i].isEmpty())
                continue;
            if (!m_isString[i] || !m_styles.wraps(style)) {
                // A cell on one line still needs its font's height: a row
                // that had none stated must not come out lower than its
                // largest text.
                need = std::max(need, cellHeight(i, m_styles.font(style), false, 0, 0.0, fit));
                continue;
            }
            const auto merge = merges.constFind({row, it->column});
            // A merged cell lays out across all its columns; the width is capped at 1 << 30 to fit
            // an int.
            const int mergedTo = merge != merges.constEnd() ? merge->lastColumn : it->column;
            const int pixels = int(std::min<qint64>(columnsPixels(it->column, mergedTo), 1 << 30));
            // The height of the merged rows under this one.
            const double below =
                merge != merges.constEnd() ? rowsHeight(row + 1, std::min(merge->lastRow, maxRows)) : 0.0;
            // No row is taller than 409 points: laying out further is lost work.
            if (pixels > 0)
                need = std::max(need, cellHeight(i, m_styles.font(style), true, pixels, 410.0 + below, fit) - below);
        }
        // Whole pixels at 96 dots per inch, at most the tallest row there is.
        need = std::min(409.0, std::ceil(need / 0.75 - 1e-9) * 0.75);
        pugi::xml_attribute ht = r.attribute("ht");
        // A row already as tall as the need keeps its height.
        if (need <= xlsxDouble(ht, defaultHeight))
            continue;
        if (!ht)
            ht = r.append_attribute("ht");
        xlsxSetDouble(ht, need);
        m_changed = true;
    }
}

// A wrapping cell is laid out at the given width up to cap; a non-wrapping one is the tallest
// single line among its runs' fonts.
double XlsxSheet::cellHeight(int i, const XlsxStyles::Font &font, bool wraps, int pixels, double cap,
                             const XlsxTextFit &fit) const
{
    const auto measure = [&] {
        const std::vector<XlsxTextFit::Run> runs = textRuns(m_cells[size_t(i)], font);
        if (wraps)
            return fit.height(runs, pixels, cap);
        double high = 0.0;
        for (const XlsxTextFit::Run &run : runs)
            high = std::max(high, fit.height(QStringLiteral("0"), run.second, 1 << 20));
        return high;
    };
    // Only shared strings are cached, keyed by string, style, wrapping, width and cap, so cells
    // sharing all of these measure once.
    const int shared = m_shared[size_t(i)];
    if (shared < 0)
        return measure();
    const auto key = std::make_tuple(shared, m_cells[size_t(i)].node.attribute("s").as_int(0), wraps, pixels, cap);
    const auto known = m_heights.find(key);
    if (known != m_heights.end())
        return known->second;
    return m_heights.emplace(key, measure()).first->second;
}

// Out of range does nothing. Empty text leaves the cell with no value and no type; any other text
// becomes a new shared string the sheet owns, appended on each call even when the text already
// exists.
void XlsxSheet::setValue(int index, const QString &text)
{
    if (index < 0 || index >= int(m_cells.size()))
        return;
    pugi::xml_node c = m_cells[index].node;
    while (pugi::xml_node child = c.first_child())
        c.remove_child(child);
    c.remove_attribute("t");
    m_changed = true;
    m_everFilled.insert({m_cells[index].row, m_cells[index].column});
    // The token index needs the old text, so it is updated before m_texts is overwritten.
    m_tokens.update(index, m_texts[index], text);
    m_texts[index] = text;
    m_isString[index] = !text.isEmpty();
    m_shared[size_t(index)] = -1;
    m_held.clear();
    m_heights.clear();
    if (text.isEmpty())
        return;
    c.append_attribute("t") = "s";
    const int own = m_strings.append(text);
    make(c, "v").text().set(own);
    m_shared[size_t(index)] = own;
    m_own.insert(own);
}

// Creates the cell at its place in row and column order, then rebuilds the whole index, so every
// index held from before the call is invalid.
int XlsxSheet::ensureCell(int row, int column)
{
    const int existing = indexOf(row, column);
    if (existing >= 0)
        return existing;
    pugi::xml_node r;
    pugi::xml_node before;
    for (pugi::xml_node child : m_data.children()) {
        if (child.type() != pugi::node_element)
            continue;
        // Rows without r read as 0 and are passed over. The new row goes before the first row with
        // a higher number.
        const int n = child.attribute("r").as_int();
        if (n == row) {
            r = child;
            break;
        }
        if (n > row) {
            before = child;
            break;
        }
    }
    if (!r) {
        r = make(m_data, "row", before);
        r.append_attribute("r") = row;
    }
    pugi::xml_node cellBefore;
    for (pugi::xml_node c : r.children()) {
        int cr = 0, cc = 0;
        // The cell goes before the first cell with a higher column; cells whose r cannot be read
        // are passed over.
        if (parseReference(fromPugi(c.attribute("r").value()), &cr, &cc) && cc > column) {
            cellBefore = c;
            break;
        }
    }
    pugi::xml_node c = make(r, "c", cellBefore);
    c.append_attribute("r") = reference(row, column).toUtf8().constData();
    m_changed = true;
    index();
    return indexOf(row, column);
}

// Cells whose text is empty, numbers and formulas included, do not count; a column with no text is
// left unchanged.
void XlsxSheet::autoFit(int column)
{
    int longest = 0;
    for (int i = 0; i < int(m_cells.size()); ++i)
        if (m_cells[i].column == column)
            for (const QString &line : m_texts[i].split(QLatin1Char('\n')))
                longest = qMax(longest, int(line.size()));
    if (longest == 0)
        return;
    pugi::xml_node cols = xlsxChild(m_root, "cols");
    if (!cols)
        cols = make(m_root, "cols", insertionPoint(worksheetOrder, m_root, "cols"));
    pugi::xml_node col;
    // Only a col naming exactly this one column is reused, the last of them if several; otherwise
    // a new one is appended at the end of cols.
    for (pugi::xml_node c : cols.children())
        if (c.attribute("min").as_int() == column && c.attribute("max").as_int() == column)
            col = c;
    if (!col) {
        col = make(cols, "col");
        col.append_attribute("min") = column;
        col.append_attribute("max") = column;
    }
    // Widths are in characters of the default font, plus the cell margins.
    const double width = qMin(255.0, longest * 1.1 + 2.0);
    for (const char *name : {"width", "bestFit", "customWidth"}) {
        pugi::xml_attribute a = col.attribute(name);
        if (!a)
            a = col.append_attribute(name);
        if (std::strcmp(name, "width") == 0)
            xlsxSetDouble(a, width);
        else
            a = "1";
    }
    m_changed = true;
}

QString XlsxSheet::drawingId() const
{
    // Any attribute whose local name is id counts, whatever its prefix; a sheet without a drawing
    // gives an empty string.
    const pugi::xml_node drawing = xlsxChild(m_root, "drawing");
    for (pugi::xml_attribute a : drawing.attributes()) {
        const char *colon = std::strchr(a.name(), ':');
        if (colon && std::strcmp(colon + 1, "id") == 0)
            return fromPugi(a.value());
    }
    return QString();
}

void XlsxSheet::setDrawingId(const QString &id)
{
    // The relationships namespace is declared on the root when it is not there, so r:id below
    // resolves.
    const std::string r = nsPrefix(m_root, relNs, "r");
    pugi::xml_node drawing = xlsxChild(m_root, "drawing");
    if (!drawing)
        drawing = make(m_root, "drawing", insertionPoint(worksheetOrder, m_root, "drawing"));
    // The old attribute is removed first, so the element ends up with a single id.
    drawing.remove_attribute((r + "id").c_str());
    drawing.append_attribute((r + "id").c_str()) = id.toUtf8().constData();
    m_changed = true;
}

// Formula cells keep only their formula; the cached result and its type go. The sheet is not
// marked changed and m_texts stays as it was, formula cells having empty text already.
void XlsxSheet::dropFormulaValues()
{
    for (Cell &cell : m_cells) {
        if (!xlsxChild(cell.node, "f"))
            continue;
        if (pugi::xml_node v = xlsxChild(cell.node, "v"))
            cell.node.remove_child(v);
        cell.node.remove_attribute("t");
    }
}

// edit sees every formula's text; only formulas it changes are written back and counted.
int XlsxSheet::editFormulas(const std::function<QString(const QString &)> &edit)
{
    int n = 0;
    for (Cell &cell : m_cells) {
        pugi::xml_node f = xlsxChild(cell.node, "f");
        if (!f)
            continue;
        const QString before = fromPugi(f.text().get());
        const QString after = edit(before);
        if (after == before)
            continue;
        f.text().set(after.toUtf8().constData());
        ++n;
    }
    m_changed = m_changed || n > 0;
    return n;
}

// Keyed by position, so the mark outlives index(); replace never turns this cell into a number.
void XlsxSheet::keepAsText(int row, int column)
{
    m_textOnly.insert({row, column});
}

// True for any position replace or setValue has changed since the sheet was loaded, whatever
// index() has done since.
bool XlsxSheet::wasFilled(int row, int column) const
{
    return m_everFilled.count({row, column}) > 0;
}

void XlsxSheet::pointDecimals()
{
    // Only values containing a comma are rewritten, read through xlsxDouble and written back
    // through xlsxSetDouble; missing attributes read as empty and are left alone.
    const auto mend = [](pugi::xml_attribute a) {
        if (std::strchr(a.value(), ','))
            xlsxSetDouble(a, xlsxDouble(a));
    };
    const pugi::xml_node format = xlsxChild(m_root, "sheetFormatPr");
    mend(format.attribute("defaultRowHeight"));
    mend(format.attribute("defaultColWidth"));
    for (pugi::xml_node col : xlsxChild(m_root, "cols").children())
        mend(col.attribute("width"));
    for (pugi::xml_node row : m_data.children())
        mend(row.attribute("ht"));
}

// The number of t="s" cells in the sheet, as XlsxStrings::finish takes it.
int XlsxSheet::sharedReferences() const
{
    int n = 0;
    for (const Cell &cell : m_cells)
        if (std::strcmp(cell.node.attribute("t").value(), "s") == 0)
            ++n;
    return n;
}

QString XlsxSheet::decodeText(const QString &stored)
{
    // Text without "_x" holds no escape and is returned as it is.
    if (!stored.contains(QLatin1String("_x")))
        return stored;
    QString text;
    std::vector<QString> written;
    decodeKeeping(stored, &text, &written);
    return text;
}

// No recorded escapes, so every character is encoded by the general rules.
QString XlsxSheet::encodeText(const QString &text)
{
    return encodeKeeping(text, {});
}

// --- drawing ----------------------------------------------------------------

QByteArray XlsxDrawing::emptyPart()
{
    // A drawing root with no anchors, declaring the xdr and a prefixes.
    return QByteArrayLiteral(
        "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
        "<xdr:wsDr xmlns:xdr=\"http://schemas.openxmlformats.org/drawingml/2006/spreadsheetDrawing\" "
        "xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\"/>");
}

void XlsxDrawing::forEachId(const pugi::xml_document &drawing, const std::function<void(const char *)> &use)
{
    // Finds every cNvPr by local name anywhere in the part and passes its id value, empty when
    // missing, to use.
    for (pugi::xpath_node n : drawing.document_element().select_nodes("//*[local-name()='cNvPr']"))
        use(n.node().attribute("id").value());
}

// row and column are 1-based and written 0-based into the anchor; cx and cy give the extent in the
// units DrawingML's ext uses; imageId fills r:embed and id fills cNvPr, with "Picture id" as the
// name.
void XlsxDrawing::addPicture(pugi::xml_document &drawing, int row, int column, qint64 cx, qint64 cy,
                             const QString &imageId, int id)
{
    pugi::xml_node root = drawing.document_element();
    // The anchor declares its own prefixes, so it reads the same whatever
    // prefixes the drawing part already uses.
    const QString xml = QStringLiteral(
        "<xdr:oneCellAnchor xmlns:xdr=\"http://schemas.openxmlformats.org/drawingml/2006/spreadsheetDrawing\" "
        "xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\" "
        "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">"
        "<xdr:from><xdr:col>%1</xdr:col><xdr:colOff>0</xdr:colOff><xdr:row>%2</xdr:row><xdr:rowOff>0</xdr:rowOff></xdr:from>"
        "<xdr:ext cx=\"%3\" cy=\"%4\"/>"
        "<xdr:pic><xdr:nvPicPr><xdr:cNvPr id=\"%5\" name=\"%6\"/><xdr:cNvPicPr><a:picLocks noChangeAspect=\"1\"/></xdr:cNvPicPr></xdr:nvPicPr>"
        "<xdr:blipFill><a:blip r:embed=\"%7\"/><a:stretch><a:fillRect/></a:stretch></xdr:blipFill>"
        "<xdr:spPr><a:xfrm><a:off x=\"0\" y=\"0\"/><a:ext cx=\"%3\" cy=\"%4\"/></a:xfrm><a:prstGeom prst=\"rect\"><a:avLst/></a:prstGeom></xdr:spPr>"
        "</xdr:pic><xdr:clientData/></xdr:oneCellAnchor>")
        .arg(QString::number(column - 1), QString::number(row - 1), QString::number(cx), QString::number(cy),
             QString::number(id), QStringLiteral("Picture %1").arg(id), imageId);
    pugi::xml_document fragment;
    const QByteArray bytes = xml.toUtf8();
    // When the built fragment does not parse, nothing is added to the drawing.
    if (fragment.load_buffer(bytes.constData(), size_t(bytes.size())))
        root.append_copy(fragment.document_element());
}

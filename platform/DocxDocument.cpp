#include "DocxDocument.h"

#include "PackageLimits.h"
#include "PictureFile.h"

#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QRegularExpression>
#include <QSize>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

const char *const relOfficeDocument =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument";
const char *const relImage = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/image";
const char *const relHeader = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/header";
const char *const relFooter = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/footer";
const char *const relFootnotes = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/footnotes";
const char *const relEndnotes = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/endnotes";
const char *const nsR = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
const char *const nsWp = "http://schemas.openxmlformats.org/drawingml/2006/wordprocessingDrawing";

bool is(const pugi::xml_node &node, const char *name)
{
    return std::strcmp(node.name(), name) == 0;
}

QString nodeText(const pugi::xml_node &t)
{
    return QString::fromUtf8(t.text().get());
}

void setNodeText(pugi::xml_node t, const QString &text)
{
    t.text().set(text.toUtf8().constData());
    if (!t.attribute("xml:space"))
        t.append_attribute("xml:space") = "preserve";
}

// A run's content: anything but its properties.
bool runIsEmpty(const pugi::xml_node &run)
{
    for (pugi::xml_node c = run.first_child(); c; c = c.next_sibling())
        if (c.type() == pugi::node_element && !is(c, "w:rPr"))
            return false;
    return true;
}

// A manual line break (not a page or column break).
bool isLineBreak(const pugi::xml_node &node)
{
    if (is(node, "w:cr"))
        return true;
    if (!is(node, "w:br"))
        return false;
    const char *type = node.attribute("w:type").value();
    return std::strcmp(type, "page") != 0 && std::strcmp(type, "column") != 0;
}

void removeIfEmptyRun(pugi::xml_node run)
{
    if (run && is(run, "w:r") && runIsEmpty(run))
        run.parent().remove_child(run);
}

// Property children ("w:rPr", "w:sdtPr", "w:sdtEndPr", ...) travel with a
// shallow copy. They lead their element, so the look ends at its first
// content: a run of thousands of breaks is copied once per break.
pugi::xml_node shallowCopy(pugi::xml_node into, pugi::xml_node before, const pugi::xml_node &source)
{
    pugi::xml_node copy = before ? into.insert_child_before(source.name(), before) : into.append_child(source.name());
    for (pugi::xml_attribute a : source.attributes())
        copy.append_attribute(a.name()) = a.value();
    for (pugi::xml_node c = source.first_child(); c; c = c.next_sibling()) {
        if (c.type() != pugi::node_element)
            continue;
        const size_t length = std::strlen(c.name());
        if (length < 2 || std::strcmp(c.name() + length - 2, "Pr") != 0)
            break;
        copy.append_copy(c);
    }
    return copy;
}

// Appends text to a run as w:t, w:tab and w:br nodes; returns how many
// characters of paragraph text it makes. Characters XML cannot hold go.
int appendRunText(pugi::xml_node run, const QString &text)
{
    QString buffer;
    int length = 0;
    auto flush = [&]() {
        if (buffer.isEmpty())
            return;
        setNodeText(run.append_child("w:t"), buffer);
        length += buffer.size();
        buffer.clear();
    };
    for (int i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        const ushort u = c.unicode();
        if (u == '\t') {
            flush();
            run.append_child("w:tab");
            ++length;
        } else if (u == '\v' || u == '\n' || u == '\r') {
            if (u == '\r' && i + 1 < text.size() && text.at(i + 1) == QLatin1Char('\n'))
                ++i;
            flush();
            run.append_child("w:br");
            ++length;
        } else if (u == '\f') {
            flush();
            run.append_child("w:br").append_attribute("w:type") = "page";
            ++length;
        } else if (u < 0x20 || u == 0xFFFE || u == 0xFFFF) {
            continue; // not an XML character
        } else if (c.isHighSurrogate()) {
            if (i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
                buffer += c;
                buffer += text.at(++i);
            }
        } else if (c.isLowSurrogate()) {
            continue; // a lone half
        } else {
            buffer += c;
        }
    }
    flush();
    return length;
}

const char *const blankContentTypes =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
    "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
    "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
    "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
    "<Override PartName=\"/word/document.xml\" "
    "ContentType=\"application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml\"/>"
    "<Override PartName=\"/word/styles.xml\" "
    "ContentType=\"application/vnd.openxmlformats-officedocument.wordprocessingml.styles+xml\"/>"
    "</Types>";
const char *const blankRootRels =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
    "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
    "<Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument\" "
    "Target=\"word/document.xml\"/></Relationships>";
const char *const blankDocumentRels =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
    "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
    "<Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles\" "
    "Target=\"styles.xml\"/></Relationships>";
const char *const blankDocument =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
    "<w:document xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\" "
    "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\" "
    "xmlns:wp=\"http://schemas.openxmlformats.org/drawingml/2006/wordprocessingDrawing\">"
    "<w:body><w:p/><w:sectPr><w:pgSz w:w=\"11906\" w:h=\"16838\"/>"
    "<w:pgMar w:top=\"1134\" w:right=\"850\" w:bottom=\"1134\" w:left=\"1701\" w:header=\"708\" w:footer=\"708\" "
    "w:gutter=\"0\"/></w:sectPr></w:body></w:document>";
const char *const blankStyles =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
    "<w:styles xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\">"
    "<w:docDefaults><w:rPrDefault><w:rPr><w:rFonts w:ascii=\"Times New Roman\" w:hAnsi=\"Times New Roman\" "
    "w:eastAsia=\"Times New Roman\" w:cs=\"Times New Roman\"/><w:sz w:val=\"24\"/><w:szCs w:val=\"24\"/></w:rPr>"
    "</w:rPrDefault><w:pPrDefault><w:pPr><w:spacing w:after=\"0\" w:line=\"240\" w:lineRule=\"auto\"/></w:pPr>"
    "</w:pPrDefault></w:docDefaults>"
    "<w:style w:type=\"paragraph\" w:default=\"1\" w:styleId=\"Normal\"><w:name w:val=\"Normal\"/><w:qFormat/>"
    "</w:style></w:styles>";

// What a part's markup holds, counted in its bytes: runs and paragraphs
// (every start tag "<w:r" and "<w:p"), and elements and attributes (every
// start tag, every name="). Markup in comments counts too, which only errs
// on the safe side.
struct MarkupCount
{
    qint64 runs = 0;
    qint64 nodes = 0;
};

MarkupCount countMarkup(const QByteArray &xml)
{
    MarkupCount n;
    const char *const data = xml.constData();
    const qsizetype size = xml.size();
    for (qsizetype i = 0; i + 1 < size; ++i) {
        const char c = data[i];
        if (c == '=') {
            if (data[i + 1] == '"' || data[i + 1] == '\'')
                ++n.nodes;
            continue;
        }
        if (c != '<')
            continue;
        const char next = data[i + 1];
        if (!((next >= 'a' && next <= 'z') || (next >= 'A' && next <= 'Z') || next == '_'))
            continue;
        ++n.nodes;
        if (i + 4 < size && next == 'w' && data[i + 2] == ':' && (data[i + 3] == 'r' || data[i + 3] == 'p')) {
            const char end = data[i + 4];
            if (end == '>' || end == '/' || end == ' ' || end == '\t' || end == '\n' || end == '\r')
                ++n.runs;
        }
    }
    return n;
}

} // namespace

struct DocxDocument::Part
{
    QString name;
    pugi::xml_document doc;
    bool dirty = false;
};

struct DocxDocument::Piece
{
    pugi::xml_node node; // w:t, or the w:tab / w:br / w:cr / w:noBreakHyphen standing for one character
    int start = 0;
    int length = 0;
    bool isText = false;
};

struct DocxDocument::Paragraph
{
    Part *part = nullptr;
    pugi::xml_node node;
    QString text;
    std::vector<Piece> pieces;
};

DocxDocument::DocxDocument() = default;
DocxDocument::~DocxDocument() = default;

void DocxDocument::clear()
{
    m_runs = m_nodes = 0;
    m_tooDense.clear();
    m_sections.clear();
    m_package = OoxmlPackage();
    m_parts.clear();
    m_partsByName.clear();
    m_paragraphs.clear();
    m_selParagraph = -1;
    m_selStart = m_selLength = 0;
    m_drawingIds = DrawingIds();
    m_nextImage = 1;
    m_refusal = PackageRefusal::None;
    m_why.clear();
}

bool DocxDocument::open(const QString &path)
{
    OoxmlPackage package;
    if (!package.open(path))
        return package.refusal() != PackageRefusal::None
                   ? refuse(package.refusal(), package.refusalReason())
                   : refuse(PackageRefusal::Unreadable, QStringLiteral("not a zip package"));
    return load(package);
}

bool DocxDocument::refuse(PackageRefusal refusal, const QString &why)
{
    clear();
    m_refusal = refusal;
    m_why = why;
    return false;
}

DocxDocument::Part *DocxDocument::addPart(const QString &name)
{
    // Each part parsed once, a failure as well as a success.
    const auto known = m_partsByName.constFind(name);
    if (known != m_partsByName.constEnd())
        return known.value();
    m_partsByName.insert(name, nullptr);
    if (!m_package.has(name) || !m_tooDense.isEmpty())
        return nullptr;
    // Counted in the markup before it is parsed: the parse is most of what
    // each run and paragraph costs, and what each element and attribute
    // does (a run of formatting is ten of them).
    const MarkupCount count = countMarkup(m_package.part(name));
    m_runs += count.runs;
    m_nodes += count.nodes;
    const PackageLimits &limits = PackageLimits::current();
    const auto tooMany = [&](qint64 held, qint64 bound, const char *what) {
        m_tooDense = QStringLiteral("with %1 the parts read hold %2 %3, more than the %4 they may hold together")
                         .arg(name, QString::number(held), QLatin1String(what), QString::number(bound));
    };
    if (m_runs > limits.runs)
        tooMany(m_runs, limits.runs, "runs and paragraphs");
    else if (m_nodes > limits.nodes)
        tooMany(m_nodes, limits.nodes, "elements and attributes");
    if (!m_tooDense.isEmpty())
        return nullptr;
    auto part = std::make_unique<Part>();
    part->name = name;
    if (!m_package.parsePart(name, part->doc))
        return nullptr;
    m_parts.push_back(std::move(part));
    m_partsByName.insert(name, m_parts.back().get());
    return m_parts.back().get();
}

bool DocxDocument::load(const OoxmlPackage &package)
{
    clear();
    m_package = package;
    if (m_package.isStrict())
        return refuse(PackageRefusal::Strict, QStringLiteral("saved as Strict Open XML"));
    const QStringList main = m_package.relationshipTargets(QString(), QString::fromLatin1(relOfficeDocument));
    // Every part the fill parses is weighed together, by what the zip
    // declares, before the first is inflated.
    if (!main.isEmpty()) {
        QStringList parsed{main.first()};
        for (const char *type : {relHeader, relFooter, relFootnotes, relEndnotes})
            parsed += m_package.relationshipTargets(main.first(), QString::fromLatin1(type));
        parsed << QStringLiteral("[Content_Types].xml");
        if (!m_package.weigh(parsed))
            return refuse(m_package.refusal(), m_package.refusalReason());
    }
    Part *body = main.isEmpty() ? nullptr : addPart(main.first());
    if (m_package.refusal() != PackageRefusal::None)
        return refuse(m_package.refusal(), m_package.refusalReason());
    if (!m_tooDense.isEmpty())
        return refuse(PackageRefusal::TooLarge, QString(m_tooDense));
    if (!body || !body->doc.document_element().child("w:body"))
        return refuse(PackageRefusal::Unreadable, QStringLiteral("not a word-processing document"));
    // Headers and footers in the order the sections name them, then the notes.
    const pugi::xpath_node_set refs = body->doc.select_nodes("//w:headerReference | //w:footerReference");
    for (const pugi::xpath_node &ref : refs) {
        const QString target =
            m_package.relationshipTarget(body->name, QString::fromUtf8(ref.node().attribute("r:id").value()));
        if (!target.isEmpty())
            addPart(target);
    }
    for (const char *type : {relFootnotes, relEndnotes})
        for (const QString &target : m_package.relationshipTargets(body->name, QString::fromLatin1(type)))
            addPart(target);
    if (!m_tooDense.isEmpty())
        return refuse(PackageRefusal::TooLarge, QString(m_tooDense));
    // A picture's insertion adds what the template lacks, named from the
    // names it has: a name no package may hold refuses the template now.
    QStringList added{QStringLiteral("[Content_Types].xml")};
    for (const auto &part : m_parts)
        added << OoxmlPackage::relsPartName(part->name);
    if (!m_package.mayAdd(added))
        return refuse(m_package.refusal(), m_package.refusalReason());
    // What a picture's insertion reads later is weighed now, so that a
    // refusal comes at the open and not halfway through a fill.
    m_package.part(QStringLiteral("[Content_Types].xml"));
    for (const auto &part : m_parts)
        m_package.part(OoxmlPackage::relsPartName(part->name));
    if (m_package.refusal() != PackageRefusal::None)
        return refuse(m_package.refusal(), m_package.refusalReason());
    for (const auto &part : m_parts)
        for (const pugi::xpath_node &d : part->doc.select_nodes("//wp:docPr"))
            m_drawingIds.use(d.node().attribute("id").value());
    collectStories();
    return true;
}

void DocxDocument::createBlank()
{
    OoxmlPackage package;
    package.setPart(QStringLiteral("[Content_Types].xml"), blankContentTypes);
    package.setPart(QStringLiteral("_rels/.rels"), blankRootRels);
    package.setPart(QStringLiteral("word/document.xml"), blankDocument);
    package.setPart(QStringLiteral("word/_rels/document.xml.rels"), blankDocumentRels);
    package.setPart(QStringLiteral("word/styles.xml"), blankStyles);
    load(package);
}

void DocxDocument::collectStories()
{
    m_sections.clear();
    m_paragraphs.clear();
    m_tokens.clear();
    m_selParagraph = -1;
    for (const auto &part : m_parts) {
        pugi::xml_node root = part->doc.document_element();
        if (is(root, "w:document"))
            root = root.child("w:body");
        // Each text box is a story of its own, after the one holding it.
        QList<pugi::xml_node> boxes;
        collectParagraphs(part.get(), root, &boxes);
        for (int i = 0; i < boxes.size(); ++i)
            collectParagraphs(part.get(), boxes.at(i), &boxes);
    }
}

namespace {

// The node after node in document order below root, entering node's
// children when enter says so; null at the end. A walk by it needs no
// stack, however deep a document nests.
pugi::xml_node nextNode(pugi::xml_node node, const pugi::xml_node &root, bool enter)
{
    if (enter && node.first_child())
        return node.first_child();
    for (; node && node != root; node = node.parent())
        if (node.next_sibling())
            return node.next_sibling();
    return pugi::xml_node();
}

} // namespace

void DocxDocument::collectParagraphs(Part *part, pugi::xml_node root, QList<pugi::xml_node> *textBoxes)
{
    for (pugi::xml_node c = root.first_child(); c;) {
        bool enter = c.type() == pugi::node_element;
        if (enter && is(c, "w:txbxContent")) {
            textBoxes->append(c);
            enter = false;
        } else if (enter && is(c, "w:p")) {
            Paragraph para;
            para.part = part;
            para.node = c;
            buildParagraph(para);
            m_paragraphs.push_back(std::move(para));
        }
        c = nextNode(c, root, enter);
    }
}

void DocxDocument::buildParagraph(Paragraph &para) const
{
    para.text.clear();
    para.pieces.clear();
    auto add = [&para](pugi::xml_node node, const QString &text, bool isText) {
        if (text.isEmpty())
            return;
        Piece piece;
        piece.node = node;
        piece.start = int(para.text.size());
        piece.length = int(text.size());
        piece.isText = isText;
        para.text += text;
        para.pieces.push_back(piece);
    };
    for (pugi::xml_node c = para.node.first_child(); c;) {
        bool enter = false;
        if (c.type() == pugi::node_element) {
            const pugi::xml_node parent = c.parent();
            if (is(parent, "w:r")) {
                // A run's content; ruby is entered for its base text, the
                // reading guide above it is no text of the paragraph.
                if (is(c, "w:t"))
                    add(c, nodeText(c), true);
                else if (is(c, "w:tab") || is(c, "w:ptab"))
                    add(c, QStringLiteral("\t"), false);
                else if (is(c, "w:br") || is(c, "w:cr"))
                    add(c, isLineBreak(c) ? QStringLiteral("\v") : QStringLiteral("\f"), false);
                else if (is(c, "w:noBreakHyphen"))
                    add(c, QString(QChar(0x2011)), false);
                else
                    enter = is(c, "w:ruby");
            } else if (is(parent, "w:ruby")) {
                enter = is(c, "w:rubyBase");
            } else {
                // Not text: properties, tracked deletions, the second
                // rendering of alternate content, text boxes (stories of
                // their own).
                enter = !(is(c, "w:pPr") || is(c, "w:rPr") || is(c, "w:del") || is(c, "w:moveFrom")
                          || is(c, "w:sdtPr") || is(c, "w:sdtEndPr") || is(c, "mc:Fallback")
                          || is(c, "w:txbxContent") || is(c, "w:p"));
            }
        }
        c = nextNode(c, para.node, enter);
    }
}

QString DocxDocument::text() const
{
    QString out;
    for (const Paragraph &p : m_paragraphs) {
        out += p.text;
        out += QLatin1Char('\r');
    }
    return out;
}

QStringList DocxDocument::paragraphTexts() const
{
    QStringList out;
    for (const Paragraph &p : m_paragraphs)
        out << p.text;
    return out;
}

// Cuts [start, end) of the paragraph's text out of its runs and returns,
// through the arguments, where new content goes: before insertBefore in
// insertParent, formatted like formatRun (the run of the first character).
void DocxDocument::splice(Paragraph &para, int start, int end, pugi::xml_node *insertParent,
                          pugi::xml_node *insertBefore, pugi::xml_node *formatRun)
{
    *insertParent = pugi::xml_node();
    size_t first = 0;
    while (first < para.pieces.size() && para.pieces[first].start + para.pieces[first].length <= start)
        ++first;
    if (first == para.pieces.size())
        return;
    Piece &p0 = para.pieces[first];
    pugi::xml_node run0 = p0.node.parent();

    // The run of the first character is split so that the cut starts it.
    const int offset = start - p0.start;
    QString firstText = p0.isText ? nodeText(p0.node) : QString();
    bool contentBefore = offset > 0;
    for (pugi::xml_node c = run0.first_child(); c && c != p0.node && !contentBefore; c = c.next_sibling())
        contentBefore = c.type() == pugi::node_element && !is(c, "w:rPr");
    if (contentBefore) {
        pugi::xml_node before = shallowCopy(run0.parent(), run0, run0);
        for (pugi::xml_node c = run0.first_child(); c && c != p0.node;) {
            pugi::xml_node next = c.next_sibling();
            if (!(c.type() == pugi::node_element && is(c, "w:rPr")))
                before.append_move(c);
            c = next;
        }
        if (offset > 0) {
            setNodeText(before.append_child("w:t"), firstText.left(offset));
            firstText = firstText.mid(offset);
            setNodeText(p0.node, firstText);
        }
        removeIfEmptyRun(before);
    }
    *insertParent = run0.parent();
    *insertBefore = run0;
    *formatRun = run0;

    QList<pugi::xml_node> touched;
    for (size_t j = first; j < para.pieces.size() && para.pieces[j].start < end; ++j) {
        Piece &pc = para.pieces[j];
        pugi::xml_node run = pc.node.parent();
        if (!touched.contains(run))
            touched << run;
        if (pc.isText) {
            const int base = j == first ? start : pc.start;
            QString t = j == first ? firstText : nodeText(pc.node);
            const int cut = qMin(end, base + int(t.size())) - base;
            t.remove(0, cut);
            if (t.isEmpty())
                run.remove_child(pc.node);
            else
                setNodeText(pc.node, t);
        } else {
            run.remove_child(pc.node);
        }
    }
    // Runs left without content go, except the one new content is placed
    // before: the caller copies its formatting first.
    for (const pugi::xml_node &run : std::as_const(touched))
        if (run != run0)
            removeIfEmptyRun(run);
}

int DocxDocument::replaceIn(int index, const QString &findText, const QString &replaceWith, int from)
{
    Paragraph &para = m_paragraphs[size_t(index)];
    const int start = int(para.text.indexOf(findText, from));
    if (start < 0)
        return -1;
    pugi::xml_node parent, before, formatRun;
    splice(para, start, start + int(findText.size()), &parent, &before, &formatRun);
    int length = 0;
    if (parent) {
        pugi::xml_node run = shallowCopy(parent, before, formatRun);
        length = appendRunText(run, replaceWith);
        removeIfEmptyRun(run);
        removeIfEmptyRun(formatRun);
    }
    para.part->dirty = true;
    rebuild(index);
    return start + length;
}

void DocxDocument::rebuild(int index)
{
    Paragraph &para = m_paragraphs[size_t(index)];
    const QString before = para.text;
    buildParagraph(para);
    m_tokens.update(index, before, para.text);
}

int DocxDocument::replaceAll(const QString &findText, const QString &replaceWith)
{
    if (findText.isEmpty())
        return 0;
    int count = 0;
    for (int i = 0; i < int(m_paragraphs.size()); ++i) {
        if (!m_paragraphs[size_t(i)].text.contains(findText))
            continue;
        for (int pos = 0; (pos = replaceIn(i, findText, replaceWith, pos)) >= 0;)
            ++count;
    }
    return count;
}

namespace {

// Whether chain[i] (br's ancestors below its paragraph, deepest first) is
// part of a ruby that holds the break in its base: the ruby, its base, or
// the run around the ruby.
bool inRuby(const QList<pugi::xml_node> &chain, int i)
{
    const pugi::xml_node n = chain.at(i);
    return is(n, "w:rubyBase") || is(n, "w:ruby") || (is(n, "w:r") && i > 0 && is(chain.at(i - 1), "w:ruby"));
}

// Splits paragraph p at the break node br (inside one of its runs): what
// follows the break moves into a new paragraph after p, in copies of the
// elements that held it. The section properties stay with the last part.
// A break in ruby's base text leaves the ruby and its reading guide with
// what comes before; the base text after it goes on as plain runs (a ruby
// must keep its guide, and one guide belongs over one base).
pugi::xml_node splitParagraph(pugi::xml_node p, pugi::xml_node br)
{
    QList<pugi::xml_node> chain; // br's ancestors below p, deepest first
    for (pugi::xml_node n = br.parent(); n && n != p; n = n.parent())
        chain << n;
    pugi::xml_node p2 = p.parent().insert_child_after("w:p", p);
    // The properties lead the paragraph: looking past its first element
    // would walk every run again at each of thousands of breaks.
    pugi::xml_node pPr = p.first_child();
    while (pPr && pPr.type() != pugi::node_element)
        pPr = pPr.next_sibling();
    if (pPr && !is(pPr, "w:pPr"))
        pPr = pugi::xml_node();
    if (pPr) {
        p2.append_copy(pPr);
        pPr.remove_child("w:sectPr");
    }
    // The copies, in chain's order; a level of a ruby has none, and what it
    // holds goes into the copy of the level above it.
    QList<pugi::xml_node> copies;
    QList<pugi::xml_node> holders; // where each level's copy, or content, goes
    for (int i = 0; i < chain.size(); ++i) {
        copies << pugi::xml_node();
        holders << pugi::xml_node();
    }
    pugi::xml_node into = p2;
    for (int i = int(chain.size()) - 1; i >= 0; --i) {
        holders[i] = into;
        if (i > 0 && inRuby(chain, i))
            continue;
        into = shallowCopy(into, pugi::xml_node(), chain.at(i));
        copies[i] = into;
    }
    // What follows the break, level by level upwards.
    pugi::xml_node after = br.next_sibling();
    pugi::xml_node target = copies.isEmpty() ? p2 : copies.first();
    while (after) {
        pugi::xml_node next = after.next_sibling();
        target.append_move(after);
        after = next;
    }
    for (int i = 0; i < chain.size(); ++i) {
        const pugi::xml_node level = chain.at(i);
        pugi::xml_node levelTarget = i + 1 < copies.size() ? copies.at(i + 1) : p2;
        if (!levelTarget) {
            const pugi::xml_node up = chain.at(i + 1);
            if (is(up, "w:ruby"))
                continue; // nothing of a ruby follows its base
            levelTarget = holders.at(i + 1);
            // Run content after the ruby goes on in a copy of its run.
            if (is(up, "w:r") && level.next_sibling())
                levelTarget = shallowCopy(levelTarget, pugi::xml_node(), up);
        }
        for (pugi::xml_node n = level.next_sibling(); n;) {
            pugi::xml_node next = n.next_sibling();
            levelTarget.append_move(n);
            n = next;
        }
    }
    pugi::xml_node run = br.parent();
    run.remove_child(br);
    removeIfEmptyRun(run);
    if (!copies.isEmpty())
        removeIfEmptyRun(copies.first());
    return p2;
}

} // namespace

int DocxDocument::lineBreaksToParagraphs()
{
    int count = 0;
    std::vector<std::pair<Part *, pugi::xml_node>> todo;
    for (const Paragraph &para : m_paragraphs)
        if (para.text.contains(QLatin1Char('\v')))
            todo.emplace_back(para.part, para.node);
    // Each split copies the elements holding its break: past half a million
    // copies (500 lines nested a thousand deep) the breaks left stay line
    // breaks, the text as it is, rather than the fill taking seconds and
    // gigabytes. So past 100,000 new paragraphs: each costs a paragraph's
    // elements and what the fill keeps of it, some 800 bytes.
    qint64 copies = 0;
    const qint64 maxCopies = 500000;
    const int maxSplits = 100000;
    for (auto &[part, node] : todo) {
        Paragraph para;
        para.part = part;
        para.node = node;
        buildParagraph(para);
        // Split at the last break first: each split then moves only what
        // lies up to the next break, not the whole rest of the paragraph
        // again (a text of 10,000 lines took 20 s). The new paragraphs come
        // right after this one, so they end up in the breaks' order.
        pugi::xml_node holder;
        qint64 levels = 0;
        for (auto it = para.pieces.rbegin(); it != para.pieces.rend(); ++it) {
            if (it->isText || !isLineBreak(it->node))
                continue;
            if (it->node.parent() != holder) {
                holder = it->node.parent();
                levels = 0;
                for (pugi::xml_node n = holder; n && n != para.node; n = n.parent())
                    ++levels;
            }
            if (copies + levels > maxCopies || count >= maxSplits)
                continue;
            copies += levels;
            splitParagraph(para.node, it->node);
            part->dirty = true;
            ++count;
        }
    }
    if (count)
        collectStories();
    return count;
}

bool DocxDocument::findNext(const QString &text)
{
    if (text.isEmpty() || m_paragraphs.empty())
        return false;
    const int n = int(m_paragraphs.size());
    const int startPara = m_selParagraph < 0 ? 0 : m_selParagraph;
    const int startPos = m_selParagraph < 0 ? 0 : m_selStart + m_selLength;
    // Paragraph i, visited step paragraphs after the start.
    auto foundAt = [&](int i, int step) {
        const QString &t = m_paragraphs[size_t(i)].text;
        int from = 0;
        if (step == 0)
            from = startPos;
        int found = int(t.indexOf(text, from));
        if (step == n) // back at the start paragraph: only what lies before the selection
            found = int(t.left(startPos).indexOf(text));
        if (found < 0)
            return false;
        m_selParagraph = i;
        m_selStart = found;
        m_selLength = int(text.size());
        return true;
    };
    if (!TokenIndex::answers(text)) {
        for (int step = 0; step <= n; ++step)
            if (foundAt((startPara + step) % n, step))
                return true;
        return false;
    }
    // A token: only the paragraphs holding it, in the same order.
    if (!m_tokens.isBuilt())
        m_tokens.build(n, [this](int i) -> const QString & { return m_paragraphs[size_t(i)].text; });
    const std::vector<int> &holding = m_tokens.items(text);
    const auto from = std::lower_bound(holding.begin(), holding.end(), startPara);
    for (auto it = from; it != holding.end(); ++it)
        if (foundAt(*it, *it - startPara))
            return true;
    for (auto it = holding.begin(); it != from; ++it)
        if (foundAt(*it, *it + n - startPara))
            return true;
    return from != holding.end() && *from == startPara && foundAt(startPara, n);
}

namespace {

// A measure of the page in twips: a plain number, or a number with a unit
// ("2.5cm", "1in", "72pt"); fallback when there is none.
double twipsOf(pugi::xml_attribute a, double fallback)
{
    const QString text = QString::fromUtf8(a.value()).trimmed();
    static const QRegularExpression measure(QStringLiteral("^(-?[0-9]+(?:\\.[0-9]+)?)(mm|cm|in|pt|pc|pi)?$"));
    const QRegularExpressionMatch m = measure.match(text);
    if (!a || !m.hasMatch())
        return fallback;
    const double value = QLocale::c().toDouble(m.captured(1));
    const QString unit = m.captured(2);
    const double perUnit = unit == QLatin1String("mm")   ? 1440.0 / 25.4
                           : unit == QLatin1String("cm") ? 1440.0 / 2.54
                           : unit == QLatin1String("in") ? 1440.0
                           : unit == QLatin1String("pt") ? 20.0
                           : unit.isEmpty()              ? 1.0
                                                         : 240.0; // pica
    return value * perUnit;
}

} // namespace

void DocxDocument::textArea(const Paragraph &para, qint64 *widthEmu, qint64 *heightEmu) const
{
    // A body paragraph's section ends at the first paragraph at or after it
    // that holds section properties, else at the body's own; other stories
    // take the last section's.
    // The body's own (the last section's) is kept under the body.
    const pugi::xml_node body = m_parts.front()->doc.document_element().child("w:body");
    if (m_sections.isEmpty()) {
        pugi::xml_node current = body.child("w:sectPr");
        m_sections.insert(body.internal_object(), current);
        for (pugi::xml_node n = body.last_child(); n; n = n.previous_sibling()) {
            if (pugi::xml_node own = n.child("w:pPr").child("w:sectPr"); own && std::strcmp(n.name(), "w:p") == 0)
                current = own;
            m_sections.insert(n.internal_object(), current);
        }
    }
    pugi::xml_node sectPr = m_sections.value(body.internal_object());
    if (para.part == m_parts.front().get()) {
        pugi::xml_node top = para.node;
        while (top && top.parent() != body)
            top = top.parent();
        sectPr = m_sections.value(top.internal_object(), sectPr);
    }
    // Twips of A4 less margins of an inch where the section states nothing.
    const pugi::xml_node size = sectPr.child("w:pgSz");
    const pugi::xml_node margins = sectPr.child("w:pgMar");
    double width = twipsOf(size.attribute("w:w"), 11906.0) - std::abs(twipsOf(margins.attribute("w:left"), 1440.0))
                   - std::abs(twipsOf(margins.attribute("w:right"), 1440.0))
                   - std::abs(twipsOf(margins.attribute("w:gutter"), 0.0));
    double height = twipsOf(size.attribute("w:h"), 16838.0) - std::abs(twipsOf(margins.attribute("w:top"), 1440.0))
                    - std::abs(twipsOf(margins.attribute("w:bottom"), 1440.0));
    if (!(width >= 20.0) || width > 31680.0) // a point to 22 inches, as a page may be
        width = 9026.0;
    if (!(height >= 20.0) || height > 31680.0)
        height = 13958.0;
    *widthEmu = qint64(width * 635.0);
    *heightEmu = qint64(height * 635.0);
}

QString DocxDocument::addImagePart(const Paragraph &para, const QString &imagePath, qint64 *widthEmu,
                                   qint64 *heightEmu)
{
    PictureFile picture;
    if (!picture.read(imagePath))
        return QString();
    // Its own size, no larger than the page's text area.
    qint64 maxWidth = 0, maxHeight = 0;
    textArea(para, &maxWidth, &maxHeight);
    picture.extent(maxWidth, maxHeight, widthEmu, heightEmu);
    Part *part = para.part;
    const QString &format = picture.format;
    const QString extension = format == QLatin1String("jpeg") ? QStringLiteral("jpeg") : format;
    QString name;
    do
        name = QStringLiteral("word/media/vesk_image%1.%2").arg(QString::number(m_nextImage++), extension);
    while (m_package.has(name) || !m_package.unfitName(name).isEmpty());
    m_package.setPart(name, picture.data);
    m_package.addDefaultContentType(extension, QStringLiteral("image/") + format);
    // The relationship's target is relative to the story part's folder.
    const QString folder = part->name.section(QLatin1Char('/'), 0, -2);
    const QString target = folder.isEmpty() || !name.startsWith(folder + QLatin1Char('/'))
                               ? QLatin1Char('/') + name
                               : name.mid(folder.size() + 1);
    return m_package.addRelationship(part->name, QString::fromLatin1(relImage), target);
}

bool DocxDocument::replaceSelectionWithPicture(const QString &imagePath)
{
    if (m_selParagraph < 0 || m_selParagraph >= int(m_paragraphs.size()))
        return false;
    Paragraph &para = m_paragraphs[size_t(m_selParagraph)];
    qint64 cx = 0, cy = 0;
    const QString rId = addImagePart(para, imagePath, &cx, &cy);
    if (rId.isEmpty())
        return false;
    pugi::xml_node root = para.part->doc.document_element();
    if (!root.attribute("xmlns:wp"))
        root.append_attribute("xmlns:wp") = nsWp;
    if (!root.attribute("xmlns:r"))
        root.append_attribute("xmlns:r") = nsR;

    pugi::xml_node parent, before, formatRun;
    splice(para, m_selStart, m_selStart + m_selLength, &parent, &before, &formatRun);
    if (!parent)
        return false;
    pugi::xml_node run = shallowCopy(parent, before, formatRun);
    removeIfEmptyRun(formatRun);

    const int id = m_drawingIds.take();
    if (id == 0) { // all 2147483647 ids taken: no picture can be told apart
        run.parent().remove_child(run);
        para.part->dirty = true;
        rebuild(m_selParagraph);
        return false;
    }
    const QString name = QStringLiteral("Picture %1").arg(id);
    const QString xml =
        QStringLiteral(
            "<w:drawing><wp:inline distT=\"0\" distB=\"0\" distL=\"0\" distR=\"0\"><wp:extent cx=\"%1\" cy=\"%2\"/>"
            "<wp:effectExtent l=\"0\" t=\"0\" r=\"0\" b=\"0\"/><wp:docPr id=\"%3\" name=\"%4\"/>"
            "<wp:cNvGraphicFramePr><a:graphicFrameLocks "
            "xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\" noChangeAspect=\"1\"/>"
            "</wp:cNvGraphicFramePr><a:graphic xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\">"
            "<a:graphicData uri=\"http://schemas.openxmlformats.org/drawingml/2006/picture\">"
            "<pic:pic xmlns:pic=\"http://schemas.openxmlformats.org/drawingml/2006/picture\"><pic:nvPicPr>"
            "<pic:cNvPr id=\"%3\" name=\"%4\"/><pic:cNvPicPr><a:picLocks noChangeAspect=\"1\"/></pic:cNvPicPr>"
            "</pic:nvPicPr><pic:blipFill><a:blip r:embed=\"%5\"/><a:stretch><a:fillRect/></a:stretch></pic:blipFill>"
            "<pic:spPr><a:xfrm><a:off x=\"0\" y=\"0\"/><a:ext cx=\"%1\" cy=\"%2\"/></a:xfrm>"
            "<a:prstGeom prst=\"rect\"><a:avLst/></a:prstGeom></pic:spPr></pic:pic></a:graphicData></a:graphic>"
            "</wp:inline></w:drawing>")
            .arg(QString::number(cx), QString::number(cy), QString::number(id), name, rId);
    pugi::xml_document fragment;
    // The prefixes are declared on the part's root; the fragment parses alone.
    const QByteArray wrapped = "<x xmlns:w=\"w\" xmlns:wp=\"wp\" xmlns:r=\"r\">" + xml.toUtf8() + "</x>";
    if (!OoxmlPackage::parseXml(wrapped, fragment)) {
        run.parent().remove_child(run);
        return false;
    }
    run.append_copy(fragment.document_element().first_child());
    para.part->dirty = true;
    rebuild(m_selParagraph);
    m_selLength = 0;
    return true;
}

void DocxDocument::insertAfter(const QString &text)
{
    if (m_parts.empty())
        return;
    Part *main = m_parts.front().get();
    pugi::xml_node body = main->doc.document_element().child("w:body");
    pugi::xml_node last;
    for (pugi::xml_node p = body.child("w:p"); p; p = p.next_sibling("w:p"))
        last = p;
    if (!last) {
        pugi::xml_node sect = body.child("w:sectPr");
        last = sect ? body.insert_child_before("w:p", sect) : body.append_child("w:p");
    }
    static const QRegularExpression paragraphBreak(QStringLiteral("\r\n|\r|\n"));
    const QStringList lines = text.split(paragraphBreak);
    for (int i = 0; i < lines.size(); ++i) {
        if (i > 0) {
            pugi::xml_node next = body.insert_child_after("w:p", last);
            if (pugi::xml_node pPr = last.child("w:pPr"))
                next.append_copy(pPr).remove_child("w:sectPr");
            last = next;
        }
        if (!lines.at(i).isEmpty())
            appendRunText(last.append_child("w:r"), lines.at(i));
    }
    main->dirty = true;
    collectStories();
}

OoxmlPackage DocxDocument::package()
{
    for (const auto &part : m_parts) {
        if (!part->dirty)
            continue;
        m_package.setPart(part->name, OoxmlPackage::writeXml(part->doc));
        part->dirty = false;
    }
    return m_package;
}

bool DocxDocument::save(const QString &path, QString *error, bool *damaged)
{
    if (m_parts.empty()) {
        if (error)
            *error = QStringLiteral("no document");
        return false;
    }
    return package().save(path, error, damaged);
}

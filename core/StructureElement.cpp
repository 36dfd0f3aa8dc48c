#include "StructureElement.h"
#include "coreLog.h"

#include <QDebug>
#include <QXmlStreamReader>

namespace {

// The structure document nests a few levels; what a damaged one nests
// deeper is never read, and is not built.
constexpr int kReadDepth = 32;
// An element of the program's own has a dozen attributes at most.
constexpr size_t kOwnFormAttributes = 64;
// The XML reader takes no longer element or attribute name.
constexpr qsizetype kLongestName = 4096;

}

StructureElement::StructureElement(std::shared_ptr<const Tree> tree, int index)
    : m_tree(index < 0 ? nullptr : std::move(tree)), m_index(index)
{
}

void StructureElement::link(Tree &tree, int index)
{
    const int parent = tree[size_t(index)].parent;
    if (parent < 0)
        return;
    Node &p = tree[size_t(parent)];
    if (p.lastChild >= 0)
        tree[size_t(p.lastChild)].next = index;
    else
        p.firstChild = index;
    p.lastChild = index;
}

// Reads the form the program writes (StructureDocument::documentText): the
// declaration it writes or none, elements with attributes in either quote,
// the five entities and character references, blanks between elements.
// Anything else, damage included, stops it and the general reader takes the
// text, so what it builds is what that reader builds; it only costs a tenth
// as much (the start reads the whole structure before the window shows).
class StructureElement::OwnFormReader
{
public:
    explicit OwnFormReader(const QString &text) : p(text.constData()), end(text.constData() + text.size()) {}

    // False when the text is not of that form.
    bool read(Tree &tree, qint64 *steps)
    {
        static const QLatin1String declaration("<?xml version=\"1.0\" encoding=\"UTF-8\"?>");
        qint64 count = 2; // the document's start and end
        if (QStringView(p, end).startsWith(declaration))
            p += declaration.size();
        int current = -1;
        int depth = 0;
        bool rootDone = false;
        while (true) {
            const QChar *blankStart = p;
            skipBlanks();
            // Blanks outside the root are no token of the XML reader's.
            if (p != blankStart && depth > 0)
                ++count;
            if (p == end)
                break;
            if (p->unicode() != u'<' || rootDone)
                return false;
            ++p;
            if (p < end && p->unicode() == u'/') {
                ++p;
                if (current < 0 || !readName(tree[size_t(current)].name))
                    return false;
                skipBlanks();
                if (!take(u'>'))
                    return false;
                ++count;
                current = tree[size_t(current)].parent;
                rootDone = --depth == 0;
                continue;
            }
            if (depth >= kReadDepth)
                return false;
            Node node;
            if (!readNewName(&node.name))
                return false;
            bool closed = false;
            while (true) {
                const bool blank = p < end && isBlank(p->unicode());
                skipBlanks();
                if (p == end)
                    return false;
                if (p->unicode() == u'>') {
                    ++p;
                    break;
                }
                if (p->unicode() == u'/') {
                    ++p;
                    if (!take(u'>'))
                        return false;
                    closed = true;
                    break;
                }
                Attribute a;
                if (!blank || !readNewName(&a.name))
                    return false;
                // Checked pair by pair: many are left to the general reader.
                if (node.attributes.size() >= kOwnFormAttributes)
                    return false;
                for (const Attribute &b : node.attributes)
                    if (b.name == a.name)
                        return false;
                skipBlanks();
                if (!take(u'='))
                    return false;
                skipBlanks();
                if (!readValue(&a.value))
                    return false;
                node.attributes.push_back(std::move(a));
            }
            node.parent = current;
            const int index = int(tree.size());
            tree.push_back(std::move(node));
            link(tree, index);
            ++count;
            if (closed) {
                ++count;
                rootDone = depth == 0;
            } else {
                current = index;
                ++depth;
            }
        }
        if (!rootDone)
            return false;
        if (steps)
            *steps += count;
        return true;
    }

private:
    static bool isBlank(char16_t c) { return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r'; }
    static bool isNameStart(char16_t c) { return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || c == u'_'; }
    static bool isNameChar(char16_t c)
    {
        return isNameStart(c) || (c >= u'0' && c <= u'9') || c == u'-' || c == u'.';
    }

    void skipBlanks()
    {
        while (p < end && isBlank(p->unicode()))
            ++p;
    }
    bool take(char16_t c)
    {
        if (p == end || p->unicode() != c)
            return false;
        ++p;
        return true;
    }

    // A name of letters, digits, "_", "-" and "." (other names go to the
    // general reader, and so do names longer than it takes), kept once: the
    // same few names come thousands of times.
    bool readNewName(QString *name)
    {
        const QChar *start = p;
        if (p == end || !isNameStart(p->unicode()))
            return false;
        while (p < end && isNameChar(p->unicode()))
            ++p;
        if (p - start > kLongestName)
            return false;
        const QStringView read(start, p);
        for (const QString &known : names)
            if (known == read) {
                *name = known;
                return true;
            }
        *name = read.toString();
        if (names.size() < 64)
            names.push_back(*name);
        return true;
    }
    // The name of an end tag: the open element's.
    bool readName(const QString &open)
    {
        const QChar *start = p;
        while (p < end && isNameChar(p->unicode()))
            ++p;
        return QStringView(start, p) == open;
    }

    // A quoted value with its references resolved. Literal tabs and line
    // ends (which a reader turns into blanks), other control characters and
    // characters XML does not allow go to the general reader.
    bool readValue(QString *value)
    {
        if (p == end || (p->unicode() != u'"' && p->unicode() != u'\''))
            return false;
        const char16_t quote = p->unicode();
        ++p;
        const QChar *start = p;
        bool plain = true;
        while (p < end && p->unicode() != quote) {
            const char16_t c = p->unicode();
            if (c == u'&') {
                plain = false;
                if (!skipReference())
                    return false;
                continue;
            }
            if (c < 0x20 || c == u'<' || c >= 0xFFFE)
                return false;
            if (QChar::isSurrogate(c)) {
                if (!QChar::isHighSurrogate(c) || p + 1 == end || !QChar::isLowSurrogate(p[1].unicode()))
                    return false;
                ++p;
            }
            ++p;
        }
        if (p == end)
            return false;
        const QStringView raw(start, p);
        ++p; // the closing quote
        if (plain) {
            *value = raw.toString();
            return true;
        }
        value->reserve(raw.size());
        for (qsizetype i = 0; i < raw.size();) {
            if (raw[i] != u'&') {
                value->append(raw[i++]);
                continue;
            }
            const qsizetype semicolon = raw.indexOf(u';', i);
            appendCodePoint(value, referenced(raw.mid(i + 1, semicolon - i - 1)));
            i = semicolon + 1;
        }
        return true;
    }

    // Steps over one reference, checking it: one of the five entities or a
    // character reference to a character XML allows.
    bool skipReference()
    {
        const QChar *start = ++p;
        while (p < end && p->unicode() != u';' && p - start < 12)
            ++p;
        if (p == end || p->unicode() != u';')
            return false;
        const char32_t c = referenced(QStringView(start, p));
        ++p;
        return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) || (c >= 0xE000 && c <= 0xFFFD)
            || (c >= 0x10000 && c <= 0x10FFFF);
    }
    // The character a reference stands for: one of the five entities ("lt"),
    // "#123" or "#x7B"; 0 for anything else.
    static char32_t referenced(QStringView name)
    {
        if (name == u"lt")
            return u'<';
        if (name == u"gt")
            return u'>';
        if (name == u"amp")
            return u'&';
        if (name == u"quot")
            return u'"';
        if (name == u"apos")
            return u'\'';
        if (name.size() < 2 || name[0] != u'#')
            return 0;
        const bool hex = name[1] == u'x';
        const QStringView digits = name.mid(hex ? 2 : 1);
        if (digits.isEmpty() || digits.size() > 8)
            return 0;
        char32_t c = 0;
        for (QChar d : digits) {
            const char16_t u = d.unicode();
            int v = -1;
            if (u >= u'0' && u <= u'9')
                v = u - u'0';
            else if (hex && u >= u'a' && u <= u'f')
                v = u - u'a' + 10;
            else if (hex && u >= u'A' && u <= u'F')
                v = u - u'A' + 10;
            if (v < 0)
                return 0;
            c = c * (hex ? 16 : 10) + char32_t(v);
        }
        return c;
    }
    static void appendCodePoint(QString *value, char32_t c)
    {
        if (c > 0xFFFF) {
            value->append(QChar::highSurrogate(c));
            value->append(QChar::lowSurrogate(c));
        } else {
            value->append(QChar(char16_t(c)));
        }
    }

    const QChar *p;
    const QChar *end;
    std::vector<QString> names;
};

StructureElement StructureElement::parse(const QString &text, bool *wellFormed, qint64 *steps)
{
    auto tree = std::make_shared<Tree>();
    if (OwnFormReader(text).read(*tree, steps)) {
        if (wellFormed)
            *wellFormed = true;
        return StructureElement(std::move(tree), 0);
    }
    return parseWithXmlReader(text, wellFormed, steps);
}

bool StructureElement::isOwnForm(const QString &text)
{
    Tree tree;
    return OwnFormReader(text).read(tree, nullptr);
}

// Linear in the text whatever its damage: the DOM parser took time far
// beyond proportion over thousands of unclosed elements.
StructureElement StructureElement::parseWithXmlReader(const QString &text, bool *wellFormed, qint64 *steps)
{
    auto tree = std::make_shared<Tree>();
    QXmlStreamReader reader(text);
    reader.setNamespaceProcessing(false);
    int current = -1; // the open element built last; -1 at the document's own level
    int depth = 0;
    int unbuilt = 0; // open elements below the depth read
    qint64 count = 0;
    while (!reader.atEnd()) {
        const QXmlStreamReader::TokenType token = reader.readNext();
        ++count;
        if (token == QXmlStreamReader::StartElement) {
            // A document has one root: a second one is not well-formed.
            if (unbuilt || depth >= kReadDepth || (depth == 0 && !tree->empty())) {
                ++unbuilt;
                continue;
            }
            const int index = int(tree->size());
            Node node;
            node.name = reader.qualifiedName().toString();
            const QXmlStreamAttributes attributes = reader.attributes();
            node.attributes.reserve(size_t(attributes.size()));
            for (const QXmlStreamAttribute &a : attributes)
                node.attributes.push_back({a.qualifiedName().toString(), a.value().toString()});
            node.parent = current;
            tree->push_back(std::move(node));
            link(*tree, index);
            current = index;
            ++depth;
        } else if (token == QXmlStreamReader::EndElement) {
            if (unbuilt) {
                --unbuilt;
                continue;
            }
            current = (*tree)[size_t(current)].parent;
            --depth;
        }
    }
    if (reader.hasError())
        qCDebug(lcCore) << "Structure document not well-formed:" << reader.errorString() << reader.lineNumber()
                        << reader.columnNumber();
    if (wellFormed)
        *wellFormed = !reader.hasError();
    if (steps)
        *steps += count;
    const int root = tree->empty() ? -1 : 0;
    return StructureElement(std::move(tree), root);
}

QString StructureElement::tagName() const
{
    return m_tree ? node().name : QString();
}

const StructureElement::Attribute *StructureElement::find(QAnyStringView name) const
{
    if (!m_tree)
        return nullptr;
    for (const Attribute &a : node().attributes)
        if (QAnyStringView::equal(a.name, name))
            return &a;
    return nullptr;
}

bool StructureElement::hasAttribute(QAnyStringView name) const
{
    return find(name) != nullptr;
}

QString StructureElement::attribute(QAnyStringView name, const QString &defaultValue) const
{
    const Attribute *a = find(name);
    return a ? a->value : defaultValue;
}

QList<std::pair<QString, QString>> StructureElement::attributes() const
{
    QList<std::pair<QString, QString>> all;
    if (m_tree)
        for (const Attribute &a : node().attributes)
            all.append({a.name, a.value});
    return all;
}

StructureElement StructureElement::firstChildElement(QAnyStringView tagName) const
{
    if (!m_tree)
        return {};
    int i = node().firstChild;
    while (i >= 0 && !tagName.isEmpty() && !QAnyStringView::equal((*m_tree)[size_t(i)].name, tagName))
        i = (*m_tree)[size_t(i)].next;
    return StructureElement(m_tree, i);
}

StructureElement StructureElement::nextSiblingElement() const
{
    return m_tree ? StructureElement(m_tree, node().next) : StructureElement();
}

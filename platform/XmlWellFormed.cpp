/*
 * Finds the first way a part's bytes fail to be well-formed XML and returns it as a message, empty
 * when none is found. fault runs three checks in order: bytesFault scans the raw bytes,
 * OoxmlPackage::parseXml parses them, and treeFault checks the parsed document's top level.
 * bytesFault is a state machine over text, comments, processing instructions, CDATA and a document
 * type, and hands each tag to readTag. A Scopes value shared across the whole scan keeps the
 * namespace prefixes declared by the elements still open. Messages from the byte scan carry the
 * line the fault lies on.
 */
#include "XmlWellFormed.h"

#include "OoxmlPackage.h"

#include <QStringDecoder>

#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

namespace {

// This lies above every code point, since they stop at 0x10FFFF, so it can never be taken for a
// decoded character.
const uint notUtf8 = 0xFFFFFFFFu;

bool xmlChar(uint c)
{
    // Tab, LF, CR and the ranges XML 1.0 allows. Other controls, surrogates, U+FFFE and U+FFFF are
    // excluded.
    return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) || (c >= 0xE000 && c <= 0xFFFD)
        || (c >= 0x10000 && c <= 0x10FFFF);
}

QString onLine(const char *begin, const char *at, const QString &what)
{
    const qsizetype line = std::count(begin, at, '\n') + 1;
    return QStringLiteral("%1 (line %2)").arg(what, QString::number(line));
}

QString codePoint(uint c)
{
    // At least four hex digits in upper case: 0x1 gives "U+0001", 0x1F600 gives "U+1F600".
    return QStringLiteral("U+") + QString::number(c, 16).rightJustified(4, QLatin1Char('0')).toUpper();
}

// The character of two to four bytes at p: its code point and length, or
// notUtf8 (a stray or overlong byte, a surrogate, past U+10FFFF, cut short).
uint decode(const uchar *p, const uchar *end, int *length)
{
    *length = 1;
    const uint lead = p[0];
    int n = 0;
    uint c = 0, least = 0;
    // Lead bytes C0 and C1 could only begin an overlong two-byte form, and F5 and up only values
    // past U+10FFFF. These fail at the else, along with stray continuation bytes.
    if (lead >= 0xC2 && lead < 0xE0) {
        n = 2, c = lead & 0x1F, least = 0x80;
    } else if (lead >= 0xE0 && lead < 0xF0) {
        n = 3, c = lead & 0x0F, least = 0x800;
    } else if (lead >= 0xF0 && lead < 0xF5) {
        n = 4, c = lead & 0x07, least = 0x10000;
    } else {
        return notUtf8;
    }
    if (end - p < n)
        return notUtf8;
    for (int i = 1; i < n; ++i) {
        if ((p[i] & 0xC0) != 0x80)
            return notUtf8;
        c = c << 6 | (p[i] & 0x3F);
    }
    *length = n;
    // least rejects overlong forms: E0 80 80 decodes to 0, below 0x800. ED A0 80 decodes to
    // 0xD800, a surrogate.
    return c < least || (c >= 0xD800 && c <= 0xDFFF) || c > 0x10FFFF ? notUtf8 : c;
}

bool startsWith(const char *p, const char *end, const char *text)
{
    const size_t n = std::strlen(text);
    // Compares only when enough bytes remain, so it never reads past end.
    return size_t(end - p) >= n && std::memcmp(p, text, n) == 0;
}

// The reference at p (an "&"): where it ends, after its ";"; null, with
// why, when it is none XML allows. Without a document type only the five
// predefined entities exist.
const char *reference(const char *p, const char *end, bool entitiesDeclared, QString *why)
{
    // The ";" is sought in the next 40 bytes only, so a longer reference is reported as an "&"
    // that begins none.
    const char *semicolon = static_cast<const char *>(std::memchr(p, ';', size_t(qMin<qsizetype>(end - p, 40))));
    if (!semicolon) {
        *why = QStringLiteral("an \"&\" that begins no reference");
        return nullptr;
    }
    const char *name = p + 1;
    const size_t length = size_t(semicolon - name);
    if (length > 0 && name[0] == '#') {
        // Only a lowercase "x" marks hex, so "&#X41;" fails as no number.
        const bool hex = length > 1 && name[1] == 'x';
        const char *digit = name + (hex ? 2 : 1);
        uint value = 0;
        // "&#;" and "&#x;" hold no digits and fail.
        bool number = digit < semicolon;
        for (; digit < semicolon && number; ++digit) {
            const char d = *digit;
            const int v = d >= '0' && d <= '9' ? d - '0'
                        : hex && d >= 'a' && d <= 'f' ? d - 'a' + 10
                        : hex && d >= 'A' && d <= 'F' ? d - 'A' + 10
                                                      : -1;
            number = v >= 0;
            // Once above 0x10FFFF the value stops growing, so a long run of digits cannot wrap
            // into an allowed character. xmlChar then rejects it.
            value = value > 0x10FFFF ? value : value * (hex ? 16 : 10) + uint(qMax(v, 0));
        }
        if (!number) {
            *why = QStringLiteral("a character reference that is no number");
            return nullptr;
        }
        // "&#x1F600;" passes, while "&#0;" and "&#xFFFE;" fail.
        if (!xmlChar(value)) {
            *why = QStringLiteral("a reference to the character %1, which XML cannot hold").arg(codePoint(value));
            return nullptr;
        }
        return semicolon + 1;
    }
    // Names must match exactly, so "&AMP;" is none of them.
    for (const char *predefined : {"amp", "lt", "gt", "quot", "apos"})
        if (length == std::strlen(predefined) && std::memcmp(name, predefined, length) == 0)
            return semicolon + 1;
    // Once a document type was seen, any non-empty name passes, its declaration unchecked. "&;"
    // always fails.
    if (entitiesDeclared && length > 0)
        return semicolon + 1;
    *why = QStringLiteral("a reference to the entity %1, which is declared nowhere")
               .arg(QString::fromUtf8(name, qsizetype(length)));
    return nullptr;
}

bool space(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// Where the first character of [from, to) lies that is no UTF-8 or that
// XML cannot hold; null when there is none (why says which).
const char *badCharacter(const char *from, const char *to, QString *why)
{
    // The main scan's character rules, applied to a tag's bytes, which readTag passes over without
    // that scan. Printable ASCII, the common case, is passed first.
    for (const char *p = from; p < to;) {
        const uchar b = uchar(*p);
        if (b >= 0x20 && b < 0x80) {
            ++p;
            continue;
        }
        if (b < 0x80) {
            if (b != '\t' && b != '\n' && b != '\r') {
                *why = QStringLiteral("the character %1, which XML cannot hold").arg(codePoint(b));
                return p;
            }
            ++p;
            continue;
        }
        int length = 1;
        const uint c = decode(reinterpret_cast<const uchar *>(p), reinterpret_cast<const uchar *>(to), &length);
        if (c == notUtf8) {
            *why = QStringLiteral("bytes that are no UTF-8");
            return p;
        }
        if (!xmlChar(c)) {
            *why = QStringLiteral("the character %1, which XML cannot hold").arg(codePoint(c));
            return p;
        }
        p += length;
    }
    return nullptr;
}

// The namespace prefixes declared by the elements open, each element's
// own dropped when it closes.
struct Scopes
{
    struct Name
    {
        // A name is a span of the input buffer, not a copy, valid only while that buffer lives.
        const char *at;
        size_t length;
        // Bytewise order with a prefix before its extensions ("ab" before "abc"). It serves only
        // to sort attributes.
        bool operator<(const Name &o) const
        {
            const int c = std::memcmp(at, o.at, qMin(length, o.length));
            return c < 0 || (c == 0 && length < o.length);
        }
        bool operator==(const Name &o) const { return length == o.length && std::memcmp(at, o.at, length) == 0; }
    };
    // The declared prefixes as a stack, innermost last.
    std::vector<Name> declared;
    // For each open element, the size of declared before its own declarations.
    std::vector<size_t> marks;
    std::vector<Name> attributes; // of the tag being read
    Name known{nullptr, 0};       // the prefix found last: a part uses the same few throughout

    void dropTo(size_t size)
    {
        // known is cleared only when prefixes were dropped, since it may be one of them.
        if (declared.size() != size) {
            declared.resize(size);
            known = {nullptr, 0};
        }
    }
    // Whether the prefix of a name is declared (a name without one needs none).
    bool prefixed(const char *name, size_t length, Name *prefix)
    {
        const char *colon = static_cast<const char *>(std::memchr(name, ':', length));
        if (!colon)
            return true;
        *prefix = {name, size_t(colon - name)};
        if (known.at && known == *prefix)
            return true;
        // The "xml" prefix is bound by XML itself and needs no declaration.
        if (prefix->length == 3 && std::memcmp(name, "xml", 3) == 0)
            return true;
        // Searched innermost first, and a hit is remembered in known.
        for (auto it = declared.rbegin(); it != declared.rend(); ++it)
            if (*it == *prefix) {
                known = *prefix;
                return true;
            }
        return false;
    }
};

bool declaration(const Scopes::Name &attribute)
{
    // Only "xmlns:" with a name after it declares a prefix. A plain xmlns is not tracked, as
    // unprefixed names need no declaration.
    return attribute.length > 6 && std::memcmp(attribute.at, "xmlns:", 6) == 0;
}

// The start or end tag at p (a "<"): where it ends, after its ">"; null,
// with why, where it is not well-formed as far as pugixml does not check
// it: its characters, its attribute values (quoted, no "<", references
// XML allows), each attribute once, every prefix declared.
const char *readTag(const char *p, const char *end, Scopes &scopes, bool entitiesDeclared, QString *why)
{
    const char *const start = p;
    // A tag opening "</" is an end tag. The name runs to whitespace, ">" or "/".
    const bool closing = end - p > 1 && p[1] == '/';
    const char *q = p + (closing ? 2 : 1);
    const char *name = q;
    while (q < end && !space(*q) && *q != '>' && *q != '/')
        ++q;
    const size_t nameLength = size_t(q - name);
    if (nameLength == 0) {
        *why = QStringLiteral("a \"<\" that begins no tag");
        return nullptr;
    }
    // The stack size before this tag. It is restored when the element ends, or at once for an
    // empty element.
    const size_t before = scopes.declared.size();
    bool empty = false;
    scopes.attributes.clear();
    if (closing) {
        while (q < end && space(*q))
            ++q;
        // Only whitespace may follow an end tag's name: "</a >" passes, "</a b>" fails.
        if (q == end || *q != '>') {
            *why = QStringLiteral("an end tag that does not end");
            return nullptr;
        }
        ++q;
    } else {
        for (;;) {
            const char *gap = q;
            while (q < end && space(*q))
                ++q;
            if (q == end) {
                *why = QStringLiteral("the part ends inside a tag");
                return nullptr;
            }
            if (*q == '>') {
                ++q;
                break;
            }
            if (*q == '/') {
                if (end - q < 2 || q[1] != '>') {
                    *why = QStringLiteral("a \"/\" inside a tag");
                    return nullptr;
                }
                q += 2;
                empty = true;
                break;
            }
            // No whitespace was passed, so this attribute follows the last value directly: <a
            // b="1"c="2"> fails.
            if (q == gap) {
                *why = QStringLiteral("attributes with no space between them");
                return nullptr;
            }
            const char *attribute = q;
            while (q < end && !space(*q) && *q != '=' && *q != '>' && *q != '/')
                ++q;
            const Scopes::Name a{attribute, size_t(q - attribute)};
            while (q < end && space(*q))
                ++q;
            // This also catches a bare name such as <a b>.
            if (a.length == 0 || q == end || *q != '=') {
                *why = QStringLiteral("an attribute without a value");
                return nullptr;
            }
            ++q;
            while (q < end && space(*q))
                ++q;
            if (q == end || (*q != '"' && *q != '\'')) {
                *why = QStringLiteral("an attribute value without quotes");
                return nullptr;
            }
            const char quote = *q++;
            const char *value = q;
            // The value ends at the first matching quote, so "'" may stand inside a double-quoted
            // value.
            while (q < end && *q != quote) {
                if (*q == '<') {
                    *why = QStringLiteral("a \"<\" in an attribute value");
                    return nullptr;
                }
                if (*q == '&') {
                    q = reference(q, end, entitiesDeclared, why);
                    if (!q)
                        return nullptr;
                    continue;
                }
                ++q;
            }
            if (q == end) {
                *why = QStringLiteral("the part ends inside an attribute value");
                return nullptr;
            }
            // A prefix is pushed as soon as it is declared. It therefore covers the element's own
            // name and each attribute of the tag, whatever their order, since those are checked
            // after the loop.
            if (declaration(a)) {
                // xmlns:p="" would undeclare p, and is reported.
                if (q == value) {
                    *why = QStringLiteral("the namespace prefix %1 declared empty")
                               .arg(QString::fromUtf8(a.at + 6, qsizetype(a.length - 6)));
                    return nullptr;
                }
                scopes.declared.push_back({a.at + 6, a.length - 6});
                scopes.known = {nullptr, 0}; // declared again, it may be another namespace
            }
            ++q;
            scopes.attributes.push_back(a);
        }
    }
    // All of the tag's characters are checked in one pass, after its syntax.
    if (badCharacter(start, q, why))
        return nullptr;
    if (closing) {
        if (scopes.marks.empty()) {
            *why = QStringLiteral("an end tag of no element");
            return nullptr;
        }
        // The prefixes go back to the open element's mark. The end tag's name is not compared with
        // the start tag's here.
        scopes.dropTo(scopes.marks.back());
        scopes.marks.pop_back();
        return q;
    }
    Scopes::Name prefix{nullptr, 0};
    const auto undeclared = [&]() {
        *why = QStringLiteral("the namespace prefix %1 is declared nowhere")
                   .arg(QString::fromUtf8(prefix.at, qsizetype(prefix.length)));
        return nullptr;
    };
    // The element's own prefix is checked first, then each attribute's. xmlns: attributes are
    // declarations and need none.
    if (!scopes.prefixed(name, nameLength, &prefix))
        return undeclared();
    for (const Scopes::Name &a : scopes.attributes)
        if (!declaration(a) && !scopes.prefixed(a.at, a.length, &prefix))
            return undeclared();
    // Each attribute once: pairs where there are few, sorted where many.
    std::vector<Scopes::Name> &all = scopes.attributes;
    const Scopes::Name *twice = nullptr;
    // Names compare by their full bytes, prefix included, so p:a and q:a differ. Sorting reorders
    // attributes, which the next tag clears anyway.
    if (all.size() <= 8) {
        for (size_t i = 0; i < all.size() && !twice; ++i)
            for (size_t j = i + 1; j < all.size() && !twice; ++j)
                if (all[i] == all[j])
                    twice = &all[i];
    } else {
        std::sort(all.begin(), all.end());
        const auto same = std::adjacent_find(all.begin(), all.end());
        twice = same == all.end() ? nullptr : &*same;
    }
    if (twice) {
        *why = QStringLiteral("the attribute %1 given twice in %2")
                   .arg(QString::fromUtf8(twice->at, qsizetype(twice->length)),
                        QString::fromUtf8(name, qsizetype(nameLength)));
        return nullptr;
    }
    // An empty element's declarations go at once. An open element leaves a mark for its end tag.
    if (empty)
        scopes.dropTo(before);
    else
        scopes.marks.push_back(before);
    return q;
}

bool blank(const char *text)
{
    // An empty string counts as blank too.
    for (; *text; ++text)
        if (*text != ' ' && *text != '\t' && *text != '\n' && *text != '\r')
            return false;
    return true;
}

} // namespace

QString XmlWellFormed::bytesFault(const QByteArray &input)
{
    // UTF-16 is read as the UTF-8 it means, once it proves UTF-16.
    QByteArray converted;
    const QByteArray *data = &input;
    // A UTF-16 byte order mark picks the byte order: FE FF big-endian, FF FE little-endian.
    const bool bigEndian = input.startsWith("\xFE\xFF");
    if (bigEndian || input.startsWith("\xFF\xFE")) {
        QStringDecoder decoder(bigEndian ? QStringConverter::Utf16BE : QStringConverter::Utf16LE);
        const QString text = decoder(input);
        // Any decoding error fails the part before the scan.
        if (decoder.hasError())
            return QStringLiteral("bytes that are no UTF-16");
        converted = text.toUtf8();
        data = &converted;
    }
    const char *const begin = data->constData();
    const char *const end = begin + data->size();
    const char *p = begin;
    // A UTF-8 byte order mark is passed over.
    if (startsWith(p, end, "\xEF\xBB\xBF"))
        p += 3;
    enum State { Text, Comment, Instruction, Cdata, DocumentType } state = Text;
    Scopes scopes;
    // quote and brackets hold the document type's open quote and the depth of its square brackets.
    char quote = 0;
    int brackets = 0;
    // Set when a document type begins and never cleared, so from then on references to any entity
    // name pass.
    bool entitiesDeclared = false;
    QString why;
    // The bytes each state looks at (beyond those of 0x80 and up, and the
    // controls): the rest are passed over in a tight loop.
    static const auto tables = [] {
        // Indexed by State, so the tables follow the enum's order. Each state looks at controls
        // and bytes from 0x80 up so they all get checked. Tab, LF and CR are cleared afterwards,
        // as they are always allowed.
        std::array<std::array<bool, 256>, 5> t{};
        for (auto &state : t)
            for (int b = 0; b < 256; ++b)
                state[size_t(b)] = b < 0x20 || b >= 0x80;
        for (const char c : {'<', '&', '>'})
            t[Text][uchar(c)] = true;
        t[Comment][uchar('-')] = true;
        t[Instruction][uchar('?')] = true;
        t[Cdata][uchar(']')] = true;
        for (const char c : {'"', '\'', '[', ']', '>'})
            t[DocumentType][uchar(c)] = true;
        for (auto &state : t)
            for (const char c : {'\t', '\n', '\r'})
                state[uchar(c)] = false;
        return t;
    }();
    while (p < end) {
        const std::array<bool, 256> &looked = tables[state];
        // Bytes the current state does not look at need no check.
        while (p < end && !looked[uchar(*p)])
            ++p;
        if (p == end)
            break;
        const uchar b = uchar(*p);
        // Non-ASCII bytes are decoded in every state, comments and CDATA included.
        if (b >= 0x80) {
            int length = 1;
            const uint c = decode(reinterpret_cast<const uchar *>(p), reinterpret_cast<const uchar *>(end), &length);
            if (c == notUtf8)
                return onLine(begin, p, QStringLiteral("bytes that are no UTF-8"));
            if (!xmlChar(c))
                return onLine(begin, p, QStringLiteral("the character %1, which XML cannot hold").arg(codePoint(c)));
            p += length;
            continue;
        }
        if (b < 0x20 && b != '\t' && b != '\n' && b != '\r')
            return onLine(begin, p, QStringLiteral("the character %1, which XML cannot hold").arg(codePoint(b)));
        switch (state) {
        case Text:
            if (b == '<') {
                // Comment and CDATA openings are tested before the general "<!", which is taken as
                // a document type.
                if (startsWith(p, end, "<!--")) {
                    state = Comment;
                    p += 4;
                    continue;
                }
                if (startsWith(p, end, "<![CDATA[")) {
                    state = Cdata;
                    p += 9;
                    continue;
                }
                if (startsWith(p, end, "<?")) {
                    state = Instruction;
                    p += 2;
                    continue;
                }
                if (startsWith(p, end, "<!")) {
                    state = DocumentType;
                    entitiesDeclared = true;
                    p += 2;
                    continue;
                }
                const char *next = readTag(p, end, scopes, entitiesDeclared, &why);
                if (!next)
                    return onLine(begin, p, why);
                p = next;
                continue;
            } else if (b == '&') {
                const char *next = reference(p, end, entitiesDeclared, &why);
                if (!next)
                    return onLine(begin, p, why);
                p = next;
                continue;
            } else if (b == '>' && p - begin >= 2 && p[-1] == ']' && p[-2] == ']') {
                return onLine(begin, p, QStringLiteral("\"]]>\" in text"));
            }
            break;
        case Comment:
            // "--" must close the comment, so "<!-- a -- b -->" and a comment ending "--->" both
            // fail.
            if (b == '-' && startsWith(p, end, "--")) {
                if (!startsWith(p, end, "-->"))
                    return onLine(begin, p, QStringLiteral("\"--\" inside a comment"));
                state = Text;
                p += 3;
                continue;
            }
            break;
        case Instruction:
            // An instruction, the XML declaration included, ends at the first "?>". Its content is
            // not checked further.
            if (b == '?' && startsWith(p, end, "?>")) {
                state = Text;
                p += 2;
                continue;
            }
            break;
        case Cdata:
            if (b == ']' && startsWith(p, end, "]]>")) {
                state = Text;
                p += 3;
                continue;
            }
            break;
        case DocumentType:
            // Inside a quote only its closing quote matters, and brackets count the internal
            // subset. In <!DOCTYPE a [<!ENTITY e 'x>'>]> the quoted ">" and the entity's ">" pass,
            // and only the last ">" ends the type.
            if (quote) {
                if (b == uchar(quote))
                    quote = 0;
            } else if (b == '"' || b == '\'') {
                quote = char(b);
            } else if (b == '[') {
                ++brackets;
            } else if (b == ']') {
                --brackets;
            } else if (b == '>' && brackets <= 0) {
                state = Text;
            }
            break;
        }
        // Each byte handled without its own continue is passed here.
        ++p;
    }
    // A comment, instruction, CDATA section or document type left open is reported on the last
    // line.
    if (state != Text)
        return onLine(begin, end, QStringLiteral("the part ends inside its markup"));
    return QString();
}

QString XmlWellFormed::treeFault(const pugi::xml_document &doc)
{
    // Only the top level is checked: elements are counted, and text or CDATA is allowed there only
    // as whitespace.
    int roots = 0;
    for (pugi::xml_node n : doc.children()) {
        if (n.type() == pugi::node_element)
            ++roots;
        else if ((n.type() == pugi::node_pcdata || n.type() == pugi::node_cdata) && !blank(n.value()))
            return QStringLiteral("text outside the root element");
    }
    if (roots != 1)
        return roots == 0 ? QStringLiteral("no element") : QStringLiteral("more than one root element");
    return QString();
}

QString XmlWellFormed::fault(const QByteArray &data)
{
    // Byte faults come first, with their line. Only then is the part parsed, and, if that
    // succeeds, its tree checked.
    QString why = bytesFault(data);
    if (!why.isEmpty())
        return why;
    pugi::xml_document doc;
    if (!OoxmlPackage::parseXml(data, doc, &why))
        return why;
    return treeFault(doc);
}

/*
 * Reads and extends the workbook's styles part. The cell formats (cellXfs) and fonts are read into
 * vectors on construction, and read again whenever a new part is parsed into the document. A style
 * is an index into the cell formats, and font turns it into a name, size, bold and italic. New
 * styles are twins: copies of an existing format appended to cellXfs with its count raised, then
 * set to wrap or to show a number of decimals. Twins are remembered per source style, and per
 * decimal count, so asking again reuses the same format.
 */
#include "XlsxStyles.h"

#include "OoxmlPackage.h"
#include "XlsxXml.h"

#include <cstring>

namespace {

// Element children of parent whose name, as xlsxLocalName gives it, equals local, in document
// order; a null parent yields an empty list.
std::vector<pugi::xml_node> elements(pugi::xml_node parent, const char *local)
{
    std::vector<pugi::xml_node> out;
    for (pugi::xml_node child : parent.children())
        if (child.type() == pugi::node_element && std::strcmp(xlsxLocalName(child), local) == 0)
            out.push_back(child);
    return out;
}

// A switch such as <b/> is on unless its val says otherwise.
bool isOn(pugi::xml_node node)
{
    // A missing node is off; a node without val is on, and val="0" or "false" turns it off.
    return node && node.attribute("val").as_bool(true);
}

// Overwrites the attribute when present, else appends it after the node's other attributes.
void setAttribute(pugi::xml_node node, const char *name, int value)
{
    pugi::xml_attribute a = node.attribute(name);
    if (!a)
        a = node.append_attribute(name);
    a = value;
}

}

XlsxStyles::XlsxStyles(pugi::xml_document &doc, bool mayMake) : m_doc(doc), m_mayMake(mayMake)
{
    read();
}

// The vectors hold nodes of the current tree, so this must run again after m_doc is replaced; with
// an empty document m_root is null and both lists are empty.
void XlsxStyles::read()
{
    m_root = m_doc.document_element();
    m_formats = xlsxChild(m_root, "cellXfs");
    m_xfs = elements(m_formats, "xf");
    m_fonts = elements(xlsxChild(m_root, "fonts"), "font");
}

QByteArray XlsxStyles::emptyPart()
{
    return QByteArrayLiteral(
        "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
        "<styleSheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">"
        "<fonts count=\"1\"><font><sz val=\"11\"/><name val=\"Calibri\"/></font></fonts>"
        "<fills count=\"2\"><fill><patternFill patternType=\"none\"/></fill><fill><patternFill patternType=\"gray125\"/></fill></fills>"
        "<borders count=\"1\"><border><left/><right/><top/><bottom/><diagonal/></border></borders>"
        "<cellStyleXfs count=\"1\"><xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" borderId=\"0\"/></cellStyleXfs>"
        "<cellXfs count=\"1\"><xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" borderId=\"0\" xfId=\"0\"/></cellXfs>"
        "<cellStyles count=\"1\"><cellStyle name=\"Normal\" xfId=\"0\" builtinId=\"0\"/></cellStyles></styleSheet>");
}

// A negative or too-large style gives a null node, which callers take as having no format.
pugi::xml_node XlsxStyles::format(int style) const
{
    return style >= 0 && style < int(m_xfs.size()) ? m_xfs[size_t(style)] : pugi::xml_node();
}

XlsxStyles::Font XlsxStyles::defaultFont() const
{
    return font(-1);
}

// Style -1, or one without a format, uses fontId 0; a fontId past the list falls back to the first
// font, e.g. fontId 7 with three fonts reads font 0. An empty name or a size outside 0 to 1000
// keeps Font's own value.
XlsxStyles::Font XlsxStyles::font(int style) const
{
    Font out;
    const pugi::xml_node xf = format(style);
    const int id = xf ? xf.attribute("fontId").as_int(0) : 0;
    if (m_fonts.empty())
        return out;
    const pugi::xml_node f = id >= 0 && id < int(m_fonts.size()) ? m_fonts[size_t(id)] : m_fonts[0];
    const QString name = QString::fromUtf8(xlsxChild(f, "name").attribute("val").value());
    if (!name.isEmpty())
        out.name = name;
    const double size = xlsxDouble(xlsxChild(f, "sz").attribute("val"));
    if (size > 0.0 && size < 1000.0)
        out.size = size;
    out.bold = isOn(xlsxChild(f, "b"));
    out.italic = isOn(xlsxChild(f, "i"));
    return out;
}

bool XlsxStyles::wraps(int style) const
{
    return xlsxChild(format(style), "alignment").attribute("wrapText").as_bool();
}

// Without a part, and only when making is allowed, the minimal part is parsed in first. The copy's
// index is the old count: with five formats, twin(2) returns 5 and sets count to 6.
int XlsxStyles::twin(int style)
{
    if (!m_root && m_mayMake) {
        // No styles part: every cell shows the one default format.
        const QByteArray part = emptyPart();
        if (!OoxmlPackage::parseXml(part, m_doc))
            return -1;
        read();
        m_changed = true;
    }
    const pugi::xml_node xf = format(style);
    if (!xf)
        return -1;
    m_xfs.push_back(m_formats.append_copy(xf));
    setAttribute(m_formats, "count", int(m_xfs.size()));
    m_changed = true;
    return int(m_xfs.size()) - 1;
}

// A style that already wraps is returned as is; otherwise the twin made for it earlier, or a new
// one, so each style gets at most one wrapping twin.
int XlsxStyles::wrapping(int style)
{
    if (wraps(style))
        return style;
    const auto known = m_wrapTwins.constFind(style);
    if (known != m_wrapTwins.constEnd())
        return known.value();
    const int made = twin(style);
    if (made < 0)
        return -1;
    // The same look, wrapping; the alignment comes first in a format.
    pugi::xml_node xf = m_xfs[size_t(made)];
    pugi::xml_node alignment = xlsxChild(xf, "alignment");
    if (!alignment)
        alignment = xf.prepend_child((xlsxPrefix(xf) + "alignment").c_str());
    setAttribute(alignment, "wrapText", 1);
    // Without applyAlignment the twin's wrapText might not be applied by a reader.
    setAttribute(xf, "applyAlignment", 1);
    m_wrapTwins.insert(style, made);
    return made;
}

// An existing format with exactly this code is reused; otherwise the new id is one past the
// highest seen, at least 164, e.g. ids 164 and 170 give 171.
int XlsxStyles::customFormat(const QString &code)
{
    pugi::xml_node numFmts = xlsxChild(m_root, "numFmts");
    if (!numFmts)
        numFmts = m_root.prepend_child((xlsxPrefix(m_root) + "numFmts").c_str());
    // Custom formats are numbered from 164 on.
    int next = 164;
    const std::vector<pugi::xml_node> known = elements(numFmts, "numFmt");
    for (pugi::xml_node f : known) {
        const int id = f.attribute("numFmtId").as_int();
        if (QString::fromUtf8(f.attribute("formatCode").value()) == code)
            return id;
        next = qMax(next, id + 1);
    }
    pugi::xml_node f = numFmts.append_child((xlsxPrefix(numFmts) + "numFmt").c_str());
    f.append_attribute("numFmtId") = next;
    f.append_attribute("formatCode") = code.toUtf8().constData();
    setAttribute(numFmts, "count", int(known.size()) + 1);
    return next;
}

// Built-in ids other than 0 are not General here, nor is any id missing from numFmts.
bool XlsxStyles::isGeneral(int numFmtId) const
{
    if (numFmtId == 0)
        return true;
    // Some writers give General a number of its own.
    for (pugi::xml_node f : elements(xlsxChild(m_root, "numFmts"), "numFmt"))
        if (f.attribute("numFmtId").as_int(-1) == numFmtId)
            return QString::fromUtf8(f.attribute("formatCode").value())
                       .trimmed()
                       .compare(QLatin1String("General"), Qt::CaseInsensitive)
                   == 0;
    return false;
}

// A format the author gave a non-General number format is kept. Decimals are clamped to 0..30, so
// 3 makes the custom "0.000". If no twin can be made, style is returned unchanged.
int XlsxStyles::withDecimals(int style, int decimals)
{
    const pugi::xml_node xf = format(style);
    if (m_root && !xf)
        return style;
    if (xf && !isGeneral(xf.attribute("numFmtId").as_int(0)))
        return style;
    decimals = qBound(0, decimals, 30);
    const auto known = m_decimalTwins.constFind({style, decimals});
    if (known != m_decimalTwins.constEnd())
        return known.value();
    const int made = twin(style);
    if (made < 0)
        return style;
    // "0" and "0.00" are built in; other counts need a format of their own.
    const int id = decimals == 0   ? 1
                   : decimals == 2 ? 2
                                   : customFormat(QStringLiteral("0.") + QString(decimals, QLatin1Char('0')));
    pugi::xml_node twinXf = m_xfs[size_t(made)];
    setAttribute(twinXf, "numFmtId", id);
    setAttribute(twinXf, "applyNumberFormat", 1);
    m_decimalTwins.insert({style, decimals}, made);
    return made;
}

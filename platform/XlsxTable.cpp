/*
 * Reads a table part's name, first header cell and column elements, renames those columns after
 * header texts, and rewrites structured references in formulas. The constructor collects the
 * tableColumn nodes in m_columns. follow and editFormulas then change those nodes in place, inside
 * the caller's document. follow reports each changed name in a Renames map, and renameColumns
 * takes such maps, one per table, to rewrite formula text. Its helpers walk bracket groups, where
 * a ' escapes the next character.
 */
#include "XlsxTable.h"

#include "XlsxSheet.h"
#include "XlsxXml.h"

#include <QSet>

#include <cstring>

namespace {

// The characters taken as part of a table name standing just before a "[": letters, digits, "_",
// "." and "\".
bool isNameChar(QChar c)
{
    return c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('.') || c == QLatin1Char('\\');
}

// A column name as a structured reference writes it: ' before [ ] # ' @.
QString escaped(const QString &name)
{
    // Each [ ] # ' @ gets a ' before it, so "a#b" becomes "a'#b".
    QString out;
    for (QChar c : name) {
        if (c == QLatin1Char('[') || c == QLatin1Char(']') || c == QLatin1Char('#') || c == QLatin1Char('\'')
            || c == QLatin1Char('@'))
            out += QLatin1Char('\'');
        out += c;
    }
    return out;
}

// Drops each ' and keeps the character after it: "'#x" gives "#x" and "a''b" gives "a'b". A ' at
// the very end stays.
QString unescaped(QStringView text)
{
    QString out;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text.at(i) == QLatin1Char('\'') && i + 1 < text.size())
            ++i;
        out += text.at(i);
    }
    return out;
}

// Whether a column name must stand in brackets of its own in a reference.
bool needsBrackets(const QString &name)
{
    // Any character but a letter, digit or "_" needs brackets: "Unit Price" does, "Qty" does not.
    // An empty name needs them too.
    for (QChar c : name)
        if (!c.isLetterOrNumber() && c != QLatin1Char('_'))
            return true;
    return name.isEmpty();
}

// The index of the bracket closing the one at open, or -1.
qsizetype closing(const QString &f, qsizetype open)
{
    // Depth counts from the bracket at open, so that bracket makes it 1 and the "]" that brings it
    // back to 0 closes it. An escaped bracket counts for nothing.
    int depth = 0;
    for (qsizetype i = open; i < f.size(); ++i) {
        const QChar c = f.at(i);
        if (c == QLatin1Char('\'')) {
            ++i; // escapes the next character
        } else if (c == QLatin1Char('[')) {
            ++depth;
        } else if (c == QLatin1Char(']') && --depth == 0) {
            return i;
        }
    }
    return -1;
}

// Whether text holds a bracket group of its own (a bracket not escaped).
bool holdsGroup(const QString &text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text.at(i) == QLatin1Char('\''))
            ++i;
        else if (text.at(i) == QLatin1Char('['))
            return true;
    }
    return false;
}

// The new name of the column a specifier names ("Name", "'#x"), or a null
// string when it is not renamed. A special item ("#Data", "#This Row")
// starts with a # not escaped and names no column.
QString renamedTo(QStringView specifier, const XlsxTable::Renames &renames)
{
    // An escaped "#" begins with "'", so "'#x" is looked up as the column "#x".
    if (specifier.startsWith(QLatin1Char('#')))
        return QString();
    // The key is unescaped and lower-cased, the same form follow stores old names in.
    return renames.value(unescaped(specifier).toLower());
}

// One bracket group's inside with the columns renamed.
QString renamedInside(const QString &inside, const XlsxTable::Renames &renames)
{
    if (!holdsGroup(inside)) {
        // A single specifier: "Name" or "@Name".
        const bool at = inside.startsWith(QLatin1Char('@'));
        // The "@" of a this-row reference is kept outside the lookup.
        const QString to = renamedTo(QStringView(inside).mid(at ? 1 : 0), renames);
        if (to.isNull())
            return inside;
        const QString written = escaped(to);
        // With old renamed to "New Name", "@old" becomes "@[New Name]". Renamed to "Qty", "old"
        // stays bare as "Qty".
        return (at ? QStringLiteral("@") : QString())
               + (needsBrackets(to) ? QLatin1Char('[') + written + QLatin1Char(']') : written);
    }
    QString out;
    qsizetype i = 0;
    // Text between groups (commas, spaces) is copied. Each group is renamed or kept as written, so
    // "[#This Row],[old]" becomes "[#This Row],[new]".
    while (i < inside.size()) {
        if (inside.at(i) == QLatin1Char('[')) {
            const qsizetype end = closing(inside, i);
            // An unbalanced group leaves the whole inside unchanged.
            if (end < 0)
                return inside;
            const QString to = renamedTo(QStringView(inside).mid(i + 1, end - i - 1), renames);
            out += to.isNull() ? inside.mid(i, end - i + 1) : QLatin1Char('[') + escaped(to) + QLatin1Char(']');
            i = end + 1;
        } else {
            out += inside.at(i++);
        }
    }
    return out;
}

// A new column name: control characters, which a formula cannot hold,
// as spaces.
QString columnText(const QString &text)
{
    QString out = text;
    // For example "a\nb" becomes "a b".
    for (QChar &c : out)
        if (c.category() == QChar::Other_Control)
            c = QLatin1Char(' ');
    return out;
}

} // namespace

XlsxTable::XlsxTable(pugi::xml_document &doc) : m_doc(doc)
{
    const pugi::xml_node root = m_doc.document_element();
    // Any other root leaves the table invalid and empty.
    if (!root || std::strcmp(xlsxLocalName(root), "table") != 0)
        return;
    m_name = QString::fromUtf8(root.attribute("displayName").value());
    if (m_name.isEmpty())
        m_name = QString::fromUtf8(root.attribute("name").value());
    const QString ref = QString::fromUtf8(root.attribute("ref").value());
    int row = 0, column = 0;
    // Only the range's first cell is read. A ref that does not parse leaves the table invalid.
    if (!XlsxSheet::parseReference(ref.section(QLatin1Char(':'), 0, 0), &row, &column))
        return;
    // An absent headerRowCount counts as 1.
    m_headerRow = root.attribute("headerRowCount").as_int(1) == 0 ? 0 : row;
    m_firstColumn = column;
    m_columnsNode = xlsxChild(root, "tableColumns");
    for (pugi::xml_node c : m_columnsNode.children())
        if (c.type() == pugi::node_element && std::strcmp(xlsxLocalName(c), "tableColumn") == 0)
            m_columns.push_back(c);
    // A table without columns stays invalid.
    m_valid = !m_columns.empty();
}

QString XlsxTable::columnName(int index) const
{
    return index >= 0 && index < columnCount()
               ? XlsxSheet::decodeText(QString::fromUtf8(m_columns[size_t(index)].attribute("name").value()))
               : QString();
}

QStringList XlsxTable::follow(const QStringList &texts, const std::vector<bool> &filled, Renames *renames)
{
    QStringList names;
    QSet<QString> taken; // names compare without case
    // Columns the fill did not change keep their names. These are reserved up front so that no
    // filled column can take them.
    for (int i = 0; i < columnCount(); ++i) {
        names << columnName(i);
        if (!(size_t(i) < filled.size() && filled[size_t(i)]))
            taken.insert(names.back().toLower());
    }
    // Filled columns get names in order, each checked against those reserved and those given
    // before it. Filled texts "Qty" and "qty" give "Qty" and "qty2", since names compare
    // lower-cased. An empty third text gives "Column3", or "Column32" when that is taken.
    for (int i = 0; i < columnCount(); ++i) {
        if (!(size_t(i) < filled.size() && filled[size_t(i)]))
            continue;
        // A filled column past the end of texts gets an empty text, and so a "Column<n>" name.
        const QString text = columnText(texts.value(i));
        const QString base = text.isEmpty() ? QStringLiteral("Column%1").arg(i + 1) : text;
        QString name = base;
        for (int n = 2; taken.contains(name.toLower()); ++n)
            name = base + QString::number(n);
        taken.insert(name.toLower());
        const QString old = names.at(i);
        names[i] = name;
        // A change only in case still counts as a rename. renames must be non-null whenever any
        // name changes.
        if (name == old)
            continue;
        const QByteArray stored = XlsxSheet::encodeText(name).toUtf8();
        if (!m_columns[size_t(i)].attribute("name"))
            m_columns[size_t(i)].append_attribute("name");
        m_columns[size_t(i)].attribute("name").set_value(stored.constData());
        renames->insert(old.toLower(), name);
    }
    return names;
}

bool XlsxTable::editFormulas(const std::function<QString(const QString &)> &edit)
{
    bool changed = false;
    // Only the first calculatedColumnFormula and the first totalsRowFormula of each column reach
    // edit. A formula is written back only when edit changes it, and the result says whether any
    // was.
    for (pugi::xml_node column : m_columns)
        for (const char *local : {"calculatedColumnFormula", "totalsRowFormula"})
            if (pugi::xml_node f = xlsxChild(column, local)) {
                const QString before = QString::fromUtf8(f.text().get());
                const QString after = edit(before);
                if (after != before) {
                    f.text().set(after.toUtf8().constData());
                    changed = true;
                }
            }
    return changed;
}

QString XlsxTable::renameColumns(const QString &f, const QHash<QString, Renames> &tables, const QString &bare)
{
    // Without a "[" there is no structured reference to rename.
    if (tables.isEmpty() || !f.contains(QLatin1Char('[')))
        return f;
    QString out;
    qsizetype i = 0;
    while (i < f.size()) {
        const QChar c = f.at(i);
        // Quoted text is copied whole, so brackets inside "a[b]" or 'Sheet [1]'!A1 are never taken
        // as references. An unclosed quote copies to the end.
        if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
            // A text or a quoted sheet name, its quote doubled inside.
            qsizetype end = i + 1;
            while (end < f.size()) {
                if (f.at(end) == c) {
                    if (end + 1 < f.size() && f.at(end + 1) == c) {
                        end += 2;
                        continue;
                    }
                    break;
                }
                ++end;
            }
            out += f.mid(i, end - i + 1);
            i = end + 1;
            continue;
        }
        if (c != QLatin1Char('[')) {
            out += c;
            ++i;
            continue;
        }
        // An unbalanced "[" copies the rest of the formula unchanged.
        const qsizetype end = closing(f, i);
        if (end < 0) {
            out += f.mid(i);
            break;
        }
        // The table name is the run of name characters just written before the "[". An empty run
        // means the formula's own table, bare.
        qsizetype start = out.size();
        while (start > 0 && isNameChar(out.at(start - 1)))
            --start;
        const QString before = out.mid(start);
        const auto table = tables.constFind(before.isEmpty() ? bare.toLower() : before.toLower());
        const QString inside = f.mid(i + 1, end - i - 1);
        // An empty key never matches, so with bare empty a lone "[old]" is left alone.
        const bool ours = table != tables.constEnd() && !table.key().isEmpty();
        // The whole group up to its closing bracket is handled at once, so "Sales[[#This
        // Row],[old]]" is renamed inside and looked up once. With tables {"sales": {"old":
        // "New"}}, "=SUM(Sales[old])" gives "=SUM(Sales[New])".
        out += QLatin1Char('[') + (ours ? renamedInside(inside, *table) : inside) + QLatin1Char(']');
        i = end + 1;
    }
    return out;
}

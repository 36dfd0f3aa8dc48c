#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

#include <pugixml.hpp>

#include <functional>

// A table of a worksheet (xl/tables/tableN.xml): its range, its header
// row's columns by name, and the structured references ("Table1[Name]",
// "[@Name]") that formulas name those columns by.
class XlsxTable
{
public:
    explicit XlsxTable(pugi::xml_document &doc);

    bool isValid() const { return m_valid; }
    QString name() const { return m_name; }
    // The header row (1-based), 0 when the table shows none.
    int headerRow() const { return m_headerRow; }
    int firstColumn() const { return m_firstColumn; }
    int columnCount() const { return int(m_columns.size()); }
    QString columnName(int index) const;

    // Old column name (lower case, as names compare) -> new name.
    using Renames = QHash<QString, QString>;

    // The header cells' texts by column (filled: whether the fill changed
    // that cell) become the column names, made unique as a spreadsheet
    // makes them ("Name2"; an empty one "Column<n>"; control characters,
    // which formulas cannot hold, become spaces). renames gets each column
    // whose name changed. The names given, the header cells must show.
    QStringList follow(const QStringList &texts, const std::vector<bool> &filled, Renames *renames);
    // Every formula of this table (calculated columns, totals) edited.
    bool editFormulas(const std::function<QString(const QString &)> &edit);

    // formula with the columns of the tables renamed (tables: table name
    // in lower case -> its renames), each reference looked up once:
    // "table[old]", "table[[#This Row],[old]]" and, for the table named
    // bare (a formula of that table itself), "[@old]" and "[old]" too.
    // Texts in quotes and special items ("[#Data]") are left alone.
    static QString renameColumns(const QString &formula, const QHash<QString, Renames> &tables,
                                 const QString &bare = QString());

private:
    pugi::xml_document &m_doc;
    pugi::xml_node m_columnsNode;
    std::vector<pugi::xml_node> m_columns;
    QString m_name;
    int m_headerRow = 0;
    int m_firstColumn = 0;
    bool m_valid = false;
};

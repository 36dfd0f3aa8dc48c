#pragma once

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

    // The header cells' texts by column (filled: whether the fill changed
    // that cell) become the column names, made unique as a spreadsheet
    // makes them ("Name2"; an empty one "Column<n>"). Calls rename with
    // each column whose name changed; the table's own formulas follow.
    // The names given, the header cells must show.
    QStringList follow(const QStringList &texts, const std::vector<bool> &filled,
                       const std::function<void(const QString &from, const QString &to)> &rename);
    // Every formula of this table (calculated columns, totals) edited.
    bool editFormulas(const std::function<QString(const QString &)> &edit);

    // formula with table's column from renamed to to: "table[from]",
    // "table[[#This Row],[from]]" and, when bare (a formula of the table
    // itself), "[@from]" and "[from]" too. Texts in quotes are left alone.
    static QString renameColumn(const QString &formula, const QString &table, const QString &from,
                                const QString &to, bool bare);

private:
    pugi::xml_document &m_doc;
    pugi::xml_node m_columnsNode;
    std::vector<pugi::xml_node> m_columns;
    QString m_name;
    int m_headerRow = 0;
    int m_firstColumn = 0;
    bool m_valid = false;
};

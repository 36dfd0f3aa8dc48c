#pragma once

#include <QHash>
#include <QLocale>
#include <QString>
#include <QStringList>
#include <vector>

class Translator;
class omField;
class omObject;

// Reads the decoded text of a CSV file for the import dialog: matches the
// header with the object's fields, converts each cell of a matched column to
// the form the data core stores, and keeps what the preview shows. The
// reading stops at the first line it cannot import (a wrong number of cells,
// a "|" in an imported cell, or a NUL anywhere) and keeps the message naming it.
class csvImportReader
{
public:
    csvImportReader(const omObject *object, const Translator *translator);

    void read(QStringView text);

    // The header's names, one preview column each.
    const QStringList &header() const { return m_header; }
    bool hasImportedColumns() const { return !m_columns.empty(); }
    // The names line and one line per row read, each ending with "\n".
    const QString &convertedText() const { return m_converted; }
    // Rich text naming the line that stopped the reading; empty when none did.
    const QString &error() const { return m_error; }
    int rowCount() const { return m_rows; }
    // What the preview shows at a row and header position.
    QString shown(int row, int position) const;

    // The stored form of one unquoted cell and the text the preview shows for it.
    struct Cell {
        QString value;
        QString shown;
    };
    Cell convert(const omField *field, QStringView cell);
    static QString unquote(QStringView cell, bool *hadQuote);

private:
    struct Column {
        const omField *field;
        int position;
    };
    QString translated(const QString &key) const;
    void setLocales();
    QString lineError(int fileLine, QStringView line, QChar mark) const;
    static QList<QStringView> splitLines(QStringView text);

    const omObject *m_object;
    const Translator *m_translator;
    QString m_dateFormat;
    QLocale m_local;
    QLocale m_point;
    QStringList m_header;
    std::vector<Column> m_columns;
    std::vector<int> m_columnAt; // header position -> imported column, -1 for none
    QStringList m_shown;         // row by row, one text per imported column
    QString m_converted;
    QHash<QString, Cell> m_dates; // date cell -> its conversion, for one reading
    QString m_error;
    int m_rows = 0;
};

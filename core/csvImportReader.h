#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include "csvCellReader.h"
#include <QList>
#include <QString>
#include <QStringList>
#include <string_view>
#include <unordered_map>
#include <vector>

class EngineHost;
class QDate;
class QTextCodec;
class Translator;
class WorkProgress;
class omField;
class omObject;

// Reads the text of a CSV file for the import dialog: matches the header
// with the object's fields, converts each cell of a matched column to the
// form the data core stores, and keeps what the preview needs. A row whose
// cells are all empty is left out and counted. The cells that do not
// convert are counted as the import text is made, and told before anything
// is stored, with the header names that match no field, the dates read
// from a two-digit year, a quote the file never closes, a quoted cell
// holding a line break and bytes the chosen UTF-8 could not read. The reading
// stops at the first line it cannot import (a wrong number of cells, a "|"
// in an imported cell, or a NUL anywhere) and keeps the message naming it.
// It works on the UTF-8 bytes: the import text goes to the data core as
// UTF-8, and a file of a million rows is read without a text per cell.
class csvImportReader
{
public:
    // `host` finds a link's object: a link cell that names a number or a
    // date must read as one. Without it link cells are not looked at.
    csvImportReader(const omObject *object, const Translator *translator, EngineHost *host = nullptr);

    // A file's bytes decoded with the codec, as UTF-8 without a byte-order
    // mark: what read() takes. A UTF-8 file that is valid is kept as it is;
    // any other is decoded a piece at a time, never held whole as UTF-16.
    // `undecodedLine`, when given, gets the line (from 1) of the first
    // bytes that are not UTF-8 when the codec is UTF-8; 0 otherwise.
    static QByteArray readableText(const QTextCodec *codec, const QByteArray &bytes, int *undecodedLine = nullptr);
    // The line that readableText found not UTF-8, told with the text read
    // next; 0 for none. Kept until set again.
    void setUndecodedLine(int line) { m_undecodedLine = line; }

    // Reads the text (UTF-8, as readableText gives it). The text is kept,
    // shared: the preview makes its cells from it when they are shown.
    void read(const QByteArray &text);

    // The header's names, one preview column each.
    const QStringList &header() const { return m_header; }
    bool hasImportedColumns() const { return !m_columns.empty(); }
    // The import text in UTF-8, made from the text read: the policy line
    // (replace or skip), the names line and one line per row read, each
    // ending with "\n". Made only when asked, so that a reading never holds
    // it beside the text; the window keeps painting through `work`. The text
    // follows `prefix` in the buffer returned (the request's framing), so
    // that it is never copied to be sent.
    QByteArray importText(bool replace, WorkProgress &work, const QByteArray &prefix = QByteArray());
    // Lets go of the text read and of what points into it; the header and
    // the count of rows stay, no cell can be shown.
    void release();
    // Rich text naming the line that stopped the reading; empty when none did.
    const QString &error() const { return m_error; }
    int rowCount() const { return m_rows; }
    // The rows left out because all their cells were empty.
    int blankRows() const { return m_blankRows; }
    // Header names that match no field: their columns are not imported.
    const QStringList &unmatchedNames() const { return m_unmatched; }
    // Rich text telling what the last import text could not carry as it
    // stands: for each imported column whose cells did not all convert,
    // how many did not, the first of them (its line and text) and what was
    // expected; the dates read from a two-digit year, column by column; a
    // quote never closed; a quoted cell holding a line break; bytes the
    // chosen UTF-8 could not read; then the
    // unmatched header names. Empty when there is none.
    QString unreadReport() const;
    // Rich text telling that no header name is an importable field of the
    // object, with the names read and the fields expected; empty when a
    // column is imported.
    QString noFieldReport() const;
    // What the preview shows at a row and header position, made when asked
    // from the row's line.
    QString shown(int row, int position) const;

private:
    struct Column {
        const omField *field = nullptr;
        int position = 0;
        int decimals = 0;
        QList<QByteArray> variants; // a switch's variants in UTF-8
        // A link's object's main field when it is a number or a date: the
        // data core reads the cell as one to find the record.
        const omField *linkedMain = nullptr;
    };
    // Cells of an imported column told in the last import text made (those
    // that did not convert, or dates of a two-digit year).
    struct Unread {
        qint64 count = 0;
        int firstRow = -1;
        QByteArray firstCell;
    };
    // A date cell's stored form (empty when it is no date), and whether its
    // year had two digits.
    struct DateValue {
        QByteArray stored;
        bool twoDigitYear = false;
    };
    QString translated(const QString &key) const;
    // The sentence telling of bytes the chosen UTF-8 could not read.
    QString undecodedReport() const;
    // Appends the stored form of an unquoted cell; `cached` when the cell's
    // bytes stay where they are for the whole reading. False when a cell
    // that is not empty did not convert (its empty value was appended).
    // `twoDigitYear` tells a date read from a two-digit year.
    bool appendConverted(const Column &column, QByteArrayView cell, bool cached, QByteArray &out, bool &twoDigitYear);
    bool appendNumber(const Column &column, QByteArrayView cell, QByteArray &out) const;
    // The stored form of a date cell, kept for the reading when `cached`.
    const DateValue &dateValueOf(QByteArrayView cell, bool cached, DateValue &uncached);
    // The line of the file (from 1) that holds the row.
    int fileLine(int row) const;
    // A switch cell's variant index, -1 for none.
    static int switchIndex(const Column &column, QByteArrayView cell);
    DateValue dateValue(QByteArrayView cell) const;
    static QByteArrayView unquoted(QByteArrayView cell, QByteArray &scratch);
    // A cell of a row as it is read: unquoted, and the file's cut last cell
    // without the quote it opened.
    QByteArrayView cellValue(QByteArrayView cell, QByteArray &scratch) const;
    // The line starting at `start`, up to its line break (CR, LF or CR LF);
    // nothing beyond that is looked at.
    static QByteArrayView lineAt(const QByteArray &text, qsizetype start);
    static QByteArrayView cellAt(QByteArrayView line, int position);

    const omObject *m_object;
    const Translator *m_translator;
    EngineHost *m_host;
    csvCellReader m_cells;
    QStringList m_header;
    std::vector<Column> m_columns;
    std::vector<int> m_columnAt; // header position -> imported column, -1 for none
    QByteArray m_source;
    QByteArray m_namesLine; // the imported fields' names, ";" between, "\n" after
    int m_rows = 0;
    int m_blankRows = 0;
    std::vector<int> m_blankBefore; // for each blank row, the rows read before it
    QStringList m_unmatched;
    std::vector<Unread> m_unread; // by imported column
    std::vector<Unread> m_twoDigitYears; // by imported column
    int m_undecodedLine = 0;
    int m_openQuoteLine = 0; // the line of a quote never closed, 0 for none
    int m_lineBreakLine = 0; // the line where a quoted cell holding a line break begins, 0 for none
    // Where the cell of a quote never closed starts, when it is in the last
    // row: the file was cut off inside it. -1 for none.
    qsizetype m_cutCell = -1;
    std::vector<qsizetype> m_rowLine; // row -> start of its line in m_source
    // Date cell -> its stored form, for one reading: reading a date by its
    // format is slow, and a file repeats its dates. The keys view m_source.
    std::unordered_map<std::string_view, DateValue> m_dateValues;
    QString m_error;
};

#pragma once

#include <QList>
#include <QString>
#include <QVariant>

#include "XlsxStyles.h"
#include "XlsxTextFit.h"
#include "TokenIndex.h"

#include <pugixml.hpp>

#include <functional>
#include <map>
#include <set>
#include <tuple>
#include <unordered_map>
#include <unordered_set>
#include <vector>

// The workbook's shared strings (xl/sharedStrings.xml): each entry is plain
// text or rich-text runs. A cell whose text a fill changes gets an entry of
// its own, so that the other cells sharing the old one keep it. Each entry's
// text is decoded once and shared by every cell that refers to it: one
// string of a megabyte in 12,000 cells is one megabyte.
class XlsxStrings
{
public:
    // doc: the parsed part, or an empty document when the workbook has none.
    explicit XlsxStrings(pugi::xml_document &doc);

    int size() const { return int(m_items.size()); }
    QString text(int index) const;
    pugi::xml_node item(int index) const;
    // A copy of entry index (or a new plain entry when index is out of
    // range), appended; its index.
    int duplicate(int index);
    int append(const QString &text);
    // Entry index was edited in place: its text is decoded again when asked.
    void edited(int index);
    // The tokens entry index holds, repeats counted (TokenIndex::count).
    qint64 tokenCount(int index) const;
    // count / uniqueCount brought up to date before writing.
    void finish(int references);

private:
    pugi::xml_document &m_doc;
    pugi::xml_node m_root;
    std::vector<pugi::xml_node> m_items;
    mutable std::vector<QString> m_texts; // decoded, per entry
    mutable std::vector<qint64> m_tokenCounts; // -1: not counted yet
    mutable std::vector<bool> m_decoded;
};

// One worksheet part: its string cells by text, literal replacement inside
// them, number and empty cells, cells made by row and column, and the
// drawing that anchors pictures. Cells with a formula are never searched.
class XlsxSheet
{
public:
    // styles: the workbook's cell formats; a cell that becomes a number
    // and a cell given a line break take twins from it.
    XlsxSheet(pugi::xml_document &doc, XlsxStrings &strings, XlsxStyles &styles);

    struct Cell
    {
        int row = 0;    // 1-based
        int column = 0; // 1-based
        pugi::xml_node node;
    };

    // The first string cell after (row, column) in row order whose text holds
    // what (case-sensitive); wrap: start again from the top up to and with
    // (row, column). Index into cells(), or -1.
    int find(const QString &what, int afterRow, int afterColumn, bool wrap) const;
    const std::vector<Cell> &cells() const { return m_cells; }
    int indexOf(int row, int column) const;
    // The text of a string cell; empty for other cells.
    QString text(int index) const;
    bool isString(int index) const;

    // Every occurrence of what in every string cell, literally; a cell whose
    // whole text becomes replacement is stored as number when one is given,
    // showing as many decimals as replacement has unless its format is one
    // the author chose.
    // The number of cells changed.
    int replace(const QString &what, const QString &replacement, const QVariant &number = QVariant());
    // The cells a replace changed show all of their text, as a spreadsheet
    // shows a line break typed into a cell: those given a line break wrap,
    // and each row holding a changed cell that wraps grows to what its
    // wrapped cells need in their columns' widths. A row the author fixed
    // the height of stays, and no row gets lower.
    void showLineBreaks();
    // Empty text: the cell is emptied (its style kept); else it holds the text.
    void setValue(int index, const QString &text);
    // The cell at (row, column), made (in order) when missing.
    int ensureCell(int row, int column);
    // Column widths fitted to the texts of column (1-based).
    void autoFit(int column);

    // The relationship id of the sheet's drawing, or empty.
    QString drawingId() const;
    // Adds <drawing r:id="id"/> where the schema wants it.
    void setDrawingId(const QString &id);
    // Formula cells lose their cached values, so any reader computes them.
    void dropFormulaValues();
    // Every cell formula's text edited; the number changed.
    int editFormulas(const std::function<QString(const QString &)> &edit);
    // A cell that a replace changes keeps its text, never becoming a
    // number (a table's header cell).
    void keepAsText(int row, int column);
    // Whether a replace or setValue changed the cell at (row, column).
    bool wasFilled(int row, int column) const;
    // Column widths, row heights and the sheet's default sizes written with a
    // decimal comma get a point, so the part is valid when it is rewritten.
    void pointDecimals();
    bool changed() const { return m_changed; }
    // A row is numbered past the last a sheet has: the workbook is damaged.
    bool isDamaged() const { return m_damaged; }
    static constexpr int maxRows = 1048576;
    int sharedReferences() const;
    // The places a token index of the sheet's cells would take: each cell
    // counts the tokens its text holds (a shared string's once per cell
    // referring to it), known before any is indexed.
    qint64 tokenPlaces() const { return m_tokenPlaces; }

    // "_xHHHH_" escapes of spreadsheet strings, both ways.
    static QString decodeText(const QString &stored);
    static QString encodeText(const QString &text);
    // (row, column) of "B12"; false when it is not a cell reference.
    static bool parseReference(const QString &ref, int *row, int *column);
    static QString reference(int row, int column);

private:
    void index();
    // The rows of the sheet data with their numbers.
    std::vector<std::pair<int, pugi::xml_node>> rows() const;
    // shared: the cell's shared string's index, -1 when it refers to none.
    QString computeText(const Cell &cell, bool *isString, int *shared) const;
    // Whether string cell i's text holds what; the answer for a shared
    // string is found once for all the cells referring to it.
    bool holds(int i, const QString &what) const;
    // The points cell i needs (wrapped in pixels when wraps), of its
    // runs in font, at most cap; one layout for the cells sharing a string.
    double cellHeight(int i, const XlsxStyles::Font &font, bool wraps, int pixels, double cap,
                      const XlsxTextFit &fit) const;
    // The cell's text as runs in their fonts (one run in font when plain).
    std::vector<XlsxTextFit::Run> textRuns(const Cell &cell, const XlsxStyles::Font &font) const;
    // The rows of those numbers grow to their wrapped cells' text.
    void fitRows(const std::vector<int> &numbers);
    void setStyle(pugi::xml_node cell, int style);
    // The decimals a number's text shows.
    static int decimalsOf(const QString &number);
    pugi::xml_node stringNode(Cell &cell, bool own);
    pugi::xml_node make(pugi::xml_node parent, const char *local, pugi::xml_node before = pugi::xml_node());

    pugi::xml_document &m_doc;
    XlsxStrings &m_strings;
    XlsxStyles &m_styles;
    pugi::xml_node m_root;
    pugi::xml_node m_data;
    std::string m_prefix; // "x:" when the part uses a prefix for its elements
    std::vector<Cell> m_cells;
    std::vector<QString> m_texts;
    std::vector<bool> m_isString;
    std::vector<int> m_shared;  // per cell: the index of its shared string, -1 for none
    std::unordered_set<int> m_own; // shared strings only this sheet's cells refer to (its copies, its new ones)
    std::vector<int> m_lineBreaks; // cells a replace gave a line break
    std::vector<int> m_filled;     // cells a replace changed
    std::set<std::pair<int, int>> m_textOnly;   // (row, column)
    std::set<std::pair<int, int>> m_everFilled; // (row, column)
    mutable TokenIndex m_tokens;   // over the string cells' texts, built at the first search for a token
    mutable QString m_heldWhat;                  // what m_held answers for
    mutable std::unordered_map<int, bool> m_held; // per shared string: holds m_heldWhat
    mutable std::map<std::tuple<int, int, bool, int, double>, double> m_heights; // cellHeight per shared string
    qint64 m_tokenPlaces = 0;
    bool m_changed = false;
    mutable bool m_damaged = false;
};

// The drawing part of a worksheet and its picture anchors.
namespace XlsxDrawing {
// A new, empty drawing part.
QByteArray emptyPart();
// A picture anchored at the top left of cell (row, column), 1-based, of the
// given size in EMU, its image under relationship imageId, its drawing
// object id id (unique in the drawing).
void addPicture(pugi::xml_document &drawing, int row, int column, qint64 cx, qint64 cy, const QString &imageId,
                int id);
// Calls use with the id text of every drawing object the drawing holds.
void forEachId(const pugi::xml_document &drawing, const std::function<void(const char *)> &use);
}

// Sets calcPr fullCalcOnLoad="1" in the workbook part.
void xlsxSetFullCalcOnLoad(pugi::xml_document &workbook);

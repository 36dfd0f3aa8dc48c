/*
 * Stands in for the spreadsheet automation layer. Every call appends a readable line to calls.
 * Each object handed out is a fresh integer Ref, mapped to a kind, a sheet number and a cell
 * position. Sheets hold cell text keyed by (row, column). Add() creates one sheet. Opening a file
 * only remembers its path, which saveAs later copies. Flags such as failCreate, failOpen and
 * failSave make the matching call fail, and 0 is the Ref that means failure.
 */
#include "RecordingExcelBackend.h"

#include "ReplacingFile.h"

#include <QFile>

namespace {
// Formats a logged argument so that its type shows: an invalid value prints as (empty), bools as
// true or false, strings in quotes, and anything else through toString. The number 3 prints as 3,
// while the string "3" keeps its quotes.
QString shown(const QVariant &value)
{
    if (!value.isValid())
        return QStringLiteral("(empty)");
    if (value.typeId() == QMetaType::Bool)
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    if (value.typeId() == QMetaType::QString)
        return QLatin1Char('"') + value.toString() + QLatin1Char('"');
    return value.toString();
}
}

// Builds spreadsheet column letters in bijective base 26. For column 28: (28-1)%26 = 1 gives 'B',
// then c = 27/26 = 1 gives 'A', so the result is "AB", and row 5 makes "AB5". A column of 0 or
// less gives no letters.
QString RecordingExcelBackend::cellName(int row, int column)
{
    QString letters;
    for (int c = column; c > 0; c = (c - 1) / 26)
        letters.prepend(QChar(QLatin1Char('A' + (c - 1) % 26)));
    return letters + QString::number(row);
}

ExcelLayer::Ref RecordingExcelBackend::make(const Object &object)
{
    // m_next only ever increases, so a Ref is never handed out twice and a released one stays
    // unknown.
    const Ref ref = m_next++;
    m_objects.insert(ref, object);
    return ref;
}

QString RecordingExcelBackend::name(Ref ref) const
{
    const auto it = m_objects.constFind(ref);
    if (it == m_objects.constEnd())
        return QStringLiteral("null");
    // Gives the name a Ref is logged under. Kinds bound to a sheet carry the sheet number, and a
    // cell also carries its address, e.g. sheet1!B3.
    const QString n = QString::number(it->sheet);
    switch (it->kind) {
    case Application: return QStringLiteral("app");
    case Workbooks: return QStringLiteral("workbooks");
    case Workbook: return QStringLiteral("workbook");
    case Worksheets: return QStringLiteral("worksheets");
    case Worksheet: return QStringLiteral("sheet") + n;
    case Range: return QStringLiteral("cells") + n;
    case Cell: return QStringLiteral("sheet") + n + QLatin1Char('!') + cellName(it->row, it->column);
    case Pictures: return QStringLiteral("pictures") + n;
    case Columns: return QStringLiteral("columns") + n;
    }
    return QString();
}

void RecordingExcelBackend::record(Ref on, const QString &member, const QString &arguments)
{
    QString line = name(on) + QLatin1Char('.') + member;
    if (!arguments.isEmpty())
        line += QLatin1Char(' ') + arguments;
    calls << line;
}

RecordingExcelBackend::Sheet *RecordingExcelBackend::sheetOf(Ref ref)
{
    const auto it = m_objects.constFind(ref);
    // Sheet numbers are 1-based. A Ref that is unknown or points past the current sheets (after a
    // later Add, say) gives null, which callers turn into a 0 Ref or into no effect.
    if (it == m_objects.constEnd() || it->sheet < 1 || it->sheet > sheets.size())
        return nullptr;
    return &sheets[it->sheet - 1];
}

ExcelLayer::Ref RecordingExcelBackend::createApplication()
{
    calls << QStringLiteral("new Excel.Application");
    // The call is logged even when it fails.
    return failCreate ? 0 : make({Application});
}

void RecordingExcelBackend::setVisible(Ref application, bool visible)
{
    record(application, QStringLiteral("Visible ="), shown(visible));
}

void RecordingExcelBackend::setDisplayAlerts(Ref application, const QVariant &value)
{
    record(application, QStringLiteral("DisplayAlerts ="), shown(value));
}

ExcelLayer::Ref RecordingExcelBackend::workbooks(Ref application)
{
    record(application, QStringLiteral("Workbooks"));
    return failWorkbooks ? 0 : make({Workbooks});
}

ExcelLayer::Ref RecordingExcelBackend::open(Ref workbooks, const QString &path)
{
    record(workbooks, QStringLiteral("Open(const QString&)"), path);
    // A failed open clears the remembered path, so a later saveAs writes no file.
    m_opened = failOpen ? QString() : path;
    return failOpen ? 0 : make({Workbook});
}

ExcelLayer::Ref RecordingExcelBackend::add(Ref workbooks)
{
    record(workbooks, QStringLiteral("Add()"));
    // A new workbook drops every earlier sheet and starts with one empty sheet, which becomes the
    // active one.
    sheets = {Sheet()};
    m_activeSheet = 1;
    return make({Workbook});
}

ExcelLayer::Ref RecordingExcelBackend::worksheets(Ref workbook)
{
    record(workbook, QStringLiteral("Worksheets"));
    return make({Worksheets});
}

QVariant RecordingExcelBackend::count(Ref worksheets)
{
    record(worksheets, QStringLiteral("Count()"));
    return int(sheets.size());
}

ExcelLayer::Ref RecordingExcelBackend::item(Ref worksheets, int number)
{
    record(worksheets, QStringLiteral("Item( int )"), QString::number(number));
    // Item numbers are 1-based; a number out of range gives 0.
    if (number < 1 || number > sheets.size())
        return 0;
    return make({Worksheet, number});
}

ExcelLayer::Ref RecordingExcelBackend::activeSheet(Ref application)
{
    record(application, QStringLiteral("ActiveSheet()"));
    return sheets.isEmpty() ? 0 : make({Worksheet, m_activeSheet});
}

bool RecordingExcelBackend::activate(Ref object)
{
    record(object, QStringLiteral("Activate()"));
    const auto it = m_objects.constFind(object);
    if (it == m_objects.constEnd())
        return false;
    // Activating a sheet or a cell moves the state that activeSheet and insertPicture read;
    // activating any other kind is only logged.
    if (it->kind == Worksheet)
        m_activeSheet = it->sheet;
    if (it->kind == Cell)
        m_active = {it->row, it->column};
    return true;
}

ExcelLayer::Ref RecordingExcelBackend::cells(Ref worksheet)
{
    record(worksheet, QStringLiteral("Cells()"));
    return sheetOf(worksheet) ? make({Range, m_objects.value(worksheet).sheet}) : 0;
}

ExcelLayer::Ref RecordingExcelBackend::cell(Ref worksheet, int row, int column)
{
    record(worksheet, QStringLiteral("Cells(const QVariant&,const QVariant&)"),
           QStringLiteral("%1, %2").arg(row).arg(column));
    if (!sheetOf(worksheet))
        return 0;
    Object o{Cell, m_objects.value(worksheet).sheet, row, column};
    // fromCells picks the signature that setValue logs for this cell.
    o.fromCells = true;
    return make(o);
}

ExcelLayer::Ref RecordingExcelBackend::columns(Ref worksheet, const QString &range)
{
    record(worksheet, QStringLiteral("Columns(const QString &)"), range);
    return sheetOf(worksheet) ? make({Columns, m_objects.value(worksheet).sheet}) : 0;
}

void RecordingExcelBackend::autoFit(Ref columns)
{
    record(columns, QStringLiteral("AutoFit()"));
}

// Cells are kept in (row, column) order, so the search runs row by row. It first scans the cells
// after the given one, then, with wrapToStart, scans from the top up to and including it. With
// text in A1 and C2, FindNext after C2 finds nothing beyond it, wraps and returns A1; a lone match
// finds itself again. An empty search text matches nothing.
ExcelLayer::Ref RecordingExcelBackend::hitAfter(Ref range, const CellKey &after, bool wrapToStart)
{
    Sheet *sheet = sheetOf(range);
    if (!sheet || m_findWhat.isEmpty())
        return 0;
    const int n = m_objects.value(range).sheet;
    auto matches = [&](auto it) { return it->contains(m_findWhat); };
    for (auto it = sheet->cells.upperBound(after); it != sheet->cells.end(); ++it)
        if (matches(it))
            return make({Cell, n, it.key().first, it.key().second});
    if (wrapToStart)
        for (auto it = sheet->cells.begin(); it != sheet->cells.end() && !(after < it.key()); ++it)
            if (matches(it))
                return make({Cell, n, it.key().first, it.key().second});
    return 0;
}

ExcelLayer::Ref RecordingExcelBackend::find(Ref range, const QString &what)
{
    record(range, QStringLiteral("Find(QVariant)"), what);
    m_findWhat = what;
    // Searches from before the first cell without wrapping, so the first matching cell in row
    // order is returned.
    return hitAfter(range, {0, 0}, false);
}

ExcelLayer::Ref RecordingExcelBackend::findNext(Ref range, Ref after)
{
    record(range, QStringLiteral("FindNext(QVariant)"), name(after));
    const Object a = m_objects.value(after);
    // With endlessFindNext set, each call returns a new Ref to the cell it was given, so the
    // search never moves on.
    if (endlessFindNext)
        return make({Cell, a.sheet, a.row, a.column});
    return hitAfter(range, {a.row, a.column}, true);
}

QVariant RecordingExcelBackend::row(Ref cell)
{
    record(cell, QStringLiteral("Row"));
    const Object o = m_objects.value(cell);
    // A cell on sheet sheetWithoutRow reports no row, as an invalid QVariant.
    if (o.sheet == sheetWithoutRow)
        return QVariant();
    return o.row;
}

QVariant RecordingExcelBackend::column(Ref cell)
{
    record(cell, QStringLiteral("Column"));
    return m_objects.value(cell).column;
}

QVariant RecordingExcelBackend::value(Ref cell)
{
    record(cell, QStringLiteral("Value()"));
    const Object o = m_objects.value(cell);
    Sheet *sheet = sheetOf(cell);
    // A cell with no text reads as an empty string; only an unknown Ref or sheet gives an invalid
    // value.
    return sheet ? sheet->cells.value({o.row, o.column}) : QVariant();
}

void RecordingExcelBackend::replace(Ref range, const QString &what, const QString &replacement, int lookAt,
                                    int searchOrder, bool matchCase, const QVariant &number)
{
    record(range, QStringLiteral("Replace(QVariant, QVariant, QVariant, QVariant, QVariant)"),
           QStringList{what, replacement, QString::number(lookAt), QString::number(searchOrder),
                       shown(matchCase)}
               .join(QStringLiteral(" | ")));
    Sheet *sheet = sheetOf(range);
    if (!sheet || what.isEmpty())
        return;
    // Replaces the text inside each cell that holds it. When a cell's whole text then equals the
    // replacement, number is also stored as that cell's numeric value: "{price}" replaced by "12"
    // with number 12 stores 12.0. lookAt, searchOrder and matchCase are only logged.
    for (auto it = sheet->cells.begin(); it != sheet->cells.end(); ++it) {
        if (!it->contains(what))
            continue;
        it->replace(what, replacement);
        if (number.isValid() && *it == replacement)
            sheet->numbers.insert(it.key(), number.toDouble());
    }
}

void RecordingExcelBackend::replace(Ref range, const QString &what, const QVariant &replacement)
{
    record(range, QStringLiteral("Replace(QVariant, QVariant)"), what + QStringLiteral(" | ") + shown(replacement));
    Sheet *sheet = sheetOf(range);
    if (!sheet || what.isEmpty())
        return;
    // This form replaces the text in every cell and stores no numbers.
    for (QString &text : sheet->cells)
        text.replace(what, replacement.toString());
}

void RecordingExcelBackend::setValue(Ref cell, const QVariant &value)
{
    const Object o = m_objects.value(cell);
    record(cell, o.fromCells ? QStringLiteral("SetValue(const QVariant&)") : QStringLiteral("SetValue(QVariant)"),
           shown(value));
    if (Sheet *sheet = sheetOf(cell)) {
        // Empty text removes the cell, so the map holds only cells that have text.
        if (value.toString().isEmpty())
            sheet->cells.remove({o.row, o.column});
        else
            sheet->cells.insert({o.row, o.column}, value.toString());
    }
}

bool RecordingExcelBackend::saveAs(Ref object, const QString &path, QString *error)
{
    record(object, m_objects.value(object).kind == Worksheet ? QStringLiteral("SaveAs(const QVariant&)")
                                                              : QStringLiteral("SaveAs"),
           path);
    if (failSave && error)
        *error = QStringLiteral("disk full");
    // As a spreadsheet would: the opened workbook's file saved under the name.
    if (!failSave && !m_opened.isEmpty()) {
        QFile opened(m_opened);
        // Copies the opened file byte for byte, and a file that can no longer be read fails the
        // save. Without an opened file (after Add), nothing is written and only failSave decides
        // the result.
        return opened.open(QIODevice::ReadOnly) && ReplacingFile::write(path, opened.readAll(), error);
    }
    return !failSave;
}

ExcelLayer::Ref RecordingExcelBackend::pictures(Ref worksheet)
{
    record(worksheet, QStringLiteral("Pictures()"));
    return failPictures ? 0 : make({Pictures, m_objects.value(worksheet).sheet});
}

bool RecordingExcelBackend::insertPicture(Ref pictures, const QString &path)
{
    record(pictures, QStringLiteral("Insert(QString)"), path);
    if (failInsert)
        return false;
    const int n = m_objects.value(pictures).sheet;
    // The picture is placed at the last activated cell and logged as, e.g., "sheet1!B3 logo.png".
    inserted << QStringLiteral("sheet%1!%2 %3").arg(n).arg(cellName(m_active.first, m_active.second), path);
    return true;
}

void RecordingExcelBackend::quit(Ref application)
{
    record(application, QStringLiteral("Quit()"));
}

void RecordingExcelBackend::release(Ref object)
{
    // Only forgets the Ref: later calls on it log under "null" and find no sheet.
    m_objects.remove(object);
}

#pragma once

#include "ExcelLayer.h"

#include <QHash>
#include <QList>
#include <QMap>
#include <QPair>
#include <QStringList>

// An Excel layer for tests: it writes every call, as the member the call
// names with its arguments, into calls, and answers from a small workbook
// held in memory (cell texts by row and column), as a spreadsheet would:
// Find looks by rows for a cell holding the text, FindNext wraps around to
// the first hit, Replace replaces literally in every cell.
//
// Objects in the calls: "app", "workbooks", "workbook", "worksheets",
// "sheetN", "cellsN" (all cells of sheet N), "sheetN!B2" (one cell),
// "picturesN", "columnsN".
class RecordingExcelBackend : public ExcelLayer
{
public:
    using CellKey = QPair<int, int>; // row, column
    struct Sheet
    {
        QMap<CellKey, QString> cells;
        QMap<CellKey, double> numbers; // cells that a replace stored as numbers
    };

    QList<Sheet> sheets;  // the workbook that Open or Add gives
    QStringList calls;
    QStringList inserted; // "sheetN!B2 <path>" per inserted picture

    // Faults a test asks for.
    bool failCreate = false;
    bool failWorkbooks = false;
    bool failOpen = false;
    bool failPictures = false;
    bool failInsert = false;
    bool failSave = false;        // else SaveAs writes the opened file's bytes
    int sheetWithoutRow = 0; // a hit on this sheet has no valid Row
    bool endlessFindNext = false; // FindNext never comes back to the first hit

    Ref createApplication() override;
    void setVisible(Ref application, bool visible) override;
    void setDisplayAlerts(Ref application, const QVariant &value) override;
    Ref workbooks(Ref application) override;
    Ref open(Ref workbooks, const QString &path) override;
    Ref add(Ref workbooks) override;
    Ref worksheets(Ref workbook) override;
    QVariant count(Ref worksheets) override;
    Ref item(Ref worksheets, int number) override;
    Ref activeSheet(Ref application) override;
    bool activate(Ref object) override;
    Ref cells(Ref worksheet) override;
    Ref cell(Ref worksheet, int row, int column) override;
    Ref columns(Ref worksheet, const QString &range) override;
    void autoFit(Ref columns) override;
    Ref find(Ref range, const QString &what) override;
    Ref findNext(Ref range, Ref after) override;
    QVariant row(Ref cell) override;
    QVariant column(Ref cell) override;
    QVariant value(Ref cell) override;
    void replace(Ref range, const QString &what, const QString &replacement, int lookAt, int searchOrder,
                 bool matchCase, const QVariant &number = QVariant()) override;
    void replace(Ref range, const QString &what, const QVariant &replacement) override;
    void setValue(Ref cell, const QVariant &value) override;
    bool saveAs(Ref object, const QString &path, QString *error = nullptr) override;
    Ref pictures(Ref worksheet) override;
    bool insertPicture(Ref pictures, const QString &path) override;
    void quit(Ref application) override;
    void release(Ref object) override;

    // "B2" for row 2, column 2.
    static QString cellName(int row, int column);

private:
    enum Kind { Application, Workbooks, Workbook, Worksheets, Worksheet, Range, Cell, Pictures, Columns };
    struct Object
    {
        Kind kind = Application;
        int sheet = 0; // 1-based
        int row = 0;
        int column = 0;
        bool fromCells = false; // a cell taken by row and column
    };

    Ref make(const Object &object);
    QString name(Ref ref) const;
    void record(Ref on, const QString &member, const QString &arguments = QString());
    Sheet *sheetOf(Ref ref);
    Ref hitAfter(Ref range, const CellKey &after, bool wrapToStart);

    QHash<Ref, Object> m_objects;
    Ref m_next = 1;
    int m_activeSheet = 1;
    CellKey m_active{0, 0};
    QString m_findWhat;
    QString m_opened; // the file Open was given
};

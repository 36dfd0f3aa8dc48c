#pragma once

#include "PackageRefusal.h"
#include "UrlOpener.h"
#include "LibreOfficeBridge.h"

#include <QString>
#include <QVariant>

// The spreadsheet application as the Excel filler and the blank Excel
// template drive it: one operation per call they make, named after the
// member they would call on a desktop spreadsheet's automation server.
// Objects are handles (0 = none, as a null sub-object); a handle stays valid
// until it is released or the application quits. One layer object is one
// application session.
//
// Two backends: XlsxExcelBackend edits .xlsx files itself (.xls through
// LibreOffice); the tests' RecordingExcelBackend (tests/support) records
// the calls.
class ExcelLayer
{
public:
    using Ref = int;

    virtual ~ExcelLayer() = default;

    // Told when the desktop could not show what "Visible" true handed it,
    // at once or later.
    void setHandOverFailed(UrlOpener::Failed failed) { m_handOverFailed = std::move(failed); }
    const UrlOpener::Failed &handOverFailed() const { return m_handOverFailed; }

    // "Excel.Application": the application object, 0 when it cannot start.
    virtual Ref createApplication() = 0;
    // "Visible": false while working; true hands the saved workbook to the user.
    virtual void setVisible(Ref application, bool visible) = 0;
    // "DisplayAlerts": false (the filler) or the text "0" (the blank template).
    virtual void setDisplayAlerts(Ref application, const QVariant &value) = 0;
    // "Workbooks" (a property, no parentheses).
    virtual Ref workbooks(Ref application) = 0;
    // "Open(const QString&)": the opened workbook.
    virtual Ref open(Ref workbooks, const QString &path) = 0;
    // Why the last Open gave no workbook, as far as the backend can tell.
    virtual PackageRefusal openRefusal() const { return PackageRefusal::Unreadable; }
    // Why the last Open failed in words, empty when the backend cannot tell.
    virtual QString lastError() const { return QString(); }
    // "Add()": a new empty workbook, which becomes the active one.
    virtual Ref add(Ref workbooks) = 0;
    // "Worksheets".
    virtual Ref worksheets(Ref workbook) = 0;
    // "Count()" of the worksheet collection.
    virtual QVariant count(Ref worksheets) = 0;
    // "Item( int )", 1-based.
    virtual Ref item(Ref worksheets, int number) = 0;
    // "ActiveSheet()".
    virtual Ref activeSheet(Ref application) = 0;
    // "Activate()" on a worksheet, a cell or a workbook.
    virtual bool activate(Ref object) = 0;
    // "Cells()": the range of all cells of a worksheet.
    virtual Ref cells(Ref worksheet) = 0;
    // "Cells(const QVariant&,const QVariant&)": one cell, 1-based.
    virtual Ref cell(Ref worksheet, int row, int column) = 0;
    // "Columns(const QString &)" and its "AutoFit()".
    virtual Ref columns(Ref worksheet, const QString &range) = 0;
    virtual void autoFit(Ref columns) = 0;
    // "Find(QVariant)" with What: a cell whose text holds it, or 0.
    virtual Ref find(Ref range, const QString &what) = 0;
    // "FindNext(QVariant)" with After: the next hit, the first again after
    // the last one, or 0.
    virtual Ref findNext(Ref range, Ref after) = 0;
    // "Row" and "Column" of a cell.
    virtual QVariant row(Ref cell) = 0;
    virtual QVariant column(Ref cell) = 0;
    // "Value()" of a cell.
    virtual QVariant value(Ref cell) = 0;
    // "Replace(QVariant, QVariant, QVariant, QVariant, QVariant)": every
    // occurrence of what inside the range's cell texts, literally. A cell
    // whose whole text becomes the replacement is stored as the number when
    // one is given (a number field's value alone in its cell).
    virtual void replace(Ref range, const QString &what, const QString &replacement, int lookAt,
                         int searchOrder, bool matchCase, const QVariant &number = QVariant()) = 0;
    // "Replace(QVariant, QVariant)" with an empty replacement: removes what.
    virtual void replace(Ref range, const QString &what, const QVariant &replacement) = 0;
    // "SetValue(QVariant)" / "SetValue(const QVariant&)" of a cell.
    virtual void setValue(Ref cell, const QVariant &value) = 0;
    // SaveAs with the path only, on a workbook or a worksheet; false with the
    // reason when the file was not written.
    virtual bool saveAs(Ref object, const QString &path, QString *error = nullptr) = 0;
    // The last SaveAs wrote nothing because the workbook would not have been
    // whole (a part name no package may hold, or what was written did not
    // read back as it was saved); its error says why.
    virtual bool saveDamaged() const { return false; }
    // "Pictures()" of a worksheet, and its "Insert(QString)" at the active
    // cell; false when the picture could not be placed.
    virtual Ref pictures(Ref worksheet) = 0;
    virtual bool insertPicture(Ref pictures, const QString &path) = 0;
    // "Quit()".
    virtual void quit(Ref application) = 0;
    // Drops the handle (the wrapper), not the object it stands for.
    virtual void release(Ref object) = 0;
    // Why the last open or save failed when LibreOffice converted the file
    // (NoFailure when it did not come to that).
    virtual LibreOfficeBridge::Failure bridgeFailure() const { return LibreOfficeBridge::NoFailure; }

private:
    UrlOpener::Failed m_handOverFailed;
};

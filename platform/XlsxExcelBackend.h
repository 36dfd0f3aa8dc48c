#pragma once

#include "DrawingIds.h"
#include "ExcelLayer.h"
#include "OoxmlPackage.h"
#include "XlsxSheet.h"
#include "XlsxStyles.h"
#include "XlsxTable.h"

#include <QHash>
#include <QString>

#include <map>
#include <memory>
#include <vector>

class QTemporaryDir;

// The Excel layer over workbook files themselves: an .xlsx is edited as
// its package of parts (shared strings, inline strings and rich-text runs
// searched and replaced in place, pictures anchored in each sheet's
// drawing), saved atomically with formulas set to compute on load. An .xls
// goes through LibreOffice both ways. Making the application visible hands
// the saved workbook to the desktop.
class XlsxExcelBackend : public ExcelLayer
{
public:
    XlsxExcelBackend();
    ~XlsxExcelBackend() override;

    Ref createApplication() override;
    void setVisible(Ref application, bool visible) override;
    void setDisplayAlerts(Ref application, const QVariant &value) override;
    Ref workbooks(Ref application) override;
    Ref open(Ref workbooks, const QString &path) override;
    PackageRefusal openRefusal() const override { return m_refusal; }
    // Why the last open failed.
    QString lastError() const override { return m_error; }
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
    bool saveDamaged() const override { return m_saveDamaged; }
    Ref pictures(Ref worksheet) override;
    bool insertPicture(Ref pictures, const QString &path) override;
    void quit(Ref application) override;
    void release(Ref object) override;
    LibreOfficeBridge::Failure bridgeFailure() const override { return m_bridgeFailure; }

    // An empty one-sheet workbook, as Add() makes it.
    static OoxmlPackage emptyWorkbook();

private:
    enum Kind { Application, Workbooks, Workbook, Worksheets, Worksheet, Range, Cell, Pictures, Columns };
    struct Object
    {
        Kind kind = Application;
        int sheet = -1; // 0-based
        int row = 0;
        int column = 0;
    };
    struct Sheet
    {
        QString part;
        pugi::xml_document doc;
        std::unique_ptr<XlsxSheet> cells;
        int activeRow = 1;
        int activeColumn = 1;
        struct Table
        {
            QString part;
            std::unique_ptr<pugi::xml_document> doc;
            std::unique_ptr<XlsxTable> table;
        };
        std::vector<Table> tables;
    };

    Ref make(const Object &object);
    bool load();
    Sheet *sheetOf(Ref ref);
    XlsxSheet *cellsOf(Ref ref);
    Ref hit(int sheet, int index);
    bool writeWorkbook(const QString &path, QString *error);
    // Tables whose header cells were filled take the filled texts as their
    // column names, and the workbook's formulas follow.
    void followTableHeaders();
    pugi::xml_document *drawingFor(Sheet &sheet, QString *partName);
    // The first free part name of a pattern ("xl/media/image%1.png"), counted from 1.
    QString unusedPart(const QString &pattern);

    QHash<Ref, Object> m_objects;
    Ref m_next = 1;
    bool m_book = false;
    OoxmlPackage m_package;
    QString m_workbookPart;
    pugi::xml_document m_workbookDoc;
    QString m_stringsPart;
    pugi::xml_document m_stringsDoc;
    std::unique_ptr<XlsxStrings> m_strings;
    std::vector<std::unique_ptr<Sheet>> m_sheets;
    std::map<QString, std::unique_ptr<pugi::xml_document>> m_drawings;
    std::map<QString, DrawingIds> m_drawingIds; // per drawing part: its objects' id space
    QHash<QString, int> m_partNumbers;          // per name pattern: the lowest number that may be free
    QHash<Ref, QString> m_findWhat; // per cell range: what its last Find looked for
    QString m_stylesPart;
    pugi::xml_document m_stylesDoc;
    std::unique_ptr<XlsxStyles> m_styles;
    int m_activeSheet = 0;
    QString m_savedPath;
    PackageRefusal m_refusal = PackageRefusal::None;
    QString m_error;
    QString m_overBudget; // why load found the workbook costing more than a fill may spend
    bool m_saveDamaged = false;
    LibreOfficeBridge::Failure m_bridgeFailure = LibreOfficeBridge::NoFailure;
    std::unique_ptr<QTemporaryDir> m_temp; // .xls conversions
};

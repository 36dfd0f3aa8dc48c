#pragma once

#include "ExcelLayer.h"
#include "templateFieldWalk.h"

#include <QHash>
#include <QList>
#include <QString>

class OfficeProgress;
class Translator;
class omObject;

// The starter Excel template of an object: captions in column A, tokens in
// column B, the examples of the other functions in column A, written
// through the Excel layer and handed to the user.
class BlankExcelTemplate
{
public:
    struct CellText
    {
        int row;    // 1-based
        int column; // 1 = A, 2 = B
        QString text;
    };

    // The sheet's cells in writing order. Constants are listed by name in
    // code-point order, so the sheet is the same from run to run.
    static QList<CellText> layout(const omObject *object, const ObjectLookup &objectById,
                                  const QHash<QString, QString> &constants, const Translator *translator);

    // progress: the overlay the writing moves; null when there is none.
    BlankExcelTemplate(ExcelLayer &layer, const Translator *translator, OfficeProgress *progress = nullptr);

    // Writes the cells into a new workbook saved at path; false when the
    // spreadsheet could not make the workbook or the file was not written.
    bool write(const QString &path, const QList<CellText> &cells, QString *error = nullptr);

private:
    QString t(const char *key) const;

    ExcelLayer &m_layer;
    const Translator *m_translator;
    OfficeProgress &m_progress;
};

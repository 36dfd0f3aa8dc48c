#pragma once

#include "ExcelLayer.h"
#include "TemplateContext.h"

#include <QLocale>
#include <QString>
#include <QStringList>

#include <functional>

class OfficeProgress;
class omObject;

// Fills a copy of an Excel template (.xlsx, or .xls through LibreOffice)
// from the record a browse form shows, driving the spreadsheet through the
// Excel layer: every worksheet from the last to the first, every token of
// every string cell, then the results written back, pictures anchored at
// each of their cells, the copy saved in ".doc" and handed to the user.
class ExcelFiller
{
public:
    // A replacement text may be at most this long in one Replace call;
    // longer ones are chained through a continuation tag.
    static constexpr int maxReplaceLength = 255;
    // A spreadsheet whose FindNext never returns to its first hit must not
    // keep the fill spinning: no sheet yields more hits than this.
    static constexpr int maxHitsPerSheet = 1 << 20;

    // progress: the overlay the fill moves; null when there is none.
    ExcelFiller(ExcelLayer &layer, const TemplateContext &context, OfficeProgress *progress = nullptr);

    // A critical message (the access and open failures); default: MessageSeam.
    std::function<void(const QString &)> message;
    QLocale locale; // the one the values were formatted in (number cells)

    // The whole fill. object: the form's object (its name and main field name
    // the output); objectById: for a link main field. Returns the output path,
    // empty when the fill ended early. A fill that runs out of memory ends
    // with the template's "too large" box, its working copy gone.
    QString fill(const QString &templatePath, const QString &suffix, const omObject *object,
                 const std::function<omObject *(int)> &objectById);

private:
    QString fillCopy(const QString &templatePath, const QString &suffix, const omObject *object,
                     const std::function<omObject *(int)> &objectById);
    QString t(const char *key) const;
    void say(const QString &text) const;
    void fail(ExcelLayer::Ref application);
    bool scanSheet(ExcelLayer::Ref cellsRange, QStringList *tokens);
    bool writeSheet(ExcelLayer::Ref worksheets, int number);
    QVariant numberFor(const QString &token, const QString &text) const;

    ExcelLayer &m_layer;
    const TemplateContext &m_context;
    OfficeProgress &m_progress;
    QList<QPair<QString, QString>> m_texts;    // token, text, in the order found
    QList<QPair<QString, QString>> m_pictures; // token, absolute picture path
    ExcelLayer::Ref m_application = 0;         // while a fill has one
};

/*
 * Lays out the cells of a starter spreadsheet for an object and writes them through the Excel
 * layer. The static layout first walks the template fields, then appends sections for constants,
 * number and date functions and other example calls, each preceded by an empty row. write opens a
 * hidden application, adds a workbook, fills its active sheet, fits column A, saves, and then
 * shows the application, quitting it on any failure before the save succeeds.
 */
#include "BlankExcelTemplate.h"

#include "BlankTemplateOutline.h"
#include "MessageSeam.h"
#include "OfficeOutput.h"
#include "OfficeProgress.h"
#include "Translator.h"
#include "Types.h"
#include "omObject.h"


namespace {
// "Client.Name)", "Client.Town.Title)" for a link main field, or empty when
// the linked object is gone or has no fields.
QString mainArgument(const omObject *object, const ObjectLookup &objectById)
{
    const QString path = mainFieldPath(object, objectById);
    // An empty path stays empty instead of becoming a lone ")".
    return path.isEmpty() ? QString() : path + QLatin1Char(')');
}
}

QList<BlankExcelTemplate::CellText> BlankExcelTemplate::layout(const omObject *object,
                                                               const ObjectLookup &objectById,
                                                               const QHash<QString, QString> &constants,
                                                               const Translator *translator)
{
    QList<CellText> cells;
    if (!object)
        return cells;
    int row = 1;
    // put always advances row, so a call with both texts empty still leaves a blank row.
    auto put = [&cells, &row](const QString &a, const QString &b = QString()) {
        if (!a.isEmpty())
            cells.append({row, 1, a});
        if (!b.isEmpty())
            cells.append({row, 2, b});
        ++row;
    };
    auto heading = [&](const char *key) {
        ++row; // one empty row before every section but the fields
        put(translate(translator, key));
    };

    for (const TemplateField &f : walkTemplateFields(object, objectById).fields) {
        // A display path starts with the object's name, and the caption drops that first segment:
        // "Invoice.Customer.Name" is captioned "Customer.Name" with the token
        // "[Invoice.Customer.Name]".
        const qsizetype dot = f.displayPath.indexOf(QLatin1Char('.'));
        if (dot >= 0)
            put(f.displayPath.mid(dot + 1), QLatin1Char('[') + f.displayPath + QLatin1Char(']'));
    }

    if (!constants.isEmpty()) {
        heading("Constants");
        for (const QString &name : BlankTemplateOutline::constantNames(constants))
            put(name, QLatin1Char('[') + name + QLatin1Char(']'));
    }

    // Only the first number field serves as the example argument for every number function, and
    // the same holds for dates below.
    const QList<omField *> numbers = object->fieldsOfType(ftNumber);
    if (!numbers.isEmpty()) {
        heading("Functions for number");
        for (const QString &name : BlankTemplateOutline::numberFunctionNames(translator))
            put(name, QStringLiteral("[%1(%2.%3)]").arg(name, object->name, numbers.first()->name));
    }

    const QList<omField *> dates = object->fieldsOfType(ftDate);
    if (!dates.isEmpty()) {
        heading("Functions for date");
        for (const QString &name : BlankTemplateOutline::dateFunctionNames(translator))
            put(name, QStringLiteral("[%1(%2.%3)]").arg(name, object->name, dates.first()->name));
    }

    // This section appears for any object with fields, even when it has no string field or no main
    // field path.
    if (!object->fields.isEmpty()) {
        heading("Other functions");
        const QList<omField *> strings = object->fieldsOfType(ftString);
        if (!strings.isEmpty())
            put(QStringLiteral("[%1(%2.%3)]").arg(translate(translator, "Lower"), object->name, strings.first()->name));
        const QString main = mainArgument(object, objectById);
        // Each call takes the main argument, which already carries its closing parenthesis.
        for (const char *call : {"1(", "2(", "-1(", "-2(", "image(", "text("})
            put(QLatin1Char('[') + QLatin1String(call) + main + QLatin1Char(']'));
        put(QStringLiteral("[%1(%2.%3)]")
                .arg(translate(translator, "Barcode"), object->name, translate(translator, "Field")));
    }
    return cells;
}

// With no progress given, the shared OfficeProgress::none() is bound to the reference, so every
// progress call below can be made unconditionally.
BlankExcelTemplate::BlankExcelTemplate(ExcelLayer &layer, const Translator *translator, OfficeProgress *progress)
    : m_layer(layer), m_translator(translator), m_progress(progress ? *progress : OfficeProgress::none())
{
}

QString BlankExcelTemplate::t(const char *key) const
{
    return translate(m_translator, key);
}

bool BlankExcelTemplate::write(const QString &path, const QList<CellText> &cells, QString *error)
{
    // Four steps: one before opening, one once the application exists, one when the workbook is
    // added, and one after the save.
    m_progress.setMaximum(4);
    m_progress.step();
    m_progress.setText(t("Opening Excel"));
    m_progress.show();
    const ExcelLayer::Ref app = m_layer.createApplication();
    m_progress.step();
    ExcelLayer::Ref books = 0, book = 0, sheet = 0;
    if (app) {
        // The application is hidden and its alerts are off while it is filled, so saving over an
        // existing file does not stop at a prompt. It becomes visible only after the save.
        m_layer.setVisible(app, false);
        m_layer.setDisplayAlerts(app, QStringLiteral("0"));
        books = m_layer.workbooks(app);
    }
    if (books) {
        m_progress.step();
        m_progress.setText(t("Creating structure"));
        book = m_layer.add(books);
        // The workbooks collection is released once the book is added, while the application
        // reference is kept until the end.
        m_layer.release(books);
    }
    if (book)
        sheet = m_layer.activeSheet(app);
    // A failure before a sheet exists quits the application, if it started, and returns false
    // without touching error.
    if (!sheet) {
        if (app)
            m_layer.quit(app);
        m_progress.hide();
        return false;
    }
    for (const CellText &c : cells) {
        const ExcelLayer::Ref cell = m_layer.cell(sheet, c.row, c.column);
        // A cell the layer cannot reach is skipped, and the remaining cells are still written.
        if (!cell)
            continue;
        m_layer.setValue(cell, c.text);
        m_layer.release(cell);
    }
    // Fitted once the captions are in: an empty column has nothing to fit.
    if (const ExcelLayer::Ref columnA = m_layer.columns(sheet, QStringLiteral("A:A"))) {
        m_layer.autoFit(columnA);
        m_layer.release(columnA);
    }
    const bool saved = m_layer.saveAs(sheet, path, error);
    // The sheet and the book are released whether or not the save worked.
    m_layer.release(sheet);
    m_layer.release(book);
    if (!saved) {
        m_layer.quit(app);
        m_progress.hide();
        return false;
    }
    m_progress.step();
    // The handler built from the translated "No program was found" text and a critical box is
    // given to the layer before the application is shown.
    m_layer.setHandOverFailed(UrlOpener::showing(t("No program was found to open %1."),
                                                 [title = t("Error")](const QString &text) { criticalBox(title, text); }));
    // The application is left running and visible for the user; only this reference to it is
    // released.
    m_layer.setVisible(app, true);
    m_layer.release(app);
    m_progress.hide();
    return true;
}

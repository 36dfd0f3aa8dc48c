/*
 * Implements the ExcelLayer object model over a workbook package held in memory. Each call hands
 * out an integer Ref that maps to a small Object record in m_objects, and later calls look that
 * record up to reach a parsed sheet. open() reads the file, converting an .xls through
 * LibreOfficeBridge first, and load() then parses the workbook, shared strings, styles, worksheets
 * and tables into pugixml documents, refusing the workbook before any fill begins. Finds,
 * replacements, value sets and picture insertions edit those in-memory documents, and nothing goes
 * back into the package until saveAs() runs writeWorkbook(). quit() drops the parsed state, after
 * which sheetOf finds no sheet for any Ref.
 */
#include "XlsxExcelBackend.h"

#include "LibreOfficeBridge.h"
#include "PackageLimits.h"
#include "ReplacingFile.h"
#include "PictureFile.h"
#include "UrlOpener.h"
#include "XlsxXml.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <algorithm>
#include <cstring>

namespace {
// Prefix shared by every relationship type this file asks for. Without its final slash it is also
// the namespace bound to the r: prefix in the parts emptyWorkbook writes.
const char *const relBase = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/";

// Builds a full relationship type from its last segment: "styles" gives relBase followed by
// styles.
QString relType(const char *name)
{
    return QLatin1String(relBase) + QLatin1String(name);
}

// Decides by the last suffix only, ignoring case: "Book.XLS" counts, but "book.xls.xlsx" does not.
bool isXls(const QString &path)
{
    return QFileInfo(path).suffix().compare(QLatin1String("xls"), Qt::CaseInsensitive) == 0;
}

// Returns the first attribute whose name has a prefix and the local name id, whatever that prefix
// is, so r:id and x:id both match. An unprefixed id does not match, and no match gives an empty
// string.
QString attributeEndingId(pugi::xml_node node)
{
    for (pugi::xml_attribute a : node.attributes()) {
        const char *colon = std::strchr(a.name(), ':');
        if (colon && std::strcmp(colon + 1, "id") == 0)
            return QString::fromUtf8(a.value());
    }
    return QString();
}
}

// The counter is held by reference and advanced past each taken name, so a later call with the
// same pattern resumes there. It is not advanced past the name returned, so the caller must add
// that part before asking again. For example, with image1 and image2 present, n goes 1, 2, 3 and
// image3 is returned.
QString XlsxExcelBackend::unusedPart(const QString &pattern)
{
    // Parts are only added while a workbook is open: the numbers below the
    // last one found stay taken.
    int &n = m_partNumbers[pattern];
    // A new entry starts at 0, but numbering starts at 1.
    n = qMax(n, 1);
    // Nor one that differs from a part's only in case.
    while (m_package.has(pattern.arg(n)) || !m_package.unfitName(pattern.arg(n)).isEmpty())
        ++n;
    return pattern.arg(n);
}

// Both are defaulted here, where QTemporaryDir is a complete type, so the unique_ptr holding it
// can be destroyed.
XlsxExcelBackend::XlsxExcelBackend() = default;
XlsxExcelBackend::~XlsxExcelBackend() = default;

// The minimal package holds content types, a root relationship to the workbook, one sheet named
// Sheet1 reached through rId1, empty styles and shared strings counting 0. load() then reads it
// like any opened file.
OoxmlPackage XlsxExcelBackend::emptyWorkbook()
{
    static const char *const head = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n";
    const QString main = QStringLiteral("http://schemas.openxmlformats.org/spreadsheetml/2006/main");
    const QString ct = QStringLiteral("application/vnd.openxmlformats-officedocument.spreadsheetml.");
    OoxmlPackage p;
    // Every XML part gets the same UTF-8 declaration in front of its text.
    auto put = [&p](const char *name, const QString &xml) {
        p.setPart(QString::fromLatin1(name), QByteArray(head) + xml.toUtf8());
    };
    put("[Content_Types].xml",
        QStringLiteral("<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
                       "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
                       "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
                       "<Override PartName=\"/xl/workbook.xml\" ContentType=\"%1sheet.main+xml\"/>"
                       "<Override PartName=\"/xl/worksheets/sheet1.xml\" ContentType=\"%1worksheet+xml\"/>"
                       "<Override PartName=\"/xl/styles.xml\" ContentType=\"%1styles+xml\"/>"
                       "<Override PartName=\"/xl/sharedStrings.xml\" ContentType=\"%1sharedStrings+xml\"/>"
                       "</Types>")
            .arg(ct));
    put("_rels/.rels", QStringLiteral("<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
                                      "<Relationship Id=\"rId1\" Type=\"%1officeDocument\" Target=\"xl/workbook.xml\"/>"
                                      "</Relationships>")
                           .arg(QLatin1String(relBase)));
    // The workbook's rId1 resolves through xl/_rels/workbook.xml.rels, written below, to
    // worksheets/sheet1.xml.
    put("xl/workbook.xml", QStringLiteral("<workbook xmlns=\"%1\" xmlns:r=\"%2\"><bookViews><workbookView/></bookViews>"
                                          "<sheets><sheet name=\"Sheet1\" sheetId=\"1\" r:id=\"rId1\"/></sheets></workbook>")
                               .arg(main, QLatin1String(relBase).chopped(1)));
    put("xl/_rels/workbook.xml.rels",
        QStringLiteral("<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
                       "<Relationship Id=\"rId1\" Type=\"%1worksheet\" Target=\"worksheets/sheet1.xml\"/>"
                       "<Relationship Id=\"rId2\" Type=\"%1styles\" Target=\"styles.xml\"/>"
                       "<Relationship Id=\"rId3\" Type=\"%1sharedStrings\" Target=\"sharedStrings.xml\"/>"
                       "</Relationships>")
            .arg(QLatin1String(relBase)));
    put("xl/worksheets/sheet1.xml", QStringLiteral("<worksheet xmlns=\"%1\" xmlns:r=\"%2\"><sheetData/></worksheet>")
                                        .arg(main, QLatin1String(relBase).chopped(1)));
    // Set directly rather than through put, so no declaration is prepended to the bytes XlsxStyles
    // supplies.
    p.setPart(QStringLiteral("xl/styles.xml"), XlsxStyles::emptyPart());
    put("xl/sharedStrings.xml", QStringLiteral("<sst xmlns=\"%1\" count=\"0\" uniqueCount=\"0\"/>").arg(main));
    return p;
}

// Refs count up from 1 and quit() does not reset them, so 0 stays free as the failure value every
// method returns.
ExcelLayer::Ref XlsxExcelBackend::make(const Object &object)
{
    const Ref ref = m_next++;
    m_objects.insert(ref, object);
    return ref;
}

// Resolves any Ref that carries a sheet index (worksheet, range, cell, columns, pictures) to its
// parsed sheet. It fails with no open book, with an unknown or released Ref, or with a kind whose
// sheet is still the default -1.
XlsxExcelBackend::Sheet *XlsxExcelBackend::sheetOf(Ref ref)
{
    const auto it = m_objects.constFind(ref);
    if (!m_book || it == m_objects.constEnd() || it->sheet < 0 || it->sheet >= int(m_sheets.size()))
        return nullptr;
    return m_sheets[it->sheet].get();
}

XlsxSheet *XlsxExcelBackend::cellsOf(Ref ref)
{
    Sheet *sheet = sheetOf(ref);
    return sheet ? sheet->cells.get() : nullptr;
}

// Rebuilds every parse from m_package in order: weigh, workbook, shared strings, styles, each
// worksheet with its tables, then the names a fill may add and the parts it will read. It returns
// false at the first refusal and sets m_book only on success. open() then takes the reason from
// m_overBudget or from the package.
bool XlsxExcelBackend::load()
{
    m_sheets.clear();
    m_drawings.clear();
    m_drawingIds.clear();
    m_partNumbers.clear();
    m_strings.reset();
    m_overBudget.clear();
    // The first officeDocument target of the package root is the workbook. An empty result fails
    // the load just below.
    m_workbookPart = m_package.relationshipTargets(QString(), relType("officeDocument")).value(0);
    // Every part the fill parses is weighed together, by what the zip
    // declares, before the first is inflated.
    if (!m_workbookPart.isEmpty()) {
        QStringList parsed{m_workbookPart};
        for (const char *type : {"worksheet", "chartsheet", "sharedStrings", "styles"})
            parsed += m_package.relationshipTargets(m_workbookPart, relType(type));
        parsed << QStringLiteral("[Content_Types].xml");
        if (!m_package.weigh(parsed))
            return false;
    }
    if (m_workbookPart.isEmpty() || !m_package.parsePart(m_workbookPart, m_workbookDoc))
        return false;
    // The result of parsing the shared strings is not checked here; only the root element's name
    // is checked next.
    m_stringsPart = m_package.relationshipTargets(m_workbookPart, relType("sharedStrings")).value(0);
    m_stringsDoc.reset();
    if (!m_stringsPart.isEmpty())
        m_package.parsePart(m_stringsPart, m_stringsDoc);
    // The shared strings are written where the workbook says they are: a
    // part of another kind there (the styles, a sheet) would be replaced.
    const pugi::xml_node strings = m_stringsDoc.document_element();
    if (strings && std::strcmp(xlsxLocalName(strings), "sst") != 0) {
        m_package.refuseAsDamaged(QStringLiteral("%1, the workbook's shared strings, holds no shared strings")
                                      .arg(m_stringsPart));
        return false;
    }
    m_strings = std::make_unique<XlsxStrings>(m_stringsDoc);
    m_stylesPart = m_package.relationshipTargets(m_workbookPart, relType("styles")).value(0);
    m_stylesDoc.reset();
    // A missing styles part does not count as unreadable: XlsxStyles starts from an empty document
    // marked usable. Only a named part that fails to parse passes false.
    const bool unreadable =
        !m_stylesPart.isEmpty() && !m_package.parsePart(m_stylesPart, m_stylesDoc);
    m_styles = std::make_unique<XlsxStyles>(m_stylesDoc, !unreadable);

    const pugi::xml_node sheets = xlsxChild(m_workbookDoc.document_element(), "sheets");
    // The count is summed across sheets, so the budget caps the whole workbook. With a limit of
    // 1000, sheets of 600 and 500 places fail on the second.
    qint64 tokenPlaces = 0;
    for (pugi::xml_node s : sheets.children()) {
        if (s.type() != pugi::node_element)
            continue;
        // The sheet's relationship id is read from whichever prefixed id attribute it carries,
        // then resolved against the workbook's relationships.
        const QString part = m_package.relationshipTarget(m_workbookPart, attributeEndingId(s));
        auto sheet = std::make_unique<Sheet>();
        // A sheet without a resolvable, present part is skipped without failing the load. Like
        // chart sheets, it takes no place in m_sheets, so item() numbers count only loaded
        // worksheets.
        if (part.isEmpty() || !m_package.has(part))
            continue;
        // A sheet that does not parse (broken, or refused for its size) is
        // no sheet to pass over: the workbook is not filled without it.
        if (!m_package.parsePart(part, sheet->doc))
            return false;
        // Chart sheets are no worksheets: they hold no cells.
        if (std::strcmp(xlsxLocalName(sheet->doc.document_element()), "worksheet") != 0)
            continue;
        // The part is recorded only once the root is known to be a worksheet.
        sheet->part = part;
        sheet->cells = std::make_unique<XlsxSheet>(sheet->doc, *m_strings, *m_styles);
        if (sheet->cells->isDamaged())
            return false;
        tokenPlaces += sheet->cells->tokenPlaces();
        if (tokenPlaces > PackageLimits::current().tokenPlaces) {
            m_overBudget = QStringLiteral("the tokens of %1 stand in %2 places of its cells, more than the %3 a "
                                          "workbook's may")
                               .arg(part, QString::number(tokenPlaces),
                                    QString::number(PackageLimits::current().tokenPlaces));
            return false;
        }
        // A table's header cells are its column names: they stay text.
        for (const QString &tablePart : m_package.relationshipTargets(part, relType("table"))) {
            // The document is kept on the heap so the XlsxTable built over it keeps a stable
            // address when the Table moves into the vector.
            Sheet::Table t{tablePart, std::make_unique<pugi::xml_document>(), nullptr};
            // Unparseable tables, invalid tables and tables without a header row stay out of
            // tables, so followTableHeaders never renames them.
            if (!m_package.parsePart(tablePart, *t.doc))
                continue;
            t.table = std::make_unique<XlsxTable>(*t.doc);
            if (!t.table->isValid() || t.table->headerRow() == 0)
                continue;
            // With header row 1, first column 2 and three columns, cells B1, C1 and D1 are kept as
            // text.
            for (int i = 0; i < t.table->columnCount(); ++i)
                sheet->cells->keepAsText(t.table->headerRow(), t.table->firstColumn() + i);
            sheet->tables.push_back(std::move(t));
        }
        m_sheets.push_back(std::move(sheet));
    }
    // Parts a fill may add where the template names them or has none yet,
    // as it names them: a name no package may hold refuses the template now.
    QStringList added{QStringLiteral("[Content_Types].xml"), m_stringsPart, m_stylesPart,
                      OoxmlPackage::relsPartName(m_workbookPart)};
    for (const auto &sheet : m_sheets)
        added << OoxmlPackage::relsPartName(sheet->part);
    added.removeAll(QString());
    if (!m_package.mayAdd(added))
        return false;
    // What filling reads later is weighed now, so that a refusal comes at
    // the open and not halfway through a fill.
    m_package.part(QStringLiteral("[Content_Types].xml"));
    m_package.part(m_package.relationshipTargets(m_workbookPart, relType("styles")).value(0));
    for (const auto &sheet : m_sheets)
        for (const QString &drawing : m_package.relationshipTargets(sheet->part, relType("drawing"))) {
            m_package.part(drawing);
            m_package.part(OoxmlPackage::relsPartName(drawing));
        }
    if (m_package.refusal() != PackageRefusal::None)
        return false;
    // Each load starts on the first loaded worksheet.
    m_activeSheet = 0;
    m_book = true;
    return true;
}

ExcelLayer::Ref XlsxExcelBackend::createApplication()
{
    // The application is only a record; nothing is started.
    return make({Application});
}

// This acts only after a successful saveAs has set m_savedPath. quit() does not clear it, so the
// last saved file is opened.
void XlsxExcelBackend::setVisible(Ref, bool visible)
{
    // Showing the application is handing the workbook to the user.
    if (visible && !m_savedPath.isEmpty())
        UrlOpener::openFile(m_savedPath, handOverFailed());
}

void XlsxExcelBackend::setDisplayAlerts(Ref, const QVariant &)
{
    // Nothing here ever asks the user.
}

ExcelLayer::Ref XlsxExcelBackend::workbooks(Ref application)
{
    // Any known Ref serves as the application here; its kind is not checked.
    return m_objects.contains(application) ? make({Workbooks}) : 0;
}

ExcelLayer::Ref XlsxExcelBackend::open(Ref, const QString &path)
{
    m_book = false;
    // The refusal starts as Unreadable so that every early return reports a failure; only success
    // sets None.
    m_refusal = PackageRefusal::Unreadable;
    m_error.clear();
    m_bridgeFailure = LibreOfficeBridge::NoFailure;
    QString file = path;
    // The .xls is converted into the in folder of a new temporary directory, and the .xlsx made
    // there is opened instead. m_temp keeps that directory until quit() or the next .xls open.
    if (isXls(path)) {
        m_temp = std::make_unique<QTemporaryDir>();
        const QString in = m_temp->filePath(QStringLiteral("in"));
        QDir().mkpath(in);
        // On a failed conversion, m_error and m_bridgeFailure hold what convert reported, and the
        // refusal stays Unreadable.
        if (!m_temp->isValid()
            || !LibreOfficeBridge::convert({path}, QStringLiteral("xlsx"), in, &m_error, -1, &m_bridgeFailure))
            return 0;
        file = LibreOfficeBridge::outputPath(path, QStringLiteral("xlsx"), in);
    }
    // What LibreOffice made is read under the same bounds as any package.
    m_package = OoxmlPackage();
    if (!m_package.open(file)) {
        // A refusal the package recorded is passed on; a plain failure to open counts as
        // Unreadable.
        m_refusal = m_package.refusal() == PackageRefusal::None ? PackageRefusal::Unreadable : m_package.refusal();
        m_error = m_package.refusal() == PackageRefusal::None ? QStringLiteral("not a zip package")
                                                              : m_package.refusalReason();
        return 0;
    }
    if (m_package.isStrict()) {
        m_refusal = PackageRefusal::Strict;
        m_error = QStringLiteral("saved as Strict Open XML");
        return 0;
    }
    // m_overBudget is checked first because the token budget is load's own limit, for which the
    // package records no refusal.
    if (!load()) {
        if (!m_overBudget.isEmpty()) {
            m_refusal = PackageRefusal::TooLarge;
            m_error = m_overBudget;
            return 0;
        }
        m_refusal = m_package.refusal() == PackageRefusal::None ? PackageRefusal::Unreadable : m_package.refusal();
        m_error = m_package.refusal() == PackageRefusal::None ? QStringLiteral("not a workbook")
                                                               : m_package.refusalReason();
        return 0;
    }
    m_refusal = PackageRefusal::None;
    return make({Workbook});
}

ExcelLayer::Ref XlsxExcelBackend::add(Ref)
{
    // Replaces whatever was open with the built-in empty package and loads it like a file, without
    // resetting the refusal state open() keeps.
    m_package = emptyWorkbook();
    return load() ? make({Workbook}) : 0;
}

ExcelLayer::Ref XlsxExcelBackend::worksheets(Ref workbook)
{
    return m_book && m_objects.contains(workbook) ? make({Worksheets}) : 0;
}

QVariant XlsxExcelBackend::count(Ref)
{
    // Only loaded worksheets are counted, not chart sheets or sheets whose part was missing.
    return m_book ? int(m_sheets.size()) : 0;
}

ExcelLayer::Ref XlsxExcelBackend::item(Ref, int number)
{
    // number is 1-based: item(1) is m_sheets[0], and 0 or anything past the count gives 0.
    if (!m_book || number < 1 || number > int(m_sheets.size()))
        return 0;
    return make({Worksheet, number - 1});
}

ExcelLayer::Ref XlsxExcelBackend::activeSheet(Ref)
{
    // Each call makes a new Ref, even for the same sheet.
    return m_book && !m_sheets.empty() ? make({Worksheet, m_activeSheet}) : 0;
}

// A worksheet becomes the active sheet, and a cell becomes its sheet's active cell, where
// insertPicture anchors the next picture. Other kinds, and a worksheet whose sheet no longer
// resolves, succeed without effect.
bool XlsxExcelBackend::activate(Ref object)
{
    const auto it = m_objects.constFind(object);
    if (it == m_objects.constEnd())
        return false;
    if (it->kind == Worksheet && sheetOf(object))
        m_activeSheet = it->sheet;
    if (it->kind == Cell) {
        Sheet *sheet = sheetOf(object);
        if (!sheet)
            return false;
        sheet->activeRow = it->row;
        sheet->activeColumn = it->column;
    }
    return true;
}

ExcelLayer::Ref XlsxExcelBackend::cells(Ref worksheet)
{
    return sheetOf(worksheet) ? make({Range, m_objects.value(worksheet).sheet}) : 0;
}

ExcelLayer::Ref XlsxExcelBackend::cell(Ref worksheet, int row, int column)
{
    // Rows and columns are 1-based; no upper bound is checked here.
    if (!sheetOf(worksheet) || row < 1 || column < 1)
        return 0;
    return make({Cell, m_objects.value(worksheet).sheet, row, column});
}

ExcelLayer::Ref XlsxExcelBackend::columns(Ref worksheet, const QString &range)
{
    int row = 0, column = 0;
    // Only the range's first column counts: "C:E" is read as C1, so the Columns Ref holds column 3
    // alone.
    if (!sheetOf(worksheet) || !XlsxSheet::parseReference(range.section(QLatin1Char(':'), 0, 0) + "1", &row, &column))
        return 0;
    return make({Columns, m_objects.value(worksheet).sheet, 0, column});
}

void XlsxExcelBackend::autoFit(Ref columns)
{
    if (XlsxSheet *cells = cellsOf(columns))
        cells->autoFit(m_objects.value(columns).column);
}

// index is a position in the sheet's cells() list, negative for no match. sheet is used unchecked,
// so callers pass one that cellsOf has already resolved.
ExcelLayer::Ref XlsxExcelBackend::hit(int sheet, int index)
{
    if (index < 0)
        return 0;
    const XlsxSheet::Cell &c = m_sheets[sheet]->cells->cells()[index];
    return make({Cell, sheet, c.row, c.column});
}

ExcelLayer::Ref XlsxExcelBackend::find(Ref range, const QString &what)
{
    XlsxSheet *cells = cellsOf(range);
    if (!cells)
        return 0;
    // The text is kept per range Ref so findNext can repeat the search; a later find on the same
    // range overwrites it.
    m_findWhat.insert(range, what);
    return hit(m_objects.value(range).sheet, cells->find(what, 0, 0, false));
}

ExcelLayer::Ref XlsxExcelBackend::findNext(Ref range, Ref after)
{
    XlsxSheet *cells = cellsOf(range);
    if (!cells || !m_objects.contains(after))
        return 0;
    // The search continues from the given cell's row and column. after needs only to be a known
    // Ref, not one inside range.
    const Object a = m_objects.value(after);
    return hit(m_objects.value(range).sheet, cells->find(m_findWhat.value(range), a.row, a.column, true));
}

QVariant XlsxExcelBackend::row(Ref cell)
{
    // Any known Ref answers, with 0 for kinds that carry no row.
    return m_objects.contains(cell) ? QVariant(m_objects.value(cell).row) : QVariant();
}

QVariant XlsxExcelBackend::column(Ref cell)
{
    return m_objects.contains(cell) ? QVariant(m_objects.value(cell).column) : QVariant();
}

QVariant XlsxExcelBackend::value(Ref cell)
{
    XlsxSheet *cells = cellsOf(cell);
    if (!cells)
        return QVariant();
    const Object o = m_objects.value(cell);
    // The cell is looked up with indexOf, so reading never creates it.
    return cells->text(cells->indexOf(o.row, o.column));
}

void XlsxExcelBackend::replace(Ref range, const QString &what, const QString &replacement, int, int, bool,
                               const QVariant &number)
{
    if (XlsxSheet *cells = cellsOf(range))
        cells->replace(what, replacement, number);
}

void XlsxExcelBackend::replace(Ref range, const QString &what, const QVariant &replacement)
{
    if (XlsxSheet *cells = cellsOf(range))
        cells->replace(what, replacement.toString());
}

void XlsxExcelBackend::setValue(Ref cell, const QVariant &value)
{
    XlsxSheet *cells = cellsOf(cell);
    if (!cells)
        return;
    const Object o = m_objects.value(cell);
    const QString text = value.toString();
    // An empty value never creates a cell; it applies only to one that already exists. Any other
    // text first creates the cell with ensureCell.
    const int index = text.isEmpty() ? cells->indexOf(o.row, o.column) : cells->ensureCell(o.row, o.column);
    cells->setValue(index, text);
}

void XlsxExcelBackend::followTableHeaders()
{
    // Every table's renames first, so each formula is rewritten once and a
    // name freed by one column and taken by another is not renamed twice.
    QHash<QString, XlsxTable::Renames> renames;
    // Works in two passes: the first writes new names into header cells and collects renames; the
    // second rewrites the formulas of every sheet, table and defined name against all of them.
    std::vector<Sheet::Table *> renamed;
    for (const auto &sheet : m_sheets) {
        for (Sheet::Table &t : sheet->tables) {
            XlsxTable &table = *t.table;
            const int row = table.headerRow();
            QStringList texts;
            std::vector<bool> filled;
            for (int i = 0; i < table.columnCount(); ++i) {
                const int column = table.firstColumn() + i;
                const int index = sheet->cells->indexOf(row, column);
                texts << sheet->cells->text(index);
                // Only header cells written during this fill count as filled, so an untouched
                // column keeps its name. A table with no filled header cell is passed over.
                filled.push_back(index >= 0 && sheet->cells->wasFilled(row, column));
            }
            if (std::find(filled.begin(), filled.end(), true) == filled.end())
                continue;
            XlsxTable::Renames own;
            const QStringList names = table.follow(texts, filled, &own);
            // The header cells show the names, as a spreadsheet keeps them.
            for (int i = 0; i < table.columnCount(); ++i)
                if (filled[size_t(i)] && texts.at(i) != names.at(i))
                    sheet->cells->setValue(sheet->cells->ensureCell(row, table.firstColumn() + i), names.at(i));
            if (own.isEmpty())
                continue;
            // Keyed by the lower-cased table name, so names differing only in case share one
            // entry.
            renames.insert(table.name().toLower(), own);
            renamed.push_back(&t);
        }
    }
    if (renames.isEmpty())
        return;
    auto edit = [&](const QString &f) { return XlsxTable::renameColumns(f, renames); };
    for (const auto &sheet : m_sheets) {
        sheet->cells->editFormulas(edit);
        for (Sheet::Table &t : sheet->tables) {
            const QString name = t.table->name();
            const bool changed = t.table->editFormulas(
                [&](const QString &f) { return XlsxTable::renameColumns(f, renames, name); });
            // A table part is written back if its formulas changed or its own columns were
            // renamed; other tables stay as loaded.
            if (changed || std::find(renamed.begin(), renamed.end(), &t) != renamed.end())
                m_package.setPart(t.part, OoxmlPackage::writeXml(*t.doc));
        }
    }
    // Defined names hold formulas as element text, and only those the renames change are
    // rewritten. writeWorkbook writes the workbook part afterwards.
    const pugi::xml_node defined = xlsxChild(m_workbookDoc.document_element(), "definedNames");
    for (pugi::xml_node d : defined.children())
        if (d.type() == pugi::node_element) {
            const QString f = QString::fromUtf8(d.text().get());
            const QString after = edit(f);
            if (after != f)
                d.text().set(after.toUtf8().constData());
        }
}

// Cells change first, through the header follow-up and the line-break display. Then come styles,
// sheets and drawings, then strings, which need the shared-reference count summed from every
// sheet, and the workbook part last.
bool XlsxExcelBackend::writeWorkbook(const QString &path, QString *error)
{
    int references = 0;
    followTableHeaders();
    for (const auto &sheet : m_sheets)
        sheet->cells->showLineBreaks();
    if (m_styles->changed()) {
        if (m_stylesPart.isEmpty()) {
            // A workbook without styles gets a part named from the pattern, such as
            // xl/styles1.xml, linked from the workbook and typed before it is written.
            m_stylesPart = unusedPart(QStringLiteral("xl/styles%1.xml"));
            m_package.addRelationship(m_workbookPart, relType("styles"), QLatin1Char('/') + m_stylesPart);
            m_package.addOverrideContentType(
                QLatin1Char('/') + m_stylesPart,
                QStringLiteral("application/vnd.openxmlformats-officedocument.spreadsheetml.styles+xml"));
        }
        m_package.setPart(m_stylesPart, OoxmlPackage::writeXml(m_stylesDoc));
    }
    for (const auto &sheet : m_sheets) {
        // Every sheet's references are counted, changed or not, because the shared strings are
        // written as a whole. Only changed sheets are rewritten.
        references += sheet->cells->sharedReferences();
        if (!sheet->cells->changed())
            continue;
        sheet->cells->dropFormulaValues();
        sheet->cells->pointDecimals();
        m_package.setPart(sheet->part, OoxmlPackage::writeXml(sheet->doc));
    }
    // Every drawing that drawingFor opened is written, whether or not a picture went into it.
    for (const auto &[part, doc] : m_drawings)
        m_package.setPart(part, OoxmlPackage::writeXml(*doc));
    // Strings are written if any exist or the workbook already had the part. A new part always
    // takes the fixed name xl/sharedStrings.xml.
    if (m_strings->size() > 0 || !m_stringsPart.isEmpty()) {
        if (m_stringsPart.isEmpty()) {
            m_stringsPart = QStringLiteral("xl/sharedStrings.xml");
            m_package.addRelationship(m_workbookPart, relType("sharedStrings"), QStringLiteral("/xl/sharedStrings.xml"));
            m_package.addOverrideContentType(
                QStringLiteral("/xl/sharedStrings.xml"),
                QStringLiteral("application/vnd.openxmlformats-officedocument.spreadsheetml.sharedStrings+xml"));
        }
        m_strings->finish(references);
        m_package.setPart(m_stringsPart, OoxmlPackage::writeXml(m_stringsDoc));
    }
    // Formulas over filled cells show fresh values wherever the file opens.
    xlsxSetFullCalcOnLoad(m_workbookDoc);
    m_package.setPart(m_workbookPart, OoxmlPackage::writeXml(m_workbookDoc));

    // Any other suffix is saved directly as a package.
    if (!isXls(path))
        return m_package.save(path, error, &m_saveDamaged);

    // An .xlsx opened and then saved as .xls has no temporary directory yet.
    if (!m_temp || !m_temp->isValid())
        m_temp = std::make_unique<QTemporaryDir>();
    const QString out = m_temp->filePath(QStringLiteral("out"));
    QDir().mkpath(out);
    // The intermediate file takes the target's base name: saving to Report.xls writes
    // out/Report.xlsx and then reads the file outputPath names for it.
    const QString xlsx = QDir(out).filePath(QFileInfo(path).completeBaseName() + QStringLiteral(".xlsx"));
    if (!m_package.save(xlsx, error, &m_saveDamaged) || !LibreOfficeBridge::convert({xlsx}, QStringLiteral("xls"), out, error, -1,
                                                                     &m_bridgeFailure))
        return false;
    QFile converted(LibreOfficeBridge::outputPath(xlsx, QStringLiteral("xls"), out));
    const bool read = converted.open(QIODevice::ReadOnly);
    const QByteArray bytes = converted.readAll();
    // Both the open and the read are checked, so a partial read fails the save instead of
    // replacing the target.
    if (!read || converted.error() != QFileDevice::NoError) {
        if (error)
            *error = converted.errorString();
        return false;
    }
    // The target path is touched only here, after the conversion has succeeded.
    return ReplacingFile::write(path, bytes, error);
}

bool XlsxExcelBackend::saveAs(Ref object, const QString &path, QString *error)
{
    // Both flags are reset first so each save reports only its own outcome.
    m_bridgeFailure = LibreOfficeBridge::NoFailure;
    m_saveDamaged = false;
    if (!m_book || !m_objects.contains(object))
        return false;
    if (!writeWorkbook(path, error))
        return false;
    // Remembered only on success, for setVisible.
    m_savedPath = path;
    return true;
}

ExcelLayer::Ref XlsxExcelBackend::pictures(Ref worksheet)
{
    return sheetOf(worksheet) ? make({Pictures, m_objects.value(worksheet).sheet}) : 0;
}

// Returns the sheet's drawing, cached per part. An existing one is parsed once and its ids
// recorded so new pictures avoid them. A sheet without one, or whose id resolves to nothing, gets
// a new empty drawing with its content type and relationship. Null comes only from a drawing that
// fails to parse or has no root.
pugi::xml_document *XlsxExcelBackend::drawingFor(Sheet &sheet, QString *partName)
{
    const QString id = sheet.cells->drawingId();
    QString part = id.isEmpty() ? QString() : m_package.relationshipTarget(sheet.part, id);
    if (!part.isEmpty()) {
        auto it = m_drawings.find(part);
        if (it == m_drawings.end()) {
            auto doc = std::make_unique<pugi::xml_document>();
            if (!m_package.parsePart(part, *doc) || !doc->document_element())
                return nullptr;
            DrawingIds &ids = m_drawingIds[part];
            XlsxDrawing::forEachId(*doc, [&ids](const char *id) { ids.use(id); });
            it = m_drawings.emplace(part, std::move(doc)).first;
        }
        *partName = part;
        return it->second.get();
    }
    part = unusedPart(QStringLiteral("xl/drawings/drawing%1.xml"));
    auto doc = std::make_unique<pugi::xml_document>();
    // The document and the part both come from emptyPart, and writeWorkbook later writes the
    // document over the part.
    OoxmlPackage::parseXml(XlsxDrawing::emptyPart(), *doc);
    m_package.setPart(part, XlsxDrawing::emptyPart());
    m_package.addOverrideContentType(QLatin1Char('/') + part,
                                     QStringLiteral("application/vnd.openxmlformats-officedocument.drawing+xml"));
    sheet.cells->setDrawingId(m_package.addRelationship(sheet.part, relType("drawing"), QLatin1Char('/') + part));
    *partName = part;
    return m_drawings.emplace(part, std::move(doc)).first->second.get();
}

bool XlsxExcelBackend::insertPicture(Ref pictures, const QString &path)
{
    Sheet *sheet = sheetOf(pictures);
    PictureFile picture;
    if (!sheet || !picture.read(path))
        return false;
    QString drawingPart;
    pugi::xml_document *drawing = drawingFor(*sheet, &drawingPart);
    if (!drawing)
        return false;
    // Its own size (pixels over the resolution stored with the picture), at
    // most 10,000 pixels of 9,525 EMU a side.
    qint64 cx = 0, cy = 0;
    // The cap works out to 95,250,000 EMU a side.
    picture.extent(qint64(10000) * 9525, qint64(10000) * 9525, &cx, &cy);
    const int id = m_drawingIds[drawingPart].take();
    if (id == 0)
        return false; // every id of the drawing is taken
    // The part is named and typed by what the picture is, not by its file's name.
    const QString media = unusedPart(QStringLiteral("xl/media/image%1.") + picture.format);
    m_package.setPart(media, picture.data);
    // A default content type by extension covers every picture of that format.
    m_package.addDefaultContentType(picture.format, QStringLiteral("image/") + picture.format);
    const QString imageId = m_package.addRelationship(drawingPart, relType("image"), QLatin1Char('/') + media);
    // The picture is anchored at the sheet's active cell, set through activate().
    XlsxDrawing::addPicture(*drawing, sheet->activeRow, sheet->activeColumn, cx, cy, imageId, id);
    return true;
}

void XlsxExcelBackend::quit(Ref)
{
    // Everything the workbook held goes: a fill that ran out of memory
    // says so after this.
    m_book = false;
    // m_savedPath and m_next survive, so setVisible can still hand over the saved file and no Ref
    // number is reused.
    m_sheets.clear();
    m_drawings.clear();
    m_drawingIds.clear();
    m_partNumbers.clear();
    m_objects.clear();
    m_findWhat.clear();
    m_strings.reset();
    m_styles.reset();
    m_stringsDoc.reset();
    m_stylesDoc.reset();
    m_workbookDoc.reset();
    m_package = OoxmlPackage();
    m_temp.reset();
}

void XlsxExcelBackend::release(Ref object)
{
    // Drops the Ref and any Find text kept for it. An unknown Ref is ignored.
    m_objects.remove(object);
    m_findWhat.remove(object);
}

#include "csvImportRows.h"
#include "coreLog.h"
#include "sqlNames.h"
#include "EngineHost.h"
#include "SqlStatement.h"
#include "Translator.h"
#include "Types.h"
#include "TextLines.h"
#include "WorkProgress.h"
#include "csvCellReader.h"
#include "dateColumns.h"
#include "dbTables.h"
#include "importRefusal.h"
#include "displayHelpers.h"
#include "omNumberField.h"
#include "omObjLinkField.h"
#include "omObject.h"
#include "omRadioField.h"
#include "protocolText.h"
#include "syncWhilePainting.h"

#include <QDate>
#include <QDebug>
#include <QHash>
#include <QLocale>
#include <QSet>
#include <QSqlDatabase>
#include <QStringList>
#include <cstring>
#include <map>
#include <memory>
#include <sqlite3.h>
#include <vector>

namespace {

const QString objectNotFound = QStringLiteral("Object not found");
const QString operationFailed = QStringLiteral("Database operation failed");

// One value of a row: a column slot and the text of the cell, or a number.
struct Value {
    int slot;
    QByteArrayView text; // UTF-8, in the import text
    qint64 number = 0;
    bool isNumber = false;
};

// What the reading pass decided for a row, for the writing pass.
enum class RowAction : unsigned char { Skip, Insert, Replace };

// What the link cells of one linked object need: its main field, the
// statements that find and make its records, and the ids found so far.
struct LinkTarget {
    const omField *mainField = nullptr;
    std::unique_ptr<SqlStatement> lookup;
    std::unique_ptr<SqlStatement> insert;
    QHash<QByteArrayView, qint64> ids; // cell text -> record id, 0 for none
};

class ImportRun
{
public:
    ImportRun(EngineHost *host, sqlite3 *db, const omObject *object) : m_host(host), m_db(db), m_object(object) {}

    ~ImportRun()
    {
        releaseStatements();
        if (m_open)
            SqlStatement::exec(m_db, QStringLiteral("ROLLBACK"));
    }

    // The whole import of the text's rows (rowCount of them) inside one
    // transaction; false when a statement failed. The work counts from
    // `counted` on: one step a row read, one a row written.
    // `text` is the import text, its rows from `rowsStart` on.
    bool run(bool replaceDuplicates, const std::map<int, const omField *> &columns, QByteArrayView text,
             qsizetype rowsStart, qint64 rowCount, WorkProgress &work, qint64 counted);
    // The failure was another writer holding the database past the busy
    // timeout.
    bool lockedOut() const { return m_lockedOut; }

private:
    // Column slots, in position order: a date field fills three columns.
    struct Position {
        int position;
        const omField *field;
        int slot;
    };
    void setColumns(const std::map<int, const omField *> &columns);
    // The values a row writes, the records its link cells name found or
    // made: the same every time for the same row.
    void rowValues(const std::vector<QByteArrayView> &cells, bool replace, std::vector<Value> &values);
    void indexColumn(int objectId, int fieldId);
    // The record id a link cell names, 0 when it names none.
    qint64 linkedRecord(const omObjLinkField *field, QByteArrayView cell);
    LinkTarget *linkTarget(int objectId);
    QString storedForm(const omField *mainField, QByteArrayView cell) const;
    SqlStatement *rowStatement(bool replace, const Value *values, size_t count);
    SqlStatement *cachedRowStatement(bool replace, const Value *values, size_t count);
    // Binds the row's values, its texts as the UTF-8 of the import text
    // (the database's own encoding), where they are; a replacement's main
    // value last.
    void bindRow(SqlStatement *statement, const std::vector<Value> &values, const QByteArrayView *mainValue);
    bool fail(const QString &error);
    void noteLinkError(const QString &error);
    void releaseStatements();

    EngineHost *m_host;
    sqlite3 *m_db;
    const omObject *m_object;
    bool m_open = false;
    bool m_lockedOut = false;
    // Reads a link cell as the import dialog read it.
    csvCellReader m_cells;
    QStringList m_slotColumns;
    QString m_mainColumn;
    std::vector<Position> m_positions;
    int m_mainPosition = -1;
    std::map<int, LinkTarget> m_links;
    std::map<QByteArray, std::unique_ptr<SqlStatement>> m_rowStatements;
    // The last row's statement and its slots: most rows fill the same ones.
    SqlStatement *m_lastStatement = nullptr;
    bool m_lastReplace = false;
    std::vector<int> m_lastSlots;
    std::unique_ptr<SqlStatement> m_duplicate;
    QStringList m_indexes;
    bool m_indexing = false;
    // A link's record that could not be looked up or made: the import fails
    // rather than write the row without its link.
    QString m_linkError;
    bool m_linkLockedOut = false;
};

// Before the transaction ends: no statement of the import stays open.
void ImportRun::releaseStatements()
{
    m_lastStatement = nullptr;
    m_lastSlots.clear();
    m_rowStatements.clear();
    m_links.clear();
    m_duplicate.reset();
}

bool ImportRun::fail(const QString &error)
{
    qCDebug(lcCore).noquote() << QLatin1Char('"') + error + QLatin1Char('"');
    m_lockedOut = m_linkError.isEmpty() ? isLockedOutCode(sqlite3_extended_errcode(m_db)) : m_linkLockedOut;
    releaseStatements();
    if (!sqlite3_get_autocommit(m_db))
        SqlStatement::exec(m_db, QStringLiteral("ROLLBACK"));
    m_open = false;
    return false;
}

void ImportRun::noteLinkError(const QString &error)
{
    m_linkError = error;
    m_linkLockedOut = isLockedOutCode(sqlite3_extended_errcode(m_db));
}

// The duplicate check and the link lookups look one value up per row: an
// index for the length of the import keeps that from scanning the table
// each time. Its comparisons are the column's own, so nothing else changes.
// A few rows are cheaper to look up by scanning than to index for.
void ImportRun::indexColumn(int objectId, int fieldId)
{
    if (!m_indexing)
        return;
    const QString name = QLatin1String("vesk_import_") + sqlNames::table(objectId) + QLatin1Char('_') + sqlNames::column(fieldId);
    if (m_indexes.contains(name))
        return;
    if (SqlStatement::exec(m_db, QLatin1String("CREATE INDEX ") + name + QLatin1String(" ON ") + sqlNames::table(objectId)
                                     + QLatin1String(" (") + sqlNames::column(fieldId) + QLatin1Char(')')))
        m_indexes << name;
}

QString ImportRun::storedForm(const omField *mainField, QByteArrayView cell) const
{
    switch (mainField->type) {
    case ftDate: {
        const QDate date = m_cells.date(cell);
        if (date.isValid())
            return QString::number(date.toJulianDay());
        break;
    }
    case ftSwitch: {
        const QString text = QString::fromUtf8(cell);
        bool whole = false;
        (void)text.toInt(&whole, 10);
        if (whole)
            break;
        const int index = int(static_cast<const omRadioField *>(mainField)->variants.indexOf(text));
        if (index >= 0)
            return QString::number(index);
        break;
    }
    case ftNumber: {
        double number = 0;
        if (m_cells.number(cell, static_cast<const omNumberField *>(mainField)->decimals, &number))
            return QString::fromLatin1(realText(number));
        break;
    }
    default:
        break;
    }
    // Anything that does not convert is compared, and stored, as it came.
    return QString::fromUtf8(cell);
}

LinkTarget *ImportRun::linkTarget(int objectId)
{
    auto found = m_links.find(objectId);
    if (found != m_links.end())
        return found->second.mainField ? &found->second : nullptr;
    LinkTarget &target = m_links[objectId];
    const omObject *linked = m_host->objectById(objectId);
    const omField *mainField = linked ? linked->fieldById(linked->mainFieldId()) : nullptr;
    if (!mainField)
        return nullptr;
    target.mainField = mainField;
    indexColumn(objectId, mainField->id);
    const QString table = sqlNames::table(objectId);
    const QString column = sqlNames::column(mainField->id);
    target.lookup = std::make_unique<SqlStatement>(
        m_db, QLatin1String("SELECT f0 FROM ") + table + QLatin1String(" WHERE ") + column + QLatin1String(" = ? LIMIT 1"));
    target.insert = std::make_unique<SqlStatement>(
        m_db, mainField->type == ftDate
                  ? QLatin1String("INSERT INTO ") + table + QLatin1String(" (") + column + QLatin1String(", ") + column
                        + QLatin1String("_d, ") + column + QLatin1String("_m) VALUES (?, ?, ?)")
                  : QLatin1String("INSERT INTO ") + table + QLatin1String(" (") + column + QLatin1String(") VALUES (?)"));
    return &target;
}

qint64 ImportRun::linkedRecord(const omObjLinkField *field, QByteArrayView cell)
{
    // An empty cell names no record, not one whose main field is empty: the
    // link is left out of the row.
    if (cell.isEmpty())
        return 0;
    LinkTarget *target = linkTarget(field->sourceObjectId);
    if (!target)
        return 0;
    const auto known = target->ids.constFind(cell);
    if (known != target->ids.constEnd())
        return known.value();
    const QString value = storedForm(target->mainField, cell);
    qint64 id = 0;
    SqlStatement &lookup = *target->lookup;
    lookup.reset();
    lookup.bindText(1, value);
    if (lookup.step())
        id = lookup.integer(0);
    else if (lookup.failed() && m_linkError.isEmpty())
        noteLinkError(lookup.errorText());
    lookup.reset();
    if (id == 0) {
        SqlStatement &insert = *target->insert;
        insert.reset();
        insert.bindText(1, value);
        if (target->mainField->type == ftDate) {
            const DateColumns parts = DateColumns::of(value);
            insert.bindInt(2, parts.day);
            insert.bindInt(3, parts.month);
        }
        if (insert.isValid() && insert.run())
            id = sqlite3_last_insert_rowid(m_db);
        else if (m_linkError.isEmpty())
            noteLinkError(insert.isValid() ? insert.errorText() : QString::fromUtf8(sqlite3_errmsg(m_db)));
        insert.reset();
    }
    target->ids.insert(cell, id);
    return id;
}

SqlStatement *ImportRun::rowStatement(bool replace, const Value *values, size_t count)
{
    if (m_lastStatement && replace == m_lastReplace && count == m_lastSlots.size()) {
        size_t same = 0;
        while (same < count && values[same].slot == m_lastSlots[same])
            ++same;
        if (same == count)
            return m_lastStatement;
    }
    m_lastReplace = replace;
    m_lastSlots.resize(count);
    for (size_t i = 0; i < count; ++i)
        m_lastSlots[i] = values[i].slot;
    m_lastStatement = cachedRowStatement(replace, values, count);
    return m_lastStatement;
}

SqlStatement *ImportRun::cachedRowStatement(bool replace, const Value *values, size_t count)
{
    QByteArray key(1, replace ? 'U' : 'I');
    for (size_t i = 0; i < count; ++i)
        key.append(QByteArray::number(values[i].slot)).append(',');
    std::unique_ptr<SqlStatement> &statement = m_rowStatements[key];
    if (!statement) {
        QString sql;
        if (replace) {
            sql = QLatin1String("UPDATE ") + sqlNames::table(m_object->id) + QLatin1String(" SET ");
            for (size_t i = 0; i < count; ++i)
                sql += (i ? QLatin1String(", ") : QLatin1String("")) + m_slotColumns.at(values[i].slot)
                       + QLatin1String(" = ?");
            sql += QLatin1String(" WHERE ") + m_mainColumn + QLatin1String(" = ?");
        } else {
            sql = QLatin1String("INSERT INTO ") + sqlNames::table(m_object->id) + QLatin1String(" (");
            QString marks;
            for (size_t i = 0; i < count; ++i) {
                sql += (i ? QLatin1String(", ") : QLatin1String("")) + m_slotColumns.at(values[i].slot);
                marks += i ? QLatin1String(", ?") : QLatin1String("?");
            }
            sql += QLatin1String(") VALUES (") + marks + QLatin1Char(')');
        }
        statement = std::make_unique<SqlStatement>(m_db, sql);
    }
    return statement.get();
}

void ImportRun::bindRow(SqlStatement *statement, const std::vector<Value> &values, const QByteArrayView *mainValue)
{
    for (size_t i = 0; i < values.size(); ++i) {
        const Value &v = values[i];
        if (v.isNumber)
            statement->bindInt(int(i) + 1, v.number);
        else
            statement->bindUtf8(int(i) + 1, v.text.data(), v.text.size());
    }
    if (mainValue)
        statement->bindUtf8(int(values.size()) + 1, mainValue->data(), mainValue->size());
}

void ImportRun::setColumns(const std::map<int, const omField *> &columns)
{
    const int mainFieldId = m_object->mainFieldId();
    for (const auto &[position, field] : columns) {
        if (field->id == mainFieldId)
            m_mainPosition = position;
        m_positions.push_back({position, field, int(m_slotColumns.size())});
        switch (field->type) {
        case ftDate:
            m_slotColumns << sqlNames::column(field->id) << sqlNames::column(field->id) + QLatin1String("_d")
                          << sqlNames::column(field->id) + QLatin1String("_m");
            break;
        case ftString:
        case ftNumber:
        case ftSwitch:
        case ftObject:
            m_slotColumns << sqlNames::column(field->id);
            break;
        default:
            m_positions.back().slot = -1;
            break;
        }
    }
    m_mainColumn = sqlNames::column(mainFieldId);
}

void ImportRun::rowValues(const std::vector<QByteArrayView> &cells, bool replace, std::vector<Value> &values)
{
    values.clear();
    for (const Position &p : m_positions) {
        if (p.slot < 0 || size_t(p.position) >= cells.size())
            continue;
        // A replacement finds its records by the main value: a column
        // that takes the cell as it is already holds it, and leaving it
        // out spares its index.
        if (replace && p.position == m_mainPosition
            && (p.field->type == ftString || p.field->type == ftNumber || p.field->type == ftSwitch))
            continue;
        const QByteArrayView cell = cells[size_t(p.position)];
        switch (p.field->type) {
        case ftObject: {
            const qint64 id = linkedRecord(static_cast<const omObjLinkField *>(p.field), cell);
            if (id > 0)
                values.push_back({p.slot, QByteArrayView(), id, true});
            break;
        }
        case ftDate: {
            const DateColumns parts = DateColumns::of(cell);
            values.push_back({p.slot, cell});
            values.push_back({p.slot + 1, QByteArrayView(), parts.day, true});
            values.push_back({p.slot + 2, QByteArrayView(), parts.month, true});
            break;
        }
        default:
            values.push_back({p.slot, cell});
            break;
        }
    }
}

bool ImportRun::run(bool replaceDuplicates, const std::map<int, const omField *> &columns, QByteArrayView text,
                    qsizetype rowsStart, qint64 rowCount, WorkProgress &work, qint64 counted)
{
    setColumns(columns);
    m_indexing = rowCount > 32;
    std::vector<QByteArrayView> cells;

    // The write lock from the start: the rows are checked against the
    // stored records, and written, before another writer can change them.
    if (!SqlStatement::exec(m_db, QStringLiteral("BEGIN IMMEDIATE")))
        return fail(QString::fromUtf8(sqlite3_errmsg(m_db)));
    m_open = true;
    if (m_mainPosition >= 0) {
        indexColumn(m_object->id, m_object->mainFieldId());
        m_duplicate = std::make_unique<SqlStatement>(m_db, QLatin1String("SELECT 1 FROM ") + sqlNames::table(m_object->id)
                                                             + QLatin1String(" WHERE ") + m_mainColumn
                                                             + QLatin1String(" = ? LIMIT 1"));
    }

    // First every row is read against the records stored before the
    // import, the linked records its cells name found or made; then the
    // rows are written. Between the two passes a row keeps only what was
    // decided for it: its values are made again from its line.
    std::vector<RowAction> actions;
    actions.reserve(size_t(rowCount));
    std::vector<Value> values;
    QByteArrayView line;
    qint64 read = 0;
    for (TextLines rows(text, TextLines::LineFeed, rowsStart); rows.next(&line);) {
        work.step(counted + read++);
        splitBytes(line, ';', cells);
        bool replace = false;
        if (m_mainPosition >= 0 && size_t(m_mainPosition) < cells.size()) {
            const QByteArrayView mainValue = cells[size_t(m_mainPosition)];
            bool stored = false;
            if (m_duplicate->isValid()) {
                m_duplicate->reset();
                m_duplicate->bindUtf8(1, mainValue.data(), mainValue.size());
                stored = m_duplicate->step();
                if (m_duplicate->failed())
                    return fail(m_duplicate->errorText());
                m_duplicate->reset();
            }
            // A dropped row writes nothing, not even the linked records its cells name.
            if (stored && !replaceDuplicates) {
                actions.push_back(RowAction::Skip);
                continue;
            }
            replace = stored;
        }
        rowValues(cells, replace, values);
        if (!m_linkError.isEmpty())
            return fail(m_linkError);
        actions.push_back(values.empty() ? RowAction::Skip : replace ? RowAction::Replace : RowAction::Insert);
    }

    qint64 written = 0;
    size_t r = 0;
    for (TextLines rows(text, TextLines::LineFeed, rowsStart); rows.next(&line); ++r) {
        if (r >= actions.size() || actions[r] == RowAction::Skip)
            continue;
        const bool replace = actions[r] == RowAction::Replace;
        splitBytes(line, ';', cells);
        rowValues(cells, replace, values);
        if (!m_linkError.isEmpty())
            return fail(m_linkError);
        SqlStatement *statement = rowStatement(replace, values.data(), values.size());
        if (!statement->isValid())
            return fail(statement->errorText());
        statement->reset();
        bindRow(statement, values, replace ? &cells[size_t(m_mainPosition)] : nullptr);
        if (!statement->run())
            return fail(statement->errorText());
        work.step(counted + rowCount + ++written);
    }

    releaseStatements();
    for (const QString &index : qAsConst(m_indexes))
        SqlStatement::exec(m_db, QLatin1String("DROP INDEX ") + index);
    // A transaction SQLite rolled back itself (a full disk, an I/O error)
    // must not be taken for the import's: its rows would stand alone.
    if (sqlite3_get_autocommit(m_db))
        return fail(QString::fromUtf8(sqlite3_errmsg(m_db)));
    if (!syncWhilePainting(m_db, work))
        return fail(QStringLiteral("The database could not be written to the disk."));
    if (!SqlStatement::exec(m_db, QStringLiteral("COMMIT")))
        return fail(QString::fromUtf8(sqlite3_errmsg(m_db)));
    m_open = false;
    return true;
}

// Where the rows of an import text start: after the policy and the names lines.
qsizetype rowsStart(QByteArrayView text)
{
    TextLines lines(text, TextLines::LineFeed);
    QByteArrayView skipped;
    lines.next(&skipped);
    lines.next(&skipped);
    return lines.position();
}

enum class Outcome { Imported, Failed, LockedOut, Refused, NoDatabase };

} // namespace

void csvImportRows(EngineHost *host, const QString &payload)
{
    csvImportRows(host, payload.toUtf8());
}

void csvImportRows(EngineHost *host, const QByteArray &request)
{
    qCDebug(lcCore) << "Import";
    // The request's text ends at its first NUL, as every request's does. The
    // import text is read as its UTF-8 bytes, which are what the database
    // stores: a million rows go in without a text of their own.
    QByteArray payload = requestBytes(request);
    // The object id, then the import text. The text is taken whole after the
    // first separator, so that a "|" in it is refused by line below.
    const QByteArrayView partSeparator(sep::Part);
    qsizetype start = 0;
    while (QByteArrayView(payload).sliced(start).startsWith(partSeparator))
        start += 2;
    const qsizetype split = payload.indexOf(partSeparator, start);
    qsizetype textStart = split + 2;
    while (split >= 0 && QByteArrayView(payload).sliced(textStart).startsWith(partSeparator))
        textStart += 2;
    if (split < 0 || textStart >= payload.size()) {
        host->dispatchAnswer(rcErrImport, cmn::wrongRequestFormat().toUtf8());
        return;
    }
    const int objectId = protocolInt(QString::fromUtf8(payload.mid(start, split - start)));
    const QByteArrayView text = QByteArrayView(payload).sliced(textStart);
    // The policy line, the names line, then the rows.
    TextLines lines(text, TextLines::LineFeed);
    QByteArrayView policyLine, namesLine;
    lines.next(&policyLine);
    const bool hasNames = lines.next(&namesLine);

    bool ok = false;
    const int policy = QString::fromUtf8(policyLine).trimmed().toInt(&ok, 10);
    if (!ok) {
        host->dispatchAnswer(rcErrImport, cmn::wrongRequestFormat().toUtf8());
        return;
    }
    const QStringList names =
        hasNames ? QString::fromUtf8(namesLine).trimmed().split(QLatin1Char(';')) : QStringList();
    const omObject *object = host->objectById(objectId);
    if (!object) {
        host->dispatchAnswer(rcErrImport, objectNotFound.toUtf8());
        return;
    }

    // Position on the names line -> field; the first position of a name counts.
    std::map<int, const omField *> columns;
    for (const omFieldPtr &field : object->fields) {
        const int position = int(names.indexOf(field->name));
        if (position >= 0)
            columns.emplace(position, field.get());
    }
    if (columns.empty()) {
        host->dispatchAnswer(rcImport, QByteArray::number(int(rcImport)));
        return;
    }

    Outcome outcome = Outcome::Imported;
    QString refusal;
    {
        // Three passes count: the rows checked, read, then written. The work
        // is over before any answer: a box must take the user's input.
        const qint64 rowCount = importRowCount(text);
        WorkProgress work(nullptr, QStringLiteral("Data import"), rowCount, importPasses);
        const bool bars = text.contains('|');
        bool valid = true;
        std::vector<QByteArrayView> cells;
        QByteArrayView line;
        int r = 0;
        for (TextLines rows(text, TextLines::LineFeed, rowsStart(text)); refusal.isEmpty() && rows.next(&line); ++r) {
            work.step(r);
            valid = valid && line.isValidUtf8();
            if (!bars || !line.contains('|'))
                continue;
            splitBytes(line, ';', cells);
            for (const auto &column : columns) {
                if (size_t(column.first) < cells.size() && cells[size_t(column.first)].contains('|')) {
                    refusal = importRefusal(host->translator(), r + 2, line, '|', true);
                    break;
                }
            }
        }
        if (!refusal.isEmpty()) {
            outcome = Outcome::Refused;
        } else {
            QByteArrayView rowsText = text;
            if (!valid) {
                // What the text's decoding would make of bytes that are no
                // UTF-8: each bad sequence stored as the replacement character.
                payload = QString::fromUtf8(payload).toUtf8();
                rowsText = QByteArrayView(payload).sliced(textStart);
            }
            QSqlDatabase *database = host->database();
            sqlite3 *db = database ? SqlStatement::handleOf(*database) : nullptr;
            if (!db) {
                outcome = Outcome::NoDatabase;
            } else {
                work.watch(db);
                ImportRun run(host, db, object);
                if (run.run(policy != 0, columns, rowsText, rowsStart(rowsText), rowCount, work, rowCount))
                    outcome = Outcome::Imported;
                else
                    outcome = run.lockedOut() ? Outcome::LockedOut : Outcome::Failed;
            }
        }
    }
    switch (outcome) {
    case Outcome::Refused:
        host->dispatchAnswer(rcErrImport, refusal.toUtf8());
        return;
    case Outcome::NoDatabase:
        return;
    case Outcome::Failed:
        host->dispatchAnswer(rcErrImport, operationFailed.toUtf8());
        break;
    case Outcome::LockedOut:
        host->dispatchAnswer(rcErrImport,
                             translate(host->translator(), QString::fromLatin1(kImportRefusedInUse)).toUtf8());
        break;
    case Outcome::Imported:
        break;
    }
    host->dispatchAnswer(rcImport, QByteArray::number(int(rcImport)));
}

qint64 importRowCount(QByteArrayView importText)
{
    // Every line ends with a break; the policy and the names lines hold no row.
    qint64 breaks = 0;
    const char *data = importText.data();
    const char *end = data + importText.size();
    for (const char *p = data; p < end; ++breaks) {
        p = static_cast<const char *>(std::memchr(p, '\n', size_t(end - p)));
        if (!p)
            break;
        ++p;
    }
    if (!importText.isEmpty() && !importText.endsWith('\n'))
        ++breaks;
    return qMax<qint64>(0, breaks - 2);
}

QByteArray importRequestPrefix(int objectId)
{
    return QByteArray::number(objectId) + sep::Part;
}

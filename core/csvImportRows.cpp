#include "csvImportRows.h"
#include "sqlNames.h"
#include "EngineHost.h"
#include "SqlStatement.h"
#include "Translator.h"
#include "Types.h"
#include "WorkProgress.h"
#include "dateColumns.h"
#include "displayHelpers.h"
#include "omObjLinkField.h"
#include "omObject.h"
#include "omRadioField.h"
#include "protocolText.h"

#include <QDebug>
#include <QHash>
#include <QLocale>
#include <QSet>
#include <QSqlDatabase>
#include <QStringEncoder>
#include <QStringList>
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
    QStringView text;
    qint64 number = 0;
    bool isNumber = false;
};

struct PendingRow {
    bool replace = false;
    QStringView mainValue;
    size_t first = 0;
    size_t count = 0;
};

// What the link cells of one linked object need: its main field, the
// statements that find and make its records, and the ids found so far.
struct LinkTarget {
    const omField *mainField = nullptr;
    std::unique_ptr<SqlStatement> lookup;
    std::unique_ptr<SqlStatement> insert;
    QHash<QStringView, qint64> ids; // cell text -> record id, 0 for none
};

class ImportRun
{
public:
    ImportRun(EngineHost *host, sqlite3 *db, const omObject *object) : m_host(host), m_db(db), m_object(object)
    {
        m_numbers.setNumberOptions(QLocale::RejectGroupSeparator);
    }

    ~ImportRun()
    {
        releaseStatements();
        if (m_open)
            SqlStatement::exec(m_db, QStringLiteral("ROLLBACK"));
    }

    // The whole import inside one transaction; false when a statement failed.
    bool run(bool replaceDuplicates, const std::map<int, const omField *> &columns, const QList<QStringView> &rows,
             WorkProgress &work);

private:
    void indexColumn(int objectId, int fieldId);
    // The record id a link cell names, 0 when it names none.
    qint64 linkedRecord(const omObjLinkField *field, QStringView cell);
    LinkTarget *linkTarget(int objectId);
    QString storedForm(const omField *mainField, QStringView cell) const;
    SqlStatement *rowStatement(bool replace, const Value *values, size_t count);
    SqlStatement *cachedRowStatement(bool replace, const Value *values, size_t count);
    // Binds the row's values, its texts as UTF-8 (the database's own encoding).
    void bindRow(SqlStatement *statement, const PendingRow &row, const Value *values);
    bool fail(const QString &error);
    void releaseStatements();

    EngineHost *m_host;
    sqlite3 *m_db;
    const omObject *m_object;
    bool m_open = false;
    QLocale m_numbers;
    QString m_dateFormat = dateFormat();
    QStringList m_slotColumns;
    QString m_mainColumn;
    std::map<int, LinkTarget> m_links;
    std::map<QByteArray, std::unique_ptr<SqlStatement>> m_rowStatements;
    // The last row's statement and its slots: most rows fill the same ones.
    SqlStatement *m_lastStatement = nullptr;
    bool m_lastReplace = false;
    std::vector<int> m_lastSlots;
    QStringEncoder m_utf8{QStringEncoder::Utf8, QStringConverter::Flag::Stateless};
    std::vector<char> m_rowText; // the row's texts in UTF-8, while it is bound
    std::unique_ptr<SqlStatement> m_duplicate;
    QStringList m_indexes;
    bool m_indexing = false;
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
    qDebug().noquote() << QLatin1Char('"') + error + QLatin1Char('"');
    releaseStatements();
    SqlStatement::exec(m_db, QStringLiteral("ROLLBACK"));
    m_open = false;
    return false;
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

QString ImportRun::storedForm(const omField *mainField, QStringView cell) const
{
    switch (mainField->type) {
    case ftDate: {
        const QDate date = QLocale().toDate(cell.toString(), m_dateFormat);
        if (date.isValid())
            return QString::number(date.toJulianDay());
        break;
    }
    case ftSwitch: {
        bool whole = false;
        (void)cell.toInt(&whole, 10);
        if (whole)
            break;
        const int index = int(static_cast<const omRadioField *>(mainField)->variants.indexOf(cell.toString()));
        if (index >= 0)
            return QString::number(index);
        break;
    }
    case ftNumber: {
        bool ok = false;
        double number = m_numbers.toDouble(cell, &ok);
        if (!ok)
            number = QLocale::c().toDouble(cell, &ok);
        if (ok)
            return QString::fromLatin1(realText(number));
        break;
    }
    default:
        break;
    }
    // Anything that does not convert is compared, and stored, as it came.
    return cell.toString();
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

qint64 ImportRun::linkedRecord(const omObjLinkField *field, QStringView cell)
{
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
    lookup.reset();
    if (id == 0 && !cell.isEmpty()) {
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

void ImportRun::bindRow(SqlStatement *statement, const PendingRow &row, const Value *values)
{
    qsizetype chars = row.replace ? row.mainValue.size() : 0;
    for (size_t i = 0; i < row.count; ++i)
        chars += values[i].isNumber ? 0 : values[i].text.size();
    // One buffer for the row: nothing moves while the statement holds it.
    m_rowText.resize(size_t(m_utf8.requiredSpace(chars)) + 1);
    char *out = m_rowText.data();
    auto bindText = [&](int index, QStringView text) {
        char *start = out;
        out = m_utf8.appendToBuffer(out, text);
        statement->bindUtf8(index, start, qsizetype(out - start));
    };
    for (size_t i = 0; i < row.count; ++i) {
        const Value &v = values[i];
        if (v.isNumber)
            statement->bindInt(int(i) + 1, v.number);
        else
            bindText(int(i) + 1, v.text);
    }
    if (row.replace)
        bindText(int(row.count) + 1, row.mainValue);
}

bool ImportRun::run(bool replaceDuplicates, const std::map<int, const omField *> &columns,
                    const QList<QStringView> &rows, WorkProgress &work)
{
    // Column slots, in position order: a date field fills three columns.
    struct Position {
        int position;
        const omField *field;
        int slot;
    };
    std::vector<Position> positions;
    int mainPosition = -1;
    const int mainFieldId = m_object->mainFieldId();
    for (const auto &[position, field] : columns) {
        if (field->id == mainFieldId)
            mainPosition = position;
        positions.push_back({position, field, int(m_slotColumns.size())});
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
            positions.back().slot = -1;
            break;
        }
    }
    m_mainColumn = sqlNames::column(mainFieldId);
    m_indexing = rows.size() > 32;

    if (!SqlStatement::exec(m_db, QStringLiteral("BEGIN")))
        return fail(QString::fromUtf8(sqlite3_errmsg(m_db)));
    m_open = true;
    if (mainPosition >= 0) {
        indexColumn(m_object->id, mainFieldId);
        m_duplicate = std::make_unique<SqlStatement>(m_db, QLatin1String("SELECT 1 FROM ") + sqlNames::table(m_object->id)
                                                             + QLatin1String(" WHERE ") + m_mainColumn
                                                             + QLatin1String(" = ? LIMIT 1"));
    }

    // First every row is read against the records stored before the
    // import; then the rows are written.
    std::vector<PendingRow> pending;
    std::vector<Value> values;
    pending.reserve(size_t(rows.size()));
    values.reserve(size_t(rows.size()) * m_slotColumns.size());
    qint64 read = 0;
    for (const QStringView line : rows) {
        work.step(read++);
        const QList<QStringView> cells = line.split(u';');
        PendingRow row;
        if (mainPosition >= 0 && mainPosition < cells.size()) {
            row.mainValue = cells.at(mainPosition);
            bool stored = false;
            if (m_duplicate->isValid()) {
                m_duplicate->reset();
                m_duplicate->bindView(1, row.mainValue);
                stored = m_duplicate->step();
                m_duplicate->reset();
            }
            // A dropped row writes nothing, not even the linked records its cells name.
            if (stored && !replaceDuplicates)
                continue;
            row.replace = stored;
        }
        row.first = values.size();
        for (const Position &p : positions) {
            if (p.slot < 0 || p.position >= cells.size())
                continue;
            // A replacement finds its records by the main value: a column
            // that takes the cell as it is already holds it, and leaving it
            // out spares its index.
            if (row.replace && p.position == mainPosition
                && (p.field->type == ftString || p.field->type == ftNumber || p.field->type == ftSwitch))
                continue;
            const QStringView cell = cells.at(p.position);
            switch (p.field->type) {
            case ftObject: {
                const qint64 id = linkedRecord(static_cast<const omObjLinkField *>(p.field), cell);
                if (id > 0)
                    values.push_back({p.slot, QStringView(), id, true});
                break;
            }
            case ftDate: {
                const DateColumns parts = DateColumns::of(cell.toString());
                values.push_back({p.slot, cell});
                values.push_back({p.slot + 1, QStringView(), parts.day, true});
                values.push_back({p.slot + 2, QStringView(), parts.month, true});
                break;
            }
            default:
                values.push_back({p.slot, cell});
                break;
            }
        }
        row.count = values.size() - row.first;
        if (row.count > 0)
            pending.push_back(row);
    }

    qint64 written = 0;
    for (const PendingRow &row : pending) {
        const Value *rowValues = values.data() + row.first;
        SqlStatement *statement = rowStatement(row.replace, rowValues, row.count);
        if (!statement->isValid())
            return fail(statement->errorText());
        statement->reset();
        bindRow(statement, row, rowValues);
        if (!statement->run())
            return fail(statement->errorText());
        work.step(qint64(rows.size()) + ++written);
    }

    releaseStatements();
    for (const QString &index : qAsConst(m_indexes))
        SqlStatement::exec(m_db, QLatin1String("DROP INDEX ") + index);
    if (!SqlStatement::exec(m_db, QStringLiteral("COMMIT")))
        return fail(QString::fromUtf8(sqlite3_errmsg(m_db)));
    m_open = false;
    return true;
}

// The request protocol has no escape: a "|" in a cell would be taken for a
// separator wherever the record's text travels later.
QString pipeRefusal(EngineHost *host, int fileLine, QStringView line)
{
    const Translator *translator = host->translator();
    auto translated = [translator](const QString &key) { return translator ? translator->translate(key) : key; };
    QStringList pieces = line.toString().split(QLatin1Char('|'));
    for (QString &piece : pieces)
        piece = piece.toHtmlEscaped();
    // The bar goes in as an argument: a table line cannot hold it.
    return translated(QStringLiteral("Illegal&nbsp;character&nbsp;(&nbsp;<b>%1</b>&nbsp;)&nbsp;in&nbsp;line&nbsp;%2"))
               .arg(QStringLiteral("|"), QString::number(fileLine))
           + translated(QStringLiteral(" - data will not be imported<br/>")) + QLatin1String("<br/>")
           + pieces.join(QLatin1String("<b>|</b>"));
}

} // namespace

void csvImportRows(EngineHost *host, const QString &payload)
{
    qDebug() << "Import";
    // The object id, then the import text. The text is taken whole after the
    // first separator, so that a "|" in it is refused by line below.
    const QLatin1String partSeparator(sep::Part);
    qsizetype start = 0;
    while (QStringView(payload).mid(start).startsWith(partSeparator))
        start += 2;
    const qsizetype split = payload.indexOf(partSeparator, start);
    qsizetype textStart = split + 2;
    while (split >= 0 && QStringView(payload).mid(textStart).startsWith(partSeparator))
        textStart += 2;
    if (split < 0 || textStart >= payload.size()) {
        host->dispatchAnswer(rcErrImport, cmn::wrongRequestFormat().toUtf8());
        return;
    }
    const int objectId = protocolInt(payload.mid(start, split - start));
    QList<QStringView> lines = QStringView(payload).mid(textStart).split(u'\n');
    for (QStringView &line : lines) {
        if (line.endsWith(u'\r'))
            line.chop(1);
    }
    // The last line ends with a line break: nothing follows it.
    if (lines.size() > 1 && lines.last().isEmpty())
        lines.removeLast();

    bool ok = false;
    const int policy = lines.first().trimmed().toInt(&ok, 10);
    if (!ok) {
        host->dispatchAnswer(rcErrImport, cmn::wrongRequestFormat().toUtf8());
        return;
    }
    const QStringList names =
        lines.size() > 1 ? lines.at(1).trimmed().toString().split(QLatin1Char(';')) : QStringList();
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

    const QList<QStringView> rows = lines.mid(2);
    for (int r = 0; r < rows.size(); ++r) {
        if (!rows.at(r).contains(u'|'))
            continue;
        const QList<QStringView> cells = rows.at(r).split(u';');
        for (const auto &column : columns) {
            if (column.first < cells.size() && cells.at(column.first).contains(u'|')) {
                host->dispatchAnswer(rcErrImport, pipeRefusal(host, r + 2, rows.at(r)).toUtf8());
                return;
            }
        }
    }

    QSqlDatabase *database = host->database();
    sqlite3 *db = database ? SqlStatement::handleOf(*database) : nullptr;
    if (!db)
        return;
    bool imported = false;
    {
        // Both passes count: the reading, then the writing. The work is over
        // before any answer: a box must take the user's input.
        WorkProgress work(db, QStringLiteral("Data import"), 2 * qint64(rows.size()));
        ImportRun run(host, db, object);
        imported = run.run(policy != 0, columns, rows, work);
    }
    if (!imported)
        host->dispatchAnswer(rcErrImport, operationFailed.toUtf8());
    host->dispatchAnswer(rcImport, QByteArray::number(int(rcImport)));
}

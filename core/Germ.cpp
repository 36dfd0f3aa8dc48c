/*
 * Answers one batch of form requests from the database. The constructor handles the items in
 * order, joins their answers with the item separator and hands the whole answer to the host once.
 * Items are read by request code: list rows and detail values, the record editor's lookups (field
 * values, next auto-number, combo rows), and insert, update and delete. The record chosen by a
 * list item is kept for a later detail item of the same batch. Writes run in an immediate
 * transaction that renumbers auto-numbers taken meanwhile. Deleting also clears links to the
 * deleted records in other tables.
 */
#include "Germ.h"
#include "ByteSink.h"
#include "coreLog.h"
#include "sqlNames.h"
#include "ColumnSpec.h"
#include "EngineHost.h"
#include "RowSelect.h"
#include "dateColumns.h"
#include "dbTables.h"
#include "SqlStatement.h"
#include "WorkProgress.h"
#include "filterToWhere.h"
#include "omNumberField.h"
#include "omObjLinkField.h"
#include "omObject.h"
#include "protocolText.h"
#include "sortSpecOrderClause.h"
#include "syncWhilePainting.h"
#include "Translator.h"

#include <QDate>
#include <QDebug>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <algorithm>
#include <cmath>
#include <map>
#include <sqlite3.h>

namespace {

// A written record's answer: its id, then the auto-numbers it got in place
// of those its editor offered, if any.
QByteArray writtenAnswer(qint64 id, const QByteArray &renumbered)
{
    // For example, id 42 with nothing renumbered answers just "42".
    QByteArray answer = QByteArray::number(id);
    if (!renumbered.isEmpty())
        answer.append(sep::Part).append(renumbered);
    return answer;
}
const QString objectNotFound = QStringLiteral("Object not found");
const QString dataReadError = QStringLiteral("Data read error");
const QString dataWriteError = QStringLiteral("Data write error");
const QString operationFailed = QStringLiteral("Database operation failed");
// A translation key, translated where the box is shown.
const char *const recordGone = "The record was deleted meanwhile, in another copy of the program or by another "
                               "program; the changes were not saved.";
// SQLite's steps for one row that a list's sort reads (measured: 14 for a
// list of seven columns, 5 for a row a filter leaves out).
constexpr int sortStepsPerRow = 12;

// Halves upward, as the editor shows the next number; clamped so that
// a huge stored value cannot overflow.
qint64 roundHalfUp(double x)
{
    // Converting NaN to an integer is undefined, so it counts as 0.
    if (std::isnan(x))
        return 0;
    // 2.5 becomes 3, and -2.5 becomes -2, since floor(-2.0) is -2.
    x = std::floor(x + 0.5);
    // 9e18 lies below qint64's maximum of about 9.22e18, so the cast stays in range.
    constexpr double limit = 9.0e18;
    if (x > limit)
        x = limit;
    if (x < -limit)
        x = -limit;
    return static_cast<qint64>(x);
}
}

struct Germ::ColumnValue {
    QString column;
    QVariant value;
};

// Codes whose payload is a list of items that the constructor handles one by one.
bool Germ::isBatchCode(int code)
{
    return code == rcData || code == rcModalData || code == rcInsert || code == rcUpdate || code == rcDelete;
}

QStringList Germ::batchItems(const QString &payload)
{
    return payload.split(QLatin1String(sep::Item), Qt::SkipEmptyParts);
}

Germ::Germ(EngineHost *host, RCode code, const QStringList &requests) : m_host(host), m_code(code)
{
    QByteArray answer;
    for (int i = 0; i < requests.size(); ++i) {
        QByteArray part;
        // The first item that fails ends the batch: answers made so far are dropped, and the host
        // is handed nothing.
        if (!processItem(requests.at(i), &part) || m_abandoned)
            return;
        // Moving the first part avoids a copy of what may be a large list answer.
        if (i == 0)
            answer = std::move(part);
        else
            answer.append(sep::Item).append(part);
    }
    // The answer may open a box or an editor: the overlay and its input
    // filter must not lie over them.
    m_listWork.reset();
    m_host->dispatchAnswer(m_code, answer);
}

Germ::~Germ() = default;

bool Germ::processItem(const QString &item, QByteArray *answer)
{
    // Empty parts are kept, so every part keeps its position: part 0 is the object id, part 1 the
    // kind or sub-code, and the rest depend on the code.
    const QStringList parts = item.split(QLatin1String(sep::Part));
    if (parts.size() < 2) {
        critical(cmn::wrongRequestFormat());
        return false;
    }
    bool ok = false;
    m_objectId = protocolInt(parts.at(0), &ok);
    if (!ok) {
        critical(objectNotFound);
        return false;
    }
    switch (m_code) {
    case rcData: {
        const QString &kind = parts.at(1);
        if (kind.startsWith(QLatin1Char('L'))) {
            // A list needs column specs, filter and sort at parts 2 to 4; listRows gets them as
            // indexes 0 to 2.
            if (parts.size() < 5) {
                critical(cmn::wrongRequestFormat());
                return false;
            }
            *answer = listRows(kind, parts.mid(2));
        } else if (kind.startsWith(QLatin1Char('D'))) {
            if (parts.size() != 4) {
                critical(cmn::wrongRequestFormat());
                return false;
            }
            const int id = protocolInt(parts.at(2), &ok);
            // A record id of -1, or one that does not read as a number, keeps the record that an
            // earlier list item of the batch chose.
            if (ok && id != -1)
                m_recordId = id;
            *answer = detailValues(kind, parts.at(3));
        } else {
            // An unknown kind fails without a box, so the whole batch is dropped quietly.
            return false;
        }
        break;
    }
    case rcModalData:
    case rcUpdate: {
        // An update's offered numbers at part 3 are optional; parts.value gives an empty string
        // when they are missing.
        if (parts.size() == 2) {
            critical(cmn::wrongRequestFormat());
            return false;
        }
        const int number = protocolInt(parts.at(1), &ok);
        // A sub-code or record id that is not a number fails without a box.
        if (!ok)
            return false;
        *answer = m_code == rcModalData ? modalRequest(number, parts.at(2))
                                        : updateRecord(number, parts.at(2), parts.value(3));
        break;
    }
    case rcInsert:
        *answer = insertRecord(parts.at(1), parts.value(2));
        break;
    case rcDelete:
        *answer = deleteRows(parts.at(1));
        break;
    default:
        return false;
    }
    // An item that lost the connection halfway fails even if it produced an answer.
    return !m_abandoned;
}

sqlite3 *Germ::connection()
{
    QSqlDatabase *db = m_host->database();
    sqlite3 *handle = db ? SqlStatement::handleOf(*db) : nullptr;
    // The host has already told the user why; m_abandoned stops the batch with no further boxes.
    if (!handle)
        m_abandoned = true;
    return handle;
}

void Germ::critical(const QString &text)
{
    m_host->showMessageBox(text, nullptr, 0);
}

// ---- list and detail --------------------------------------------------------

QByteArray Germ::listRows(const QString &kind, const QStringList &parts)
{
    sqlite3 *db = connection();
    if (!db)
        return QByteArray();
    const QString table = sqlNames::table(m_objectId);
    // Part 1 is the filter and part 2 the sort, both turned into SQL for this object's table.
    const SqlCondition condition = filterToWhere(parts.at(1), table);
    const QString order = sortSpecOrderClause(parts.at(2), table);

    // The count is of the whole table, not of the filtered rows. It sizes the progress and the
    // reserve, and it is the total the answer sends.
    qint64 total = 0;
    {
        SqlStatement count(db, QLatin1String("SELECT COUNT(*) FROM ") + table);
        if (count.step())
            total = count.integer(0);
    }
    QByteArray out = kind.toUtf8();
    out.append(sep::Part);
    // An empty table answers the kind, a count of 0 and no rows, and sets the record to -1 so that
    // a later detail item answers empty.
    if (total <= 0) {
        m_recordId = -1;
        return out.append('0').append(sep::Part);
    }

    RowSelect rows(db, m_objectId, ColumnSpec::split(parts.at(0)), false);
    // A column spec with no step cannot be read at all, so nothing is answered.
    if (rows.problem() == RowSelect::ColumnWithoutStep) {
        critical(dataReadError);
        return QByteArray();
    }
    out.append(QByteArray::number(total)).append(sep::Part);

    qint64 firstId = -1;
    bool anyRow = false;
    bool selectedFound = false;
    // A statement that fails must not show the records it could not read as
    // gone (a table without a column its structure names).
    bool started = false;
    {
        // Two passes: SQLite's sort, estimated from its steps, then the rows
        // read, up to the answer.
        if (!m_listWork)
            m_listWork = std::make_unique<WorkProgress>(db, QStringLiteral("Loading"), total, 2);
        // One progress object serves every list item of the batch; the constructor drops it before
        // dispatching the answer.
        WorkProgress &work = *m_listWork;
        started = rows.start(condition, order);
        qint64 done = 0;
        if (started) {
            // Only a count on show is moved: a short list costs nothing more.
            if (work.shown())
                work.estimate(total, sortStepsPerRow);
            // The first next() runs SQLite's sort, and the estimate covers that wait.
            bool more = rows.next();
            if (work.shown())
                work.endEstimate();
            const int columns = rows.columnCount();
            // 1000 rows of 7 columns reserve 84000 bytes, for example; the reserve is capped at 1
            // GiB.
            out.reserve(out.size() + qMin<qint64>(total * columns * 12, 1024 * 1024 * 1024));
            // The sink's scope ends with this block, which cuts out to the bytes written before
            // out is read again.
            ByteSink sink(out);
            // cellView gets this scratch space for every cell, and each view is appended to the
            // sink before the next call.
            char scratch[textScratch];
            const QByteArrayView element(sep::Element), cell(sep::Cell);
            for (; more; more = rows.next()) {
                // The row pass counts on from total, the sort taking the first pass, so it runs
                // from total + 1 up to 2 × total.
                work.step(total + ++done);
                const qint64 id = rows.rowId();
                if (anyRow) {
                    sink.append(element);
                } else {
                    firstId = id;
                    anyRow = true;
                }
                // Remembers whether the record that the filter names is among the rows read.
                if (condition.namesRecord && id == condition.recordId)
                    selectedFound = true;
                for (int c = 0; c < columns; ++c) {
                    if (c)
                        sink.append(cell);
                    sink.append(rows.cellView(c, scratch));
                }
            }
        }
    }
    // A failed start with own columns means a table or column is missing; it is told through
    // listReadFailed instead of answering an empty list.
    if (!started && rows.hasOwnColumns()) {
        m_host->listReadFailed();
        return QByteArray();
    }
    // This is the record a later detail item reads: the filter's record if it was listed, else the
    // first row, else -1.
    m_recordId = selectedFound ? condition.recordId : anyRow ? int(firstId) : -1;
    if (rows.failed()) {
        m_host->listReadFailed();
        return QByteArray();
    }
    // A malformed chain is found only while reading, so it is checked after the rows.
    if (rows.problem() == RowSelect::MalformedChain) {
        critical(dataReadError);
        return QByteArray();
    }
    return out;
}

// Own columns are grouped by object, with one SELECT for each object; each link column walks its
// chain with one SELECT per step.
QByteArray Germ::detailValues(const QString &kind, const QString &columns)
{
    // With no record chosen, the answer is empty, without even the kind.
    if (m_recordId == -1)
        return QByteArray();
    sqlite3 *db = connection();
    if (!db)
        return QByteArray();
    const QStringList specTexts = ColumnSpec::split(columns);
    QList<QByteArray> values(specTexts.size());
    // std::map keeps the objects in ascending id order, so the statements run in a fixed order.
    std::map<int, QList<int>> ownByObject; // object id -> column indexes
    QList<int> chains;
    QList<ColumnSpec> specs;
    for (int i = 0; i < specTexts.size(); ++i) {
        specs.append(ColumnSpec(specTexts.at(i)));
        const ColumnSpec &spec = specs.last();
        // An empty spec text makes the whole answer fail.
        if (!spec.hasSteps()) {
            critical(dataReadError);
            return QByteArray();
        }
        // A strict own column of another object reads that object's table at the same record id.
        if (spec.isOwn(true))
            ownByObject[spec.ownObjectId()].append(i);
        else
            chains.append(i);
    }
    for (const auto &[objectId, indexes] : ownByObject) {
        QStringList names;
        for (int i : indexes)
            names << sqlNames::column(specs.at(i).ownFieldId());
        SqlStatement select(db, QLatin1String("SELECT ") + names.join(QLatin1String(", ")) + QLatin1String(" FROM ")
                                    + sqlNames::table(objectId) + QLatin1String(" WHERE f0 = ?"));
        select.bindInt(1, m_recordId);
        // A record that is not found leaves its values empty, but the answer still has a cell for
        // each column.
        if (select.step()) {
            for (int c = 0; c < indexes.size(); ++c)
                values[indexes.at(c)] = select.text(c);
        }
    }
    QList<ColumnStep> steps;
    for (int i : chains) {
        if (!specs.at(i).chain(&steps)) {
            critical(cmn::wrongRequestFormat());
            return QByteArray();
        }
        // With steps (5,3),(7,2), for example, field 3 of object 5's current record is read, its
        // text is taken as a record id of object 7, and that record's field 2 is the value.
        qint64 id = m_recordId;
        for (int s = 0; s < steps.size(); ++s) {
            SqlStatement select(db, QLatin1String("SELECT ") + sqlNames::column(steps.at(s).fieldId) + QLatin1String(" FROM ")
                                        + sqlNames::table(steps.at(s).objectId) + QLatin1String(" WHERE f0 = ?"));
            select.bindInt(1, id);
            const QByteArray value = select.step() ? select.text(0) : QByteArray();
            if (s + 1 < steps.size())
                id = protocolInt(QString::fromLatin1(value));
            else
                values[i] = value;
        }
    }
    QByteArray out = kind.toUtf8();
    out.append(sep::Part);
    // Values go back in the order of the request's specs, after the kind.
    for (int i = 0; i < values.size(); ++i) {
        if (i)
            out.append(sep::Cell);
        out.append(values.at(i));
    }
    return out;
}

// ---- record editor ----------------------------------------------------------

QByteArray Germ::modalRequest(int subCode, const QString &data)
{
    // Each answer starts with the sub-code it answers.
    switch (subCode) {
    case msValues: return recordControlValues(subCode, data);
    case msNextNumber: return nextNumber(subCode, data);
    case msComboRows: return comboRows(subCode, data);
    case msOtherTabValues: return recordFieldValues(subCode, data);
    default:
        critical(cmn::wrongRequestFormat());
        return QByteArray();
    }
}

bool Germ::readRecordId(const QStringList &pieces, int *recordId)
{
    bool ok = false;
    // No piece, or a first piece that is not a number, shows a box and fails.
    if (!pieces.isEmpty())
        *recordId = protocolInt(pieces.first(), &ok);
    if (!ok)
        critical(dataReadError);
    return ok;
}

bool Germ::readFields(const QList<int> &fieldIds, int recordId, QList<QByteArray> *values)
{
    sqlite3 *db = connection();
    if (!db)
        return false;
    QStringList names;
    for (int id : fieldIds)
        names << sqlNames::column(id);
    SqlStatement select(db, QLatin1String("SELECT ") + names.join(QLatin1String(", ")) + QLatin1String(" FROM ")
                                + sqlNames::table(m_objectId) + QLatin1String(" WHERE f0 = ?"));
    select.bindInt(1, recordId);
    // A record that is not found gives one empty value per field; only a failed statement answers
    // false.
    const bool row = select.step();
    if (select.failed())
        return false;
    values->clear();
    for (int c = 0; c < fieldIds.size(); ++c)
        values->append(row ? select.text(c) : QByteArray());
    return true;
}

QByteArray Germ::recordControlValues(int subCode, const QString &data)
{
    const QStringList pieces = data.split(QLatin1String(sep::Element), Qt::SkipEmptyParts);
    int recordId = -1;
    if (!readRecordId(pieces, &recordId))
        return QByteArray();
    // Keyed by control id, so the answer lists the controls in ascending order.
    std::map<int, QString> fieldOfControl; // a later entry for a control replaces an earlier one
    for (int i = 1; i < pieces.size(); ++i) {
        const QStringList entry = pieces.at(i).split(QLatin1String(sep::KeyValue), Qt::SkipEmptyParts);
        if (entry.size() == 2)
            fieldOfControl[protocolInt(entry.at(0))] = entry.at(1);
    }
    QByteArray out = QByteArray::number(subCode).append(sep::Part);
    QList<int> fieldIds;
    // No entries, or any field id that is not a number, answers the sub-code alone.
    bool allNumbers = !fieldOfControl.empty();
    for (const auto &entry : fieldOfControl) {
        bool ok = false;
        fieldIds << protocolInt(entry.second, &ok);
        allNumbers = allNumbers && ok;
    }
    QList<QByteArray> values;
    // A lost connection answers empty so that the batch stops; other failures answer the sub-code
    // alone.
    if (!allNumbers || !readFields(fieldIds, recordId, &values))
        return m_abandoned ? QByteArray() : out;
    int c = 0;
    for (const auto &entry : fieldOfControl) {
        if (c)
            out.append(sep::Element);
        out.append(QByteArray::number(entry.first)).append(sep::KeyValue).append(values.at(c++));
    }
    return out;
}

QByteArray Germ::recordFieldValues(int subCode, const QString &data)
{
    const QStringList pieces = data.split(QLatin1String(sep::Element), Qt::SkipEmptyParts);
    int recordId = -1;
    if (!readRecordId(pieces, &recordId))
        return QByteArray();
    QByteArray out = QByteArray::number(subCode).append(sep::Part);
    QList<int> fieldIds;
    // At least one field id is needed after the record id.
    bool allNumbers = pieces.size() > 1;
    for (int i = 1; i < pieces.size(); ++i) {
        bool ok = false;
        fieldIds << protocolInt(pieces.at(i), &ok);
        allNumbers = allNumbers && ok;
    }
    QList<QByteArray> values;
    if (!allNumbers || !readFields(fieldIds, recordId, &values))
        return m_abandoned ? QByteArray() : out;
    for (int c = 0; c < values.size(); ++c) {
        if (c)
            out.append(sep::Element);
        // The field id goes back as the request wrote it.
        out.append(pieces.at(c + 1).toUtf8()).append(sep::KeyValue).append(values.at(c));
    }
    return out;
}

QByteArray Germ::nextNumber(int subCode, const QString &data)
{
    const QStringList pieces = data.split(QLatin1String(sep::Cell), Qt::SkipEmptyParts);
    // The pieces are the control, the field id and the minimum.
    if (pieces.size() != 3) {
        critical(dataReadError);
        return QByteArray();
    }
    const int control = protocolInt(pieces.at(0));
    const int fieldId = protocolInt(pieces.at(1));
    // The editor may send the minimum as "2.5" or "1e+06": read it as the
    // number it is rather than as 0.
    bool ok = false;
    const double minimumValue = pieces.at(2).toDouble(&ok);
    // "2.5" becomes 3; a minimum that does not read as a number becomes 0.
    const qint64 minimum = ok ? roundHalfUp(minimumValue) : 0;
    sqlite3 *db = connection();
    if (!db)
        return QByteArray();
    const qint64 next = largestPlusOne(db, fieldId, minimum);
    return QByteArray::number(subCode)
        .append(sep::Part)
        .append(QByteArray::number(control))
        .append(sep::Part)
        .append(QByteArray::number(next));
}

qint64 Germ::largestPlusOne(sqlite3 *db, int fieldId, qint64 minimum) const
{
    // The largest, not the first free: a number a deleted record had is
    // never given again.
    SqlStatement select(db, QLatin1String("SELECT MAX(") + sqlNames::column(fieldId) + QLatin1String(") FROM ")
                                + sqlNames::table(m_objectId));
    qint64 next = minimum;
    if (select.step()) {
        // A MAX of 41.6 rounds to 42 and gives 43. An empty table gives NULL, so the result is 1,
        // raised to a minimum of 100 if that is larger. A statement that fails leaves the minimum.
        next = (select.isNull(0) ? 0 : roundHalfUp(select.real(0))) + 1;
        if (next < minimum)
            next = minimum;
    }
    return next;
}

QByteArray Germ::comboRows(int subCode, const QString &data)
{
    const QStringList pieces = data.split(QLatin1String(sep::Cell), Qt::SkipEmptyParts);
    if (pieces.size() < 4) {
        critical(cmn::wrongRequestFormat());
        return QByteArray();
    }
    const int control = protocolInt(pieces.at(0));
    const int objectId = protocolInt(pieces.at(1));
    const QString column = sqlNames::column(protocolInt(pieces.at(2)));
    // The pieces are the control, the object, the field and the direction; any nonzero direction
    // sorts ascending.
    const bool ascending = protocolInt(pieces.at(3)) != 0;
    sqlite3 *db = connection();
    if (!db)
        return QByteArray();
    QByteArray out = QByteArray::number(subCode)
                         .append(sep::Part)
                         .append(QByteArray::number(control))
                         .append(sep::Part);
    SqlStatement select(db, QLatin1String("SELECT f0, ") + column + QLatin1String(" FROM ") + sqlNames::table(objectId)
                                + QLatin1String(" ORDER BY ") + column
                                + (ascending ? QLatin1String(" ASC") : QLatin1String(" DESC")));
    bool first = true;
    while (select.step()) {
        if (!first)
            out.append(sep::Element);
        first = false;
        // Each row goes as its id, the cell separator and the shown value.
        select.appendText(out, 0);
        out.append(sep::Cell);
        select.appendText(out, 1);
    }
    return out;
}

// ---- insert, update, delete -------------------------------------------------

bool Germ::collectColumns(const QString &pairs, QList<ColumnValue> *columns)
{
    const omObject *object = m_host->objectById(m_objectId);
    if (!object) {
        critical(objectNotFound);
        return false;
    }
    const QStringList elements = pairs.split(QLatin1String(sep::Element), Qt::SkipEmptyParts);
    for (const QString &element : elements) {
        const QStringList pair = element.split(QLatin1String(sep::Cell));
        // Pairs that are malformed or name an unknown field are skipped without a box.
        if (pair.size() != 2)
            continue;
        bool ok = false;
        const int fieldId = protocolInt(pair.at(0), &ok);
        const omField *field = ok ? object->fieldById(fieldId) : nullptr;
        if (!field)
            continue;
        const QString column = sqlNames::column(fieldId);
        columns->append({column, pair.at(1)});
        // A date field also writes its day and month into the columns _d and _m.
        if (field->type == ftDate) {
            const DateColumns parts = DateColumns::of(pair.at(1));
            columns->append({column + QLatin1String("_d"), parts.day});
            columns->append({column + QLatin1String("_m"), parts.month});
        }
    }
    return true;
}

bool Germ::renumberTaken(sqlite3 *db, const QString &offered, qint64 recordId, QList<ColumnValue> *columns,
                         QByteArray *renumbered)
{
    const omObject *object = m_host->objectById(m_objectId);
    for (const QString &piece : offered.split(QLatin1String(sep::Cell), Qt::SkipEmptyParts)) {
        bool ok = false;
        const int fieldId = protocolInt(piece, &ok);
        const auto *field = ok && object ? object->fieldById(fieldId) : nullptr;
        // Only auto-numbered number fields whose value the request actually writes are checked.
        if (!field || field->type != ftNumber || !static_cast<const omNumberField *>(field)->autogenerate)
            continue;
        const QString column = sqlNames::column(fieldId);
        auto value = std::find_if(columns->begin(), columns->end(),
                                  [&column](const ColumnValue &c) { return c.column == column; });
        if (value == columns->end())
            continue;
        // A value that does not read as a number is written as given.
        const double number = value->value.toString().toDouble(&ok);
        if (!ok)
            continue;
        // Taken by another record since the editor offered it: another copy
        // of the program on this folder saved it meanwhile.
        SqlStatement taken(db, QLatin1String("SELECT 1 FROM ") + sqlNames::table(m_objectId) + QLatin1String(" WHERE ")
                                   + column + QLatin1String(" = ? AND f0 <> ? LIMIT 1"));
        // The record's own row is left out for an update; an insert passes -1.
        taken.bind({roundHalfUp(number), recordId});
        const bool isTaken = taken.step();
        if (taken.failed())
            return false;
        if (!isTaken)
            continue;
        // The minimum is the field's default, so a default of 1000.5 gives at least 1001.
        const qint64 minimum = roundHalfUp(static_cast<const omNumberField *>(field)->defaultValue);
        const qint64 next = largestPlusOne(db, fieldId, minimum);
        value->value = QString::number(next);
        if (!renumbered->isEmpty())
            renumbered->append(sep::Element);
        // The answer tells the editor each field's new number, so that it can show it.
        renumbered->append(QByteArray::number(fieldId)).append(sep::KeyValue).append(QByteArray::number(next));
    }
    return true;
}

Germ::Written Germ::writeRecord(const QString &sql, QList<ColumnValue> columns, const QVariantList &more,
                                const QString &offered, qint64 ownId, qint64 *newId, QByteArray *renumbered)
{
    sqlite3 *db = connection();
    if (!db)
        return Written::Failed;
    // Nothing is stored on any failure. Another writer that held the
    // database past the busy timeout is named, so that the user knows to
    // save again; every other failure keeps its own text.
    auto failed = [&](const QString &otherwise) {
        const bool lockedOut = isLockedOutCode(sqlite3_extended_errcode(db));
        // ROLLBACK only while a transaction is still active, since a failed COMMIT may have ended
        // it already.
        if (!sqlite3_get_autocommit(db))
            SqlStatement::exec(db, QStringLiteral("ROLLBACK"));
        if (lockedOut)
            critical(translate(m_host->translator(), QString::fromLatin1(kSaveRefusedInUse)));
        else
            critical(otherwise);
        return Written::Failed;
    };
    // The write lock from the start: the offered numbers are checked and the
    // record written before another copy of the program can write.
    if (!SqlStatement::exec(db, QStringLiteral("BEGIN IMMEDIATE"))) {
        qCDebug(lcCore).noquote() << "begin failed:" << QString::fromUtf8(sqlite3_errmsg(db));
        return failed(dataWriteError);
    }
    if (!renumberTaken(db, offered, ownId, &columns, renumbered))
        return failed(dataWriteError);
    bool written = false;
    // A request with no known columns writes nothing and fails as a write error.
    if (!columns.isEmpty()) {
        QVariantList values;
        for (const ColumnValue &c : columns)
            values << c.value;
        SqlStatement write(db, sql);
        // The extra values follow the columns: an update's record id for its WHERE.
        write.bind(values + more);
        written = write.isValid() && write.run();
        if (!written)
            qCDebug(lcCore).noquote() << "write failed:" << write.errorText();
    }
    if (!written)
        return failed(dataWriteError);
    // Another copy of the program (or another writer) deleted the record
    // since the editor read it: nothing is written, and the editor keeps
    // what was typed.
    if (ownId != -1 && sqlite3_changes(db) == 0) {
        // Undoes the renumbering check's transaction; the editor keeps what was typed and can be
        // closed or saved again.
        SqlStatement::exec(db, QStringLiteral("ROLLBACK"));
        m_host->showMessageBox(translate(m_host->translator(), QString::fromLatin1(recordGone)), nullptr, 1);
        return Written::RecordGone;
    }
    *newId = sqlite3_last_insert_rowid(db);
    // For an update, newId holds whatever rowid SQLite last inserted, and the caller ignores it.
    if (!SqlStatement::exec(db, QStringLiteral("COMMIT"))) {
        qCDebug(lcCore).noquote() << "db.error:" << QString::fromUtf8(sqlite3_errmsg(db));
        return failed(operationFailed);
    }
    return Written::Yes;
}

QByteArray Germ::insertRecord(const QString &pairs, const QString &offered)
{
    QList<ColumnValue> columns;
    if (!collectColumns(pairs, &columns))
        return QByteArray();
    QStringList names, marks;
    for (const ColumnValue &c : columns) {
        names << c.column;
        marks << QStringLiteral("?");
    }
    qint64 id = -1;
    const QString sql = QLatin1String("INSERT INTO ") + sqlNames::table(m_objectId) + QLatin1String(" (")
                        + names.join(QLatin1String(", ")) + QLatin1String(") VALUES (")
                        + marks.join(QLatin1String(", ")) + QLatin1Char(')');
    QByteArray renumbered;
    // columns is passed by value: renumbering changes only values, and the SQL's column names stay
    // as built.
    if (writeRecord(sql, columns, {}, offered, -1, &id, &renumbered) != Written::Yes)
        return QByteArray();
    return writtenAnswer(id, renumbered);
}

QByteArray Germ::updateRecord(int recordId, const QString &pairs, const QString &offered)
{
    QList<ColumnValue> columns;
    if (!collectColumns(pairs, &columns))
        return QByteArray();
    QStringList sets;
    for (const ColumnValue &c : columns)
        sets << c.column + QLatin1String(" = ?");
    qint64 unused = -1;
    const QString sql = QLatin1String("UPDATE ") + sqlNames::table(m_objectId) + QLatin1String(" SET ")
                        + sets.join(QLatin1String(", ")) + QLatin1String(" WHERE f0 = ?");
    QByteArray renumbered;
    switch (writeRecord(sql, columns, {recordId}, offered, recordId, &unused, &renumbered)) {
    case Written::Yes: break;
    case Written::Failed: return QByteArray();
    // The error code as the answer tells the form that the record is gone.
    case Written::RecordGone: return QByteArray::number(int(rcErrRecordGone));
    }
    return writtenAnswer(recordId, renumbered);
}

QByteArray Germ::deleteRows(const QString &ids)
{
    static const QByteArray failed = QByteArray::number(int(rcErrDelete));
    // The ids read straight from the request text into numbers, ascending:
    // SQLite then walks its table once, front to back. The overlay is up
    // from the start, the reading counted as a first pass.
    const QStringView text(ids);
    const QLatin1String comma(", ");
    // "4, 9, 4" counts 3 ids. The count also sizes the first pass and the reserve.
    const qint64 count = text.count(comma) + 1;
    sqlite3 *db = connection();
    if (!db)
        return QByteArray();
    WorkProgress work(db, QStringLiteral("Records deletion"), count, 2);
    std::vector<qint64> numbers;
    numbers.reserve(size_t(count));
    for (qsizetype from = 0;;) {
        const qsizetype end = text.indexOf(comma, from);
        bool ok = false;
        // Any id that does not read as a number, even an empty one, fails the whole deletion
        // before anything is written.
        const int id = text.sliced(from, (end < 0 ? text.size() : end) - from).toInt(&ok, 10);
        if (!ok)
            return failed;
        numbers.push_back(id);
        work.step(qint64(numbers.size()));
        if (end < 0)
            break;
        from = end + comma.size();
    }
    // Duplicates are dropped, so "4, 9, 4" deletes 4 and then 9.
    std::sort(numbers.begin(), numbers.end());
    numbers.erase(std::unique(numbers.begin(), numbers.end()), numbers.end());
    if (!SqlStatement::exec(db, QStringLiteral("BEGIN")))
        return failed;
    // One prepared statement, one id a step, all in the one transaction: a
    // crash at any moment leaves every record or none.
    bool done = true;
    {
        SqlStatement remove(db, QLatin1String("DELETE FROM ") + sqlNames::table(m_objectId)
                                    + QLatin1String(" WHERE f0 = ?"));
        done = remove.isValid();
        for (size_t i = 0; done && i < numbers.size(); ++i) {
            remove.bindInt(1, numbers[i]);
            done = remove.run();
            // The reset lets the same statement run again with the next id.
            remove.reset();
            // The second pass runs from count + 1 up to count plus the number of distinct ids.
            work.step(count + qint64(i) + 1);
        }
    }
    // The pages written reach the disk while the window paints, so the
    // commit's own sync finds little left.
    done = done && clearLinksTo(db, numbers) && !sqlite3_get_autocommit(db) && syncWhilePainting(db, work)
           && SqlStatement::exec(db, QStringLiteral("COMMIT"));
    // Any link clear, an ended transaction, the sync or the commit that failed rolls everything
    // back and answers the delete error code; success answers empty.
    if (!done) {
        SqlStatement::exec(db, QStringLiteral("ROLLBACK"));
        return failed;
    }
    return QByteArray();
}

bool Germ::clearLinksTo(sqlite3 *db, const std::vector<qint64> &ids)
{
    // Built only once, for the first link column, and reused for every later one.
    QString idList; // made for the first link column only
    // Object tables are named t followed by digits; "t12" gives 12, and any other table is
    // skipped.
    static const QRegularExpression objectTable(QStringLiteral("^t(\\d+)$"));
    QList<int> objectIds;
    {
        SqlStatement tables(db, QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table'"));
        while (tables.step()) {
            const QRegularExpressionMatch m = objectTable.match(QString::fromUtf8(tables.text(0)));
            if (m.hasMatch())
                objectIds << m.captured(1).toInt();
        }
        if (tables.failed())
            return false;
    }
    for (int objectId : objectIds) {
        const omObject *object = m_host->objectById(objectId);
        // A table that the structure no longer knows is left as it is.
        if (!object)
            continue;
        for (const omFieldPtr &field : object->fields) {
            // Only link fields that point at the object whose records were deleted.
            if (field->type != ftObject || static_cast<const omObjLinkField *>(field.get())->sourceObjectId != m_objectId)
                continue;
            const QString column = sqlNames::column(field->id);
            const QString table = sqlNames::table(objectId);
            // A column the table lacks holds no link to clear.
            if (!SqlStatement(db, QLatin1String("SELECT ") + column + QLatin1String(" FROM ") + table).isValid())
                continue;
            if (idList.isEmpty()) {
                idList.reserve(qsizetype(ids.size()) * 8);
                for (qint64 id : ids) {
                    if (!idList.isEmpty())
                        idList += QLatin1String(", ");
                    idList += QString::number(id);
                }
            }
            // The links are set to NULL inside the caller's transaction, so they commit or roll
            // back with the deletion.
            if (!SqlStatement::exec(db, QLatin1String("UPDATE ") + table + QLatin1String(" SET ") + column
                                            + QLatin1String(" = NULL WHERE ") + column + QLatin1String(" IN (")
                                            + idList + QLatin1Char(')')))
                return false;
        }
    }
    return true;
}

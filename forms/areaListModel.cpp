#include "areaListModel.h"
#include "WorkProgress.h"
#include "fieldControls.h"

#include <charconv>
#include <cstring>

namespace {

// A row's record id: SQLite writes plain digits, read without a locale;
// anything else is read as the byte array reads a number (0 when none).
int recordIdText(const char *from, const char *to)
{
    int id = 0;
    const auto read = std::from_chars(from, to, id);
    if (read.ec == std::errc() && read.ptr == to)
        return id;
    return QByteArray::fromRawData(from, to - from).toInt();
}

// The next "|" followed by `kind`, or "|" followed by any other character,
// whichever comes first, from `at`; `end` when there is none.
const char *nextBar(const char *at, const char *end)
{
    const void *bar = at < end ? std::memchr(at, '|', size_t(end - at)) : nullptr;
    return bar ? static_cast<const char *>(bar) : end;
}

}

areaListModel::areaListModel(QObject *parent) : QAbstractTableModel(parent) {}

void areaListModel::setColumns(const QStringList &headerTexts, const QList<Qt::Alignment> &columnAlignments)
{
    beginResetModel();
    headers = headerTexts;
    alignments = columnAlignments;
    endResetModel();
}

qsizetype areaListModel::fill(const QByteArray &answer, qsizetype from, qsizetype to, std::vector<CellFormat> &&formats,
                              bool *strayPart)
{
    // The list request ended its own work before the answer came, so this
    // one shows nothing and the fill (about 50 ms for a million rows) turns
    // no event loop. Only inside longer work still on show, an import and
    // the reload it holds, does it keep that work's window painting.
    WorkProgress work(nullptr, QStringLiteral("Loading"), 0);
    beginResetModel();
    m_answer = answer;
    m_formats = std::move(formats);
    m_start.clear();
    m_end.clear();
    m_ids.clear();
    m_cellOf.clear();
    int answeredCells = 0;
    for (int c = 0; c < int(headers.size()); ++c)
        m_cellOf.push_back(c < m_answered.size() && !m_answered.at(c) ? -1 : answeredCells++);
    const int cellsPerRow = answeredCells + 1;
    const char *base = m_answer.constData();
    const char *p = base + from;
    const char *end = base + to;
    // One pass over the bytes: "|:" ends a row, "|," a cell, "||" the rows.
    qsizetype itemEnd = to;
    const char *rowStart = p;
    int cells = 1;
    const char *idEnd = nullptr;
    auto endRow = [&](const char *rowEnd) {
        if (rowEnd > rowStart) {
            m_start.push_back(rowStart - base);
            m_end.push_back(rowEnd - base);
            if (cells == cellsPerRow) {
                const char *first = idEnd ? idEnd : rowEnd;
                m_ids.push_back(recordIdText(rowStart, first));
            } else {
                m_ids.push_back(noRecord);
            }
        }
        cells = 1;
        idEnd = nullptr;
    };
    for (;;) {
        const char *bar = nextBar(p, end);
        if (bar + 1 >= end) {
            endRow(end);
            break;
        }
        if (bar[1] == ':') {
            endRow(bar);
            rowStart = p = bar + 2;
            if ((m_start.size() & 0xffff) == 0)
                work.keepPainting();
        } else if (bar[1] == ',') {
            if (!idEnd)
                idEnd = bar;
            ++cells;
            p = bar + 2;
        } else if (bar[1] == '|') {
            endRow(bar);
            itemEnd = bar - base;
            break;
        } else {
            if (bar[1] == ';' && strayPart)
                *strayPart = true;
            p = bar + 1;
        }
    }
    endResetModel();
    return itemEnd;
}

void areaListModel::setAnsweredColumns(const QList<bool> &answered)
{
    m_answered = answered;
}

void areaListModel::blankRows()
{
    beginResetModel();
    std::fill(m_ids.begin(), m_ids.end(), noRecord);
    endResetModel();
}

int areaListModel::rowOfRecord(int recordId) const
{
    for (size_t row = 0; row < m_ids.size(); ++row)
        if (m_ids[row] == recordId)
            return int(row);
    return -1;
}

int areaListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_ids.size());
}

int areaListModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(headers.size());
}

QString areaListModel::cellText(int row, int column) const
{
    const char *base = m_answer.constData();
    const char *p = base + m_start[size_t(row)];
    const char *end = base + m_end[size_t(row)];
    // The record id is cell 0: the column's text is the cell after its place
    // among the answered columns.
    const int wanted = column < int(m_cellOf.size()) ? m_cellOf[size_t(column)] : column;
    if (wanted < 0)
        return QString();
    int cell = 0;
    const char *cellStart = p;
    for (;;) {
        const char *bar = nextBar(p, end);
        const bool last = bar + 1 >= end;
        if (last || bar[1] == ',') {
            if (cell == wanted + 1) {
                const char *cellEnd = last ? end : bar;
                return m_formats[size_t(column)].text(QString::fromUtf8(cellStart, cellEnd - cellStart));
            }
            if (last)
                return QString();
            ++cell;
            cellStart = p = bar + 2;
        } else {
            p = bar + 1;
        }
    }
}

QVariant areaListModel::data(const QModelIndex &index, int role) const
{
    const int row = index.row();
    if (!index.isValid() || !isFilled(row))
        return QVariant();
    switch (role) {
    case Qt::DisplayRole:
        return index.column() < int(m_formats.size()) ? fieldControls::cellPart(cellText(row, index.column()))
                                                       : QString();
    case Qt::TextAlignmentRole: {
        const Qt::Alignment a = alignments.value(index.column());
        return a ? QVariant(int(a)) : QVariant();
    }
    case Qt::UserRole:
        return int(m_ids[size_t(row)]);
    default:
        return QVariant();
    }
}

QVariant areaListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole)
        return headers.value(section);
    return QAbstractTableModel::headerData(section, orientation, role);
}

#include "areaListModel.h"

areaListModel::areaListModel(QObject *parent) : QAbstractTableModel(parent) {}

void areaListModel::setColumns(const QStringList &headerTexts, const QList<Qt::Alignment> &columnAlignments)
{
    beginResetModel();
    headers = headerTexts;
    alignments = columnAlignments;
    endResetModel();
}

void areaListModel::beginFill(int rows)
{
    beginResetModel();
    filling = true;
    ids = QList<int>(rows, -1);
    filled.assign(size_t(rows), 0);
    cells = QList<QStringList>(rows);
}

void areaListModel::fillRow(int row, int recordId, QStringList &&texts)
{
    ids[row] = recordId;
    filled[size_t(row)] = 1;
    cells[row] = std::move(texts);
}

void areaListModel::endFill()
{
    filling = false;
    endResetModel();
}

void areaListModel::blankRows()
{
    beginFill(int(ids.size()));
    endFill();
}

int areaListModel::rowOfRecord(int recordId) const
{
    for (int row = 0; row < ids.size(); ++row)
        if (filled[size_t(row)] && ids.at(row) == recordId)
            return row;
    return -1;
}

int areaListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() || filling ? 0 : int(ids.size());
}

int areaListModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(headers.size());
}

QVariant areaListModel::data(const QModelIndex &index, int role) const
{
    const int row = index.row();
    if (!index.isValid() || !isFilled(row))
        return QVariant();
    switch (role) {
    case Qt::DisplayRole:
        return cells.at(row).value(index.column());
    case Qt::TextAlignmentRole: {
        const Qt::Alignment a = alignments.value(index.column());
        return a ? QVariant(int(a)) : QVariant();
    }
    case Qt::UserRole:
        return ids.at(row);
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

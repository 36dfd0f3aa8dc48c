#include "csvPreviewModel.h"
#include "csvImportReader.h"

csvPreviewModel::csvPreviewModel(QObject *parent) : QAbstractTableModel(parent) {}

void csvPreviewModel::setReader(const csvImportReader *reader)
{
    beginResetModel();
    m_reader = reader;
    m_cellsShown = true;
    endResetModel();
}

void csvPreviewModel::hideCells()
{
    m_cellsShown = false;
    if (rowCount() > 0 && columnCount() > 0)
        Q_EMIT dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
}

int csvPreviewModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() || !m_reader ? 0 : m_reader->rowCount();
}

int csvPreviewModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() || !m_reader ? 0 : int(m_reader->header().size());
}

QVariant csvPreviewModel::data(const QModelIndex &index, int role) const
{
    if (role != Qt::DisplayRole || !m_reader || !m_cellsShown || !index.isValid())
        return QVariant();
    const QString text = m_reader->shown(index.row(), index.column());
    return text.isEmpty() ? QVariant() : QVariant(text);
}

QVariant csvPreviewModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole || orientation != Qt::Horizontal || !m_reader || section < 0
        || section >= m_reader->header().size())
        return QAbstractTableModel::headerData(section, orientation, role);
    return m_reader->header().at(section);
}

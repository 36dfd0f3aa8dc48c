/*
 * Shows a CSV reading as a table whose cells come from one of two sources: the live reader while
 * one is set, or the copy that keepShown() made before letting the reader go. header(), rowCount()
 * and data() all choose the same source, so the counts and the cells agree whichever one holds.
 * hideCells() only blanks the display role and leaves the header and counts alone, so the view
 * keeps its shape. setReader() drops everything kept, so a new reading starts from the reader
 * again.
 */
#include "csvPreviewModel.h"
#include "csvImportReader.h"
#include "fieldControls.h"

csvPreviewModel::csvPreviewModel(QObject *parent) : QAbstractTableModel(parent) {}

void csvPreviewModel::setReader(const csvImportReader *reader)
{
    beginResetModel();
    m_reader = reader;
    // A new reading shows its cells again, even if hideCells() was called on the previous one.
    m_cellsShown = true;
    m_keptHeader.clear();
    m_keptRows = 0;
    m_kept.clear();
    endResetModel();
}

void csvPreviewModel::keepShown(int first, int last)
{
    if (!m_reader)
        return;
    // The counts stay as they were: the view sees no change at all.
    m_keptHeader = m_reader->header();
    m_keptRows = m_reader->rowCount();
    // A negative first is raised to 0, and the loop bound cuts last to the final row: first -5 and
    // last 20 over 10 rows keep rows 0 to 9.
    m_keptFirst = qMax(0, first);
    m_kept.clear();
    for (int row = m_keptFirst; row <= qMin(last, m_keptRows - 1); ++row) {
        QStringList texts;
        // Hidden cells are kept as empty texts, so they stay blank once the reader is gone.
        for (int column = 0; column < m_keptHeader.size(); ++column)
            texts << (m_cellsShown ? m_reader->shown(row, column) : QString());
        m_kept << texts;
    }
    // The reader is released only after every text is copied; from here on header() and rowCount()
    // answer from the kept copy.
    m_reader = nullptr;
}

void csvPreviewModel::hideCells()
{
    m_cellsShown = false;
    // On an empty table index(0, 0) would be invalid, so nothing is emitted.
    if (rowCount() > 0 && columnCount() > 0)
        Q_EMIT dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
}

const QStringList &csvPreviewModel::header() const
{
    return m_reader ? m_reader->header() : m_keptHeader;
}

int csvPreviewModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_reader ? m_reader->rowCount() : m_keptRows;
}

int csvPreviewModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(header().size());
}

QVariant csvPreviewModel::data(const QModelIndex &index, int role) const
{
    if (role != Qt::DisplayRole || !m_cellsShown || !index.isValid())
        return QVariant();
    QString text;
    if (m_reader) {
        text = m_reader->shown(index.row(), index.column());
    } else {
        // Rows outside the kept range give no text and therefore show nothing.
        const int kept = index.row() - m_keptFirst;
        if (kept >= 0 && kept < m_kept.size() && index.column() < m_kept.at(kept).size())
            text = m_kept.at(kept).at(index.column());
    }
    // Empty text returns an invalid QVariant so the cell stays blank; longer texts are cut by
    // cellPart().
    return text.isEmpty() ? QVariant() : QVariant(fieldControls::cellPart(text));
}

QVariant csvPreviewModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole || orientation != Qt::Horizontal || section < 0 || section >= header().size())
        return QAbstractTableModel::headerData(section, orientation, role);
    return header().at(section);
}

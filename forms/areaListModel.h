#pragma once

#include <QAbstractTableModel>
#include <QList>
#include <QStringList>
#include <vector>

// The rows of a browse form's list: one record per row, one display text per
// column. Each cell answers its record id under Qt::UserRole, as every
// operation of the list finds a row's record by it. A row whose answer had
// the wrong number of cells is an empty row: it has no cells and no id.
class areaListModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    explicit areaListModel(QObject *parent = nullptr);

    // Fixed for the model's life; an alignment of 0 sets none.
    void setColumns(const QStringList &headers, const QList<Qt::Alignment> &alignments);

    // Starts a new fill of `rows` empty rows; fillRow then gives them cells.
    void beginFill(int rows);
    // texts must hold one text per column.
    void fillRow(int row, int recordId, QStringList &&texts);
    void endFill();
    // Keeps the rows, empties their cells.
    void blankRows();

    bool isFilled(int row) const { return row >= 0 && row < int(filled.size()) && filled[size_t(row)]; }
    int recordId(int row) const { return isFilled(row) ? ids.at(row) : -1; }
    int rowOfRecord(int recordId) const;

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    QStringList headers;
    QList<Qt::Alignment> alignments;
    QList<int> ids;
    std::vector<char> filled;
    QList<QStringList> cells;
    bool filling = false;
};

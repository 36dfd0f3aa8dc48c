#pragma once

#include <QAbstractTableModel>

class csvImportReader;

// The import dialog's preview over a reading: one column per header name,
// one row per line read. A model, not an item per cell, so that a file of
// many rows is shown without building a widget item for each cell.
class csvPreviewModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    explicit csvPreviewModel(QObject *parent = nullptr);

    // Shows the reading (null shows nothing); the reader must outlive it.
    void setReader(const csvImportReader *reader);
    // Keeps the header and the rows but shows no cell.
    void hideCells();

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    const csvImportReader *m_reader = nullptr;
    bool m_cellsShown = true;
};

#pragma once

#include <QAbstractTableModel>
#include <QList>
#include <QStringList>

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
    // Keeps what the rows from `first` to `last` show, and the header and
    // the count of rows, and lets go of the reading: the reader may then
    // let go of its text. Other rows show nothing.
    void keepShown(int first, int last);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    const QStringList &header() const;

    const csvImportReader *m_reader = nullptr;
    bool m_cellsShown = true;
    // What keepShown() kept.
    QStringList m_keptHeader;
    int m_keptRows = 0;
    int m_keptFirst = 0;
    QList<QStringList> m_kept; // from row m_keptFirst on, a text a column
};

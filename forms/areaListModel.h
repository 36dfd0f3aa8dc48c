#pragma once

#include "displayHelpers.h"

#include <QAbstractTableModel>
#include <QByteArray>
#include <QList>
#include <QStringList>
#include <vector>

// The rows of a browse form's list: one record per row, one display text per
// column. Each cell answers its record id under Qt::UserRole, as every
// operation of the list finds a row's record by it. A row whose answer had
// the wrong number of cells is an empty row: it has no cells and no id.
// The model keeps the answer's bytes and where each row starts in them; a
// cell's text is made when the view asks for it, so a list of a million
// rows costs its answer and a few bytes a row.
class areaListModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    explicit areaListModel(QObject *parent = nullptr);

    // Fixed for the model's life; an alignment of 0 sets none.
    void setColumns(const QStringList &headers, const QList<Qt::Alignment> &alignments);

    // Fills the rows from the rows part of a list answer: the bytes of
    // `answer` from `from` to `to`, rows between "|:", cells between "|,",
    // the record id first. Empty row texts are dropped; a row with another
    // number of cells than the columns and the id stays as an empty row.
    // `formats` gives each column's text. The rows end at `to` or at an
    // item separator "||" before it, whose place is returned; a part
    // separator "|;" among them sets *strayPart.
    qsizetype fill(const QByteArray &answer, qsizetype from, qsizetype to, std::vector<CellFormat> &&formats,
                   bool *strayPart = nullptr);
    // Which columns the answer has a cell for (all, unless told otherwise);
    // a column without one shows an empty text. Takes effect at the next fill.
    void setAnsweredColumns(const QList<bool> &answered);
    // Keeps the rows, empties their cells.
    void blankRows();

    bool isFilled(int row) const { return row >= 0 && row < int(m_ids.size()) && m_ids[size_t(row)] != noRecord; }
    int recordId(int row) const { return isFilled(row) ? int(m_ids[size_t(row)]) : -1; }
    int rowOfRecord(int recordId) const;

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    // Marks an empty row; record ids are ints, so no record has it.
    static constexpr qint64 noRecord = std::numeric_limits<qint64>::min();
    QString cellText(int row, int column) const;

    QStringList headers;
    QList<Qt::Alignment> alignments;
    QByteArray m_answer;
    std::vector<qsizetype> m_start; // where each row's text starts in m_answer
    std::vector<qsizetype> m_end;   // and where it ends
    std::vector<qint64> m_ids;      // noRecord for an empty row
    std::vector<CellFormat> m_formats;
    QList<bool> m_answered;
    std::vector<int> m_cellOf; // the answer's cell of each column, -1 for none
};

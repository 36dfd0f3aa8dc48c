#pragma once

#include <QFont>
#include <QHash>
#include <QStyledItemDelegate>

class QAbstractItemModel;
class QAbstractItemView;

// The list's cells drawn as the toolkit's styled delegate draws them, with
// each cell's size hint kept once measured. The header sizes its sections
// to their contents: it measures up to a thousand rows per column, and does
// so again at every layout pass of a fill (hiding, showing, the reset, the
// first paint), each time laying out the same texts. The kept sizes go with
// every change of the rows, of the view's font or of its style.
class areaListDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    areaListDelegate(QAbstractItemModel *model, QAbstractItemView *view);

    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QObject *m_view = nullptr;
    mutable QHash<quint64, QSize> m_sizes; // by row and column
    mutable QFont m_font;                  // the font they were measured in
};

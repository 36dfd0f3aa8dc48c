/*
 * Keeps each cell's measured size hint by row and column, so the header's repeated sizing passes
 * reuse sizes rather than lay out the same texts again. The constructor ties the cache to the
 * model's signals and to the view's events, sizeHint fills and reads it, and eventFilter drops it
 * when the view's look changes.
 */
#include "areaListDelegate.h"

#include <QAbstractItemModel>
#include <QAbstractItemView>
#include <QEvent>
#include <algorithm>
#include <iterator>

areaListDelegate::areaListDelegate(QAbstractItemModel *model, QAbstractItemView *view) : QStyledItemDelegate(view)
{
    // Every change below can give a row and column another text, so all kept sizes go rather than
    // only the affected cells.
    const auto forget = [this] { m_sizes.clear(); };
    connect(model, &QAbstractItemModel::modelReset, this, forget);
    connect(model, &QAbstractItemModel::layoutChanged, this, forget);
    connect(model, &QAbstractItemModel::dataChanged, this, forget);
    connect(model, &QAbstractItemModel::rowsInserted, this, forget);
    connect(model, &QAbstractItemModel::rowsRemoved, this, forget);
    connect(model, &QAbstractItemModel::rowsMoved, this, forget);
    connect(model, &QAbstractItemModel::columnsInserted, this, forget);
    connect(model, &QAbstractItemModel::columnsRemoved, this, forget);
    connect(model, &QAbstractItemModel::columnsMoved, this, forget);
    connect(model, &QAbstractItemModel::headerDataChanged, this, forget);
    // Watches the view itself; the editors' filtering stays the toolkit's.
    m_view = view;
    view->installEventFilter(this);
}

QSize areaListDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    // A size measured in another font is wrong, so a changed option font drops every kept size.
    if (option.font != m_font) {
        m_sizes.clear();
        m_font = option.font;
    }
    // Row in the high 32 bits, column in the low: row 3, column 2 gives 0x300000002; the quint32
    // casts stop a negative value from spreading sign bits over the other half.
    const quint64 key = (quint64(quint32(index.row())) << 32) | quint32(index.column());
    const auto found = m_sizes.constFind(key);
    if (found != m_sizes.cend())
        return *found;
    const QSize size = QStyledItemDelegate::sizeHint(option, index);
    m_sizes.insert(key, size);
    return size;
}

bool areaListDelegate::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != m_view)
        return QStyledItemDelegate::eventFilter(watched, event);
    // What a measured size depends on besides the text.
    static constexpr QEvent::Type changes[]
        = {QEvent::StyleChange, QEvent::FontChange, QEvent::PaletteChange, QEvent::LocaleChange,
           QEvent::LayoutDirectionChange};
    if (std::find(std::begin(changes), std::end(changes), event->type()) != std::end(changes))
        m_sizes.clear();
    // Returns false so the view still gets every event it watches for.
    return false;
}

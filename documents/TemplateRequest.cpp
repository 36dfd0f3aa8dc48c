/*
 * Builds the data request of one template export and reads its answer back into values keyed by
 * field index. payload writes each field as its index, sep::Cell and its request path, joins the
 * items with sep::Element, then joins ids, file name and item list with sep::Part. readAnswer
 * ignores everything up to the first sep::Part and splits the rest at sep::Element. itemIndex
 * decides whether a piece opens a new item; any other piece is joined back onto the value before
 * it, separator restored.
 */
#include "TemplateRequest.h"

#include "Types.h"

#include <QSet>
#include <QStringList>

QString TemplateRequest::payload(int objectId, int recordId, const QString &templateFileName,
                                 const QList<TemplateField> &fields)
{
    QStringList items;
    items.reserve(fields.size());
    for (int i = 0; i < fields.size(); ++i)
        items << QString::number(i) + QLatin1String(sep::Cell) + fields.at(i).requestPath;
    QString name = templateFileName;
    name.replace(QLatin1Char('|'), QLatin1Char('_'));
    return QStringList{QString::number(objectId), QString::number(recordId), name,
                       items.join(QLatin1String(sep::Element))}
        .join(QLatin1String(sep::Part));
}

namespace {

// The index an item starts with, when it is one of ours not yet read; else -1.
int itemIndex(const QString &piece, int issuedCount, const QSet<int> &seen)
{
    const int cell = piece.indexOf(QLatin1String(sep::Cell));
    // A piece with no cell separator, or one that starts with it and so has no index text, cannot
    // open an item.
    if (cell <= 0)
        return -1;
    const QString text = piece.left(cell);
    bool ok = false;
    const int index = text.toInt(&ok);
    // Strictly the decimal we wrote: " 5" or "+5" are a value's text.
    if (!ok || index < 0 || index >= issuedCount || text != QString::number(index) || seen.contains(index))
        return -1;
    return index;
}

}

QMap<int, QString> TemplateRequest::readAnswer(const QString &answer, int issuedCount)
{
    QMap<int, QString> values;
    const int partEnd = answer.indexOf(QLatin1String(sep::Part));
    if (partEnd < 0)
        return values;
    // Object id, record id and file name come before this separator and are not read; only the
    // item list after it matters.
    const QString items = answer.mid(partEnd + int(qstrlen(sep::Part)));
    if (items.isEmpty())
        return values;
    QSet<int> seen;
    // Stays -1 until the first valid item, so pieces before it are dropped rather than glued onto
    // nothing.
    int current = -1;
    const int cellLength = int(qstrlen(sep::Cell));
    for (const QString &piece : items.split(QLatin1String(sep::Element))) {
        const int index = itemIndex(piece, issuedCount, seen);
        if (index >= 0) {
            seen.insert(index);
            current = index;
            values.insert(index, piece.mid(piece.indexOf(QLatin1String(sep::Cell)) + cellLength));
        } else if (current >= 0) {
            // A value holding the element separator was split apart: "0", cell, "a", element, "b"
            // yields the pieces "0"+cell+"a" and "b", and "b" is rejoined as "a"+element+"b". A
            // repeated index is rejoined the same way.
            values[current] += QLatin1String(sep::Element) + piece;
        }
    }
    return values;
}

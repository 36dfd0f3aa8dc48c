/*
 * Finds bracketed tokens in one scan that takes each innermost "[...]" holding no other bracket,
 * and keeps, for each token, the ascending numbers of the items holding it. build fills that map
 * from every item's text, and update keeps it in step with later edits. Both updates do nothing
 * until build has run, or after clear. items answers from the map without reading any text.
 */
#include "TokenIndex.h"

#include <QSet>

#include <algorithm>

// A text with an inner bracket, such as "[a[b]]", is refused, since the scan only ever records
// "[b]" from it.
bool TokenIndex::answers(const QString &what)
{
    if (what.size() < 2 || what.front() != QLatin1Char('[') || what.back() != QLatin1Char(']'))
        return false;
    for (qsizetype i = 1; i + 1 < what.size(); ++i)
        if (what.at(i) == QLatin1Char('[') || what.at(i) == QLatin1Char(']'))
            return false;
    return true;
}

void TokenIndex::forEachToken(const QString &text, const std::function<void(qsizetype, qsizetype)> &visit)
{
    // Worked: in "x[a[b]c]" the "[" at 1 meets another "[" at 3 first, so the scan restarts there
    // and visits "[b]" (start 3, length 3). The trailing "]" is passed over because the next
    // search looks only for "[".
    qsizetype open = text.indexOf(QLatin1Char('['));
    while (open >= 0) {
        qsizetype next = open + 1;
        while (next < text.size() && text.at(next) != QLatin1Char('[') && text.at(next) != QLatin1Char(']'))
            ++next;
        // An unclosed "[" reaching the end stops the scan, since no later bracket can close it.
        if (next == text.size())
            return;
        if (text.at(next) == QLatin1Char(']')) {
            visit(open, next - open + 1);
            open = text.indexOf(QLatin1Char('['), next + 1);
        } else {
            open = next;
        }
    }
}

void TokenIndex::clear()
{
    m_items.clear();
    m_built = false;
}

void TokenIndex::build(int count, const std::function<const QString &(int)> &text)
{
    m_items.clear();
    // The tokens of a text held by many items, found once.
    QHash<const QChar *, QStringList> shared;
    for (int i = 0; i < count; ++i) {
        const QString &t = text(i);
        QStringList found;
        if (t.size() >= 64) {
            const auto known = shared.constFind(t.constData());
            if (known != shared.constEnd())
                found = known.value();
            else
                found = *shared.insert(t.constData(), tokens(t));
        } else {
            found = tokens(t);
        }
        for (const QString &token : std::as_const(found)) {
            std::vector<int> &items = m_items[token];
            // tokens() gives each token once per text and i only grows, so each list stays
            // ascending without duplicates.
            if (items.empty() || items.back() != i)
                items.push_back(i);
        }
    }
    m_built = true;
}

QStringList TokenIndex::tokens(const QString &text)
{
    QStringList out;
    QSet<QString> seen;
    // seen keeps repeats out while out keeps the order of first appearance: "[a][b][a]" gives
    // "[a]", "[b]".
    forEachToken(text, [&](qsizetype start, qsizetype length) {
        const QString token = text.mid(start, length);
        if (!seen.contains(token)) {
            seen.insert(token);
            out << token;
        }
    });
    return out;
}

qint64 TokenIndex::count(const QString &text)
{
    qint64 n = 0;
    forEachToken(text, [&n](qsizetype, qsizetype) { ++n; });
    return n;
}

void TokenIndex::difference(const QString &before, const QString &after, QStringList *gone, QStringList *come)
{
    // Worked: "[a][b]" to "[b][c]" gives gone "[a]" and come "[c]", each in the order of its own
    // text.
    const QStringList was = tokens(before), is = tokens(after);
    const QSet<QString> wasSet(was.cbegin(), was.cend()), isSet(is.cbegin(), is.cend());
    gone->clear();
    come->clear();
    for (const QString &token : was)
        if (!isSet.contains(token))
            *gone << token;
    for (const QString &token : is)
        if (!wasSet.contains(token))
            *come << token;
}

void TokenIndex::update(int item, const QString &before, const QString &after)
{
    // Before build, or after clear, edits are ignored; a later build reads the texts as they
    // stand.
    if (!m_built)
        return;
    QStringList gone, come;
    difference(before, after, &gone, &come);
    update(item, gone, come);
}

void TokenIndex::update(int item, const QStringList &gone, const QStringList &come)
{
    if (!m_built)
        return;
    for (const QString &token : gone) {
        const auto it = m_items.find(token);
        if (it == m_items.end())
            continue;
        std::vector<int> &items = it.value();
        // Lists are ascending, so a binary search finds the item. A token missing from the map, or
        // a list without the item, is left as it is.
        const auto at = std::lower_bound(items.begin(), items.end(), item);
        if (at != items.end() && *at == item)
            items.erase(at);
    }
    for (const QString &token : come) {
        // operator[] creates the list for a token no item held before, and inserting at
        // lower_bound keeps the order while skipping an item already listed.
        std::vector<int> &items = m_items[token];
        const auto at = std::lower_bound(items.begin(), items.end(), item);
        if (at == items.end() || *at != item)
            items.insert(at, item);
    }
}

const std::vector<int> &TokenIndex::items(const QString &token) const
{
    // A static empty vector lets a missing token return a reference without adding an entry to the
    // map.
    static const std::vector<int> none;
    const auto it = m_items.constFind(token);
    return it == m_items.constEnd() ? none : it.value();
}

/*
 * Keeps the tabs as a flat list of id and name pairs, searched from the front, so each lookup,
 * insert or remove costs time in the number of tabs. ordered() takes the ids from keys() and sorts
 * them stably, so equal remainders keep insertion order.
 */
#include "TabList.h"

#include <algorithm>

bool TabList::contains(int id) const
{
    for (const auto &t : m_tabs)
        if (t.first == id)
            return true;
    return false;
}

QString TabList::value(int id, const QString &fallback) const
{
    for (const auto &t : m_tabs)
        if (t.first == id)
            return t.second;
    return fallback;
}

void TabList::insert(int id, const QString &name)
{
    for (auto &t : m_tabs)
        if (t.first == id) {
            t.second = name;
            return;
        }
    m_tabs.append(qMakePair(id, name));
}

bool TabList::remove(int id)
{
    for (int i = 0; i < m_tabs.size(); ++i)
        if (m_tabs.at(i).first == id) {
            m_tabs.removeAt(i);
            return true;
        }
    return false;
}

QList<int> TabList::keys() const
{
    QList<int> out;
    out.reserve(m_tabs.size());
    for (const auto &t : m_tabs)
        out.append(t.first);
    return out;
}

QList<int> TabList::ordered() const
{
    // The bucket counts the hash grew through: it grows when it holds as
    // many entries as buckets.
    static const unsigned primes[] = {17, 37, 67, 131, 257, 521, 1031, 2053, 4099, 8209, 16411, 32771, 65537};
    // The bucket count is the first prime that is at least the number of tabs, or 65537 beyond
    // that. Example: ids 20, 3, 18 inserted in that order give 17 buckets and remainders 3, 3, 1,
    // so the order is 18, 20, 3.
    unsigned buckets = primes[0];
    for (unsigned p : primes) {
        buckets = p;
        if (unsigned(m_tabs.size()) <= p)
            break;
    }
    QList<int> out = keys();
    std::stable_sort(out.begin(), out.end(),
                     [buckets](int a, int b) { return unsigned(a) % buckets < unsigned(b) % buckets; });
    return out;
}

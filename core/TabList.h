#pragma once

#include <QList>
#include <QPair>
#include <QString>

// An object's detail tabs: tab id to name, kept in insertion order.
// `ordered()` gives the order users see, which stored files and the detail
// request rely on: the iteration order of the original hash, ascending by
// id modulo its bucket count (17 for up to 17 tabs), equal remainders in
// insertion order.
class TabList
{
public:
    bool isEmpty() const { return m_tabs.isEmpty(); }
    int count() const { return m_tabs.size(); }
    bool contains(int id) const;
    QString value(int id, const QString &fallback = QString()) const;
    // A new id goes last; an existing one keeps its place and takes the name.
    void insert(int id, const QString &name);
    bool remove(int id);
    void clear() { m_tabs.clear(); }

    // Ids in insertion order.
    QList<int> keys() const;
    // Ids in the order users see.
    QList<int> ordered() const;

    bool operator==(const TabList &other) const { return m_tabs == other.m_tabs; }

private:
    QList<QPair<int, QString>> m_tabs;
};

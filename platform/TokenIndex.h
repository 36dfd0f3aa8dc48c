#pragma once

#include <QHash>
#include <QString>

#include <functional>
#include <vector>

// Which items (paragraphs, cells) hold each bracketed token "[...]", so that
// looking for one token among many items costs the items holding it rather
// than all of them: a fill looking for each of thousands of tokens stays
// linear.
class TokenIndex
{
public:
    // Whether the index answers for what: "[", then no bracket, then "]".
    // Every occurrence of such a text in an item is one of its tokens.
    static bool answers(const QString &what);

    bool isBuilt() const { return m_built; }
    void clear();
    // From the texts of items 0 .. count-1.
    void build(int count, const std::function<const QString &(int)> &text);
    // An item's text changed from before to after.
    void update(int item, const QString &before, const QString &after);
    // The items holding token, ascending; empty when none.
    const std::vector<int> &items(const QString &token) const;

private:
    static void forEachToken(const QString &text, const std::function<void(const QString &)> &visit);

    QHash<QString, std::vector<int>> m_items;
    bool m_built = false;
};

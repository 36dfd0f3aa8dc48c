#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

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
    // From the texts of items 0 .. count-1. Items whose texts share their
    // characters (one shared string in many cells) are read once.
    void build(int count, const std::function<const QString &(int)> &text);
    // An item's text changed from before to after.
    void update(int item, const QString &before, const QString &after);
    // The same, told what changed: the tokens the item no longer holds and
    // those it holds now (many items changed alike are told at little cost).
    void update(int item, const QStringList &gone, const QStringList &come);
    // The distinct tokens of a text, in order of first appearance.
    static QStringList tokens(const QString &text);
    // The tokens gone from before and come in after.
    static void difference(const QString &before, const QString &after, QStringList *gone, QStringList *come);
    // How many tokens a text holds, repeats counted: at least the places an
    // index of it takes.
    static qint64 count(const QString &text);
    // The items holding token, ascending; empty when none.
    const std::vector<int> &items(const QString &token) const;

private:
    // Each token's place in text: its start and length.
    static void forEachToken(const QString &text, const std::function<void(qsizetype, qsizetype)> &visit);

    QHash<QString, std::vector<int>> m_items;
    bool m_built = false;
};

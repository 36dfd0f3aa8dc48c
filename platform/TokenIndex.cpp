#include "TokenIndex.h"

#include <algorithm>

bool TokenIndex::answers(const QString &what)
{
    if (what.size() < 2 || what.front() != QLatin1Char('[') || what.back() != QLatin1Char(']'))
        return false;
    for (qsizetype i = 1; i + 1 < what.size(); ++i)
        if (what.at(i) == QLatin1Char('[') || what.at(i) == QLatin1Char(']'))
            return false;
    return true;
}

void TokenIndex::forEachToken(const QString &text, const std::function<void(const QString &)> &visit)
{
    qsizetype open = text.indexOf(QLatin1Char('['));
    while (open >= 0) {
        qsizetype next = open + 1;
        while (next < text.size() && text.at(next) != QLatin1Char('[') && text.at(next) != QLatin1Char(']'))
            ++next;
        if (next == text.size())
            return;
        if (text.at(next) == QLatin1Char(']')) {
            visit(text.mid(open, next - open + 1));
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
    for (int i = 0; i < count; ++i)
        forEachToken(text(i), [this, i](const QString &token) {
            std::vector<int> &items = m_items[token];
            if (items.empty() || items.back() != i)
                items.push_back(i);
        });
    m_built = true;
}

void TokenIndex::update(int item, const QString &before, const QString &after)
{
    if (!m_built)
        return;
    forEachToken(before, [this, item](const QString &token) {
        const auto it = m_items.find(token);
        if (it == m_items.end())
            return;
        std::vector<int> &items = it.value();
        const auto at = std::lower_bound(items.begin(), items.end(), item);
        if (at != items.end() && *at == item)
            items.erase(at);
    });
    forEachToken(after, [this, item](const QString &token) {
        std::vector<int> &items = m_items[token];
        const auto at = std::lower_bound(items.begin(), items.end(), item);
        if (at == items.end() || *at != item)
            items.insert(at, item);
    });
}

const std::vector<int> &TokenIndex::items(const QString &token) const
{
    static const std::vector<int> none;
    const auto it = m_items.constFind(token);
    return it == m_items.constEnd() ? none : it.value();
}

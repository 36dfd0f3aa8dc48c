#include "DrawingIds.h"

#include <QByteArray>

#include <algorithm>

void DrawingIds::use(const char *text)
{
    bool ok = false;
    const qint64 id = QByteArray(text).trimmed().toLongLong(&ok);
    if (ok)
        use(id);
}

void DrawingIds::use(qint64 id)
{
    if (id < 1 || id > highest)
        return;
    m_used.push_back(int(id));
    m_usedMax = qMax(m_usedMax, id);
    m_max = qMax(m_max, id);
}

int DrawingIds::take()
{
    if (m_max < highest)
        return int(++m_max);
    // Every id above the document's highest has been handed out: the gaps
    // below it are what is left, taken upwards.
    if (!m_sorted) {
        std::sort(m_used.begin(), m_used.end());
        m_sorted = true;
    }
    while (m_candidate < m_usedMax) {
        while (m_cursor < m_used.size() && m_used[m_cursor] < m_candidate)
            ++m_cursor;
        if (m_cursor < m_used.size() && m_used[m_cursor] == m_candidate) {
            ++m_candidate;
            continue;
        }
        return int(m_candidate++);
    }
    return 0;
}

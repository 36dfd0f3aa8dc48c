#pragma once

#include <QtGlobal>

#include <vector>

// The ids of drawing objects (Word's docPr, a spreadsheet drawing's cNvPr)
// in one id space. New ids are unique in it and within 1..2147483647: the
// next above the highest in use while there is room, then the lowest free
// ones upwards, each found in constant time on average.
class DrawingIds
{
public:
    // An id the document holds, as its attribute text; ids that are no
    // number or outside the range cannot clash with new ones and are
    // ignored. All ids in use are given before the first take().
    void use(const char *text);
    void use(qint64 id);
    // A new id; 0 only when every id of the range is taken.
    int take();

    static constexpr qint64 highest = 2147483647;

private:
    qint64 m_max = 0;         // the highest id in use or handed out
    qint64 m_usedMax = 0;     // the highest id the document holds
    std::vector<int> m_used;  // the document's ids; sorted once the top is reached
    bool m_sorted = false;
    size_t m_cursor = 0;      // into m_used: the first not below m_candidate
    qint64 m_candidate = 1;   // the lowest id that may still be free
};

#pragma once

#include <QByteArrayView>
#include <cstring>

// The lines of a text, each without its line break, read in order without
// a list of them. The line break that ends the last line starts no line.
// Two rules: LineFeed ends a line at "\n" only (a "\r" before it goes with
// it), as a request's text is written; AnyBreak ends it at "\r", "\n" or
// "\r\n", as files from other programs come.
class TextLines
{
public:
    enum Breaks { LineFeed, AnyBreak };

    // The lines from `from` (the start of a line) on.
    TextLines(QByteArrayView text, Breaks breaks, qsizetype from = 0) : m_text(text), m_breaks(breaks), m_next(from) {}

    // The next line; false when there is none.
    bool next(QByteArrayView *line)
    {
        const qsizetype size = m_text.size();
        if (m_next >= size)
            return false;
        const char *data = m_text.data();
        const qsizetype start = m_next;
        // The next "\n" is looked for once and kept: a text of CR breaks
        // alone would otherwise be searched to its end for every line.
        if (m_lineFeed < start) {
            const void *found = std::memchr(data + start, '\n', size_t(size - start));
            m_lineFeed = found ? static_cast<const char *>(found) - data : size;
        }
        qsizetype end = m_lineFeed;
        if (m_breaks == AnyBreak) {
            const void *cr = std::memchr(data + start, '\r', size_t(end - start));
            if (cr) {
                end = static_cast<const char *>(cr) - data;
                *line = QByteArrayView(data + start, end - start);
                m_next = end + 1 < size && data[end + 1] == '\n' ? end + 2 : end + 1;
                return true;
            }
        }
        *line = QByteArrayView(data + start, end - start);
        if (line->endsWith('\r'))
            line->chop(1);
        m_next = end + 1;
        return true;
    }

    // Where the next line starts (beyond the text's end when none does).
    qsizetype position() const { return m_next; }

private:
    QByteArrayView m_text;
    Breaks m_breaks;
    qsizetype m_next;
    qsizetype m_lineFeed = -1;
};

#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <cstring>

// Appends to a byte array without the array's own bookkeeping for every
// piece, for an answer made of millions of small texts: the array is grown
// by doubling and written through a pointer, and cut to what was written
// when the sink ends (its capacity stays, as after a reserve).
class ByteSink
{
public:
    explicit ByteSink(QByteArray &out) : m_out(out), m_size(out.size())
    {
        m_out.resize(m_out.capacity());
        m_data = m_out.data();
        m_room = m_out.size();
    }
    ~ByteSink() { m_out.resize(m_size); }
    ByteSink(const ByteSink &) = delete;
    ByteSink &operator=(const ByteSink &) = delete;

    void append(const char *bytes, qsizetype n)
    {
        if (n > m_room - m_size)
            grow(n);
        if (n > 0)
            std::memcpy(m_data + m_size, bytes, size_t(n));
        m_size += n;
    }
    void append(QByteArrayView bytes) { append(bytes.data(), bytes.size()); }
    qsizetype size() const { return m_size; }

private:
    void grow(qsizetype n)
    {
        m_out.resize(qMax(m_size + n, 2 * m_room + 256));
        m_data = m_out.data();
        m_room = m_out.size();
    }

    QByteArray &m_out;
    char *m_data = nullptr;
    qsizetype m_size = 0;
    qsizetype m_room = 0;
};

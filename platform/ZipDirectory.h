#pragma once

#include "PackageRefusal.h"

#include <QByteArray>
#include <QString>

#include <vector>

class QIODevice;

// A zip's layout as its own records state it: the end record (and its
// zip64 one), every record of the central directory it points at, and
// each entry's local header, with where its bytes begin; a package is read
// from these. A zip library walks as many records as the end record counts
// and reads an entry from where its local header says: a package whose
// records disagree would be read as other readers do not read it (an end
// record counting 5 of 18 entries gives a package of 5), so it is refused
// as damaged. Sizes and the CRC of a local header are compared
// only where it states them (bit 3 clear): real files carry data
// descriptors and zip64 extras.
class ZipDirectory
{
public:
    struct Entry
    {
        QByteArray name; // as stored
        quint16 flags = 0;
        quint16 method = 0;
        quint32 crc = 0;
        quint64 compressedSize = 0;
        quint64 size = 0;
        quint64 localHeader = 0; // where it lies in the file
        quint64 dataStart = 0;   // where its stored bytes begin, after the local header
    };

    // None when the records agree; TooLarge, with why, when the directory
    // counts or holds more than maxEntries records; Unreadable, with why,
    // when they do not agree or lie outside the file. The device is open
    // for reading and can seek.
    PackageRefusal read(QIODevice *device, qint64 maxEntries, QString *why);
    const std::vector<Entry> &entries() const { return m_entries; }

private:
    std::vector<Entry> m_entries;
};

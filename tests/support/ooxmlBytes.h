#pragma once

#include <QByteArray>

// Relationship parts made by hand in the suites and the template benchmark.
namespace ooxmlBytes {

inline const QByteArray relationshipBase = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/";

inline QByteArray relationships(const QByteArray &items)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>"
           "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
           + items + "</Relationships>";
}

// `type` is the last word of the relationship type: "header", "image", ...
inline QByteArray relationship(const QByteArray &id, const char *type, const QByteArray &target)
{
    return "<Relationship Id=\"" + id + "\" Type=\"" + relationshipBase + type + "\" Target=\"" + target + "\"/>";
}

}

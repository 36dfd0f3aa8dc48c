#pragma once

#include <QByteArray>
#include <QString>

#include <pugixml.hpp>

// What pugixml takes of a part that is not well-formed XML 1.0, and
// another reader refuses: bytes that are no UTF-8 (or UTF-16), characters
// XML cannot hold (raw or as "&#1;"), a reference to no entity, a "<" in
// an attribute value, "--" in a comment, text or a second element beside
// the root, an undeclared namespace prefix, an attribute given twice, an
// empty part. pugixml checks the rest (tags that match, attributes that
// are quoted). Both passes are linear and build nothing: a strict reader
// of its own (QXmlStreamReader, expat) costs three to eight times
// pugixml's parse, and the fill parses its parts anyway.
class XmlWellFormed
{
public:
    // Why the bytes are not well-formed (with the line), in what pugixml
    // does not check of them; empty when they are.
    static QString bytesFault(const QByteArray &data);
    // Why the tree pugixml parsed from them is not; empty when it is.
    static QString treeFault(const pugi::xml_document &doc);
    // Both, parsing the bytes (a part that pugixml cannot parse is not
    // well-formed either).
    static QString fault(const QByteArray &data);
};

#pragma once

#include "OoxmlPackage.h"

#include <QRegularExpression>
#include <QString>
#include <QStringList>

#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>

// How the suites read the numbers of an Office Open XML file: as the
// xsd:double a reader takes them for, whatever the C library's locale
// (pugixml's as_double is strtod, which takes "157,5" under a comma locale
// and reads "15.75" as 15 there).
namespace xsdNumbers {

// The xsd:double text is, or NaN when it is none ("157,5" is none).
inline double parse(const char *text)
{
    static const QRegularExpression lexical(QStringLiteral(
        "^[ \\t\\r\\n]*([+-]?([0-9]+(\\.[0-9]*)?|\\.[0-9]+)([eE][+-]?[0-9]+)?|-?INF|NaN)[ \\t\\r\\n]*$"));
    const QRegularExpressionMatch m = lexical.match(QString::fromUtf8(text));
    if (!m.hasMatch())
        return std::numeric_limits<double>::quiet_NaN();
    QByteArray number = m.captured(1).toUtf8();
    if (number == "INF")
        return std::numeric_limits<double>::infinity();
    if (number == "-INF")
        return -std::numeric_limits<double>::infinity();
    if (number.startsWith('+'))
        number.remove(0, 1);
    double value = std::numeric_limits<double>::quiet_NaN();
    std::from_chars(number.constData(), number.constData() + number.size(), value);
    return value;
}

inline double value(pugi::xml_attribute attribute)
{
    return parse(attribute.value());
}

// Every attribute of every XML part of the package at path that holds a
// number but is no xsd:double, as "part element@attribute=value"; one entry
// when the package does not open. VML's comma lists ("21600,21600") are lists,
// not numbers.
inline QStringList invalid(const QString &path)
{
    OoxmlPackage package;
    if (!package.open(path))
        return {QStringLiteral("cannot open ") + path};
    static const QRegularExpression numeric(
        QStringLiteral("^\\s*[+-]?[0-9.,]*[0-9][0-9.,]*([eE][+-]?[0-9]+)?\\s*$"));
    QStringList out;
    for (const QString &name : package.partNames()) {
        if (!name.endsWith(QLatin1String(".xml")) && !name.endsWith(QLatin1String(".rels")))
            continue;
        pugi::xml_document doc;
        if (!OoxmlPackage::parseXml(package.part(name), doc)) {
            out << name + QStringLiteral(" is no XML");
            continue;
        }
        for (pugi::xpath_node n : doc.select_nodes("//*")) {
            const pugi::xml_node e = n.node();
            if (std::strncmp(e.name(), "v:", 2) == 0 || std::strncmp(e.name(), "o:", 2) == 0)
                continue;
            for (pugi::xml_attribute a : e.attributes()) {
                const QString text = QString::fromUtf8(a.value());
                if (numeric.match(text).hasMatch() && std::isnan(parse(a.value())))
                    out << QStringLiteral("%1 %2@%3=%4").arg(name, QString::fromUtf8(e.name()),
                                                              QString::fromUtf8(a.name()), text);
            }
        }
    }
    return out;
}

} // namespace xsdNumbers

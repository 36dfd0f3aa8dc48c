/*
 * Reads element names whatever prefix a part puts on them, and reads and writes number attributes
 * independently of the C library's locale. Names are split at their first colon. Numbers are
 * parsed with from_chars and written with to_chars, which use no locale.
 */
#include "XlsxXml.h"

#include <charconv>
#include <cmath>
#include <cstring>

std::string xlsxPrefix(pugi::xml_node element)
{
    const char *name = element.name();
    const char *colon = std::strchr(name, ':');
    // "x:row" gives "x:". A name without a colon gives an empty string.
    return colon ? std::string(name, colon - name + 1) : std::string();
}

const char *xlsxLocalName(pugi::xml_node node)
{
    const char *name = node.name();
    const char *colon = std::strchr(name, ':');
    // "x:row" gives "row".
    return colon ? colon + 1 : name;
}

pugi::xml_node xlsxChild(pugi::xml_node node, const char *local)
{
    // Returns the first matching element child only. No match gives a null node.
    for (pugi::xml_node child : node.children())
        if (child.type() == pugi::node_element && std::strcmp(xlsxLocalName(child), local) == 0)
            return child;
    return pugi::xml_node();
}

double xlsxDouble(pugi::xml_attribute attribute, double fallback)
{
    // pugixml's as_double is strtod, which follows LC_NUMERIC.
    std::string text = attribute.value();
    const auto space = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
    while (!text.empty() && space(text.back()))
        text.pop_back();
    size_t start = 0;
    while (start < text.size() && space(text[start]))
        ++start;
    // from_chars takes no leading "+", so one is dropped.
    if (start < text.size() && text[start] == '+')
        ++start;
    // A single comma with no point is read as a point: "12,5" gives 12.5. "1,234.5" keeps its
    // comma and so falls back.
    const size_t comma = text.find(',', start);
    if (comma != std::string::npos && text.find(',', comma + 1) == std::string::npos
        && text.find('.', start) == std::string::npos)
        text[comma] = '.';
    double value = 0.0;
    const char *first = text.data() + start;
    const char *last = text.data() + text.size();
    const std::from_chars_result r = std::from_chars(first, last, value);
    // Empty text, trailing characters, an out-of-range value, infinity and NaN all give fallback.
    if (first == last || r.ec != std::errc() || r.ptr != last || !std::isfinite(value))
        return fallback;
    return value;
}

void xlsxSetDouble(pugi::xml_attribute attribute, double value)
{
    // The shortest round trip of 22 * 1.1 + 2 is 26.200000000000003.
    value = std::round(value * 100.0) / 100.0;
    // Rounding −0.001 gives −0, written "-0" unless made +0 here.
    if (value == 0.0)
        value = 0.0; // no "-0"
    char text[32];
    // One byte is kept free for the terminator.
    const std::to_chars_result r = std::to_chars(text, text + sizeof text - 1, value);
    *r.ptr = '\0';
    attribute.set_value(text);
}

#pragma once

#include <pugixml.hpp>

#include <string>

// Element names and numbers of spreadsheet parts, which may put a prefix
// ("x:") before every element name.

// The prefix of an element's name with its colon ("x:"), or empty.
std::string xlsxPrefix(pugi::xml_node element);
// The element of name local among node's children (any prefix).
pugi::xml_node xlsxChild(pugi::xml_node node, const char *local);
// The local part of a node's name.
const char *xlsxLocalName(pugi::xml_node node);
// A length, height or size attribute read as the xsd:double it is, whatever
// the C library's locale; a decimal comma (files written under a comma locale
// hold it) is read as the point it meant. fallback when absent or no number.
double xlsxDouble(pugi::xml_attribute attribute, double fallback = 0.0);
// value rounded to two decimals, written with a point and without trailing
// zeros ("26.2", "157.5", "15").
void xlsxSetDouble(pugi::xml_attribute attribute, double value);

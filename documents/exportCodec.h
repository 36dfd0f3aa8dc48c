#pragma once

#include <QString>

class QTextCodec;

// The codec an export encoding names; UTF-8 when the name names none on
// this system (the settings file may come from another machine).
QTextCodec *exportCodec(const QString &encoding);

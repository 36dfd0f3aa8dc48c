#pragma once

#include <QLatin1String>
#include <QString>

// What the constructor's dialogs share about names and entries.
namespace nameRules {

// The light red of an entry that cannot be taken as it stands.
inline QLatin1String errorStyle()
{
    return QLatin1String("QLineEdit, QComboBox { background: rgb(255, 170, 170);}");
}

// Names and values may hold no | < > " or &: the request protocol and the
// structure document use them.
inline QLatin1String textPattern()
{
    return QLatin1String("([^|<>\"&]+$)");
}

// Those characters as a notice names them.
inline QLatin1String refusedCharacters()
{
    return QLatin1String("| < > \" &");
}

// The stored tab list is "id:name;id:name", so a tab name holds neither.
inline bool tabNameAllowed(const QString &name)
{
    return !name.contains(QLatin1Char(':')) && !name.contains(QLatin1Char(';'));
}

// Switch variants are stored joined by ";".
inline bool variantAllowed(const QString &text)
{
    return !text.contains(QLatin1Char(';'));
}

// A template names a field as [Object.Field]: a bracket inside a new name
// would end or start a token. Names stored before keep their brackets.
inline bool bracketFree(const QString &name)
{
    return !name.contains(QLatin1Char('[')) && !name.contains(QLatin1Char(']'));
}

// The object name is also the name of its template folder.
inline bool objectNameAllowed(const QString &name)
{
    return !name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char('\\')) && name != QLatin1String(".")
        && name != QLatin1String("..");
}

}

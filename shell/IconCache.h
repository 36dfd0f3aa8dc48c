#pragma once

#include <QIcon>
#include <QString>

// Icons made once and shared for the whole run. Every new QIcon of a file
// puts its scaled pixmaps into the toolkit's pixmap cache under keys of its
// own, and the cache's key table grows with each one however often the same
// picture is shown again; one icon per picture keeps one set of keys.
class IconCache
{
public:
    // The one icon of that file or resource.
    static QIcon icon(const QString &path);
    // The icon of a field kind (ftString ...); a null icon for another number.
    static QIcon fieldKind(int type);
};

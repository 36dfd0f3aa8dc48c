#pragma once

#include <QString>

// Filled pages handed to the browser cannot be deleted while the browser may
// still be reading them; they are noted in the settings file and deleted at
// the program's next start.
class HtmlPageLedger
{
public:
    static void leaveForNextStart(const QString &pagePath);
    // Deletes the pages noted before and forgets them. Only files named as
    // filled pages are deleted, whatever the settings file holds.
    static void removeLeftPages();
};

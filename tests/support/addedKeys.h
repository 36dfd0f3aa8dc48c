#pragma once

#include <QStringList>

// Interface texts added after the first tables: the messages of mended
// faults, and texts that were shown untranslated. They stand in a fifth section of every table, in this order.
inline QStringList addedKeys()
{
    return {
        QStringLiteral("The stored structure could not be read completely. A copy of it is kept in the database "
                       "(table struct_backup)."),
        QStringLiteral("Cannot save settings to file %1"),
        QStringLiteral("A tab name cannot contain \":\" or \";\"."),
        QStringLiteral("An object name cannot contain \"/\" or \"\\\" and cannot be \".\" or \"..\"."),
        QStringLiteral("The first field of an object cannot be a label."),
        QStringLiteral("Illegal&nbsp;character&nbsp;(&nbsp;<b>%1</b>&nbsp;)&nbsp;in&nbsp;line&nbsp;%2"),
        QStringLiteral("The records could not be deleted."),
        QStringLiteral("The encoding %1 cannot hold the characters <b>%2</b> in line %3"),
        // Texts the windows showed untranslated.
        QStringLiteral("Loading"),
        QStringLiteral("Unable to open file"),
        QStringLiteral("Restart program to apply language"),
        QStringLiteral("The structure was changed by another copy of the program. Restart the program to see the changes."),
        // Document generation from templates and the page viewer.
        QStringLiteral("The object has more than %1 template fields; only the first %1 are used."),
        QStringLiteral("A template name cannot contain any of the characters %1, cannot start with \".\" and cannot "
                       "contain \"..\"."),
        QStringLiteral("The template file <b>%1</b> cannot be written."),
        QStringLiteral("The template %1 cannot be read."),
        QStringLiteral("The page cannot be written in the folder %1."),
        QStringLiteral("Save page"),
        QStringLiteral("Web page, HTML only (*.%1)"),
        QStringLiteral("The page cannot be saved over itself."),
        QStringLiteral("A name cannot contain \"[\" or \"]\"."),
        // Start-up hazards: a copy that could not be kept, a database another program holds.
        QStringLiteral("The stored structure could not be read completely, and keeping a copy of it failed (%1). "
                       "Changes to the structure are refused until a copy can be kept."),
        QStringLiteral("The database is in use by another program. Close it and start this program again once the "
                       "database is free."),
        // A field name refused while typing, said at Save.
        QStringLiteral("Another field already has this name."),
        // Packages and files a fill refuses.
        QStringLiteral("The file %1 is too large to open."),
        QStringLiteral("The file %1 is saved as Strict Open XML. Save it in the usual Word or Excel format and try "
                       "again."),
        // The desktop could not open a document, page, folder or link.
        QStringLiteral("No program was found to open %1."),
        // The .doc/.xls bridge: LibreOffice missing, or silent past the time-out.
        QStringLiteral("Opening %1 needs LibreOffice, which is not installed."),
        QStringLiteral("LibreOffice did not answer within %2 seconds while opening %1."),
        QStringLiteral("LibreOffice did not answer within %2 seconds while saving %1."),
        // Boxes that name their cause.
        QStringLiteral("The template folder %1 could not be renamed to %2: %3. Its templates stay in %1."),
        QStringLiteral("a file or folder of that name already exists"),
        QStringLiteral("The document is open: its lock file %1 names %2 on the computer %3, since %4."),
        QStringLiteral("The folder %1 is a link that does not lead to a folder."),
        QStringLiteral("The template %1 could not be copied to the folder %2: %3"),
        QStringLiteral("LibreOffice needs a private profile folder in %1 and cannot have one there: %2"),
        QStringLiteral("the folder is a link"),
        // CSV import: blank rows left out, cells that did not convert told before the import.
        QStringLiteral("Blank rows left out: %1"),
        QStringLiteral("Import anyway"),
        QStringLiteral("Go back"),
        QStringLiteral("Some cells of the file could not be read:"),
        QStringLiteral("%1: cells that could not be read: %2; the first in line %3: %4. Expected: %5."),
        QStringLiteral("a number such as %1"),
        QStringLiteral("a number such as %1 or %2"),
        QStringLiteral("a date such as %1"),
        QStringLiteral("one of the variants %1"),
        QStringLiteral("Import anyway stores a number that could not be read as 0, a date as no date and a switch as "
                       "no variant."),
        QStringLiteral("Header names that match no field (their columns are not imported): %1"),
        // A picture a token names that a document cannot take.
        QStringLiteral("The picture %1 holds no image or is too large to place in the document."),
        // CSV import: what a file leaves to guess or cannot give, told before anything is stored.
        QStringLiteral("The file is not valid UTF-8, the encoding chosen: line %1 holds bytes that UTF-8 cannot read, "
                       "stored as %2. Choose the file's encoding in the list of encodings."),
        QStringLiteral("A quote opened in line %1 is not closed before the end of the file: the file may be cut off, "
                       "its last cell incomplete."),
        QStringLiteral("%1: dates with a two-digit year: %2; the first in line %3: %4, read as %5."),
        QStringLiteral("Dates with a two-digit year are read as 1930–2029: the century is not in the file."),
        QStringLiteral("To keep the century, give the dates a format with a four-digit year in the spreadsheet and "
                       "save the file again."),
        QStringLiteral("No name in the first line of the file is that of a field of %1 that can be imported: nothing "
                       "can be imported."),
        QStringLiteral("Names read: %1"),
        QStringLiteral("Fields expected: %1"),
        QStringLiteral("none"),
        // An autogenerated number another copy of the program saved first.
        QStringLiteral("%1: the number %2 was given to another record meanwhile; this record got the number %3."),
        QStringLiteral("The folder %1 is already open in another copy of the program."),
        // Print where the print module is missing from the installation.
        QStringLiteral("Printing needs the module %1, which cannot be loaded: %2"),
        // One-line fields: what a field refused or changed as it was typed.
        QStringLiteral("This field does not take the characters %1"),
        QStringLiteral("Characters that cannot be stored were replaced with spaces."),
        // A damaged template, and a filled document that did not read back whole.
        QStringLiteral("The template %1 is damaged and cannot be filled."),
        QStringLiteral("The document filled from the template %1 did not pass its check and was not saved."),
        // CSV import: what an import reads at most, and files that are none.
        QStringLiteral("%1 MB"),
        QStringLiteral("%1 bytes"),
        QStringLiteral("Line %1 is longer than %2, the most an import reads in a line: the file is not imported."),
        QStringLiteral("A cell in line %1 is longer than %2, the most an import reads in a cell: the file is not "
                       "imported."),
        QStringLiteral("Line %1 has more than %2 cells, the most an import reads in a line: the file is not imported."),
        QStringLiteral("The file %1 is larger than %2, the most an import reads."),
        QStringLiteral(" and %1 more"),
        QStringLiteral("The link leads to no file."),
        QStringLiteral("Only a regular file can be imported, not a pipe, a device or a folder."),
        QStringLiteral("And %1 more."),
        // A file refused for a NUL: most likely UTF-16 read in another encoding.
        QStringLiteral("A file holding NUL characters is usually written in UTF-16: choose the file's encoding in the "
                       "list of encodings."),
        // A quoted cell holding a line break, read as rows of its own.
        QStringLiteral("A quoted cell that begins in line %1 holds a line break: the import reads each of its lines as "
                       "a record of its own."),
        // A record another copy of the program deleted while its editor was open.
        QStringLiteral("The record was deleted meanwhile, in another copy of the program or by another program; the "
                       "changes were not saved."),
        // A date typed whose day or month does not exist, and the date held instead.
        QStringLiteral("There is no such date: %1; the field holds %2."),
        // Another writer held the database past the busy timeout: a save, an import and a structure change.
        QStringLiteral("The database is in use by another copy of the program or by another program, and nothing was "
                       "saved. The editor keeps what you typed: save again once the other program is done."),
        QStringLiteral("The database is in use by another copy of the program or by another program, and nothing was "
                       "imported. Import the file again once the other program is done."),
        QStringLiteral("The database is in use by another copy of the program or by another program, and the structure "
                       "was not changed. Make the change again once the other program is done."),
        // A copy of another computer holds a lock in the folder.
        QStringLiteral("The folder %1 is open in a copy of the program on the computer %2, whose lock file is %3. That "
                       "lock is left as it is: once the copy on %2 is closed, the lock file may be removed."),
        // A line refused inside a quoted cell holding a line break.
        QStringLiteral("A quoted cell holding a line break begins in line %1: the import reads each line of the file as "
                       "a record, so line %2 does not have the header's number of cells and the file is not imported. "
                       "Remove the line breaks from the cells in the spreadsheet first, then save the file again."),
        // The same where the field held no date.
        QStringLiteral("There is no such date: %1; the field holds no date."),
    };
}

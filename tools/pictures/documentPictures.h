#pragma once

#include <QImage>
#include <QString>

// The two templates the README's document pictures are filled from, and the
// way a filled Word document is pictured: as LibreOffice prints it.
namespace documentPictures {

// The file names (without folder) the templates get in the object's folder;
// their buttons beside a record carry the base names.
inline const char *const htmlTemplate = "Invoice.html";
inline const char *const wordTemplate = "Delivery note.docx";

// Writes both templates into objectFolder (made when missing) and the two
// stamp pictures the Word template chooses between into imageFolder. False
// with *error set when a file cannot be written.
bool writeTemplates(const QString &objectFolder, const QString &imageFolder, QString *error);

// The first page of a Word document as LibreOffice renders it: converted to
// PDF headless, rendered by pdftoppm at 80 dots per inch, cut below the last
// line of text and framed. A null image with *error set when a step fails.
QImage renderWordDocument(const QString &path, const QString &workFolder, QString *error);

}

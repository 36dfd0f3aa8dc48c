#pragma once

#include <QString>

// A page's text with every picture (an img element's src) that names a file
// relative to the page's folder written as the absolute file: address of
// that picture, so that the page shows it wherever the page is copied.
// Only a regular file that exists counts; a symbolic link is not followed,
// and addresses with a scheme (http:, data:, file:) stay as they are.
// *changed tells whether any address was rewritten.
QString absolutePictureAddresses(const QString &html, const QString &pageFolder, bool *changed);

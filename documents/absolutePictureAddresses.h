#pragma once

#include <QByteArray>
#include <QString>

class QTextCodec;

// A page's text with every picture (an img element's src) that names a file
// relative to the page's folder written as the absolute file: address of
// that picture, so that the page shows it wherever the page is copied.
// Only a regular file that exists counts; a symbolic link is not followed,
// and addresses with a scheme (http:, data:, file:) stay as they are. The
// markup is read as a browser reads it: what only looks like an img tag, in
// a script, a style, a comment, a text area or a title, stays as it is, as
// does every character but the addresses rewritten.
// *changed tells whether any address was rewritten.
QString absolutePictureAddresses(const QString &html, const QString &pageFolder, bool *changed);

// The same on a page's bytes in that codec: every byte but those of the
// addresses rewritten stays as it was. A page whose text does not encode
// back to its bytes stays whole.
QByteArray absolutePictureAddresses(const QByteArray &page, QTextCodec *codec, const QString &pageFolder,
                                    bool *changed);

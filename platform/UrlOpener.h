#pragma once

#include <QString>
#include <QUrl>

#include <functional>

// Every hand-over to the desktop (a page to the browser, a filled document
// or a new template to its editor, a folder) goes through here, so that
// tests can answer in place of the desktop and CI starts nothing.
class UrlOpener
{
public:
    using Handler = std::function<bool(const QUrl &)>;

    static bool open(const QUrl &url);
    // A local file or folder; QUrl::fromLocalFile keeps "#" and "?" in a
    // name as part of the path.
    static bool openFile(const QString &path) { return open(QUrl::fromLocalFile(path)); }

    // Tests: a handler that takes every open; an empty one gives the desktop back.
    static void setHandler(Handler handler);
};

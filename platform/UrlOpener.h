#pragma once

#include <QString>
#include <QUrl>

#include <functional>

// Every hand-over to the desktop (a page to the browser, a filled document
// or a new template to its editor, a folder, a site link) goes through here,
// so that tests can answer in place of the desktop and CI starts nothing.
//
// The desktop's opener is xdg-open, started here without waiting for it: it
// may run as long as the program it starts. Only its exit status tells that
// nothing could open the target, so a hand-over fails when xdg-open is
// missing, cannot start or ends with a non-zero status.
class UrlOpener
{
public:
    using Handler = std::function<bool(const QUrl &)>;
    // Told once when a hand-over failed, with the target as a box names it:
    // a local file's or folder's full path, otherwise the URL.
    using Failed = std::function<void(const QString &target)>;

    // False when the hand-over failed at once; failed is told then, or later
    // when xdg-open ends with a non-zero status.
    static bool open(const QUrl &url, Failed failed = {});
    // A local file or folder, made absolute (a name never reaches xdg-open
    // as an option); QUrl::fromLocalFile keeps "#" and "?" in a name as part
    // of the path.
    static bool openFile(const QString &path, Failed failed = {});

    // A Failed that shows text, its %1 replaced by the target, through show.
    static Failed showing(const QString &text, std::function<void(const QString &)> show);
    static QString target(const QUrl &url);

    // Hand-overs whose xdg-open has not ended yet.
    static int running();

    // Tests: a handler that takes every open (false: refused, a failed
    // hand-over); an empty one gives the desktop back.
    static void setHandler(Handler handler);
};

#pragma once

#include <QByteArray>
#include <QObject>
#include <QUrl>
#include <functional>

// Downloads one page in the background. The network code is a module of its
// own (libvesk_download.so, see LibraryModule), loaded at the first
// download: linked into the program, the network library and what it pulls
// in (Kerberos, the proxy library) would be loaded and linked at every start,
// before the window shows, for a page that is fetched once in three days.
namespace PageDownload {

// Called once, from the event loop: ok and the body, or ok false when the
// download failed, went 'timeoutMs' without data or grew beyond 'maxSize'.
using Done = std::function<void(bool ok, const QByteArray &body)>;

// Starts the download of 'url'. The object returned, a child of 'parent',
// is the download: it deletes itself once 'done' has been called, and
// deleting it sooner cancels the download without a call. Null, with
// nothing called, when the module cannot be loaded.
QObject *start(QObject *parent, const QUrl &url, qint64 maxSize, int timeoutMs, const Done &done);

// The module's entry point, found by this name.
using StartFunction = QObject *(QObject *parent, const QUrl &url, qint64 maxSize, int timeoutMs, const Done &done);
constexpr const char *moduleFile = "libvesk_download.so";
constexpr const char *startSymbol = "vesk_startPageDownload";

}

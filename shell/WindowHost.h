#pragma once

#include "EngineHost.h"
#include "UrlOpener.h"

#include <functional>

class QWidget;
class Settings;

// What the windows ask of the main window beyond the engine's needs. The
// main window implements it; the windows take it, so that they need not
// know the main window itself.
class WindowHost : public EngineHost
{
public:
    // The live settings; a change shows when the windows next read them.
    virtual Settings &settings() = 0;
    // The office versions found at start, -1 for none.
    virtual int wordVersion() const = 0;
    virtual int excelVersion() const = 0;
    // Where the file dialogs start; a file chosen for import moves it.
    virtual QString currentDir() const = 0;
    virtual void setCurrentDir(const QString &dir) = 0;
    // A critical box of the main window, safe to keep after the asking
    // window has gone (the desktop may answer a hand-over late).
    // Over parent while it shows, else over the main window.
    virtual std::function<void(const QString &)> errorBox(QWidget *parent = nullptr) = 0;
    // For a hand-over to the desktop: a failure shows one box naming what
    // was handed over, over parent while it shows.
    virtual UrlOpener::Failed handOverFailed(QWidget *parent = nullptr) = 0;
    // The main window as a widget: the parent of the windows and of the
    // progress overlay, which covers it.
    virtual QWidget *hostWidget() = 0;
    // The window title follows the settings' header.
    virtual void updateTitle() = 0;
};

#pragma once

#include <QFont>
#include <QString>
#include <functional>

class QMainWindow;
class QWidget;
class Translator;

// The user's choices, kept in group "Design" of "Vesk.ini" in the current
// directory. The main window holds the live value; the options dialog edits
// a copy and assigns it back when it saves.
class Settings
{
public:
    QString language;       // English name of the interface language, e.g. "Russian"
    QString fontFamily;
    int fontSize = 12;      // points
    int toolIconSize = 32;  // pixels, object and template buttons
    bool htmlViewer = true; // false: filled HTML goes to the system browser
    QString exportEncoding; // codec of CSV export and HTML output
    QString header;         // window title; never read back at start-up

    // The ini file every part of the program keeps its settings in.
    static QString fileName();

    // Reads group "Design". A key the file lacks takes its default; the font
    // defaults come from listFont (the toolkit's font for list widgets).
    // applyLook runs once the look is known and before the export encoding
    // is read, which is the order the start-up applies the style sheet in.
    void read(const QFont &listFont, const std::function<void(const Settings &)> &applyLook = {});

    // Start-up: reads group "Design" with the list-widget font of fontProbe,
    // sets the application style sheet, then restores the window (when one
    // is given).
    void readAtStartup(QMainWindow *window, const QWidget *fontProbe);

    // Writes group "Design" (Header included). False when the file could
    // not be written: the caller tells the user (writeFailedText).
    bool write() const;
    static QString writeFailedText(const Translator *translator);

    // The main window's geometry and state (version 0) in group "MW". An
    // absent key changes nothing.
    static void restoreWindowState(QMainWindow *window);
    // Whether the file holds a main-window geometry to restore.
    static bool hasWindowGeometry();
    static bool saveWindowState(const QMainWindow *window);

    // The template with FONT_NAME, FONT_SIZE and ICON_SIZE in it, and the
    // template filled from this value.
    static QString styleSheetTemplate();
    QString styleSheet() const;
    // The font's pixel size as the font system resolves it, plus 2.
    int iconSize() const;

    bool operator==(const Settings &other) const;
    bool operator!=(const Settings &other) const { return !(*this == other); }
};

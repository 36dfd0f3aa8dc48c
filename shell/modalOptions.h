#pragma once

#include "Settings.h"
#include "sizeSavingDialog.h"

#include <QString>
#include <QStringList>

class WindowHost;
namespace Ui {
class modalOptions;
}

// The "Settings" dialog: language, interface font and size, icon size, HTML
// viewer and export encoding. It edits a copy of the main window's settings,
// shows font and size choices on itself alone, and on "Save" writes group
// "Design", hands the copy back and accepts; the main window then restyles
// the whole program. It deletes itself when closed.
class modalOptions : public sizeSavingDialog
{
    Q_OBJECT

public:
    modalOptions(WindowHost *mainWindow, Settings *liveSettings);
    ~modalOptions() override;

    // Every codec name the toolkit offers, once each, in ascending order,
    // with the locale's codec first.
    static QStringList encodingNames();

private Q_SLOTS:
    void languageChanged(const QString &text);
    void fontChanged(const QString &family);
    void fontSizeChanged(int size);
    void iconSizeChanged(int size);
    void exportEncodingChanged(const QString &name);
    void headerEdited(const QString &text);
    void writeSettings();
    void saveAndExit();

private:
    void fillControls();
    void translateUi();
    // The interface text of an English key (the key itself without a window).
    QString translated(const QString &key) const;
    void connectSignals();
    void previewStyle();

    Ui::modalOptions *ui;
    WindowHost *mainWindow;
    Settings *liveSettings;
    Settings settings;
    bool languageModified = false;
};

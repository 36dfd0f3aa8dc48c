#pragma once

#include "sizeSavingDialog.h"

#include <QString>

class WindowHost;
class QUrl;
namespace Ui {
class formHtmlView;
}

// The program's own window for a filled HTML page: the page in a text
// browser, and Save, Print and Browser. It is modeless (each export opens
// one more) and owns its page: the file is deleted when the window goes,
// unless it was handed to the browser, which may still be reading it.
class formHtmlView : public sizeSavingDialog
{
    Q_OBJECT

public:
    formHtmlView(QWidget *parent, WindowHost *mainWindow, const QString &title, const QString &pagePath);
    ~formHtmlView() override;

    QString page() const { return pagePath; }

private Q_SLOTS:
    void savePage();
    void printPage();
    void openInBrowser();
    void linkClicked(const QUrl &url);

private:
    QString translated(const char *key) const;

    Ui::formHtmlView *ui;
    WindowHost *mainWindow;
    QString pagePath;
    QString pageEncoding; // the export encoding the page was written in
    bool handedToBrowser = false;
};

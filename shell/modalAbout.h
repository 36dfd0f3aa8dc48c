#pragma once

#include <QDate>
#include <QDialog>

class MainWindow;
namespace Ui {
class modalAbout;
}

// The "About" page: logo, version and build date in the interface language,
// the maker's notice and the web site's address. It deletes itself when
// closed.
class modalAbout : public QDialog
{
public:
    explicit modalAbout(MainWindow *mainWindow);
    ~modalAbout() override;

    static QString versionText() { return QStringLiteral("2.8"); }
    static QDate buildDate();

private:
    Ui::modalAbout *ui;
    MainWindow *mainWindow;
};

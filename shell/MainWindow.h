#pragma once

#include <memory>

#include "Settings.h"
#include "Types.h"
#include "WindowHost.h"

#include <QMainWindow>
#include <QMap>
#include <QPointer>
#include <QSqlDatabase>

class DbConnection;
class FolderLock;
class Translator;
class ToolkitTranslations;
class formSdi;
class sdiConstants;
class sdiObjects;
class sdiPromo;
class QToolButton;
namespace Ui {
class MainWindow;
}

// The program's one window: menus, a column of object buttons and a form
// area that shows one page at a time. It owns what lives for the whole run
// and routes every form request to the request processor and back.
class MainWindow : public QMainWindow, public WindowHost
{
    Q_OBJECT

public:
    explicit MainWindow(QWidget *parent = nullptr);
    ~MainWindow() override;

    // What the engine and the windows ask of the main window.
    QSqlDatabase *database() override;
    omObject *objectById(int id) override;
    omObject *objectByName(const QString &name) override;
    QHash<QString, QString> *constants() override;
    Translator *translator() override { return m_translator; }
    void showMessageBox(const QString &text, QObject *parent, int kind) override;
    void dispatchAnswer(int code, const QByteArray &answer) override;
    void dispatchAnswer(int code, const QString &answer);
    void listReadFailed() override;

    // The structure page with its widgets made (they are made when it first
    // shows otherwise).
    sdiObjects *structurePage() const;
    formSdi *browseForm(int objectId) const { return forms.value(objectId); }
    // Whether this copy has looked at the folder's lock, which it does once
    // its window has been painted.
    bool folderLockTaken() const { return folderLock != nullptr; }

    // What the windows ask of it besides.
    Settings &settings() override { return m_settings; }
    int wordVersion() const override { return m_wordVersion; }
    int excelVersion() const override { return m_excelVersion; }
    QString currentDir() const override { return m_currentDir; }
    void setCurrentDir(const QString &dir) override { m_currentDir = dir; }
    std::function<void(const QString &)> errorBox(QWidget *parent = nullptr) override;
    UrlOpener::Failed handOverFailed(QWidget *parent = nullptr) override;
    QWidget *hostWidget() override { return this; }
    void updateTitle() override;
    // Tests stand in for another computer's office.
    void setOfficeVersions(int word, int excel)
    {
        m_wordVersion = word;
        m_excelVersion = excel;
    }

public Q_SLOTS:
    void sendRequest(RCode code, const QByteArray &payload);

private Q_SLOTS:
    void openStruct();
    void openConst();
    void openOnlineHelp();
    void openPromo();
    void openSettings();
    void openAbout();
    void applySettings();
    void formToolClicked(bool checked);
    void createUi();
    void openSdi(int objectId, int recordId);
    void openModal(int objectId, int recordId, int tabCode, bool autoOpened, bool copy);

protected:
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void fitToolbarWidth();
    void readSettings();
    void saveWindowState();
    void translateUi();
    void initDatabase();
    // Marks the folder as worked in by this copy; tells of the other copies.
    void takeFolderLock();
    void closeDatabase();
    void hideForms();
    void uncheckTools();
    void checkTool(int objectId);
    void showSdi(omObject *object, int recordId, bool notify);
    void fitToForm(formSdi *form);
    QList<QToolButton *> toolButtons() const;

    Ui::MainWindow *ui;
    int m_wordVersion = -1;
    int m_excelVersion = -1;
    QString m_currentDir;
    Settings m_settings;
    Translator *m_translator;
    std::unique_ptr<ToolkitTranslations> toolkitTexts;
    DbConnection *db;
    std::unique_ptr<FolderLock> folderLock;
    sdiObjects *structureForm = nullptr;
    sdiConstants *constantsForm = nullptr;
    sdiPromo *promoForm = nullptr;
    QMap<int, formSdi *> forms; // by object id
    QPointer<QObject> requester;
    int requesterKind = 0; // 1 browse form, 3 record editor, 0 anything else
    bool listErrorShown = false; // during this visit of a browse form
    bool fitsForms = false; // no stored geometry: a form's first opening grows the window to its content
};

#pragma once

#include "StructureDocument.h"

#include <functional>
#include <memory>

class DbTransaction;
class QListWidgetItem;
#include "omObject.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QWidget>

class EngineHost;
class QMenu;
class Translator;
class percentProgress;
class propField;
namespace Ui {
class sdiObjects;
}

// The structure page: owns the object definitions and the constants for the
// whole run, lists the objects with their fields, and carries every change of
// an object into its table and into the stored structure document. Its
// widgets are made when it first shows (or buildPage is called): the
// window's first paint does not wait for a page it does not show.
class sdiObjects : public QWidget
{
    Q_OBJECT

public:
    // mainWindow: the window the progress overlay covers; host: the
    // connection, the translator and the message boxes.
    sdiObjects(QWidget *mainWindow, EngineHost *host);
    ~sdiObjects() override;

    StructureDocument document;
    int &nextObjectId = document.nextObjectId;
    QHash<QString, QString> &constants = document.constants; // name to value
    const QList<omObject *> &objects = document.objects();   // display order
    // The overlay of long work, made at its first use (progressOverlay): a
    // start that never needs it does not make it.
    percentProgress *progress = nullptr;
    percentProgress *progressOverlay();
    int selectedObjectId = -1;
    QString selectedFieldName;

    // The object dialogs' property editor, made once and lent to each
    // dialog in turn (given back to the page when the dialog goes).
    propField *lendFieldEditor(omObject *edited);
    void takeBackFieldEditor(propField *editor);

    omObject *objectById(int id) const { return document.objectById(id); }
    omObject *objectByName(const QString &name) const { return document.objectByName(name); }
    // Display paths of the template fields (templateFieldWalk.h); cut tells
    // whether the walk stopped at its cap.
    QStringList fieldPaths(omObject *object, int excludeObjectId, bool *cut = nullptr) const;
    void showProgress();
    // The blank Word template's text for an object.
    QString wordTemplateText(omObject *object) const;
    EngineHost *host() const { return m_host; }

    // A drop of the selected object at a point of the object list's viewport
    // (a drag that started in the list): it moves there.
    void dropAt(const QPoint &pos);

    // Makes the page's widgets, once; the lists then show the selection
    // kept meanwhile.
    void buildPage();
    void setVisible(bool visible) override;

    bool writeStructureXml();
    bool structureIsCurrent();
    void loadStructure();

Q_SIGNALS:
    void StructChanged();

public Q_SLOTS:
    void saveStructure(bool notify = true);
    void createObject();
    void editObject();
    void deleteObject();
    void createTemplate();
    void createHtml(const QString &path, const QString &name);
    void createWord(const QString &path);
    void createExcel(const QString &path);
    void saveObj(omObject object);
    void saveEditedObj(omObject edited);

private Q_SLOTS:
    void selectedObjectChanged();
    void objectContextMenu(const QPoint &pos);
    void selectedFieldChanged();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // A critical box through the host, safe to keep after this page has gone.
    std::function<void(const QString &)> errorBox();
    QString t(const char *key) const;
    // As a menu entry or button shows the text: with its mnemonic.
    QString withMnemonic(const char *key) const;
    void fillObjectList();
    void addObjectItem(int id, const QString &name, bool select);
    // While the page has no widgets: the selection its lists would make
    // on selecting the object (its first field), or none.
    void noteSelected(omObject *object);
    void selectFieldNamed(const QString &field);
    void setButtonsEnabled(bool enabled);
    bool canDeleteObject(int id, const QString &name);
    void moveObject(int row);
    QStringList objectNames() const;
    void addProperty(const QString &key, const QString &value);
    // A change of the structure and of its tables is one transaction: it
    // commits whole, or memory, the lists and the database stay as before.
    std::unique_ptr<DbTransaction> beginChange();
    bool commitChange(DbTransaction &change, const StructureDocument::Snapshot &before, int selectId);
    void undoChange(DbTransaction &change, const StructureDocument::Snapshot &before, int selectId);
    QListWidgetItem *selectObject(int id);
    // The template folder named like the object follows its new name; when
    // it cannot, it stays as it is and a box names both paths and why.
    void renameTemplateFolder(const QString &oldName, const QString &newName);

    Ui::sdiObjects *ui = nullptr;
    QMenu *objectMenu = nullptr;
    EngineHost *m_host;
    QWidget *m_mainWindow;
    propField *m_fieldEditor = nullptr;
    bool m_closing = false;
};

// The translation of "Yes" or "No", in lower case.
QString yesNoText(Translator *translator, bool yes);

#pragma once

#include "omObject.h"

#include "sizeSavingDialog.h"
#include <QHash>
#include <QStringList>

class QDropEvent;
class QListWidget;
class QListWidgetItem;
class QMenu;
class Translator;
class propField;
class sdiObjects;
namespace Ui {
class modalObjList;
}

// The dialog in which one object is defined: its name and list options, its
// detail tabs and its fields. It works on a copy of the object and of its
// fields, and hands the result to the structure page only on Save.
class modalObjList : public sizeSavingDialog
{
    Q_OBJECT

public:
    modalObjList(sdiObjects *parent, Translator *translator, QStringList objectNames, bool isNew);
    ~modalObjList() override;

    // Edit mode: works on copies of the stored object's fields (same ids and
    // properties), so nothing reaches the stored object before Save.
    void loadObject(const omObject &stored, const QString &fieldName);

    const omObject &workingObject() const { return object; }

Q_SIGNALS:
    void SaveObject(omObject object);

private Q_SLOTS:
    void objectNameEdited(const QString &text);
    void sliderRatioMoved(int position);
    void appendField();
    void insertField(int row);
    void moveField(int row);
    void moveFieldToEnd();
    void deleteField();
    void fieldContextMenu(const QPoint &pos);
    void selectedToolFieldChanged();
    void selectedFieldChanged();
    void fieldNameEdited(int id, const QString &oldName, const QString &newName);
    void addDetTabClicked();
    void renameDetTabClicked();
    void deleteDetTabClicked();
    void selectedDetTabChanged();
    void setDetTab(int key, const QString &name);
    void save();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void translateUi();
    void connectSignals();
    void fillToolbox();
    void fillDetTabs();
    void updateDetTabButtons();
    bool nameRefused(const QString &name) const;
    QString objectNameReason(const QString &name) const;
    QListWidgetItem *fieldItem(const omField *field) const;
    // The field list's item of the field with that id, or null.
    QListWidgetItem *listItem(int id) const;
    // A field of the toolbox kind, at row.
    void addNewField(int row);
    void keepLabelOffTop();
    // Puts everything above the buttons into a scroll area (a dialog taller
    // than the screen).
    void scrollContent();
    void selectOnly(QListWidgetItem *item);
    QObject *dragSource(const QDropEvent *event) const;
    bool fieldDropped(QDropEvent *event);
    int newFieldTab() const;

    QHash<int, QString> ratios;
    Ui::modalObjList *ui;
    Translator *translator;
    propField *fieldEditor = nullptr;
    QMenu *fieldMenu = nullptr;
    sdiObjects *structurePage;
    omObject object;
    QStringList objectNames;
    QString storedName;
    int toolFieldType = -1;
    bool editMode = false;
    bool scrolled = false;
    bool sizeRestored = false;
};

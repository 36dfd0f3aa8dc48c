#pragma once

#include "omObject.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QWidget>

class EngineHost;
class QListWidgetItem;
class QMenu;
class percentProgress;
namespace Ui {
class sdiObjects;
}

// The structure page: owns the object definitions and the constants for the
// whole run, lists the objects with their fields, and carries every change of
// an object into its table and into the stored structure document.
class sdiObjects : public QWidget
{
    Q_OBJECT

public:
    // mainWindow: the window the progress overlay covers; host: the
    // connection, the translator and the message boxes.
    sdiObjects(QWidget *mainWindow, EngineHost *host);
    ~sdiObjects() override;

    int nextObjectId = 1;
    QList<omObject *> objects;          // display order; never freed during the run
    QHash<QString, QString> constants;  // name to value
    percentProgress *progress = nullptr;
    int selectedObjectId = -1;
    QString selectedFieldName;

    omObject *objectById(int id) const;
    omObject *objectByName(const QString &name) const;
    QStringList fieldPaths(omObject *object, int excludeObjectId) const;
    void showProgress();
    EngineHost *host() const { return m_host; }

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

private:
    EngineHost *m_host;
    QWidget *m_mainWindow;
};

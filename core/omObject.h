#pragma once

#include "TabList.h"
#include "omField.h"

#include <QList>
#include <QString>

class StructureElement;

// One object definition: a record type stored as table "t<id>".
// Copies share their field objects: a field changed through one copy is
// changed for every copy, while adding or removing a field changes only that
// copy's list.
class omObject
{
public:
    explicit omObject(int id = -1, const QString &name = QString(), int nextFieldId = -1);

    int id = 1;
    QString name;
    QList<omFieldPtr> fields; // display order; the first is the main field
    int nextFieldId = 1;
    bool sortAscending = true;
    bool importExportButtons = false;
    QString listDetailRatio = QStringLiteral("1:1");
    bool onLeftPanel = true;
    TabList detailTabs;

    int mainFieldId() const;
    int fieldCount(bool withLabels) const;
    bool hasFieldType(int type) const;
    omField *fieldById(int id) const { return fieldById(this, id); }
    omField *fieldByName(const QString &name) const { return fieldByName(this, name); }
    // These accept a null object, so callers pass an object lookup's result
    // (MainWindow::objectById) straight on.
    static omField *fieldById(const omObject *object, int id);
    static omField *fieldByName(const omObject *object, const QString &name);
    QList<omField *> fieldsOfType(int type) const;

    QString serialize();
    // Reads an O element. False when something in it was dropped (see the
    // definition for what counts), so the caller can keep the stored text.
    bool load(const StructureElement &element, const QString &defaultTabName);
};

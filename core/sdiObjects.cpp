#include "sdiObjects.h"
#include "EngineHost.h"

sdiObjects::sdiObjects(QWidget *mainWindow, EngineHost *host)
    : QWidget(mainWindow), m_host(host), m_mainWindow(mainWindow)
{
    setObjectName(QStringLiteral("sdiObjects"));
}

sdiObjects::~sdiObjects() = default;

omObject *sdiObjects::objectById(int id) const
{
    for (omObject *o : objects)
        if (o->id == id)
            return o;
    return nullptr;
}

omObject *sdiObjects::objectByName(const QString &name) const
{
    for (omObject *o : objects)
        if (o->name == name)
            return o;
    return nullptr;
}

QStringList sdiObjects::fieldPaths(omObject *, int) const
{
    return {};
}

void sdiObjects::showProgress() {}
void sdiObjects::saveStructure(bool notify)
{
    if (notify)
        Q_EMIT StructChanged();
}
void sdiObjects::createObject() {}
void sdiObjects::editObject() {}
void sdiObjects::deleteObject() {}
void sdiObjects::createTemplate() {}
void sdiObjects::createHtml(const QString &, const QString &) {}
void sdiObjects::createWord(const QString &) {}
void sdiObjects::createExcel(const QString &) {}
void sdiObjects::saveObj(omObject object)
{
    objects.append(new omObject(object));
    saveStructure(true);
}
void sdiObjects::saveEditedObj(omObject edited)
{
    for (int i = 0; i < objects.size(); ++i)
        if (objects.at(i)->id == edited.id)
            objects[i] = new omObject(edited);
    saveStructure(true);
}

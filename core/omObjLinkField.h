#pragma once

#include "omField.h"

class omObjLinkField : public omField
{
public:
    omObjLinkField(int id, const QString &name, bool inList, int tab);

    int sourceObjectId = -1; // a record stores the f0 of the linked record
    QString defaultValue;
    bool inFilter = false;
    QString filterInitial;

    void load(const StructureElement &element) override;
    QString serialize() override;
};

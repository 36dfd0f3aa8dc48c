#pragma once

#include "omField.h"

#include <QStringList>

class omRadioField : public omField
{
public:
    omRadioField(int id, const QString &name, bool inList, int tab);

    QStringList variants; // a record stores the index of the chosen one
    bool inFilter = false;
    QString filterInitial;

    void load(const StructureElement &element) override;
    QString serialize() override;
};

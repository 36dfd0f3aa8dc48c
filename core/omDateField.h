#pragma once

#include "omField.h"

class omDateField : public omField
{
public:
    omDateField(int id, const QString &name, bool inList, int tab);

    bool inFilter = false;
    int filterInitial = 1; // 1 today, 2 first day of the month, 3 last day of the month
    int filterOffset = 0;  // days added to the initial date

    void load(const StructureElement &element) override;
    QString serialize() override;
};

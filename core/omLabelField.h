#pragma once

#include "omField.h"

// A caption without a value; it has no column.
class omLabelField : public omField
{
public:
    omLabelField(int id, const QString &name, int tab);

    void load(const StructureElement &element) override;
    QString serialize() override;
};

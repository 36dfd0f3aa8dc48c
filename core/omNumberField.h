/*
 * A number field with its decimals, its autogenerate flag and its default value, kept as F element
 * attributes.
 */
#pragma once

#include "omField.h"

class omNumberField : public omField
{
public:
    omNumberField(int id, const QString &name, bool inList, int tab);

    bool autogenerate = false;
    int decimals = 0;
    double defaultValue = 0.0;

    void load(const StructureElement &element) override;
    QString serialize() override;
};

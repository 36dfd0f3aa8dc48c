/*
 * Options of a text field: initial value, long text, hyperlink, and whether it is in the filter.
 */
#pragma once

#include "omField.h"

class omStringField : public omField
{
public:
    omStringField(int id, const QString &name, bool inList, int tab);

    QString defaultValue;
    bool longText = false;
    bool hyperlink = false;
    bool inFilter = false;

    void load(const StructureElement &element) override;
    QString serialize() override;
};

#pragma once

#include <QString>
#include <memory>

class StructureElement;

// One field of an object definition. Fields are shared between every copy of
// an object (see omObject), so they are held by shared pointer.
class omField
{
public:
    omField(int id, const QString &name, bool inList, int tab);
    virtual ~omField();

    int id;
    QString name;
    int type = -1;
    bool inList;
    int tab;

    // Reads the kind's own attributes; the common ones are read by omObject::load.
    virtual void load(const StructureElement &element);
    // Writes the whole F element.
    virtual QString serialize();

    bool isWide() const;
    bool isLongText() const;

    // The XML escapes of & < > and the double quote, in one pass.
    static QString xmlEscape(const QString &text);

protected:
    // ` name="value"` with the value escaped.
    static QString attribute(const char *name, const QString &value);

    // The start of the F element with the common attributes; also changes a
    // double quote in the name to two apostrophes, in the field itself.
    QString serializeStart();
};

using omFieldPtr = std::shared_ptr<omField>;

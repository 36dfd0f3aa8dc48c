#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// One step of a column spec: a field of an object.
struct ColumnStep {
    int objectId = 0;
    int fieldId = 0;
};

// A column spec as the forms write it: steps "object|.field" joined by "|,".
// One step names an own column of the request's object (field 0 is the
// record id); several steps follow link fields to the linked record's field.
class ColumnSpec
{
public:
    explicit ColumnSpec(const QString &text);

    // Column specs joined by "|:", empty ones dropped.
    static QStringList split(const QString &specs);

    bool hasSteps() const { return !m_steps.isEmpty(); }
    // An own column: one step whose field id is a whole number; `strict`
    // also wants the object id to be one.
    bool isOwn(bool strict) const;
    int ownObjectId() const { return m_ownObjectId; }
    int ownFieldId() const { return m_ownFieldId; }
    // The steps of a link chain; false when a step is not two whole numbers.
    bool chain(QList<ColumnStep> *steps) const;

private:
    QStringList m_steps;
    bool m_ownField = false;
    bool m_ownObject = false;
    int m_ownObjectId = 0;
    int m_ownFieldId = 0;
};

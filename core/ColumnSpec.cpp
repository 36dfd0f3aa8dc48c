/*
 * Parses a column spec once into its step texts and, when there is exactly one step of exactly two
 * parts, into its own object and field ids; chain() parses every step again on demand for link
 * columns.
 */
#include "ColumnSpec.h"
#include "Types.h"
#include "protocolText.h"

ColumnSpec::ColumnSpec(const QString &text)
    : m_steps(text.split(QLatin1String(sep::Cell), Qt::SkipEmptyParts))
{
    // No step or several steps make a link chain: the own flags stay false, so isOwn() answers
    // false.
    if (m_steps.size() != 1)
        return;
    const QStringList parts = m_steps.first().split(QLatin1String(sep::Step), Qt::SkipEmptyParts);
    if (parts.size() != 2)
        return;
    // Each flag records whether its part read as a whole number; an id that did not read stays 0.
    m_ownFieldId = protocolInt(parts.at(1), &m_ownField);
    m_ownObjectId = protocolInt(parts.at(0), &m_ownObject);
}

QStringList ColumnSpec::split(const QString &specs)
{
    return specs.split(QLatin1String(sep::Element), Qt::SkipEmptyParts);
}

bool ColumnSpec::isOwn(bool strict) const
{
    return m_ownField && (m_ownObject || !strict);
}

bool ColumnSpec::chain(QList<ColumnStep> *steps) const
{
    steps->clear();
    for (const QString &step : m_steps) {
        const QStringList parts = step.split(QLatin1String(sep::Step), Qt::SkipEmptyParts);
        bool okObject = false, okField = false;
        ColumnStep s;
        if (parts.size() == 2) {
            s.objectId = protocolInt(parts.at(0), &okObject);
            s.fieldId = protocolInt(parts.at(1), &okField);
        }
        // A step that is not two numbers empties the list, so a caller never gets a partial chain.
        if (!okObject || !okField) {
            steps->clear();
            return false;
        }
        steps->append(s);
    }
    return true;
}

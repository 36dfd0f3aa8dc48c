#include "displayHelpers.h"
#include "EngineHost.h"
#include "Types.h"
#include "omNumberField.h"
#include "omObjLinkField.h"
#include "omObject.h"
#include "omRadioField.h"

#include <QDate>
#include <QLocale>
#include <QSet>

namespace {

omObject *linkedObject(EngineHost *host, const omField *field)
{
    const auto *link = static_cast<const omObjLinkField *>(field);
    return host ? host->objectById(link->sourceObjectId) : nullptr;
}

QString step(int objectId, int fieldId)
{
    return QString::number(objectId) + QLatin1String(sep::Step) + QString::number(fieldId);
}

// A stored number as the C locale reads it; the common plain form first.
double storedNumber(const QString &value, bool *ok)
{
    const double number = value.toDouble(ok);
    return *ok ? number : QLocale::c().toDouble(value, ok);
}

// The value shown by a field that is not a link.
QString plainText(const QString &value, const omField *field, const QLocale &locale, const QString &format)
{
    switch (field->type) {
    case ftNumber: {
        bool ok = false;
        const double number = storedNumber(value, &ok);
        return ok && number == 0 ? QString() : value;
    }
    case ftDate: {
        const qint64 day = value.toLongLong();
        if (day == 0)
            return QString();
        const QDate date = QDate::fromJulianDay(day);
        if (!date.isValid() || date.year() > 9999)
            return QString();
        return locale.toString(date, format);
    }
    case ftSwitch: {
        bool ok = false;
        const int index = value.toInt(&ok);
        const QStringList &variants = static_cast<const omRadioField *>(field)->variants;
        return ok && index >= 0 && index < variants.size() ? variants.at(index) : QString();
    }
    default:
        return value;
    }
}

}

QString columnSpec(EngineHost *host, int objectId, const omField *field)
{
    if (!field)
        return QString();
    const QString own = step(objectId, field->id);
    if (field->type != ftObject)
        return own;
    const omObject *linked = linkedObject(host, field);
    const int mainField = linked ? linked->mainFieldId() : -1;
    if (mainField == -1)
        return QString();
    return own + QLatin1String(sep::Cell) + step(linked->id, mainField);
}

bool hasAnsweredColumn(EngineHost *host, const omField *field)
{
    return !columnSpec(host, 0, field).isEmpty();
}

QString shownAsTyped(const QString &name)
{
    return QString(name).replace(QLatin1Char('&'), QLatin1String("&&"));
}

QString dateFormat()
{
    QString format = QLocale().dateFormat(QLocale::ShortFormat);
    if (!format.contains(QLatin1String("yyyy"), Qt::CaseInsensitive))
        format.replace(QLatin1String("yy"), QLatin1String("yyyy"));
    return format;
}

// A link shows what its linked object's main field shows; main fields that
// link on are followed until one that is not a link. Null when the chain
// breaks off or comes back to an object already passed.
static const omField *shownField(EngineHost *host, const omField *field)
{
    QSet<int> passed;
    while (field && field->type == ftObject) {
        const omObject *linked = linkedObject(host, field);
        if (!linked || linked->fields.isEmpty() || passed.contains(linked->id))
            return nullptr;
        passed.insert(linked->id);
        field = linked->fields.first().get();
    }
    return field;
}

QString fieldText(EngineHost *host, const QString &value, const omField *field)
{
    return CellFormat(host, field).fieldText(value);
}

QString displayText(EngineHost *host, const QString &value, const omField *field)
{
    return CellFormat(host, field).text(value);
}

CellFormat::CellFormat(EngineHost *host, const omField *field)
    : m_field(field), m_shown(shownField(host, field)),
      m_dateFormat(m_shown && m_shown->type == ftDate ? dateFormat() : QString())
{
}

QString CellFormat::fieldText(const QString &value) const
{
    return m_shown ? plainText(value, m_shown, m_locale, m_dateFormat) : value;
}

bool CellFormat::keepsFieldText() const
{
    return !m_shown || (m_shown->type != ftNumber && m_shown->type != ftDate && m_shown->type != ftSwitch);
}

QString CellFormat::text(const QString &value) const
{
    if (!m_shown || m_shown->type != ftNumber)
        return m_shown ? plainText(value, m_shown, m_locale, m_dateFormat) : value;
    // No linked record shows nothing; a number, its own or a linked one,
    // shows in the user's locale with its field's decimal places.
    if (m_field->type == ftObject && value.isEmpty())
        return value;
    bool ok = false;
    const double number = storedNumber(value, &ok);
    return m_locale.toString(ok ? number : 0.0, 'f', static_cast<const omNumberField *>(m_shown)->decimals);
}

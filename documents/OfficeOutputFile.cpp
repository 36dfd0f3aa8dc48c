/*
 * Names a filled office document from the object, the template and the record's main field value,
 * and lays a fresh template copy at that name. officeOutputName falls back to "temp." when the
 * values lack the main field's token, and cuts the name with cutToBytes; placeOutputCopy gives way
 * to an open output and removes the old file before copying.
 */
#include "OfficeOutputFile.h"

#include "Types.h"
#include "cmn.h"
#include "omObjLinkField.h"
#include "omObject.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {
// The key of the main field's value in the values map; empty when there is none.
QString mainFieldKey(const omObject *object, const std::function<omObject *(int)> &objectById)
{
    const omField *main = object ? object->fieldById(object->mainFieldId()) : nullptr;
    if (!main)
        return QString();
    if (main->type != ftObject)
        return QStringLiteral("[%1.%2]").arg(object->name, main->name);
    const auto *link = static_cast<const omObjLinkField *>(main);
    // Without a lookup, or for an unknown id, the key is empty and the name falls back to "temp.".
    const omObject *linked = objectById ? objectById(link->sourceObjectId) : nullptr;
    const omField *linkedMain = linked ? linked->fieldById(linked->mainFieldId()) : nullptr;
    if (!linkedMain)
        return QString();
    return QStringLiteral("[%1.%2.%3]").arg(object->name, main->name, linkedMain->name);
}

QString cutToBytes(const QString &text, int bytes)
{
    QString out;
    int used = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        // A surrogate pair is measured and kept whole, so the cut never splits a character: with 3
        // bytes, "a€" stops after "a".
        const int n = text.at(i).isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
        const int size = int(text.mid(i, n).toUtf8().size());
        if (used + size > bytes)
            break;
        out += text.mid(i, n);
        used += size;
        i += n - 1;
    }
    return out;
}
}

QString officeOutputName(const omObject *object, const std::function<omObject *(int)> &objectById,
                         const QHash<QString, QString> &values, const QString &templatePath,
                         const QString &suffix)
{
    const QString key = mainFieldKey(object, objectById);
    if (key.isEmpty() || !values.contains(key))
        return QStringLiteral("temp.") + suffix;
    QString value = cmn::safeFileName(values.value(key));
    for (QChar &c : value)
        if (c.category() == QChar::Other_Control)
            c = QLatin1Char('_');
    const QString base = QFileInfo(templatePath).fileName().section(QLatin1Char('.'), 0, 0);
    const QString head = QStringLiteral("%1.%2.").arg(object->name, base);
    const QString tail = QLatin1Char('.') + suffix;
    // The value gets what head and tail leave: a 30-byte head and ".docx" leave 205 bytes; the
    // outer cut trims the whole name when the head alone is too long.
    const int room = maxOutputNameBytes - int(head.toUtf8().size() + tail.toUtf8().size());
    return cutToBytes(head + cutToBytes(value, qMax(0, room)) + tail, maxOutputNameBytes);
}

bool placeOutputCopy(const QString &templatePath, const QString &outputPath)
{
    if (QFileInfo::exists(officeLockFile(outputPath)))
        return false;
    // QFile::copy does not overwrite an existing file, so the old output must go first.
    if (QFileInfo::exists(outputPath) && !QFile::remove(outputPath))
        return false;
    return QFile::copy(templatePath, outputPath);
}

#include "cutList.h"
#include "Translator.h"

#include <QLocale>

QString cutList(const Translator *translator, const QStringList &items, const QString &separator, int most)
{
    if (items.size() <= most)
        return items.join(separator);
    return items.mid(0, most).join(separator)
           + translate(translator, QStringLiteral(" and %1 more")).arg(QLocale().toString(items.size() - most));
}

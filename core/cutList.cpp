#include "cutList.h"
#include "Translator.h"

#include <QLocale>

QString cutList(const Translator *translator, const QStringList &items, const QString &separator, int most)
{
    if (items.size() <= most)
        return items.join(separator);
    const QString more = QLocale().toString(items.size() - most);
    // After items on lines of their own, the rest is told on a line of its own.
    const QString tail = separator.startsWith(QLatin1Char(','))
                             ? translate(translator, QStringLiteral(" and %1 more")).arg(more)
                             : separator + translate(translator, QStringLiteral("And %1 more.")).arg(more);
    return items.mid(0, most).join(separator) + tail;
}

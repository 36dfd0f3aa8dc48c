#include "Translator.h"

#include <QDebug>
#include <QFile>

void Translator::load(const QString &lang)
{
    language = lang;
    table.clear();
    const QString path = QStringLiteral(":/lang/lang/%1.lng").arg(lang);
    QFile file(path);
    if (!file.exists()) {
        qDebug() << "lang file !exists: " << lang;
        return;
    }
    if (!file.open(QIODevice::ReadOnly))
        return;
    const QByteArray all = file.readAll();
    file.close();
    loadFromData(all);
}

void Translator::loadFromData(const QByteArray &data)
{
    table.clear();
    // Lines end with CR LF or LF alone; nothing else is trimmed.
    for (QByteArray line : data.split('\n')) {
        if (line.endsWith('\r'))
            line.chop(1);
        const QStringList parts = QString::fromUtf8(line).split(QLatin1Char('|'));
        if (parts.size() == 2)
            table.insert(parts.at(0), parts.at(1));
    }
}

QString Translator::translate(const QString &key) const
{
    const auto it = table.constFind(key);
    return it == table.constEnd() ? key : it.value();
}

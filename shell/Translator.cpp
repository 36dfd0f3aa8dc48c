#include "Translator.h"

#include "shellLog.h"

#include <QDebug>
#include <QDir>
#include <QFile>

namespace {
const char *const kTableFolder = ":/lang/lang";
}

bool Translator::hasTable(const QString &lang)
{
    // Listed rather than opened by name: a name with "/" or ".." in it
    // must not reach another resource. The resources never change, so
    // the folder is listed once.
    static const QStringList tables =
        QDir(QLatin1String(kTableFolder)).entryList({QStringLiteral("*.lng")}, QDir::Files);
    return !lang.isEmpty() && tables.contains(lang + QLatin1String(".lng"));
}

QString Translator::withTable(const QString &lang)
{
    return hasTable(lang) ? lang : QStringLiteral("English");
}

void Translator::load(const QString &lang)
{
    table.clear();
    if (!hasTable(lang)) {
        qCDebug(lcShell) << "lang file !exists: " << lang;
        language = withTable(lang);
    } else {
        language = lang;
    }
    QFile file(QStringLiteral("%1/%2.lng").arg(QLatin1String(kTableFolder), language));
    if (!file.open(QIODevice::ReadOnly))
        return;
    const QByteArray all = file.readAll();
    file.close();
    loadFromData(all);
}

void Translator::loadFromData(const QByteArray &data)
{
    table.clear();
    table.reserve(data.count('\n') + 1);
    // Lines end with CR LF or LF alone; nothing else is trimmed. A line is
    // an entry when it holds exactly one "|" (a byte no other UTF-8
    // character contains, so the halves are cut before decoding).
    qsizetype start = 0;
    while (start <= data.size()) {
        qsizetype end = data.indexOf('\n', start);
        if (end < 0)
            end = data.size();
        QByteArrayView line(data.constData() + start, end - start);
        if (line.endsWith('\r'))
            line.chop(1);
        const qsizetype bar = line.indexOf('|');
        if (bar >= 0 && line.indexOf('|', bar + 1) < 0)
            table.insert(QString::fromUtf8(line.first(bar)), QString::fromUtf8(line.sliced(bar + 1)));
        start = end + 1;
    }
}

QString Translator::withMnemonic(const QString &key) const
{
    const auto it = table.constFind(key);
    return it == table.constEnd() ? key : it.value();
}

QString Translator::translate(const QString &key) const
{
    const QString text = withMnemonic(key);
    // A key that holds "&" itself (HTML entities) has no mnemonic mark.
    if (key.contains(QLatin1Char('&')) || !text.contains(QLatin1Char('&')))
        return text;
    return withoutMnemonic(text);
}

QString Translator::withoutMnemonic(const QString &text)
{
    QString plain;
    plain.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text.at(i) == QLatin1Char('&') && i + 1 < text.size())
            ++i;
        plain.append(text.at(i));
    }
    return plain;
}

QString translate(const Translator *translator, const QString &key)
{
    return translator ? translator->translate(key) : key;
}

QString withMnemonic(const Translator *translator, const QString &key)
{
    return translator ? translator->withMnemonic(key) : key;
}

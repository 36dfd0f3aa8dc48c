#pragma once

#include <QHash>
#include <QString>

// Interface texts: every text the user sees is an English key, looked up in
// the loaded language table; a key the table lacks is shown as it is.
class Translator
{
public:
    QString language;
    QHash<QString, QString> table;

    // Replaces the table by the one of that language (":/lang/lang/<name>.lng").
    void load(const QString &language);
    // Replaces the table by the entries of a table file's text: one key, "|"
    // and its text per line; any other line is skipped.
    void loadFromData(const QByteArray &data);
    QString translate(const QString &key) const;
};

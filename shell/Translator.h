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
    // A language without a table (the system's "C", a stored name of no
    // table) loads English: the number words need a table to exist at all.
    void load(const QString &language);
    // Whether the program has a table for the language, by its exact name.
    static bool hasTable(const QString &language);
    // The language itself when it has a table, else "English".
    static QString withTable(const QString &language);
    // Replaces the table by the entries of a table file's text: one key, "|"
    // and its text per line; any other line is skipped.
    void loadFromData(const QByteArray &data);
    // The text for a key, as titles, labels and messages show it: a mnemonic
    // mark that the table gives a menu or button text is left out.
    QString translate(const QString &key) const;
    // The text for a key as a menu title, menu action or button shows it,
    // with its mnemonic mark ("&" before the letter that Alt opens it with).
    QString withMnemonic(const QString &key) const;
    // The text without its mnemonic marks: "&&" stays one "&".
    static QString withoutMnemonic(const QString &text);
};

// The text for a key, or the key itself where no table is loaded (an engine
// part used without a window, a dialog opened before the language is set).
QString translate(const Translator *translator, const QString &key);
// The same for a menu or button text, its mnemonic mark kept.
QString withMnemonic(const Translator *translator, const QString &key);

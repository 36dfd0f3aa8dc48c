#pragma once

#include <QHash>
#include <QString>
#include <QWidget>

class EngineHost;
class Translator;
namespace Ui {
class sdiConstants;
}

// The constants page: lists the named constants in name order and creates,
// edits and deletes them in the structure page's table, in place. Every
// change is announced by ConstChanged(true), which has the structure stored.
class sdiConstants : public QWidget
{
    Q_OBJECT

public:
    // parent: the main window (its translator translates the page);
    // constants: the structure page's table, not owned.
    sdiConstants(QWidget *parent, QHash<QString, QString> *constants);
    ~sdiConstants() override;

    EngineHost *mainWindow;  // null when the parent is no host
    QHash<QString, QString> *constants;

Q_SIGNALS:
    void ConstChanged(bool emitSignal = true);

public Q_SLOTS:
    void createConstClicked();
    void editConstClicked();
    void deleteConstClicked();
    void addConst(const QString &name, const QString &value);
    void editConst(const QString &name, const QString &value, const QString &oldName);

private:
    void fillTable();
    void updateButtons();
    int rowOfName(const QString &name) const;
    void setCurrentName(const QString &name);
    QString translated(const char *key) const;
    // As a button shows the text: with its mnemonic.
    QString withMnemonic(const char *key) const;
    Translator *translator() const;

    Ui::sdiConstants *ui;
};

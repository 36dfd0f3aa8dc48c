/*
 * Runs the small dialog in which one detail tab's name is typed. The constructor translates its
 * texts and wires the edit and the buttons, and setName presets an existing tab's id and name.
 * nameEdited marks a refused name red while it is typed, and save emits NewName with that id and
 * the trimmed name once the name passes. Without setName, tabId stays -1, which the receiver takes
 * as a new tab.
 */
#include "modalName.h"
#include "constructorLog.h"
#include "ui_modalName.h"

#include "ButtonShortcuts.h"

#include "Translator.h"
#include "entryNotice.h"
#include "nameRules.h"

#include <QDebug>

modalName::modalName(QWidget *parent, Translator *translator, QStringList names)
    : QDialog(parent), names(std::move(names)), ui(new Ui::modalName), translator(translator)
{
    ui->setupUi(this);
    setWindowFlags(Qt::Drawer);
    setAttribute(Qt::WA_DeleteOnClose);
    adjustSize();
    setWindowTitle(translator->translate(windowTitle()));
    ui->label_Name->setText(translator->translate(ui->label_Name->text()));
    ui->ctrl_Save->setText(translator->withMnemonic(ui->ctrl_Save->text()));
    ui->ctrl_Cancel->setText(translator->withMnemonic(ui->ctrl_Cancel->text()));
    ButtonShortcuts::add(ui->ctrl_Save, QKeySequence::Save);
    entryNotice::guardStorable(ui->editName, QString(), QString(), translator);
    connect(ui->editName, &QLineEdit::textEdited, this, &modalName::nameEdited);
    connect(ui->ctrl_Save, &QPushButton::clicked, this, &modalName::save);
    connect(ui->ctrl_Cancel, &QPushButton::clicked, this, &modalName::reject);
}

modalName::~modalName()
{
    delete ui;
}

void modalName::setName(int key, const QString &name)
{
    qCDebug(lcConstructor).noquote() << "Init:" << key << QLatin1Char('"') + name + QLatin1Char('"');
    tabId = key;
    ui->editName->setText(name);
    ui->editName->setFocus();
    ui->editName->selectAll();
}

// The stored tab list separates its entries by ";" and an id from its name
// by ":", so a name holding either would not come back as it was.
bool modalName::refused(const QString &typed, const QString &trimmed) const
{
    // While typing, typed is the raw text, so a taken name followed by a space shows as allowed;
    // save passes the trimmed name for both and refuses it.
    return trimmed.isEmpty() || names.contains(typed) || !nameRules::tabNameAllowed(trimmed);
}

void modalName::nameEdited(const QString &name)
{
    const bool bad = refused(name, name.trimmed());
    ui->editName->setStyleSheet(bad ? QString(nameRules::errorStyle()) : QString());
    // Only the ":" and ";" rule gets a tooltip; an empty or taken name is shown red alone.
    ui->editName->setToolTip(nameRules::tabNameAllowed(name)
                                 ? QString()
                                 : translator->translate(QStringLiteral("A tab name cannot contain \":\" or \";\".")));
}

void modalName::save()
{
    const QString name = ui->editName->text().trimmed();
    if (refused(name, name)) {
        ui->editName->setStyleSheet(nameRules::errorStyle());
        ui->editName->setFocus();
        return;
    }
    accept();
    Q_EMIT NewName(tabId, name);
}

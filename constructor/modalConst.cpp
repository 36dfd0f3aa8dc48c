/*
 * A dialog for adding or editing one named constant. Its labels and buttons are translated and
 * Save gets the standard save shortcut. Both fields have double quotes turned into two apostrophes
 * before they are checked or saved. When a rename hits a name in the taken list, the name field
 * turns pink and the dialog stays open. Otherwise SaveConst carries the new name, the value and
 * the old name, and the dialog closes.
 */
#include "modalConst.h"
#include "ui_modalConst.h"

#include "ButtonShortcuts.h"

#include "Translator.h"
#include "entryNotice.h"

#include <QKeySequence>

namespace {
// The pink background marks a name that clashes.
const char *const takenStyle = "QLineEdit, QComboBox { background: rgb(255, 170, 170);}";
}

modalConst::modalConst(QWidget *parent, Translator *translator)
    : sizeSavingDialog(parent), ui(new Ui::modalConst)
{
    ui->setupUi(this);  // names the dialog, the key of its size
    setWindowFlags(Qt::Drawer);
    // The dialog deletes itself once closed, so any pointer to it must not be used after that.
    setAttribute(Qt::WA_DeleteOnClose);
    // This runs after setupUi, which set the object name the size is stored under.
    restoreSize();

    const auto tr = [translator](const char *key) {
        return translate(translator, QString::fromUtf8(key));
    };
    setWindowTitle(tr("Edit constant"));
    ui->label_Name->setText(tr("Name"));
    ui->label_Value->setText(tr("Value"));
    for (QPushButton *button : {ui->ctrl_Save, ui->ctrl_Cancel})
        button->setText(withMnemonic(translator, button->text()));
    ButtonShortcuts::add(ui->ctrl_Save, QKeySequence::Save);

    connect(ui->ctrl_Save, &QPushButton::clicked, this, &modalConst::save);
    connect(ui->ctrl_Cancel, &QPushButton::clicked, this, &QDialog::reject);
    for (QLineEdit *edit : {ui->editName, ui->editValue})
        entryNotice::guardStorable(edit, QString(), QString(), translator);
    connect(ui->editName, &QLineEdit::textEdited, this, &modalConst::nameEdited);
}

modalConst::~modalConst()
{
    delete ui;
}

void modalConst::setConst(const QString &name, const QString &value)
{
    oldName = name;
    // Only setConst turns on clash checks. A dialog opened without it treats every name as new.
    m_editing = true;
    ui->editName->setText(name);
    ui->editValue->setText(value);
}

void modalConst::setTakenNames(const QStringList &names)
{
    m_takenNames = names;
}

QString modalConst::quotesToApostrophes(QString text)
{
    // For example, a"b becomes a''b. The clash check runs on this converted text, so the live tint
    // and save agree.
    return text.replace(QLatin1Char('"'), QLatin1String("''"));
}

// Only a rename can clash: a new constant under an existing name replaces
// that constant's value on purpose.
bool modalConst::nameTaken(const QString &name) const
{
    // For example, when editing Rate with Rate and Tax taken, typing Tax is flagged but keeping
    // Rate is not.
    return m_editing && name != oldName && m_takenNames.contains(name);
}

void modalConst::nameEdited(const QString &text)
{
    // An empty sheet clears the tint once the clash is gone.
    ui->editName->setStyleSheet(nameTaken(quotesToApostrophes(text)) ? QString::fromLatin1(takenStyle) : QString());
}

void modalConst::save()
{
    const QString name = quotesToApostrophes(ui->editName->text());
    const QString value = quotesToApostrophes(ui->editValue->text());
    // This is checked again here because textEdited fires only on typing, so a name set by
    // setConst never passed through nameEdited.
    if (nameTaken(name)) {
        ui->editName->setStyleSheet(QString::fromLatin1(takenStyle));
        ui->editName->setFocus();
        return;
    }
    Q_EMIT SaveConst(name, value, oldName);
    accept();
}

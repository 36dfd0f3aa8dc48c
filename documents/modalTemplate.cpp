/*
 * A dialog that names a new template and chooses its kind. The constructor translates the form's
 * texts, fills the kind box from the office versions and wires the signals. nameEdited colours the
 * name field as the user types. save checks the kind and the name, makes the object's folder under
 * the current directory and refuses a file that already exists. On success it closes the dialog
 * and emits one of three signals with the new file's path.
 */
#include "modalTemplate.h"
#include "ui_modalTemplate.h"

#include "ButtonShortcuts.h"

#include "EngineHost.h"
#include "Translator.h"
#include "WindowHost.h"
#include "cmn.h"

#include <QDir>
#include <QFileInfo>
#include <QKeySequence>
#include <QToolTip>

namespace {

QLatin1String redStyle()
{
    return QLatin1String("QLineEdit, QComboBox { background: rgb(255, 170, 170);}");
}

}

// Delegates to the other constructor, passing the main window as the host and reading the office
// versions from it.
modalTemplate::modalTemplate(QWidget *parent, WindowHost *mainWindow, const QString &objectName)
    : modalTemplate(parent, mainWindow, mainWindow->wordVersion(), mainWindow->excelVersion(), objectName)
{
}

modalTemplate::modalTemplate(QWidget *parent, EngineHost *host, int wordVersion, int excelVersion,
                             const QString &objectName)
    : QDialog(parent), ui(new Ui::modalTemplate), host(host), templateObjectName(objectName)
{
    ui->setupUi(this);
    setWindowFlags(Qt::Drawer);
    // The dialog is freed once it closes, so a caller must not keep using its pointer after Save
    // or Cancel.
    setAttribute(Qt::WA_DeleteOnClose);
    const Translator *tr = host->translator();
    // The texts set in the form serve as the translation keys.
    setWindowTitle(tr->translate(windowTitle()));
    for (QLabel *label : {ui->label_Name, ui->label_Type})
        label->setText(tr->translate(label->text()));
    for (QPushButton *button : {ui->ctrl_Save, ui->ctrl_Cancel})
        button->setText(tr->withMnemonic(button->text()));
    adjustSize();
    // The name starts empty, with focus, so typing begins at once.
    ui->editName->clear();
    ui->editName->setFocus();
    ui->editName->selectAll();
    fillKinds(wordVersion, excelVersion);
    ButtonShortcuts::add(ui->ctrl_Save, QKeySequence::Save);
    connect(ui->editName, &QLineEdit::textEdited, this, &modalTemplate::nameEdited);
    connect(ui->ctrl_Save, &QPushButton::clicked, this, &modalTemplate::save);
    connect(ui->ctrl_Cancel, &QPushButton::clicked, this, &modalTemplate::reject);
}

modalTemplate::~modalTemplate()
{
    delete ui;
}

// The kind codes are the item data of the type box; save treats an empty suffix as "no kind
// chosen".
QString modalTemplate::suffixOf(int kind)
{
    switch (kind) {
    case Html:
        return QStringLiteral(".html");
    case Doc:
        return QStringLiteral(".doc");
    case Docx:
        return QStringLiteral(".docx");
    case Xls:
        return QStringLiteral(".xls");
    case Xlsx:
        return QStringLiteral(".xlsx");
    default:
        return QString();
    }
}

bool modalTemplate::nameAllowed(const QString &name)
{
    // The name must come back unchanged from safeFileName. A leading "." and any "..", even inside
    // a name such as "a..b", are refused so the file stays a plain file in the object's folder.
    return cmn::safeFileName(name) == name && !name.startsWith(QLatin1Char('.'))
        && !name.contains(QLatin1String(".."));
}

// A version above 11 offers the newer format and 1 to 11 the older one. For example, Word 12 adds
// Docx and Word 11 adds Doc; 0 or less adds no entry.
void modalTemplate::fillKinds(int wordVersion, int excelVersion)
{
    // The item texts are product names: not translated.
    if (wordVersion > 11)
        ui->boxTemplateType->addItem(QStringLiteral("MS Word"), int(Docx));
    else if (wordVersion >= 1)
        ui->boxTemplateType->addItem(QStringLiteral("MS Word"), int(Doc));
    if (excelVersion > 11)
        ui->boxTemplateType->addItem(QStringLiteral("MS Excel"), int(Xlsx));
    else if (excelVersion >= 1)
        ui->boxTemplateType->addItem(QStringLiteral("MS Excel"), int(Xls));
    // Html is always offered and comes last, so index 0 selects Word when it is available.
    ui->boxTemplateType->addItem(QStringLiteral("Html"), int(Html));
    ui->boxTemplateType->setCurrentIndex(0);
}

QString modalTemplate::refusalText() const
{
    // The forbidden characters are filled in as %1 after translation, so the translated text needs
    // to keep the %1.
    return host->translator()
        ->translate(QStringLiteral("A template name cannot contain any of the characters %1, cannot start with "
                                   "\".\" and cannot contain \"..\"."))
        .arg(QStringLiteral("\\ / | : * ? \" < >"));
}

void modalTemplate::markName(const QString &trimmed)
{
    const bool refused = !nameAllowed(trimmed);
    // An empty name turns red but gets no tooltip; only a refused name gets one.
    ui->editName->setStyleSheet(trimmed.isEmpty() || refused ? QString(redStyle()) : QString());
    ui->editName->setToolTip(refused ? refusalText() : QString());
}

void modalTemplate::nameEdited(const QString &text)
{
    // The name is trimmed here as in save, so leading and trailing spaces never turn the field
    // red.
    markName(text.trimmed());
}

void modalTemplate::save()
{
    bool known = false;
    // Item data that is not a number gives known = false, an empty suffix and an early return, so
    // Save does nothing.
    const int kind = ui->boxTemplateType->currentData().toInt(&known);
    const QString suffix = known ? suffixOf(kind) : QString();
    if (suffix.isEmpty())
        return;
    const QString name = ui->editName->text().trimmed();
    if (name.isEmpty() || !nameAllowed(name)) {
        markName(name);
        ui->editName->setFocus();
        // A refused name also shows its tooltip at once, just below the field. An empty name only
        // turns red and takes focus.
        if (!name.isEmpty())
            QToolTip::showText(ui->editName->mapToGlobal(QPoint(0, ui->editName->height())), refusalText(),
                               ui->editName);
        return;
    }

    // A folder that cannot be made or entered leaves the path in the
    // current folder itself.
    QDir folder(QDir::currentPath());
    if (!folder.exists(templateObjectName))
        folder.mkdir(templateObjectName);
    folder.cd(templateObjectName);
    // For example, the name "Invoice" with kind Docx gives "Invoice.docx" in the object's folder.
    const QString path = folder.absoluteFilePath(name + suffix);
    // An existing file is never overwritten: a message box appears and the dialog stays open for
    // another name.
    if (QFileInfo::exists(path)) {
        host->showMessageBox(host->translator()->translate(QStringLiteral("Template with the same name already exists.")),
                             this, 0);
        return;
    }

    // The dialog is accepted before the signal is emitted. Xls and Xlsx reach the default branch,
    // since any other kind already returned on an empty suffix.
    accept();
    switch (kind) {
    case Html:
        Q_EMIT HtmlTemplate(path, name);
        break;
    case Doc:
    case Docx:
        Q_EMIT WordTemplate(path);
        break;
    default:
        Q_EMIT ExcelTemplate(path);
        break;
    }
}

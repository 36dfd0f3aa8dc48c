#include "modalOptions.h"
#include "ui_modalOptions.h"

#include "PromoCache.h"
#include "Translator.h"
#include "WindowHost.h"

#include <QTextCodec>

#include <algorithm>

modalOptions::modalOptions(WindowHost *mainWindow, Settings *liveSettings)
    : sizeSavingDialog(mainWindow ? mainWindow->hostWidget() : nullptr), ui(new Ui::modalOptions), mainWindow(mainWindow),
      liveSettings(liveSettings)
{
    ui->setupUi(this);
    setAttribute(Qt::WA_DeleteOnClose);
    restoreSize();

    // The header cannot be edited here; its value is carried through.
    ui->labelHeader->hide();
    ui->editHeader->hide();
    ui->ctrl_Save->setStyleSheet(QStringLiteral("QPushButton {font-weight: bold;}"));
    ui->labelRestartNeeded->hide();

    if (liveSettings)
        settings = *liveSettings;
    languageModified = false;

    ui->boxExportEncoding->addItems(encodingNames());
    fillControls();
    translateUi();
    // Connected only now: filling the controls must not count as a change.
    connectSignals();
}

modalOptions::~modalOptions()
{
    delete ui;
}

QStringList modalOptions::encodingNames()
{
    QStringList names;
    for (const QByteArray &name : QTextCodec::availableCodecs())
        names << QString::fromLatin1(name);
    std::sort(names.begin(), names.end());
    // The toolkit lists some names more than once; a choice shown twice
    // would look like two different encodings.
    names.erase(std::unique(names.begin(), names.end()), names.end());
    if (QTextCodec *local = QTextCodec::codecForLocale()) {
        const QString localName = QString::fromLatin1(local->name());
        names.removeAll(localName);
        names.prepend(localName);
    }
    return names;
}

void modalOptions::fillControls()
{
    // A stored value no item shows leaves the combo box where it is.
    auto select = [](QComboBox *box, const QString &text) {
        const int index = box->findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive);
        if (index >= 0)
            box->setCurrentIndex(index);
    };
    // A language without a table is English (the program shows English for
    // it), so no such name is stored from here.
    settings.language = Translator::withTable(settings.language);
    // A language the list lacks but that has a table (a stored "German")
    // shows as itself: shown as the first item, that item could never be chosen.
    if (ui->boxLanguage->findText(settings.language, Qt::MatchExactly | Qt::MatchCaseSensitive) < 0)
        ui->boxLanguage->addItem(settings.language);
    select(ui->boxLanguage, settings.language);
    select(ui->boxFontName, settings.fontFamily);
    select(ui->boxExportEncoding, settings.exportEncoding);
    ui->boxFontSize->setValue(settings.fontSize);
    ui->boxIconSize->setValue(settings.toolIconSize);
    ui->rbViewerInternal->setChecked(settings.htmlViewer);
    ui->rbViewerSystem->setChecked(!settings.htmlViewer);
    ui->editHeader->setText(settings.header);
}

QString modalOptions::translated(const QString &key) const
{
    const Translator *translator = mainWindow ? mainWindow->translator() : nullptr;
    return translate(translator, key);
}

void modalOptions::translateUi()
{
    setWindowTitle(translated(QStringLiteral("Settings")));
    // The language names stay in English: they are the values stored.
    for (QLabel *label : {ui->labelHeader, ui->labelLang, ui->labelFont, ui->labelFontSize, ui->labelIconSize,
                          ui->labelHtmlProgram, ui->labelEncoding})
        label->setText(translated(label->text()));
    for (QAbstractButton *button : std::initializer_list<QAbstractButton *>{ui->rbViewerInternal, ui->rbViewerSystem})
        button->setText(translated(button->text()));
    const Translator *translator = mainWindow ? mainWindow->translator() : nullptr;
    for (QAbstractButton *button : std::initializer_list<QAbstractButton *>{ui->ctrl_Save, ui->ctrl_Cancel})
        button->setText(withMnemonic(translator, button->text()));
}

void modalOptions::connectSignals()
{
    auto byText = [](QComboBox *box, void (modalOptions::*slot)(const QString &), modalOptions *self) {
        connect(box, &QComboBox::currentIndexChanged, self,
                [box, slot, self](int index) { (self->*slot)(box->itemText(index)); });
    };
    byText(ui->boxLanguage, &modalOptions::languageChanged, this);
    byText(ui->boxFontName, &modalOptions::fontChanged, this);
    byText(ui->boxExportEncoding, &modalOptions::exportEncodingChanged, this);
    connect(ui->boxFontSize, &QSpinBox::valueChanged, this, &modalOptions::fontSizeChanged);
    connect(ui->boxIconSize, &QSpinBox::valueChanged, this, &modalOptions::iconSizeChanged);
    connect(ui->editHeader, &QLineEdit::textEdited, this, &modalOptions::headerEdited);
    connect(ui->ctrl_Save, &QPushButton::clicked, this, &modalOptions::saveAndExit);
    connect(ui->ctrl_Cancel, &QPushButton::clicked, this, &QDialog::reject);
}

void modalOptions::languageChanged(const QString &text)
{
    settings.language = text;
    ui->labelRestartNeeded->setText(translated(QStringLiteral("Restart program to apply language")));
    ui->labelRestartNeeded->show();
    languageModified = liveSettings && text != liveSettings->language;
}

void modalOptions::fontChanged(const QString &family)
{
    settings.fontFamily = family;
    previewStyle();
}

void modalOptions::fontSizeChanged(int size)
{
    settings.fontSize = size;
    previewStyle();
}

void modalOptions::iconSizeChanged(int size)
{
    settings.toolIconSize = size;
    previewStyle();
}

void modalOptions::exportEncodingChanged(const QString &name)
{
    settings.exportEncoding = name;
}

void modalOptions::headerEdited(const QString &text)
{
    settings.header = text.trimmed();
}

// On the dialog alone: restyling the whole program on every keystroke
// would be slow, and "Cancel" must leave it as it was.
void modalOptions::previewStyle()
{
    setStyleSheet(settings.styleSheet());
}

void modalOptions::writeSettings()
{
    settings.htmlViewer = ui->rbViewerInternal->isChecked();
    if (liveSettings) {
        liveSettings->htmlViewer = settings.htmlViewer;
        liveSettings->exportEncoding = settings.exportEncoding;
    }

    const bool written = settings.write();
    if (!written && mainWindow)
        mainWindow->showMessageBox(Settings::writeFailedText(mainWindow->translator()), this, 0);
    // The next start fetches the promo page in the new language. Without a
    // written file the language does not change, so the cache stays; a
    // cache that cannot be cleared only delays the new page by its days.
    if (languageModified && written)
        PromoCache::clear();

    // The choices hold for this run even when they could not be stored.
    if (liveSettings)
        *liveSettings = settings;
    if (mainWindow)
        mainWindow->updateTitle();
}

void modalOptions::saveAndExit()
{
    writeSettings();
    accept();
}

#include "formHtmlView.h"
#include "ui_formHtmlView.h"

#include "FileDialogSeam.h"
#include "absolutePictureAddresses.h"
#include "HtmlPageLedger.h"
#include "HtmlTemplateFill.h"
#include "PrintDialogSeam.h"
#include "Settings.h"
#include "Translator.h"
#include "UrlOpener.h"
#include "WindowHost.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QTextDocument>
#include <QUrl>

formHtmlView::formHtmlView(QWidget *parent, WindowHost *mainWindow, const QString &title, const QString &page)
    : sizeSavingDialog(parent), ui(new Ui::formHtmlView), mainWindow(mainWindow), pagePath(page)
{
    ui->setupUi(this);
    // A window of its own: it outlives the browse form that opened it.
    setParent(nullptr);
    setWindowTitle(title);
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowCloseButtonHint
                   | Qt::WindowMinMaxButtonsHint);
    setWindowModality(Qt::NonModal);
    setModal(false);
    setAttribute(Qt::WA_DeleteOnClose);
    restoreSize();

    // The viewer is a window of its own: its buttons answer Alt and their letter.
    const Translator *translator = mainWindow ? mainWindow->translator() : nullptr;
    for (QAbstractButton *button : std::initializer_list<QAbstractButton *>{ui->btn_Save, ui->btn_Print,
                                                                            ui->btn_Browser, ui->ctrl_Close})
        button->setText(withMnemonic(translator, button->text()));

    // The page belongs to its window, which goes when the program goes.
    connect(mainWindow->hostWidget(), &QObject::destroyed, this, [this] { delete this; });

    QFile file(pagePath);
    if (!file.open(QIODevice::ReadOnly))
        return;
    // The filler wrote the page in the export encoding.
    pageEncoding = mainWindow->settings().exportEncoding;
    const QString html = decodeHtmlTemplate(file.readAll(), pageEncoding);
    file.close();
    // Relative pictures and style sheets resolve from the page's folder.
    ui->textBrowser->document()->setBaseUrl(QUrl::fromLocalFile(QFileInfo(pagePath).absolutePath() + QLatin1Char('/')));
    ui->textBrowser->setHtml(html);
    connect(ui->textBrowser, &QTextBrowser::anchorClicked, this, &formHtmlView::linkClicked);
    connect(ui->btn_Save, &QToolButton::clicked, this, &formHtmlView::savePage);
    connect(ui->btn_Print, &QToolButton::clicked, this, &formHtmlView::printPage);
    connect(ui->btn_Browser, &QToolButton::clicked, this, &formHtmlView::openInBrowser);
    connect(ui->ctrl_Close, &QPushButton::clicked, this, &QDialog::accept);
}

formHtmlView::~formHtmlView()
{
    delete ui;
    if (!handedToBrowser && !pagePath.isEmpty())
        QFile::remove(pagePath);
}

QString formHtmlView::translated(const char *key) const
{
    return translate(mainWindow ? mainWindow->translator() : nullptr, QString::fromUtf8(key));
}

namespace {
bool samePath(const QString &a, const QString &b)
{
    const QFileInfo fa(a), fb(b);
    if (fa.absoluteFilePath() == fb.absoluteFilePath())
        return true;
    const QString ca = fa.canonicalFilePath();
    return !ca.isEmpty() && ca == fb.canonicalFilePath();
}
}

void formHtmlView::savePage()
{
    if (!mainWindow)
        return;
    const QString suffix = QFileInfo(pagePath).suffix();
    const QString filter = translated("Web page, HTML only (*.%1)").arg(suffix);
    const QString name =
        FileDialogSeam::getSaveFileName(this, translated("Save page"), mainWindow->currentDir(), filter, suffix);
    if (name.isEmpty())
        return;
    if (samePath(name, pagePath)) {
        mainWindow->showMessageBox(translated("The page cannot be saved over itself."), this, 1);
        return;
    }
    // The old file stays until the new one is complete (the dialog asked
    // before naming an existing one). QSaveFile, not
    // ReplacingFile: the name is one the user chose, so a link there is
    // followed as any program's Save follows it, and a file the user made
    // read-only is refused rather than renamed over.
    QFile page(pagePath);
    QSaveFile out(name);
    bool saved = page.open(QIODevice::ReadOnly) && out.open(QIODevice::WriteOnly);
    if (saved) {
        QByteArray bytes = page.readAll();
        saved = page.error() == QFileDevice::NoError;
        // The page's pictures lie beside the template: the copy names them
        // where they are, so that it shows them wherever it is saved.
        bool moved = false;
        bytes = absolutePictureAddresses(bytes, htmlTemplateCodec(bytes, pageEncoding),
                                         QFileInfo(pagePath).absolutePath(), &moved);
        saved = saved && out.write(bytes) == bytes.size() && out.commit();
    }
    if (!saved) {
        // The system's reason: of the page when it did not read, else of the new file.
        const QString why = page.error() != QFileDevice::NoError ? page.errorString() : out.errorString();
        mainWindow->showMessageBox(translated("Unable to save file") + QLatin1Char(' ') + name
                                       + (why.isEmpty() ? QString() : QLatin1Char('\n') + why),
                                   this, 0);
    }
}

void formHtmlView::printPage()
{
    QString reason;
    if (PrintDialogSeam::printText(ui->textBrowser, this, &reason) == PrintDialogSeam::NoModule && mainWindow)
        mainWindow->showMessageBox(translated("Printing needs the module %1, which cannot be loaded: %2")
                                       .arg(QString::fromLatin1(PrintDialogSeam::moduleFile), reason),
                                   this, 0);
}

void formHtmlView::openInBrowser()
{
    // The browser may read the page after this window has gone.
    handedToBrowser = true;
    HtmlPageLedger::leaveForNextStart(pagePath);
    UrlOpener::openFile(pagePath, mainWindow ? mainWindow->handOverFailed(this) : UrlOpener::Failed());
}

void formHtmlView::linkClicked(const QUrl &url)
{
    const QString scheme = url.scheme().toLower();
    if (scheme == QLatin1String("http") || scheme == QLatin1String("https") || scheme == QLatin1String("mailto")) {
        UrlOpener::open(url, mainWindow ? mainWindow->handOverFailed(this) : UrlOpener::Failed());
        return;
    }
    // A link within the page: scroll to its anchor. Any other target (a
    // file, a program's scheme) is not followed from a filled page.
    if (scheme.isEmpty() && url.path().isEmpty() && url.hasFragment())
        ui->textBrowser->scrollToAnchor(url.fragment());
}

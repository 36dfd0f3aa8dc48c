#include "modalAbout.h"
#include "ui_modalAbout.h"

#include "MainWindow.h"
#include "SiteAddress.h"
#include "TextFunc.h"
#include "UrlOpener.h"
#include "Translator.h"
#include "displayHelpers.h"

#include <QLayout>

QDate modalAbout::buildDate()
{
    return QDate(2012, 10, 25);
}

modalAbout::modalAbout(MainWindow *mainWindow)
    : QDialog(mainWindow), ui(new Ui::modalAbout), mainWindow(mainWindow)
{
    ui->setupUi(this);
    setWindowFlags(Qt::Drawer | Qt::MSWindowsFixedSizeDialogHint);
    // The hint above only means something on Windows; elsewhere the layout
    // keeps the page at its content's size.
    layout()->setSizeConstraint(QLayout::SetFixedSize);
    setAttribute(Qt::WA_DeleteOnClose);

    const Translator *translator = mainWindow ? mainWindow->translator() : nullptr;
    auto tr = [translator](const QString &key) { return translate(translator, key); };

    // dateFormat always has a four-digit year, so the long date has one too.
    const QString format = dateFormat();
    const TextFunc words(translator);
    const QString longDate = words.dateToText(buildDate().toString(format), format, false);
    ui->gui_labelVersion->setText(
        QStringLiteral("Vesk %1 %2 %3").arg(versionText(), tr(QStringLiteral("from")), longDate));

    // The address may come from the environment: escaped, it stays text.
    const QString site = siteUrl().toHtmlEscaped();
    ui->gui_labelSite->setText(QStringLiteral("<a href=\"%1\">%1</a>").arg(site));
    // Through the program's opener, which tells when nothing could open it.
    ui->gui_labelSite->setOpenExternalLinks(false);
    connect(ui->gui_labelSite, &QLabel::linkActivated, this, [mainWindow](const QString &link) {
        UrlOpener::open(QUrl(link), mainWindow ? mainWindow->handOverFailed() : UrlOpener::Failed());
    });

    setWindowTitle(tr(QStringLiteral("About")));
    ui->ctrl_Close->setText(withMnemonic(translator, QStringLiteral("Close")));
    connect(ui->ctrl_Close, &QPushButton::clicked, this, &QDialog::accept);
}

modalAbout::~modalAbout()
{
    delete ui;
}

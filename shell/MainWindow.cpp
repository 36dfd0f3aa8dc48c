#include "MainWindow.h"
#include "ui_MainWindow.h"

#include <QScrollArea>

#include <algorithm>
#include <QScrollBar>

#include "AfterFirstPaint.h"
#include "DbConnection.h"
#include "FolderLock.h"
#include "Germ.h"
#include "HtmlPageLedger.h"
#include "IconCache.h"
#include "processRequest.h"
#include "protocolText.h"
#include "MessageBoxes.h"
#include "DocxWord.h"
#include "OfficeVersions.h"
#include "ScreenKeeper.h"
#include "SiteAddress.h"
#include "ToolkitTranslations.h"
#include "Translator.h"
#include "displayHelpers.h"
#include "WorkOverlay.h"
#include "areaList.h"
#include "formModal.h"
#include "areaDetail.h"
#include "formSdi.h"
#include "modalAbout.h"
#include "modalOptions.h"
#include "omObject.h"
#include "sdiConstants.h"
#include "sdiObjects.h"
#include "sdiPromo.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCloseEvent>
#include <QLayout>
#include <QListWidget>
#include <QDir>
#include <QToolButton>
#include <QUrl>
#include <utility>

namespace {

// A page that comes on show takes the keyboard: the widget that had it was
// hidden with the page before, and keys would reach nothing the user sees.
// Its first list takes it, else its first control that Tab reaches.
void takeKeyboard(QWidget *page)
{
    QWidget *first = nullptr;
    for (QWidget *w = page->nextInFocusChain(); w && w != page; w = w->nextInFocusChain()) {
        if (!page->isAncestorOf(w) || !(w->focusPolicy() & Qt::TabFocus) || !w->isEnabled() || !w->isVisibleTo(page))
            continue;
        if (qobject_cast<QAbstractItemView *>(w)) {
            first = w;
            break;
        }
        if (!first)
            first = w;
    }
    if (first)
        first->setFocus(Qt::OtherFocusReason);
}

}

MainWindow::MainWindow(QWidget *parent)
    : QMainWindow(parent), ui(new Ui::MainWindow), m_translator(nullptr), db(nullptr)
{
    // The look first: a widget made under the style sheet is styled once,
    // where one made before it would be styled again when it comes.
    readSettings();
    // Every window of the program opens inside the screen.
    ScreenKeeper::install();
    ui->setupUi(this);
    Settings::restoreWindowState(this);
    ui->scrollToolbar->installEventFilter(this);
    ui->panelToolbar->installEventFilter(this);
    fitsForms = !Settings::hasWindowGeometry();
    // Pages the last run handed to the browser have been read by now.
    HtmlPageLedger::removeLeftPages();
    m_translator = new Translator;
    m_translator->load(m_settings.language);
    toolkitTexts = std::make_unique<ToolkitTranslations>(m_settings.language);
    translateUi();
    // Long work of the data core shows over the window; the window owns it.
    new WorkOverlay(this, m_translator);
    initDatabase();
    // The mark that this copy works in the folder is written to the disk
    // (it is synced there), which can take long after other writes: the
    // window shows first. It is a notice only; the copy works on all the same.
    AfterFirstPaint::run(this, [this] { takeFolderLock(); });

    structureForm = new sdiObjects(this, this);
    ui->mainLayout->addWidget(structureForm, 0);
    structureForm->hide();
    connect(structureForm, &sdiObjects::StructChanged, this, &MainWindow::createUi);

    createUi();
    openPromo();
    m_currentDir = QDir::currentPath();
    DocxWord::registerVersion(); // Word files are written by the program itself
    m_wordVersion = OfficeVersions::wordVersion();
    m_excelVersion = OfficeVersions::excelVersion();
}

MainWindow::~MainWindow()
{
    // The panel's filter reads the form record, which goes below.
    ui->scrollToolbar->removeEventFilter(this);
    ui->panelToolbar->removeEventFilter(this);
    // Browse forms hold object definitions, which the structure page owns,
    // and every page may still use the connection: so forms, then pages,
    // then the connection.
    qDeleteAll(forms);
    forms.clear();
    delete constantsForm;
    delete promoForm;
    delete structureForm;
    structureForm = nullptr;
    delete db;
    delete ui;
    delete m_translator;
}

// --- settings -------------------------------------------------------------

void MainWindow::readSettings()
{
    // The lists' font, as the toolkit gives it to a list widget.
    const QListWidget fontProbe;
    m_settings.readAtStartup(nullptr, &fontProbe);
}

void MainWindow::saveWindowState()
{
    Settings::saveWindowState(this);
}

void MainWindow::translateUi()
{
    for (QMenu *menu : {ui->menuConstructor, ui->menuTools})
        menu->setTitle(m_translator->withMnemonic(menu->title()));
    for (QAction *action : {ui->actionStruct, ui->actionConst, ui->actionSettings, ui->actionHelp, ui->actionPromo,
                            ui->actionAbout})
        action->setText(m_translator->withMnemonic(action->text()));
    connect(ui->actionStruct, &QAction::triggered, this, &MainWindow::openStruct);
    connect(ui->actionConst, &QAction::triggered, this, &MainWindow::openConst);
    connect(ui->actionHelp, &QAction::triggered, this, &MainWindow::openOnlineHelp);
    connect(ui->actionPromo, &QAction::triggered, this, &MainWindow::openPromo);
    connect(ui->actionSettings, &QAction::triggered, this, &MainWindow::openSettings);
    connect(ui->actionAbout, &QAction::triggered, this, &MainWindow::openAbout);
}

void MainWindow::updateTitle()
{
    setWindowTitle(m_settings.header.isEmpty() ? QStringLiteral("Vesk") : m_settings.header);
}

void MainWindow::applySettings()
{
    qApp->setStyleSheet(m_settings.styleSheet());
    for (QToolButton *b : toolButtons())
        b->setIconSize(QSize(m_settings.toolIconSize, m_settings.toolIconSize));
    fitToolbarWidth();
}

// --- services ---------------------------------------------------------------

void MainWindow::initDatabase()
{
    db = new DbConnection(m_translator);
    db->init();
}

void MainWindow::takeFolderLock()
{
    // A window closed meanwhile belongs to a program that quits: it marks
    // the folder no more, and tells nothing.
    if (!isVisible())
        return;
    // Two copies may work on one folder (no number is given twice), but the
    // user should know: a structure changed in one needs a restart of the other.
    folderLock = std::make_unique<FolderLock>(QDir::currentPath());
    const QString notice = folderLock->notice(m_translator, QDir::toNativeSeparators(QDir::currentPath()));
    if (!notice.isEmpty())
        showMessageBox(notice, this, 2);
}

void MainWindow::closeDatabase()
{
    if (db)
        db->close();
}

QSqlDatabase *MainWindow::database()
{
    return db ? db->database() : nullptr;
}

omObject *MainWindow::objectById(int id)
{
    return structureForm ? structureForm->objectById(id) : nullptr;
}

omObject *MainWindow::objectByName(const QString &name)
{
    return structureForm ? structureForm->objectByName(name) : nullptr;
}

QHash<QString, QString> *MainWindow::constants()
{
    return structureForm ? &structureForm->constants : nullptr;
}

sdiObjects *MainWindow::structurePage() const
{
    if (structureForm)
        structureForm->buildPage();
    return structureForm;
}

void MainWindow::showMessageBox(const QString &text, QObject *parent, int kind)
{
    MessageBoxes::showMessageBox(m_translator, text, parent ? parent : this, kind);
}

std::function<void(const QString &)> MainWindow::errorBox(QWidget *parent)
{
    return [window = QPointer<MainWindow>(this), over = QPointer<QWidget>(parent)](const QString &text) {
        // A window closed meanwhile is no place for the box.
        if (window)
            window->showMessageBox(text, over && over->isVisible() ? over.data() : nullptr, 0);
    };
}

UrlOpener::Failed MainWindow::handOverFailed(QWidget *parent)
{
    const QString text = QStringLiteral("No program was found to open %1.");
    return UrlOpener::showing(translate(m_translator, text), errorBox(parent));
}

// --- request routing --------------------------------------------------------

void MainWindow::sendRequest(RCode code, const QByteArray &payload)
{
    QObject *from = sender();
    requester = from;
    const QString name = from ? from->objectName() : QString();
    requesterKind = name.startsWith(QLatin1String("formSdi")) ? 1 : name.startsWith(QLatin1String("formModal")) ? 3 : 0;
    // A copy whose structure another copy changed reads and writes no
    // record: refused before anything runs, so an editor keeps what was typed.
    if (structureForm && db && db->isOpen()
        && !structureForm->document.recordsCurrent(this, qobject_cast<QWidget *>(from)))
        return;
    switch (code) {
    case rcData:
    case rcModalData:
    case rcInsert:
    case rcUpdate:
    case rcDelete:
        // Read as the engine's own entry reads it: the request ends at its first NUL.
        Germ(this, code, Germ::batchItems(requestText(payload)));
        break;
    default:
        processRequest(this, code, payload);
    }
}

void MainWindow::dispatchAnswer(int code, const QByteArray &answer)
{
    // The kind of requester each answer is for: 1 browse form, 3 record editor.
    int kind = 0;
    switch (code) {
    case rcData:
    case rcFilterLists:
    case rcDelete:
    case rcImport:
    case rcTemplateData:
    case rcExportCsv: kind = 1; break;
    case rcModalData:
    case rcInsert:
    case rcUpdate: kind = 3; break;
    default:
        showMessageBox(QString::fromUtf8(answer), nullptr, 0);
        return;
    }
    if (requesterKind == kind && requester)
        QMetaObject::invokeMethod(requester, "HandleAnswer", Qt::DirectConnection, Q_ARG(int, code),
                                  Q_ARG(QByteArray, answer));
}

void MainWindow::dispatchAnswer(int code, const QString &answer)
{
    dispatchAnswer(code, answer.toUtf8());
}

void MainWindow::listReadFailed()
{
    if (std::exchange(listErrorShown, true))
        return;
    showMessageBox(QStringLiteral("Data read error"), nullptr, 0);
}

// --- pages and buttons ------------------------------------------------------

QList<QToolButton *> MainWindow::toolButtons() const
{
    QList<QToolButton *> out;
    for (int i = 0; i < ui->layoutToolbar->count(); ++i)
        if (auto *b = qobject_cast<QToolButton *>(ui->layoutToolbar->itemAt(i)->widget()))
            out.append(b);
    return out;
}

void MainWindow::createUi()
{
    forms.clear();
    setUpdatesEnabled(false);
    QList<QWidget *> doomed;
    for (int i = 0; i < ui->mainLayout->count(); ++i) {
        QWidget *w = ui->mainLayout->itemAt(i)->widget();
        if (w && w->objectName().startsWith(QLatin1String("form")))
            doomed.append(w);
    }
    for (QWidget *w : doomed) {
        ui->mainLayout->removeWidget(w);
        delete w;
    }
    while (QLayoutItem *item = ui->layoutToolbar->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    const int icon = m_settings.toolIconSize;
    // Tab reaches the buttons from top to bottom, right after the panel and
    // before the page, whether they were made at a start or after a save:
    // made elsewhere, a button would take its place in the chain from when
    // it was made (after every page made so far).
    QWidget *before = ui->panelToolbar;
    for (omObject *object : structureForm->objects) {
        if (!object->onLeftPanel)
            continue;
        auto *button = new QToolButton(ui->panelToolbar);
        button->setObjectName(QStringLiteral("tool_%1").arg(object->id));
        button->setCheckable(true);
        button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        button->setIcon(IconCache::icon(QStringLiteral(":/img/img/obj.png")));
        button->setIconSize(QSize(icon, icon));
        button->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
        button->setText(shownAsTyped(object->name));
        button->setProperty("objectId", object->id);
        connect(button, &QToolButton::clicked, this, &MainWindow::formToolClicked);
        ui->layoutToolbar->addWidget(button, 0);
        // A button the keyboard reaches comes into sight in the panel.
        button->installEventFilter(this);
        QWidget::setTabOrder(before, button);
        before = button;
    }
    ui->layoutToolbar->addStretch(1);
    fitToolbarWidth();
    setUpdatesEnabled(true);
    // The forms that held replaced and removed objects are gone.
    structureForm->document.freeRetired();
}

void MainWindow::fitToolbarWidth()
{
    // The panel scrolls when the buttons are taller than the window; its
    // width is the widest button's, with room for the scroll bar then.
    // Measured on the buttons themselves: new ones are not shown yet, and
    // the layout leaves hidden widgets out.
    QScrollArea *area = ui->scrollToolbar;
    const QList<QToolButton *> buttons = toolButtons();
    int width = 0, height = 0;
    for (const QToolButton *b : buttons) {
        width = std::max({width, b->sizeHint().width(), b->minimumWidth()});
        height += b->sizeHint().height();
    }
    if (!buttons.isEmpty() && height > area->viewport()->height())
        width += area->verticalScrollBar()->sizeHint().width();
    if (area->width() != width || area->minimumWidth() != width)
        area->setFixedWidth(width);
}

bool MainWindow::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::FocusIn && watched->parent() == ui->panelToolbar)
        ui->scrollToolbar->ensureWidgetVisible(static_cast<QWidget *>(watched));
    if ((watched == ui->scrollToolbar && event->type() == QEvent::Resize)
        || (watched == ui->panelToolbar && event->type() == QEvent::LayoutRequest))
        fitToolbarWidth();
    return QMainWindow::eventFilter(watched, event);
}

void MainWindow::hideForms()
{
    for (int i = 0; i < ui->mainLayout->count(); ++i)
        if (QWidget *w = ui->mainLayout->itemAt(i)->widget())
            w->hide();
}

void MainWindow::uncheckTools()
{
    for (QToolButton *b : toolButtons())
        b->setChecked(false);
}

// Buttons are found by object id: desktop themes put "&" accelerators into
// button texts, so the text is no key.
void MainWindow::checkTool(int objectId)
{
    for (QToolButton *b : toolButtons())
        b->setChecked(b->property("objectId").toInt() == objectId);
}

void MainWindow::openStruct()
{
    uncheckTools();
    hideForms();
    structureForm->show();
    takeKeyboard(structureForm);
}

void MainWindow::openConst()
{
    uncheckTools();
    hideForms();
    if (!constantsForm) {
        constantsForm = new sdiConstants(this, &structureForm->constants);
        connect(constantsForm, &sdiConstants::ConstChanged, structureForm, &sdiObjects::saveStructure);
        ui->mainLayout->addWidget(constantsForm, 0);
    }
    constantsForm->show();
    takeKeyboard(constantsForm);
}

void MainWindow::openPromo()
{
    uncheckTools();
    hideForms();
    if (!promoForm) {
        promoForm = new sdiPromo(this, m_translator, m_settings.language);
        ui->mainLayout->addWidget(promoForm, 0);
    }
    promoForm->show();
    takeKeyboard(promoForm);
}

void MainWindow::openOnlineHelp()
{
    UrlOpener::open(QUrl(siteUrl() + QStringLiteral("/index/0-12")), handOverFailed());
}

void MainWindow::openSettings()
{
    auto *dialog = new modalOptions(this, &m_settings);
    connect(dialog, &QDialog::accepted, this, &MainWindow::applySettings);
    dialog->exec();
}

void MainWindow::openAbout()
{
    auto *dialog = new modalAbout(this);
    dialog->exec();
}

void MainWindow::formToolClicked(bool checked)
{
    auto *button = qobject_cast<QToolButton *>(sender());
    if (!button)
        return;
    if (checked) {
        uncheckTools();
        showSdi(objectById(button->property("objectId").toInt()), -1, false);
    }
    button->setChecked(true);
}

void MainWindow::showSdi(omObject *object, int recordId, bool notify)
{
    if (!object)
        return;
    formSdi *form = forms.value(object->id);
    const bool first = !form;
    if (!form) {
        form = new formSdi(this, object);
        form->setObjectName(QStringLiteral("formSdi_%1").arg(object->id));
        connect(form, &formSdi::OpenModal, this, &MainWindow::openModal);
        connect(form, &formSdi::OpenSdi, this, &MainWindow::openSdi);
        connect(form, &formSdi::RequestData, this, &MainWindow::sendRequest);
        forms.insert(object->id, form);
        ui->mainLayout->addWidget(form, 1);
    }
    hideForms();
    // The window takes the new page's size in one step, once it is known:
    // showing the page would grow the window to its minimum at once, a
    // detail of many fields past the screen.
    QLayout *windowLayout = layout();
    windowLayout->setEnabled(false);
    form->show();
    // A detail of more fields than the screen has room for scrolls them:
    // the window stays within the screen.
    if (first && form->detail && minimumSizeHint().height() > ScreenKeeper::room(this).height())
        form->detail->scrollFields();
    windowLayout->setEnabled(true);
    if (!first)
        windowLayout->activate();
    listErrorShown = false; // a new visit
    takeKeyboard(form);
    if (recordId == -1)
        form->LoadData(form->selectId, false);
    else
        form->LoadData(recordId, notify);
    // The rows have come by now (the answer is handled before LoadData returns).
    if (first)
        fitToForm(form);
}

void MainWindow::fitToForm(formSdi *form)
{
    // The size is found on the central widget alone, whose children follow
    // it at once, and the window then takes it in one step: each size a
    // window is given is a step the user sees.
    // The list takes only its share of what the window gains in width
    // (the list and detail ratio): a few rounds, each growing by what the
    // list still lacks over the share it got. Where the screen has no room
    // for the share, the list takes what it still lacks from the detail.
    // A window without a stored size grows to what the page asks for, all
    // rows included; one the user has sized keeps that size and grows only
    // as far as the list's columns need, the rows scrolling inside it.
    QWidget *central = centralWidget();
    const QSize chrome = size() - central->size();
    const QSize most = ScreenKeeper::room(this) - chrome;
    QSize target = (size() - chrome).expandedTo(minimumSizeHint() - chrome);
    if (fitsForms)
        target = target.expandedTo(sizeHint() - chrome);
    target = target.boundedTo(most).expandedTo(central->minimumSizeHint());
    for (int round = 0; round < 6; ++round) {
        central->resize(target);
        if (QLayout *l = central->layout())
            l->activate();
        if (QLayout *l = form->layout())
            l->activate();
        QSize lacking = form->list->lackingSize();
        if (!fitsForms)
            lacking.setHeight(0);
        if (lacking.width() <= 0 && lacking.height() <= 0)
            break;
        const int listWidth = qMax(1, form->list->width());
        const int widthGain = lacking.width() > 0 ? lacking.width() * qMax(1, form->width()) / listWidth : 0;
        const QSize next = (target + QSize(widthGain, qMax(0, lacking.height()))).boundedTo(most).expandedTo(target);
        if (next == target && (lacking.width() <= 0 || form->widenList(lacking.width()) == 0))
            break;
        target = next;
    }
    ScreenKeeper::grow(this, target + chrome);
    // The window's own layout places the central widget again.
    layout()->activate();
}

void MainWindow::openSdi(int objectId, int recordId)
{
    omObject *object = objectById(objectId);
    if (!object)
        return;
    checkTool(object->id);
    showSdi(object, recordId, true);
}

void MainWindow::openModal(int objectId, int recordId, int tabCode, bool autoOpened, bool copy)
{
    if (!objectById(objectId))
        return;
    QObject *caller = sender();
    auto *editor = new formModal(this, objectId, tabCode, autoOpened);
    connect(editor, &formModal::RequestData, this, &MainWindow::sendRequest);
    if (auto *form = qobject_cast<formSdi *>(caller); form && form->objectName().startsWith(QLatin1String("formSdi"))) {
        connect(editor, &formModal::UpdateCaller, form, &formSdi::LoadData_AfterAddEdit);
        connect(editor, &formModal::RecordGone, form, &formSdi::LoadData_AfterRecordGone);
    }
    editor->setRecord(recordId, copy);
    editor->LoadData();
    editor->exec();
}

void MainWindow::closeEvent(QCloseEvent *event)
{
    closeDatabase();
    saveWindowState();
    event->accept();
}

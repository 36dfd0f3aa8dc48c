#include "formSdi.h"
#include "formsLog.h"
#include "ui_formSdi.h"

#include "DocxWord.h"
#include "MessageBoxes.h"
#include "Translator.h"
#include "Settings.h"
#include "WindowHost.h"
#include "protocolText.h"
#include "areaDetail.h"
#include "areaFilter.h"
#include "areaList.h"
#include "ExcelFiller.h"
#include "XlsxExcelBackend.h"
#include "csvExportFile.h"
#include "modalImport.h"
#include "WorkProgress.h"
#include "csvImportRows.h"
#include "HtmlPage.h"
#include "HtmlPageLedger.h"
#include "TemplateRequest.h"
#include "TemplateValueFormat.h"
#include "UrlOpener.h"
#include "displayHelpers.h"
#include "formHtmlView.h"
#include "OfficeOutput.h"
#include "OverlayProgress.h"
#include "WordFiller.h"
#include "omObject.h"
#include "percentProgress.h"
#include "templateKind.h"
#include "shownName.h"

#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QScopedValueRollback>
#include <QTableView>
#include <QVBoxLayout>
#include <algorithm>
#include <utility>

formSdi::formSdi(WindowHost *mainWindow, omObject *object)
    : QWidget(mainWindow->hostWidget()), ui(new Ui::formSdi), mainWindow(mainWindow), object(object)
{
    ui->setupUi(this);

    list = new areaList(mainWindow, object);
    connect(list, &areaList::OpenModal, this, &formSdi::openModal);
    connect(list, &areaList::SelRecordChanged, this, &formSdi::listRecordChanged);
    connect(list, &areaList::DoubleClick, this, &formSdi::listRecordDblClicked);
    connect(list, &areaList::DeleteRecord, this, &formSdi::deleteRecord);
    connect(list, &areaList::DeleteRecords, this, &formSdi::deleteVisibleRecords);
    connect(list, &areaList::Export, this, &formSdi::exportToCSV);
    connect(list, &areaList::Import, this, &formSdi::importFromCSV);
    detail = new areaDetail(mainWindow, object);
    connect(detail, &areaDetail::OpenModal, this, &formSdi::OpenModal);
    connect(detail, &areaDetail::DeleteRecord, this, &formSdi::deleteRecord);
    connect(detail, &areaDetail::GotoObj, this, &formSdi::OpenSdi);
    connect(detail, &areaDetail::ExportToHWE, this, &formSdi::exportToHWE);
    filterArea = new areaFilter(mainWindow, object);
    connect(filterArea, &areaFilter::FilterChanged, this, &formSdi::applyFilter);

    ui->lv_ListFilter->addWidget(list, 1);
    if (!filterArea->isEmpty())
        ui->lv_ListFilter->addWidget(filterArea, 0);
    else
        filterArea->hide();
    ui->lh_ListDetail->addWidget(detail, 3);
    ui->lh_ListDetail->setStretch(0, 2);
    applyListDetailRatio();

    progress = new percentProgress(mainWindow->hostWidget(), mainWindow->translator());
    progress->setCancelVisible(false);
    progress->hide();
}

formSdi::~formSdi()
{
    // The overlay is the main window's child, which outlives the form.
    delete progress;
    // The filter area is the main window's child when it was never placed.
    if (filterArea->parent() != this)
        delete filterArea;
    delete ui;
}

QString formSdi::translated(const char *key) const
{
    return mainWindow->translator()->translate(QString::fromUtf8(key));
}

void formSdi::applyListDetailRatio()
{
    const QStringList parts = object->listDetailRatio.split(QLatin1Char(':'), Qt::SkipEmptyParts);
    if (parts.size() != 2)
        return;
    ui->lh_ListDetail->setStretch(0, parts.at(0).toInt());
    ui->lh_ListDetail->setStretch(1, parts.at(1).toInt());
}

int formSdi::widenList(int pixels)
{
    const int listWidth = list->width();
    const int detailWidth = detail->width();
    const int given = qMin(pixels, detailWidth - detail->sizeHint().width());
    if (given <= 0)
        return 0;
    // Shares in pixels: the layout parts the width as they stand.
    ui->lh_ListDetail->setStretch(0, listWidth + given);
    ui->lh_ListDetail->setStretch(1, detailWidth - given);
    return given;
}

void formSdi::LoadData_AfterAddEdit(int recordId, bool next)
{
    notify = true;
    openNextAsked = next;
    savedId = recordId;
    LoadData(recordId, true);
    // Only the answer to the list request just sent may open the next
    // editor; when none was sent the wish goes with it.
    openNextAsked = false;
    // The saved record is selected in the list; the keyboard goes back there.
    list->table()->setFocus(Qt::OtherFocusReason);
}

void formSdi::LoadData_AfterRecordGone()
{
    detail->setRecordId(-1);
    detail->clearValues();
    LoadData(-1, false);
}

void formSdi::LoadData(int recordId, bool notifyOutOfFilter)
{
    selectId = recordId;
    notify = notifyOutOfFilter;
    if (list->visibleFieldIds.isEmpty())
        return;
    if (!filterListsRequested) {
        // The list follows the answer: it refills the link filters, which
        // then hand their filter to applyFilter.
        filterListsRequested = true;
        Q_EMIT RequestData(rcFilterLists, filterArea->comboRequests().toUtf8());
        return;
    }
    QStringList columns{QString::number(object->id) + QLatin1String(sep::Step) + QLatin1Char('0')};
    columns << list->visibleColumnSpecs;
    const QString listItem = QStringList{QString::number(object->id), QStringLiteral("L"),
                                         columns.join(QLatin1String(sep::Element)), filterSpec(selectId),
                                         list->sortSpec()}
                                 .join(QLatin1String(sep::Part));
    const QString batch = listItem + QLatin1String(sep::Item) + detailRequest(false);
    // Answers arrive inside the emission: the flag marks this one's answer.
    openNext = std::exchange(openNextAsked, false);
    Q_EMIT RequestData(rcData, batch.toUtf8());
    openNext = false;
}

QString formSdi::filterSpec(int recordToSelect) const
{
    // Sorted, so that one filter always makes one request text.
    QList<QPair<int, QString>> entries;
    for (auto it = filter.cbegin(); it != filter.cend(); ++it)
        entries.append(qMakePair(int(it.key()), it.value()));
    std::sort(entries.begin(), entries.end());
    QStringList elements;
    for (const auto &e : entries)
        elements << QString::number(e.first) + QLatin1String(sep::Cell) + e.second;
    if (recordToSelect != -1)
        elements << QString::number(ftRecordId) + QLatin1String(sep::Cell) + QString::number(recordToSelect)
                        + QLatin1String(sep::Step) + QStringLiteral("-1");
    return elements.join(QLatin1String(sep::Element));
}

QString formSdi::detailRequest(bool withRecordId) const
{
    // Without a record id the core takes the record the list item chose.
    // The values come back in the order the detail area reads them: its
    // columns, then the record ids of its links.
    QStringList specs = detail->columnSpecs.values();
    specs << detail->linkIdSpecs.values();
    return QStringList{QString::number(detail->objectId), QStringLiteral("D"),
                       withRecordId ? QString::number(selectId) : QString(),
                       specs.join(QLatin1String(sep::Element))}
        .join(QLatin1String(sep::Part));
}

void formSdi::HandleAnswer(int code, const QByteArray &answer)
{
    if (isHidden())
        return;
    // The list, the export and the template keep the answer's bytes: only
    // the short answers become text (an export's, decoded whole, would hold
    // the window and twice the file's size for nothing).
    const QString text =
        code == rcFilterLists || code == rcDelete ? QString::fromUtf8(answer) : QString();
    switch (code) {
    case rcData: {
        const QByteArrayView item(sep::Item), part(sep::Part);
        for (qsizetype from = 0; from < answer.size();) {
            // A list's section is read once, by the list, which tells where
            // it ends; another's end is looked for here.
            if (QByteArrayView(answer).sliced(from).startsWith(QByteArrayView("L|;"))) {
                from = list->fillList(answer, from, answer.size(), selectId, notify) + item.size();
                continue;
            }
            qsizetype to = separatorIndex(answer, item, from);
            if (to < 0)
                to = answer.size();
            const QByteArrayView section = QByteArrayView(answer).sliced(from, to - from);
            const qsizetype kindEnd = separatorIndex(section, part);
            const QByteArrayView kind = kindEnd < 0 ? section : section.first(kindEnd);
            if (kind == QByteArrayView("L")) {
                list->fillList(answer, from, to, selectId, notify);
            } else if (kind == QByteArrayView("D")) {
                const QString detailSection = QString::fromUtf8(section.data(), section.size());
                detail->showRecord(detailSection.section(QLatin1String(sep::Part), 1, 1));
            }
            from = to + item.size();
        }
        // The next tab's editor is for the record just saved, even when the
        // list selected another because the filter leaves the saved one out.
        if (std::exchange(openNext, false) && !detail->editNextTab(savedId))
            detail->showFirstTab();
        break;
    }
    case rcFilterLists:
        filterArea->setComboData(text);
        break;
    case rcDelete:
        if (!text.isEmpty()) {
            // The records are all still there: the deletion ran in one transaction.
            mainWindow->showMessageBox(translated("The records could not be deleted."), this, 0);
            break;
        }
        detail->setRecordId(-1);
        detail->clearValues();
        LoadData(-1, false);
        break;
    case rcImport:
        // During the import its request is still held: the list waits for it to go.
        if (importing)
            reloadAfterImport = true;
        else
            LoadData(-1, false);
        break;
    case rcExportCsv:
        saveCsvAnswer(answer);
        break;
    case rcTemplateData:
        templateAnswer(answer);
        break;
    default:
        qCDebug(lcForms) << "formSdi::HandleAnswer unknown code" << code;
    }
}

void formSdi::applyFilter(const QMultiHash<FieldType, QString> &newFilter)
{
    filter = newFilter;
    detail->clearValues();
    LoadData(selectId, false);
}

void formSdi::listRecordChanged(int recordId, bool requestDetail)
{
    selectId = recordId;
    detail->setRecordId(recordId);
    if (recordId == -1) // an empty list: no record's values stay on show
        detail->clearValues();
    else if (requestDetail)
        Q_EMIT RequestData(rcData, detailRequest(true).toUtf8());
}

void formSdi::listRecordDblClicked(int recordId)
{
    Q_EMIT OpenModal(object->id, recordId, detail->firstTabCode(), false, false);
}

void formSdi::openModal(int objId, int recordId, int tabCode, bool autoOpened, bool copy)
{
    // A new record starts on the first tab shown, so its further tabs follow it.
    if (recordId == -1) {
        detail->showFirstInputTab();
        tabCode = detail->firstTabCode();
    }
    Q_EMIT OpenModal(objId, recordId, tabCode, autoOpened, copy);
}

void formSdi::deleteRecord(int recordId)
{
    if (recordId == -1)
        return;
    const QString question = translated("Warning: all references on deleted record from other objects will be lost.")
                         + QLatin1Char('\n') + translated("Delete record?");
    if (!MessageBoxes::askYesNo(mainWindow->translator(), translated("Record deletion"), question, this))
        return;
    Q_EMIT RequestData(rcDelete,
                       (QString::number(object->id) + QLatin1String(sep::Part) + QString::number(recordId)).toUtf8());
}

void formSdi::deleteVisibleRecords(const QString &ids)
{
    if (!MessageBoxes::askYesNo(mainWindow->translator(), translated("Records deletion"),
                                translated("All object records matching filter will be deleted. Continue?"), this))
        return;
    Q_EMIT RequestData(rcDelete, (QString::number(object->id) + QLatin1String(sep::Part) + ids).toUtf8());
}

// --- CSV export and import ----------------------------------------------------

bool formSdi::exportedFields(QList<const omField *> *fields) const
{
    for (const int id : list->visibleFieldIds + list->hiddenFieldIds) {
        const omField *field = object->fieldById(id);
        if (!field)
            return false;
        *fields << field;
    }
    return true;
}

void formSdi::exportToCSV()
{
    QList<const omField *> fields;
    if (!exportedFields(&fields))
        return;
    QStringList names;
    for (const omField *field : qAsConst(fields))
        names << field->name;
    const QStringList columns = QStringList{QString::number(object->id) + QLatin1String(sep::Step) + QLatin1Char('0')}
                                + list->visibleColumnSpecs + list->hiddenColumnSpecs;
    const QString payload = QStringList{QLatin1Char('t') + QString::number(object->id), names.join(QLatin1Char(';')),
                                        columns.join(QLatin1String(sep::Element)), filterSpec(-1), list->sortSpec()}
                                .join(QLatin1String(sep::Part));
    {
        // The rows read, then the file's lines made of them: one count in
        // one overlay, which closes before the save dialog opens.
        WorkProgress work(nullptr, QStringLiteral("Export"), list->total(), 2);
        exporting = true;
        exported.reset();
        Q_EMIT RequestData(rcExportCsv, payload.toUtf8());
        exporting = false;
    }
    if (const std::unique_ptr<csvExportFile> file = std::move(exported))
        file->finish(mainWindow, this, object);
}

void formSdi::saveCsvAnswer(const QByteArray &answer)
{
    QList<const omField *> fields;
    if (!exportedFields(&fields))
        return;
    if (!exporting) {
        csvExportFile::saveAnswer(mainWindow, this, object, fields, answer);
        return;
    }
    exported = std::make_unique<csvExportFile>(mainWindow, fields, mainWindow->settings().exportEncoding);
    exported->build(answer);
}

void formSdi::importFromCSV()
{
    if (modalImport *dialog = modalImport::openChosenFile(this, mainWindow, object))
        connect(dialog, &modalImport::Import, this, &formSdi::importData);
}

void formSdi::importData(int, const QByteArray &request)
{
    // The dialog made the request whole, in UTF-8: it goes on as it is, not
    // copied, decoded or encoded again. A long import shows its work from
    // here, so that the window paints from the click on, through the import
    // and the reload.
    WorkProgress work(nullptr, QStringLiteral("Data import"), importRowCount(request), importPasses);
    importing = true;
    reloadAfterImport = false;
    Q_EMIT RequestData(rcImport, request);
    importing = false;
    if (reloadAfterImport)
        LoadData(-1, false);
}

void formSdi::selectForFilter(int, int, bool)
{
    qCDebug(lcForms) << "formSdi::selectForFilter";
}

// --- Documents from templates ------------------------------------------------

void formSdi::exportToHWE(const QString &templateFile, int objId, int recordId)
{
    // The fill turns the event loop to paint its overlay: a click that gets
    // through meanwhile must not start a second fill over the first one's
    // output (it would put the unfilled template back in its place).
    if (templateFillRunning)
        return;
    const QScopedValueRollback<bool> running(templateFillRunning, true);
    templatePaths.clear();
    templateFields.clear();
    templateRequestPaths.clear();
    exportFieldValues.clear();
    const bool complete = collectTemplateFields(objId);
    if (templateRequestPaths.isEmpty())
        return;
    if (!complete)
        mainWindow->showMessageBox(
            translated("The object has more than %1 template fields; only the first %1 are used.")
                .arg(maxTemplateFields),
            this, 1);
    // The button gave the template's own path; a bare name is looked up in
    // the object's folder. The answer echoes only a name, which nothing reads.
    const QFileInfo info(templateFile);
    exportTemplatePath = info.isAbsolute() ? templateFile : templateInObjectFolder(templateFile);
    const QString payload = TemplateRequest::payload(objId, recordId, info.fileName(), templateFieldList());
    Q_EMIT RequestData(rcTemplateData, payload.toUtf8());
    exportTemplatePath.clear();
}

bool formSdi::collectTemplateFields(int objectId)
{
    const TemplateFieldWalk walk
        = walkTemplateFields(mainWindow->objectById(objectId), [this](int id) { return mainWindow->objectById(id); });
    for (int i = 0; i < walk.fields.size(); ++i) {
        const TemplateField &f = walk.fields.at(i);
        templatePaths.insert(i, f.displayPath);
        templateFields.insert(i, f.field);
        templateRequestPaths.insert(i, f.requestPath);
    }
    return !walk.cut;
}

QList<TemplateField> formSdi::templateFieldList() const
{
    QList<TemplateField> out;
    out.reserve(templatePaths.size());
    for (int i = 0; i < templatePaths.size(); ++i)
        out << TemplateField{templatePaths.value(i), templateRequestPaths.value(i), templateFields.value(i)};
    return out;
}

TemplateContext formSdi::templateContext() const
{
    TemplateContext context;
    context.fields = templateFieldList();
    context.values = exportFieldValues;
    context.constants = *mainWindow->constants();
    context.translator = mainWindow->translator();
    context.dateFormat = dateFormat();
    context.workDir = QDir::currentPath();
    context.exportEncoding = mainWindow->settings().exportEncoding;
    return context;
}

QString formSdi::templateInObjectFolder(const QString &fileName) const
{
    QDir dir = QDir::current();
    if (!dir.cd(object->name))
        return QString();
    for (const QFileInfo &file : dir.entryInfoList(QDir::Files))
        if (file.fileName() == fileName)
            return file.absoluteFilePath();
    return QString();
}

void formSdi::templateAnswer(const QByteArray &answer)
{
    const QString path = exportTemplatePath.isEmpty()
                             ? templateInObjectFolder(QString::fromUtf8(answer).section(QLatin1String(sep::Part), 0, 0))
                             : exportTemplatePath;
    const QMap<int, QString> raw = TemplateRequest::readAnswer(QString::fromUtf8(answer), templatePaths.size());
    if (raw.isEmpty())
        return;
    const QFileInfo info(path);
    const QString suffix = info.suffix();
    const QLocale locale;
    const QString format = dateFormat();
    for (auto it = raw.cbegin(); it != raw.cend(); ++it) {
        // Two fields with one token (a "." inside a name): the first fills.
        const QString token = QLatin1Char('[') + templatePaths.value(it.key()) + QLatin1Char(']');
        if (!exportFieldValues.contains(token))
            exportFieldValues.insert(token,
                                     templateValueFor(it.value(), templateFields.value(it.key()), suffix, locale, format));
    }
    if (path.isEmpty())
        return;
    if (!info.isFile()) {
        // Its button was made before the file went.
        showTemplateUnreadable(path);
        return;
    }
    switch (templateKindOf(suffix)) {
    case TemplateKind::Html:
        fillHtmlTemplate(info.absoluteFilePath(), info.completeBaseName());
        break;
    case TemplateKind::Word:
        fillWordTemplate(info.absoluteFilePath(), suffix);
        break;
    case TemplateKind::Excel:
        fillExcelTemplate(info.absoluteFilePath(), suffix);
        break;
    case TemplateKind::None:
        break;
    }
}

void formSdi::showProgressOverlay()
{
    progress->resize(mainWindow->hostWidget()->size());
    progress->move(0, 0);
    progress->show();
    progress->raise();
}

void formSdi::fillHtmlTemplate(const QString &path, const QString &name)
{
    QString page;
    switch (HtmlPage::write(path, templateContext(), &page)) {
    case HtmlPage::TemplateUnreadable:
        showTemplateUnreadable(path);
        return;
    case HtmlPage::TemplateTooLarge:
        mainWindow->showMessageBox(fileTooLargeText(path, mainWindow->translator()), this, 0);
        return;
    case HtmlPage::PageUnwritable:
        mainWindow->showMessageBox(
            translated("The page cannot be written in the folder %1.")
                .arg(shownPath(QFileInfo(path).absolutePath())),
            this, 0);
        return;
    case HtmlPage::Written:
        break;
    }
    if (mainWindow->settings().htmlViewer) {
        auto *viewer = new formHtmlView(this, mainWindow, name, page);
        connect(viewer, &QDialog::finished, viewer, &QObject::deleteLater);
        viewer->show();
        viewer->raise();
        viewer->activateWindow();
    } else {
        HtmlPageLedger::leaveForNextStart(page);
        UrlOpener::openFile(page, mainWindow->handOverFailed());
    }
}

void formSdi::showTemplateUnreadable(const QString &path)
{
    mainWindow->showMessageBox(translated("The template %1 cannot be read.").arg(shownPath(path)), this,
                               0);
}

void formSdi::fillWordTemplate(const QString &path, const QString &suffix)
{
    WordFillJob job;
    job.templatePath = path;
    job.suffix = suffix;
    job.objectName = object->name;
    job.mainKey = mainFieldKey(object, [this](int id) { return mainWindow->objectById(id); });
    job.context = templateContext();
    DocxWord word;
    word.setVersion(mainWindow->wordVersion());
    OverlayProgress overlay(progress, [this] { showProgressOverlay(); });
    WordFiller(word, &overlay, mainWindow->errorBox()).fill(job);
}

void formSdi::fillExcelTemplate(const QString &path, const QString &suffix)
{
    const TemplateContext context = templateContext();
    XlsxExcelBackend excel;
    OverlayProgress overlay(progress, [this] { showProgressOverlay(); });
    ExcelFiller filler(excel, context, &overlay);
    filler.message = mainWindow->errorBox();
    filler.fill(path, suffix, object, [this](int id) { return mainWindow->objectById(id); });
}

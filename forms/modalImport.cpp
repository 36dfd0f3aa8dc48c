#include "modalImport.h"
#include "FileDialogSeam.h"
#include "MessageSeam.h"
#include "Translator.h"
#include "WindowHost.h"
#include "WorkProgress.h"
#include "PackageLimits.h"
#include "csvImportLimits.h"
#include "csvImportReader.h"
#include "csvImportRows.h"
#include "csvPreviewModel.h"
#include "omObject.h"
#include "ui_modalImport.h"

#include <QFile>
#include <QFileInfo>
#include <QHeaderView>
#include <QMovie>
#include <QScrollBar>
#include <QSet>
#include <QTextCodec>

modalImport::modalImport(QWidget *parent, WindowHost *mainWindow, omObject *object)
    : QDialog(parent), ui(new Ui_modalImport), mainWindow(mainWindow), object(object),
      reader(std::make_unique<csvImportReader>(object, mainWindow ? mainWindow->translator() : nullptr, mainWindow)),
      preview(new csvPreviewModel(this))
{
    ui->setupUi(this);
    setWindowFlags(Qt::Drawer);
    setAttribute(Qt::WA_DeleteOnClose);
    ui->tablePreview->setModel(preview);
    ui->tablePreview->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    ui->label_Progress->setMovie(new QMovie(QStringLiteral(":gif/img/progress.gif"), QByteArray(), this));
    ui->label_Progress->hide();
    ui->label_LeftOut->hide();
    ui->label_NoField->hide();

    const Translator *translator = mainWindow ? mainWindow->translator() : nullptr;
    auto tr = [translator](const QString &text) { return translate(translator, text); };
    setWindowTitle(tr(windowTitle()));
    for (QLabel *label : {ui->label_FileEncoding, ui->label_MakeSure, ui->label_ReplaceDupl})
        label->setText(tr(label->text()));
    for (QAbstractButton *button : std::initializer_list<QAbstractButton *>{ui->rbReplace_Skip, ui->rbReplace_Yes})
        button->setText(tr(button->text()));
    for (QAbstractButton *button : std::initializer_list<QAbstractButton *>{ui->ctrl_Ok, ui->ctrl_Cancel})
        button->setText(withMnemonic(translator, button->text()));
}

modalImport::~modalImport()
{
    // The view, deleted after the reader, must not read it on its way out.
    preview->setReader(nullptr);
    delete ui;
}

QStringList modalImport::encodingNames()
{
    // The registry lists every alias of a codec, some of them twice: the
    // user chooses among codecs, each by its own name.
    QSet<QString> names;
    for (const QByteArray &alias : QTextCodec::availableCodecs()) {
        if (const QTextCodec *codec = QTextCodec::codecForName(alias))
            names.insert(QString::fromLatin1(codec->name()));
    }
    QStringList sorted(names.begin(), names.end());
    std::sort(sorted.begin(), sorted.end());
    const QString utf8 = QString::fromLatin1(QTextCodec::codecForName("UTF-8")->name());
    sorted.removeAll(utf8);
    sorted.prepend(utf8);
    return sorted;
}

bool modalImport::readChosenFile(const QString &path, WindowHost *mainWindow, QWidget *parent, QByteArray *content)
{
    const Translator *translator = mainWindow->translator();
    auto tr = [translator](const QString &text) { return translate(translator, text); };
    const QString unable = tr(QStringLiteral("Unable to open file")) + QLatin1Char(' ') + path.toHtmlEscaped();
    const QFileInfo info(path);
    if (!info.exists()) {
        // A file that is gone ends the import; a link that leads nowhere
        // looks like a file the user can choose, and is told.
        if (info.isSymLink())
            mainWindow->showMessageBox(
                unable + QLatin1String("<br/>") + tr(QStringLiteral("The link leads to no file.")), parent, 0);
        return false;
    }
    // A pipe or a device would block the window for good, or never end.
    QFile file;
    if (!PackageLimits::openRegular(file, path)) {
        const QString why = info.isFile() ? QString()
                                          : QLatin1String("<br/>")
                                                + tr(QStringLiteral("Only a regular file can be imported, not a pipe, "
                                                                    "a device or a folder."));
        mainWindow->showMessageBox(unable + why, parent, 0);
        return false;
    }
    // Refused by the size it claims before anything is read.
    switch (PackageLimits::readOpened(file, csvImportLimits::current().fileBytes, content)) {
    case PackageLimits::Read_Ok:
        return true;
    case PackageLimits::Read_TooLarge:
        mainWindow->showMessageBox(csvImportLimits::fileRefusal(path, translator), parent, 0);
        return false;
    case PackageLimits::Read_Unreadable:
        break;
    }
    mainWindow->showMessageBox(unable, parent, 0);
    return false;
}

modalImport *modalImport::openChosenFile(QWidget *parent, WindowHost *mainWindow, omObject *object)
{
    const Translator *translator = mainWindow->translator();
    auto tr = [translator](const QString &text) { return translate(translator, text); };
    const QString path = FileDialogSeam::getOpenFileName(parent, tr(QStringLiteral("Choose CSV file")),
                                                         mainWindow->currentDir(), QStringLiteral("CSV (*.csv)"));
    if (path.isEmpty())
        return nullptr;
    mainWindow->setCurrentDir(QFileInfo(path).absolutePath());
    QByteArray content;
    if (!readChosenFile(path, mainWindow, parent, &content))
        return nullptr;
    const qsizetype lineFeed = content.indexOf('\n');
    const QByteArray firstLine = (lineFeed < 0 ? content : content.left(lineFeed)).trimmed();

    auto *dialog = new modalImport(parent, mainWindow, object);
    dialog->show();
    dialog->setData(firstLine, content);
    dialog->raise();
    dialog->activateWindow();
    return dialog;
}

void modalImport::setData(const QByteArray &, const QByteArray &content)
{
    rawData = content;
    encoding = QTextCodec::codecForName("UTF-8")->name();
    ui->boxEncoding->addItems(encodingNames());
    decode();
    connect(ui->boxEncoding, &QComboBox::currentIndexChanged, this, &modalImport::encodingChanged);
    connect(ui->ctrl_Ok, &QPushButton::clicked, this, &modalImport::importClicked);
    connect(ui->ctrl_Cancel, &QPushButton::clicked, this, &modalImport::reject);
}

void modalImport::decode()
{
    QTextCodec *codec = QTextCodec::codecForName(encoding);
    if (!codec) {
        preview->hideCells();
        ui->ctrl_Ok->setEnabled(false);
        ui->label_LeftOut->hide(); // it told of a reading no longer shown
        ui->label_NoField->hide();
        return;
    }
    // The last reading goes before the next is made: a file of a million
    // rows is never held in two readings at once.
    preview->setReader(nullptr);
    reader->release();
    decodedText.clear();
    // A line or a cell past its bound is refused on the bytes, before
    // anything is decoded or split.
    if (const QString past = csvImportLimits::refusal(codec, rawData, mainWindow ? mainWindow->translator() : nullptr);
        !past.isEmpty()) {
        ui->ctrl_Ok->setEnabled(false);
        ui->label_LeftOut->hide();
        ui->label_NoField->hide();
        mainWindow->showMessageBox(past, this, 0);
        return;
    }
    // The decoder drops a byte-order mark at the start.
    int undecodedLine = 0;
    decodedText = csvImportReader::readableText(codec, rawData, &undecodedLine);
    reader->setUndecodedLine(undecodedLine);
    parseCsv();
}

void modalImport::encodingChanged()
{
    encoding = ui->boxEncoding->currentText().toUtf8();
    decode();
}

QString modalImport::translated(const QString &key) const
{
    const Translator *translator = mainWindow ? mainWindow->translator() : nullptr;
    return translate(translator, key);
}

void modalImport::setBusy(bool on)
{
    QMovie *movie = ui->label_Progress->movie();
    if (on) {
        ui->label_Progress->show();
        if (movie)
            movie->state() == QMovie::Paused ? movie->setPaused(false) : movie->start();
    } else {
        if (movie)
            movie->stop();
        ui->label_Progress->hide();
    ui->label_LeftOut->hide();
    }
}

void modalImport::parseCsv()
{
    setBusy(true);
    ui->tablePreview->setUpdatesEnabled(false);
    preview->setReader(nullptr); // the view lets go of the old reading first
    reader->read(decodedText);
    preview->setReader(reader.get());
    ui->tablePreview->setUpdatesEnabled(true);
    setBusy(false);
    ui->ctrl_Ok->setEnabled(reader->hasImportedColumns() && reader->error().isEmpty());
    // Blank rows are told beside the preview, not in a box: nothing of them is lost.
    ui->label_LeftOut->setVisible(reader->blankRows() > 0);
    ui->label_LeftOut->setText(translated(QStringLiteral("Blank rows left out: %1")).arg(reader->blankRows()));
    // A header of no field is told beside the preview, not in a box: while
    // the user tries encodings in turn, each reading says it anew.
    const QString noField = reader->error().isEmpty() ? reader->noFieldReport() : QString();
    ui->label_NoField->setText(noField);
    ui->label_NoField->setVisible(!noField.isEmpty());
    if (!reader->error().isEmpty()) {
        ui->tablePreview->scrollToBottom();
        mainWindow->showMessageBox(reader->error(), this, 0);
    }
}

void modalImport::importClicked()
{
    QByteArray request;
    {
        // Making the import text is the import's first work: it shows from here.
        WorkProgress work(nullptr, QStringLiteral("Data import"), reader->rowCount(), importPasses);
        request = reader->importText(ui->rbReplace_Yes->isChecked(), work, importRequestPrefix(object->id));
    }
    // Cells that did not convert, and columns that go nowhere, are told
    // before anything is stored; going back leaves the dialog as it was.
    const QString unread = reader->unreadReport();
    if (!unread.isEmpty()) {
        MessageSeam::Box box;
        box.kind = MessageSeam::Warning;
        box.title = translated(QStringLiteral("Data import"));
        // Rich text though it holds no tag: a name's "&amp;" shows as "&".
        box.text = QLatin1String("<qt>") + unread + QLatin1String("</qt>");
        box.parent = this;
        box.buttons = QStringList{translated(QStringLiteral("Import anyway")), translated(QStringLiteral("Go back"))};
        box.defaultButton = 1;
        box.escapeButton = 1;
        if (MessageSeam::show(box) != 0)
            return;
    }
    // The dialog stays up through the import with the rows it shows; the
    // file's bytes and text are no longer needed and go before the import
    // needs its own memory.
    QTableView *table = ui->tablePreview;
    const int height = table->viewport()->height();
    const int first = qMax(0, table->rowAt(0));
    int last = height > 0 ? table->rowAt(height - 1) : -1;
    if (last < 0 && height > 0)
        last = preview->rowCount() - 1; // the rows end above the bottom
    preview->keepShown(first, last);
    reader->release();
    rawData.clear();
    decodedText.clear();
    Q_EMIT Import(object->id, request);
    accept();
}

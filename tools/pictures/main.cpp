// Writes the README's pictures: builds a sample database in a temporary
// folder, starts the real main window on it and saves its main screens as
// PNG files into the folder given (docs/ by default), then fills an HTML and
// a Word template through a record's buttons and pictures the results: the
// page in the program's viewer, the document as LibreOffice prints it.
//
//   QT_QPA_PLATFORM=offscreen vesk_pictures [folder]

#include "MainWindow.h"
#include "MessageSeam.h"
#include "MorloStyle.h"
#include "PromoCache.h"
#include "UrlOpener.h"
#include "areaDetail.h"
#include "areaList.h"
#include "documentPictures.h"
#include "formHtmlView.h"
#include "formSdi.h"
#include "sampleDatabase.h"
#include "sdiObjects.h"

#include <QApplication>
#include <QDate>
#include <QDir>
#include <QFileInfo>
#include <QListWidget>
#include <QPainter>
#include <QSettings>
#include <QTableView>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>
#include <cstdio>
#include <functional>

namespace {

const QSize windowSize(980, 640);

QDir outDir;
QStringList failures;
QStringList handedOver; // what the program gave the desktop to open

void fail(const QString &what)
{
    failures << what;
    std::fprintf(stderr, "vesk_pictures: %s\n", qPrintable(what));
}

void save(const QImage &image, const QString &name)
{
    const QString path = outDir.filePath(name);
    if (!image.save(path, "PNG"))
        fail(QStringLiteral("cannot write %1").arg(path));
    else
        std::printf("%s %dx%d\n", qPrintable(path), image.width(), image.height());
}

void save(QWidget *widget, const QString &name)
{
    QApplication::processEvents();
    save(widget->grab().toImage(), name);
}

// The offscreen platform draws no window frames: a dialog gets a plain
// title bar and border, so that it reads as the window it is.
QImage framed(QWidget *dialog)
{
    QApplication::processEvents();
    const QImage inside = dialog->grab().toImage();
    const int bar = QFontMetrics(dialog->font()).height() + 10;
    QImage out(inside.width() + 2, inside.height() + bar + 1, QImage::Format_RGB32);
    QPainter p(&out);
    QLinearGradient ground(0, 0, 0, bar);
    ground.setColorAt(0, QColor(0xf4, 0xf4, 0xf4));
    ground.setColorAt(1, QColor(0xd6, 0xd6, 0xd6));
    p.fillRect(out.rect(), QColor(0x9a, 0x9a, 0x9a));
    p.fillRect(QRect(1, 1, out.width() - 2, bar - 1), ground);
    p.setPen(QColor(0x33, 0x33, 0x33));
    p.setFont(dialog->font());
    p.drawText(QRect(8, 1, out.width() - 16, bar - 1), Qt::AlignCenter, dialog->windowTitle());
    p.drawImage(1, bar, inside);
    return out;
}

// Runs open, which runs a dialog modally, and saves the dialog once it is up.
// prepare may set the dialog up before it is pictured.
void saveModal(const std::function<void()> &open, const QString &name, const QSize &size = QSize(),
               const std::function<void(QWidget *)> &prepare = {})
{
    bool seen = false;
    QTimer::singleShot(0, [&] {
        QWidget *modal = QApplication::activeModalWidget();
        if (!modal)
            return;
        seen = true;
        if (size.isValid())
            modal->resize(size);
        if (prepare)
            prepare(modal);
        save(framed(modal), name);
        modal->close();
    });
    open();
    if (!seen)
        fail(QStringLiteral("no dialog for %1").arg(name));
}

// A closed port of this machine: the promo page's site, so that nothing is
// fetched from anywhere.
quint16 closedPort()
{
    QTcpServer probe;
    quint16 port = 1;
    if (probe.listen(QHostAddress::LocalHost, 0))
        port = probe.serverPort();
    probe.close();
    return port;
}

void pinSettings()
{
    QSettings ini(QStringLiteral("Vesk.ini"), QSettings::IniFormat);
    ini.beginGroup(QStringLiteral("Design"));
    ini.setValue(QStringLiteral("Language"), QStringLiteral("English"));
    ini.setValue(QStringLiteral("FontFamily"), QStringLiteral("DejaVu Sans"));
    ini.setValue(QStringLiteral("FontSize"), 9);
    ini.setValue(QStringLiteral("ToolIconSize"), 32);
    ini.endGroup();
}

// The offscreen platform's complaints and the program's debug lines say
// nothing about the pictures.
void quietMessages(QtMsgType type, const QMessageLogContext &, const QString &text)
{
    if (type == QtDebugMsg || type == QtInfoMsg || text.contains(QLatin1String("propagateSizeHints"))
        || text.contains(QLatin1String("XDG_RUNTIME_DIR")) || text.contains(QLatin1String("does not support raise()")))
        return;
    std::fprintf(stderr, "%s\n", qPrintable(text));
}

QToolButton *templateButton(formSdi *form, const QString &name)
{
    for (QToolButton *b : form->detail->findChildren<QToolButton *>())
        if (b->objectName().startsWith(QLatin1String("tool_")) && b->text() == name)
            return b;
    return nullptr;
}

// The shipped order with cents in its amount: both documents fill from it.
constexpr int documentOrderNumber = 118;

void takeDocumentPictures(formSdi *form)
{
    QTableView *table = form->list->table();
    bool found = false;
    for (int row = 0; row < table->model()->rowCount() && !found; ++row)
        if (table->model()->index(row, 0).data().toString() == QString::number(documentOrderNumber)) {
            table->selectRow(row);
            found = true;
        }
    if (!found)
        return fail(QStringLiteral("no order %1 in the list").arg(documentOrderNumber));
    QApplication::processEvents();

    // The invoice: its button opens the page in the program's viewer.
    QToolButton *invoice = templateButton(form, QFileInfo(QLatin1String(documentPictures::htmlTemplate)).completeBaseName());
    if (!invoice)
        return fail(QStringLiteral("no button for the HTML template"));
    invoice->click();
    formHtmlView *viewer = nullptr;
    for (QWidget *top : QApplication::topLevelWidgets())
        if (auto *v = qobject_cast<formHtmlView *>(top); v && v->isVisible())
            viewer = v;
    if (!viewer)
        return fail(QStringLiteral("no viewer for the HTML page"));
    viewer->resize(640, 420);
    save(framed(viewer), QStringLiteral("invoice.png"));
    viewer->close();

    // The delivery note: its button hands the filled copy to the desktop.
    QToolButton *note = templateButton(form, QFileInfo(QLatin1String(documentPictures::wordTemplate)).completeBaseName());
    if (!note)
        return fail(QStringLiteral("no button for the Word template"));
    handedOver.clear();
    note->click();
    if (handedOver.size() != 1 || !handedOver.first().endsWith(QLatin1String(".docx")))
        return fail(QStringLiteral("no filled Word document: %1").arg(handedOver.join(QLatin1String(", "))));
    QString error;
    const QImage page = documentPictures::renderWordDocument(handedOver.first(), QDir::current().filePath(QStringLiteral("render")), &error);
    if (page.isNull())
        return fail(error);
    save(page, QStringLiteral("delivery-note.png"));
}

void takePictures(MainWindow *w)
{
    using namespace sampleDatabase;
    auto *orders = w->findChild<QToolButton *>(QStringLiteral("tool_%1").arg(orderId));
    if (!orders)
        return fail(QStringLiteral("no button for the orders"));

    // The browse form of the orders with a shipped one shown.
    orders->click();
    formSdi *form = w->browseForm(orderId);
    if (!form)
        return fail(QStringLiteral("no browse form"));
    form->list->table()->selectRow(11);
    save(w, QStringLiteral("browse.png"));

    // The clients, with their CSV buttons and a company shown.
    if (auto *clients = w->findChild<QToolButton *>(QStringLiteral("tool_%1").arg(clientId))) {
        clients->click();
        if (formSdi *list = w->browseForm(clientId)) {
            list->list->table()->selectRow(2);
            save(w, QStringLiteral("clients.png"));
        }
        orders->click();
    }

    // The record editor on that record, first tab, then the second.
    const int recordId = form->selectId;
    for (int tab : {0, 1})
        saveModal([&] { QMetaObject::invokeMethod(w, "openModal", Q_ARG(int, orderId), Q_ARG(int, recordId),
                                                  Q_ARG(int, tab), Q_ARG(bool, false), Q_ARG(bool, false)); },
                  tab == 0 ? QStringLiteral("editor.png") : QStringLiteral("editor-delivery.png"));

    // The structure page with "Order" selected, then its object dialog.
    QMetaObject::invokeMethod(w, "openStruct");
    sdiObjects *page = w->structurePage();
    auto *objectList = page->findChild<QListWidget *>(QStringLiteral("listObj"));
    auto *fieldList = page->findChild<QListWidget *>(QStringLiteral("listFields"));
    if (!objectList || !fieldList)
        return fail(QStringLiteral("no object list on the structure page"));
    for (int i = 0; i < objectList->count(); ++i)
        if (objectList->item(i)->data(Qt::UserRole).toInt() == orderId)
            objectList->setCurrentRow(i);
    const QList<QListWidgetItem *> client = fieldList->findItems(QStringLiteral("Client"), Qt::MatchStartsWith);
    if (!client.isEmpty())
        fieldList->setCurrentItem(client.first());
    save(w, QStringLiteral("structure.png"));
    saveModal([&] { QMetaObject::invokeMethod(page, "editObject"); }, QStringLiteral("object.png"));

    QMetaObject::invokeMethod(w, "openConst");
    save(w, QStringLiteral("constants.png"));

    saveModal([&] { QMetaObject::invokeMethod(w, "openSettings"); }, QStringLiteral("options.png"));

    orders->click();
    if (formSdi *again = w->browseForm(orderId))
        takeDocumentPictures(again);
    else
        fail(QStringLiteral("no browse form for the documents"));
}

}

int main(int argc, char *argv[])
{
    qInstallMessageHandler(quietMessages);
    QApplication app(argc, argv);
    QApplication::setStyle(new MorloStyle);
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));

    outDir = QDir(argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("docs"));
    if (!outDir.mkpath(QStringLiteral(".")))
        return std::fprintf(stderr, "vesk_pictures: cannot make %s\n", qPrintable(outDir.path())), 1;
    outDir.makeAbsolute();

    // The program keeps its files in the folder it starts in, and the promo
    // cache in the user's settings store: both go into a temporary folder.
    QTemporaryDir temp;
    if (!temp.isValid() || !QDir::setCurrent(temp.path()))
        return std::fprintf(stderr, "vesk_pictures: no temporary folder\n"), 1;
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, temp.filePath(QStringLiteral("user")));
    qputenv("VESK_SITE_URL", QStringLiteral("http://127.0.0.1:%1").arg(closedPort()).toUtf8());
    PromoCache::store(QDate::currentDate().addDays(3), QStringLiteral("<p>News</p>"));
    pinSettings();

    // Nothing reaches the desktop; what it would be given is noted.
    UrlOpener::setHandler([](const QUrl &url) {
        handedOver << url.toLocalFile();
        return true;
    });

    // The templates lie in the order object's folder before its browse form
    // is first shown, so their buttons stand beside every order.
    QString error;
    if (!documentPictures::writeTemplates(QDir::current().filePath(QStringLiteral("Order")),
                                          QDir::current().filePath(QStringLiteral(".img")), &error))
        fail(error);

    // A box would wait for a click nobody gives: say it and go on.
    MessageSeam::setHandler([](const MessageSeam::Box &box) {
        fail(QStringLiteral("message box: %1 %2").arg(box.title, box.text));
        return box.defaultButton;
    });

    {
        MainWindow window;
        window.resize(windowSize);
        window.show();
        if (!sampleDatabase::build(&window))
            fail(QStringLiteral("the sample database is incomplete"));
        else
            takePictures(&window);
    }
    UrlOpener::setHandler({});
    QDir::setCurrent(QDir::tempPath());
    return failures.isEmpty() ? 0 : 1;
}

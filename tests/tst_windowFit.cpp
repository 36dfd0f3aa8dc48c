#include "FileDialogSeam.h"
#include "MainWindow.h"
#include "MessageBoxes.h"
#include "MorloStyle.h"
#include "ScreenKeeper.h"
#include "Settings.h"
#include "TestEnv.h"
#include "areaFilter.h"
#include "areaList.h"
#include "csvObjects.h"
#include "formSdi.h"
#include "modalImport.h"
#include "quietMainWindow.h"
#include "windowManager.h"

#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QScrollBar>
#include <QSettings>
#include <QSqlQuery>
#include <QTableView>
#include <QTextDocument>
#include <QTimer>
#include <QToolButton>
#include <QWindow>

// Windows that open with no stored size, at a large font on a full HD
// screen: they take the size their content asks for, within the screen.
class tst_windowFit : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void browseFormShowsAllRows_data();
    void browseFormShowsAllRows();
    void storedGeometryKept();
    void dialogsWithinScreen_data();
    void dialogsWithinScreen();
    void importBoxWithinScreen();
    void mainWindowWithinScreen_data();
    void mainWindowWithinScreen();
    void lockBoxFits();

private:
    void startWindow(int fontSize, const QString &language = QStringLiteral("English"));
    void addClients(int records, const QString &ratio, bool russian);
    formSdi *visitPersons();
    formSdi *visit(int objectId);

    QuietPromo promo;
    std::unique_ptr<MainWindow> w;
};

namespace {

QRect availableArea()
{
    return QGuiApplication::primaryScreen()->availableGeometry();
}

// The screen's pixels per pixel of the program (QT_SCALE_FACTOR).
int scale()
{
    return qEnvironmentVariableIsSet("QT_SCALE_FACTOR") ? qEnvironmentVariableIntValue("QT_SCALE_FACTOR") : 1;
}

// A window with its frame, as far as the platform knows it (offscreen: none).
bool withinScreen(const QWidget *window)
{
    return availableArea().contains(window->frameGeometry());
}

// Under a window manager (VESK_WINDOW_MANAGER set) the frame comes a while
// after the window shows, and the window is placed again then: waits for it
// (on a busy machine the window manager may take seconds).
bool framed(const QWidget *window)
{
    if (!qEnvironmentVariableIsSet("VESK_WINDOW_MANAGER"))
        return true;
    return QTest::qWaitFor([window] {
        if (!window->windowHandle())
            return false;
        // While the window manager puts its frame around the window, the
        // margins read back may be negative for a moment.
        const QMargins frame = window->windowHandle()->frameMargins();
        return !frame.isNull() && frame.left() >= 0 && frame.top() >= 0 && frame.right() >= 0 && frame.bottom() >= 0
               && availableArea().contains(window->frameGeometry());
    }, 20000);
}

QString shownRect(const QRect &r)
{
    return QStringLiteral("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

void savePicture(QWidget *widget, const QString &name)
{
    const QString target = qEnvironmentVariable("VESK_PICTURES_DIR");
    if (!target.isEmpty())
        QVERIFY(widget->grab().save(QStringLiteral("%1/%2-x%3.png").arg(target, name).arg(scale())));
}

}

void tst_windowFit::init()
{
    enterCaseFolder();
    TestEnv::clearBoxes();
    QVERIFY(QuietPromo::freshCache());
    QCOMPARE(availableArea().size(), QSize(1920, 1080) / scale());
}

void tst_windowFit::cleanup()
{
    w.reset();
    qApp->setStyleSheet(QString());
    QDir::setCurrent(QStringLiteral(".."));
}

void tst_windowFit::startWindow(int fontSize, const QString &language)
{
    {
        QSettings ini(Settings::fileName(), QSettings::IniFormat);
        // 0: the font the desktop gives.
        if (fontSize)
            ini.setValue(QStringLiteral("Design/FontSize"), fontSize);
        ini.setValue(QStringLiteral("Design/Language"), language);
    }
    w = std::make_unique<MainWindow>();
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w.get()));
    QVERIFY(framed(w.get()));
    w->structurePage()->saveObj(csvObjects::town());
    w->structurePage()->saveObj(csvObjects::person());
    QSqlQuery q(*w->database());
    QVERIFY(q.exec("INSERT INTO t2 (f0, f1) VALUES (1, 'Oslo')"));
    for (const char *name : {"Ann", "Bob", "Eve", "Kim", "Zed"})
        QVERIFY(q.exec(QStringLiteral("INSERT INTO t1 (f1, f2, f3, f4, f5) VALUES ('%1', 1234.5, 2460000, 2, 1)")
                           .arg(QLatin1String(name))));
}

// Clients (object 3): a name, an amount, the date since when, a status of
// long variants and the firm, a link to a town; in English or Russian.
void tst_windowFit::addClients(int records, const QString &ratio, bool russian)
{
    const auto text = [russian](const char *english, const char *ru) {
        return QString::fromUtf8(russian ? ru : english);
    };
    omObject o(3, text("Clients", "Клиенты"), 6);
    o.detailTabs.insert(0, text("Detail", "Подробно"));
    o.listDetailRatio = ratio;
    o.fields << omFieldPtr(createField(ftString, 1, text("Name", "Имя"), true, 0));
    auto *amount = static_cast<omNumberField *>(createField(ftNumber, 2, text("Amount", "Сумма"), true, 0));
    amount->decimals = 2;
    o.fields << omFieldPtr(amount);
    o.fields << omFieldPtr(createField(ftDate, 3, text("Client since", "С"), true, 0));
    auto *status = static_cast<omRadioField *>(createField(ftSwitch, 4, text("Status", "Статус"), true, 0));
    status->variants = QStringList{text("New", "Новый"), text("Regular customer", "Постоянный клиент")};
    o.fields << omFieldPtr(status);
    auto *firm = static_cast<omObjLinkField *>(createField(ftObject, 5, text("Firm", "Фирма"), true, 0));
    firm->sourceObjectId = 2;
    o.fields << omFieldPtr(firm);
    w->structurePage()->saveObj(o);
    QSqlQuery q(*w->database());
    for (int i = 0; i < records; ++i)
        QVERIFY(q.exec(QStringLiteral("INSERT INTO t3 (f1, f2, f3, f4, f5) VALUES ('%1 %2', 123456.78, %3, 1, 1)")
                           .arg(text("Client", "Клиент Петров"))
                           .arg(i + 1)
                           .arg(QDate(2024, 12, 18).toJulianDay())));
}

formSdi *tst_windowFit::visit(int objectId)
{
    QTest::mouseClick(w->findChild<QToolButton *>(QStringLiteral("tool_%1").arg(objectId)), Qt::LeftButton);
    formSdi *form = w->browseForm(objectId);
    return form && form->isVisible() ? form : nullptr;
}

formSdi *tst_windowFit::visitPersons()
{
    return visit(1);
}

void tst_windowFit::browseFormShowsAllRows_data()
{
    QTest::addColumn<int>("fontSize");
    QTest::addColumn<QString>("language");
    QTest::addColumn<int>("clients"); // 0: the five persons
    QTest::addColumn<QString>("ratio");
    QTest::newRow("18 pt") << 18 << "English" << 0 << "";
    QTest::newRow("10 pt") << 10 << "English" << 0 << "";
    QTest::newRow("14 clients, the desktop's font") << 0 << "English" << 14 << "1:1";
    QTest::newRow("5 clients, Russian, 18 pt, 1:2") << 18 << "Russian" << 5 << "1:2";
    QTest::newRow("5 clients, Russian, 18 pt, 3:1") << 18 << "Russian" << 5 << "3:1";
}

// The first opening of a browse form shows every row of a small object
// and every column whole, without scroll bars, where the screen has room;
// the window stays within the screen in any case.
void tst_windowFit::browseFormShowsAllRows()
{
    QFETCH(int, fontSize);
    QFETCH(QString, language);
    QFETCH(int, clients);
    QFETCH(QString, ratio);
    startWindow(fontSize, language);
    if (clients)
        addClients(clients, ratio, language == "Russian");
    formSdi *form = clients ? visit(3) : visitPersons();
    QVERIFY(form);
    QTableView *table = form->list->table();
    QCOMPARE(table->model()->rowCount(), clients ? clients : 5);
    QCoreApplication::processEvents();
    savePicture(w.get(), QStringLiteral("browse-form-%1").arg(QTest::currentDataTag()).replace(QLatin1Char(' '), QLatin1Char('-')));
    const QString size = QStringLiteral("%1x%2").arg(w->width()).arg(w->height());
    // A window manager tells the frame of the new size a while later.
    framed(w.get());
    QVERIFY2(withinScreen(w.get()), qPrintable(shownRect(w->frameGeometry())));
    // The filter's last line is inside the window.
    if (form->filterArea->isVisible()) {
        const QRect filter(form->filterArea->mapTo(w.get(), QPoint(0, 0)), form->filterArea->size());
        QVERIFY2(w->rect().contains(filter), qPrintable(shownRect(filter) + " in " + size));
    }
    if (scale() > 1)
        return; // no room for it all: a small screen scrolls

    QVERIFY2(!table->verticalScrollBar()->isVisible(), qPrintable(size));
    QVERIFY2(!table->horizontalScrollBar()->isVisible(), qPrintable(size));
    QCOMPARE(form->list->lackingSize(), QSize(0, 0));
    const QRect last = table->visualRect(table->model()->index(table->model()->rowCount() - 1, 0));
    QVERIFY(last.bottom() < table->viewport()->height());
    QHeaderView *header = table->horizontalHeader();
    QVERIFY(header->length() <= table->viewport()->width());
    for (int c = 0; c < header->count(); ++c) {
        const QString title = table->model()->headerData(c, Qt::Horizontal).toString();
        QVERIFY2(header->sectionSize(c) >= header->fontMetrics().horizontalAdvance(title), qPrintable(title));
        for (int r = 0; r < table->model()->rowCount(); ++r) {
            const QModelIndex cell = table->model()->index(r, c);
            QVERIFY2(header->sectionSize(c) >= table->sizeHintForIndex(cell).width(),
                     qPrintable(cell.data().toString()));
        }
    }
}

// A window the user sized keeps that size.
void tst_windowFit::storedGeometryKept()
{
    startWindow(10);
    w->resize(800, 500);
    w->close();
    w.reset();
    {
        QSettings ini(Settings::fileName(), QSettings::IniFormat);
        QVERIFY(ini.contains(QStringLiteral("MW/Geometry")));
    }
    w = std::make_unique<MainWindow>();
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w.get()));
    const QSize restored = w->size();
    QVERIFY(visitPersons());
    QCoreApplication::processEvents();
    QCOMPARE(w->size(), restored.expandedTo(w->minimumSizeHint()));
}

void tst_windowFit::dialogsWithinScreen_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<QString>("dialog");
    QTest::addColumn<int>("fontSize");
    for (int size : {18, 0}) {
        QTest::addRow("settings, %d pt", size) << "actionSettings" << "modalOptions" << size;
        QTest::addRow("object dialog, %d pt", size) << "object" << "modalObjList" << size;
        QTest::addRow("object dialog with a link's properties, %d pt", size) << "edit link" << "modalObjList" << size;
        QTest::addRow("record editor, %d pt", size) << "record" << "formModal_1_0" << size;
        QTest::addRow("record editor of 40 fields, %d pt", size) << "record of many" << "formModal_4_0" << size;
    }
}

// At 18 pt a dialog with no stored size opens as large as its content asks,
// and wholly on the screen.
void tst_windowFit::dialogsWithinScreen()
{
    QFETCH(QString, action);
    QFETCH(QString, dialog);
    QFETCH(int, fontSize);
    startWindow(fontSize);
    bool ran = false;
    QStringList hidden;
    QString firstFocus, mainOut;
    QSize hint, shown;
    QRect frame;
    std::function<void()> look;
    look = [&] {
        QWidget *modal = QApplication::activeModalWidget();
        if (!modal) {
            QTimer::singleShot(10, look);
            return;
        }
        // Closed in any case: a dialog left open would hold the suite.
        const bool hasFrame = framed(modal);
        // The fit runs once the event loop turns, and the dialog lays itself
        // out again as it becomes active and the keyboard goes in (at once on
        // an idle machine, a while later on a busy one): the size it settles
        // at is what counts, and the keyboard where it starts then.
        (void)QTest::qWaitFor([modal] {
            const QSize room = ScreenKeeper::room(modal);
            const QSize hint = modal->sizeHint();
            return QApplication::activeWindow() == modal && modal->width() >= qMin(hint.width(), room.width())
                   && modal->height() >= qMin(hint.height(), room.height());
        }, 10000);
        ran = true;
        hint = modal->sizeHint();
        shown = modal->size();
        // Save and Cancel in sight, and the keyboard where it starts.
        for (auto *button : modal->findChildren<QPushButton *>(QRegularExpression(QStringLiteral("^ctrl_(Save|Cancel)$")))) {
            const QRect place(button->mapTo(modal, QPoint(0, 0)), button->size());
            if (!modal->rect().contains(place) || button->visibleRegion().boundingRect() != button->rect())
                hidden << button->objectName();
        }
        if (auto *focused = QApplication::focusWidget())
            firstFocus = focused->objectName();
        frame = modal->frameGeometry();
        const QString target = qEnvironmentVariable("VESK_PICTURES_DIR");
        if (!target.isEmpty())
            modal->grab().save(QStringLiteral("%1/fit-%2-%3.png").arg(target, QString::fromLatin1(QTest::currentDataTag())).arg(scale()));
        static_cast<QDialog *>(modal)->reject();
        QVERIFY(hasFrame);
        QCOMPARE(modal->objectName(), dialog);
    };
    QTimer::singleShot(0, look);
    if (action == "object") {
        w->findChild<QAction *>(QStringLiteral("actionStruct"))->trigger();
        QTest::mouseClick(w->structurePage()->findChild<QToolButton *>(QStringLiteral("btn_Create")), Qt::LeftButton);
    } else if (action == "edit link") {
        // Person's link field Town, chosen on the structure page.
        w->findChild<QAction *>(QStringLiteral("actionStruct"))->trigger();
        sdiObjects *page = w->structurePage();
        auto *objects = page->findChild<QListWidget *>(QStringLiteral("listObj"));
        objects->findItems(QStringLiteral("Person"), Qt::MatchExactly).first()->setSelected(true);
        auto *fields = page->findChild<QListWidget *>(QStringLiteral("listFields"));
        fields->findItems(QStringLiteral("Town"), Qt::MatchExactly).first()->setSelected(true);
        QTest::mouseClick(page->findChild<QToolButton *>(QStringLiteral("btn_Edit")), Qt::LeftButton);
    } else if (action == "record of many") {
        // Taller than the screen: the editor scrolls, and its frame stays on the screen.
        omObject many(4, QStringLiteral("Many"), 41);
        many.detailTabs.insert(0, QStringLiteral("Detail"));
        for (int id = 1; id <= 40; ++id)
            many.fields << omFieldPtr(createField(ftString, id, QStringLiteral("Field %1").arg(id), id == 1, 0));
        w->structurePage()->saveObj(many);
        formSdi *form = visit(4);
        QVERIFY(form);
        // Its browse form too: the detail scrolls its fields.
        QCoreApplication::processEvents();
        savePicture(w.get(), QStringLiteral("browse-form-of-40-fields-%1").arg(fontSize));
        if (!withinScreen(w.get()))
            mainOut = shownRect(w->frameGeometry());
        QTest::mouseClick(form->findChild<QToolButton *>(QStringLiteral("btn_Create")), Qt::LeftButton);
    } else if (action == "record") {
        formSdi *form = visitPersons();
        QVERIFY(form);
        QTest::mouseClick(form->findChild<QToolButton *>(QStringLiteral("btn_Create")), Qt::LeftButton);
    } else {
        w->findChild<QAction *>(action)->trigger();
    }
    QTRY_VERIFY(ran);
    // The room for the window itself, inside its frame.
    const QSize room = availableArea().size() - (frame.size() - shown);
    QVERIFY2(shown.width() >= qMin(hint.width(), room.width()) && shown.height() >= qMin(hint.height(), room.height()),
             qPrintable(QStringLiteral("%1x%2 for %3x%4").arg(shown.width()).arg(shown.height()).arg(hint.width()).arg(hint.height())));
    QVERIFY2(availableArea().contains(frame), qPrintable(shownRect(frame)));
    QVERIFY2(hidden.isEmpty(), qPrintable(hidden.join(QLatin1Char(' '))));
    QVERIFY2(mainOut.isEmpty(), qPrintable("the main window at " + mainOut));
    if (dialog == "modalObjList")
        QCOMPARE(firstFocus, QStringLiteral("editName"));
}

void tst_windowFit::mainWindowWithinScreen_data()
{
    QTest::addColumn<int>("fontSize");
    QTest::newRow("18 pt") << 18;
    QTest::newRow("the desktop's font") << 0;
}

// The main window on its first start, with a browse form shown and after.
void tst_windowFit::mainWindowWithinScreen()
{
    QFETCH(int, fontSize);
    startWindow(fontSize);
    QVERIFY2(withinScreen(w.get()), qPrintable(shownRect(w->frameGeometry())));
    QVERIFY(visitPersons());
    QCoreApplication::processEvents();
    savePicture(w.get(), QStringLiteral("main-window-%1").arg(fontSize));
    QVERIFY2(withinScreen(w.get()), qPrintable(shownRect(w->frameGeometry())));
    w->findChild<QAction *>(QStringLiteral("actionStruct"))->trigger();
    QCoreApplication::processEvents();
    QVERIFY2(withinScreen(w.get()), qPrintable(shownRect(w->frameGeometry())));
}

// The box that says a document is held open names its lock file by a long
// path: the box still fits the screen, its whole text readable, with its button.
void tst_windowFit::lockBoxFits()
{
    startWindow(18);
    QString folder = QDir::currentPath();
    for (const char *part : {"Clients and their documents", "Invoices issued in the year 2026", "December",
                             "Filled_documents_waiting_for_the_signature_of_the_director"})
        folder += QLatin1Char('/') + QLatin1String(part);
    const QString text = QStringLiteral("Failed to access file.\nThe document is open: its lock file %1 names %2 on the "
                                        "computer %3, since %4.")
                             .arg(folder + QStringLiteral("/.~lock.Invoice.Own.INV-2026-000123.docx#"),
                                  QStringLiteral("Margarete Schönberger-Wittgenstein"),
                                  QStringLiteral("accounting-workstation-7.example.org"),
                                  QStringLiteral("17.12.2026 10:00"));
    bool seen = false;
    QRect frame;
    QString why;
    QTimer::singleShot(0, [&] {
        QWidget *box = nullptr;
        QTRY_VERIFY((box = QApplication::activeModalWidget()) != nullptr);
        QVERIFY(framed(box));
        seen = true;
        auto *label = box->findChild<QLabel *>(QStringLiteral("qt_msgbox_label"));
        auto *ok = box->findChild<QPushButton *>();
        QVERIFY(label);
        QVERIFY(ok);
        const auto faults = [box, label, ok] {
            QString found;
            const QRect shown(label->mapTo(box, QPoint(0, 0)), label->size());
            if (!box->rect().contains(shown))
                found += "the text reaches out of the box; ";
            // What the label draws: its text laid out at its width. Drawn
            // here: the document keeps the layout of the label's last paint
            // or size hint, whichever came last.
            (void)label->grab();
            const QRect room = label->contentsRect();
            QSizeF drawn;
            if (auto *doc = label->findChild<QTextDocument *>())
                drawn = doc->size();
            else
                drawn = label->fontMetrics().boundingRect(room, Qt::TextWordWrap, label->text()).size();
            if (drawn.width() > room.width() + 1 || drawn.height() > room.height() + 1)
                found += QStringLiteral("the text needs %1x%2, has %3x%4; ")
                             .arg(drawn.width()).arg(drawn.height()).arg(room.width()).arg(room.height());
            if (!box->rect().contains(QRect(ok->mapTo(box, QPoint(0, 0)), ok->size())))
                found += "the button is out of the box; ";
            return found;
        };
        // The box lays its text out again once it is shown (at once on an
        // idle machine, a while later on a busy one): judged as it settles.
        (void)QTest::qWaitFor([&] { return faults().isEmpty(); }, 10000);
        why = faults();
        frame = box->frameGeometry();
        savePicture(box, QStringLiteral("lock-box"));
        QTest::keyClick(box, Qt::Key_Return);
    });
    MessageBoxes::install(); // the real box, not the suite's recorder
    w->showMessageBox(text, nullptr, 0);
    TestEnv::init();
    QVERIFY(seen);
    QVERIFY2(why.isEmpty(), qPrintable(why));
    QVERIFY2(availableArea().contains(frame), qPrintable(shownRect(frame)));
}

// A file of 10,000 columns, 9,998 of them named for no field: the box that
// tells before the import lists a few names and how many more, and lies
// on the screen with its buttons, so that "Go back" can be clicked.
void tst_windowFit::importBoxWithinScreen()
{
    startWindow(18);
    w->objectById(1)->importExportButtons = true;
    formSdi *form = visitPersons();
    QVERIFY(form);
    QByteArray header = "Name;Amount", row = "Ann;1";
    for (int i = 0; i < 9998; ++i) {
        header += ";Column of a statistics table of the national bureau, quarterly, number " + QByteArray::number(i);
        row += ';';
    }
    QFile file(QStringLiteral("wide.csv"));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(header + "\n" + row + "\n");
    file.close();
    const QString path = QFileInfo(file).absoluteFilePath();
    FileDialogSeam::setHandler([path](const FileDialogSeam::Request &) { return path; });
    QTest::mouseClick(form->list->findChild<QToolButton *>(QStringLiteral("btn_Import")), Qt::LeftButton);
    FileDialogSeam::setHandler(nullptr);
    auto *dialog = form->findChild<modalImport *>();
    QVERIFY(dialog);
    QVERIFY(TestEnv::boxes().isEmpty());

    QString text;
    QRect frame;
    QList<QRect> buttons;
    MessageSeam::setHandler([&](const MessageSeam::Box &box) {
        text = box.text;
        QTimer::singleShot(50, [&] {
            auto *shown = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            if (!shown)
                return;
            frame = shown->frameGeometry();
            for (QAbstractButton *button : shown->buttons())
                buttons << QRect(button->mapToGlobal(QPoint(0, 0)), button->size());
            const QString target = qEnvironmentVariable("VESK_PICTURES_DIR");
            if (!target.isEmpty())
                shown->grab().save(target + QStringLiteral("/fit-import-box.png"));
            QTest::mouseClick(shown->buttons().constLast(), Qt::LeftButton);
        });
        return MessageBoxes::show(box);
    });
    QTest::mouseClick(dialog->findChild<QPushButton *>(QStringLiteral("ctrl_Ok")), Qt::LeftButton);
    TestEnv::init();
    QVERIFY2(text.contains("number 19\"") && !text.contains("number 20\"") && text.contains("\" and 9,978 more"),
             qPrintable(text.right(200)));
    QCOMPARE(buttons.size(), 2);
    QVERIFY2(availableArea().contains(frame), qPrintable(QStringLiteral("%1x%2").arg(frame.width()).arg(frame.height())));
    for (const QRect &button : qAsConst(buttons))
        QVERIFY(availableArea().contains(button));
    // "Go back" leaves the dialog as it was: nothing was stored.
    QVERIFY(dialog->isVisible());
    QSqlQuery q(*w->database());
    QVERIFY(q.exec("SELECT COUNT(*) FROM t1") && q.next());
    QCOMPARE(q.value(0).toInt(), 5);
    delete dialog;
}

// The program's style, on a full HD screen (the offscreen platform's screen
// is described by a file).
int main(int argc, char *argv[])
{
    {
        QFile config(QStringLiteral("screen-1920x1080.json"));
        if (!config.open(QIODevice::WriteOnly))
            return 2;
        config.write(R"({"screens": [{"name": "FullHD", "x": 0, "y": 0, "width": 1920, "height": 1080,
                        "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})");
    }
    // Under an X server (with a window manager, which frames the windows)
    // its screen is the one the server has.
    if (qgetenv("QT_QPA_PLATFORM") != "xcb")
        qputenv("QT_QPA_PLATFORM", "offscreen:configfile=screen-1920x1080.json");
    QApplication app(argc, argv);
    if (qEnvironmentVariableIsSet("VESK_WINDOW_MANAGER") && !windowManager::awaitFrames())
        return 3;
    QApplication::setStyle(new MorloStyle);
    TestEnv::init();
    tst_windowFit tc;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&tc, argc, argv);
}

#include "tst_windowFit.moc"

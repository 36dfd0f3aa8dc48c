#include "FileDialogSeam.h"
#include "MainWindow.h"
#include "MessageBoxes.h"
#include "MorloStyle.h"
#include "PrintDialogSeam.h"
#include "ScreenKeeper.h"
#include "Settings.h"
#include "TestEnv.h"
#include "UrlOpener.h"
#include "areaDetail.h"
#include "areaList.h"
#include "csvObjects.h"
#include "formSdi.h"
#include "omNumberField.h"
#include "omObjLinkField.h"
#include "omRadioField.h"
#include "quietMainWindow.h"
#include "sdiConstants.h"
#include "windowManager.h"

#include <QDialog>
#include <QFileDialog>
#include <QHeaderView>
#include <QMessageBox>
#include <QPointer>
#include <QPrintDialog>
#include <QProcess>
#include <QScreen>
#include <QScrollBar>
#include <QSettings>
#include <QSqlQuery>
#include <QTableView>
#include <QTableWidget>
#include <QToolButton>
#include <QUrl>
#include <QWindow>
#include <functional>

// Where the windows go under a real window manager (openbox on Xvfb, label
// xcb): the dialogs over the window they belong to, every frame inside the
// screen, a window changing its geometry at most once after it is mapped,
// and the keyboard back where it was when a dialog closes.
class tst_windowPlacement : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void dialogsOverTheirWindow_data();
    void dialogsOverTheirWindow();
    void keyboardBackAfterClose_data();
    void keyboardBackAfterClose();
    void mainWindowInsideScreen();
    void browseListWhole();

private:
    void startWindow(const QString &language = QStringLiteral("English"));
    // Opens the dialog of that row from its control, with the keyboard
    // where a person would have it; the control.
    QWidget *opener(const QString &dialog);
    void open(const QString &dialog, QWidget *control);
    formSdi *visit(int objectId);
    QWidget *viewer() const;

    QuietPromo promo;
    std::unique_ptr<MainWindow> w;
};

namespace {

QRect availableArea()
{
    return QGuiApplication::primaryScreen()->availableGeometry();
}

QString shownRect(const QRect &r)
{
    return QStringLiteral("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

bool smallScreen()
{
    return availableArea().width() < 1000;
}

// Every geometry a window takes from its first exposure on, as the program
// sees it (the frame's place and the window's size).
class WindowLog : public QObject
{
public:
    WindowLog() { qApp->installEventFilter(this); }
    ~WindowLog() override { qApp->removeEventFilter(this); }

    // The geometries a window had since it was mapped (or since restart).
    QList<QRect> seen(const QWidget *window) const { return tracks.value(window); }
    int changes(const QWidget *window) const { return qMax(0, int(tracks.value(window).size()) - 1); }
    QString told(const QWidget *window) const
    {
        QStringList out;
        for (const QRect &r : tracks.value(window))
            out << shownRect(r);
        return out.join(QStringLiteral(" -> "));
    }
    void restart(const QWidget *window) { tracks.insert(window, {window->geometry()}); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Expose && watched->isWindowType()) {
            auto *handle = static_cast<QWindow *>(watched);
            if (handle->isExposed())
                if (QWidget *window = QWidget::find(handle->winId()); window && !tracks.contains(window))
                    tracks.insert(window, {window->geometry()});
        } else if (watched->isWidgetType() && static_cast<QWidget *>(watched)->isWindow()) {
            auto *window = static_cast<QWidget *>(watched);
            if (event->type() == QEvent::Hide)
                tracks.remove(window);
            else if ((event->type() == QEvent::Move || event->type() == QEvent::Resize) && tracks.contains(window)) {
                QList<QRect> &track = tracks[window];
                if (track.constLast() != window->geometry())
                    track << window->geometry();
            }
        }
        return false;
    }

private:
    QHash<const QWidget *, QList<QRect>> tracks;
};

WindowLog *windowLog = nullptr;

// Framed, exposed, and unchanged for a while: the window manager is done.
bool settled(QWidget *window)
{
    if (!QTest::qWaitFor([window] {
            if (!window->windowHandle() || !window->windowHandle()->isExposed())
                return false;
            // While the window manager puts its frame around the window, the
            // margins read back may be negative for a moment.
            const QMargins frame = window->windowHandle()->frameMargins();
            return !frame.isNull() && frame.left() >= 0 && frame.top() >= 0 && frame.right() >= 0
                   && frame.bottom() >= 0;
        }, 20000))
        return false;
    QRect last = window->frameGeometry();
    for (int still = 0; still < 8;) {
        QTest::qWait(25);
        if (window->frameGeometry() == last) {
            ++still;
        } else {
            last = window->frameGeometry();
            still = 0;
        }
    }
    return true;
}

// What the window tells the window manager of its place (WM_NORMAL_HINTS).
QString placeHints(QWidget *window)
{
    QProcess xprop;
    xprop.start(QStringLiteral("xprop"), {QStringLiteral("-id"), QString::number(window->winId()), QStringLiteral("WM_NORMAL_HINTS")});
    if (!xprop.waitForFinished(10000))
        return QStringLiteral("xprop did not answer");
    return QString::fromLocal8Bit(xprop.readAllStandardOutput()).simplified();
}

// The newest program window shown besides those given, modal or not.
QWidget *newWindow(const QList<QWidget *> &besides)
{
    if (QWidget *modal = QApplication::activeModalWidget(); modal && !besides.contains(modal))
        return modal;
    for (QWidget *top : QApplication::topLevelWidgets())
        if (top->isVisible() && !besides.contains(top)
            && (top->windowType() == Qt::Window || top->windowType() == Qt::Dialog || top->windowType() == Qt::Drawer))
            return top;
    return nullptr;
}

QList<QWidget *> shownWindows()
{
    QList<QWidget *> out;
    for (QWidget *top : QApplication::topLevelWidgets())
        if (top->isVisible())
            out << top;
    return out;
}

// Runs 'act' on the next window that opens while 'open' runs (a modal one
// opens inside it); false when none came.
bool onNextWindow(const std::function<void()> &open, const std::function<void(QWidget *)> &act)
{
    const QList<QWidget *> before = shownWindows();
    bool done = false;
    std::function<void()> look;
    look = [&] {
        QWidget *window = newWindow(before);
        if (!window) {
            QTimer::singleShot(10, look);
            return;
        }
        done = true;
        act(window);
    };
    QTimer::singleShot(0, look);
    open();
    return QTest::qWaitFor([&] { return done; }, 10000);
}

QPushButton *buttonOf(QWidget *dialog, const QStringList &names)
{
    for (QPushButton *b : dialog->findChildren<QPushButton *>())
        if (b->isVisible() && (names.contains(b->objectName()) || names.contains(b->text().remove(QLatin1Char('&')))))
            return b;
    return nullptr;
}

const char *const page = "<html><head><title>Town</title></head><body><p>[Person.Name]</p></body></html>";

}

void tst_windowPlacement::initTestCase()
{
    QVERIFY(qEnvironmentVariableIsSet("VESK_WINDOW_MANAGER"));
    // The log sees each event before the program's keeper does.
    ScreenKeeper::install();
    windowLog = new WindowLog;
}

void tst_windowPlacement::init()
{
    enterCaseFolder();
    TestEnv::clearBoxes();
    QVERIFY(QuietPromo::freshCache());
    // The real boxes and dialogs, as a person sees them.
    MessageBoxes::install();
    UrlOpener::setHandler([](const QUrl &) { return true; });
}

void tst_windowPlacement::cleanup()
{
    if (QWidget *v = viewer())
        delete v;
    w.reset();
    TestEnv::init();
    UrlOpener::setHandler({});
    QDir::setCurrent(QStringLiteral(".."));
}

void tst_windowPlacement::startWindow(const QString &language)
{
    {
        QSettings ini(Settings::fileName(), QSettings::IniFormat);
        ini.setValue(QStringLiteral("Design/Language"), language);
    }
    QDir().mkpath(QStringLiteral("Person"));
    QFile html(QStringLiteral("Person/Card.html"));
    QVERIFY(html.open(QIODevice::WriteOnly));
    html.write(page);
    html.close();
    w = std::make_unique<MainWindow>();
    w->show();
    QVERIFY(settled(w.get()));
    w->structurePage()->saveObj(csvObjects::town());
    w->structurePage()->saveObj(csvObjects::person());
    w->constants()->insert(QStringLiteral("Firm"), QStringLiteral("Orbit Ltd"));
    QSqlQuery q(*w->database());
    QVERIFY(q.exec("INSERT INTO t2 (f0, f1) VALUES (1, 'Oslo')"));
    for (const char *name : {"Ann", "Bob", "Eve"})
        QVERIFY(q.exec(QStringLiteral("INSERT INTO t1 (f1, f2, f3, f4, f5) VALUES ('%1', 1234.5, 2460000, 2, 1)")
                           .arg(QLatin1String(name))));
}

formSdi *tst_windowPlacement::visit(int objectId)
{
    QTest::mouseClick(w->findChild<QToolButton *>(QStringLiteral("tool_%1").arg(objectId)), Qt::LeftButton);
    formSdi *form = w->browseForm(objectId);
    return form && form->isVisible() ? form : nullptr;
}

QWidget *tst_windowPlacement::viewer() const
{
    for (QWidget *top : QApplication::topLevelWidgets())
        if (top->inherits("formHtmlView") && top->isVisible())
            return top;
    return nullptr;
}

// The control that opens the dialog, with the keyboard on it; the viewer
// opened first for the print and file dialogs.
QWidget *tst_windowPlacement::opener(const QString &dialog)
{
    const auto structure = [this](const char *button) -> QWidget * {
        w->findChild<QAction *>(QStringLiteral("actionStruct"))->trigger();
        auto *objects = w->structurePage()->findChild<QListWidget *>(QStringLiteral("listObj"));
        objects->setCurrentItem(objects->findItems(QStringLiteral("Person"), Qt::MatchExactly).value(0));
        return w->structurePage()->findChild<QToolButton *>(QLatin1String(button));
    };
    QWidget *control = nullptr;
    if (dialog == "settings" || dialog == "about" || dialog == "record") {
        formSdi *form = visit(1);
        control = form ? form->list->table() : nullptr;
    } else if (dialog == "object") {
        control = structure("btn_Edit");
    } else if (dialog == "template") {
        control = structure("btn_Template");
    } else if (dialog == "message box") {
        control = structure("btn_Del");
    } else if (dialog == "constant") {
        w->findChild<QAction *>(QStringLiteral("actionConst"))->trigger();
        auto *table = w->findChild<sdiConstants *>()->findChild<QTableWidget *>();
        table->setCurrentCell(0, 0);
        control = table;
    } else {
        formSdi *form = visit(1);
        if (!form)
            return nullptr;
        QToolButton *card = nullptr;
        for (QToolButton *b : form->detail->findChildren<QToolButton *>())
            if (b->objectName().startsWith(QLatin1String("tool_")) && b->text() == QLatin1String("Card"))
                card = b;
        if (dialog == "viewer" || !card)
            control = card;
        else if (!viewer()) {
            card->setFocus();
            QTest::keyClick(card, Qt::Key_Space);
            QWidget *shown = nullptr;
            if (!QTest::qWaitFor([&] { return (shown = viewer()) != nullptr; }) || !settled(shown))
                return nullptr;
            control = shown->findChild<QToolButton *>(QLatin1String(dialog == "print" ? "btn_Print" : "btn_Save"));
        } else {
            control = viewer()->findChild<QToolButton *>(QLatin1String(dialog == "print" ? "btn_Print" : "btn_Save"));
        }
    }
    if (control) {
        control->window()->activateWindow();
        control->setFocus(Qt::OtherFocusReason);
        if (!QTest::qWaitFor([control] { return QApplication::focusWidget() == control; }, 2000))
            return nullptr;
    }
    return control;
}

void tst_windowPlacement::open(const QString &dialog, QWidget *control)
{
    if (dialog == "settings")
        w->findChild<QAction *>(QStringLiteral("actionSettings"))->trigger();
    else if (dialog == "about")
        w->findChild<QAction *>(QStringLiteral("actionAbout"))->trigger();
    else if (dialog == "record" || dialog == "constant")
        QTest::keyClick(control, Qt::Key_Return);
    else
        QTest::keyClick(control, Qt::Key_Space);
}

namespace {
QStringList dialogNames()
{
    return {"settings", "about", "object", "record", "constant", "template", "viewer", "print", "file", "message box"};
}
}

void tst_windowPlacement::dialogsOverTheirWindow_data()
{
    QTest::addColumn<QString>("dialog");
    for (const QString &name : dialogNames())
        QTest::newRow(qPrintable(name)) << name;
}

// Each dialog opens over the main window (or, on a small screen, inside
// it), placed by the window manager: the program tells no place of its own
// unless the window had to be moved.
void tst_windowPlacement::dialogsOverTheirWindow()
{
    QFETCH(QString, dialog);
    startWindow();
    QWidget *control = opener(dialog);
    QVERIFY(control);
    QRect frame, first;
    QString hints, track, kind;
    int changes = -1;
    bool framed = false;
    Qt::WindowType type = Qt::Widget;
    QVERIFY(onNextWindow([&] { open(dialog, control); },
                         [&](QWidget *shown) {
                             framed = settled(shown);
                             frame = shown->frameGeometry();
                             first = windowLog->seen(shown).value(0);
                             changes = windowLog->changes(shown);
                             track = windowLog->told(shown);
                             hints = placeHints(shown);
                             kind = QString::fromLatin1(shown->metaObject()->className());
                             type = shown->windowType();
                             if (auto *d = qobject_cast<QDialog *>(shown))
                                 d->reject();
                             else
                                 shown->close();
                         }));
    QVERIFY(framed);
    const QString where = kind + " at " + shownRect(frame) + ", the main window at " + shownRect(w->frameGeometry())
                          + "; " + track + "; " + hints;
    QVERIFY2(availableArea().contains(frame), qPrintable(where));
    QVERIFY2(changes <= 1, qPrintable(where));
    const QPoint off = frame.center() - w->frameGeometry().center();
    if (!smallScreen())
        QVERIFY2(off.manhattanLength() <= 40, qPrintable(where));
    // A place of the program's own only where the window had to move, or
    // where no window manager knows to put it over the main window: a
    // window of its own (the viewer), a drawer (a utility window to them).
    if (hints.contains(QLatin1String("user specified location")) && type == Qt::Dialog)
        QVERIFY2(changes == 1, qPrintable(where));
}

void tst_windowPlacement::keyboardBackAfterClose_data()
{
    QTest::addColumn<QString>("dialog");
    QTest::addColumn<QString>("closing");
    for (const QString &name : dialogNames())
        for (const char *how : {"Esc", "Enter", "button"})
            // Enter in the print dialog prints.
            if (name != "print" || QLatin1String(how) != QLatin1String("Enter"))
                QTest::addRow("%s, %s", qPrintable(name), how) << name << how;
}

// After a dialog or box closes, by Esc, by Enter or by its button, the
// window it was opened from is active and the keyboard is on the control
// that opened it; twenty times in a row.
void tst_windowPlacement::keyboardBackAfterClose()
{
    QFETCH(QString, dialog);
    QFETCH(QString, closing);
    startWindow();
    for (int round = 0; round < 20; ++round) {
        QWidget *control = opener(dialog);
        QVERIFY2(control, qPrintable(QStringLiteral("round %1").arg(round)));
        const QPointer<QWidget> guard(control);
        QWidget *home = control->window();
        QString why;
        const bool opened = onNextWindow([&] { open(dialog, control); }, [&](QWidget *shown) {
            if (!QTest::qWaitFor([shown] { return QApplication::activeWindow() == shown; }, 3000))
                why = QStringLiteral("the dialog never became active");
            QWidget *focused = QApplication::focusWidget();
            if (closing == "Esc") {
                QTest::keyClick(focused ? focused : shown, Qt::Key_Escape);
            } else if (closing == "Enter") {
                // A name the dialog takes, where it asks for one.
                if (auto *name = qobject_cast<QLineEdit *>(focused); name && (dialog == "template" || dialog == "file"))
                    name->setText(QStringLiteral("Page%1").arg(round));
                QTest::keyClick(focused ? focused : shown, Qt::Key_Return);
            } else {
                QPushButton *button = buttonOf(shown, {"ctrl_Cancel", "ctrl_Close", "Cancel", "No", "Close"});
                if (!button)
                    why = QStringLiteral("no button to close it");
                else
                    QTest::mouseClick(button, Qt::LeftButton);
            }
            if (!QTest::qWaitFor([shown] { return !shown->isVisible(); }, 5000)) {
                why = QStringLiteral("still open");
                shown->close();
            }
        });
        QVERIFY2(opened, qPrintable(QStringLiteral("round %1: nothing opened").arg(round)));
        QVERIFY2(why.isEmpty(), qPrintable(QStringLiteral("round %1: %2").arg(round).arg(why)));
        // Saving may rebuild the page: then the control of the new page.
        QWidget *expected = guard ? guard.data() : nullptr;
        const bool back = QTest::qWaitFor([&] {
            return QApplication::activeWindow() == home && (!expected || QApplication::focusWidget() == expected);
        }, 5000);
        QVERIFY2(back, qPrintable(QStringLiteral("round %1: active %2, focus %3")
                                      .arg(round)
                                      .arg(QApplication::activeWindow() ? QApplication::activeWindow()->objectName() : "none",
                                           QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : "none")));
    }
}

// The main window, started afresh twenty times, with the browse form of 40
// fields, the structure page and the constants page shown: its frame stays
// inside the screen, and it changes its geometry at most once at each step.
void tst_windowPlacement::mainWindowInsideScreen()
{
    const QStringList languages{"English", "German", "Russian", "Ukrainian"};
    for (int run = 0; run < 20; ++run) {
        const QString language = languages.at(run % languages.size());
        enterCaseFolder();
        startWindow(language);
        const auto check = [&](const QString &step) {
            QVERIFY(settled(w.get()));
            const QString where = QStringLiteral("run %1, %2, %3: %4").arg(run).arg(language, step, windowLog->told(w.get()));
            QVERIFY2(availableArea().contains(w->frameGeometry()), qPrintable(where + " in " + shownRect(availableArea())));
            QVERIFY2(windowLog->changes(w.get()) <= 1, qPrintable(where));
            windowLog->restart(w.get());
        };
        check(QStringLiteral("started"));
        omObject many(4, QStringLiteral("Many"), 41);
        many.detailTabs.insert(0, QStringLiteral("Detail"));
        for (int id = 1; id <= 40; ++id)
            many.fields << omFieldPtr(createField(ftString, id, QStringLiteral("Field %1").arg(id), id <= 6, 0));
        w->structurePage()->saveObj(many);
        windowLog->restart(w.get());
        QVERIFY(visit(4));
        check(QStringLiteral("the browse form of 40 fields"));
        w->findChild<QAction *>(QStringLiteral("actionStruct"))->trigger();
        check(QStringLiteral("the structure page"));
        QVERIFY(visit(1));
        check(QStringLiteral("the browse form of Person"));
        w.reset();
        QDir::setCurrent(QStringLiteral(".."));
    }
}

// Where the screen has room for the list's columns at the object's ratio,
// the first showing of a browse form has every header and value of its list
// in sight without scrolling sideways: fresh windows taking turns at German
// orders ("versandt"), English clients at 2:1 (14 and 5 of them) and Russian
// at 1:2, and the same again in a window started before, whose size was
// stored when it closed (as anyone's is from the second start on), among
// them more rows than it has room for at 3:1 and a larger font at 1:3.
void tst_windowPlacement::browseListWhole()
{
    struct Case {
        const char *language;
        int clients;
        const char *ratio;
        int fontSize; // 0: the desktop's
        bool startedBefore;
    };
    const Case cases[] = {{"German", 5, "1:1", 0, false},  {"English", 14, "2:1", 0, false},
                          {"English", 5, "2:1", 0, false}, {"Russian", 5, "1:2", 0, false},
                          {"German", 5, "1:1", 0, true},   {"English", 14, "2:1", 0, true},
                          {"English", 40, "3:1", 0, true}, {"English", 5, "1:3", 12, true}};
    for (int run = 0; run < 24; ++run) {
        const Case &c = cases[run % 8];
        const QString language = QLatin1String(c.language);
        const int clients = c.clients;
        const QString ratio = QLatin1String(c.ratio);
        enterCaseFolder();
        if (c.fontSize)
            QSettings(Settings::fileName(), QSettings::IniFormat).setValue(QStringLiteral("Design/FontSize"), c.fontSize);
        startWindow(language);
        const bool german = language == "German";
        omObject o(3, german ? QStringLiteral("Bestellungen") : QStringLiteral("Clients"), 6);
        o.detailTabs.insert(0, QStringLiteral("Detail"));
        o.listDetailRatio = ratio;
        o.fields << omFieldPtr(createField(ftString, 1, german ? QStringLiteral("Kunde") : QStringLiteral("Name"), true, 0));
        auto *amount = static_cast<omNumberField *>(createField(ftNumber, 2, german ? QStringLiteral("Betrag") : QStringLiteral("Amount"), true, 0));
        amount->decimals = 2;
        o.fields << omFieldPtr(amount);
        o.fields << omFieldPtr(createField(ftDate, 3, german ? QStringLiteral("Bestellt am") : QStringLiteral("Client since"), true, 0));
        auto *status = static_cast<omRadioField *>(createField(ftSwitch, 4, QStringLiteral("Status"), true, 0));
        status->variants = german ? QStringList{QStringLiteral("offen"), QStringLiteral("versandt")}
                                  : QStringList{QStringLiteral("New"), QStringLiteral("Regular customer")};
        o.fields << omFieldPtr(status);
        auto *firm = static_cast<omObjLinkField *>(createField(ftObject, 5, QStringLiteral("Town"), true, 0));
        firm->sourceObjectId = 2;
        o.fields << omFieldPtr(firm);
        w->structurePage()->saveObj(o);
        {
            QSqlQuery q(*w->database());
            for (int i = 0; i < clients; ++i)
                QVERIFY(q.exec(QStringLiteral("INSERT INTO t3 (f1, f2, f3, f4, f5) VALUES ('Client Petrov %1', 123456.78, %2, 1, 1)")
                                   .arg(i + 1)
                                   .arg(QDate(2024, 12, 18).toJulianDay())));
        }
        if (c.startedBefore) {
            // Closed as a person closes it, which stores its size, and started again.
            QVERIFY(w->close());
            w.reset();
            QVERIFY(Settings::hasWindowGeometry());
            w = std::make_unique<MainWindow>();
            w->show();
            QVERIFY(settled(w.get()));
        }
        formSdi *form = visit(3);
        QVERIFY(form);
        QVERIFY(settled(w.get()));
        QTableView *table = form->list->table();
        const QString where = QStringLiteral("run %1 (%5 %6%7): the list %2x%3 in the window %4")
                                  .arg(run).arg(table->width()).arg(table->height()).arg(shownRect(w->frameGeometry()), language, ratio,
                                       c.startedBefore ? QStringLiteral(", started before") : QString());
        QVERIFY2(availableArea().contains(w->frameGeometry()), qPrintable(where));
        QVERIFY2(!table->horizontalScrollBar()->isVisible(), qPrintable(where));
        QHeaderView *header = table->horizontalHeader();
        for (int c = 0; c < header->count(); ++c) {
            const QString title = table->model()->headerData(c, Qt::Horizontal).toString();
            const int right = header->sectionViewportPosition(c) + header->sectionSize(c);
            QVERIFY2(right <= table->viewport()->width(), qPrintable(title + ": " + where));
            QVERIFY2(header->sectionSize(c) >= header->fontMetrics().horizontalAdvance(title), qPrintable(title + ": " + where));
            for (int r = 0; r < table->model()->rowCount(); ++r) {
                const QModelIndex cell = table->model()->index(r, c);
                QVERIFY2(header->sectionSize(c) >= table->sizeHintForIndex(cell).width(),
                         qPrintable(cell.data().toString() + ": " + where));
            }
        }
        w.reset();
        QDir::setCurrent(QStringLiteral(".."));
    }
}

// Under an X server where openbox frames the windows (underWindowManager.sh).
int main(int argc, char *argv[])
{
    // A print dialog's file goes into the test's folder.
    qputenv("HOME", QDir::currentPath().toLocal8Bit());
    QApplication app(argc, argv);
    if (!windowManager::awaitFrames())
        return 3;
    QApplication::setStyle(new MorloStyle);
    TestEnv::init();
    tst_windowPlacement tc;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&tc, argc, argv);
}

#include "tst_windowPlacement.moc"

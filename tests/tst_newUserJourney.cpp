/*
 * Drives the real main window through one session in a fresh folder. The slots run in declaration
 * order and share the window, the two object ids, the CSV path and the saved order rows, so each
 * one relies on the state the one before left behind. start and restart build and rebuild the
 * MainWindow, and activate gives it the keyboard back after a dialog. runEditors clicks a button
 * and lets ModalDriver run one step in each record editor that opens, and deleteShown answers a
 * stubbed message box. The checks read both the widgets and the database tables behind them, and
 * shot saves pictures to /tmp/journey-shots.
 */
#include "FileDialogSeam.h"
#include "Translator.h"
#include "MainWindow.h"
#include "TestEnv.h"
#include "areaDetail.h"
#include "areaFilter.h"
#include "areaList.h"
#include "browseActions.h"
#include "browseFormTexts.h"
#include "ctorFixture.h"
#include "formModal.h"
#include "formSdi.h"
#include "ModalDriver.h"
#include "modalImport.h"
#include "omObject.h"
#include "personActions.h"
#include "quietMainWindow.h"
#include "sdiConstants.h"
#include "sdiObjects.h"
#include "windowFixture.h"

#include <QDateEdit>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QContextMenuEvent>
#include <QTimer>
#include <QPushButton>
#include <QRegularExpression>
#include <QSettings>
#include <QSpinBox>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTableView>
#include <QTableWidget>
#include <QTextBrowser>
#include <QToolButton>

using namespace personActions;
using namespace browseActions;

// A new user's way through the real program, in one folder from the first
// start on: objects defined, records entered, filtered, exported and
// imported again, the program restarted, and its language changed. Each
// journey starts where the one before it ended.
class tst_newUserJourney : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void firstStartShowsPromoAndNoObjects();
    void defineClientOrderAndConstants();
    void enterCopyEditDeleteRecords();
    void filterListAndFollowLink();
    void exportDeleteAllImportBack();
    void restartKeepsEverything();
    void russianAfterRestart();

private:
    void start();
    void activate();
    void restart();
    void shot(const QString &name);
    formSdi *visit(const QString &objectName);
    QStringList rows(const QString &sql);
    void runEditors(QAbstractButton *opener, QList<std::function<void(formModal *)>> steps,
                    const QStringList &expectedEditors);
    void selectRecord(formSdi *form, const QString &firstCell);
    void deleteShown(formSdi *form, const QString &firstCell, int answer, const QString &title, const QString &text);

    QuietPromo promo;
    // Null until the first journey calls start(); restart() closes it and puts a new window in its
    // place.
    std::unique_ptr<MainWindow> w;
    // Set from the created objects in defineClientOrderAndConstants. Later journeys build table
    // names such as t<id>, editor names and button names from the two ids.
    int clientId = 0;
    int orderId = 0;
    // Empty until exportDeleteAllImportBack sets it; the file dialog handler returns it to every
    // export and import.
    QString csvPath;
    QStringList orderRows; // the orders' table rows, ids aside, as the round trip found them
};

// --- the window ------------------------------------------------------------

void tst_newUserJourney::initTestCase()
{
    // The promo cache must be fresh before the window starts. The new "newUser" folder gives
    // firstStartShowsPromoAndNoObjects a place with no data or settings file. The handler captures
    // this and reads csvPath on each call, so a value set later is the one returned.
    QVERIFY(QuietPromo::freshCache());
    windowFixture::enterFreshFolder(QStringLiteral("newUser"));
    QDir().mkpath(QStringLiteral("/tmp/journey-shots"));
    FileDialogSeam::setHandler([this](const FileDialogSeam::Request &) { return csvPath; });
}

void tst_newUserJourney::cleanupTestCase()
{
    // The handler captures this, so it is removed before the test object goes.
    FileDialogSeam::setHandler(nullptr);
    w.reset();
    windowFixture::leaveFolder();
}

void tst_newUserJourney::init()
{
    // Clearing the recorded boxes means each test's box checks see only its own message boxes.
    // There is no window to activate before the first journey has started one.
    TestEnv::clearBoxes();
    if (w)
        activate();
}

// As a window manager does once a dialog closed: the main window has the
// keyboard again (the offscreen platform leaves no window active).
void tst_newUserJourney::activate()
{
    w->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(w.get()));
}

void tst_newUserJourney::start()
{
    w = std::make_unique<MainWindow>();
    w->show();
    activate();
}

// As a person does: the window closed, the program started again.
void tst_newUserJourney::restart()
{
    // close() must return true, meaning the window accepted closing. It is destroyed before the
    // new one is built, so the new window starts from the files the old one left.
    QVERIFY(w->close());
    w.reset();
    start();
}

void tst_newUserJourney::shot(const QString &name)
{
    // Laid out as it is before it is painted.
    QApplication::processEvents();
    const QImage image = w->grab().toImage();
    QVERIFY(!image.isNull());
    // The save result is not checked; only the grab must be non-null.
    image.save(QStringLiteral("/tmp/journey-shots/%1.png").arg(name));
}

formSdi *tst_newUserJourney::visit(const QString &objectName)
{
    return windowFixture::visit(w.get(), objectName);
}

QStringList tst_newUserJourney::rows(const QString &sql)
{
    return windowFixture::queryRows(w.get(), sql);
}

// Clicks opener and works through the record editors it opens, one step
// each; the editors that opened are named in order.
void tst_newUserJourney::runEditors(QAbstractButton *opener, QList<std::function<void(formModal *)>> steps,
                                    const QStringList &expectedEditors)
{
    // The opener must be visible and enabled, or the click would not reach it. Editor names are
    // compared in the order they opened. There must be no unexpected dialog and no notice box, and
    // the main window is reactivated for the next step.
    QVERIFY(opener && opener->isVisible() && opener->isEnabled());
    ModalDriver driver;
    driver.drive(opener, steps);
    QStringList names;
    for (const ModalDriver::Seen &seen : driver.editors)
        names << seen.name;
    QCOMPARE(names, expectedEditors);
    QCOMPARE(driver.unexpected, 0);
    QCOMPARE(driver.notices, QStringList());
    activate();
}

void tst_newUserJourney::selectRecord(formSdi *form, const QString &firstCell)
{
    // Finds the first row whose first cell matches and clicks its centre. Both the list's
    // selection and the detail's record id must follow the click. If no row matches, the test
    // fails.
    QTableView *table = form->list->table();
    const areaListModel *model = form->list->rows();
    for (int r = 0; r < model->rowCount(); ++r)
        if (model->index(r, 0).data().toString() == firstCell) {
            const QRect cell = table->visualRect(model->index(r, 0));
            QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, cell.center());
            QCOMPARE(form->list->selected(), model->recordId(r));
            QCOMPARE(form->detail->recordId, model->recordId(r));
            return;
        }
    QFAIL(qPrintable("no row " + firstCell));
}

// Order dates are near today: the date filter starts from today.
static QDate day(int fromToday)
{
    return QDate::currentDate().addDays(fromToday);
}

// As the list shows the date.
static QString shown(int fromToday)
{
    // Month and day without leading zeros, then the four-digit year, as the list's date column is
    // compared.
    return QLocale().toString(day(fromToday), QStringLiteral("M/d/yyyy"));
}

static QString iso(int fromToday)
{
    // The yyyy-MM-dd form that SQLite's date() returns, compared with the raw table in
    // enterCopyEditDeleteRecords.
    return day(fromToday).toString(Qt::ISODate);
}

// Selects the record, clicks the detail's Delete and answers the question
// (0 Yes, 1 No), which is the only box shown.
void tst_newUserJourney::deleteShown(formSdi *form, const QString &firstCell, int answer, const QString &title,
                                     const QString &text)
{
    // Boxes are cleared after selecting, so the single recorded box must be the delete question.
    // The answer is queued before the click because the question box is modal.
    selectRecord(form, firstCell);
    TestEnv::clearBoxes();
    TestEnv::answerNext(answer);
    QTest::mouseClick(form->detail->findChild<QToolButton *>("btn_Delete"), Qt::LeftButton);
    QCOMPARE(TestEnv::boxes().size(), 1);
    QCOMPARE(TestEnv::boxes().at(0).kind, MessageSeam::Question);
    QCOMPARE(TestEnv::boxes().at(0).title, title);
    QCOMPARE(TestEnv::boxes().at(0).text, text);
}

// --- what a person does in the record editor ---------------------------------

static void typeText(formModal *e, const QString &name, const QString &text)
{
    // Clicked first so the edit has focus, as a person's typing would need; retype then replaces
    // its text.
    auto *edit = child<QLineEdit>(e, name);
    QTest::mouseClick(edit, Qt::LeftButton);
    retype(edit, text);
}

static void save(formModal *e)
{
    QTest::mouseClick(child<QPushButton>(e, QStringLiteral("ctrl_Save")), Qt::LeftButton);
}

// The field on show in the object dialog becomes a list column and a filter.
static void inListAndFilter(QWidget *dialog, const QString &page)
{
    // Radio buttons are named "rb" + page + choice, e.g. rbStringInListYes for a String field.
    for (const char *choice : {"InListYes", "InFilterYes"}) {
        auto *yes = dialog->findChild<QRadioButton *>("rb" + page + choice);
        QVERIFY2(yes, qPrintable(page + choice));
        click(yes);
        QVERIFY(yes->isChecked());
    }
}

// --- 1 ---------------------------------------------------------------------

void tst_newUserJourney::firstStartShowsPromoAndNoObjects()
{
    // Neither the data file nor the ini exists before the first start; starting creates the data
    // file. Object tables are named t<id>, so no table starting with t means no objects yet. The
    // menu bar shows only the two menus.
    QVERIFY(!QFile::exists("Vesk.dat"));
    QVERIFY(!QFile::exists("Vesk.ini"));
    start();
    QVERIFY(QFile::exists("Vesk.dat"));
    QVERIFY(windowFixture::objectButtons(w.get()).isEmpty());
    QVERIFY(w->structurePage()->objects.isEmpty());
    auto *promoPage = w->findChild<QWidget *>("sdiPromo");
    QVERIFY(promoPage && promoPage->isVisible());
    QCOMPARE(promoPage->findChild<QTextBrowser *>("htmlDetail")->toPlainText(), QString("cached news"));
    QVERIFY(!w->structurePage()->isVisible());
    QStringList menus;
    for (QAction *a : w->menuBar()->actions())
        menus << Translator::withoutMnemonic(a->text());
    QCOMPARE(menus, (QStringList{"Constructor", "Tools"}));
    QCOMPARE(rows("SELECT name FROM sqlite_master WHERE name LIKE 't%'"), QStringList());
    QVERIFY(TestEnv::boxes().isEmpty());
    shot("1-firstStart");
}

// --- 2 ---------------------------------------------------------------------

void tst_newUserJourney::defineClientOrderAndConstants()
{
    // Client comes from the shared defineClientNameCity helper. Order is built here field by
    // field, with a second detail tab named Delivery.
    windowFixture::menuAction(w.get(), "Structure")->trigger();
    QVERIFY(w->structurePage()->isVisible());
    auto *create = w->structurePage()->findChild<QToolButton *>("btn_Create");

    clickIntoModal(create, "modalObjList", defineClientNameCity);

    clickIntoModal(create, "modalObjList", [](QWidget *d) {
        QTest::keyClicks(child<QLineEdit>(d, "editName"), "Order");
        click(child<QRadioButton>(d, "rbImpExpShow"));
        // The second detail tab first, so that fields can go onto it.
        addDetailTab(d, "Delivery");

        addByDoubleClick(d, "Number");
        click(child<QRadioButton>(d, "rbNumAutogenYes"));
        addByDoubleClick(d, "String");
        retype(child<QLineEdit>(d, "editStringName"), "Title");
        inListAndFilter(d, "String");
        addByDoubleClick(d, "Date");
        inListAndFilter(d, "Date");
        // The filter starts two months back, so that it shows the recent orders.
        QCOMPARE(child<QComboBox>(d, "boxDateFilterInitial")->currentText(), QString("today"));
        auto *offset = child<QSpinBox>(d, "spinDateFilterOffset");
        // Ctrl+A selects the spin box's text so that "-60" replaces it; Tab commits the value.
        QTest::keyClick(offset, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(offset, "-60");
        QTest::keyClick(offset, Qt::Key_Tab);
        QCOMPARE(offset->value(), -60);
        addSwitchField(d, "Status", {"New", "Paid", "Sent"});
        inListAndFilter(d, "Radio");
        addByDrop(d, "Object");
        choose(child<QComboBox>(d, "boxObjList"), "Client");
        inListAndFilter(d, "Obj");
        addByDoubleClick(d, "Label");
        retype(child<QLineEdit>(d, "editLabelName"), "Where to");
        choose(child<QComboBox>(d, "boxLabel_Tab"), "Delivery");
        addByDoubleClick(d, "String");
        retype(child<QLineEdit>(d, "editStringName"), "Address");
        choose(child<QComboBox>(d, "boxString_Tab"), "Delivery");
        QCOMPARE(itemTexts(child<QListWidget>(d, "listFields")),
                 (QStringList{"Number", "Title", "Date", "Status", "Client", "Where to", "Address"}));
        QTest::mouseClick(child<QPushButton>(d, "ctrl_Save"), Qt::LeftButton);
    });

    omObject *client = w->objectByName("Client");
    omObject *order = w->objectByName("Order");
    QVERIFY(client && order);
    clientId = client->id;
    orderId = order->id;
    QCOMPARE(fieldNames(*client), (QStringList{"Name", "City"}));
    // Seven fields but nine columns: f0 for the record id, three for the Date field (f3, f3_d,
    // f3_m), and none for the "Where to" label, so f6 is absent.
    QCOMPARE(fieldNames(*order), (QStringList{"Number", "Title", "Date", "Status", "Client", "Where to", "Address"}));
    QCOMPARE(order->detailTabs.ordered().size(), 2);
    QCOMPARE(order->detailTabs.value(order->fieldByName("Address")->tab), QString("Delivery"));
    QCOMPARE(order->detailTabs.value(order->fieldByName("Where to")->tab), QString("Delivery"));
    // Client was left on the first detail tab, the same tab as Number.
    QCOMPARE(order->fieldByName("Client")->tab, order->fieldByName("Number")->tab);
    QCOMPARE(windowFixture::tableColumns(w.get(), clientId), (QStringList{"f0", "f1", "f2"}));
    QCOMPARE(windowFixture::tableColumns(w.get(), orderId),
             (QStringList{"f0", "f1", "f2", "f3", "f3_d", "f3_m", "f4", "f5", "f7"}));
    QStringList buttons;
    for (QToolButton *b : windowFixture::objectButtons(w.get()))
        buttons << b->text();
    QCOMPARE(buttons, (QStringList{"Client", "Order"}));

    // Two constants through the constants page and its dialog.
    windowFixture::menuAction(w.get(), "Constants")->trigger();
    auto *page = w->findChild<sdiConstants *>("sdiConstants");
    QVERIFY(page && page->isVisible());
    // The constants table lists them by name, so Firm comes before VAT though it was entered
    // second.
    for (const auto &constant : {qMakePair(QString("VAT"), QString("20")), qMakePair(QString("Firm"), QString("Acme Ltd"))})
        clickIntoModal(page->findChild<QToolButton *>("btn_Create"), "modalConst", [constant](QWidget *d) {
            QTest::keyClicks(child<QLineEdit>(d, "editName"), constant.first);
            QTest::keyClicks(child<QLineEdit>(d, "editValue"), constant.second);
            QTest::mouseClick(child<QPushButton>(d, "ctrl_Save"), Qt::LeftButton);
        });
    auto *table = page->findChild<QTableWidget *>("tbl_Const");
    QStringList shown;
    for (int r = 0; r < table->rowCount(); ++r)
        shown << table->item(r, 0)->text() + '=' + table->item(r, 1)->text();
    QCOMPARE(shown, (QStringList{"Firm=Acme Ltd", "VAT=20"}));
    QCOMPARE(w->constants()->value("VAT"), QString("20"));
    QCOMPARE(w->constants()->value("Firm"), QString("Acme Ltd"));
    QVERIFY(TestEnv::boxes().isEmpty());
    shot("2-constants");
}

// --- 3 ---------------------------------------------------------------------

void tst_newUserJourney::enterCopyEditDeleteRecords()
{
    formSdi *clients = visit("Client");
    QVERIFY(clients);
    auto *createClient = clients->list->findChild<QToolButton *>("btn_Create");
    // Editor names are formModal_<object id>_<tab>; creating a client opens only the tab-0 editor.
    const QString clientEditor = QStringLiteral("formModal_%1_0").arg(clientId);
    for (const auto &c : {qMakePair(QString("Acme"), QString("Lviv")), qMakePair(QString("Bolt"), QString("Kyiv"))})
        runEditors(createClient,
                   {[c](formModal *e) {
                       typeText(e, "edit_0", c.first);
                       typeText(e, "edit_1", c.second);
                       save(e);
                   }},
                   {clientEditor});
    QCOMPARE(shownRows(clients), (QStringList{"Acme|Lviv", "Bolt|Kyiv"}));

    formSdi *orders = visit("Order");
    QVERIFY(orders);
    const QString first = QStringLiteral("formModal_%1_0").arg(orderId);
    // The second editor is named after the tab that the Address field was put on.
    const QString second =
        QStringLiteral("formModal_%1_%2").arg(orderId).arg(w->objectById(orderId)->fieldByName("Address")->tab);
    struct Order {
        QString title;
        QDate date;
        QString status;
        QString client;
        QString address;
    };
    // All three dates lie after the filter's start 60 days back, so all three orders are listed.
    // The last one is 20 days ahead.
    const QList<Order> entered{{"Desk", day(-40), "Paid", "Acme", "Main St 1"},
                               {"Chair", day(-10), "New", "Bolt", "Oak Rd 2"},
                               {"Lamp", day(20), "Sent", "Acme", "Elm Ave 3"}};
    int number = 0;
    for (const Order &o : entered) {
        ++number;
        runEditors(orders->list->findChild<QToolButton *>("btn_Create"),
                   {[o, number](formModal *e) {
                        QCOMPARE(child<QDoubleSpinBox>(e, "dspin_0")->value(), double(number));
                        typeText(e, "edit_1", o.title);
                        tabIntoDate(child<QLineEdit>(e, "edit_1"), child<QDateEdit>(e, "date_2"), o.date);
                        pickVariant(child<QWidget>(e, "radio_3"), o.status);
                        choose(child<QComboBox>(e, "combo_4"), o.client);
                        if (number == 1)
                            e->grab().save("/tmp/journey-shots/3-recordEditor.png");
                        save(e);
                    },
                    [o](formModal *e) {
                        QVERIFY(e->findChild<QLabel *>("label"));
                        typeText(e, "edit_0", o.address);
                        save(e);
                    }},
                   {first, second});
    }
    QCOMPARE(shownRows(orders), (QStringList{"1|Desk|" + shown(-40) + "|Paid|Acme", "2|Chair|" + shown(-10) + "|New|Bolt",
                                             "3|Lamp|" + shown(20) + "|Sent|Acme"}));
    shot("3-ordersEntered");

    // A copy of the chair: a new number, the rest as it was but the title.
    selectRecord(orders, "2");
    runEditors(orders->detail->findChild<QToolButton *>("btn_Copy"),
               {[](formModal *e) {
                   QCOMPARE(child<QDoubleSpinBox>(e, "dspin_0")->value(), 4.0);
                   QCOMPARE(child<QLineEdit>(e, "edit_1")->text(), QString("Chair"));
                   typeText(e, "edit_1", "Stool");
                   save(e);
               }},
               {first});
    // The lamp edited: its status and title.
    selectRecord(orders, "3");
    runEditors(orders->detail->findChild<QToolButton *>("btn_Edit"),
               {[](formModal *e) {
                   QCOMPARE(child<QLineEdit>(e, "edit_1")->text(), QString("Lamp"));
                   typeText(e, "edit_1", "Lamp XL");
                   pickVariant(child<QWidget>(e, "radio_3"), "Paid");
                   save(e);
               }},
               {first});
    // Its address, on the second tab, through that tab's own Edit button.
    auto *detailTabs = orders->detail->findChild<QTabWidget *>("tabs_Detail");
    showTab(detailTabs, 1);
    QCOMPARE(detailTabs->tabText(1), QString("Delivery"));
    runEditors(orders->detail->findChild<QToolButton *>("btn_Edit2"),
               {[](formModal *e) {
                   QCOMPARE(child<QLineEdit>(e, "edit_0")->text(), QString("Elm Ave 3"));
                   typeText(e, "edit_0", "Elm Ave 30");
                   save(e);
               }},
               {second});
    // Exactly one line edit on the Delivery tab must show the new address.
    QList<QLineEdit *> shownAddress;
    for (QLineEdit *line : detailTabs->widget(1)->findChildren<QLineEdit *>())
        if (line->text() == "Elm Ave 30")
            shownAddress << line;
    QCOMPARE(shownAddress.size(), 1);
    QVERIFY(detailTabs->widget(1)->findChild<QLabel *>("label"));
    QCOMPARE(detailTabs->widget(1)->findChild<QLabel *>("label")->text(), QString("Where to"));
    shot("3-deliveryTab");
    showTab(detailTabs, 0);

    // The chair deleted, once the question is answered Yes.
    deleteShown(orders, "2", 0, "Record deletion",
                "Warning: all references on deleted record from other objects will be lost.\nDelete record?");

    // With order 2 deleted, the list holds numbers 1, 3 and 4 in number order.
    QCOMPARE(shownRows(orders), (QStringList{"1|Desk|" + shown(-40) + "|Paid|Acme", "3|Lamp XL|" + shown(20) + "|Paid|Acme",
                                             "4|Stool|" + shown(-10) + "|New|Bolt"}));
    // Reads the raw table: the switch is stored as its variant index (Paid 1, New 0), Client as
    // the client's record id (Acme 1, Bolt 2), and the Address in f7. date(f3) gives the ISO day,
    // and IFNULL shows '-' for an empty address.
    const QString jd = "SELECT f1, f2, date(f3), f4, f5, IFNULL(f7, '-') FROM t%1 ORDER BY f1";
    QCOMPARE(rows(jd.arg(orderId)), (QStringList{"1|Desk|" + iso(-40) + "|1|1|Main St 1", "3|Lamp XL|" + iso(20) + "|1|1|Elm Ave 30",
                                                 "4|Stool|" + iso(-10) + "|0|2|Oak Rd 2"}));
    // Orders shown, then orders in all: 3 of 3.
    QCOMPARE(orders->list->findChild<QLabel *>("labelRecCount")->text(), QString("3 of 3"));
}

// --- 4 ---------------------------------------------------------------------

void tst_newUserJourney::filterListAndFollowLink()
{
    // Each filter control is found by its field's id. The date filter starts 60 days back, as set
    // when the object was defined.
    formSdi *orders = visit("Order");
    QVERIFY(orders);
    omObject *order = w->objectById(orderId);
    auto *title = qobject_cast<QLineEdit *>(orders->filterArea->control(order->fieldByName("Title")->id));
    auto *date = qobject_cast<QDateEdit *>(orders->filterArea->control(order->fieldByName("Date")->id));
    QWidget *status = orders->filterArea->control(order->fieldByName("Status")->id);
    auto *client = qobject_cast<QComboBox *>(orders->filterArea->control(order->fieldByName("Client")->id));
    QVERIFY(title && date && status && client);
    const QString desk = "1|Desk|" + shown(-40) + "|Paid|Acme";
    const QString lamp = "3|Lamp XL|" + shown(20) + "|Paid|Acme";
    const QString stool = "4|Stool|" + shown(-10) + "|New|Bolt";
    QCOMPARE(date->date(), day(-60));
    QCOMPARE(shownRows(orders), (QStringList{desk, lamp, stool}));

    // Text: any letter case, anywhere in the title.
    QTest::mouseClick(title, Qt::LeftButton);
    // "L" keeps Lamp XL and Stool, whose l is lower case, so matching ignores case. "La" keeps
    // only the lamp, and the counter reads "1 of 3".
    QTest::keyClicks(title, "L");
    QCOMPARE(shownRows(orders), (QStringList{lamp, stool}));
    QTest::keyClicks(title, "a");
    QCOMPARE(shownRows(orders), QStringList{lamp});
    QCOMPARE(orders->list->findChild<QLabel *>("labelRecCount")->text(), QString("1 of 3"));
    QTest::keyClick(title, Qt::Key_Backspace);
    QTest::keyClick(title, Qt::Key_Backspace);
    QCOMPARE(shownRows(orders), (QStringList{desk, lamp, stool}));

    // Date: the orders on or after the day.
    tabIntoDate(title, date, day(-20));
    QCOMPARE(shownRows(orders), (QStringList{lamp, stool}));
    // Switch, on top of the date.
    pickVariant(status, "Paid");
    QCOMPARE(shownRows(orders), QStringList{lamp});
    shot("4-filtered");

    // Clear brings every control back to where it started.
    QTest::mouseClick(orders->filterArea->findChild<QToolButton *>("btn_Clear"), Qt::LeftButton);
    QCOMPARE(date->date(), day(-60));
    QCOMPARE(shownRows(orders), (QStringList{desk, lamp, stool}));

    // Link: the orders of one client.
    QStringList clientsOffered;
    for (int i = 0; i < client->count(); ++i)
        clientsOffered << client->itemText(i);
    // The link filter offers an empty entry first; choosing it removes the filter again.
    QCOMPARE(clientsOffered, (QStringList{"", "Acme", "Bolt"}));
    choose(client, "Bolt");
    QCOMPARE(shownRows(orders), QStringList{stool});
    choose(client, "");
    QCOMPARE(shownRows(orders), (QStringList{desk, lamp, stool}));

    // From an order's client to the client's own form, and back.
    selectRecord(orders, "1");
    QPushButton *go = nullptr;
    // The goto button's name ends with _<clientId>; if several match, the last one found is kept.
    for (QPushButton *b : orders->detail->findChildren<QPushButton *>())
        if (b->objectName().startsWith("sel_Goto_") && b->objectName().endsWith(QString("_%1").arg(clientId)))
            go = b;
    QVERIFY(go && go->isVisible());
    QTest::mouseClick(go, Qt::LeftButton);
    // Following the link shows the client form, hides the orders and moves the checked object
    // button. The client selected must be Acme's record id, as read from its table.
    formSdi *clients = w->browseForm(clientId);
    QVERIFY(clients && clients->isVisible());
    QVERIFY(orders->isHidden());
    QVERIFY(w->findChild<QToolButton *>(QString("tool_%1").arg(clientId))->isChecked());
    QVERIFY(!w->findChild<QToolButton *>(QString("tool_%1").arg(orderId))->isChecked());
    const int acme = rows(QString("SELECT f0 FROM t%1 WHERE f1 = 'Acme'").arg(clientId)).value(0).toInt();
    QCOMPARE(clients->list->selected(), acme);
    QCOMPARE(clients->detail->recordId, acme);
    QCOMPARE(clients->detail->findChild<QLineEdit *>("line_0")->text(), QString("Acme"));

    // Visiting Order again returns the same form instance, still on record 1 and with every order
    // listed.
    QCOMPARE(visit("Order"), orders);
    QCOMPARE(orders->list->selected(), 1);
    QCOMPARE(orders->detail->recordId, 1);
    QCOMPARE(shownRows(orders), (QStringList{desk, lamp, stool}));
    QVERIFY(TestEnv::boxes().isEmpty());
}

// --- 5 ---------------------------------------------------------------------

// Every column of the orders' table but the record id.
static QString ordersNoIds(int orderId)
{
    // Every column but f0, including the raw date columns, so the round trip must restore them
    // too. Record ids are left out because they may change on import.
    return QStringLiteral("SELECT f1, f2, f3, f3_d, f3_m, f4, f5, IFNULL(f7, '-') FROM t%1 ORDER BY f1").arg(orderId);
}

// Exports the orders to a ';'-separated UTF-8 file with a header of field names. The "Where to"
// label has no column and is left out. Then it deletes every order and imports the file again.
// Afterwards the list and the id-less table rows must match what they were before, and the client
// table must still hold its 2 rows.
void tst_newUserJourney::exportDeleteAllImportBack()
{
    formSdi *orders = visit("Order");
    QVERIFY(orders);
    const QString table = QString("t%1").arg(orderId);
    const QString noIds = ordersNoIds(orderId);
    const QStringList listBefore = shownRows(orders);
    orderRows = rows(noIds);
    QCOMPARE(orderRows.size(), 3);

    // Set before the click, so the file dialog handler returns it for the export and again for the
    // import.
    csvPath = QDir().absoluteFilePath("orders.csv");
    QTest::mouseClick(orders->list->findChild<QToolButton *>("btn_Export"), Qt::LeftButton);
    QFile file(csvPath);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(QString::fromUtf8(file.readAll()),
             "Number;Title;Date;Status;Client;Address\n"
             "1;Desk;" + shown(-40) + ";Paid;Acme;Main St 1\n"
             "3;Lamp XL;" + shown(20) + ";Paid;Acme;Elm Ave 30\n"
             "4;Stool;" + shown(-10) + ";New;Bolt;Oak Rd 2\n");
    file.close();
    QVERIFY(TestEnv::boxes().isEmpty());

    // Two Yes answers are queued, one for each question that "Delete all" asks.
    TestEnv::answerNext(0);
    TestEnv::answerNext(0);
    contextAction(orders, 1, "Delete all");
    QCOMPARE(TestEnv::boxes().size(), 2);
    QCOMPARE(TestEnv::boxes().at(0).text, QString("Delete visible records?"));
    QCOMPARE(TestEnv::boxes().at(1).text, QString("All object records matching filter will be deleted. Continue?"));
    QCOMPARE(shownRows(orders), QStringList());
    QCOMPARE(rows("SELECT COUNT(*) FROM " + table), QStringList{"0"});
    QCOMPARE(orders->list->findChild<QLabel *>("labelRecCount")->text(), QString("0 of 0"));
    TestEnv::clearBoxes();

    QTest::mouseClick(orders->list->findChild<QToolButton *>("btn_Import"), Qt::LeftButton);
    auto *dialog = orders->findChild<modalImport *>();
    QVERIFY(dialog && dialog->isVisible());
    QCOMPARE(dialog->findChild<QComboBox *>("boxEncoding")->currentText(), QString("UTF-8"));
    QCOMPARE(dialog->findChild<QTableView *>("tablePreview")->model()->rowCount(), 3);
    dialog->grab().save("/tmp/journey-shots/5-importDialog.png");
    QTest::mouseClick(dialog->findChild<QPushButton *>("ctrl_Ok"), Qt::LeftButton);
    QVERIFY(TestEnv::boxes().isEmpty());
    QCOMPARE(shownRows(orders), listBefore);
    QCOMPARE(rows(noIds), orderRows);
    QCOMPARE(rows(QString("SELECT COUNT(*) FROM t%1").arg(clientId)), QStringList{"2"});
}

// --- 6 ---------------------------------------------------------------------

void tst_newUserJourney::restartKeepsEverything()
{
    const QStringList listBefore = shownRows(visit("Order"));
    // Inside the offscreen platform's screen of 800 x 600.
    w->resize(720, 500);
    w->move(60, 70);
    const QRect placed = w->geometry();
    QCOMPARE(placed.size(), QSize(720, 500));
    restart();
    {
        // The block ends the QSettings before the window is checked. A non-empty MW/Geometry means
        // closing the window saved its geometry.
        QSettings ini("Vesk.ini", QSettings::IniFormat);
        QVERIFY(!ini.value("MW/Geometry").toByteArray().isEmpty());
    }
    // The offscreen platform keeps a window where it is put and draws no
    // frame, so the place comes back exactly, as under a bare X server.
    QCOMPARE(w->size(), QSize(720, 500));
    QCOMPARE(w->geometry(), placed);
    QCOMPARE(rows(ordersNoIds(orderId)), orderRows);

    omObject *order = w->objectById(orderId);
    QVERIFY(order && w->objectById(clientId));
    QCOMPARE(fieldNames(*order), (QStringList{"Number", "Title", "Date", "Status", "Client", "Where to", "Address"}));
    QCOMPARE(fieldNames(*w->objectById(clientId)), (QStringList{"Name", "City"}));
    QStringList buttons;
    for (QToolButton *b : windowFixture::objectButtons(w.get()))
        buttons << b->text();
    QCOMPARE(buttons, (QStringList{"Client", "Order"}));
    formSdi *orders = visit("Order");
    QVERIFY(orders);
    QCOMPARE(shownRows(orders), listBefore);
    QCOMPARE(shownRows(visit("Client")), (QStringList{"Acme|Lviv", "Bolt|Kyiv"}));
    QCOMPARE(w->constants()->value("VAT"), QString("20"));
    QCOMPARE(w->constants()->value("Firm"), QString("Acme Ltd"));
    // Exactly the two constants entered, no more.
    QCOMPARE(w->constants()->size(), 2);
    QVERIFY(TestEnv::boxes().isEmpty());
    shot("6-restarted");
}

// --- 7 ---------------------------------------------------------------------

static QStringList menuTexts(MainWindow *w, int menu)
{
    // The top-level title comes first, then the items of its menu with separators skipped. A
    // missing menu gives a list holding one empty string.
    QStringList out;
    QAction *top = w->menuBar()->actions().value(menu);
    // The texts, their mnemonic marks aside.
    out << (top ? Translator::withoutMnemonic(top->text()) : QString());
    if (top && top->menu())
        for (QAction *a : top->menu()->actions())
            if (!a->isSeparator())
                out << Translator::withoutMnemonic(a->text());
    return out;
}

// The language combo is clicked open as a person would, and its popup is closed before choosing. A
// restart notice must show, and Save must close the dialog; saved records whether it did. The
// menus stay English until the program starts again.
void tst_newUserJourney::russianAfterRestart()
{
    QAction *settingsAction = windowFixture::menuAction(w.get(), "Settings");
    QVERIFY(settingsAction);
    bool saved = false;
    onNextModal([&saved](QWidget *d) {
        QCOMPARE(d->objectName(), QString("modalOptions"));
        auto *language = child<QComboBox>(d, "boxLanguage");
        QTest::mouseClick(language, Qt::LeftButton);
        if (QWidget *popup = QApplication::activePopupWidget())
            popup->close();
        choose(language, "Russian");
        QVERIFY(child<QLabel>(d, "labelRestartNeeded")->isVisible());
        QTest::mouseClick(child<QPushButton>(d, "ctrl_Save"), Qt::LeftButton);
        saved = !d->isVisible();
    });
    settingsAction->trigger();
    QVERIFY(saved);
    // The language waits for the next start.
    QCOMPARE(menuTexts(w.get(), 0), (QStringList{"Constructor", "Structure", "Constants"}));

    restart();
    QCOMPARE(menuTexts(w.get(), 0), (QStringList{"Конструктор", "Структура", "Константы"}));
    // The second menu: its title and then its items.
    QCOMPARE(menuTexts(w.get(), 1), (QStringList{"Сервис", "Настройки", "Онлайн-справка", "Новости", "О программе"}));

    formSdi *orders = visit("Order");
    QVERIFY(orders);
    QCOMPARE(orders->list->findChild<QToolButton *>("btn_Create")->text(), QString("Создать"));
    QCOMPARE(orders->list->findChild<QToolButton *>("btn_Export")->text(), QString("Экспорт"));
    QCOMPARE(orders->list->findChild<QToolButton *>("btn_Import")->text(), QString("Импорт"));
    QCOMPARE(orders->filterArea->findChild<QToolButton *>("btn_Clear")->text(), QString("Очистить"));
    QCOMPARE(orders->filterArea->findChild<QTabWidget *>()->tabText(0), QString("Фильтр"));
    QCOMPARE(orders->detail->findChild<QToolButton *>("btn_Edit")->text(), QString("Изменить"));
    QCOMPARE(orders->detail->findChild<QToolButton *>("btn_Copy")->text(), QString("Копировать"));
    QCOMPARE(orders->detail->findChild<QToolButton *>("btn_Delete")->text(), QString("Удалить"));
    QLabel *counter = orders->list->findChild<QLabel *>("labelRecCount");
    QCOMPARE(counter->text(), QString("3 из 3"));
    shot("7-russian");

    // The record editor's buttons; Cancel leaves the orders as they were.
    runEditors(orders->list->findChild<QToolButton *>("btn_Create"),
               {[](formModal *e) {
                   QCOMPARE(child<QPushButton>(e, "ctrl_Save")->text(), QString("&Сохранить"));
                   QCOMPARE(child<QPushButton>(e, "ctrl_Cancel")->text(), QString("&Отмена"));
                   QTest::mouseClick(child<QPushButton>(e, "ctrl_Cancel"), Qt::LeftButton);
               }},
               {QStringLiteral("formModal_%1_0").arg(orderId)});

    // The deletion question in Russian; answered No, nothing goes.
    deleteShown(orders, "1", 1, "Удаление записи",
                "Внимание: все ссылки других объектов на удаляемую запись будут потеряны.\nУдалить запись?");
    QCOMPARE(shownRows(orders).size(), 3);
}

VESK_TEST_MAIN(tst_newUserJourney)
#include "tst_newUserJourney.moc"

/*
 * Drives the program's own structure dialog as a person would and checks that open browse forms,
 * the SQLite tables and a restarted window all follow each change. init builds Client and Order
 * through the create dialog, writes their records directly, and opens both forms with a filter and
 * a selection; each test then edits through editObject, which reaches the dialog through the
 * Structure menu. seen turns an object's page into lines of text, so expectations are written as
 * such lines, and checkRestartShowsSame compares them before and after a restart. TestEnv records
 * message boxes, and tests expect none unless they answer one.
 */
#include "MainWindow.h"
#include "TestEnv.h"
#include "areaDetail.h"
#include "areaFilter.h"
#include "areaList.h"
#include "browseFormTexts.h"
#include "ctorFixture.h"
#include "formSdi.h"
#include "omObjLinkField.h"
#include "omObject.h"
#include "personActions.h"
#include "quietMainWindow.h"
#include "sdiConstants.h"
#include "sdiObjects.h"
#include "windowFixture.h"

#include <QAbstractSpinBox>
#include <QBoxLayout>
#include <QFormLayout>
#include <QGridLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QSlider>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTableView>
#include <QTableWidget>

using namespace personActions;

// A line of what seen() returned, with the whole of it shown when missing.
#define SEES(lines, line) QVERIFY2((lines).contains(line), qPrintable(QString(line) + "\n  seen: " + (lines).join("\n        ")))

// A person changes the structure while they work: the browse forms of
// Client and Order are open, Order's with a filter typed, a record selected
// and its second detail tab on show. After each change through the real
// object dialog, what the window shows and what the tables hold must follow
// the new definition, and a restart must show the same again.
class tst_liveStructure : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void changeOrder_data();
    void changeOrder();
    void clientMainFieldAndNames();
    void linkTextsFollowMainField_data();
    void linkTextsFollowMainField();
    void addedFieldInRecordEditor();
    void linkSourceChanged();
    void deleteObjectWhoseFormIsOpen();
    void deleteLinkedObjectRefused();
    void newObjectOpenedAtOnce();
    void constantsWhileFormOpen();
    void cancelChangesNothing();

private:
    void start();
    void restart();
    void defineAndFill();
    void openForms();
    void selectObject(const QString &name);
    void editObject(const QString &name, const std::function<void(QWidget *)> &act);
    formSdi *visit(const QString &objectName);
    QStringList seen(const QString &objectName);
    QStringList rows(const QString &sql);
    void checkRestartShowsSame(const QStringList &objects);

    // Held for the whole run; initTestCase requires its freshCache to succeed before any test
    // runs.
    QuietPromo promo;
    std::unique_ptr<MainWindow> w;
    // Ids of Client and Order as saved by defineAndFill; their tables are named t plus the id, so
    // queries are built from these and not from fixed numbers.
    int clientId = 0;
    int orderId = 0;
};

void tst_liveStructure::initTestCase()
{
    QVERIFY(QuietPromo::freshCache());
}

void tst_liveStructure::init()
{
    TestEnv::clearBoxes();
    windowFixture::enterFreshFolder(QStringLiteral("live"));
    // The window must exist before the structure is defined, and the forms can only be opened once
    // both objects and their records exist.
    start();
    defineAndFill();
    openForms();
}

void tst_liveStructure::cleanup()
{
    w.reset();
    windowFixture::leaveFolder();
}

void tst_liveStructure::start()
{
    // restart goes through this same path, so a restarted window is built exactly as the first one
    // was.
    w = std::make_unique<MainWindow>();
    w->show();
    w->activateWindow();
    // Waiting until the window is active lets the mouse and key clicks that follow reach it.
    QVERIFY(QTest::qWaitForWindowActive(w.get()));
}

void tst_liveStructure::restart()
{
    // The close must be accepted before the window is destroyed; a refused close fails the test
    // here.
    QVERIFY(w->close());
    w.reset();
    start();
}

QStringList tst_liveStructure::rows(const QString &sql)
{
    // Rows come back as cell texts joined by '|', with NULL cells written as the text NULL, which
    // expectations such as "1|Desk|1|1|Main St 1|NULL" rely on.
    return windowFixture::queryRows(w.get(), sql, QStringLiteral("NULL"));
}

static void saveDialog(QWidget *d)
{
    // Saving goes through the dialog's own Save button, so the dialog's whole save path runs.
    QTest::mouseClick(child<QPushButton>(d, "ctrl_Save"), Qt::LeftButton);
}

static void inListAndFilter(QWidget *d, const QString &page)
{
    // page is the field kind's part of the radio-button names: "Obj" gives rbObjInListYes and
    // rbObjInFilterYes.
    for (const char *choice : {"InListYes", "InFilterYes"})
        click(d->findChild<QRadioButton *>("rb" + page + choice));
}

// Client: Name (the main field, in the filter), City (in the list).
// Order: Title (main, in the filter), Status (switch, in the list), Client
// (link, in the list and filter), Address on the second tab "Delivery".
void tst_liveStructure::defineAndFill()
{
    windowFixture::menuAction(w.get(), "Structure")->trigger();
    auto *create = w->structurePage()->findChild<QToolButton *>("btn_Create");
    clickIntoModal(create, "modalObjList", defineClientNameCity);
    // Order gets its second detail tab before any field, so Address can then be put on Delivery
    // through boxString_Tab.
    clickIntoModal(create, "modalObjList", [](QWidget *d) {
        QTest::keyClicks(child<QLineEdit>(d, "editName"), "Order");
        click(child<QRadioButton>(d, "rbImpExpShow"));
        addDetailTab(d, "Delivery");
        addByDoubleClick(d, "String");
        retype(child<QLineEdit>(d, "editStringName"), "Title");
        click(child<QRadioButton>(d, "rbStringInFilterYes"));
        addSwitchField(d, "Status", {"New", "Paid"});
        click(child<QRadioButton>(d, "rbRadioInListYes"));
        addByDoubleClick(d, "Object");
        // The link's source is Client, so Order can only be defined after Client exists.
        choose(child<QComboBox>(d, "boxObjList"), "Client");
        inListAndFilter(d, "Obj");
        addByDoubleClick(d, "String");
        retype(child<QLineEdit>(d, "editStringName"), "Address");
        choose(child<QComboBox>(d, "boxString_Tab"), "Delivery");
        saveDialog(d);
    });
    omObject *client = w->objectByName("Client");
    omObject *order = w->objectByName("Order");
    QVERIFY(client && order);
    clientId = client->id;
    orderId = order->id;
    QCOMPARE(fieldNames(*order), (QStringList{"Title", "Status", "Client", "Address"}));
    // f0 is the record id and f1 to f4 follow the field order Title, Status, Client, Address; the
    // inserts below rely on this mapping.
    QCOMPARE(windowFixture::tableColumns(w.get(), orderId), (QStringList{"f0", "f1", "f2", "f3", "f4"}));

    // The records themselves: entering them is other suites' business.
    QSqlQuery q(*w->database());
    QVERIFY(q.exec(QString("INSERT INTO t%1 (f0, f1, f2) VALUES (1, 'Acme', 'Lviv'), (2, 'Bolt', 'Kyiv')")
                       .arg(clientId)));
    // Status 1 shows Paid and 0 New, and f3 holds the Client record id: Desk and Chair belong to
    // Acme (1), Lamp to Bolt (2).
    QVERIFY(q.exec(QString("INSERT INTO t%1 (f0, f1, f2, f3, f4) VALUES (1, 'Desk', 1, 1, 'Main St 1'), "
                           "(2, 'Lamp', 0, 2, 'Elm Ave 3'), (3, 'Chair', 0, 1, 'Oak Rd 2')")
                       .arg(orderId)));
}

formSdi *tst_liveStructure::visit(const QString &objectName)
{
    return windowFixture::visit(w.get(), objectName);
}

static void selectRow(formSdi *form, const QString &firstCell)
{
    const areaListModel *model = form->list->rows();
    // The row is found by its first column's text and the cell's centre is clicked; the check that
    // the detail then holds that row's record id proves the click reached the detail area.
    for (int r = 0; r < model->rowCount(); ++r)
        if (model->index(r, 0).data().toString() == firstCell) {
            QTableView *table = form->list->table();
            QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, table->visualRect(model->index(r, 0)).center());
            QCOMPARE(form->detail->recordId, model->recordId(r));
            return;
        }
    QFAIL(qPrintable("no row " + firstCell));
}

// Both forms opened, Order's filtered to titles with an "a", the lamp
// selected and its delivery tab on show.
void tst_liveStructure::openForms()
{
    QVERIFY(visit("Client"));
    formSdi *orders = visit("Order");
    QVERIFY(orders);
    // Rows come sorted by the main field, Title, so Chair precedes Desk and Lamp whatever the
    // insert order.
    QCOMPARE(shownRows(orders), (QStringList{"Chair|New|Acme", "Desk|Paid|Acme", "Lamp|New|Bolt"}));
    auto *title = qobject_cast<QLineEdit *>(orders->filterArea->control(1));
    QVERIFY(title);
    QTest::mouseClick(title, Qt::LeftButton);
    // Typing "a" keeps Chair and Lamp and drops Desk, whose title has no a.
    QTest::keyClicks(title, "a");
    QCOMPARE(shownRows(orders), (QStringList{"Chair|New|Acme", "Lamp|New|Bolt"}));
    selectRow(orders, "Lamp");
    // Index 1 is Delivery; together with the filter and the selected Lamp this is the state that
    // tests later expect to be kept or dropped.
    showTab(orders->detail->findChild<QTabWidget *>("tabs_Detail"), 1);
    // Setting up must raise no message box, so each test starts with an empty record of boxes.
    QVERIFY(TestEnv::boxes().isEmpty());
}

void tst_liveStructure::selectObject(const QString &name)
{
    auto *list = w->structurePage()->findChild<QListWidget *>("listObj");
    QListWidgetItem *item = itemOf(list, name);
    QVERIFY2(item, qPrintable(name));
    clickItem(list, item);
    // The selection must take before Edit or Del is clicked, since both act on the selected
    // object.
    QVERIFY(item->isSelected());
}

// Through the menu to the structure page, the object selected, Edit, and
// the dialog worked by act (left open, it is cancelled).
void tst_liveStructure::editObject(const QString &name, const std::function<void(QWidget *)> &act)
{
    windowFixture::menuAction(w.get(), "Structure")->trigger();
    QVERIFY(w->structurePage()->isVisible());
    selectObject(name);
    clickIntoModal(w->structurePage()->findChild<QToolButton *>("btn_Edit"), "modalObjList", act);
}

// What a control of the detail area shows.
static QString shownValue(QWidget *control)
{
    // Checks run from the specific to the general, with the last one covering composite controls
    // that hold a line edit; anything else shows as "?", so a mismatch is visible in the failing
    // line.
    if (auto *line = qobject_cast<QLineEdit *>(control))
        return line->text();
    if (auto *spin = qobject_cast<QAbstractSpinBox *>(control))
        return spin->text();
    if (auto *text = qobject_cast<QPlainTextEdit *>(control))
        return text->toPlainText();
    if (auto *label = qobject_cast<QLabel *>(control))
        return label->text();
    if (auto *line = control->findChild<QLineEdit *>())
        return line->text();
    return QStringLiteral("?");
}

// The control beside the name label of that text in one of the widget's
// field grids (detail area, record editor); null when there is none.
static QWidget *controlOfRow(QWidget *form, const QString &name)
{
    // Every grid under the widget is searched and the first matching caption wins; the control is
    // the first item of the layout in column 1.
    for (QGridLayout *grid : form->findChildren<QGridLayout *>())
        for (int r = 0; r < grid->rowCount(); ++r) {
            QLayoutItem *caption = grid->itemAtPosition(r, 0);
            auto *label = caption ? qobject_cast<QLabel *>(caption->widget()) : nullptr;
            QLayoutItem *cell = grid->itemAtPosition(r, 1);
            // A cell that holds a widget directly, with no layout, is skipped, so such a row gives
            // null.
            if (label && label->text() == name && cell && cell->layout() && cell->layout()->count() > 0)
                return cell->layout()->itemAt(0)->widget();
        }
    return nullptr;
}

// The object's page as a person sees it after a click on its button: the
// buttons on the left, the list's title, columns and rows, the filter's
// controls (a link's with its choices), the detail tabs with their fields
// and values, the import/export buttons and the list:detail stretches.
QStringList tst_liveStructure::seen(const QString &objectName)
{
    QStringList out;
    QStringList buttons;
    // The buttons are listed before the form is visited, so "buttons=" still appears when visit
    // finds no form, as in the "button hidden" row.
    for (QToolButton *b : windowFixture::objectButtons(w.get()))
        buttons << b->text();
    out << "buttons=" + buttons.join(',');
    formSdi *form = visit(objectName);
    // A missing form ends the lines after "buttons=" with "no form".
    if (!form)
        return out << "no form";
    out << "title=" + form->list->findChild<QTabWidget *>("tab_List")->tabText(0);
    const areaListModel *model = form->list->rows();
    QStringList headers;
    for (int c = 0; c < model->columnCount(); ++c)
        headers << model->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString();
    out << "headers=" + headers.join('|');
    for (const QString &row : shownRows(form))
        out << "row=" + row;
    QStringList filter;
    // A hidden filter area still yields an empty "filter=" line, so every page gives the same
    // kinds of lines.
    if (form->filterArea->isVisible())
        if (auto *layout = form->filterArea->findChild<QFormLayout *>())
            for (int r = 0; r < layout->rowCount(); ++r) {
                auto *label = qobject_cast<QLabel *>(layout->itemAt(r, QFormLayout::LabelRole)->widget());
                QString entry = label ? label->text() : QString("?");
                // Only combo boxes, such as a link's filter, list their items; an empty first item
                // shows as the leading comma in "Client[,Acme,Bolt]".
                if (auto *combo = qobject_cast<QComboBox *>(layout->itemAt(r, QFormLayout::FieldRole)->widget())) {
                    QStringList items;
                    for (int i = 0; i < combo->count(); ++i)
                        items << combo->itemText(i);
                    entry += '[' + items.join(',') + ']';
                }
                filter << entry;
            }
    out << "filter=" + filter.join(',');
    auto *tabs = form->detail->findChild<QTabWidget *>("tabs_Detail");
    for (int t = 0; t < tabs->count(); ++t) {
        QStringList fields;
        for (QGridLayout *grid : tabs->widget(t)->findChildren<QGridLayout *>())
            for (int r = 0; r < grid->rowCount(); ++r) {
                QLayoutItem *caption = grid->itemAtPosition(r, 0);
                if (auto *label = caption ? qobject_cast<QLabel *>(caption->widget()) : nullptr) {
                    // The value is looked up again by caption text, so two fields with the same
                    // caption on one tab would both show the first one's value.
                    QWidget *control = controlOfRow(tabs->widget(t), label->text());
                    fields << label->text() + ':' + (control ? shownValue(control) : QString());
                }
            }
        out << "tab=" + tabs->tabText(t) + '=' + fields.join(';');
    }
    // isVisibleTo the list makes the result depend on the button itself and not on whether the
    // page is on screen; the bool is printed as 1 or 0, matching "impexp=0".
    out << QString("impexp=%1").arg(form->list->findChild<QToolButton *>("btn_Export")->isVisibleTo(form->list));
    auto *box = qobject_cast<QBoxLayout *>(form->layout());
    // Stretches 0 and 1 of the form's box layout give the list:detail ratio, e.g. "stretch=3:1"
    // after the ratio slider is moved to its end.
    out << QString("stretch=%1:%2").arg(box->stretch(0)).arg(box->stretch(1));
    return out;
}

// The restarted program shows the objects' pages as they were.
void tst_liveStructure::checkRestartShowsSame(const QStringList &objects)
{
    // Every page is read from the current window first; after restart each is read in the same
    // order and compared line by line, including row order and the values of the detail.
    QList<QStringList> before;
    for (const QString &name : objects)
        before << seen(name);
    restart();
    for (int i = 0; i < objects.size(); ++i)
        QCOMPARE(seen(objects.at(i)), before.at(i));
    QVERIFY(TestEnv::boxes().isEmpty());
}

// No browse form is left behind by a change: every one is made again from
// the new definition when its button is clicked.
static void checkFormsDropped(MainWindow *w)
{
    // Zero formSdi children means every browse form was destroyed, including those of objects the
    // change did not touch, such as Client's.
    QCOMPARE(w->findChildren<formSdi *>().size(), 0);
}

// --- changes to Order, one per row -------------------------------------------

using DialogAct = std::function<void(QWidget *)>;
// Lets the dialog actions be stored in a QTest data column.
Q_DECLARE_METATYPE(DialogAct)

void tst_liveStructure::changeOrder_data()
{
    QTest::addColumn<DialogAct>("act");
    QTest::addColumn<QStringList>("expected"); // lines of seen("Order"), or of the window when it has none
    QTest::addColumn<QStringList>("columns");  // of Order's table
    QTest::addColumn<QStringList>("stored");   // Order's rows, every column

    // Defaults for rows that change neither the table nor its records; each row lists only the
    // lines of seen that must be present, not the whole page.
    const QStringList columns{"f0", "f1", "f2", "f3", "f4"};
    const QStringList stored{"1|Desk|1|1|Main St 1", "2|Lamp|0|2|Elm Ave 3", "3|Chair|0|1|Oak Rd 2"};
    // With no filter after the forms are made again, Chair is the first row shown and its address
    // is Oak Rd 2, so the Delivery tab shows that value.
    const QString tabDelivery = "tab=Delivery=Address:Oak Rd 2";

    // The new String field becomes column f5; existing rows hold NULL there despite the default
    // "none", and their list cell and detail value show empty.
    QTest::newRow("field added") << DialogAct([](QWidget *d) {
        addByDoubleClick(d, "String");
        retype(child<QLineEdit>(d, "editStringName"), "Note");
        click(child<QRadioButton>(d, "rbStringInListYes"));
        QTest::keyClicks(child<QLineEdit>(d, "editStringDefault"), "none");
        saveDialog(d);
    }) << QStringList{"headers=Title|Status|Client|Note", "row=Chair|New|Acme|", "row=Desk|Paid|Acme|",
                      "row=Lamp|New|Bolt|", "tab=Detail=Title:Chair;Status:New;Client:Acme;Note:", tabDelivery}
                                 << (columns + QStringList{"f5"})
                                 << QStringList{"1|Desk|1|1|Main St 1|NULL", "2|Lamp|0|2|Elm Ave 3|NULL",
                                                "3|Chair|0|1|Oak Rd 2|NULL"};

    // Removing Title drops column f1 and its filter box; Status leads the list, rows come New,
    // New, Paid, and the detail shows the first of them, Lamp with Bolt and Elm Ave 3.
    QTest::newRow("filtered field removed") << DialogAct([](QWidget *d) {
        selectField(d, "Title");
        QTest::keyClick(child<QListWidget>(d, "listFields"), Qt::Key_Delete);
        saveDialog(d);
    }) << QStringList{"headers=Status|Client", "row=New|Bolt", "row=New|Acme", "row=Paid|Acme",
                      "filter=Client[,Acme,Bolt]", "tab=Detail=Status:New;Client:Bolt", "tab=Delivery=Address:Elm Ave 3"}
                                            << QStringList{"f0", "f2", "f3", "f4"}
                                            << QStringList{"1|1|1|Main St 1", "2|0|2|Elm Ave 3", "3|0|1|Oak Rd 2"};

    // Renaming keeps the table and its columns, so only the button, list title, header, filter and
    // detail texts change while columns and stored stay as they were.
    QTest::newRow("field and object renamed") << DialogAct([](QWidget *d) {
        retype(child<QLineEdit>(d, "editName"), "Purchase");
        selectField(d, "Title");
        retype(child<QLineEdit>(d, "editStringName"), "Subject");
        saveDialog(d);
    }) << QStringList{"buttons=Client,Purchase", "title=Purchase", "headers=Subject|Status|Client",
                      "filter=Subject,Client[,Acme,Bolt]", "tab=Detail=Subject:Chair;Status:New;Client:Acme"}
                                              << columns << stored;

    // Address is moved to Detail before Delivery is deleted, so the field keeps a tab;
    // answerNext(0) sets the answer to the delete question before the click raises it.
    QTest::newRow("field moved, tab deleted") << DialogAct([](QWidget *d) {
        selectField(d, "Address");
        choose(child<QComboBox>(d, "boxString_Tab"), "Detail");
        auto *tabs = child<QTabWidget>(d, "tabs_PropTabs");
        showTab(tabs, 1);
        auto *table = child<QTableWidget>(d, "tbl_DetailTabs");
        QTableWidgetItem *delivery = table->findItems("Delivery", Qt::MatchExactly).value(0);
        QVERIFY(delivery);
        QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, table->visualItemRect(delivery).center());
        TestEnv::answerNext(0);
        click(child<QToolButton>(d, "btn_DetDel"));
        // One row left in the tab table means only Detail remains.
        QCOMPARE(table->rowCount(), 1);
        // The answered question is cleared from the record because changeOrder requires no boxes
        // after the change.
        TestEnv::clearBoxes(); // the question answered
        saveDialog(d);
    }) << QStringList{"tab=Detail=Title:Chair;Status:New;Client:Acme;Address:Oak Rd 2"} << columns << stored;

    QTest::newRow("tab renamed") << DialogAct([](QWidget *d) {
        showTab(child<QTabWidget>(d, "tabs_PropTabs"), 1);
        auto *table = child<QTableWidget>(d, "tbl_DetailTabs");
        QTableWidgetItem *delivery = table->findItems("Delivery", Qt::MatchExactly).value(0);
        QVERIFY(delivery);
        QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, table->visualItemRect(delivery).center());
        // The tab's name dialog is modal, so its handler must be registered before btn_DetEdit is
        // clicked.
        onNextModal([](QWidget *named) {
            retype(child<QLineEdit>(named, "editName"), "Shipping");
            QTest::mouseClick(child<QPushButton>(named, "ctrl_Save"), Qt::LeftButton);
        });
        click(child<QToolButton>(d, "btn_DetEdit"));
        saveDialog(d);
    }) << QStringList{"tab=Shipping=Address:Oak Rd 2"} << columns << stored;

    QTest::newRow("ratio 3:1") << DialogAct([](QWidget *d) {
        auto *slider = child<QSlider>(d, "sliderRatio");
        slider->setFocus();
        // End moves the slider to its maximum, whose hint the dialog shows as 3:1.
        QTest::keyClick(slider, Qt::Key_End);
        QCOMPARE(child<QLabel>(d, "labelRatioHint")->text(), QString("3:1"));
        saveDialog(d);
    }) << QStringList{"stretch=3:1"} << columns << stored;

    QTest::newRow("import/export hidden") << DialogAct([](QWidget *d) {
        click(child<QRadioButton>(d, "rbImpExpHide"));
        saveDialog(d);
    }) << QStringList{"impexp=0"} << columns << stored;

    // Descending by Title puts Lamp first, and the detail follows the first row shown.
    QTest::newRow("sorted descending") << DialogAct([](QWidget *d) {
        click(child<QRadioButton>(d, "rbSortDesc"));
        saveDialog(d);
    }) << QStringList{"row=Lamp|New|Bolt", "row=Desk|Paid|Acme", "row=Chair|New|Acme",
                      "tab=Detail=Title:Lamp;Status:New;Client:Bolt"}
                                       << columns << stored;

    // Moving Address first makes it the main field: the headers start with it and rows sort by
    // address, Elm Ave 3, then Main St 1, then Oak Rd 2.
    QTest::newRow("main field changed") << DialogAct([](QWidget *d) {
        moveFieldBefore(d, "Address", "Title");
        QCOMPARE(itemTexts(child<QListWidget>(d, "listFields")), (QStringList{"Address", "Title", "Status", "Client"}));
        saveDialog(d);
    }) << QStringList{"headers=Address|Title|Status|Client", "row=Elm Ave 3|Lamp|New|Bolt",
                      "row=Main St 1|Desk|Paid|Acme", "row=Oak Rd 2|Chair|New|Acme"}
                                        << columns << stored;

    // With the left-menu button hidden, visit finds no form, so seen gives only the buttons line
    // and "no form".
    QTest::newRow("button hidden") << DialogAct([](QWidget *d) {
        click(child<QRadioButton>(d, "rbInLeftMenu_Hide"));
        saveDialog(d);
    }) << QStringList{"buttons=Client", "no form"} << columns << stored;
}

void tst_liveStructure::changeOrder()
{
    QFETCH(DialogAct, act);
    QFETCH(QStringList, expected);
    QFETCH(QStringList, columns);
    QFETCH(QStringList, stored);

    // After the save, the forms must be gone and the structure page still shown; the table and the
    // rows of both objects are then read straight from the database.
    editObject("Order", act);
    checkFormsDropped(w.get());
    QVERIFY(w->structurePage()->isVisible());
    QCOMPARE(windowFixture::tableColumns(w.get(), orderId), columns);
    QCOMPARE(rows(QString("SELECT * FROM t%1 ORDER BY f0").arg(orderId)), stored);
    // Client's rows must stay untouched by any change to Order.
    QCOMPARE(rows(QString("SELECT * FROM t%1 ORDER BY f0").arg(clientId)), (QStringList{"1|Acme|Lviv", "2|Bolt|Kyiv"}));

    // The name is read back by id because the "field and object renamed" row turns Order into
    // Purchase.
    const QString name = w->objectById(orderId)->name;
    const QStringList now = seen(name);
    for (const QString &line : expected)
        SEES(now, line);
    // On failure the first box's text is printed, so an unexpected warning is readable.
    QVERIFY2(TestEnv::boxes().isEmpty(), qPrintable(TestEnv::boxes().value(0).text));
    checkRestartShowsSame({name, "Client"});
}

// --- Client's main field and names: what Order shows of its clients ------------

void tst_liveStructure::clientMainFieldAndNames()
{
    // Name becomes Company and City is moved before it, so City is Client's main field and both
    // Client's list order and Order's link texts switch to cities.
    editObject("Client", [](QWidget *d) {
        retype(child<QLineEdit>(d, "editName"), "Customer");
        selectField(d, "Name");
        retype(child<QLineEdit>(d, "editStringName"), "Company");
        moveFieldBefore(d, "City", "Company");
        saveDialog(d);
    });
    checkFormsDropped(w.get());
    const QStringList customers = seen("Customer");
    SEES(customers, "buttons=Customer,Order");
    SEES(customers, "title=Customer");
    SEES(customers, "headers=City|Company");
    // Sorted by the new main field.
    QCOMPARE(customers.filter(QRegularExpression("^row=")), (QStringList{"row=Kyiv|Bolt", "row=Lviv|Acme"}));
    SEES(customers, "filter=Company");

    // Order names its clients by their city now, in its list, its filter's
    // choices and its detail.
    const QStringList orders = seen("Order");
    QCOMPARE(orders.filter(QRegularExpression("^row=")),
             (QStringList{"row=Chair|New|Lviv", "row=Desk|Paid|Lviv", "row=Lamp|New|Kyiv"}));
    // Kyiv precedes Lviv although Bolt was entered second, so the choices follow Client's sort by
    // its new main field.
    SEES(orders, "filter=Title,Client[,Kyiv,Lviv]");
    SEES(orders, "tab=Detail=Title:Chair;Status:New;Client:Lviv");
    QVERIFY(TestEnv::boxes().isEmpty());
    checkRestartShowsSame({"Order", "Customer"});
}

// --- Order's link texts follow whatever Client's main field becomes ---------------

void tst_liveStructure::linkTextsFollowMainField_data()
{
    QTest::addColumn<DialogAct>("act");
    QTest::addColumn<QString>("fill"); // SQL run on Client's table after the change, %1 the table
    QTest::addColumn<QStringList>("orderRows");
    QTest::addColumn<QStringList>("texts"); // of Acme, then Bolt, as Order shows them

    // With Name gone, City is the only field and serves as the main field; no fill is needed,
    // since Client's rows already hold the cities.
    QTest::newRow("main field removed") << DialogAct([](QWidget *d) {
        selectField(d, "Name");
        QTest::keyClick(child<QListWidget>(d, "listFields"), Qt::Key_Delete);
        saveDialog(d);
    }) << QString() << QStringList{"row=Chair|New|Lviv", "row=Desk|Paid|Lviv", "row=Lamp|New|Kyiv"}
                                         << QStringList{"Lviv", "Kyiv"};

    // The new Number field takes column f3 after f1 and f2, which the fill sets to 12 for Acme and
    // 7 for Bolt.
    QTest::newRow("number first") << DialogAct([](QWidget *d) {
        addByDoubleClick(d, "Number");
        retype(child<QLineEdit>(d, "editNumberName"), "Code");
        moveFieldBefore(d, "Code", "Name");
        saveDialog(d);
    }) << "UPDATE %1 SET f3 = CASE f0 WHEN 1 THEN 12 ELSE 7 END"
                                  << QStringList{"row=Chair|New|12", "row=Desk|Paid|12", "row=Lamp|New|7"}
                                  << QStringList{"12", "7"};

    // Each stored number must show as the date given in the rows: 2460000 as 2/24/2023 for Acme,
    // 2450000 as 10/9/1995 for Bolt.
    QTest::newRow("date first") << DialogAct([](QWidget *d) {
        addByDoubleClick(d, "Date");
        retype(child<QLineEdit>(d, "editDateName"), "Since");
        moveFieldBefore(d, "Since", "Name");
        saveDialog(d);
    }) << "UPDATE %1 SET f3 = CASE f0 WHEN 1 THEN 2460000 ELSE 2450000 END"
                                << QStringList{"row=Chair|New|2/24/2023", "row=Desk|Paid|2/24/2023",
                                               "row=Lamp|New|10/9/1995"}
                                << QStringList{"2/24/2023", "10/9/1995"};

    // The switch stores the choice's index in the order given, so 1 shows Firm for Acme and 0
    // shows Shop for Bolt.
    QTest::newRow("switch first") << DialogAct([](QWidget *d) {
        addSwitchField(d, "Kind", {"Shop", "Firm"});
        moveFieldBefore(d, "Kind", "Name");
        saveDialog(d);
    }) << "UPDATE %1 SET f3 = CASE f0 WHEN 1 THEN 1 ELSE 0 END"
                                  << QStringList{"row=Chair|New|Firm", "row=Desk|Paid|Firm", "row=Lamp|New|Shop"}
                                  << QStringList{"Firm", "Shop"};
}

// The texts of the choices of the record editor's link control that the
// button opens (the editor is then cancelled).
static QStringList editorLinkChoices(QAbstractButton *opener)
{
    QStringList texts;
    // The editor is modal, so the handler is set before the click; the link control is found by
    // its name starting with combo_.
    onNextModal([&texts](QWidget *editor) {
        for (QComboBox *combo : editor->findChildren<QComboBox *>())
            if (combo->objectName().startsWith("combo_"))
                for (int i = 0; i < combo->count(); ++i)
                    texts << combo->itemText(i);
        QTest::mouseClick(editor->findChild<QPushButton *>("ctrl_Cancel"), Qt::LeftButton);
    });
    QTest::mouseClick(opener, Qt::LeftButton);
    // texts is filled by the time the click returns, since the editor ran and was cancelled within
    // it.
    return texts;
}

void tst_liveStructure::linkTextsFollowMainField()
{
    QFETCH(DialogAct, act);
    QFETCH(QString, fill);
    QFETCH(QStringList, orderRows);
    QFETCH(QStringList, texts);

    editObject("Client", act);
    // An empty fill, as in "main field removed", runs no SQL.
    if (!fill.isEmpty()) {
        QSqlQuery q(*w->database());
        // The fill's %1 becomes Client's table name, t followed by its id.
        QVERIFY2(q.exec(fill.arg(QString("t%1").arg(clientId))), qPrintable(q.lastError().text()));
    }
    const QStringList orders = seen("Order");
    QCOMPARE(orders.filter(QRegularExpression("^row=")), orderRows);
    // The filter's choices in Client's order, the detail of the first row
    // (the chair, Acme's) and the record editor's choices read as the list.
    QStringList choices = orders.filter(QRegularExpression("^filter=")).value(0).section('[', 1).chopped(1).split(',');
    // Three choices: the empty one and one for each client.
    QCOMPARE(choices.size(), 3);
    QCOMPARE(choices.at(0), QString());
    choices.removeFirst();
    choices.sort();
    QStringList sorted = texts;
    sorted.sort();
    // Both sides are sorted, so the check is on the set of texts and not on their order.
    QCOMPARE(choices, sorted);
    SEES(orders, "tab=Detail=Title:Chair;Status:New;Client:" + texts.at(0));
    formSdi *form = w->browseForm(orderId);
    QStringList inEditor = editorLinkChoices(form->detail->findChild<QToolButton *>("btn_Edit"));
    QCOMPARE(inEditor.size(), 3);
    inEditor.removeFirst();
    inEditor.sort();
    QCOMPARE(inEditor, sorted);
    QVERIFY(TestEnv::boxes().isEmpty());
    checkRestartShowsSame({"Order", "Client"});
}

// --- a field added: old records keep theirs, new ones get its default ------------

void tst_liveStructure::addedFieldInRecordEditor()
{
    editObject("Order", [](QWidget *d) {
        addByDoubleClick(d, "String");
        retype(child<QLineEdit>(d, "editStringName"), "Note");
        QTest::keyClicks(child<QLineEdit>(d, "editStringDefault"), "none");
        saveDialog(d);
    });
    formSdi *orders = visit("Order");
    QVERIFY(orders);
    // The field's id is also its column number, so the SELECT below reads column f plus that id.
    const int noteColumn = w->objectById(orderId)->fieldByName("Note")->id;

    // An old record's editor shows the new field empty, and saving it keeps
    // the record's other values.
    selectRow(orders, "Lamp");
    bool edited = false;
    onNextModal([&edited](QWidget *editor) {
        auto *note = qobject_cast<QLineEdit *>(controlOfRow(editor, "Note"));
        auto *title = qobject_cast<QLineEdit *>(controlOfRow(editor, "Title"));
        QVERIFY(note && title);
        QCOMPARE(note->text(), QString());
        QCOMPARE(title->text(), QString("Lamp"));
        QTest::mouseClick(editor->findChild<QPushButton *>("ctrl_Save"), Qt::LeftButton);
        edited = true;
    });
    QTest::mouseClick(orders->detail->findChild<QToolButton *>("btn_Edit"), Qt::LeftButton);
    QVERIFY(edited);
    // The last cell is empty, not NULL: saving writes the editor's empty Note as empty text, while
    // the other values stay Lamp, 0 (New) and 2 (Bolt).
    QCOMPARE(rows(QString("SELECT f1, f2, f3, IFNULL(f%2, 'NULL') FROM t%1 WHERE f0 = 2").arg(orderId).arg(noteColumn)),
             (QStringList{"Lamp|0|2|"}));

    // A new record's editor starts from the default.
    bool created = false;
    onNextModal([&created](QWidget *editor) {
        auto *note = qobject_cast<QLineEdit *>(controlOfRow(editor, "Note"));
        QVERIFY(note);
        QCOMPARE(note->text(), QString("none"));
        QTest::mouseClick(editor->findChild<QPushButton *>("ctrl_Cancel"), Qt::LeftButton);
        created = true;
    });
    QTest::mouseClick(orders->list->findChild<QToolButton *>("btn_Create"), Qt::LeftButton);
    QVERIFY(created);
    // Cancelling the new record's editor adds no row, so the count stays 3.
    QCOMPARE(rows(QString("SELECT COUNT(*) FROM t%1").arg(orderId)), QStringList{"3"});
    QVERIFY(TestEnv::boxes().isEmpty());
}

// --- a link field given another source ------------------------------------------

void tst_liveStructure::linkSourceChanged()
{
    windowFixture::menuAction(w.get(), "Structure")->trigger();
    clickIntoModal(w->structurePage()->findChild<QToolButton *>("btn_Create"), "modalObjList", [](QWidget *d) {
        QTest::keyClicks(child<QLineEdit>(d, "editName"), "Shop");
        addByDoubleClick(d, "String");
        retype(child<QLineEdit>(d, "editStringName"), "Label");
        saveDialog(d);
    });
    // Shop's only field, Label, is stored in f1, so the insert gives it two records.
    const int shopId = w->objectByName("Shop")->id;
    QSqlQuery q(*w->database());
    QVERIFY(q.exec(QString("INSERT INTO t%1 (f0, f1) VALUES (1, 'North'), (2, 'South')").arg(shopId)));
    editObject("Order", [](QWidget *d) {
        selectField(d, "Client");
        choose(child<QComboBox>(d, "boxObjList"), "Shop");
        saveDialog(d);
    });
    checkFormsDropped(w.get());
    // The link's source is checked in the definition as well as through the filter's choices
    // below.
    QCOMPARE(static_cast<omObjLinkField *>(w->objectById(orderId)->fieldByName("Client"))->sourceObjectId, shopId);
    const QStringList orders = seen("Order");
    SEES(orders, "filter=Title,Client[,North,South]");
    checkRestartShowsSame({"Order"});
}

// --- deleting objects ------------------------------------------------------------

void tst_liveStructure::deleteObjectWhoseFormIsOpen()
{
    // A QPointer becomes null when its form is deleted, which proves the open form itself was
    // destroyed and not merely hidden.
    QPointer<formSdi> orders = w->browseForm(orderId);
    QVERIFY(orders && orders->isVisible());
    windowFixture::menuAction(w.get(), "Structure")->trigger();
    selectObject("Order");
    TestEnv::answerNext(0);
    QTest::mouseClick(w->structurePage()->findChild<QToolButton *>("btn_Del"), Qt::LeftButton);
    // The only box recorded is the confirmation, so no error followed the delete.
    QCOMPARE(TestEnv::boxes().size(), 1);
    QCOMPARE(TestEnv::boxes().at(0).text, QString("Delete object <b>Order</b>?"));
    QVERIFY(!orders);
    checkFormsDropped(w.get());
    QVERIFY(!w->objectById(orderId));
    QVERIFY(!w->findChild<QToolButton *>(QString("tool_%1").arg(orderId)));
    // No table of that name is left in sqlite_master, so the delete dropped the data as well.
    QCOMPARE(rows(QString("SELECT name FROM sqlite_master WHERE name = 't%1'").arg(orderId)), QStringList());
    QVERIFY(w->structurePage()->isVisible());
    TestEnv::clearBoxes();
    const QStringList clients = seen("Client");
    SEES(clients, "buttons=Client");
    SEES(clients, "row=Acme|Lviv");
    checkRestartShowsSame({"Client"});
    // After restart Order is still absent from the stored structure.
    QVERIFY(!w->objectByName("Order"));
}

void tst_liveStructure::deleteLinkedObjectRefused()
{
    QPointer<formSdi> clients = w->browseForm(clientId);
    QPointer<formSdi> orders = w->browseForm(orderId);
    windowFixture::menuAction(w.get(), "Structure")->trigger();
    selectObject("Client");
    TestEnv::answerNext(0);
    QTest::mouseClick(w->structurePage()->findChild<QToolButton *>("btn_Del"), Qt::LeftButton);
    // Two boxes: the confirmation, answered ahead of time, and the refusal, since Order links to
    // Client.
    QCOMPARE(TestEnv::boxes().size(), 2);
    QCOMPARE(TestEnv::boxes().at(1).text,
             QString("Cannot be removed: the object <b>Client</b> is used in other objects."));
    TestEnv::clearBoxes();
    QVERIFY(w->objectById(clientId));
    QCOMPARE(windowFixture::tableColumns(w.get(), clientId), (QStringList{"f0", "f1", "f2"}));
    // Nothing changed, so the open forms keep their filter and selection.
    QVERIFY(clients && orders);
    // visit returns the very same form, so the refused delete rebuilt nothing.
    QCOMPARE(visit("Order"), orders.data());
    QCOMPARE(shownRows(orders), (QStringList{"Chair|New|Acme", "Lamp|New|Bolt"}));
    // Record 2 is Lamp, selected in openForms.
    QCOMPARE(orders->detail->recordId, 2);
    QVERIFY(TestEnv::boxes().isEmpty());
}

// --- a new object, opened at once ----------------------------------------------------

void tst_liveStructure::newObjectOpenedAtOnce()
{
    windowFixture::menuAction(w.get(), "Structure")->trigger();
    clickIntoModal(w->structurePage()->findChild<QToolButton *>("btn_Create"), "modalObjList", [](QWidget *d) {
        QTest::keyClicks(child<QLineEdit>(d, "editName"), "Invoice");
        addByDoubleClick(d, "Number");
        addByDoubleClick(d, "Object");
        // Linking Invoice to Order makes Order's main field, Title, supply the filter's choices:
        // Chair, Desk, Lamp after the empty one.
        choose(child<QComboBox>(d, "boxObjList"), "Order");
        inListAndFilter(d, "Obj");
        saveDialog(d);
    });
    checkFormsDropped(w.get());
    const QStringList invoices = seen("Invoice");
    SEES(invoices, "buttons=Client,Order,Invoice");
    SEES(invoices, "headers=Number|Client"); // the link took the first name the keys passed
    QVERIFY(invoices.filter(QRegularExpression("^row=")).isEmpty());
    SEES(invoices, "filter=Client[,Chair,Desk,Lamp]");
    formSdi *form = w->browseForm(w->objectByName("Invoice")->id);
    QVERIFY(form && form->list->findChild<QToolButton *>("btn_Create")->isEnabled());
    // An object with no records shows "0 of 0" and still lets a record be created.
    QCOMPARE(form->list->findChild<QLabel *>("labelRecCount")->text(), QString("0 of 0"));
    checkRestartShowsSame({"Invoice", "Order"});
}

// --- constants changed while a form is open --------------------------------------

void tst_liveStructure::constantsWhileFormOpen()
{
    // Constants live on a page of their own; saving one still drops every open browse form.
    windowFixture::menuAction(w.get(), "Constants")->trigger();
    auto *page = w->findChild<sdiConstants *>("sdiConstants");
    QVERIFY(page && page->isVisible());
    clickIntoModal(page->findChild<QToolButton *>("btn_Create"), "modalConst", [](QWidget *d) {
        QTest::keyClicks(child<QLineEdit>(d, "editName"), "VAT");
        QTest::keyClicks(child<QLineEdit>(d, "editValue"), "20");
        saveDialog(d);
    });
    QVERIFY(page->isVisible());
    checkFormsDropped(w.get());
    const QStringList orders = seen("Order");
    QCOMPARE(orders.filter(QRegularExpression("^row=")),
             (QStringList{"row=Chair|New|Acme", "row=Desk|Paid|Acme", "row=Lamp|New|Bolt"}));
    // The value is read back both before and after restart, so it is stored and not only held by
    // the running window.
    QCOMPARE(w->constants()->value("VAT"), QString("20"));
    checkRestartShowsSame({"Order", "Client"});
    QCOMPARE(w->constants()->value("VAT"), QString("20"));
}

// --- cancel ---------------------------------------------------------------------------

void tst_liveStructure::cancelChangesNothing()
{
    QPointer<formSdi> orders = w->browseForm(orderId);
    const QStringList before = seen("Order");
    // The serialized definition is the reference; a cancelled dialog must leave it identical, both
    // now and after restart.
    const QString document = w->objectById(orderId)->serialize();
    // The actions cover kinds of change the other tests save, then cancel, so none may reach the
    // object, its table or the open form.
    editObject("Order", [](QWidget *d) {
        retype(child<QLineEdit>(d, "editName"), "Purchase");
        click(child<QRadioButton>(d, "rbSortDesc"));
        click(child<QRadioButton>(d, "rbInLeftMenu_Hide"));
        selectField(d, "Title");
        retype(child<QLineEdit>(d, "editStringName"), "Subject");
        click(child<QRadioButton>(d, "rbStringInFilterNo"));
        selectField(d, "Address");
        choose(child<QComboBox>(d, "boxString_Tab"), "Detail");
        selectField(d, "Status");
        QTest::keyClick(child<QListWidget>(d, "listFields"), Qt::Key_Delete);
        addByDoubleClick(d, "Date");
        QTest::mouseClick(child<QPushButton>(d, "ctrl_Cancel"), Qt::LeftButton);
    });
    QVERIFY(orders);
    QCOMPARE(w->objectById(orderId)->serialize(), document);
    QCOMPARE(windowFixture::tableColumns(w.get(), orderId), (QStringList{"f0", "f1", "f2", "f3", "f4"}));
    // The form is the one left open, filter and selection as they were.
    QCOMPARE(visit("Order"), orders.data());
    QCOMPARE(shownRows(orders), (QStringList{"Chair|New|Acme", "Lamp|New|Bolt"}));
    QCOMPARE(orders->detail->recordId, 2);
    // The whole page as seen must match, including the filter typed and the record selected in
    // openForms.
    QCOMPARE(seen("Order"), before);
    QVERIFY(TestEnv::boxes().isEmpty());
    // The restarted window reads the stored definition, which must still equal the one taken
    // before editing.
    restart();
    QCOMPARE(w->objectById(orderId)->serialize(), document);
}

VESK_TEST_MAIN(tst_liveStructure)
#include "tst_liveStructure.moc"

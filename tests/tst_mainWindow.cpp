/*
 * Drives the main window through its public calls, its slots (reached by name with invokeMethod)
 * and button clicks, then checks what a user would meet: the object buttons on the left, the one
 * page on show, the boxes logged by TestEnv, the database tables and Vesk.ini. Each case starts in
 * a fresh folder, builds a structure by saving objects through the structure page, and then acts.
 * Requests reach sendRequest from a StandIn that plays the sender. A restart, w.reset() followed
 * by start(), shows what was stored in Vesk.dat rather than what was only held in memory.
 */
#include "MainWindow.h"
#include "areaDetail.h"
#include "areaList.h"
#include "areaListModel.h"
#include "TestEnv.h"
#include "Translator.h"
#include "Types.h"
#include "cmn.h"
#include "formSdi.h"
#include "omDateField.h"
#include "omNumberField.h"
#include "omObjLinkField.h"
#include "omObject.h"
#include "omRadioField.h"
#include "omStringField.h"
#include "sdiObjects.h"
#include "windowFixture.h"

#include <QCloseEvent>
#include <QDir>
#include <QLineEdit>
#include <QListWidget>
#include <QMenuBar>
#include <QMimeData>
#include <QPointer>
#include <QSettings>
#include <QSqlQuery>
#include <QTableView>
#include <QToolButton>
#include <QTimer>
#include <QTreeWidget>

using windowFixture::tableColumns;

// Stands in for a browse form or a record editor: records what reaches it.
class StandIn : public QObject
{
    Q_OBJECT
public:
    // The routing cases differ only in this name, so the name alone decides whether the window
    // answers a browse form, an editor or nobody.
    explicit StandIn(const QString &name) { setObjectName(name); }
    // Each answer in the order it came, as (code, payload). Tests compare its size and check that
    // the first code equals the request's code.
    QList<QPair<int, QByteArray>> answers;
Q_SIGNALS:
    // Connected to MainWindow::sendRequest, so emitting it hands the window a request as if a real
    // form had sent it.
    void RequestData(RCode code, const QByteArray &payload);
public Q_SLOTS:
    // Only records each answer, so a test can count answers and compare them with each other.
    void HandleAnswer(int code, const QByteArray &answer) { answers.append(qMakePair(code, answer)); }
};

// QtTest runs each private slot as one case, calling init before it and cleanup after it. A slot
// ending in _data supplies the rows for the case of the same name.
class tst_mainWindow : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void firstStartInEmptyFolder();
    void buttonsFollowStoredStructure();
    void structChangedRebuilds();
    void pageSwitchingAndButtons();
    void openSdiReachesObject();
    void openModalReachesObject();
    void failedColumnRemovalIsShown();
    void routing_data();
    void routing();
    void batchEndsAtNul();
    void errorAnswersShowBox();
    void windowStateSurvivesRestart();
    void structurePageEdit();
    void structurePageDelete();
    void structurePageReorderByDrop();
    void propertyRows_data();
    void propertyRows();
    void fieldPaths();
    void newObjectNeverTakesAnOrphanTable();
    void picture();
    void iconsMadeOnce();
    void structureChangeFreesReplacedObject();

private:
    std::unique_ptr<MainWindow> start();
    omObject makeObject(int id, const QString &name, QList<QPair<int, QString>> fields);
    QList<QToolButton *> buttons(MainWindow *w);
    QWidget *visiblePage(MainWindow *w);
};

// Every case gets a new empty folder, so Vesk.dat and Vesk.ini never carry over between cases, and
// the box log starts empty.
void tst_mainWindow::init()
{
    windowFixture::enterFreshFolder(QStringLiteral("case"));
    TestEnv::clearBoxes();
}

void tst_mainWindow::cleanup()
{
    windowFixture::leaveFolder();
}

// Each call builds a new window over the current folder's files. A second call after reset
// therefore reads only what the first window stored.
std::unique_ptr<MainWindow> tst_mainWindow::start()
{
    return windowFixture::startWindow();
}

// Numbers the fields 1, 2, … in list order. For example, {{ftString,"Name"},{ftNumber,"Sum"}}
// gives field ids 1 and 2 and passes 3 as the constructor's third argument.
omObject tst_mainWindow::makeObject(int id, const QString &name, QList<QPair<int, QString>> fields)
{
    omObject o(id, name, fields.size() + 1);
    // Every field is placed on tab 0, so propertyRows expects "On tab=Detail" for each kind.
    o.detailTabs.insert(0, "Detail");
    int fid = 1;
    for (const auto &f : fields)
        o.fields << omFieldPtr(createField(f.first, fid++, f.second, true, 0));
    return o;
}

QList<QToolButton *> tst_mainWindow::buttons(MainWindow *w)
{
    return windowFixture::objectButtons(w);
}

// Returns the single visible page whose name starts with sdi or form. With none shown, or with two
// shown at once, it returns nullptr, so any comparison against a page also checks that pages never
// overlap.
QWidget *tst_mainWindow::visiblePage(MainWindow *w)
{
    QWidget *shown = nullptr;
    int count = 0;
    // Direct children only, so widgets nested inside a page are not counted as pages.
    for (QWidget *page : w->centralWidget()->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly))
        if ((page->objectName().startsWith("sdi") || page->objectName().startsWith("form")) && page->isVisible()) {
            shown = page;
            ++count;
        }
    return count == 1 ? shown : nullptr;
}

// A first start creates Vesk.dat and opens at the expected default size. It has no object buttons,
// shows the promo page, has exactly the menus Constructor and Tools, and raises no box.
void tst_mainWindow::firstStartInEmptyFolder()
{
    QVERIFY(!QFile::exists("Vesk.dat"));
    auto w = start();
    QVERIFY(QFile::exists("Vesk.dat"));
    QCOMPARE(w->size(), QSize(778, 541));
    QVERIFY(buttons(w.get()).isEmpty());
    QWidget *page = visiblePage(w.get());
    QVERIFY(page);
    QCOMPARE(page->objectName(), QString("sdiPromo"));
    QStringList menus;
    for (QAction *a : w->menuBar()->actions())
        menus << QString(a->text()).remove(QLatin1Char('&'));
    QCOMPARE(menus, (QStringList{"Constructor", "Tools"}));
    QVERIFY(w->windowTitle().isEmpty() || w->windowTitle() == QCoreApplication::applicationName());
    QVERIFY(TestEnv::boxes().isEmpty());
}

// Each object gets one checkable button, in saving order and named tool_ plus its id, unless
// onLeftPanel is false. The same buttons come back after a restart.
void tst_mainWindow::buttonsFollowStoredStructure()
{
    {
        // The inner scope destroys this window before the next one starts, so the second window
        // sees only stored data.
        auto w = start();
        sdiObjects *page = w->structurePage();
        page->saveObj(makeObject(1, "Client", {{ftString, "Name"}}));
        omObject hidden = makeObject(2, "Hidden", {{ftString, "Name"}});
        hidden.onLeftPanel = false;
        page->saveObj(hidden);
        page->saveObj(makeObject(3, "Order", {{ftNumber, "Number"}}));
        QCOMPARE(buttons(w.get()).size(), 2);
    }
    auto w = start();
    const QList<QToolButton *> b = buttons(w.get());
    QCOMPARE(b.size(), 2);
    QCOMPARE(b.at(0)->text(), QString("Client"));
    QCOMPARE(b.at(0)->objectName(), QString("tool_1"));
    QCOMPARE(b.at(1)->text(), QString("Order"));
    QCOMPARE(b.at(1)->objectName(), QString("tool_3"));
    QVERIFY(b.at(0)->isCheckable());
}

// saveStructure(true) deletes every open browse form and rebuilds the buttons, but keeps the promo
// and structure pages.
void tst_mainWindow::structChangedRebuilds()
{
    auto w = start();
    sdiObjects *page = w->structurePage();
    page->saveObj(makeObject(1, "Client", {{ftString, "Name"}}));
    page->saveObj(makeObject(2, "Order", {{ftNumber, "Number"}}));
    buttons(w.get()).at(0)->click();
    buttons(w.get()).at(1)->click();
    QVERIFY(w->browseForm(1) && w->browseForm(2));
    // QPointer clears itself when its widget is deleted, which is how the test sees that the forms
    // were freed.
    QPointer<QWidget> form1 = w->browseForm(1);
    QPointer<QWidget> form2 = w->browseForm(2);
    QCOMPARE(visiblePage(w.get()), form2.data());
    page->saveStructure(true);
    QVERIFY(!form1 && !form2);
    QVERIFY(!w->browseForm(1));
    QCOMPARE(buttons(w.get()).size(), 2);
    QVERIFY(w->findChild<QWidget *>("sdiPromo"));
    QVERIFY(w->findChild<QWidget *>("sdiObjects"));

    // A page that is not a browse form stays on show.
    QMetaObject::invokeMethod(w.get(), "openStruct");
    page->saveStructure(true);
    QCOMPARE(visiblePage(w.get()), static_cast<QWidget *>(page));
}

// A button click shows that object's browse form, named formSdi_ plus the object id, and leaves
// only that button checked. Opening the structure page by slot unchecks all buttons.
void tst_mainWindow::pageSwitchingAndButtons()
{
    auto w = start();
    w->structurePage()->saveObj(makeObject(1, "Client", {{ftString, "Name"}}));
    w->structurePage()->saveObj(makeObject(2, "Order", {{ftNumber, "Number"}}));
    QList<QToolButton *> b = buttons(w.get());
    b.at(0)->click();
    QVERIFY(b.at(0)->isChecked());
    QCOMPARE(visiblePage(w.get())->objectName(), QString("formSdi_1"));
    // Clicking the button of the page already on show leaves it checked and switches nothing.
    b.at(0)->click(); // the page on show: stays checked, nothing else changes
    QVERIFY(b.at(0)->isChecked());
    b.at(1)->click();
    QVERIFY(!b.at(0)->isChecked());
    QVERIFY(b.at(1)->isChecked());
    QCOMPARE(visiblePage(w.get())->objectName(), QString("formSdi_2"));
    QMetaObject::invokeMethod(w.get(), "openStruct");
    QVERIFY(!b.at(1)->isChecked());
    QCOMPARE(visiblePage(w.get())->objectName(), QString("sdiObjects"));
    QMetaObject::invokeMethod(w.get(), "openPromo");
    QCOMPARE(visiblePage(w.get())->objectName(), QString("sdiPromo"));
    QMetaObject::invokeMethod(w.get(), "openConst");
    QCOMPARE(visiblePage(w.get())->objectName(), QString("sdiConstants"));
}

// openSdi(object id, record id) shows that object's browse form with selectId set to the record.
// This works even for an object without a button, in which case no button is checked. An unknown
// object id leaves the current page on show.
void tst_mainWindow::openSdiReachesObject()
{
    auto w = start();
    w->structurePage()->saveObj(makeObject(1, "Client", {{ftString, "Name"}}));
    omObject hidden = makeObject(2, "Order", {{ftNumber, "Number"}});
    hidden.onLeftPanel = false;
    w->structurePage()->saveObj(hidden);
    // The form selects the record it was sent to, so that record must exist.
    QSqlQuery(*w->database()).exec("INSERT INTO t2 (f0, f1) VALUES (6, 1), (7, 2)");
    // Object 2 has onLeftPanel false, so its form opens with no button to check.
    QMetaObject::invokeMethod(w.get(), "openSdi", Q_ARG(int, 2), Q_ARG(int, 7));
    QCOMPARE(visiblePage(w.get())->objectName(), QString("formSdi_2"));
    QCOMPARE(w->browseForm(2)->selectId, 7);
    for (QToolButton *b : buttons(w.get()))
        QVERIFY(!b->isChecked());
    // Table t1 has no records; this call only checks that Client's button becomes checked.
    QMetaObject::invokeMethod(w.get(), "openSdi", Q_ARG(int, 1), Q_ARG(int, 3));
    QVERIFY(buttons(w.get()).at(0)->isChecked());
    QMetaObject::invokeMethod(w.get(), "openSdi", Q_ARG(int, 99), Q_ARG(int, 3)); // unknown: nothing
    QCOMPARE(visiblePage(w.get())->objectName(), QString("formSdi_1"));
}

// openModal blocks in the editor's own event loop. A zero-delay timer queued before the call
// therefore fires inside that loop, records the dialog's name and closes it, which lets
// invokeMethod return.
void tst_mainWindow::openModalReachesObject()
{
    auto w = start();
    w->structurePage()->saveObj(makeObject(1, "Client", {{ftString, "Name"}}));
    buttons(w.get()).at(0)->click();
    QStringList seen;
    QTimer::singleShot(0, [&seen] {
        if (QWidget *modal = QApplication::activeModalWidget()) {
            seen << modal->objectName();
            modal->close();
        }
    });
    QMetaObject::invokeMethod(w.get(), "openModal", Q_ARG(int, 1), Q_ARG(int, -1), Q_ARG(int, 0), Q_ARG(bool, false),
                              Q_ARG(bool, false));
    // The editor for object 1 carries the name formModal_1_0.
    QCOMPARE(seen, QStringList{"formModal_1_0"});
    // An object the structure does not know opens nothing.
    QTimer::singleShot(0, [&seen] {
        if (QWidget *modal = QApplication::activeModalWidget()) {
            seen << modal->objectName();
            modal->close();
        }
    });
    QMetaObject::invokeMethod(w.get(), "openModal", Q_ARG(int, 9), Q_ARG(int, -1), Q_ARG(int, 0), Q_ARG(bool, false),
                              Q_ARG(bool, false));
    // Lets the second timer fire now. With no editor open it finds no modal widget, so seen keeps
    // its single entry.
    QApplication::processEvents();
    QCOMPARE(seen.size(), 1);
}

// A field removal the database refuses shows two boxes: the database error naming the view, then
// the save failure. The table keeps its columns, and the definition, both in memory and as stored,
// keeps both fields.
void tst_mainWindow::failedColumnRemovalIsShown()
{
    auto w = start();
    sdiObjects *page = w->structurePage();
    page->saveObj(makeObject(1, "Order", {{ftString, "Name"}, {ftNumber, "Sum"}}));
    // A view on the table makes the rebuild fail at its last step.
    QSqlQuery q(*w->database());
    QVERIFY(q.exec("CREATE VIEW v1 AS SELECT f0 FROM t1"));
    // A copy of the stored definition, so removing its last field changes only the copy's list
    // until it is saved.
    omObject edited(*page->objectById(1));
    edited.fields.removeLast();
    page->saveEditedObj(edited);
    QCOMPARE(TestEnv::boxes().size(), 2);
    QCOMPARE(TestEnv::boxes().at(0).title, QString("Database error"));
    QVERIFY(TestEnv::boxes().at(0).text.contains("v1"));
    QCOMPARE(TestEnv::boxes().at(1).text, QString("Failed to save the structure"));
    // f0 plus one column for each of the two fields, unchanged by the failed edit.
    QCOMPARE(tableColumns(w.get(), 1), (QStringList{"f0", "f1", "f2"})); // the data stays
    // The change is not made by half: the old definition is back, as stored.
    QCOMPARE(w->objectById(1)->fields.size(), 2);
    w.reset();
    // After a restart the stored structure still has both fields, so nothing of the failed edit
    // was written.
    w = start();
    QCOMPARE(w->objectById(1)->fields.size(), 2);
}

// Each row gives a sender name, a request code, a payload and the number of answers expected.
// Filter lists go only to a browse form, editor values only to an editor, and any other sender
// gets nothing.
void tst_mainWindow::routing_data()
{
    QTest::addColumn<QString>("sender");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("payload");
    QTest::addColumn<int>("answers");
    QTest::newRow("browse form gets filter lists") << "formSdi_1" << int(rcFilterLists) << "1;1;1;1" << 1;
    QTest::newRow("editor does not get filter lists") << "formModal_1_0" << int(rcFilterLists) << "1;1;1;1" << 0;
    QTest::newRow("editor gets its values") << "formModal_1_0" << int(rcModalData) << "1|;1|;-1|:1" << 1;
    QTest::newRow("browse form does not get editor values") << "formSdi_1" << int(rcModalData) << "1|;1|;-1|:1" << 0;
    QTest::newRow("other sender gets nothing") << "other" << int(rcFilterLists) << "1;1;1;1" << 0;
}

// Sends one request through sendRequest from a StandIn with the row's name. When an answer comes,
// it must carry the request's own code.
void tst_mainWindow::routing()
{
    QFETCH(QString, sender);
    QFETCH(int, code);
    QFETCH(QString, payload);
    QFETCH(int, answers);
    auto w = start();
    w->structurePage()->saveObj(makeObject(1, "Client", {{ftString, "Name"}}));
    StandIn in(sender);
    connect(&in, &StandIn::RequestData, w.get(), &MainWindow::sendRequest);
    Q_EMIT in.RequestData(RCode(code), payload.toUtf8());
    QCOMPARE(in.answers.size(), answers);
    if (answers)
        QCOMPARE(in.answers.first().first, code);
}

// A batch that reaches the main window ends at its first NUL, as the
// engine's own entry reads it: nothing after it is read or answered.
void tst_mainWindow::batchEndsAtNul()
{
    auto w = start();
    w->structurePage()->saveObj(makeObject(1, "Client", {{ftString, "Name"}}));
    StandIn in("formSdi_1");
    connect(&in, &StandIn::RequestData, w.get(), &MainWindow::sendRequest);
    const QByteArray list = "1|;L|;1|.1|;|;";
    Q_EMIT in.RequestData(rcData, list);
    // The same batch is sent bare and then with a NUL and more text after it. The two answers must
    // be identical and no box may show.
    Q_EMIT in.RequestData(rcData, list + QByteArray(1, '\0') + "||1|;L|;1|.1|;|;");
    QCOMPARE(in.answers.size(), 2);
    QCOMPARE(in.answers.at(1), in.answers.at(0));
    QVERIFY(TestEnv::boxes().isEmpty());
}

// dispatchAnswer with an error code shows the payload word for word in a critical box titled
// Error.
void tst_mainWindow::errorAnswersShowBox()
{
    auto w = start();
    w->dispatchAnswer(rcErrImport, QByteArray("Import failed: line 3"));
    QCOMPARE(TestEnv::boxes().size(), 1);
    QCOMPARE(TestEnv::boxes().at(0).kind, MessageSeam::Critical);
    QCOMPARE(TestEnv::boxes().at(0).title, QString("Error"));
    QCOMPARE(TestEnv::boxes().at(0).text, QString("Import failed: line 3"));
}

// Closing the window writes MW/Geometry and MW/WState to Vesk.ini, and a new window opens at the
// saved size.
void tst_mainWindow::windowStateSurvivesRestart()
{
    {
        auto w = start();
        w->resize(640, 400);
        w->move(20, 30);
        // close() returns true only when the close event was accepted.
        QVERIFY(w->close());
    }
    {
        QSettings ini("Vesk.ini", QSettings::IniFormat);
        QVERIFY(ini.contains("MW/Geometry"));
        QVERIFY(ini.contains("MW/WState"));
    }
    auto w = start();
    // Only the size is compared, not the position set with move().
    QCOMPARE(w->size(), QSize(640, 400));
}


// Editing an object drops the removed field's columns and keeps the columns and values of the
// fields that stay. It adds a column for the new field, refreshes the page's controls, and stores
// the edited definition for the next start.
void tst_mainWindow::structurePageEdit()
{
    auto w = start();
    sdiObjects *page = w->structurePage();
    page->saveObj(makeObject(1, "Order", {{ftString, "Name"}, {ftDate, "When"}, {ftNumber, "Sum"}}));
    // The date field, id 2, takes the columns f2, f2_d and f2_m; every other field takes one
    // column named f plus its id.
    QCOMPARE(tableColumns(w.get(), 1), (QStringList{"f0", "f1", "f2", "f2_d", "f2_m", "f3"}));
    QSqlQuery q(*w->database());
    // One record, so its values can be read back after the table is rebuilt.
    QVERIFY(q.exec("INSERT INTO t1 (f1, f2, f3) VALUES ('kept', 2456000, 5)"));

    omObject edited(*page->objectById(1));
    // Index 1 is the date field (id 2), so all three of its columns go.
    edited.fields.removeAt(1);
    // Renaming field 1 keeps its column f1, because columns follow the field id; the value 'kept'
    // is read back from f1.
    edited.fieldById(1)->name = "Title";
    // A new field with id 4 gets column f4.
    edited.fields << omFieldPtr(createField(ftSwitch, 4, "Kind", false, 0));
    // One past the highest id now in use.
    edited.nextFieldId = 5;
    page->saveEditedObj(edited);
    QCOMPARE(tableColumns(w.get(), 1), (QStringList{"f0", "f1", "f3", "f4"}));
    QVERIFY(q.exec("SELECT f1, f3 FROM t1"));
    QVERIFY(q.next());
    QCOMPARE(q.value(0).toString(), QString("kept"));
    QCOMPARE(q.value(1).toInt(), 5);
    QCOMPARE(page->findChild<QLineEdit *>("lineName")->text(), QString("Order"));
    QCOMPARE(page->findChild<QListWidget *>("listFields")->count(), 3);
    // After the save, the renamed field is the one selected on the page.
    QCOMPARE(page->selectedFieldName, QString("Title"));
    QVERIFY(TestEnv::boxes().isEmpty());

    // The stored document follows: a restart reads the edited definition.
    w.reset();
    w = start();
    omObject *reread = w->objectById(1);
    QVERIFY(reread);
    QCOMPARE(reread->fields.size(), 3);
    QCOMPARE(reread->fields.at(0)->name, QString("Title"));
}

// Deleting asks first, with No as the default. An object linked from another object is refused
// with a second box. An object linked only by itself is removed together with its table, and the
// selection moves to the last item.
void tst_mainWindow::structurePageDelete()
{
    auto w = start();
    sdiObjects *page = w->structurePage();
    page->saveObj(makeObject(1, "Client", {{ftString, "Name"}}));
    omObject order = makeObject(2, "Order", {{ftNumber, "Number"}, {ftObject, "Client"}});
    // Field index 1 is Order's link, pointed at object 1, so Client is in use elsewhere.
    static_cast<omObjLinkField *>(order.fields.at(1).get())->sourceObjectId = 1;
    page->saveObj(order);
    omObject self = makeObject(3, "Node", {{ftString, "Name"}, {ftObject, "Parent"}});
    // Node links only to itself, which does not block its deletion.
    static_cast<omObjLinkField *>(self.fields.at(1).get())->sourceObjectId = 3;
    page->saveObj(self);
    auto *list = page->findChild<QListWidget *>("listObj");

    // Linked by another object: refused after the question.
    list->clearSelection();
    list->item(0)->setSelected(true);
    // Queues the recorder's answer: 0 picks the first button, Yes, and 1 picks No.
    TestEnv::answerNext(0);
    page->deleteObject();
    QCOMPARE(TestEnv::boxes().size(), 2);
    QCOMPARE(TestEnv::boxes().at(0).text, QString("Delete object <b>Client</b>?"));
    // Button 1 is No, so Enter declines the deletion.
    QCOMPARE(TestEnv::boxes().at(0).defaultButton, 1);
    QCOMPARE(TestEnv::boxes().at(1).text,
             QString("Cannot be removed: the object <b>Client</b> is used in other objects."));
    QVERIFY(w->objectById(1));

    // Answering No keeps it.
    TestEnv::clearBoxes();
    list->clearSelection();
    list->item(2)->setSelected(true);
    TestEnv::answerNext(1);
    page->deleteObject();
    QVERIFY(w->objectById(3));

    // Linked only by itself: deleted, the last item selected afterwards.
    TestEnv::answerNext(0);
    // Node is still selected from the step before.
    page->deleteObject();
    QVERIFY(!w->objectById(3));
    // An empty column list means the object's table is gone.
    QVERIFY(tableColumns(w.get(), 3).isEmpty());
    QCOMPARE(list->count(), 2);
    // Two items remain and the last one, Order, is now selected.
    QCOMPARE(list->selectedItems().value(0)->text(), QString("Order"));
    QCOMPARE(buttons(w.get()).size(), 2);
}

// dropAt moves the selected object to the drop point. The new order must show in the list, in
// page->objects, in the left buttons and after a restart.
void tst_mainWindow::structurePageReorderByDrop()
{
    auto w = start();
    sdiObjects *page = w->structurePage();
    for (int i = 1; i <= 3; ++i)
        page->saveObj(makeObject(i, QStringLiteral("O%1").arg(i), {{ftString, "Name"}}));
    auto *list = page->findChild<QListWidget *>("listObj");
    QMetaObject::invokeMethod(w.get(), "openStruct");
    list->clearSelection();
    list->item(0)->setSelected(true);
    // A drop from outside the list changes nothing.
    const QRect r = list->visualItemRect(list->item(2));
    QMimeData mime;
    // A drop event sent straight to the viewport, without a drag started from the list.
    QDropEvent outside(QPointF(r.center().x(), r.bottom()), Qt::MoveAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(list->viewport(), &outside);
    QCOMPARE(list->item(0)->text(), QString("O1"));
    // On itself, nothing; on the lower half of the item above, nothing.
    page->dropAt(list->visualItemRect(list->item(0)).center());
    QCOMPARE(list->item(0)->text(), QString("O1"));
    // Drop O1 on the lower half of O3: it goes last.
    page->dropAt(QPoint(r.center().x(), r.bottom()));
    QStringList order;
    for (int i = 0; i < list->count(); ++i)
        order << list->item(i)->text();
    QCOMPARE(order, (QStringList{"O2", "O3", "O1"}));
    QStringList objects;
    for (omObject *o : page->objects)
        objects << o->name;
    QCOMPARE(objects, order);
    QStringList texts;
    for (QToolButton *b : buttons(w.get()))
        texts << b->text();
    QCOMPARE(texts, order);
    w.reset();
    w = start();
    objects.clear();
    for (omObject *o : w->structurePage()->objects)
        objects << o->name;
    QCOMPARE(objects, order);
}

// Each row lists the property rows, as label=value, that the field tree shows for one field kind
// after propertyRows has set it up.
void tst_mainWindow::propertyRows_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QStringList>("rows");
    QTest::newRow("string") << int(ftString)
                            << QStringList{"Name=F", "In list=yes", "On tab=Detail", "Initial value=abc",
                                           "Long text=yes", "In filter=yes"};
    QTest::newRow("number") << int(ftNumber)
                            << QStringList{"Name=F", "In list=yes", "On tab=Detail", "Decimal places=0",
                                           "Initial value=1.23457e+06"};
    QTest::newRow("date") << int(ftDate)
                          << QStringList{"Name=F", "In list=yes", "On tab=Detail", "In filter=yes",
                                         "Initial filter=end of month", "Offset=-2"};
    QTest::newRow("switch") << int(ftSwitch)
                            << QStringList{"Name=F", "In list=yes", "On tab=Detail", "Values=a, b", "In filter=yes",
                                           "Initial filter=a"};
    QTest::newRow("link") << int(ftObject)
                          << QStringList{"Name=F", "In list=yes", "On tab=Detail", "Object=(unknown)"};
    // A label shows neither In list nor any value rows.
    QTest::newRow("label") << int(ftLabel) << QStringList{"Name=F", "On tab=Detail"};
}

// Builds one object with a single field of the row's kind and sets the properties the row expects.
// It saves the object, then reads the top-level rows of treeFieldDetail in order.
void tst_mainWindow::propertyRows()
{
    QFETCH(int, kind);
    QFETCH(QStringList, rows);
    auto w = start();
    omObject o(1, "O", 2);
    o.detailTabs.insert(0, "Detail");
    omField *f = createField(kind, 1, "F", true, 0);
    o.fields << omFieldPtr(f);
    if (kind == ftString) {
        auto *s = static_cast<omStringField *>(f);
        s->defaultValue = "abc";
        s->longText = true;
        s->inFilter = true;
    } else if (kind == ftNumber) {
        static_cast<omNumberField *>(f)->defaultValue = 1234567;
    } else if (kind == ftDate) {
        auto *d = static_cast<omDateField *>(f);
        d->inFilter = true;
        d->filterInitial = 3;
        d->filterOffset = -2;
    } else if (kind == ftSwitch) {
        auto *r = static_cast<omRadioField *>(f);
        r->variants = QStringList{"a", "b"};
        r->inFilter = true;
    }
    w->structurePage()->saveObj(o);
    auto *tree = w->structurePage()->findChild<QTreeWidget *>("treeFieldDetail");
    QStringList shown;
    for (int i = 0; i < tree->topLevelItemCount(); ++i)
        shown << tree->topLevelItem(i)->text(0) + '=' + tree->topLevelItem(i)->text(1);
    QCOMPARE(shown, rows);
}

// Checks the dotted paths fieldPaths returns for a pair of objects that link to each other and for
// a cycle of three objects with a self link. The label field Note gives no path, and Client's link
// back to Order is not followed.
void tst_mainWindow::fieldPaths()
{
    auto w = start();
    sdiObjects *page = w->structurePage();
    omObject order = makeObject(1, "Order", {{ftNumber, "Number"}, {ftObject, "Client"}, {ftLabel, "Note"}});
    static_cast<omObjLinkField *>(order.fields.at(1).get())->sourceObjectId = 2;
    omObject client = makeObject(2, "Client", {{ftString, "Name"}, {ftString, "City"}, {ftObject, "Orders"}});
    static_cast<omObjLinkField *>(client.fields.at(2).get())->sourceObjectId = 1;
    page->saveObj(order);
    page->saveObj(client);
    QCOMPARE(page->fieldPaths(w->objectById(1), -1),
             (QStringList{"Order.Number", "Order.Client.Name", "Order.Client.City"}));

    // A cycle of three objects ends when it comes round.
    omObject a = makeObject(3, "A", {{ftString, "Name"}, {ftObject, "ToB"}});
    omObject b = makeObject(4, "B", {{ftString, "Name"}, {ftObject, "ToC"}});
    omObject c = makeObject(5, "C", {{ftString, "Name"}, {ftObject, "ToA"}, {ftObject, "Self"}});
    static_cast<omObjLinkField *>(a.fields.at(1).get())->sourceObjectId = 4;
    static_cast<omObjLinkField *>(b.fields.at(1).get())->sourceObjectId = 5;
    static_cast<omObjLinkField *>(c.fields.at(1).get())->sourceObjectId = 3;
    static_cast<omObjLinkField *>(c.fields.at(2).get())->sourceObjectId = 5;
    page->saveObj(a);
    page->saveObj(b);
    page->saveObj(c);
    QCOMPARE(page->fieldPaths(w->objectById(3), -1),
             (QStringList{"A.Name", "A.ToB.Name", "A.ToB.ToC.Name", "A.ToB.ToC.Self.Name"}));
    QCOMPARE(page->fieldPaths(w->objectById(5), -1),
             (QStringList{"C.Name", "C.ToA.Name", "C.ToA.ToB.Name", "C.Self.Name", "C.Self.ToA.Name",
                          "C.Self.ToA.ToB.Name"}));
}

void tst_mainWindow::newObjectNeverTakesAnOrphanTable()
{
    // A structure whose list lost object 7 (read in part, say) while its
    // table and records are still there.
    {
        // A separate named connection writes the file before the window opens it. It is closed and
        // then removed, so the window's own connection is the only one left.
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "seed");
        db.setDatabaseName("Vesk.dat");
        QVERIFY(db.open());
        QSqlQuery q(db);
        QVERIFY(q.exec("CREATE TABLE t7 (f0 INTEGER PRIMARY KEY, f1 TEXT)"));
        QVERIFY(q.exec("INSERT INTO t7 (f1) VALUES ('old record')"));
        db.close();
    }
    QSqlDatabase::removeDatabase("seed");
    auto w = start();
    // Table t7 already exists, so ids up to 7 count as taken and the next id is 8.
    QCOMPARE(w->structurePage()->nextObjectId, 8);
}

// Renders the structure page after two linked objects are built, and requires a non-null image. If
// VESK_PICTURES names a folder, the image is saved there as mainWindow.png.
void tst_mainWindow::picture()
{
    auto w = start();
    w->structurePage()->saveObj(makeObject(1, "Client", {{ftString, "Name"}, {ftString, "City"}}));
    omObject order = makeObject(2, "Order", {{ftNumber, "Number"}, {ftObject, "Client"}, {ftDate, "Date"}});
    static_cast<omObjLinkField *>(order.fields.at(1).get())->sourceObjectId = 1;
    w->structurePage()->saveObj(order);
    QMetaObject::invokeMethod(w.get(), "openStruct");
    // Handles pending events so the page is laid out before grab().
    QApplication::processEvents();
    const QString out = qEnvironmentVariable("VESK_PICTURES");
    QImage image = w->grab().toImage();
    QVERIFY(!image.isNull());
    if (!out.isEmpty())
        image.save(out + "/mainWindow.png");
}

namespace {
// The template buttons beside the record, by their text.
QMap<QString, QToolButton *> templateButtons(formSdi *form)
{
    QMap<QString, QToolButton *> out;
    // Template buttons are named plain tool_ with no id. The map is keyed by text, so two buttons
    // with the same text would keep only one entry.
    for (QToolButton *b : form->detail->findChildren<QToolButton *>())
        if (b->objectName() == QLatin1String("tool_"))
            out.insert(b->text(), b);
    return out;
}

// The object buttons on the left, without the template buttons of a form.
QList<QToolButton *> objectButtons(MainWindow *w)
{
    QList<QToolButton *> out = windowFixture::objectButtons(w);
    // Object buttons carry an id, as in tool_1, so only exact tool_ matches are dropped.
    out.removeIf([](QToolButton *b) { return b->objectName() == QLatin1String("tool_"); });
    return out;
}
}

// Icons are made once and shared. Every object button has the same icon cache key, and template
// buttons keep their keys across record changes, object switches and a structure rebuild. A field
// kind on the structure page keeps one key each time it is shown.
void tst_mainWindow::iconsMadeOnce()
{
    auto w = start();
    sdiObjects *page = w->structurePage();
    page->saveObj(makeObject(1, "Client", {{ftString, "Name"}, {ftNumber, "Balance"}}));
    page->saveObj(makeObject(2, "Order", {{ftNumber, "Number"}}));
    QSqlQuery q(*w->database());
    QVERIFY(q.exec("BEGIN"));
    for (int i = 1; i <= 200; ++i)
        QVERIFY(q.exec(QStringLiteral("INSERT INTO t1 (f0, f1, f2) VALUES (%1, 'Client %1', %1)").arg(i)));
    QVERIFY(q.exec("COMMIT"));
    // Templates are looked up in a folder named after the object. Three empty files, each with a
    // different suffix.
    QDir().mkpath("Client");
    for (const char *name : {"Client/Card.html", "Client/Letter.docx", "Client/Sheet.xlsx"}) {
        QFile f(name);
        QVERIFY(f.open(QIODevice::WriteOnly));
    }
    QList<QToolButton *> objects = objectButtons(w.get());
    QCOMPARE(objects.size(), 2);
    objects.at(0)->click();
    formSdi *form = w->browseForm(1);
    QVERIFY(form);
    const QMap<QString, QToolButton *> first = templateButtons(form);
    // QMap keys come out sorted, so the order is alphabetical.
    QCOMPARE(first.keys(), (QStringList{"Card", "Letter", "Sheet"}));
    QMap<QString, qint64> keys;
    // An equal cacheKey means the same shared icon data, not only an equal picture.
    for (auto it = first.cbegin(); it != first.cend(); ++it)
        keys.insert(it.key(), it.value()->icon().cacheKey());
    const qint64 objectKey = objects.at(0)->icon().cacheKey();
    QCOMPARE(objects.at(1)->icon().cacheKey(), objectKey);

    // Each record shown lists the folder again; the same buttons stay.
    QTableView *table = form->list->table();
    const areaListModel *rows = form->list->rows();
    QCOMPARE(rows->rowCount(), 200);
    for (int r = 0; r < 200; ++r) {
        table->selectRow(r);
        QCOMPARE(form->detail->recordId, rows->recordId(r));
    }
    // Comparing the maps compares button pointers, so equal means the very same buttons, not new
    // ones with the same texts.
    QCOMPARE(templateButtons(form), first);
    // Switching objects shows a record each time; a structure change makes
    // the object buttons anew, with the same icon.
    for (int i = 0; i < 20; ++i) {
        // i % 2 alternates between 0 and 1, so forms 1 and 2 take turns.
        objectButtons(w.get()).at(i % 2)->click();
        QCOMPARE(w->browseForm(i % 2 + 1)->isVisible(), true);
        for (QToolButton *b : objectButtons(w.get()))
            QCOMPARE(b->icon().cacheKey(), objectKey);
    }
    QCOMPARE(templateButtons(w->browseForm(1)), first);
    page->saveStructure(true);
    objects = objectButtons(w.get());
    objects.at(0)->click();
    for (QToolButton *b : objects)
        QCOMPARE(b->icon().cacheKey(), objectKey);
    // The rebuild makes new template buttons, yet each one must keep the icon key its suffix had
    // before.
    const QMap<QString, QToolButton *> rebuilt = templateButtons(w->browseForm(1));
    QCOMPARE(rebuilt.keys(), first.keys());
    for (auto it = rebuilt.cbegin(); it != rebuilt.cend(); ++it)
        QCOMPARE(it.value()->icon().cacheKey(), keys.value(it.key()));

    // A template added to the folder shows with the next record.
    {
        QFile f("Client/Memo.html");
        QVERIFY(f.open(QIODevice::WriteOnly));
    }
    form = w->browseForm(1);
    // Showing another record reads the folder again, so Memo now appears.
    form->list->table()->selectRow(1);
    const QMap<QString, QToolButton *> grown = templateButtons(form);
    QCOMPARE(grown.keys(), (QStringList{"Card", "Letter", "Memo", "Sheet"}));
    // Memo and Card share one .html icon.
    QCOMPARE(grown.value("Memo")->icon().cacheKey(), keys.value("Card"));

    // The structure page's field icons: one per kind, however often shown.
    QMetaObject::invokeMethod(w.get(), "openStruct");
    auto *list = page->findChild<QListWidget *>("listObj");
    auto *fields = page->findChild<QListWidget *>("listFields");
    qint64 stringKey = 0;
    for (int i = 0; i < 4; ++i) {
        list->clearSelection();
        // Objects 0 and 1 alternate. On even passes field 0 is Client's string field Name, whose
        // icon key must match the one from the first even pass.
        list->item(i % 2)->setSelected(true);
        const qint64 key = fields->item(0)->icon().cacheKey();
        QVERIFY(!fields->item(0)->icon().isNull());
        if (i % 2 == 0) {
            QVERIFY(stringKey == 0 || key == stringKey);
            stringKey = key;
        }
    }
}

// Saving an edit puts a new omObject in place of the old one. The browse form that held the old
// object is deleted, and the document's retired count is 0 again, after an edit and after a delete
// alike.
void tst_mainWindow::structureChangeFreesReplacedObject()
{
    auto w = start();
    sdiObjects *page = w->structurePage();
    page->saveObj(makeObject(1, "Client", {{ftString, "Name"}}));
    page->saveObj(makeObject(2, "Order", {{ftNumber, "Number"}}));
    buttons(w.get()).at(0)->click();
    QPointer<formSdi> form = w->browseForm(1);
    QVERIFY(form);
    omObject *before = w->objectById(1);
    QCOMPARE(page->document.retiredCount(), 0);

    // A copy. The added field 2 exists only in the copy until saveEditedObj.
    omObject edited = *before;
    edited.fields << omFieldPtr(createField(ftString, 2, "City", true, 0));
    edited.nextFieldId = 3;
    page->saveEditedObj(edited);
    // The form that held the replaced object is rebuilt, and the object freed.
    QVERIFY(!form);
    // The pointer changes, so a pointer taken before an edit must not be used after it.
    QVERIFY(w->objectById(1) != before);
    QCOMPARE(w->objectById(1)->fields.size(), 2);
    QCOMPARE(page->document.retiredCount(), 0);
    buttons(w.get()).at(0)->click();
    QVERIFY(w->browseForm(1)->isVisible());

    // A removed object goes the same way.
    auto *list = page->findChild<QListWidget *>("listObj");
    list->clearSelection();
    list->item(1)->setSelected(true);
    // Yes; Order is not linked from anywhere, so it is deleted.
    TestEnv::answerNext(0);
    page->deleteObject();
    QVERIFY(!w->objectById(2));
    QCOMPARE(page->document.retiredCount(), 0);
    QCOMPARE(buttons(w.get()).size(), 1);
}

VESK_TEST_MAIN(tst_mainWindow)
#include "tst_mainWindow.moc"

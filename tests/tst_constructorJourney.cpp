/*
 * Walks a person through defining objects on the structure page of a real MainWindow. The
 * modalObjList dialog is filled with the personActions helpers: typing, adding by double-click or
 * drop, radio clicks and combo choices. The tests then check the object model, the columns of each
 * object's database table, the object tool buttons and what a window started afresh in the same
 * folder reads back. defineBoth is the shared setup, making Client with two string fields and
 * Order with a number, a link to Client and a date on a second tab. The edit, cancel and picture
 * journeys build on it, and init and cleanup give each test its own fresh folder.
 */
#include "MainWindow.h"
#include "Settings.h"
#include "TestEnv.h"
#include "entryNotice.h"
#include "Types.h"
#include "ctorFixture.h"
#include "omNumberField.h"
#include "omObjLinkField.h"
#include "omRadioField.h"
#include "omObject.h"
#include "personActions.h"
#include "sdiObjects.h"
#include "windowFixture.h"

#include <QComboBox>
#include <QDir>
#include <QDrag>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QMenuBar>
#include <QMimeData>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QSqlQuery>
#include <QTabBar>
#include <QTabWidget>
#include <QToolButton>
#include <QTreeWidget>

// A person at the real main window defines objects through the structure
// page and the object dialog, and the tables, the buttons and the stored
// structure follow.
class tst_constructorJourney : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void defineClientAndOrder();
    void editKeepsRecords();
    void cancelInEditChangesNothing();
    void picture();
    void pastedLineBreakBecomesSpace();

private:
    std::unique_ptr<MainWindow> start();
    void defineBoth(MainWindow *w);
    void selectObject(MainWindow *w, const QString &name);
};

// --- what a person does in the dialogs -------------------------------------

using namespace personActions;

// --- the window and its tables -----------------------------------------------

void tst_constructorJourney::init()
{
    windowFixture::enterFreshFolder(QStringLiteral("journey"));
    TestEnv::clearBoxes();
}

void tst_constructorJourney::cleanup()
{
    windowFixture::leaveFolder();
}

// The window with its structure page on show, reached through the menu.
std::unique_ptr<MainWindow> tst_constructorJourney::start()
{
    auto w = windowFixture::startWindow();
    // Waits for exposure so clicks and grabs land on a shown window, but only warns if that never
    // happens.
    if (!QTest::qWaitForWindowExposed(w.get()))
        qWarning("window not exposed");
    // Shows the structure page through its menu, because every helper below looks widgets up on
    // that page; a missing action is skipped quietly.
    if (QAction *structure = windowFixture::menuAction(w.get(), QStringLiteral("Structure")))
        structure->trigger();
    return w;
}

using windowFixture::tableColumns;

static QStringList buttonTexts(MainWindow *w)
{
    QStringList out;
    // Texts come in the order objectButtons returns them, which the checks compare as Client then
    // Order.
    for (QToolButton *b : windowFixture::objectButtons(w))
        out << b->text();
    return out;
}

static QToolButton *pageButton(MainWindow *w, const char *name)
{
    // Searches only under the structure page, since other pages, such as the constants page, have
    // their own btn_Create.
    return w->structurePage()->findChild<QToolButton *>(QLatin1String(name));
}


void tst_constructorJourney::selectObject(MainWindow *w, const QString &name)
{
    auto *list = w->structurePage()->findChild<QListWidget *>("listObj");
    QListWidgetItem *item = itemOf(list, name);
    QVERIFY2(item, qPrintable(name));
    // Clicks the item as a mouse would, then checks it is selected, so a miss fails here rather
    // than in the dialog opened next.
    clickItem(list, item);
    QVERIFY(item->isSelected());
}

static void saveDialog(QWidget *d)
{
    QTest::mouseClick(child<QPushButton>(d, "ctrl_Save"), Qt::LeftButton);
}

void tst_constructorJourney::defineBoth(MainWindow *w)
{
    clickIntoModal(pageButton(w, "btn_Create"), QStringLiteral("modalObjList"), [](QWidget *d) {
        QTest::keyClicks(child<QLineEdit>(d, "editName"), "Client");
        // The first String field is added by double-click and renamed Name, and the second by
        // drop. The retype after the check lands on the dropped field, as the stored names Name
        // and City show.
        addByDoubleClick(d, "String");
        retype(child<QLineEdit>(d, "editStringName"), "Name");
        addByDrop(d, "String");
        QCOMPARE(itemTexts(child<QListWidget>(d, "listFields")), (QStringList{"Name", "String"}));
        retype(child<QLineEdit>(d, "editStringName"), "City");
        saveDialog(d);
    });
    clickIntoModal(pageButton(w, "btn_Create"), QStringLiteral("modalObjList"), [](QWidget *d) {
        QTest::keyClicks(child<QLineEdit>(d, "editName"), "Order");
        addByDoubleClick(d, "Number");
        // Order's number is set to autogenerate, and the object link chosen as Client takes Client
        // as its default name.
        click(child<QRadioButton>(d, "rbNumAutogenYes"));
        addByDrop(d, "Object");
        choose(child<QComboBox>(d, "boxObjList"), "Client");
        QCOMPARE(child<QLineEdit>(d, "editObjLinkName")->text(), QString("Client"));

        // A second detail tab, named in its own dialog.
        addDetailTab(d, "Dates");

        // Date is added only after the Dates tab exists, so the field's tab box can offer Dates.
        addByDoubleClick(d, "Date");
        QCOMPARE(itemTexts(child<QListWidget>(d, "listFields")), (QStringList{"Number", "Client", "Date"}));
        choose(child<QComboBox>(d, "boxDate_Tab"), "Dates");
        saveDialog(d);
    });
}

// --- the journeys --------------------------------------------------------------

void tst_constructorJourney::defineClientAndOrder()
{
    auto w = start();
    defineBoth(w.get());
    omObject *client = w->objectByName("Client");
    omObject *order = w->objectByName("Order");
    QVERIFY(client && order);
    QCOMPARE(fieldNames(*client), (QStringList{"Name", "City"}));
    QCOMPARE(fieldNames(*order), (QStringList{"Number", "Client", "Date"}));
    // Each table has f0 plus one fN per field id; Order's date field, id 3, also brings f3_d and
    // f3_m.
    QCOMPARE(tableColumns(w.get(), client->id), (QStringList{"f0", "f1", "f2"}));
    QCOMPARE(tableColumns(w.get(), order->id), (QStringList{"f0", "f1", "f2", "f3", "f3_d", "f3_m"}));
    QCOMPARE(buttonTexts(w.get()), (QStringList{"Client", "Order"}));
    QVERIFY(TestEnv::boxes().isEmpty());

    // The structure page shows the date on its own tab.
    selectObject(w.get(), "Order");
    auto *pageFields = w->structurePage()->findChild<QListWidget *>("listFields");
    QCOMPARE(itemTexts(pageFields), (QStringList{"Number", "Client", "Date"}));
    clickItem(pageFields, itemOf(pageFields, "Date"));
    auto *rows = w->structurePage()->findChild<QTreeWidget *>("treeFieldDetail");
    // The page's field detail tree has an "On tab" row whose second column names the tab.
    QVERIFY(!rows->findItems("On tab", Qt::MatchExactly).isEmpty());
    QCOMPARE(rows->findItems("On tab", Qt::MatchExactly).first()->text(1), QString("Dates"));

    // After a restart the definitions read back as they were made.
    const int clientId = client->id;
    const int orderId = order->id;
    w.reset();
    w = start();
    order = w->objectById(orderId);
    QVERIFY(order && w->objectById(clientId));
    QCOMPARE(fieldNames(*w->objectById(clientId)), (QStringList{"Name", "City"}));
    QCOMPARE(fieldNames(*order), (QStringList{"Number", "Client", "Date"}));
    QVERIFY(static_cast<omNumberField *>(order->fieldByName("Number"))->autogenerate);
    QCOMPARE(static_cast<omObjLinkField *>(order->fieldByName("Client"))->sourceObjectId, clientId);
    // A field's tab is an index into detailTabs: Date's points at Dates, and Number stays on tab
    // 0.
    QCOMPARE(order->detailTabs.value(order->fieldByName("Date")->tab), QString("Dates"));
    QCOMPARE(order->fieldByName("Number")->tab, 0);
    QCOMPARE(buttonTexts(w.get()), (QStringList{"Client", "Order"}));
}

void tst_constructorJourney::editKeepsRecords()
{
    auto w = start();
    defineBoth(w.get());
    const int clientId = w->objectByName("Client")->id;
    const int orderId = w->objectByName("Order")->id;
    QSqlQuery q(*w->database());
    // Rows are written straight into the t<id> tables, so the edit must carry real records across
    // its table changes.
    QVERIFY(q.exec(QStringLiteral("INSERT INTO t%1 (f1, f2) VALUES ('Smith', 'Lviv')").arg(clientId)));
    QVERIFY(q.exec(QStringLiteral("INSERT INTO t%1 (f1, f2, f3, f3_d, f3_m) VALUES (17, 1, 2460000, 1, 2)")
                       .arg(orderId)));

    selectObject(w.get(), "Order");
    clickIntoModal(pageButton(w.get(), "btn_Edit"), QStringLiteral("modalObjList"), [](QWidget *d) {
        QCOMPARE(child<QLineEdit>(d, "editName")->text(), QString("Order"));
        // One edit renames the object, deletes Date (id 3), renames the link and adds Note.
        retype(child<QLineEdit>(d, "editName"), "Purchase");
        selectField(d, "Date");
        QTest::keyClick(child<QListWidget>(d, "listFields"), Qt::Key_Delete);
        selectField(d, "Client");
        retype(child<QLineEdit>(d, "editObjLinkName"), "Customer");
        // A field added now takes a new id, never the removed field's.
        addByDoubleClick(d, "String");
        retype(child<QLineEdit>(d, "editStringName"), "Note");
        QCOMPARE(itemTexts(child<QListWidget>(d, "listFields")), (QStringList{"Number", "Customer", "Note"}));
        saveDialog(d);
    });
    QCOMPARE(w->objectById(orderId)->name, QString("Purchase"));
    QCOMPARE(w->objectByName("Purchase"), w->objectById(orderId));
    QVERIFY(!w->objectByName("Order"));
    QCOMPARE(buttonTexts(w.get()), (QStringList{"Client", "Purchase"}));
    QCOMPARE(itemTexts(w->structurePage()->findChild<QListWidget *>("listObj")), (QStringList{"Client", "Purchase"}));
    QCOMPARE(fieldNames(*w->objectById(orderId)), (QStringList{"Number", "Customer", "Note"}));
    // Note takes id 4 although Date's id 3 is free, so the f3 columns go and f4 appears.
    QCOMPARE(w->objectById(orderId)->fieldByName("Note")->id, 4);
    QCOMPARE(tableColumns(w.get(), orderId), (QStringList{"f0", "f1", "f2", "f4"}));
    // The number 17 and the link value 1 survive in Order's row, and Client's row is untouched.
    QVERIFY(q.exec(QStringLiteral("SELECT f1, f2 FROM t%1").arg(orderId)));
    QVERIFY(q.next());
    QCOMPARE(q.value(0).toInt(), 17);
    QCOMPARE(q.value(1).toInt(), 1);
    QVERIFY(q.exec(QStringLiteral("SELECT f1, f2 FROM t%1").arg(clientId)));
    QVERIFY(q.next());
    QCOMPARE(q.value(0).toString(), QString("Smith"));
    QCOMPARE(q.value(1).toString(), QString("Lviv"));
    QVERIFY(TestEnv::boxes().isEmpty());

    w.reset();
    w = start();
    QCOMPARE(fieldNames(*w->objectById(orderId)), (QStringList{"Number", "Customer", "Note"}));
    // One past Note's id, read back after the restart, so a deleted id is not reused later either.
    QCOMPARE(w->objectById(orderId)->nextFieldId, 5);
    QCOMPARE(static_cast<omObjLinkField *>(w->objectById(orderId)->fieldByName("Customer"))->sourceObjectId,
             clientId);
}

void tst_constructorJourney::cancelInEditChangesNothing()
{
    auto w = start();
    defineBoth(w.get());
    const int orderId = w->objectByName("Order")->id;
    // Columns and the serialized object are captured before the edit, to compare byte for byte
    // after the cancel.
    const QStringList columns = tableColumns(w.get(), orderId);
    const QByteArray stored = w->objectById(orderId)->serialize().toUtf8();

    selectObject(w.get(), "Order");
    clickIntoModal(pageButton(w.get(), "btn_Edit"), QStringLiteral("modalObjList"), [](QWidget *d) {
        QTest::keyClicks(child<QLineEdit>(d, "editName"), "Order2");
        selectField(d, "Number");
        click(child<QRadioButton>(d, "rbNumAutogenNo"));
        retype(child<QLineEdit>(d, "editNumberName"), "No");
        selectField(d, "Date");
        QTest::keyClick(child<QListWidget>(d, "listFields"), Qt::Key_Delete);
        // Cancel comes after a rename, a radio change, a field rename and a deletion; none of them
        // may reach the object or the table.
        QTest::mouseClick(child<QPushButton>(d, "ctrl_Cancel"), Qt::LeftButton);
    });
    omObject *order = w->objectById(orderId);
    QCOMPARE(order->name, QString("Order"));
    QCOMPARE(fieldNames(*order), (QStringList{"Number", "Client", "Date"}));
    QVERIFY(static_cast<omNumberField *>(order->fieldByName("Number"))->autogenerate);
    QCOMPARE(order->serialize().toUtf8(), stored);
    QCOMPARE(tableColumns(w.get(), orderId), columns);
    QCOMPARE(buttonTexts(w.get()), (QStringList{"Client", "Order"}));

    // A new object cancelled leaves no object, no table and no used id.
    const int nextId = w->structurePage()->nextObjectId;
    clickIntoModal(pageButton(w.get(), "btn_Create"), QStringLiteral("modalObjList"), [](QWidget *d) {
        QTest::keyClicks(child<QLineEdit>(d, "editName"), "Invoice");
        addByDoubleClick(d, "String");
        QTest::keyClick(d, Qt::Key_Escape);
    });
    QVERIFY(!w->objectByName("Invoice"));
    QCOMPARE(w->structurePage()->nextObjectId, nextId);
    QVERIFY(tableColumns(w.get(), nextId).isEmpty());
    QCOMPARE(buttonTexts(w.get()), (QStringList{"Client", "Order"}));

    w.reset();
    w = start();
    QCOMPARE(w->objectById(orderId)->serialize().toUtf8(), stored);
    // Exactly two objects after the restart, so the cancelled Invoice was never stored.
    QCOMPARE(w->structurePage()->objects.size(), 2);
}

void tst_constructorJourney::picture()
{
    auto w = start();
    // The application style sheet must be set, and equal to the window settings' sheet, before the
    // dialog is grabbed.
    QVERIFY(!qApp->styleSheet().isEmpty());
    QCOMPARE(qApp->styleSheet(), w->settings().styleSheet());
    defineBoth(w.get());
    selectObject(w.get(), "Order");
    QImage image;
    clickIntoModal(pageButton(w.get(), "btn_Edit"), QStringLiteral("modalObjList"), [&image](QWidget *d) {
        selectField(d, "Client");
        // Grabbed while the Client link field is selected, so the picture shows that field's
        // editor.
        image = d->grab().toImage();
    });
    QVERIFY(!image.isNull());
    // The image is saved only when VESK_PICTURES names a folder; otherwise only a non-null grab is
    // required.
    const QString out = qEnvironmentVariable("VESK_PICTURES");
    if (!out.isEmpty())
        QVERIFY(image.save(out + "/objectDialogJourney.png"));
}

VESK_TEST_MAIN(tst_constructorJourney)
#include "tst_constructorJourney.moc"

// Word's line break (U+000B) pasted into a name or a variant would make the
// stored structure unreadable: it becomes a space, and a notice says so.
void tst_constructorJourney::pastedLineBreakBecomesSpace()
{
    auto w = start();
    const QChar wordBreak(0x0B);
    // Pastes before, U+000B and after as one string, then expects a space in its place, a visible
    // notice with that text, and focus kept in the edit.
    auto pasteTold = [wordBreak](QLineEdit *edit, const QString &before, const QString &after) {
        pasteInto(edit, before + wordBreak + after);
        QCOMPARE(edit->text(), before + ' ' + after);
        entryNotice *notice = entryNotice::of(edit);
        QVERIFY(notice && notice->isVisible());
        QCOMPARE(notice->text(), QString("Characters that cannot be stored were replaced with spaces."));
        QVERIFY(edit->hasFocus());
    };
    clickIntoModal(pageButton(w.get(), "btn_Create"), QStringLiteral("modalObjList"), [&](QWidget *d) {
        pasteTold(child<QLineEdit>(d, "editName"), "Acme", "Client");
        addByDoubleClick(d, "String");
        retype(child<QLineEdit>(d, "editStringName"), "Name");
        addByDoubleClick(d, "Switch");
        retype(child<QLineEdit>(d, "editRadioName"), "State");
        // The first variant of the Switch field is pasted, and the second is typed plainly.
        pasteTold(child<QLineEdit>(d, "editRadioValue1"), "new", "one");
        QTest::keyClicks(child<QLineEdit>(d, "editRadioValue2"), "paid");
        saveDialog(d);
    });
    // The tool button already shows the cleaned name, "Acme Client".
    QCOMPARE(buttonTexts(w.get()), QStringList{"Acme Client"});
    // Read back at the next start, whole.
    w.reset();
    w = start();
    QVERIFY(TestEnv::boxes().isEmpty());
    omObject *o = w->objectByName("Acme Client");
    QVERIFY(o);
    QCOMPARE(fieldNames(*o), (QStringList{"Name", "State"}));
    // Variants read back as "new one" and "paid", so the cleaned text is what was stored.
    QCOMPARE(static_cast<omRadioField *>(o->fields.at(1).get())->variants, (QStringList{"new one", "paid"}));
}

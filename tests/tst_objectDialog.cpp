/*
 * Drives the object dialog through Qt Test, playing the user's clicks, keys, drags and drops on
 * its name edit, toolbox, field list and field editors. init builds a fresh structure page before
 * every test, and cleanup deletes it afterwards. Each test opens one dialog, either for a new
 * object (openNew) or loaded with a stored object (openEdit). Objects handed over by the
 * SaveObject signal collect in saved, and TestEnv records every message box. Tests therefore check
 * both what the dialog hands over and what it tells the user, and saved, dlg and the boxes start
 * empty in each test.
 */
#include "DebugOutput.h"
#include "TestEnv.h"
#include "ctorFixture.h"

#include "Settings.h"
#include "Types.h"
#include "cmn.h"
#include "constructor/modalObjList.h"
#include "omNumberField.h"
#include "omObjLinkField.h"
#include "omStringField.h"
#include "constructor/propField.h"
#include "sdiObjects.h"

#include <QDrag>
#include <QLabel>
#include <QLayout>
#include <QMenu>
#include <QSpinBox>
#include <QLineEdit>
#include <QMimeData>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QSettings>
#include <QSlider>
#include <QStackedWidget>
#include <QTabWidget>

// The object dialog as a whole, its toolbox and its field list.
class tst_objectDialog : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void newObjectDefaults();
    void storedBracketNameStays();
    void nameChecks_data();
    void nameChecks();
    void validatorRefusesMarkup();
    void saveNewObject();
    void cancelNewKeepsCounter();
    void keysSaveAndCancel();
    void editKeepsNameAndPreselects();
    void cancelLeavesStoredObject();
    void saveHandsOverEditedFields();
    void storedRatioOutsideTable();
    void sliderLabelFollows();
    void fieldChecks_data();
    void fieldChecks();
    void addEveryKindByDoubleClick_data();
    void addEveryKindByDoubleClick();
    void uniqueNamesAndIds();
    void dropFromToolbox_data();
    void dropFromToolbox();
    void moveByDrop_data();
    void moveByDrop();
    void dropsThatChangeNothing();
    void labelNeverFirst();
    void deleteKeyRemovesSelected();
    void contextMenuDeletes();
    void renameFollowsFieldId();
    void refusedFieldNameIsSaid_data();
    void refusedFieldNameIsSaid();
    void newFieldTab();
    void grabPicture();
    void propertiesPageFitsItsRows();
    void toolboxWholeAtFirstOpening_data();
    void toolboxWholeAtFirstOpening();

private:
    modalObjList *openNew();
    modalObjList *openEdit(const omObject &stored, const QString &fieldName = QString());
    // Looks a child of the current dialog up by object name, so a dialog must have been opened
    // first. The result is null if no child has that name.
    template<class T> T *w(const char *name) { return dlg->findChild<T *>(QLatin1String(name)); }
    QListWidget *toolbox() { return w<QListWidget>("listToolbox"); }
    QListWidget *fieldList() { return w<QListWidget>("listFields"); }
    void addKind(int type);
    void editNumberOfOrder(const omObject &stored);
    void drop(QObject *dragParent, QPoint pos);
    QPoint itemPoint(int row, bool lowerHalf);
    // Makes the row both selected and current. The Delete key, the context menu and the property
    // editor all act on this row in the tests below.
    void select(int row) { fieldList()->item(row)->setSelected(true); fieldList()->setCurrentRow(row); }

    // Parent of the structure page. Only cleanup deletes it.
    QWidget *window = nullptr;
    CtorTestHost host;
    // The structure page whose object list gives the dialog its taken names and whose nextObjectId
    // the dialog reads and advances.
    sdiObjects *page = nullptr;
    // A guarded pointer becomes null when the dialog deletes itself after Save, Cancel or Escape,
    // which QTRY_VERIFY(!dlg) relies on.
    QPointer<modalObjList> dlg;
    // One entry per SaveObject emission, so its size counts saves and a refused Save leaves it
    // unchanged.
    QList<omObject> saved;
};

// Runs before every test function and every data row, so counters and stored objects never leak
// from one case to the next.
void tst_objectDialog::init()
{
    TestEnv::clearBoxes();
    saved.clear();
    window = new QWidget;
    page = new sdiObjects(window, &host);
    // With the counter at 5, a new object gets id 5, and only a successful save moves the counter
    // to 6. A cancel or a refusal leaves it at 5.
    page->nextObjectId = 5;
    // Clients and Customers are the existing names that the name checks treat as taken.
    page->document.append(new omObject(1, "Clients"));
    page->document.append(new omObject(2, "Customers"));
}

void tst_objectDialog::cleanup()
{
    // Deleting through the QPointer is a no-op when the dialog has already deleted itself, because
    // the pointer is then null.
    delete dlg;
    delete window;
}

modalObjList *tst_objectDialog::openNew()
{
    // The names of the existing objects are passed in so the dialog can refuse a name that is
    // already taken.
    QStringList names;
    for (const omObject *o : page->objects)
        names << o->name;
    // The last argument true opens the dialog for a new object; openEdit passes false.
    dlg = new modalObjList(page, &host.trl, names, true);
    connect(dlg, &modalObjList::SaveObject, this, [this](omObject o) { saved << o; });
    dlg->show();
    // A failed exposure only warns; the test goes on, and geometry-based checks may then fail on
    // their own.
    if (!QTest::qWaitForWindowExposed(dlg))
        qWarning("dialog not exposed");
    return dlg;
}

modalObjList *tst_objectDialog::openEdit(const omObject &stored, const QString &fieldName)
{
    QStringList names;
    for (const omObject *o : page->objects)
        names << o->name;
    dlg = new modalObjList(page, &host.trl, names, false);
    connect(dlg, &modalObjList::SaveObject, this, [this](omObject o) { saved << o; });
    // Loaded before show, so the first layout already holds the stored fields. fieldName chooses
    // which field the list preselects and which editor page is shown.
    dlg->loadObject(stored, fieldName);
    dlg->show();
    if (!QTest::qWaitForWindowExposed(dlg))
        qWarning("dialog not exposed");
    return dlg;
}

// Finds the toolbox row by the field type stored in its UserRole rather than by its text or
// position, so reordering or translating the toolbox does not break the tests.
void tst_objectDialog::addKind(int type)
{
    QListWidget *tools = toolbox();
    for (int i = 0; i < tools->count(); ++i)
        if (tools->item(i)->data(Qt::UserRole).toInt() == type) {
            const QRect r = tools->visualItemRect(tools->item(i));
            // A real double click: press and release, then the second press
            // arrives as the double click.
            QTest::mousePress(tools->viewport(), Qt::LeftButton, {}, r.center());
            QTest::mouseRelease(tools->viewport(), Qt::LeftButton, {}, r.center());
            QTest::mouseDClick(tools->viewport(), Qt::LeftButton, {}, r.center());
            QTest::mouseRelease(tools->viewport(), Qt::LeftButton, {}, r.center());
            return;
        }
    // Reached only when no row carries that type; the whole test then stops.
    QFAIL("kind not in the toolbox");
}

// A drag started by dragParent (its QDrag child carries the data), dropped
// on the field list's viewport at pos.
void tst_objectDialog::drop(QObject *dragParent, QPoint pos)
{
    auto *drag = new QDrag(dragParent);
    auto *mime = new QMimeData;
    // The payload is empty. What gets dropped must come from the drag's source widget and its
    // current or selected row. dropFromToolbox and dropsThatChangeNothing show this.
    mime->setData("application/x-qabstractitemmodeldatalist", QByteArray());
    drag->setMimeData(mime);
    QWidget *viewport = fieldList()->viewport();
    // The drag enter is sent first, as in a real drag, so the view sees the enter before the drop.
    QDragEnterEvent enter(pos, Qt::CopyAction | Qt::MoveAction, mime, Qt::LeftButton, {});
    QApplication::sendEvent(viewport, &enter);
    QDropEvent dropped(QPointF(pos), Qt::CopyAction | Qt::MoveAction, mime, Qt::LeftButton, {});
    // sendEvent returns true when the viewport handled the drop.
    QVERIFY(QApplication::sendEvent(viewport, &dropped));
    // The test expects the action to stay IgnoreAction, so the view removes or inserts no rows of
    // its own. Every change to the list comes from the dialog's own handling.
    QCOMPARE(dropped.dropAction(), Qt::IgnoreAction);
    // The drag was never executed, so nothing else deletes it.
    delete drag;
}

QPoint tst_objectDialog::itemPoint(int row, bool lowerHalf)
{
    const QRect r = fieldList()->visualItemRect(fieldList()->item(row));
    // Picks a point one pixel inside the row's top or bottom edge, to land clearly in one half.
    // For a row spanning y 20 to 39 (bottom is inclusive), the upper point is y 21 and the lower
    // is y 38.
    return QPoint(r.center().x(), lowerHalf ? r.bottom() - 1 : r.top() + 1);
}

void tst_objectDialog::newObjectDefaults()
{
    openNew();
    // A new object starts with id 5, slider position 3 shown as 1:1, ascending sort, import and
    // export hidden, shown in the left menu and no fields.
    QCOMPARE(dlg->windowTitle(), QString("Object"));
    QCOMPARE(dlg->workingObject().id, 5);
    QCOMPARE(w<QSlider>("sliderRatio")->value(), 3);
    QCOMPARE(w<QLabel>("labelRatioHint")->text(), QString("1:1"));
    QVERIFY(w<QRadioButton>("rbSortAsc")->isChecked());
    QVERIFY(w<QRadioButton>("rbImpExpHide")->isChecked());
    QVERIFY(w<QRadioButton>("rbInLeftMenu_Show")->isChecked());
    QCOMPARE(itemTexts(toolbox()), (QStringList{"String", "Number", "Date", "Switch", "Object", "Label"}));
    QCOMPARE(fieldList()->count(), 0);
    QCOMPARE(dlg->workingObject().detailTabs.value(0), QString("Detail"));
    // Opening the dialog must not advance the counter; only a saved new object does.
    QCOMPARE(page->nextObjectId, 5);
}

void tst_objectDialog::nameChecks_data()
{
    // Each row gives the text typed into the name edit, whether Save accepts it, the name then
    // saved, and the reason text.
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<QString>("savedName");
    QTest::addColumn<QString>("reason"); // the box a refusal shows at Save; none for an empty or taken name
    const QString folder("An object name cannot contain \"/\" or \"\\\" and cannot be \".\" or \"..\".");
    const QString bracket("A name cannot contain \"[\" or \"]\".");
    QTest::newRow("empty") << "" << false << "" << "";
    QTest::newRow("blanks") << "   " << false << "" << "";
    QTest::newRow("taken") << "Clients" << false << "" << "";
    // The taken-name check is case-sensitive: clients differs from Clients and is accepted.
    QTest::newRow("other case") << "clients" << true << "clients" << "";
    // Blanks around the name are trimmed before the checks and before saving.
    QTest::newRow("trimmed") << "  Orders " << true << "Orders" << "";
    QTest::newRow("slash") << "In/Out" << false << "" << folder;
    QTest::newRow("backslash") << "In\\Out" << false << "" << folder;
    QTest::newRow("dot") << "." << false << "" << folder;
    // Trimming comes first here too, so " .. " counts as ".." and is refused.
    QTest::newRow("dot dot") << " .. " << false << "" << folder;
    // Only an exact "." or ".." is refused; three dots pass.
    QTest::newRow("three dots") << "..." << true << "..." << "";
    // A template writes [Object.Field]: brackets would end or start a token.
    QTest::newRow("opening bracket") << "Price [EUR" << false << "" << bracket;
    QTest::newRow("closing bracket") << "Price]" << false << "" << bracket;
    QTest::newRow("brackets") << "[X]" << false << "" << bracket;
    // Only square brackets are refused; parentheses pass.
    QTest::newRow("parentheses") << "Sum (EUR)" << true << "Sum (EUR)" << "";
}

void tst_objectDialog::nameChecks()
{
    QFETCH(QString, typed);
    QFETCH(bool, accepted);
    QFETCH(QString, savedName);
    QFETCH(QString, reason);
    openNew();
    QLineEdit *edit = w<QLineEdit>("editName");
    edit->setFocus();
    QTest::keyClicks(edit, typed);
    QCOMPARE(edit->styleSheet().isEmpty(), accepted || typed.isEmpty());
    w<QLineEdit>("editName")->clearFocus();
    // Saved from the other page, where the name cannot be seen.
    w<QTabWidget>("tabs_PropTabs")->setCurrentIndex(1);
    QTest::mouseClick(w<QPushButton>("ctrl_Save"), Qt::LeftButton);
    if (!accepted) {
        QVERIFY(dlg);
        QVERIFY(dlg->isVisible());
        QVERIFY(!edit->styleSheet().isEmpty());
        QVERIFY(edit->isVisible());
        QVERIFY(edit->hasFocus());
        QCOMPARE(edit->text(), typed);
        QVERIFY(saved.isEmpty());
        QCOMPARE(page->nextObjectId, 5);
        // Empty and taken names are refused silently, with only the mark and the focus. Only
        // forbidden characters or names raise a box.
        if (reason.isEmpty()) {
            QVERIFY(TestEnv::boxes().isEmpty());
        } else {
            QCOMPARE(TestEnv::boxes().size(), 1);
            QCOMPARE(TestEnv::boxes().first().kind, MessageSeam::Critical);
            QCOMPARE(TestEnv::boxes().first().title, QString("Error"));
            // The box shows the reason, a line break, then the trimmed name HTML-escaped in bold.
            // For "In/Out" the text ends in "<br/><b>In/Out</b>".
            QCOMPARE(TestEnv::boxes().first().text, reason + "<br/><b>" + typed.trimmed().toHtmlEscaped() + "</b>");
            QCOMPARE(TestEnv::boxes().first().parent, dlg.data());
        }
    } else {
        QCOMPARE(saved.size(), 1);
        QCOMPARE(saved.first().name, savedName);
        // The new object takes the reserved id 5, and the counter then moves to 6.
        QCOMPARE(saved.first().id, 5);
        QCOMPARE(page->nextObjectId, 6);
    }
}

void tst_objectDialog::validatorRefusesMarkup()
{
    openNew();
    QLineEdit *edit = w<QLineEdit>("editName");
    QTest::keyClicks(edit, "a|b<c>d\"e&f");
    // The validator drops | < > " and & as they are typed, so "a|b<c>d\"e&f" becomes "abcdef". The
    // refusal mark is never needed for these characters.
    QCOMPARE(edit->text(), QString("abcdef"));
}

void tst_objectDialog::saveNewObject()
{
    openNew();
    QTest::keyClicks(w<QLineEdit>("editName"), "Orders");
    // Each property is moved off its default, so the saved object proves that every control is
    // read back.
    w<QRadioButton>("rbSortDesc")->click();
    w<QRadioButton>("rbImpExpShow")->click();
    w<QRadioButton>("rbInLeftMenu_Hide")->click();
    w<QSlider>("sliderRatio")->setValue(5);
    addKind(ftNumber);
    addKind(ftDate);
    QTest::mouseClick(w<QPushButton>("ctrl_Save"), Qt::LeftButton);
    QCOMPARE(saved.size(), 1);
    const omObject &o = saved.first();
    QCOMPARE(o.id, 5);
    QCOMPARE(o.name, QString("Orders"));
    QCOMPARE(o.sortAscending, false);
    QCOMPARE(o.importExportButtons, true);
    QCOMPARE(o.onLeftPanel, false);
    // Slider position 5 is saved as "3:1".
    QCOMPARE(o.listDetailRatio, QString("3:1"));
    QCOMPARE(fieldNames(o), (QStringList{"Number", "Date"}));
    QCOMPARE(o.nextFieldId, 3);
    // Only the default tab 0 exists in a new object.
    QCOMPARE(o.detailTabs.keys(), QList<int>{0});
    QCOMPARE(page->nextObjectId, 6);
    // QTRY polls while the event loop runs, so a deferred deletion of the dialog is seen too.
    QTRY_VERIFY(!dlg); // closed and deleted
}

void tst_objectDialog::cancelNewKeepsCounter()
{
    openNew();
    QTest::keyClicks(w<QLineEdit>("editName"), "Orders");
    QTest::mouseClick(w<QPushButton>("ctrl_Cancel"), Qt::LeftButton);
    QVERIFY(saved.isEmpty());
    // Cancel on a new object keeps id 5 free for the next one.
    QCOMPARE(page->nextObjectId, 5);
    QTRY_VERIFY(!dlg);
}

void tst_objectDialog::keysSaveAndCancel()
{
    openNew();
    QTest::keyClicks(w<QLineEdit>("editName"), "Orders");
    // Ctrl+S saves from anywhere in the dialog.
    QTest::keyClick(dlg, Qt::Key_S, Qt::ControlModifier);
    QTRY_COMPARE(saved.size(), 1);

    openNew();
    QTest::keyClicks(w<QLineEdit>("editName"), "Goods");
    // Return in the name edit saves as well.
    QTest::keyClick(w<QLineEdit>("editName"), Qt::Key_Return);
    QTRY_COMPARE(saved.size(), 2);

    openNew();
    // Escape closes the dialog without saving, so saved stays at 2.
    QTest::keyClick(dlg, Qt::Key_Escape);
    QTRY_VERIFY(!dlg);
    QCOMPARE(saved.size(), 2);
}

static omObject storedOrder()
{
    omObject o(7, "Order", 4);
    auto *number = new omNumberField(1, "Number", true, 0);
    number->autogenerate = true;
    auto *client = new omObjLinkField(2, "Client", true, 0);
    client->sourceObjectId = 1;
    o.fields << omFieldPtr(number) << omFieldPtr(client) << omFieldPtr(createField(ftDate, 3, "Date", false, 2));
    o.detailTabs.insert(0, "Detail");
    o.detailTabs.insert(2, "Dates");
    o.listDetailRatio = "1:2";
    o.sortAscending = false;
    return o;
}

void tst_objectDialog::editKeepsNameAndPreselects()
{
    const omObject stored = storedOrder();
    openEdit(stored, "Client");
    QLineEdit *edit = w<QLineEdit>("editName");
    QCOMPARE(edit->text(), QString("Order"));
    // The whole name is selected on opening, so typing replaces it.
    QCOMPARE(edit->selectedText(), QString("Order"));
    QCOMPARE(itemTexts(fieldList()), (QStringList{"Number", "Client", "Date"}));
    QCOMPARE(fieldList()->selectedItems().first()->text(), QString("Client"));
    QCOMPARE(w<QStackedWidget>("stackedWidget")->currentIndex(), 5);
    QCOMPARE(w<QSlider>("sliderRatio")->value(), 2);
    QVERIFY(w<QRadioButton>("rbSortDesc")->isChecked());
    // Typing the own name again is not a clash.
    edit->clear();
    QTest::keyClicks(edit, "Order");
    QVERIFY(edit->styleSheet().isEmpty());
    QTest::mouseClick(w<QPushButton>("ctrl_Save"), Qt::LeftButton);
    QCOMPARE(saved.size(), 1);
    QCOMPARE(saved.first().id, 7);
    // Saving an edited object keeps its id 7 and leaves the new-object counter at 5.
    QCOMPARE(page->nextObjectId, 5);
}

// A name stored before brackets were refused stays as it is.
void tst_objectDialog::storedBracketNameStays()
{
    omObject stored = storedOrder();
    stored.name = "Order [old]";
    openEdit(stored, "Number");
    QLineEdit *edit = w<QLineEdit>("editName");
    edit->clear();
    // A stored name with brackets is accepted only while the text equals it exactly. One extra
    // letter brings the refusal mark, and Backspace removes it again.
    QTest::keyClicks(edit, "Order [old]");
    QVERIFY(edit->styleSheet().isEmpty());
    QTest::keyClicks(edit, "x");
    QVERIFY(!edit->styleSheet().isEmpty());
    QTest::keyClick(edit, Qt::Key_Backspace);
    QVERIFY(edit->styleSheet().isEmpty());
    QTest::mouseClick(w<QPushButton>("ctrl_Save"), Qt::LeftButton);
    QCOMPARE(saved.size(), 1);
    QCOMPARE(saved.first().name, QString("Order [old]"));
}

// Opens the stored order, renames Number to No and gives it 2 decimals.
void tst_objectDialog::editNumberOfOrder(const omObject &stored)
{
    openEdit(stored, "Number");
    QLineEdit *name = w<QLineEdit>("editNumberName");
    // selectAll followed by typing replaces the field's name, so the list shows No afterwards.
    name->selectAll();
    QTest::keyClicks(name, "No");
    w<QSpinBox>("boxNumberDecimals")->setValue(2);
}

// Every kind of edit, then Cancel: the stored object is as it was.
void tst_objectDialog::cancelLeavesStoredObject()
{
    const omObject stored = storedOrder();
    // The stored object is serialized through a copy before any editing. This string is the
    // reference that the same serialization after Cancel must match.
    const QString before = omObject(stored).serialize();
    editNumberOfOrder(stored);
    addKind(ftString);
    select(1);
    QTest::keyClick(fieldList(), Qt::Key_Delete);
    // After the rename, the removal of Client and the addition of a String field, the working copy
    // reads No, Date, String.
    QCOMPARE(itemTexts(fieldList()), (QStringList{"No", "Date", "String"}));
    QTest::mouseClick(w<QPushButton>("ctrl_Cancel"), Qt::LeftButton);
    QVERIFY(saved.isEmpty());
    // Fields are held through pointers. These checks would therefore catch edits that reached the
    // stored object's own field objects, beyond its serialized form.
    QCOMPARE(omObject(stored).serialize(), before);
    QCOMPARE(stored.fields.at(0)->name, QString("Number"));
    QVERIFY(static_cast<omNumberField *>(stored.fields.at(0).get())->autogenerate);
}

void tst_objectDialog::saveHandsOverEditedFields()
{
    const omObject stored = storedOrder();
    const QString before = omObject(stored).serialize();
    editNumberOfOrder(stored);
    select(2);
    QTest::keyClick(fieldList(), Qt::Key_Delete);
    addKind(ftString);
    QTest::mouseClick(w<QPushButton>("ctrl_Save"), Qt::LeftButton);
    QCOMPARE(saved.size(), 1);
    const omObject &o = saved.first();
    // Date (row 2) was removed and a String field added, so the order is No, Client, String.
    QCOMPARE(fieldNames(o), (QStringList{"No", "Client", "String"}));
    QCOMPARE(o.fields.at(0)->id, 1);
    QCOMPARE(o.fields.at(1)->id, 2);
    // The new field takes id 4 from the stored nextFieldId, and the surviving fields keep ids 1
    // and 2.
    QCOMPARE(o.fields.at(2)->id, 4);
    auto *number = static_cast<omNumberField *>(o.fields.at(0).get());
    QCOMPARE(number->decimals, 2);
    // After these edits the test expects autogenerate to be off, although it was on in the stored
    // Number field.
    QCOMPARE(number->autogenerate, false);
    // Fields that were not edited keep their settings, such as the link's source object 1.
    QCOMPARE(static_cast<omObjLinkField *>(o.fields.at(1).get())->sourceObjectId, 1);
    QCOMPARE(o.nextFieldId, 5);
    // The stored definition changes only where the structure page puts the result.
    QCOMPARE(omObject(stored).serialize(), before);
}

void tst_objectDialog::storedRatioOutsideTable()
{
    omObject stored(7, "Order", 1);
    stored.detailTabs.insert(0, "Detail");
    // "5:1" is not a value the slider offers. The dialog falls back to position 3, and Save writes
    // "1:1".
    stored.listDetailRatio = "5:1";
    openEdit(stored);
    QCOMPARE(w<QSlider>("sliderRatio")->value(), 3);
    QCOMPARE(w<QLabel>("labelRatioHint")->text(), QString("1:1"));
    QTest::mouseClick(w<QPushButton>("ctrl_Save"), Qt::LeftButton);
    QCOMPARE(saved.first().listDetailRatio, QString("1:1"));
}

void tst_objectDialog::sliderLabelFollows()
{
    openNew();
    QSlider *slider = w<QSlider>("sliderRatio");
    QLabel *hint = w<QLabel>("labelRatioHint");
    // The hint is expected to follow every way the slider moves. One step right from position 3
    // gives "2:1". Home gives "1:3".
    QTest::keyClick(slider, Qt::Key_Right);
    QCOMPARE(hint->text(), QString("2:1"));
    QTest::keyClick(slider, Qt::Key_Home);
    QCOMPARE(hint->text(), QString("1:3"));
    // An angle delta of 120 is one wheel notch upward, and it moves the hint from "1:3" to "1:2".
    QWheelEvent wheel(QPointF(5, 5), slider->mapToGlobal(QPointF(5, 5)), QPoint(), QPoint(0, 120), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(slider, &wheel);
    QCOMPARE(hint->text(), QString("1:2"));
}

void tst_objectDialog::fieldChecks_data()
{
    // A leading @ makes the row a link field left without a source object; the rest of the text is
    // its name.
    QTest::addColumn<QStringList>("names");     // fields in order; "@" marks a link without source
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("text");
    QTest::newRow("no fields") << QStringList{} << "" << "";
    QTest::newRow("empty name") << QStringList{"A", ""} << "Empty fields" << "The object contains an empty field names.";
    QTest::newRow("no source") << QStringList{"A", "@Client"} << "Error" << "Field <b>Client</b>: source not specified";
    // Checks run field by field and stop at the first fault. The link at position 0 is reported,
    // and the empty name after it is not.
    QTest::newRow("first fault only") << QStringList{"@Client", ""} << "Error" << "Field <b>Client</b>: source not specified";
    // On one field the empty name is checked before the missing source. The nameless link
    // therefore reports empty field names.
    QTest::newRow("empty before source") << QStringList{"A", "@"} << "Empty fields" << "The object contains an empty field names.";
}

void tst_objectDialog::fieldChecks()
{
    QFETCH(QStringList, names);
    QFETCH(QString, title);
    QFETCH(QString, text);
    omObject stored(7, "Order", 10);
    stored.detailTabs.insert(0, "Detail");
    int id = 1;
    // n is taken by value so the marker can be stripped. Field ids count up from 1 in list order.
    for (QString n : names) {
        const bool link = n.startsWith('@');
        if (link)
            n.remove(0, 1);
        stored.fields << omFieldPtr(createField(link ? ftObject : ftString, id++, n, true, 0));
    }
    openEdit(stored);
    QTest::mouseClick(w<QPushButton>("ctrl_Save"), Qt::LeftButton);
    if (title.isEmpty()) {
        QCOMPARE(saved.size(), 1);
        QVERIFY(TestEnv::boxes().isEmpty());
        return;
    }
    QVERIFY(saved.isEmpty());
    // A refused Save keeps the dialog open with the edits intact.
    QVERIFY(dlg);
    QCOMPARE(TestEnv::boxes().size(), 1);
    QCOMPARE(TestEnv::boxes().first().kind, MessageSeam::Critical);
    QCOMPARE(TestEnv::boxes().first().title, title);
    QCOMPARE(TestEnv::boxes().first().text, text);
}

void tst_objectDialog::addEveryKindByDoubleClick_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("name");
    // Label is left out: a label alone may not be the first field, so the test adds it only last.
    for (int t : {ftString, ftNumber, ftDate, ftSwitch, ftObject})
        QTest::newRow(qPrintable(cmn::fieldTypeName(nullptr, t))) << t << cmn::fieldTypeName(nullptr, t);
}

void tst_objectDialog::addEveryKindByDoubleClick()
{
    QFETCH(int, type);
    QFETCH(QString, name);
    openNew();
    addKind(type);
    addKind(type);
    addKind(ftLabel);
    const omObject &o = dlg->workingObject();
    QCOMPARE(o.fields.size(), 3);
    QCOMPARE(o.fields.at(0)->type, type);
    // A second field of the same kind gets the suffix " 1", as in "Number" then "Number 1".
    QCOMPARE(fieldNames(o), (QStringList{name, name + " 1", "Label"}));
    QCOMPARE(o.fields.at(0)->inList, true);
    // Only the first field is expected to have inList set.
    QCOMPARE(o.fields.at(1)->inList, false);
    QCOMPARE(o.fields.at(0)->tab, 0);
    QCOMPARE(itemTexts(fieldList()), fieldNames(o));
    // The list rows carry field ids in their UserRole; the second field has id 2.
    QCOMPARE(fieldList()->item(1)->data(Qt::UserRole).toInt(), 2);
    // The new field is selected and shown.
    QCOMPARE(fieldList()->selectedItems().first()->text(), QString("Label"));
    QCOMPARE(w<QStackedWidget>("stackedWidget")->currentIndex(), 6);
}

void tst_objectDialog::uniqueNamesAndIds()
{
    openNew();
    for (int i = 0; i < 3; ++i)
        addKind(ftString);
    QCOMPARE(itemTexts(fieldList()), (QStringList{"String", "String 1", "String 2"}));
    select(1);
    QTest::keyClick(fieldList(), Qt::Key_Delete);
    addKind(ftString);
    const omObject &o = dlg->workingObject();
    // The freed name "String 1" is reused for the new field, which is appended at the end. Its id
    // is 4 rather than the freed 2, so ids are never reused and nextFieldId becomes 5.
    QCOMPARE(fieldNames(o), (QStringList{"String", "String 2", "String 1"}));
    QCOMPARE(o.fields.at(2)->id, 4);
    QCOMPARE(o.nextFieldId, 5);
}

void tst_objectDialog::dropFromToolbox_data()
{
    // Each row gives the field row to drop on, which half of it to use, and the expected order
    // afterwards.
    QTest::addColumn<int>("row");    // -1: below the last field
    QTest::addColumn<bool>("lower");
    QTest::addColumn<QStringList>("order");
    // The upper half inserts before the row, and the lower half inserts after it.
    QTest::newRow("upper half of first") << 0 << false << QStringList{"Number", "String", "String 1"};
    QTest::newRow("lower half of first") << 0 << true << QStringList{"String", "Number", "String 1"};
    QTest::newRow("lower half of last") << 1 << true << QStringList{"String", "String 1", "Number"};
    QTest::newRow("below the last") << -1 << false << QStringList{"String", "String 1", "Number"};
}

void tst_objectDialog::dropFromToolbox()
{
    QFETCH(int, row);
    QFETCH(bool, lower);
    QFETCH(QStringList, order);
    openNew();
    addKind(ftString);
    addKind(ftString);
    // Toolbox row 1 is Number. The drop reads the kind from the toolbox's current row, since the
    // drag data is empty.
    toolbox()->setCurrentRow(1); // Number
    // For -1 the drop lands three pixels above the viewport's bottom, which is below the last row
    // as long as the rows do not fill the viewport.
    const QPoint at = row < 0 ? QPoint(5, fieldList()->viewport()->height() - 3) : itemPoint(row, lower);
    drop(toolbox(), at);
    QCOMPARE(itemTexts(fieldList()), order);
    QCOMPARE(fieldNames(dlg->workingObject()), order);
    QCOMPARE(fieldList()->selectedItems().first()->text(), QString("Number"));
    // The dropped field takes id 3 after the two String fields with ids 1 and 2, and it is
    // selected.
    QCOMPARE(dlg->workingObject().fieldById(3)->name, QString("Number"));
}

void tst_objectDialog::moveByDrop_data()
{
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("onto");   // -1: below the last field
    QTest::addColumn<bool>("lower");
    QTest::addColumn<QString>("order");
    // Rows are A, B, C. Dropping A on the upper half of C puts A just before C, giving BAC. The
    // lower half gives BCA.
    QTest::newRow("down, upper half") << 0 << 2 << false << "BAC";
    QTest::newRow("down, lower half") << 0 << 2 << true << "BCA";
    QTest::newRow("up, upper half") << 2 << 0 << false << "CAB";
    QTest::newRow("up, lower half") << 2 << 0 << true << "ACB";
    // Dropping B on the lower half of A, the row above, puts it where it already is, so the order
    // stays ABC.
    QTest::newRow("lower half of the one above") << 1 << 0 << true << "ABC";
    QTest::newRow("upper half of the one below") << 1 << 2 << false << "ABC";
    QTest::newRow("to the end") << 0 << -1 << false << "BCA";
    QTest::newRow("last to the end") << 2 << -1 << false << "ABC";
}

void tst_objectDialog::moveByDrop()
{
    QFETCH(int, from);
    QFETCH(int, onto);
    QFETCH(bool, lower);
    QFETCH(QString, order);
    omObject stored(7, "Order", 4);
    stored.detailTabs.insert(0, "Detail");
    for (int i = 0; i < 3; ++i)
        stored.fields << omFieldPtr(createField(ftString, i + 1, QString(QChar('A' + i)), i == 0, 0));
    // The dragged field is the one preselected when the dialog opens, which is the row
    // moveByDrop's from column names.
    openEdit(stored, QString(QChar('A' + from)));
    const QPoint at = onto < 0 ? QPoint(5, fieldList()->viewport()->height() - 3) : itemPoint(onto, lower);
    drop(fieldList(), at);
    QCOMPARE(itemTexts(fieldList()).join(""), order);
    QCOMPARE(fieldNames(dlg->workingObject()).join(""), order);
    QCOMPARE(fieldList()->selectedItems().first()->text(), QString(QChar('A' + from)));
    // Reordering acts on the working copy only; the stored fields keep their order.
    QCOMPARE(stored.fields.at(0)->name, QString("A"));
}

void tst_objectDialog::dropsThatChangeNothing()
{
    openNew();
    addKind(ftString);
    addKind(ftNumber);
    // Onto itself.
    enableDebugOutput();
    QTest::ignoreMessage(QtDebugMsg, "moving SELF to SELF, skip");
    drop(fieldList(), itemPoint(1, false));
    // From another widget.
    QWidget other;
    // The toolbox's current row is set, yet the drag comes from an unrelated widget. The drop is
    // expected to change nothing.
    toolbox()->setCurrentRow(2);
    drop(&other, itemPoint(0, false));
    QCOMPARE(itemTexts(fieldList()), (QStringList{"String", "Number"}));
    // A drag enter with nothing selected anywhere is refused.
    toolbox()->clearSelection();
    fieldList()->clearSelection();
    QMimeData mime;
    QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &mime, Qt::LeftButton, {});
    // Events start out accepted, so the enter is marked ignored first. Only the view's handler
    // could accept it again.
    enter.ignore();
    QApplication::sendEvent(fieldList()->viewport(), &enter);
    QVERIFY(!enter.isAccepted());
}

void tst_objectDialog::labelNeverFirst()
{
    openNew();
    addKind(ftString);
    addKind(ftNumber);
    // Dropped at the top, a label goes after the first field.
    toolbox()->setCurrentRow(5);
    // Dropped on the upper half of the first row, the label would become first. The dialog is
    // expected to place it after that row instead.
    drop(toolbox(), itemPoint(0, false));
    QCOMPARE(itemTexts(fieldList()), (QStringList{"String", "Label", "Number"}));
    // Moved to the top, likewise.
    select(1);
    drop(fieldList(), itemPoint(0, false));
    QCOMPARE(itemTexts(fieldList()), (QStringList{"String", "Label", "Number"}));
    // Removing the first field brings the next field with a value up.
    select(0);
    QTest::keyClick(fieldList(), Qt::Key_Delete);
    QCOMPARE(itemTexts(fieldList()), (QStringList{"Number", "Label"}));
    QCOMPARE(fieldNames(dlg->workingObject()), (QStringList{"Number", "Label"}));
    QVERIFY(dlg->workingObject().fields.first()->inList);
    // Labels alone cannot be saved.
    select(0);
    QTest::keyClick(fieldList(), Qt::Key_Delete);
    QTest::keyClicks(w<QLineEdit>("editName"), "Notes");
    // With only a label left, Save refuses with the box text asserted below.
    QTest::mouseClick(w<QPushButton>("ctrl_Save"), Qt::LeftButton);
    QVERIFY(saved.isEmpty());
    QCOMPARE(TestEnv::boxes().size(), 1);
    QCOMPARE(TestEnv::boxes().first().text, QString("The first field of an object cannot be a label."));
    // A field with a value added after a lone label goes before it.
    addKind(ftDate);
    QCOMPARE(itemTexts(fieldList()), (QStringList{"Date", "Label"}));
    QVERIFY(dlg->workingObject().fields.first()->inList);
    QCOMPARE(fieldList()->selectedItems().first()->text(), QString("Date"));
}

void tst_objectDialog::deleteKeyRemovesSelected()
{
    openNew();
    addKind(ftString);
    addKind(ftNumber);
    // The field editor shows while a field is selected.
    QVERIFY(dlg->findChild<propField *>()->isVisible());
    // Delete in another widget does nothing here.
    QTest::keyClick(w<QLineEdit>("editName"), Qt::Key_Delete);
    QCOMPARE(fieldList()->count(), 2);
    // The newly added Number is the selected row, so Delete removes it.
    QTest::keyClick(fieldList(), Qt::Key_Delete);
    QCOMPARE(itemTexts(fieldList()), QStringList{"String"});
    QCOMPARE(fieldNames(dlg->workingObject()), QStringList{"String"});
    fieldList()->clearSelection();
    // With nothing selected, the editor hides, and Delete removes nothing.
    QVERIFY(!dlg->findChild<propField *>()->isVisible());
    QTest::keyClick(fieldList(), Qt::Key_Delete);
    QCOMPARE(fieldList()->count(), 1);
}

void tst_objectDialog::contextMenuDeletes()
{
    openNew();
    addKind(ftString);
    addKind(ftNumber);
    bool opened = false;
    // The zero timer runs inside the menu's own event loop. The emit below returns only after the
    // lambda has triggered Delete and closed the menu, and opened shows the menu appeared.
    QTimer::singleShot(0, [&opened] {
        auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        QVERIFY(menu);
        opened = true;
        QCOMPARE(menu->actions().first()->text(), QString("&Delete"));
        menu->actions().first()->trigger();
        menu->close();
    });
    // Row 1 is Number, so only String remains.
    Q_EMIT fieldList()->customContextMenuRequested(itemPoint(1, false));
    QVERIFY(opened);
    QCOMPARE(itemTexts(fieldList()), QStringList{"String"});
    // Not over an item: no menu.
    Q_EMIT fieldList()->customContextMenuRequested(QPoint(5, fieldList()->viewport()->height() - 3));
    QVERIFY(!QApplication::activePopupWidget());
}

// Two stored fields may share a name; the renamed one is found by its id.
void tst_objectDialog::renameFollowsFieldId()
{
    omObject stored(7, "Order", 3);
    stored.detailTabs.insert(0, "Detail");
    // Both fields are named Dup, so the rename must reach the field by the id in the row's
    // UserRole rather than by name.
    stored.fields << omFieldPtr(createField(ftString, 1, "Dup", true, 0))
                  << omFieldPtr(createField(ftString, 2, "Dup", false, 0));
    openEdit(stored);
    select(1);
    QLineEdit *name = w<QLineEdit>("editStringName");
    name->selectAll();
    QTest::keyClicks(name, "Town");
    QCOMPARE(itemTexts(fieldList()), (QStringList{"Dup", "Town"}));
    QCOMPARE(fieldNames(dlg->workingObject()), (QStringList{"Dup", "Town"}));
}

void tst_objectDialog::refusedFieldNameIsSaid_data()
{
    // typed is entered over the selected name one character at a time, so the name follows each
    // accepted prefix.
    QTest::addColumn<QString>("typed");   // typed over the name of "Price"
    QTest::addColumn<QString>("kept");    // the name the field has after it: the last one taken
    QTest::addColumn<QString>("then");    // "": nothing; "unselect", "other field", "remove"
    QTest::addColumn<QString>("reason");  // the box at Save; "" when Save goes through
    const QString bracket("A name cannot contain \"[\" or \"]\".");
    const QString taken("Another field already has this name.");
    // Every prefix from "Pr[" on contains a bracket, so the field keeps "Pr", the last accepted
    // prefix.
    QTest::newRow("bracket") << "Pr[ice" << "Pr" << "" << bracket;
    QTest::newRow("closing bracket") << "Price]" << "Price" << "" << bracket;
    // "Tota" is accepted, and "Total" clashes with the third field. " Total " is trimmed for the
    // check and ends the same way.
    QTest::newRow("another field's name") << "Total" << "Tota" << "" << taken;
    QTest::newRow("with blanks around") << " Total " << "Tota" << "" << taken;
    // Save brings the field back into the editor, with what was typed.
    QTest::newRow("taken, list unselected") << "Total" << "Tota" << "unselect" << taken;
    // A text starting with "[" has no accepted prefix, so the field keeps "Price".
    QTest::newRow("bracket, list unselected") << "[Price]" << "Price" << "unselect" << bracket;
    // The editor shows the field's own name again: nothing is refused.
    QTest::newRow("taken, other field shown") << "Total" << "Tota" << "other field" << "";
    QTest::newRow("taken, field removed") << "Total" << "Tota" << "remove" << "";
}

// A name refused while typing is never the field's: Save says so, shows the
// field and what was typed, instead of saving the former name unseen.
void tst_objectDialog::refusedFieldNameIsSaid()
{
    QFETCH(QString, typed);
    QFETCH(QString, kept);
    QFETCH(QString, then);
    QFETCH(QString, reason);
    omObject stored(7, "Order", 4);
    stored.detailTabs.insert(0, "Detail");
    stored.fields << omFieldPtr(createField(ftString, 1, "Number", true, 0))
                  << omFieldPtr(createField(ftString, 2, "Price", false, 0))
                  << omFieldPtr(createField(ftString, 3, "Total", false, 0));
    openEdit(stored, "Price");
    QLineEdit *name = w<QLineEdit>("editStringName");
    name->setFocus();
    name->selectAll();
    QTest::keyClicks(name, typed);
    // The last keystroke was refused, so the edit carries the refusal mark.
    QVERIFY(!name->styleSheet().isEmpty());
    // The working copy already holds the last accepted name, not what is shown in the edit.
    QCOMPARE(fieldNames(dlg->workingObject()), (QStringList{"Number", kept, "Total"}));
    if (then == "unselect")
        fieldList()->clearSelection();
    else if (then == "other field")
        select(0);
    else if (then == "remove") {
        select(1);
        QTest::keyClick(fieldList(), Qt::Key_Delete);
    }
    // The editor is fetched before Save, because Save may reselect the field and show it again.
    auto *editor = dlg->findChild<propField *>();
    QTest::mouseClick(w<QPushButton>("ctrl_Save"), Qt::LeftButton);

    if (reason.isEmpty()) {
        QCOMPARE(saved.size(), 1);
        QVERIFY(TestEnv::boxes().isEmpty());
        return;
    }
    QVERIFY(dlg && dlg->isVisible());
    QVERIFY(saved.isEmpty());
    QCOMPARE(TestEnv::boxes().size(), 1);
    const MessageSeam::Box box = TestEnv::boxes().first();
    QCOMPARE(box.kind, MessageSeam::Critical);
    QCOMPARE(box.title, QString("Error"));
    // As for object names, the box shows the reason, then the trimmed text in bold, HTML-escaped,
    // for example "[Price]" becomes "<br/><b>[Price]</b>".
    QCOMPARE(box.text, reason + "<br/><b>" + typed.trimmed().toHtmlEscaped() + "</b>");
    QCOMPARE(box.parent, dlg.data());
    // The field is selected, shown, and its edit holds what was typed.
    QCOMPARE(fieldList()->selectedItems().size(), 1);
    QCOMPARE(fieldList()->selectedItems().first()->data(Qt::UserRole).toInt(), 2);
    QVERIFY(editor->isVisible());
    QCOMPARE(editor->current()->id, 2);
    QVERIFY(name->isVisible());
    // The edit may keep the typed blanks, so only the trimmed texts are compared.
    QCOMPARE(name->text().trimmed(), typed.trimmed());
    QVERIFY(!name->styleSheet().isEmpty());
    QVERIFY(name->hasFocus());

    // Corrected, it saves under the new name.
    TestEnv::clearBoxes();
    name->selectAll();
    QTest::keyClicks(name, "Price net");
    // A valid name clears the mark, and the next Save goes through with it.
    QVERIFY(name->styleSheet().isEmpty());
    QTest::mouseClick(w<QPushButton>("ctrl_Save"), Qt::LeftButton);
    QVERIFY(TestEnv::boxes().isEmpty());
    QCOMPARE(saved.size(), 1);
    QCOMPARE(fieldNames(saved.first()), (QStringList{"Number", "Price net", "Total"}));
}

void tst_objectDialog::newFieldTab()
{
    omObject stored(7, "Order", 1);
    // The keys are inserted as 3 then 2, and there is no tab 0.
    stored.detailTabs.insert(3, "Third");
    stored.detailTabs.insert(2, "Second");
    openEdit(stored);
    addKind(ftString);
    // The test expects a new field on tab 2, the smallest key, not the first inserted.
    QCOMPARE(dlg->workingObject().fields.first()->tab, 2);
}

void tst_objectDialog::grabPicture()
{
    omObject stored = storedOrder();
    stored.fields << omFieldPtr(createField(ftString, 4, "Comment", false, 0))
                  << omFieldPtr(createField(ftLabel, 5, "Totals", false, 0));
    openEdit(stored, "Number");
    // The fixed size keeps the picture comparable between runs.
    dlg->resize(620, 430);
    QVERIFY(dlg->grab().save(QDir::current().absoluteFilePath("objectDialog.png")));
    const QString keep = qEnvironmentVariable("VESK_GRAB_DIR");
    // When VESK_GRAB_DIR is set, a copy of the picture is also kept there.
    if (!keep.isEmpty())
        dlg->grab().save(keep + "/objectDialog.png");
}

// The object's properties take the height they need: the table of detail
// tabs on the other page scrolls rather than leave an empty band under them.
void tst_objectDialog::propertiesPageFitsItsRows()
{
    // At the dialog's first size, before any size was stored.
    QSettings(Settings::fileName(), QSettings::IniFormat).remove(QStringLiteral("Geometry"));
    openNew();
    auto *properties = w<QWidget>("tabProp");
    QVERIFY(properties->isVisible());
    // The size the properties layout asks for. The page may exceed it by less than 12 pixels.
    const int needed = properties->layout()->sizeHint().height();
    QVERIFY2(properties->height() - needed < 12,
             qPrintable(QStringLiteral("page %1, rows %2").arg(properties->height()).arg(needed)));
    // The detail tabs page still shows its table.
    w<QTabWidget>("tabs_PropTabs")->setCurrentIndex(1);
    // 40 pixels is the least height the test accepts for the detail-tabs table on the second page.
    QVERIFY(w<QWidget>("tbl_DetailTabs")->height() > 40);
}

void tst_objectDialog::toolboxWholeAtFirstOpening_data()
{
    // Four languages and two font settings give eight rows.
    QTest::addColumn<QString>("language");
    QTest::addColumn<int>("fontSize"); // 0: the toolkit's font, as at a first start
    for (const char *language : {"English", "German", "Russian", "Ukrainian"})
        for (int size : {0, 18})
            QTest::addRow("%s, font %d", language, size) << language << size;
}

// With no size stored, the dialog opens large enough for the six kinds and
// the whole hint below them, in every language: the hint wraps to more lines
// in some ("Додати поле до списку ...") and would push a kind out of sight.
void tst_objectDialog::toolboxWholeAtFirstOpening()
{
    QFETCH(QString, language);
    QFETCH(int, fontSize);
    {
        QSettings ini(Settings::fileName(), QSettings::IniFormat);
        ini.remove(QStringLiteral("Geometry"));
        if (fontSize)
            ini.setValue(QStringLiteral("Design/FontSize"), fontSize);
        else
            ini.remove(QStringLiteral("Design/FontSize"));
    }
    // The look the program starts with: the style sheet of the settings read.
    Settings look;
    // The settings are read against the list widget font, as at program start, and their style
    // sheet is applied to the whole application.
    look.read(QApplication::font("QListWidget"));
    qApp->setStyleSheet(look.styleSheet());
    host.trl.load(language);
    openNew();
    // The wait lets the event loop run so the dialog can take its first size.
    QTest::qWait(20); // the first size is set once the event loop runs

    const QString keep = qEnvironmentVariable("VESK_GRAB_DIR");
    if (!keep.isEmpty())
        dlg->grab().save(QStringLiteral("%1/objectDialog_%2_%3.png").arg(keep, language).arg(fontSize));
    QListWidget *tools = toolbox();
    QCOMPARE(tools->count(), 6);
    // No vertical scroll bar and every row fully inside the viewport means all six kinds are
    // visible at once.
    QVERIFY2(!tools->verticalScrollBar()->isVisible(),
             qPrintable(QStringLiteral("dialog %1x%2").arg(dlg->width()).arg(dlg->height())));
    for (int i = 0; i < tools->count(); ++i)
        QVERIFY2(tools->viewport()->rect().contains(tools->visualItemRect(tools->item(i))),
                 qPrintable(tools->item(i)->text()));
    auto *hint = w<QLabel>("label_Hint");
    QCOMPARE(hint->text(), host.trl.translate("Add field to list - double click or drag/drop."));
    QVERIFY(hint->isVisible());
    // heightForWidth gives the height the wrapped hint needs at its current width. A shorter label
    // would cut lines off.
    QVERIFY2(hint->height() >= hint->heightForWidth(hint->width()),
             qPrintable(QStringLiteral("hint %1 high, needs %2").arg(hint->height()).arg(
                 hint->heightForWidth(hint->width()))));
    // Nor is the hint cut at the side.
    QVERIFY(hint->geometry().right() < hint->parentWidget()->width());

    // The style sheet, the language and the font setting are global, so they are reset for the
    // tests and rows that follow.
    qApp->setStyleSheet(QString());
    host.trl.load(QStringLiteral("English"));
    QSettings(Settings::fileName(), QSettings::IniFormat).remove(QStringLiteral("Design/FontSize"));
}

VESK_TEST_MAIN(tst_objectDialog)
#include "tst_objectDialog.moc"

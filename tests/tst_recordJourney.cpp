/*
 * Walks the main window as a user would, through Qt Test: each case gets a new window in its own
 * folder, with a Town object (table t1) and a Person object (table t2) defined and seeded. A
 * ModalDriver holds one queued step per expected editor. It is started before the key that opens
 * the first editor, since that editor runs modally inside the key's handling, and stopped once no
 * step or modal widget remains. Checks then read the editors and notices the driver saw, the rows
 * through raw SQL, and the list and detail selection. Two cases use a RecordingHost as a second
 * copy on the same data file.
 */
#include "MainWindow.h"
#include "TestEnv.h"
#include "Types.h"
#include "areaDetail.h"
#include "areaFilter.h"
#include "areaList.h"
#include "areaListModel.h"
#include "browseActions.h"
#include "cmn.h"
#include "ctrlPopup.h"
#include "formModal.h"
#include "formSdi.h"
#include "ModalDriver.h"
#include "RecordingHost.h"
#include "omNumberField.h"
#include "omObjLinkField.h"
#include "omObject.h"
#include "omStringField.h"
#include "quietMainWindow.h"
#include "sdiObjects.h"

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QTabWidget>
#include <QTableView>
#include <QToolButton>
#include <functional>

// The way through the real main window: a new record made in its first
// tab's editor, the next tab's editor opening by itself, the saved record
// shown; and a link in the detail area followed to the other object.
class tst_recordJourney : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void newRecordThroughBothTabs_data();
    void newRecordThroughBothTabs();
    void openNextOnlyFromItsOwnAnswer();
    void followLinkToOtherForm();
    void fieldsOnlyOnALaterTab_data();
    void fieldsOnlyOnALaterTab();
    void twoCopiesNeverShareANumber();
    void recordDeletedByTheOtherCopy_data();
    void recordDeletedByTheOtherCopy();

private:
    formSdi *visit(int objectId);
    QString query(const QString &sql);
    // The window under test: init builds a new one for each case and cleanup destroys it, so no
    // form, selection or editor carries over from one case to the next.
    std::unique_ptr<MainWindow> w;
};

void tst_recordJourney::init()
{
    // cleanup steps back with setCurrent(".."), so it relies on this call having entered exactly
    // one folder down.
    enterCaseFolder();
    // Message boxes recorded by earlier cases are dropped, so checks such as boxes().size() == 1
    // count only this case's messages.
    TestEnv::clearBoxes();
    w = std::make_unique<MainWindow>();
    w->resize(900, 600);
    w->show();
    // Shortcuts reach only the window that has the focus.
    w->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(w.get()));

    // Towns (1); people (2) with a name and a town on "Main", notes on "More".
    omObject towns(1, "Town", 2);
    towns.detailTabs.insert(0, "Main");
    // The last argument puts the field on that detail tab, as Notes goes to tab 1, More. Field n
    // is stored in column fn, with f0 holding the record id, as the inserts below show.
    towns.fields << omFieldPtr(createField(ftString, 1, "Name", true, 0));
    w->structurePage()->saveObj(towns);
    omObject people(2, "Person", 4);
    people.detailTabs.insert(0, "Main");
    people.detailTabs.insert(1, "More");
    auto *name = static_cast<omStringField *>(createField(ftString, 1, "Name", true, 0));
    // Gives the people form a filter box for Name, which newRecordThroughBothTabs reaches as
    // filterArea->control(1).
    name->inFilter = true;
    auto *town = static_cast<omObjLinkField *>(createField(ftObject, 2, "Town", true, 0));
    // Links Town to object 1, so f2 holds a town's id, the editor offers town names in combo_1,
    // and the detail area gets the Goto button that followLinkToOtherForm clicks.
    town->sourceObjectId = 1;
    people.fields << omFieldPtr(name) << omFieldPtr(town) << omFieldPtr(createField(ftString, 3, "Notes", false, 1));
    w->structurePage()->saveObj(people);
    // Seeded ids: Lviv 1 and Kyiv 2; Anna (id 1) lives in Kyiv and Alex (id 2) in Lviv. The list
    // shows Alex in row 0 and Anna in row 1, as followLinkToOtherForm checks.
    query("INSERT INTO t1 (f0, f1) VALUES (1, 'Lviv'), (2, 'Kyiv')");
    query("INSERT INTO t2 (f0, f1, f2) VALUES (1, 'Anna', 2), (2, 'Alex', 1)");
}

void tst_recordJourney::cleanup()
{
    w.reset();
    QDir::setCurrent("..");
}

// Returns "ERROR" when the statement fails and an empty string when it yields no rows. Numbers
// come back as text, so callers use toInt(). For example, SELECT f1 FROM t2 ORDER BY f0 on the
// seeded rows gives "Anna;Alex".
QString tst_recordJourney::query(const QString &sql)
{
    QSqlQuery q(*w->database());
    if (!q.exec(sql))
        return "ERROR";
    QStringList rows;
    while (q.next())
        rows << q.value(0).toString();
    return rows.join(';');
}

formSdi *tst_recordJourney::visit(int objectId)
{
    w->findChild<QToolButton *>(QStringLiteral("tool_%1").arg(objectId))->click();
    return w->browseForm(objectId);
}

void tst_recordJourney::newRecordThroughBothTabs_data()
{
    QTest::addColumn<QString>("filterText");
    QTest::addColumn<QStringList>("notices");
    QTest::addColumn<int>("selected"); // the record the list shows afterwards; 0: the new one
    QTest::newRow("no filter") << "" << QStringList{} << 0;
    // The new record lies outside the filter: each save brings the notice
    // and the list's first row, yet the second editor is the new record's.
    const QString out = "Record is out of filter range.";
    // "Zoe" has no 'a', while Anna and Alex both match, so the list keeps its two rows and ends on
    // Alex, id 2, its first row. There is one notice per save, two in all.
    QTest::newRow("filter leaves it out") << "a" << QStringList{out, out} << 2;
}

void tst_recordJourney::newRecordThroughBothTabs()
{
    QFETCH(QString, filterText);
    QFETCH(QStringList, notices);
    QFETCH(int, selected);
    formSdi *form = visit(2);
    QTest::keyClicks(static_cast<QLineEdit *>(form->filterArea->control(1)), filterText);
    QCOMPARE(form->list->rows()->rowCount(), 2);
    auto *tabs = form->detail->findChild<QTabWidget *>("tabs_Detail");
    tabs->setCurrentIndex(1); // a new record still starts on the first tab

    ModalDriver driver;
    // First editor, formModal_2_0: Name and Town sit on tab 0, and Ctrl+S saves from the keyboard.
    // Lviv has id 1, so the saved row reads Zoe,1. The second editor's edit_0 is Notes, the only
    // edit on tab 1, so its text lands in f3.
    driver.steps << [](formModal *e) {
        QTest::keyClicks(e->findChild<QLineEdit *>("edit_0"), "Zoe");
        auto *town = e->findChild<QComboBox *>("combo_1");
        town->setCurrentIndex(town->findText("Lviv"));
        QTest::keyClick(e->findChild<QLineEdit *>("edit_0"), Qt::Key_S, Qt::ControlModifier);
    };
    driver.steps << [](formModal *e) {
        QTest::keyClicks(e->findChild<QLineEdit *>("edit_0"), "second tab");
        e->findChild<QPushButton *>("ctrl_Save")->click();
    };
    // Started before the Insert key, because every editor of this journey opens and closes inside
    // that key's handling, and the steps must already be waiting.
    driver.start();
    // A shortcut clicks its button a moment later, from the event loop; the
    // whole journey then runs inside that click.
    QTest::keyClick(form->list, Qt::Key_Insert);
    QTRY_VERIFY(driver.steps.isEmpty() && !QApplication::activeModalWidget());
    driver.stop();

    QCOMPARE(driver.editors.size(), 2);
    QCOMPARE(driver.unexpected, 0);
    // Zoe's id comes after the seeded 1 and 2; toInt gives 0 if no row matched, which fails this
    // check.
    const int zoe = query("SELECT f0 FROM t2 WHERE f1 = 'Zoe'").toInt();
    QVERIFY(zoe > 2);
    QCOMPARE(driver.editors.at(0).name, QString("formModal_2_0"));
    QCOMPARE(driver.editors.at(0).recordId, -1);
    QCOMPARE(driver.editors.at(0).mode, 1);
    QCOMPARE(driver.editors.at(1).name, QString("formModal_2_1"));
    QCOMPARE(driver.editors.at(1).recordId, zoe);
    QCOMPARE(driver.editors.at(1).mode, 2);
    QCOMPARE(driver.notices, notices);
    // IFNULL turns the seeded rows' empty Notes into '-', so the expected text lists all three
    // people in id order.
    QCOMPARE(query(QString("SELECT f1 || ',' || f2 || ',' || IFNULL(f3, '-') FROM t2 ORDER BY f0")),
             QString("Anna,2,-;Alex,1,-;Zoe,1,second tab"));

    // The tab set to 1 before Insert is back at 0 once the journey ends.
    QCOMPARE(tabs->currentIndex(), 0);
    const int expected = selected ? selected : zoe;
    QCOMPARE(form->selectId, expected);
    QCOMPARE(form->list->selected(), expected);
    QCOMPARE(form->detail->recordId, expected);
    const QString shownName = selected ? "Alex" : "Zoe";
    // Exactly one line edit in the detail area must hold the expected name, which ties the detail
    // to that record.
    QList<QLineEdit *> shown;
    for (QLineEdit *line : form->detail->findChildren<QLineEdit *>())
        if (line->text() == shownName)
            shown << line;
    QCOMPARE(shown.size(), 1);

    const QString out = qEnvironmentVariable("VESK_PICTURES");
    if (!out.isEmpty())
        w->grab().save(out + "/journey_" + QTest::currentDataTag() + ".png");
}

void tst_recordJourney::openNextOnlyFromItsOwnAnswer()
{
    formSdi *people = visit(2);
    visit(1);
    ModalDriver driver; // no steps: any editor counts, and is closed
    driver.start();
    // A save reported to a hidden form: its answer is dropped, and no later
    // answer may open the next tab's editor in its place.
    people->LoadData_AfterAddEdit(1, true);
    visit(2);
    people->list->table()->selectRow(1);
    QCOMPARE(people->detail->recordId, 1);
    // Lets any queued reaction to the dropped answer run, so an editor it would open is seen
    // before the driver stops.
    QApplication::processEvents();
    driver.stop();
    QCOMPARE(driver.unexpected, 0);
    QVERIFY(driver.editors.isEmpty());
}

void tst_recordJourney::fieldsOnlyOnALaterTab_data()
{
    QTest::addColumn<bool>("withTab0");
    QTest::addColumn<bool>("captionsOnTab0");
    QTest::newRow("tab 0 without fields") << true << false;
    QTest::newRow("no tab 0") << false << false;
    QTest::newRow("tab 0 of captions only") << true << true;
}

// Every field of Pet that takes a value stands on its tab 1: Create, and a
// double click on a row, open the editor of that tab, the first the detail
// area shows or the first after a tab of captions only; Edit and Copy from
// such a tab open it too.
void tst_recordJourney::fieldsOnlyOnALaterTab()
{
    QFETCH(bool, withTab0);
    QFETCH(bool, captionsOnTab0);
    omObject pets(3, "Pet", 4);
    // Cleared first, so the "no tab 0" run keeps Extra as its only tab, whatever tabs the object
    // starts with.
    pets.detailTabs.clear();
    if (withTab0)
        pets.detailTabs.insert(0, "Main");
    pets.detailTabs.insert(1, "Extra");
    pets.fields << omFieldPtr(createField(ftString, 1, "Name", true, 1));
    if (captionsOnTab0)
        pets.fields << omFieldPtr(createField(ftLabel, 2, "About the pet", false, 0))
                    << omFieldPtr(createField(ftLabel, 3, "See the next tab", false, 0));
    w->structurePage()->saveObj(pets);
    formSdi *form = visit(3);
    QVERIFY(form);

    ModalDriver driver;
    driver.steps << [](formModal *e) {
        QTest::keyClicks(e->findChild<QLineEdit *>("edit_0"), "Rex");
        e->findChild<QPushButton *>("ctrl_Save")->click();
    };
    driver.start();
    QTest::keyClick(form->list, Qt::Key_Insert);
    QTRY_VERIFY(driver.steps.isEmpty() && !QApplication::activeModalWidget());
    driver.stop();
    QCOMPARE(driver.unexpected, 0);
    QCOMPARE(driver.editors.size(), 1);
    QCOMPARE(driver.editors.at(0).name, QString("formModal_3_1"));
    QCOMPARE(query("SELECT f1 FROM t3"), QString("Rex"));
    QCOMPARE(form->list->rows()->rowCount(), 1);

    QString shown;
    // Records what the editor showed, so an editor opened blank would fail the Rex check. End
    // followed by y turns Rex into Rexy.
    driver.steps << [&shown](formModal *e) {
        auto *edit = e->findChild<QLineEdit *>("edit_0");
        shown = edit ? edit->text() : QString("no field");
        QTest::keyClick(edit, Qt::Key_End);
        QTest::keyClicks(edit, "y");
        e->findChild<QPushButton *>("ctrl_Save")->click();
    };
    driver.start();
    browseActions::doubleClickRow(form, 0);
    QTRY_VERIFY(driver.steps.isEmpty() && !QApplication::activeModalWidget());
    driver.stop();
    QCOMPARE(driver.editors.size(), 2);
    QCOMPARE(driver.editors.at(1).name, QString("formModal_3_1"));
    QCOMPARE(shown, QString("Rex"));
    QCOMPARE(query("SELECT f1 FROM t3"), QString("Rexy"));
    QVERIFY(TestEnv::boxes().isEmpty());
    // The Edit and Copy checks below run only for the captions layout, where tabs_Detail holds two
    // tabs.
    if (!captionsOnTab0)
        return;

    auto *tabs = form->detail->findChild<QTabWidget *>("tabs_Detail");
    QCOMPARE(tabs->count(), 2);
    for (const char *button : {"btn_Edit", "btn_Copy"}) {
        tabs->setCurrentIndex(0); // the captions
        QString name;
        // Records the editor's name, checks that the Name field is there, and rejects the editor
        // so no record is written.
        driver.steps << [&name](formModal *e) {
            name = e->objectName();
            QVERIFY(e->findChild<QLineEdit *>("edit_0"));
            e->reject();
        };
        driver.start();
        QTest::mouseClick(form->detail->findChild<QToolButton *>(button), Qt::LeftButton);
        QTRY_VERIFY(driver.steps.isEmpty() && !QApplication::activeModalWidget());
        driver.stop();
        QCOMPARE(name, QString("formModal_3_1"));
    }
    QCOMPARE(driver.unexpected, 0);
}

void tst_recordJourney::followLinkToOtherForm()
{
    formSdi *people = visit(2);
    people->list->table()->selectRow(0); // Alex, of Lviv (1)
    QCOMPARE(people->detail->recordId, 2);
    people->list->table()->selectRow(1); // Anna, of Kyiv (2)
    QCOMPARE(people->detail->recordId, 1);
    // Picks the Goto button whose name starts with sel_Goto_ and ends in _1; if several match, the
    // last one wins.
    QPushButton *go = nullptr;
    for (QPushButton *b : people->detail->findChildren<QPushButton *>())
        if (b->objectName().startsWith("sel_Goto_") && b->objectName().endsWith("_1"))
            go = b;
    QVERIFY(go);
    go->click();

    // After the click, Towns is the visible form, the people form is hidden, and tool_1 is checked
    // as if it had been clicked; record 2 is Kyiv, Anna's town.
    formSdi *towns = w->browseForm(1);
    QVERIFY(towns);
    QVERIFY(towns->isVisible());
    QVERIFY(people->isHidden());
    QVERIFY(w->findChild<QToolButton *>("tool_1")->isChecked());
    QCOMPARE(towns->selectId, 2);
    QCOMPARE(towns->list->selected(), 2);
    QCOMPARE(towns->detail->recordId, 2);
    QCOMPARE(towns->detail->findChild<QLineEdit *>("line_0")->text(), QString("Kyiv"));
}

// Two copies of the program on one folder, each with its connection: this
// copy's editor offers number 4, the other copy saves its record with 4
// meanwhile; this record then gets 5, and the editor says so.
void tst_recordJourney::twoCopiesNeverShareANumber()
{
    omObject invoices(4, "Invoice", 3);
    invoices.detailTabs.insert(0, "Main");
    auto *number = static_cast<omNumberField *>(createField(ftNumber, 1, "No", true, 0));
    number->autogenerate = true;
    number->defaultValue = 1;
    invoices.fields << omFieldPtr(number) << omFieldPtr(createField(ftString, 2, "Customer", true, 0));
    w->structurePage()->saveObj(invoices);
    // With numbers 1 and 3 stored, the editor offers 4, as the later check of offered shows.
    query("INSERT INTO t4 (f0, f1, f2) VALUES (1, 1, 'Anna'), (2, 3, 'Bob')");
    formSdi *form = visit(4);
    QVERIFY(form);

    RecordingHost otherCopy(QDir::current().absoluteFilePath("Vesk.dat"));
    omObject &same = otherCopy.define(4, {{1, ftNumber}, {2, ftString}});
    static_cast<omNumberField *>(same.fields.first().get())->autogenerate = true;
    ModalDriver driver;
    double offered = 0;
    driver.steps << [&](formModal *e) {
        auto *spin = e->findChild<QDoubleSpinBox *>("dspin_0");
        QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget *>(spin));
        offered = spin->value();
        // The other copy's editor opened at the same number and saves first.
        otherCopy.request(rcModalData, "4|;2|;0|,1|,1");
        // answers.value(0) is the first answer the other copy got; comparing its text checks each
        // request before the next one is sent.
        QCOMPARE(otherCopy.answers.value(0).text, QString("2|;0|;4"));
        otherCopy.request(rcInsert, "4|;1|,4|:2|,Carl|;1");
        QCOMPARE(otherCopy.answers.value(0).text, QString("3"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), e->findChild<QLineEdit *>("edit_1"));
        QTest::keyClicks(QApplication::focusWidget(), "Dora");
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_S, Qt::ControlModifier);
    };
    driver.start();
    QTest::keyClick(form->list, Qt::Key_Insert);
    QTRY_VERIFY(driver.steps.isEmpty() && !QApplication::activeModalWidget());
    driver.stop();
    QCOMPARE(driver.unexpected, 0);
    // The editor offered 4, but Carl took 4 first, so Dora is stored with 5.
    QCOMPARE(offered, 4.0);
    // f1 reads back as a real, hence 1.0; ordering by number puts Carl's 4 before Dora's 5.
    QCOMPARE(query("SELECT f1 || ' ' || f2 FROM t4 ORDER BY f1"), QString("1.0 Anna;3.0 Bob;4.0 Carl;5.0 Dora"));
    QCOMPARE(TestEnv::boxes().size(), 1);
    QCOMPARE(TestEnv::boxes().first().text,
             QString("No: the number 4 was given to another record meanwhile; this record got the number 5."));
    QCOMPARE(TestEnv::boxes().first().kind, MessageSeam::Information);
    QCOMPARE(form->list->rows()->rowCount(), 4);
}

void tst_recordJourney::recordDeletedByTheOtherCopy_data()
{
    QTest::addColumn<bool>("newRecord");
    QTest::newRow("edited record") << false;
    QTest::newRow("new record's further tab") << true;
}

// Another copy of the program on the same folder deletes the record while
// this copy's editor has it open. The save keeps the editor open with what
// was typed and says why; closing it shows the list without the record.
void tst_recordJourney::recordDeletedByTheOtherCopy()
{
    QFETCH(bool, newRecord);
    formSdi *form = visit(2);
    QVERIFY(form);
    // The opening key is sent to whatever has focus, so the list's table must hold focus first.
    form->list->table()->setFocus();
    QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget *>(form->list->table()));
    RecordingHost otherCopy(QDir::current().absoluteFilePath("Vesk.dat"));

    ModalDriver driver;
    if (newRecord)
        driver.steps << [](formModal *e) {
            QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget *>(e->findChild<QLineEdit *>("edit_0")));
            QTest::keyClicks(QApplication::focusWidget(), "Zoe");
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_S, Qt::ControlModifier);
        };
    QString typed;
    int gone = -1;
    // Runs in the editor the deletion hits: the other copy deletes that editor's record, then the
    // user types and saves. The editor must stay open with the text and show exactly one box.
    driver.steps << [&](formModal *e) {
        gone = e->recordId;
        otherCopy.request(rcDelete, "2|;" + QString::number(gone));
        QCOMPARE(otherCopy.answers.value(0).text, QString());
        auto *edit = e->findChild<QLineEdit *>("edit_0");
        QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget *>(edit));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_End);
        // In the new-record run, edit_0 is the empty Notes field, so the text becomes " typed";
        // otherwise it is the person's name followed by " typed".
        QTest::keyClicks(QApplication::focusWidget(), " typed");
        typed = edit->text();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_S, Qt::ControlModifier);
        QTRY_COMPARE(TestEnv::boxes().size(), 1);
        QVERIFY(e->isVisible());
        QCOMPARE(edit->text(), typed);
        // The list is not refreshed while the editor stays open: Zoe makes 3 rows in the
        // new-record run.
        QCOMPARE(form->list->rows()->rowCount(), newRecord ? 3 : 2);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    };
    driver.start();
    QTest::keyClick(QApplication::focusWidget(), newRecord ? Qt::Key_Insert : Qt::Key_E,
                    newRecord ? Qt::NoModifier : Qt::ControlModifier);
    QTRY_VERIFY(driver.steps.isEmpty() && !QApplication::activeModalWidget());
    driver.stop();
    QCOMPARE(driver.unexpected, 0);
    QCOMPARE(driver.editors.size(), newRecord ? 2 : 1);
    QCOMPARE(driver.editors.last().mode, 2);
    QVERIFY(gone > 0);
    // Which seeded person was edited is read from gone: id 1 is Anna and id 2 is Alex.
    QCOMPARE(typed, newRecord ? QString(" typed") : QString(gone == 1 ? "Anna typed" : "Alex typed"));
    QCOMPARE(TestEnv::boxes().first().text, QString("The record was deleted meanwhile, in another copy of the "
                                                     "program or by another program; the changes were not saved."));
    QCOMPARE(TestEnv::boxes().first().kind, MessageSeam::Warning);
    QCOMPARE(query("SELECT COUNT(*) FROM t2 WHERE f0 = " + QString::number(gone)), QString("0"));
    QCOMPARE(query("SELECT f1 FROM t2 ORDER BY f0"),
             newRecord ? QString("Anna;Alex") : QString(gone == 1 ? "Alex" : "Anna"));
    // QTRY waits for the list to refresh after the editor closes, one row fewer than while it was
    // open.
    QTRY_COMPARE(form->list->rows()->rowCount(), newRecord ? 2 : 1);
    QVERIFY(form->list->selected() != gone);
    QVERIFY(form->detail->recordId != gone);
}

VESK_TEST_MAIN(tst_recordJourney)
#include "tst_recordJourney.moc"

/*
 * Drives the object dialog modalObjList through its detail-tab page: creating, renaming and
 * deleting tabs, putting fields on them, then saving or cancelling. open builds the dialog on an
 * sdiObjects page hosted by CtorTestHost and collects every SaveObject emission in saved. runName
 * scripts the tab-name dialog through onNextModal before pressing the button that opens it, and
 * deleteRow presets the answer to the confirmation box. Checks read the tbl_DetailTabs rows (name
 * in column 0, tab id in Qt::UserRole), button states, the tab combo boxes and the dialog's
 * workingObject.
 */
#include "TestEnv.h"
#include "ctorFixture.h"

#include "Types.h"
#include "cmn.h"
#include "constructor/modalObjList.h"
#include "StructureElement.h"
#include "sdiObjects.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTableWidget>
#include <QToolButton>

// The "Detail tabs" page of the object dialog and the tab-name dialog.
class tst_detailTabs : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void newObjectHasOneTab();
    void idsOfNewTabs();
    void atMostEightTabs();
    void selectionEnablesDelete();
    void renameKeepsRowAndId();
    void nameRules_data();
    void nameRules();
    void deleteAsksAndRefusesWhileHoldingFields();
    void refusalListsTwentyFields();
    void deleteSelectsLastRow();
    void rowsInStoredOrder();
    void fieldsPutOnTabs();
    void cancelLeavesStoredTabs();

private:
    // What runName saw: whether Save closed the name dialog, whether the edit was styled while
    // typing and after a refused save, whether focus went back to the edit, and the dialog's
    // preset text and title.
    struct NameRun {
        bool accepted = false;
        bool redWhileTyping = false;
        bool redAfterSave = false;
        bool focusAfterSave = false;
        QString preset;
        QString title;
    };
    void open(const omObject *stored);
    NameRun runName(const char *opener, const QString &typed);
    void createTab(const QString &name) { QVERIFY(runName("btn_DetCreate", name).accepted); }
    void deleteRow(int row, bool yes = true);
    void selectRow(int row) { table()->clearSelection(); table()->item(row, 0)->setSelected(true); }
    // Finds a dialog child by object name; null when there is none.
    template<class T> T *w(const char *name) { return dlg->findChild<T *>(QLatin1String(name)); }
    QTableWidget *table() { return w<QTableWidget>("tbl_DetailTabs"); }
    QStringList rows();
    QList<int> rowIds();
    bool enabled(const char *button) { return w<QToolButton>(button)->isEnabled(); }

    // Deleted in cleanup after the dialog.
    QWidget *window = nullptr;
    CtorTestHost host;
    sdiObjects *page = nullptr;
    // QPointer turns null once the dialog is destroyed, so cleanup's delete does nothing then.
    QPointer<modalObjList> dlg;
    // Every object emitted by SaveObject, in order.
    QList<omObject> saved;
};

void tst_detailTabs::init()
{
    // Boxes from earlier cases would otherwise count in TestEnv::boxes checks.
    TestEnv::clearBoxes();
    saved.clear();
    window = new QWidget;
    page = new sdiObjects(window, &host);
}

void tst_detailTabs::cleanup()
{
    delete dlg;
    delete window;
}

void tst_detailTabs::open(const omObject *stored)
{
    // The last argument is true exactly when no stored object is loaded.
    dlg = new modalObjList(page, &host.trl, QStringList{"Order"}, stored == nullptr);
    connect(dlg, &modalObjList::SaveObject, this, [this](omObject o) { saved << o; });
    if (stored)
        dlg->loadObject(*stored, QString());
    dlg->show();
    QVERIFY(QTest::qWaitForWindowExposed(dlg));
}

// Opens the name dialog with the button, replaces its text by typing and
// saves; a refused name is then cancelled, so the call always returns.
tst_detailTabs::NameRun tst_detailTabs::runName(const char *opener, const QString &typed)
{
    NameRun run;
    // The callback runs once the name dialog opens from the click below, so it must be registered
    // first.
    onNextModal([&run, typed](QWidget *modal) {
        auto *edit = modal->findChild<QLineEdit *>("editName");
        run.preset = edit->text();
        run.title = modal->windowTitle();
        edit->selectAll();
        // keyClicks with an empty string types nothing, so Backspace deletes the selection and
        // leaves the field empty.
        if (typed.isEmpty())
            QTest::keyClick(edit, Qt::Key_Backspace);
        QTest::keyClicks(edit, typed);
        // A non-empty style sheet is how the edit marks a refused name.
        run.redWhileTyping = !edit->styleSheet().isEmpty();
        QTest::mouseClick(modal->findChild<QPushButton *>("ctrl_Save"), Qt::LeftButton);
        // Save closes the dialog only for an accepted name.
        run.accepted = !modal->isVisible();
        if (!run.accepted) {
            run.redAfterSave = !edit->styleSheet().isEmpty();
            run.focusAfterSave = modal->focusWidget() == edit;
            // Closes a dialog left open by a refused name, so the opening click returns.
            modal->findChild<QPushButton *>("ctrl_Cancel")->click();
        }
    });
    QTest::mouseClick(w<QToolButton>(opener), Qt::LeftButton);
    return run;
}

void tst_detailTabs::deleteRow(int row, bool yes)
{
    selectRow(row);
    // 0 answers the next question box with Yes, 1 with No.
    TestEnv::answerNext(yes ? 0 : 1);
    QTest::mouseClick(w<QToolButton>("btn_DetDel"), Qt::LeftButton);
}

QStringList tst_detailTabs::rows()
{
    QStringList out;
    for (int r = 0; r < table()->rowCount(); ++r)
        out << table()->item(r, 0)->text();
    return out;
}

QList<int> tst_detailTabs::rowIds()
{
    QList<int> out;
    for (int r = 0; r < table()->rowCount(); ++r)
        out << table()->item(r, 0)->data(Qt::UserRole).toInt();
    return out;
}

static omObject withTabs(const QList<int> &ids)
{
    omObject o(4, "Order", 10);
    for (int id : ids)
        o.detailTabs.insert(id, id == 0 ? QString("Detail") : QString("Tab %1").arg(id));
    return o;
}

void tst_detailTabs::newObjectHasOneTab()
{
    open(nullptr);
    QCOMPARE(rows(), QStringList{"Detail"});
    QCOMPARE(rowIds(), QList<int>{0});
    QVERIFY(enabled("btn_DetCreate"));
    QVERIFY(enabled("btn_DetEdit"));
    // The only tab, 0, cannot be deleted.
    QVERIFY(!enabled("btn_DetDel"));
}

void tst_detailTabs::idsOfNewTabs()
{
    open(nullptr);
    const NameRun run = runName("btn_DetCreate", "Notes");
    QVERIFY(run.accepted);
    QCOMPARE(run.title, QString("Detail tab"));
    QCOMPARE(run.preset, QString());
    // A new object's first added tab gets id 2, not 1.
    QCOMPARE(rowIds(), (QList<int>{0, 2}));
    QCOMPARE(table()->selectedItems().first()->text(), QString("Notes"));
    QVERIFY(enabled("btn_DetDel"));

    const omObject stored = withTabs({0, 2, 5});
    open(&stored);
    createTab("Six");
    // New ids follow the largest present: after 5 comes 6.
    QCOMPARE(rowIds(), (QList<int>{0, 2, 5, 6}));
    deleteRow(3);
    createTab("Six again");
    // Deleting tab 6 frees its id, so the next tab is 6 again.
    QCOMPARE(rowIds(), (QList<int>{0, 2, 5, 6}));
    deleteRow(1);
    createTab("Seven");
    // Deleting tab 2 leaves 0, 5, 6, so the next is 7; the freed lower id is not reused.
    QCOMPARE(rowIds(), (QList<int>{0, 5, 6, 7}));
    QCOMPARE(dlg->workingObject().detailTabs.keys(), (QList<int>{0, 5, 6, 7}));
}

void tst_detailTabs::atMostEightTabs()
{
    const omObject stored = withTabs({0, 2, 3, 4, 5, 6, 7});
    open(&stored);
    QVERIFY(enabled("btn_DetCreate"));
    // Seven stored plus one makes eight rows, the limit at which Create turns off.
    createTab("Eighth");
    QCOMPARE(table()->rowCount(), 8);
    QVERIFY(!enabled("btn_DetCreate"));
    deleteRow(7);
    QVERIFY(enabled("btn_DetCreate"));
}

void tst_detailTabs::selectionEnablesDelete()
{
    const omObject stored = withTabs({0, 2, 3});
    open(&stored);
    selectRow(2);
    QVERIFY(enabled("btn_DetDel"));
    selectRow(0);
    // Row 0 holds tab 0, which is never deletable.
    QVERIFY(!enabled("btn_DetDel"));
    selectRow(1);
    QVERIFY(enabled("btn_DetDel"));
}

void tst_detailTabs::renameKeepsRowAndId()
{
    const omObject stored = withTabs({0, 2, 3});
    open(&stored);
    selectRow(1);
    // Keeping a tab's own name is no clash with itself.
    NameRun run = runName("btn_DetEdit", "Tab 2");
    QVERIFY(run.accepted);
    QCOMPARE(run.preset, QString("Tab 2"));
    QCOMPARE(rows(), (QStringList{"Detail", "Tab 2", "Tab 3"}));
    selectRow(1);
    QVERIFY(runName("btn_DetEdit", "Prices").accepted);
    QCOMPARE(rows(), (QStringList{"Detail", "Prices", "Tab 3"}));
    QCOMPARE(rowIds(), (QList<int>{0, 2, 3}));
    QCOMPARE(dlg->workingObject().detailTabs.value(2), QString("Prices"));
    // Tab 0 can be renamed too, and every tab choice shows the new names.
    selectRow(0);
    QVERIFY(runName("btn_DetEdit", "Main").accepted);
    // Each field's tab combo lists every tab: three here.
    QComboBox *box = w<QComboBox>("boxString_Tab");
    QCOMPARE(box->count(), 3);
    QCOMPARE(box->itemText(0), QString("Main"));
    QCOMPARE(box->itemText(1), QString("Prices"));
}

void tst_detailTabs::nameRules_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("redWhileTyping");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<QString>("stored");
    // " Notes " matches only after trimming, which Save checks, so the edit stays unstyled while
    // typing but the name is refused.
    QTest::newRow("taken, with blanks") << " Notes " << false << false << "";
    // An exact taken name is marked at once.
    QTest::newRow("taken") << "Notes" << true << false << "";
    // The comparison is case-sensitive.
    QTest::newRow("other case") << "notes" << false << true << "notes";
    // Blanks only and the empty name are both refused, but only the blanks are marked while
    // typing.
    QTest::newRow("blanks only") << "   " << true << false << "";
    QTest::newRow("empty") << "" << false << false << "";
    QTest::newRow("trimmed") << "  Extra " << false << true << "Extra";
    // Markup is stored verbatim and survives the round trip below.
    QTest::newRow("markup is fine") << "<b>\"A&B\"" << false << true << "<b>\"A&B\"";
    // Colon and semicolon are marked while typing and refused on Save.
    QTest::newRow("colon") << "A:B" << true << false << "";
    QTest::newRow("semicolon") << "A;B" << true << false << "";
}

void tst_detailTabs::nameRules()
{
    QFETCH(QString, typed);
    QFETCH(bool, redWhileTyping);
    QFETCH(bool, accepted);
    QFETCH(QString, stored);
    omObject o = withTabs({0});
    // The tab created next gets id 3, the one checked below.
    o.detailTabs.insert(2, "Notes");
    open(&o);
    const NameRun run = runName("btn_DetCreate", typed);
    QCOMPARE(run.redWhileTyping, redWhileTyping);
    QCOMPARE(run.accepted, accepted);
    if (accepted) {
        QCOMPARE(dlg->workingObject().detailTabs.value(3), stored);
        QCOMPARE(rows().last(), stored);
        // What the dialog accepts reads back unchanged from the stored list.
        omObject written(dlg->workingObject());
        bool wellFormed = false;
        // Round trip through serialize and StructureElement::parse, which reports whether the text
        // was well formed.
        const StructureElement element = StructureElement::parse(written.serialize(), &wellFormed);
        QVERIFY(wellFormed);
        omObject read;
        read.load(element, "Detail");
        QCOMPARE(read.detailTabs.value(3), stored);
    } else {
        QVERIFY(run.redAfterSave);
        QVERIFY(run.focusAfterSave);
        // A refused name adds no row.
        QCOMPARE(rows(), (QStringList{"Detail", "Notes"}));
    }
}

void tst_detailTabs::deleteAsksAndRefusesWhileHoldingFields()
{
    omObject o = withTabs({0, 2});
    o.fields << omFieldPtr(createField(ftString, 1, "Name", true, 0))
             << omFieldPtr(createField(ftNumber, 2, "Price", false, 2))
             << omFieldPtr(createField(ftDate, 3, "Date", false, 2));
    open(&o);
    // Answering No leaves both tabs.
    deleteRow(1, false);
    QCOMPARE(TestEnv::boxes().size(), 1);
    const MessageSeam::Box question = TestEnv::boxes().first();
    QCOMPARE(question.kind, MessageSeam::Question);
    QCOMPARE(question.title, QString("Tab deletion"));
    QCOMPARE(question.text, QString("Delete tab <b>Tab 2</b>?"));
    QCOMPARE(question.buttons, (QStringList{"&Yes", "&No"}));
    // No, the second button, is the default.
    QCOMPARE(question.defaultButton, 1);
    QCOMPARE(rows().size(), 2);

    TestEnv::clearBoxes();
    deleteRow(1, true);
    // Yes leads to a second box, the refusal, naming the fields on tab 2 in field order; Name on
    // tab 0 is not named.
    QCOMPARE(TestEnv::boxes().size(), 2);
    QCOMPARE(TestEnv::boxes().at(1).kind, MessageSeam::Critical);
    QCOMPARE(TestEnv::boxes().at(1).text, QString("Cannot be removed: the tab contains fields (Price, Date)."));
    QCOMPARE(rows().size(), 2);
    QVERIFY(dlg->workingObject().detailTabs.contains(2));
}

// A tab of many fields names the first twenty in its refusal, and how many
// more there are: the box stays within the screen.
void tst_detailTabs::refusalListsTwentyFields()
{
    omObject o = withTabs({0, 2});
    o.fields << omFieldPtr(createField(ftString, 1, "Name", true, 0));
    QStringList first;
    // Thirty fields F2..F31 on tab 2; the first twenty go into the expected text.
    for (int id = 2; id <= 31; ++id) {
        o.fields << omFieldPtr(createField(ftString, id, QString("F%1").arg(id), false, 2));
        if (first.size() < 20)
            first << QString("F%1").arg(id);
    }
    open(&o);
    deleteRow(1, true);
    QCOMPARE(TestEnv::boxes().size(), 2);
    // 30 fields minus 20 named leaves 10 more.
    QCOMPARE(TestEnv::boxes().at(1).text,
             QString("Cannot be removed: the tab contains fields (%1 and 10 more).").arg(first.join(", ")));
}

void tst_detailTabs::deleteSelectsLastRow()
{
    const omObject stored = withTabs({0, 2, 3, 4});
    open(&stored);
    // Removing tab 2 from 0, 2, 3, 4 leaves three rows and selects the last, tab 4, not the row
    // that took its place.
    deleteRow(1);
    QCOMPARE(rowIds(), (QList<int>{0, 3, 4}));
    QCOMPARE(table()->selectedItems().size(), 1);
    QCOMPARE(table()->selectedItems().first()->row(), 2);
}

// Rows and tab choices follow the order users have always seen: by id
// modulo 17, equal remainders in the order the tabs were made.
void tst_detailTabs::rowsInStoredOrder()
{
    // Remainders modulo 17: 0→0, 20→3, 3→3, 2→2, so 0 and 2 come first, then 20 before 3 as made.
    const omObject stored = withTabs({0, 20, 3, 2});
    open(&stored);
    QCOMPARE(rowIds(), (QList<int>{0, 2, 20, 3}));
    // The date field's tab choices follow the same order.
    QComboBox *box = w<QComboBox>("boxDate_Tab");
    QStringList choices;
    for (int i = 0; i < box->count(); ++i)
        choices << box->itemText(i);
    QCOMPARE(choices, (QStringList{"Detail", "Tab 2", "Tab 20", "Tab 3"}));
}

void tst_detailTabs::fieldsPutOnTabs()
{
    omObject o = withTabs({0});
    o.fields << omFieldPtr(createField(ftString, 1, "Name", true, 0))
             << omFieldPtr(createField(ftDate, 2, "Date", false, 0));
    open(&o);
    // The new tab gets id 2, tab 0 being the only other one.
    createTab("Dates");
    auto *list = w<QListWidget>("listFields");
    // Row 1 of listFields is the Date field; selecting it lets boxDate_Tab set its tab.
    list->item(1)->setSelected(true);
    QComboBox *box = w<QComboBox>("boxDate_Tab");
    QCOMPARE(box->count(), 2);
    // Index 1 is Dates, so the field moves to tab 2.
    box->setCurrentIndex(1);
    QCOMPARE(dlg->workingObject().fields.at(1)->tab, 2);
    // With a field on it, the new tab cannot go.
    deleteRow(1);
    QCOMPARE(rows().size(), 2);
    w<QLineEdit>("editName")->setText("Order");
    QTest::mouseClick(w<QPushButton>("ctrl_Save"), Qt::LeftButton);
    QCOMPARE(saved.size(), 1);
    QCOMPARE(saved.first().fields.at(1)->tab, 2);
    QCOMPARE(saved.first().detailTabs.value(2), QString("Dates"));
    // The object passed to loadObject is unchanged: its Date field stays on tab 0.
    QCOMPARE(o.fields.at(1)->tab, 0);
}

void tst_detailTabs::cancelLeavesStoredTabs()
{
    omObject o = withTabs({0, 2, 3});
    o.fields << omFieldPtr(createField(ftString, 1, "Name", true, 0));
    open(&o);
    // The new tab gets id 4, after the stored 3.
    createTab("New");
    selectRow(1);
    QVERIFY(runName("btn_DetEdit", "Renamed").accepted);
    // Row 2 is tab 3, which holds no field, so the deletion goes through.
    deleteRow(2);
    auto *list = w<QListWidget>("listFields");
    list->item(0)->setSelected(true);
    w<QComboBox>("boxString_Tab")->setCurrentIndex(2); // the new tab
    // Tab 4 is the new one.
    QCOMPARE(dlg->workingObject().fields.at(0)->tab, 4);
    // Cancel emits no SaveObject and leaves the loaded object as it was, down to its field's tab.
    QTest::mouseClick(w<QPushButton>("ctrl_Cancel"), Qt::LeftButton);
    QVERIFY(saved.isEmpty());
    QCOMPARE(o.detailTabs.keys(), (QList<int>{0, 2, 3}));
    QCOMPARE(o.detailTabs.value(2), QString("Tab 2"));
    QCOMPARE(o.fields.at(0)->tab, 0);
}

VESK_TEST_MAIN(tst_detailTabs)
#include "tst_detailTabs.moc"

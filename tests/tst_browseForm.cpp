/*
 * Exercises the browse form (formSdi) inside a real MainWindow. Each test runs in a fresh numbered
 * folder, defines objects through the structure page, fills tables t1 and t2 with SQL and opens a
 * form by clicking the object's tool button. It then checks two things: the request payloads that
 * Recorder caught, and the list, filter and detail widgets that the answers filled. Recorder
 * rewires each form's RequestData signal as the form first appears, so every request is logged
 * before MainWindow::sendRequest answers it, and it reads and closes ctrlPopup notices. Message
 * boxes go through TestEnv: answers are queued with answerNext and the shown boxes are read back
 * with boxes().
 */
#include "MainWindow.h"
#include "Translator.h"
#include "DebugOutput.h"
#include "TestEnv.h"
#include "Types.h"
#include "areaDetail.h"
#include "areaFilter.h"
#include "areaList.h"
#include "areaListModel.h"
#include "cmn.h"
#include "ctrlPopup.h"
#include "formSdi.h"
#include "omDateField.h"
#include "omNumberField.h"
#include "omObjLinkField.h"
#include "omObject.h"
#include "omRadioField.h"
#include "omStringField.h"
#include "sdiObjects.h"

#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QRadioButton>
#include <QSqlQuery>
#include <QTableView>
#include <QToolButton>

// Every request a browse form sends, seen before the main window answers
// it: browse forms are connected as they are first shown.
class Recorder : public QObject
{
    Q_OBJECT
public:
    // Code and UTF-8 payload of each request, in the order the forms emitted them.
    QList<QPair<int, QString>> sent;
    // Label text of each ctrlPopup seen visible, in order.
    QStringList notices;

    explicit Recorder(MainWindow *w) : w(w)
    {
        // Forms are created as children of the central widget, so its ChildPolished events reveal
        // each new form.
        w->centralWidget()->installEventFilter(this);
        // A notice runs its own event loop: read it and close it there.
        auto *poll = new QTimer(this);
        // Polling is needed because the popup blocks in its own loop. Accepting it lets that loop
        // return, and the 5 ms timer still fires inside it.
        connect(poll, &QTimer::timeout, this, [this] {
            for (QWidget *top : QApplication::topLevelWidgets())
                if (auto *p = qobject_cast<ctrlPopup *>(top); p && p->isVisible()) {
                    notices << p->findChild<QLabel *>("labelText")->text();
                    p->accept();
                }
        });
        poll->start(5);
    }
    // Payloads of one request code, in sending order.
    QStringList payloads(int code) const
    {
        QStringList out;
        for (const auto &s : sent)
            if (s.first == code)
                out << s.second;
        return out;
    }

protected:
    // Returns false so every event still reaches the central widget.
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::ChildPolished)
            if (auto *form = qobject_cast<formSdi *>(static_cast<QChildEvent *>(event)->child());
                form && !seen.contains(form)) {
                // The seen list makes the rewiring happen once per form; a second round would
                // record each request twice.
                seen << form;
                // Answers nest inside the emission: record before the main
                // window answers, so the main window's slot goes after ours.
                disconnect(form, &formSdi::RequestData, w, &MainWindow::sendRequest);
                connect(form, &formSdi::RequestData, this,
                        [this](RCode code, const QByteArray &p) { sent.append({int(code), QString::fromUtf8(p)}); });
                connect(form, &formSdi::RequestData, w, &MainWindow::sendRequest);
            }
        return false;
    }

private:
    MainWindow *w;
    QList<QObject *> seen;
};

class tst_browseForm : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void firstAndLaterVisits();
    void hiddenFormIgnoresAnswers();
    void selectForFilterOnlyWritesItsLine();
    void filterInitialValues_data();
    void filterInitialValues();
    void filterChangesAndClear();
    void filterThatLeavesNothingClearsDetail();
    void filterTextRefusesBar();
    void filterListKeepsSeparatorsInTexts();
    void recordToSelectAndNotice();
    void cells();
    void counterSortAndRatio_data();
    void counterSortAndRatio();
    void selectionAndDoubleClick();
    void contextMenu();
    void deleteOne();
    void deleteAll();
    void failedDeletionTellsUser();
    void failedDeletionKeepsAll();
    void picture();

private:
    MainWindow *start();
    formSdi *visit(int objectId);
    void exec(const QString &sql);
    // cleanup resets rec before w, because Recorder holds a raw pointer to the window.
    std::unique_ptr<MainWindow> w;
    std::unique_ptr<Recorder> rec;
    // Name of this test's working folder, made by init.
    QString dir;
};

static omField *addField(omObject &o, int type, const QString &name, bool inList = true)
{
    // Field ids follow position: the first field gets 1 and the next gets 2. They therefore match
    // the f1, f2 columns the SQL in these tests writes.
    omField *f = createField(type, int(o.fields.size()) + 1, name, inList, 0);
    o.fields << omFieldPtr(f);
    // Kept one past the last id, as if the fields had been added through the editor.
    o.nextFieldId = int(o.fields.size()) + 1;
    return f;
}

static omObject makeObject(int id, const QString &name)
{
    omObject o(id, name, 1);
    // One detail tab at index 0 for the fields to sit on.
    o.detailTabs.insert(0, "Detail");
    return o;
}

void tst_browseForm::init()
{
    // The counter gives each test its own folder, so no database or file carries over between
    // tests.
    static int n = 0;
    dir = QStringLiteral("case%1").arg(++n);
    QDir().mkpath(dir);
    QDir::setCurrent(dir);
    // Boxes left over from an earlier test would break the box counts.
    TestEnv::clearBoxes();
}

void tst_browseForm::cleanup()
{
    rec.reset();
    w.reset();
    // Returns to the folder init left, so the next init makes its folder beside this one.
    QDir::setCurrent("..");
}

MainWindow *tst_browseForm::start()
{
    w = std::make_unique<MainWindow>();
    w->resize(900, 600);
    w->show();
    rec = std::make_unique<Recorder>(w.get());
    return w.get();
}

void tst_browseForm::exec(const QString &sql)
{
    QSqlQuery q(*w->database());
    QVERIFY2(q.exec(sql), qPrintable(sql));
}

formSdi *tst_browseForm::visit(int objectId)
{
    // Clicking the object's tool button, named tool_<id>, is what shows or creates its form.
    w->findChild<QToolButton *>(QStringLiteral("tool_%1").arg(objectId))->click();
    return w->browseForm(objectId);
}

// Towns (1) and people (2) who live in a town.
static void townsAndPeople(MainWindow *w)
{
    omObject towns = makeObject(1, "Town");
    addField(towns, ftString, "Name");
    w->structurePage()->saveObj(towns);
    omObject people = makeObject(2, "Person");
    // Both the Name and the Town link are in the filter; the filter area's controls are keyed by
    // field id (1 and 2).
    static_cast<omStringField *>(addField(people, ftString, "Name"))->inFilter = true;
    auto *town = static_cast<omObjLinkField *>(addField(people, ftObject, "Town"));
    town->sourceObjectId = 1;
    town->inFilter = true;
    w->structurePage()->saveObj(people);
}

void tst_browseForm::firstAndLaterVisits()
{
    start();
    townsAndPeople(w.get());
    exec("INSERT INTO t1 (f0, f1) VALUES (1, 'Lviv'), (2, 'Kyiv')");
    exec("INSERT INTO t2 (f0, f1, f2) VALUES (1, 'Anna', 1), (2, 'Boris', 2), (3, 'Carl', 1)");
    formSdi *form = visit(2);
    // The detail item asks for the name, the town's name, then the town's record id.
    const QString detailItem = "2|;D|;|;2|.1|:2|.2|,1|.1|:2|.2";
    const QString list = "2|;L|;2|.0|:2|.1|:2|.2|,1|.1|;|;0:1:ASC||" + detailItem;
    // The first visit asks for the filter lists before the data.
    QCOMPARE(rec->sent, (QList<QPair<int, QString>>{{rcFilterLists, "2;1;1;1"}, {rcData, list}}));
    auto *model = form->list->rows();
    QCOMPARE(model->rowCount(), 3);
    QCOMPARE(model->index(1, 1).data().toString(), QString("Kyiv"));
    // With nothing named, the first row is selected and its record fills the detail.
    QCOMPARE(form->selectId, 1);
    QCOMPARE(form->detail->recordId, 1);
    QCOMPARE(form->detail->findChild<QLineEdit *>("line_0")->text(), QString("Anna"));
    // The link field's line edit sits inside its goto_1 widget and shows the town's name, while
    // linkedRecordIds keeps the town's id.
    QCOMPARE(form->detail->findChild<QWidget *>("goto_1")->findChild<QLineEdit *>()->text(), QString("Lviv"));
    QCOMPARE(form->detail->linkedRecordIds.value(1), 1);

    // A later visit asks for the list at once, with the record it selected.
    QTableView *view = form->list->table();
    // Row 2 holds record 3 (Carl), which the form keeps in selectId while another form is shown.
    view->selectRow(2);
    QCOMPARE(form->selectId, 3);
    visit(1);
    rec->sent.clear();
    QCOMPARE(visit(2), form);
    QCOMPARE(rec->sent, (QList<QPair<int, QString>>{
                            {rcData, "2|;L|;2|.0|:2|.1|:2|.2|,1|.1|;100|,3|.-1|;0:1:ASC||" + detailItem}}));
    QCOMPARE(view->currentIndex().row(), 2);
    QCOMPARE(form->selectId, 3);
    QCOMPARE(form->detail->findChild<QLineEdit *>("line_0")->text(), QString("Carl"));
}

void tst_browseForm::hiddenFormIgnoresAnswers()
{
    start();
    townsAndPeople(w.get());
    exec("INSERT INTO t2 (f0, f1) VALUES (1, 'Anna')");
    formSdi *form = visit(2);
    visit(1);
    QVERIFY(form->isHidden());
    // A list answer and a deletion error arrive while the form is hidden; neither may change the
    // rows or raise a box.
    form->HandleAnswer(rcData, "L|;9|;5|,X|,Y");
    form->HandleAnswer(rcDelete, "-106");
    QCOMPARE(form->list->rows()->rowCount(), 1);
    QCOMPARE(form->list->rows()->recordId(0), 1);
    QVERIFY(TestEnv::boxes().isEmpty());
}

void tst_browseForm::selectForFilterOnlyWritesItsLine()
{
    start();
    townsAndPeople(w.get());
    formSdi *form = visit(2);
    rec->sent.clear();
    enableDebugOutput();
    // ignoreMessage both expects the debug line and consumes it, so the test fails if the method
    // writes nothing.
    QTest::ignoreMessage(QtDebugMsg, "formSdi::selectForFilter");
    // Called through the meta-object with the arguments 1, 2 and true.
    QVERIFY(QMetaObject::invokeMethod(form, "selectForFilter", Q_ARG(int, 1), Q_ARG(int, 2), Q_ARG(bool, true)));
    QVERIFY(rec->sent.isEmpty());
    QVERIFY(TestEnv::boxes().isEmpty());
}

void tst_browseForm::filterInitialValues_data()
{
    QTest::addColumn<int>("dateRule");
    QTest::addColumn<int>("offset");
    QTest::addColumn<QDate>("date");
    QTest::addColumn<QString>("switchInitial");
    QTest::addColumn<QString>("linkInitial");
    QTest::addColumn<QString>("rest"); // the switch and link elements
    // Dates are computed when the rows are built, so a run across midnight could disagree with the
    // form.
    const QDate today = QDate::currentDate();
    const QDate first(today.year(), today.month(), 1);
    QTest::newRow("today, all, empty") << 1 << 0 << today << "" << "" << "";
    QTest::newRow("today minus 3") << 1 << -3 << today.addDays(-3) << "" << "" << "";
    // Rule 2 takes the first of the month and adds the offset, so -1 gives the last day of the
    // month before; from March 1 that is February 28 or 29.
    QTest::newRow("first of month minus 1: last of the one before") << 2 << -1 << first.addDays(-1) << "" << "" << "";
    QTest::newRow("last of month") << 3 << 0 << QDate(today.year(), today.month(), today.daysInMonth()) << "" << ""
                                   << "";
    // Rule 0 applies no offset: the edit keeps its own default of 2000-01-01 and that is what is
    // sent.
    QTest::newRow("no rule: the date edit's own") << 0 << 5 << QDate(2000, 1, 1) << "" << "" << "";
    // Matching names add two elements: field 3 with variant index 1 (green), and field 4 with
    // record 2 (Kyiv).
    QTest::newRow("switch and link named") << 1 << 0 << today << "green" << "Kyiv" << "|:8|,3|.1|:10|,4|.2";
    // Matching is case-sensitive, so "Green" and "kyiv" add nothing.
    QTest::newRow("names that match nothing, or not in case") << 1 << 0 << today << "Green" << "kyiv" << "";
}

// Text 1, date 2, switch 3 (red, green), link 4 to towns; none in the list
// but the text.
static void filterObject(MainWindow *w, int dateRule, int offset, const QString &switchInitial,
                         const QString &linkInitial)
{
    omObject towns = makeObject(1, "Town");
    addField(towns, ftString, "Name");
    w->structurePage()->saveObj(towns);
    omObject o = makeObject(2, "Visit");
    static_cast<omStringField *>(addField(o, ftString, "Who"))->inFilter = true;
    auto *date = static_cast<omDateField *>(addField(o, ftDate, "When", false));
    date->inFilter = true;
    date->filterInitial = dateRule;
    date->filterOffset = offset;
    auto *kind = static_cast<omRadioField *>(addField(o, ftSwitch, "Kind", false));
    kind->variants = QStringList{"red", "green"};
    kind->inFilter = true;
    kind->filterInitial = switchInitial;
    auto *town = static_cast<omObjLinkField *>(addField(o, ftObject, "Town", false));
    town->sourceObjectId = 1;
    town->inFilter = true;
    town->filterInitial = linkInitial;
    w->structurePage()->saveObj(o);
}

static QString filterPart(const QString &payload)
{
    // In a list payload the "|;" sections are object, L, columns, filter and sort; index 3 is the
    // filter.
    return payload.section("|;", 3, 3);
}

void tst_browseForm::filterInitialValues()
{
    QFETCH(int, dateRule);
    QFETCH(int, offset);
    QFETCH(QDate, date);
    QFETCH(QString, switchInitial);
    QFETCH(QString, linkInitial);
    QFETCH(QString, rest);
    start();
    filterObject(w.get(), dateRule, offset, switchInitial, linkInitial);
    exec("INSERT INTO t1 (f0, f1) VALUES (1, 'Lviv'), (2, 'Kyiv')");
    formSdi *form = visit(2);
    QCOMPARE(rec->payloads(rcFilterLists), QStringList{"4;1;1;1"});
    const QStringList lists = rec->payloads(rcData);
    QCOMPARE(lists.size(), 1);
    // The date element for field 2 carries the Julian day, and it always comes first because the
    // text filter is empty.
    const QString expected = "3|,2|." + QString::number(date.toJulianDay()) + rest;
    QCOMPARE(filterPart(lists.at(0)), expected);
    // control() is keyed by field id.
    auto *edit = static_cast<QDateEdit *>(form->filterArea->control(2));
    QCOMPARE(edit->date(), date);
    QCOMPARE(edit->displayFormat(), QString("M/d/yyyy"));
    auto *combo = static_cast<QComboBox *>(form->filterArea->control(4));
    // Item 2 is Lviv, whose data is its record id 1.
    QCOMPARE(combo->count(), 3); // the empty item, then Kyiv and Lviv by name
    QCOMPARE(combo->itemText(1), QString("Kyiv"));
    QCOMPARE(combo->itemData(2).toString(), QString("1"));
}

void tst_browseForm::filterChangesAndClear()
{
    start();
    filterObject(w.get(), 1, 0, "green", "Kyiv");
    exec("INSERT INTO t1 (f0, f1) VALUES (1, 'Lviv'), (2, 'Kyiv')");
    formSdi *form = visit(2);
    const QString initial = filterPart(rec->payloads(rcData).at(0));
    rec->sent.clear();
    auto *text = static_cast<QLineEdit *>(form->filterArea->control(1));
    // Each key sends its own request, so "ab" gives one filter with A and a second with AB.
    QTest::keyClicks(text, "ab");
    auto radios = form->filterArea->control(3)->findChildren<QRadioButton *>();
    QCOMPARE(radios.size(), 3);
    QCOMPARE(radios.at(0)->text(), QString("all"));
    // Radio 0 is "all", which drops the switch element from the filter.
    radios.at(0)->click();
    auto *combo = static_cast<QComboBox *>(form->filterArea->control(4));
    // Index 2 is Lviv, so the link element changes from record 2 to record 1.
    combo->setCurrentIndex(2); // Lviv, record 1
    // The date element then carries 2456272, the Julian day of 2012-12-10, in place of today's.
    static_cast<QDateEdit *>(form->filterArea->control(2))->setDate(QDate(2012, 12, 10));
    const QStringList filters = [&] {
        QStringList out;
        for (const QString &p : rec->payloads(rcData))
            out << filterPart(p);
        return out;
    }();
    const QString day = "|:3|,2|." + QString::number(QDate::currentDate().toJulianDay());
    // Each change sends the whole filter at once; a typed text goes upper-cased.
    QCOMPARE(filters, (QStringList{"1|,1|.A" + day + "|:8|,3|.1|:10|,4|.2", "1|,1|.AB" + day + "|:8|,3|.1|:10|,4|.2",
                                   "1|,1|.AB" + day + "|:10|,4|.2", "1|,1|.AB" + day + "|:10|,4|.1",
                                   "1|,1|.AB|:3|,2|.2456272|:10|,4|.1"}));
    rec->sent.clear();
    // Clear restores every control to its initial value and reloads once, not once per control.
    form->filterArea->findChild<QToolButton *>("btn_Clear")->click();
    QCOMPARE(rec->payloads(rcData).size(), 1); // Clear reloads once
    QCOMPARE(filterPart(rec->payloads(rcData).at(0)), initial);
    QVERIFY(text->text().isEmpty());
    // Radio 2 is green, as set by the initial value.
    QVERIFY(radios.at(2)->isChecked());
    QCOMPARE(combo->currentText(), QString("Kyiv"));
}

void tst_browseForm::filterThatLeavesNothingClearsDetail()
{
    start();
    townsAndPeople(w.get());
    exec("INSERT INTO t2 (f0, f1) VALUES (1, 'Anna')");
    formSdi *form = visit(2);
    auto *name = form->detail->findChild<QLineEdit *>("line_0");
    QCOMPARE(name->text(), QString("Anna"));
    // No name contains z, so the list empties and the detail must drop the record it showed.
    QTest::keyClicks(static_cast<QLineEdit *>(form->filterArea->control(1)), "z");
    QCOMPARE(form->list->rows()->rowCount(), 0);
    QVERIFY(name->text().isEmpty());
    // recordId -1 means no record is shown, and editing is switched off with it.
    QCOMPARE(form->detail->recordId, -1);
    QVERIFY(!form->detail->findChild<QToolButton *>("btn_Edit")->isEnabled());
}

void tst_browseForm::filterTextRefusesBar()
{
    start();
    townsAndPeople(w.get());
    formSdi *form = visit(2);
    auto *text = static_cast<QLineEdit *>(form->filterArea->control(1));
    QTest::keyClicks(text, "a|b");
    // The | character is what the payloads are split on, and the filter edit drops it as it is
    // typed.
    QCOMPARE(text->text(), QString("ab"));
    QCOMPARE(filterPart(rec->payloads(rcData).last()), QString("1|,1|.AB"));
}

void tst_browseForm::filterListKeepsSeparatorsInTexts()
{
    start();
    townsAndPeople(w.get());
    // Town 1's name holds ; and :, town 2's holds :, and town 3 has an empty name.
    exec("INSERT INTO t1 (f0, f1) VALUES (1, 'Smith; J: x'), (2, 'a:b'), (3, '')");
    exec("INSERT INTO t2 (f0, f1, f2) VALUES (1, 'Anna', 1), (2, 'Boris', 2)");
    formSdi *form = visit(2);
    auto *combo = static_cast<QComboBox *>(form->filterArea->control(2));
    // A record without text cannot be told from "any" and is left out.
    QCOMPARE(combo->count(), 3);
    QCOMPARE(combo->itemText(1), QString("Smith; J: x"));
    QCOMPARE(combo->itemText(2), QString("a:b"));
    rec->sent.clear();
    combo->setCurrentIndex(1);
    // Record 1 is chosen. The trailing 100 element carries the selected person, 1, as in the
    // later-visit payload.
    QCOMPARE(filterPart(rec->payloads(rcData).value(0)), QString("10|,2|.1|:100|,1|.-1"));
    QCOMPARE(form->list->rows()->rowCount(), 1);
    QCOMPARE(form->list->rows()->index(0, 1).data().toString(), QString("Smith; J: x"));
}

void tst_browseForm::recordToSelectAndNotice()
{
    start();
    townsAndPeople(w.get());
    exec("INSERT INTO t2 (f0, f1) VALUES (1, 'Anna'), (2, 'Boris'), (3, 'Carla'), (4, 'Dan')");
    // Reached through a link, a new form shows no notice even when the
    // record is filtered out: its filter came after the link.
    QMetaObject::invokeMethod(w.get(), "openSdi", Q_ARG(int, 2), Q_ARG(int, 3));
    formSdi *form = w->browseForm(2);
    QCOMPARE(form->selectId, 3);
    QTest::keyClicks(static_cast<QLineEdit *>(form->filterArea->control(1)), "an");
    QCOMPARE(form->list->rows()->rowCount(), 2); // Anna, Dan
    // Carla does not contain "an", so the selection moves to the first remaining row, Anna.
    QCOMPARE(form->selectId, 1);
    QVERIFY(rec->notices.isEmpty());
    rec->sent.clear();
    // Followed again to a record the filter leaves out: the first row, and the notice.
    QMetaObject::invokeMethod(w.get(), "openSdi", Q_ARG(int, 2), Q_ARG(int, 2));
    // The request for record 2 is sent with the current filter; Boris is outside it.
    QCOMPARE(filterPart(rec->payloads(rcData).value(0)), QString("1|,1|.AN|:100|,2|.-1"));
    QCOMPARE(rec->notices, QStringList{"Record is out of filter range."});
    // After the notice the selection stays on the first row.
    QCOMPARE(form->selectId, 1);
    // To one it keeps: selected, no notice.
    QMetaObject::invokeMethod(w.get(), "openSdi", Q_ARG(int, 2), Q_ARG(int, 4));
    // Dan is in the filtered list, at row 1.
    QCOMPARE(form->selectId, 4);
    QCOMPARE(form->list->table()->currentIndex().row(), 1);
    QCOMPARE(rec->notices.size(), 1);
    // A button click names no record: never a notice.
    visit(1);
    visit(2);
    QCOMPARE(rec->notices.size(), 1);
}

void tst_browseForm::cells()
{
    start();
    omObject towns = makeObject(1, "Town");
    addField(towns, ftNumber, "Code");
    w->structurePage()->saveObj(towns);
    omObject o = makeObject(2, "Thing");
    addField(o, ftString, "Name");
    static_cast<omNumberField *>(addField(o, ftNumber, "Sum"))->decimals = 2;
    addField(o, ftDate, "When");
    static_cast<omRadioField *>(addField(o, ftSwitch, "Kind"))->variants = QStringList{"red", "green"};
    static_cast<omObjLinkField *>(addField(o, ftObject, "Town"))->sourceObjectId = 1;
    auto *gone = static_cast<omObjLinkField *>(addField(o, ftObject, "Gone"));
    gone->sourceObjectId = 1;
    addField(o, ftNumber, "Hidden", false);
    w->structurePage()->saveObj(o);
    exec("INSERT INTO t1 (f0, f1) VALUES (1, 42)");
    exec("INSERT INTO t2 (f0, f1, f2, f3, f4, f5, f6) VALUES (1, 'Anna', 1234.5, 2456000, 1, 1, 1), "
         "(2, 'Bob', 0, 0, 5, 9, 0), (3, 'Cy', NULL, NULL, NULL, NULL, NULL)");
    formSdi *form = visit(2);
    areaList *list = form->list;
    // Hidden is not in the list, so it goes to the hidden ids while fields 1 to 6 form the
    // columns.
    QCOMPARE(list->visibleFieldIds, (QList<int>{1, 2, 3, 4, 5, 6}));
    QCOMPARE(list->hiddenFieldIds, QList<int>{7});
    // Spec of column 4, the Town link, which reads the town's field 1.
    QCOMPARE(list->visibleColumnSpecs.at(4), QString("2|.5|,1|.1"));
    // The first row shows the expected formatting. The sum has two decimals and group separators.
    // The Julian day 2456000 shows as 3/13/2012. Switch value 1 shows as green, and both links
    // show town 1's code, 42. In the second row, 0 in a date, a switch value of 5 beyond the two
    // variants, link 9 to no town, and link 0 all show empty. NULL shows empty too, except in the
    // number column, which shows 0.00 for both 0 and NULL.
    const QStringList expected[] = {{"Anna", "1,234.50", "3/13/2012", "green", "42", "42"},
                                    {"Bob", "0.00", "", "", "", ""},
                                    {"Cy", "0.00", "", "", "", ""}};
    areaListModel *m = list->rows();
    QCOMPARE(m->columnCount(), 6);
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 6; ++c) {
            QCOMPARE(m->index(r, c).data().toString(), expected[r][c]);
            // Every cell carries its record id under UserRole.
            QCOMPARE(m->index(r, c).data(Qt::UserRole).toInt(), r + 1);
        }
    const int left = Qt::AlignLeft | Qt::AlignVCenter, right = Qt::AlignRight | Qt::AlignVCenter,
              centre = Qt::AlignHCenter | Qt::AlignVCenter;
    // Text is left-aligned and numbers right-aligned; dates and switches are centred. Links take
    // the alignment of their target's main field, here the town's number Code, so both are
    // right-aligned.
    const QList<int> alignments{left, right, centre, centre, right, right};
    for (int c = 0; c < 6; ++c) {
        QCOMPARE(m->index(0, c).data(Qt::TextAlignmentRole).toInt(), alignments.at(c));
        // The list's alignment must agree with fieldAlignment given the target object.
        QCOMPARE(alignments.at(c), int(fieldAlignment(o.fields.at(c).get(), w->objectById(1))));
    }
    QCOMPARE(m->headerData(2, Qt::Horizontal).toString(), QString("When"));
    // Row height follows the widget4height edit in the list.
    QCOMPARE(list->table()->verticalHeader()->defaultSectionSize(),
             list->findChild<QLineEdit *>("widget4height")->height());
}

void tst_browseForm::counterSortAndRatio_data()
{
    QTest::addColumn<int>("mainType");
    QTest::addColumn<bool>("ascending");
    QTest::addColumn<QString>("ratio");
    QTest::addColumn<QString>("sort");
    QTest::addColumn<QStringList>("order");
    QTest::addColumn<int>("stretch");
    QTest::addColumn<int>("detailStretch");
    // After filtering on x the rows are b, 10 and 9. As text they sort 10, 9, b.
    QTest::newRow("text ascending, 3:1") << int(ftString) << true << "3:1" << "0:1:ASC"
                                         << QStringList{"10", "9", "b"} << 3 << 1;
    QTest::newRow("text descending, 1:1") << int(ftString) << false << "1:1" << "0:1:DESC"
                                          << QStringList{"b", "9", "10"} << 1 << 1;
    // For a number column the text q reads as 0 and is placed after the numbers, 9 and 10.
    QTest::newRow("number ascending, x:2") << int(ftNumber) << true << "x:2" << "1:1:ASC"
                                           << QStringList{"9", "10", "0"} << 0 << 2;
    // x:2 gives stretches 0 and 2, and a ratio without a colon leaves the default 2:3.
    QTest::newRow("malformed ratio keeps 2:3") << int(ftNumber) << false << "5" << "1:1:DESC"
                                               << QStringList{"0", "10", "9"} << 2 << 3;
}

void tst_browseForm::counterSortAndRatio()
{
    QFETCH(int, mainType);
    QFETCH(bool, ascending);
    QFETCH(QString, ratio);
    QFETCH(QString, sort);
    QFETCH(QStringList, order);
    QFETCH(int, stretch);
    QFETCH(int, detailStretch);
    start();
    omObject o = makeObject(1, "Thing");
    addField(o, mainType, "Main");
    auto *kind = static_cast<omRadioField *>(addField(o, ftSwitch, "Kind", false));
    kind->variants = QStringList{"x", "y"};
    kind->inFilter = true;
    o.sortAscending = ascending;
    o.listDetailRatio = ratio;
    w->structurePage()->saveObj(o);
    exec("INSERT INTO t1 (f0, f1, f2) VALUES (1, 'b', 0), (2, 'C', 1), (3, '10', 0), (4, '9', 0), (5, 'z', 1), "
         "(6, 'y', 1)");
    if (mainType == ftNumber) // a text in a number column shows as 0 and sorts after the numbers
        exec("UPDATE t1 SET f1 = 'q' WHERE f0 = 1");
    formSdi *form = visit(1);
    QCOMPARE(form->list->sortSpec(), sort);
    // In the first data payload, the part before "||" has the sort spec as its fifth section.
    QCOMPARE(rec->payloads(rcData).at(0).section("||", 0, 0).section("|;", 4), sort);
    auto *counter = form->list->findChild<QLabel *>("labelRecCount");
    QCOMPARE(counter->text(), QString("6 of 6"));
    // Radio 0 is "all", so index 1 is x.
    form->filterArea->control(2)->findChildren<QRadioButton *>().at(1)->click(); // x
    // The counter shows visible rows against all records.
    QCOMPARE(counter->text(), QString("3 of 6"));
    QStringList shown;
    for (int r = 0; r < form->list->rows()->rowCount(); ++r)
        shown << form->list->rows()->index(r, 0).data().toString();
    QCOMPARE(shown, order);
    auto *columns = form->findChild<QHBoxLayout *>("lh_ListDetail");
    QCOMPARE(columns->count(), 2);
    QCOMPARE(columns->itemAt(1)->widget(), form->detail);
    QCOMPARE(columns->stretch(0), stretch);
    QCOMPARE(columns->stretch(1), detailStretch);
}

void tst_browseForm::selectionAndDoubleClick()
{
    start();
    townsAndPeople(w.get());
    exec("INSERT INTO t2 (f0, f1) VALUES (1, 'Anna'), (2, 'Boris')");
    formSdi *form = visit(2);
    // All OpenModal connections to the window are cut, so no editor opens during the test.
    disconnect(form, &formSdi::OpenModal, w.get(), nullptr); // no editor: record what it would open
    QList<QList<QVariant>> opened;
    connect(form, &formSdi::OpenModal, this, [&](int o, int r, int t, bool a, bool c) {
        opened.append({o, r, t, a, c});
    });
    rec->sent.clear();
    QTableView *view = form->list->table();
    view->selectRow(1);
    QCOMPARE(form->selectId, 2);
    QCOMPARE(form->list->selected(), 2);
    // A selection asks for that record's detail only; the list stays.
    QCOMPARE(rec->sent, (QList<QPair<int, QString>>{{rcData, "2|;D|;2|;2|.1|:2|.2|,1|.1|:2|.2"}}));
    QCOMPARE(form->list->rows()->rowCount(), 2);
    QCOMPARE(form->detail->recordId, 2);
    QCOMPARE(form->detail->findChild<QLineEdit *>("line_0")->text(), QString("Boris"));
    const QRect cell = view->visualRect(form->list->rows()->index(0, 0));
    // The press selects row 0 first, so the double click opens record 1, not the previously
    // selected record 2.
    QTest::mousePress(view->viewport(), Qt::LeftButton, {}, cell.center());
    QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, cell.center());
    QCOMPARE(opened, (QList<QList<QVariant>>{{2, 1, 0, false, false}}));
    form->list->findChild<QToolButton *>("btn_Create")->click();
    // Create opens the editor with record -1 for the same object.
    QCOMPARE(opened.last(), (QList<QVariant>{2, -1, 0, false, false}));
    QCOMPARE(form->list->findChild<QToolButton *>("btn_Create")->shortcut(), QKeySequence(Qt::Key_Insert));
}

void tst_browseForm::contextMenu()
{
    start();
    townsAndPeople(w.get());
    exec("INSERT INTO t2 (f0, f1) VALUES (1, 'Anna')");
    formSdi *form = visit(2);
    QTableView *view = form->list->table();
    QStringList seen;
    QTimer closer;
    // The menu's exec blocks, so a timer running inside its loop reads the actions and closes it.
    connect(&closer, &QTimer::timeout, this, [&] {
        if (auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget())) {
            for (QAction *a : menu->actions())
                seen << a->text();
            menu->close();
        }
    });
    closer.start(5);
    // A point below the only row hits no record, and no menu must appear.
    const QPoint below(5, view->viewport()->height() - 3);
    QMetaObject::invokeMethod(form->list, "listContextMenu", Q_ARG(QPoint, below));
    QVERIFY(seen.isEmpty());
    const QPoint onRow = view->visualRect(form->list->rows()->index(0, 0)).center();
    QMetaObject::invokeMethod(form->list, "listContextMenu", Q_ARG(QPoint, onRow));
    QCOMPARE(seen, (QStringList{"&Delete", "Delete &all"}));
}

static QAction *menuAction(formSdi *form, const QString &text)
{
    // The first QMenu child of the list is taken, and texts are compared without their & mnemonic.
    // If no action matches, the result is nullptr.
    for (QAction *a : form->list->findChild<QMenu *>()->actions())
        if (Translator::withoutMnemonic(a->text()) == text)
            return a;
    return nullptr;
}

void tst_browseForm::deleteOne()
{
    start();
    townsAndPeople(w.get());
    exec("INSERT INTO t2 (f0, f1) VALUES (1, 'Anna'), (2, 'Boris'), (3, 'Carl')");
    formSdi *form = visit(2);
    form->list->table()->selectRow(1);
    rec->sent.clear();
    // Answers are button indexes: 1 is No.
    TestEnv::answerNext(1); // No
    menuAction(form, "Delete")->trigger();
    QCOMPARE(TestEnv::boxes().size(), 1);
    const MessageSeam::Box box = TestEnv::boxes().at(0);
    QCOMPARE(box.title, QString("Record deletion"));
    QCOMPARE(box.text, QString("Warning: all references on deleted record from other objects will be lost.\n"
                               "Delete record?"));
    QCOMPARE(box.buttons, (QStringList{"&Yes", "&No"}));
    // No is the default button, so pressing Enter does not delete.
    QCOMPARE(box.defaultButton, 1);
    QVERIFY(rec->sent.isEmpty());
    TestEnv::answerNext(0);
    menuAction(form, "Delete")->trigger();
    // The delete request names the object, then the record id.
    QCOMPARE(rec->sent.value(0), (QPair<int, QString>{rcDelete, "2|;2"}));
    QCOMPARE(rec->sent.value(1).first, int(rcData)); // reloaded, nothing to select
    // The reload after deletion carries an empty filter section, since the deleted record cannot
    // be reselected.
    QCOMPARE(filterPart(rec->sent.value(1).second), QString());
    QCOMPARE(form->list->rows()->rowCount(), 2);
    // Selection falls back to the first row.
    QCOMPARE(form->selectId, 1);
    QCOMPARE(form->list->findChild<QLabel *>("labelRecCount")->text(), QString("2 of 2"));
    QCOMPARE(form->detail->recordId, 1);
    QCOMPARE(form->detail->findChild<QLineEdit *>("line_0")->text(), QString("Anna"));
}

void tst_browseForm::deleteAll()
{
    start();
    townsAndPeople(w.get());
    exec("INSERT INTO t2 (f0, f1) VALUES (1, 'Anna'), (2, 'Boris'), (3, 'Anton'), (4, 'Dan')");
    formSdi *form = visit(2);
    // Anna, Anton and Dan match "an".
    QTest::keyClicks(static_cast<QLineEdit *>(form->filterArea->control(1)), "an");
    QCOMPARE(form->list->rows()->rowCount(), 3);
    rec->sent.clear();
    // The second question answered No: nothing sent.
    TestEnv::answerNext(0);
    // The first answer is Yes and the second No, so both questions are asked but nothing is sent.
    TestEnv::answerNext(1);
    menuAction(form, "Delete all")->trigger();
    QCOMPARE(TestEnv::boxes().size(), 2);
    QCOMPARE(TestEnv::boxes().at(0).title, QString("Records deletion"));
    QCOMPARE(TestEnv::boxes().at(0).text, QString("Delete visible records?"));
    QCOMPARE(TestEnv::boxes().at(1).title, QString("Records deletion"));
    QCOMPARE(TestEnv::boxes().at(1).text, QString("All object records matching filter will be deleted. Continue?"));
    QCOMPARE(TestEnv::boxes().at(1).defaultButton, 1);
    QVERIFY(rec->sent.isEmpty());
    TestEnv::answerNext(0);
    TestEnv::answerNext(0);
    menuAction(form, "Delete all")->trigger();
    // All visible ids go in one request, separated by commas.
    QCOMPARE(rec->sent.value(0), (QPair<int, QString>{rcDelete, "2|;1, 3, 4"}));
    QCOMPARE(form->list->rows()->rowCount(), 0);
    QCOMPARE(form->selectId, -1);
    // None are shown now, and only Boris is left of the object's records.
    QCOMPARE(form->list->findChild<QLabel *>("labelRecCount")->text(), QString("0 of 1"));
    // Nothing left to show: the detail is empty and its actions are off.
    QCOMPARE(form->detail->recordId, -1);
    QVERIFY(form->detail->findChild<QLineEdit *>("line_0")->text().isEmpty());
    QVERIFY(!form->detail->findChild<QToolButton *>("btn_Edit")->isEnabled());
    QSqlQuery q(*w->database());
    QVERIFY(q.exec("SELECT f1 FROM t2") && q.next());
    QCOMPARE(q.value(0).toString(), QString("Boris"));
    // The first question answered No: the second is never asked.
    TestEnv::clearBoxes();
    // With No to the first question, the second is never shown.
    TestEnv::answerNext(1);
    menuAction(form, "Delete all")->trigger();
    QCOMPARE(TestEnv::boxes().size(), 1);
}

void tst_browseForm::failedDeletionTellsUser()
{
    start();
    townsAndPeople(w.get());
    exec("INSERT INTO t2 (f0, f1) VALUES (1, 'Anna'), (2, 'Boris')");
    // The trigger aborts every deletion from t2.
    exec("CREATE TRIGGER keep BEFORE DELETE ON t2 BEGIN SELECT RAISE(ABORT, 'kept'); END");
    formSdi *form = visit(2);
    form->list->table()->selectRow(1);
    rec->sent.clear();
    TestEnv::answerNext(0);
    menuAction(form, "Delete")->trigger();
    // After a failed deletion the list is not reloaded.
    QCOMPARE(rec->sent, (QList<QPair<int, QString>>{{rcDelete, "2|;2"}})); // no reload
    QCOMPARE(TestEnv::boxes().size(), 2);
    // Box 0 is the question and box 1 the error.
    QCOMPARE(TestEnv::boxes().at(1).kind, MessageSeam::Critical);
    QCOMPARE(TestEnv::boxes().at(1).text, QString("The records could not be deleted."));
    QCOMPARE(form->list->rows()->rowCount(), 2);
    // The selection and the detail stay on Boris.
    QCOMPARE(form->selectId, 2);
    QCOMPARE(form->detail->findChild<QLineEdit *>("line_0")->text(), QString("Boris"));
}

// The visible records go in one transaction: one that cannot be deleted
// keeps all of them, those before it in id order too.
void tst_browseForm::failedDeletionKeepsAll()
{
    start();
    townsAndPeople(w.get());
    exec("INSERT INTO t2 (f0, f1) VALUES (1, 'Anna'), (2, 'Boris'), (3, 'Anton'), (4, 'Dan')");
    // Only record 3 is blocked, yet records 1 and 2, which come before it, must stay too.
    exec("CREATE TRIGGER keep BEFORE DELETE ON t2 WHEN old.f0 = 3 BEGIN SELECT RAISE(ABORT, 'kept'); END");
    formSdi *form = visit(2);
    TestEnv::answerNext(0);
    TestEnv::answerNext(0);
    menuAction(form, "Delete all")->trigger();
    // Two questions and then the error.
    QCOMPARE(TestEnv::boxes().size(), 3);
    QCOMPARE(TestEnv::boxes().at(2).text, QString("The records could not be deleted."));
    QSqlQuery q(*w->database());
    QVERIFY(q.exec("SELECT COUNT(*) FROM t2") && q.next());
    // The count of 4 shows that the whole batch was undone.
    QCOMPARE(q.value(0).toInt(), 4);
    QCOMPARE(form->list->rows()->rowCount(), 4);
}

void tst_browseForm::picture()
{
    start();
    omObject towns = makeObject(1, "Town");
    addField(towns, ftString, "Name");
    w->structurePage()->saveObj(towns);
    omObject o = makeObject(2, "Customer");
    static_cast<omStringField *>(addField(o, ftString, "Name"))->inFilter = true;
    static_cast<omNumberField *>(addField(o, ftNumber, "Balance"))->decimals = 2;
    auto *date = static_cast<omDateField *>(addField(o, ftDate, "Since"));
    date->inFilter = true;
    date->filterInitial = 0;
    auto *kind = static_cast<omRadioField *>(addField(o, ftSwitch, "Kind"));
    kind->variants = QStringList{"private", "company"};
    kind->inFilter = true;
    auto *town = static_cast<omObjLinkField *>(addField(o, ftObject, "Town"));
    town->sourceObjectId = 1;
    town->inFilter = true;
    w->structurePage()->saveObj(o);
    exec("INSERT INTO t1 (f1) VALUES ('Lviv'), ('Kyiv'), ('Odesa')");
    QSqlQuery q(*w->database());
    // The 300 inserts run in one transaction.
    q.exec("BEGIN");
    q.prepare("INSERT INTO t2 (f1, f2, f3, f4, f5) VALUES (?, ?, ?, ?, ?)");
    for (int i = 0; i < 300; ++i) {
        q.addBindValue(QStringLiteral("Customer %1").arg(i, 3, 10, QLatin1Char('0')));
        q.addBindValue(i * 17.25);
        // Successive Julian days give successive dates; switch values alternate between 0 and 1;
        // towns cycle through 1 to 3.
        q.addBindValue(2456000 + i);
        q.addBindValue(i % 2);
        q.addBindValue(1 + i % 3);
        QVERIFY(q.exec());
    }
    q.exec("COMMIT");
    formSdi *form = visit(2);
    QCOMPARE(form->list->rows()->rowCount(), 300);
    // Pending paint events are run before the window is grabbed.
    QApplication::processEvents();
    const QImage image = w->grab().toImage();
    QVERIFY(!image.isNull());
    const QString out = qEnvironmentVariable("VESK_PICTURES");
    // The picture is saved only when VESK_PICTURES names a folder.
    if (!out.isEmpty())
        image.save(out + "/browseForm.png");
}

VESK_TEST_MAIN(tst_browseForm)
#include "tst_browseForm.moc"

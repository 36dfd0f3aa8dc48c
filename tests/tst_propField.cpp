/*
 * Qt Test suite that drives the field property editor through its child widgets, found by object
 * name, and checks that the edited field and the widgets agree. Before each test, init builds four
 * link-source objects (two share the name "Clients") and the edited object "Order" with tabs 0 and
 * 2, then creates and shows the editor on them; cleanup deletes the editor before the objects it
 * points at. Each test adds fields to the object with add, selects one with showField, then types
 * keys, clicks buttons or sets values. It checks the field's members, the NameEdited signal, and
 * the style sheet and tooltip used to mark a refused or empty entry.
 */
#include "TestEnv.h"
#include "ctorFixture.h"

#include "Types.h"
#include "cmn.h"
#include "constructor/propField.h"
#include "omDateField.h"
#include "omLabelField.h"
#include "omNumberField.h"
#include "omObjLinkField.h"
#include "omRadioField.h"
#include "omStringField.h"

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QStackedWidget>

// The field property editor: its frame and the page of each kind.
class tst_propField : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void captions();
    void pageOfEachKind_data();
    void pageOfEachKind();
    void nameStyleWhenShown();
    void renameWhileTyping();
    void bracketsRefused();
    void clearingTheName();
    void uniqueName_data();
    void uniqueName();
    void tabCombos();
    void inListPairs_data();
    void inListPairs();
    void longTextAndHyperlinkExclusive();
    void decimalsAndAutogenerate();
    void decimalsRoundTheInitialValue();
    void dateFilterChoices();
    void dateOffsetClamped();
    void switchVariants();
    void switchVariantRefusesSeparator();
    void linkSourceNamesField();
    void linkSourceEdges();

private:
    // Appends a field made by createField with the next id (nextFieldId is post-incremented), kept
    // by the object through omFieldPtr; the returned raw pointer stays valid until the object is
    // replaced in the next init.
    omField *add(int type, const QString &name, int tab = 0);
    // Looks a widget up by its object name; findChild gives null when no child of that type and
    // name exists, so a misspelt name makes the test crash rather than fail.
    template<class T> T *w(const char *name) { return editor->findChild<T *>(QLatin1String(name)); }
    // keyClicks sends one key per character, so the editor's handlers run after every character;
    // the tests rely on this to count signals and to see intermediate names refused.
    void type(const char *edit, const QString &text, bool replace = true);
    // Page 0 is the empty page, shown for an unknown kind or by showEmptyPage.
    int page() { return w<QStackedWidget>("stackedWidget")->currentIndex(); }

    // Supplies the translator passed to the editor by address, so it must outlive the editor.
    CtorTestHost host;
    // Owned by the test and freed in cleanup; the editor only gets a pointer to the list.
    QList<omObject *> objects;
    // A value member that init reassigns, so fields and tabs added by one test do not carry over
    // to the next.
    omObject object;
    propField *editor = nullptr;
};

void tst_propField::init()
{
    // Ids 1 and 4 share the name "Clients", and id 3 matches the edited object's id;
    // linkSourceNamesField relies on both.
    objects << new omObject(2, "Customers") << new omObject(1, "Clients") << new omObject(3, "Order")
            << new omObject(4, "Clients");
    object = omObject(3, "Order", 1);
    // Tab 1 is left out, so the tab combos hold two entries until tabCombos adds a third.
    object.detailTabs.insert(0, "Detail");
    object.detailTabs.insert(2, "Dates");
    editor = new propField(nullptr, &host.trl, &objects, &object);
    editor->setObject(&object);
    editor->show();
    // Key and mouse events from QTest need the window exposed to reach the widgets.
    QVERIFY(QTest::qWaitForWindowExposed(editor));
}

void tst_propField::cleanup()
{
    // The editor holds pointers into objects and object, so it goes first.
    delete editor;
    qDeleteAll(objects);
    objects.clear();
}

omField *tst_propField::add(int type, const QString &name, int tab)
{
    object.fields << omFieldPtr(createField(type, object.nextFieldId++, name, false, tab));
    return object.fields.last().get();
}

void tst_propField::type(const char *edit, const QString &text, bool replace)
{
    QLineEdit *e = w<QLineEdit>(edit);
    if (replace)
        e->selectAll();
    QTest::keyClicks(e, text);
}

void tst_propField::captions()
{
    QCOMPARE(w<QLabel>("labelNumberName")->text(), QString("Name"));
    QCOMPARE(w<QLabel>("labelObj_Tab")->text(), QString("On tab"));
    QCOMPARE(w<QLabel>("labelDateOffsetComment")->text(), QString("days. (+/-365)"));
    QCOMPARE(w<QRadioButton>("rbStringInListYes")->text(), QString("yes"));
    QCOMPARE(w<QRadioButton>("rbStringInListNo")->text(), QString("no"));
    QCOMPARE(w<QRadioButton>("rbNumAutogenYes")->text(), QString("yes"));
    // Autogenerate starts on No before any field is shown.
    QVERIFY(w<QRadioButton>("rbNumAutogenNo")->isChecked());
}

void tst_propField::pageOfEachKind_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("page");
    QTest::addColumn<QString>("nameEdit");
    QTest::newRow("string") << int(ftString) << 1 << "editStringName";
    QTest::newRow("number") << int(ftNumber) << 2 << "editNumberName";
    QTest::newRow("date") << int(ftDate) << 3 << "editDateName";
    QTest::newRow("switch") << int(ftSwitch) << 4 << "editRadioName";
    QTest::newRow("object") << int(ftObject) << 5 << "editObjLinkName";
    QTest::newRow("label") << int(ftLabel) << 6 << "editLabelName";
    QTest::newRow("unknown") << 99 << 0 << "";
}

void tst_propField::pageOfEachKind()
{
    QFETCH(int, kind);
    QFETCH(int, page);
    QFETCH(QString, nameEdit);
    // createField is given a valid kind; only afterwards is the type set to 99, so showField must
    // fall back to the empty page.
    omField *field = add(kind == 99 ? int(ftLabel) : kind, "Shown", 2);
    if (kind == 99)
        field->type = 99;
    editor->showField(field);
    QCOMPARE(editor->current(), field);
    QCOMPARE(this->page(), page);
    if (!nameEdit.isEmpty()) {
        QCOMPARE(w<QLineEdit>(qPrintable(nameEdit))->text(), QString("Shown"));
        // Markup characters cannot be typed into a name.
        type(qPrintable(nameEdit), "A|<>\"&B");
        QCOMPARE(field->name, QString("AB"));
    }
    // Switching to the empty page does not clear the current field.
    editor->showEmptyPage();
    QCOMPARE(this->page(), 0);
    QCOMPARE(editor->current(), field);
}

void tst_propField::nameStyleWhenShown()
{
    omField *empty = add(ftString, "");
    add(ftString, "Twin");
    omField *twin = add(ftString, "Twin");
    editor->showField(empty);
    // An empty name is marked as soon as it is shown.
    QVERIFY(!w<QLineEdit>("editStringName")->styleSheet().isEmpty());
    editor->showField(twin);
    // A name shared with another field is not marked on show; only an edit checks for taken names.
    QVERIFY(w<QLineEdit>("editStringName")->styleSheet().isEmpty());
}

void tst_propField::renameWhileTyping()
{
    omField *price = add(ftNumber, "Price");
    add(ftString, "Total");
    editor->showField(price);
    QSignalSpy spy(editor, &propField::NameEdited);
    QLineEdit *edit = w<QLineEdit>("editNumberName");
    // "Price " is not reported, and the next signal still gives "Price" as the old name.
    type("editNumberName", " ", false);
    QCOMPARE(spy.count(), 0);
    type("editNumberName", "2", false);
    QCOMPARE(spy.count(), 1);
    // Arguments are the field id, the old name and the new name.
    QCOMPARE(spy.first(), (QList<QVariant>{price->id, "Price", "Price 2"}));
    QCOMPARE(price->name, QString("Price 2"));

    spy.clear();
    // T, To, Tot and Tota are accepted; "Total" is taken by the other field, so it is refused and
    // the name stays "Tota".
    type("editNumberName", "Total");
    QStringList got;
    for (const auto &args : spy)
        got << args.at(2).toString();
    QCOMPARE(got, (QStringList{"T", "To", "Tot", "Tota"}));
    QVERIFY(!edit->styleSheet().isEmpty());
    QCOMPARE(price->name, QString("Tota"));
    type("editNumberName", "s", false);
    QVERIFY(edit->styleSheet().isEmpty());
    QCOMPARE(price->name, QString("Totals"));
    // The check for a taken name is case-sensitive, so "total" is accepted beside "Total".
    type("editNumberName", "total");
    QCOMPARE(price->name, QString("total"));
}

// Brackets in a new field name are refused like a taken name; a stored
// name that holds them stays.
void tst_propField::bracketsRefused()
{
    omField *sum = add(ftNumber, "Sum");
    omField *old = add(ftString, "Old [x]");
    editor->showField(sum);
    QLineEdit *edit = w<QLineEdit>("editNumberName");
    // Each character after "Sum" is refused because "[" is already in the text; the name stays
    // "Sum" and the edit is marked with the bracket tooltip.
    type("editNumberName", " [EUR]", false);
    QCOMPARE(sum->name, QString("Sum"));
    QVERIFY(!edit->styleSheet().isEmpty());
    QCOMPARE(edit->toolTip(), QString("A name cannot contain \"[\" or \"]\"."));
    // Parentheses are allowed; the accepted name clears both the mark and the tooltip.
    type("editNumberName", "Sum (EUR)");
    QCOMPARE(sum->name, QString("Sum (EUR)"));
    QVERIFY(edit->styleSheet().isEmpty());
    QVERIFY(edit->toolTip().isEmpty());

    editor->showField(old);
    QLineEdit *oldEdit = w<QLineEdit>("editStringName");
    QVERIFY(oldEdit->styleSheet().isEmpty());
    // "Old [x]y" is refused like any new name with brackets, although "Old [x]" itself was shown
    // unmarked.
    type("editStringName", "y", false);
    QCOMPARE(old->name, QString("Old [x]"));
    QVERIFY(!oldEdit->styleSheet().isEmpty());
}

void tst_propField::clearingTheName()
{
    omField *price = add(ftString, "Price");
    editor->showField(price);
    QSignalSpy spy(editor, &propField::NameEdited);
    QLineEdit *edit = w<QLineEdit>("editStringName");
    edit->selectAll();
    // Unlike a taken or bracketed name, an empty name is stored, but the edit is marked.
    QTest::keyClick(edit, Qt::Key_Delete);
    QCOMPARE(price->name, QString());
    QVERIFY(!edit->styleSheet().isEmpty());
    // An empty new name is still reported through NameEdited.
    QCOMPARE(spy.last(), (QList<QVariant>{price->id, "Price", ""}));
    type("editStringName", "Price");
    QCOMPARE(price->name, QString("Price"));
    QVERIFY(edit->styleSheet().isEmpty());
}

void tst_propField::uniqueName_data()
{
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QString>("result");
    QTest::newRow("no fields") << QStringList{} << "Number";
    // Suffixes start at 1 and count up past taken ones: Number and Number 1 are taken, so Number 2
    // is returned.
    QTest::newRow("taken twice") << QStringList{"Number", "Number 1"} << "Number 2";
    // The bare name is returned whenever it is free, even if a numbered one exists.
    QTest::newRow("only the numbered one") << QStringList{"Number 1"} << "Number";
    // Names compare case-sensitively, so "number" does not take "Number".
    QTest::newRow("case counts") << QStringList{"number"} << "Number";
}

void tst_propField::uniqueName()
{
    QFETCH(QStringList, names);
    QFETCH(QString, result);
    for (const QString &n : names)
        add(ftNumber, n);
    QCOMPARE(editor->uniqueName("Number"), result);
}

void tst_propField::tabCombos()
{
    omField *date = add(ftDate, "Date", 2);
    editor->showField(date);
    QComboBox *shown = w<QComboBox>("boxDate_Tab");
    QCOMPARE(shown->currentData().toInt(), 2);
    object.detailTabs.insert(3, "Notes");
    // All six combos are refilled, one per page; entries follow tab order 0, 2, 3, so Notes lands
    // at index 2.
    editor->fillTabCombos();
    for (const char *name : {"boxString_Tab", "boxNumber_Tab", "boxDate_Tab", "boxRadio_Tab", "boxObj_Tab",
                             "boxLabel_Tab"}) {
        QComboBox *box = w<QComboBox>(name);
        QCOMPARE(box->count(), 3);
        QCOMPARE(box->itemText(2), QString("Notes"));
        QCOMPARE(box->itemData(2).toInt(), 3);
    }
    // The field keeps its tab, and its page goes on showing it.
    QCOMPARE(date->tab, 2);
    // After refilling, the shown combo is set back to the field's tab 2.
    QCOMPARE(shown->currentData().toInt(), 2);
    // Index 2 holds tab 3 (Notes), and choosing it writes 3 to the field.
    shown->setCurrentIndex(2);
    QCOMPARE(date->tab, 3);
}

void tst_propField::inListPairs_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("yes");
    QTest::addColumn<QString>("no");
    QTest::newRow("string") << int(ftString) << "rbStringInListYes" << "rbStringInListNo";
    QTest::newRow("number") << int(ftNumber) << "rbNumInListYes" << "rbNumInListNo";
    QTest::newRow("date") << int(ftDate) << "rbDateInListYes" << "rbDateInListNo";
    QTest::newRow("switch") << int(ftSwitch) << "rbRadioInListYes" << "rbRadioInListNo";
    QTest::newRow("object") << int(ftObject) << "rbObjInListYes" << "rbObjInListNo";
}

void tst_propField::inListPairs()
{
    QFETCH(int, kind);
    QFETCH(QString, yes);
    QFETCH(QString, no);
    omField *field = add(kind, "F");
    editor->showField(field);
    // A new field is shown as not in the list.
    QVERIFY(w<QRadioButton>(qPrintable(no))->isChecked());
    QTest::mouseClick(w<QRadioButton>(qPrintable(yes)), Qt::LeftButton);
    QVERIFY(field->inList);
    QTest::mouseClick(w<QRadioButton>(qPrintable(no)), Qt::LeftButton);
    QVERIFY(!field->inList);
    field->inList = true;
    editor->showField(field);
    // showField reads inList back into the pair.
    QVERIFY(w<QRadioButton>(qPrintable(yes))->isChecked());
}

void tst_propField::longTextAndHyperlinkExclusive()
{
    auto *f = static_cast<omStringField *>(add(ftString, "Site"));
    f->hyperlink = true;
    editor->showField(f);
    QVERIFY(w<QRadioButton>("rbStringLinkYes")->isChecked());
    // Yes in one pair clears the other flag and sets the other pair to No.
    QTest::mouseClick(w<QRadioButton>("rbStringTextYes"), Qt::LeftButton);
    QVERIFY(f->longText);
    QVERIFY(!f->hyperlink);
    QVERIFY(w<QRadioButton>("rbStringLinkNo")->isChecked());
    QTest::mouseClick(w<QRadioButton>("rbStringLinkYes"), Qt::LeftButton);
    QVERIFY(f->hyperlink);
    QVERIFY(!f->longText);
    QVERIFY(w<QRadioButton>("rbStringTextNo")->isChecked());
    // No in one pair leaves the other alone.
    QTest::mouseClick(w<QRadioButton>("rbStringTextNo"), Qt::LeftButton);
    QVERIFY(f->hyperlink);
    QVERIFY(w<QRadioButton>("rbStringLinkYes")->isChecked());
    // The other rows of the page.
    type("editStringDefault", "n/a");
    QCOMPARE(f->defaultValue, QString("n/a"));
    QTest::mouseClick(w<QRadioButton>("rbStringInFilterYes"), Qt::LeftButton);
    QVERIFY(f->inFilter);
}

void tst_propField::decimalsAndAutogenerate()
{
    auto *f = static_cast<omNumberField *>(add(ftNumber, "No"));
    f->autogenerate = true;
    editor->showField(f);
    QFrame *frame = w<QFrame>("frameNumber_Autogen");
    QVERIFY(frame->isEnabled());
    QVERIFY(w<QRadioButton>("rbNumAutogenYes")->isChecked());
    // Any nonzero number of decimals disables the autogenerate frame, clears autogenerate and
    // checks No.
    w<QSpinBox>("boxNumberDecimals")->setValue(2);
    QCOMPARE(f->decimals, 2);
    QVERIFY(!frame->isEnabled());
    QVERIFY(!f->autogenerate);
    QVERIFY(w<QRadioButton>("rbNumAutogenNo")->isChecked());
    // Going back to 0 decimals enables the frame again but does not turn autogenerate back on.
    w<QSpinBox>("boxNumberDecimals")->setValue(0);
    QVERIFY(frame->isEnabled());
    QVERIFY(!f->autogenerate);
    QTest::mouseClick(w<QRadioButton>("rbNumAutogenYes"), Qt::LeftButton);
    QVERIFY(f->autogenerate);
    // Showing a field with decimals disables the pair.
    auto *g = static_cast<omNumberField *>(add(ftNumber, "Price"));
    g->decimals = 3;
    editor->showField(g);
    QVERIFY(!frame->isEnabled());
    QCOMPARE(g->decimals, 3);
}

void tst_propField::decimalsRoundTheInitialValue()
{
    auto *f = static_cast<omNumberField *>(add(ftNumber, "Pi"));
    f->decimals = 4;
    f->defaultValue = 3.1416;
    editor->showField(f);
    QDoubleSpinBox *value = w<QDoubleSpinBox>("editNumberDefault");
    QCOMPARE(value->text(), QString("3.1416"));
    // Lowering decimals rounds the stored default: 3.1416 at 2 places becomes 3.14.
    w<QSpinBox>("boxNumberDecimals")->setValue(2);
    QCOMPARE(value->text(), QString("3.14"));
    QCOMPARE(f->defaultValue, 3.14);
    // Raising decimals again cannot bring back the lost digits: 3.14 is shown as 3.1400 and stays
    // 3.14.
    w<QSpinBox>("boxNumberDecimals")->setValue(4);
    QCOMPARE(value->text(), QString("3.1400"));
    QCOMPARE(f->defaultValue, 3.14);

    auto *g = static_cast<omNumberField *>(add(ftNumber, "Rate"));
    g->decimals = 2;
    g->defaultValue = 0.126;
    // Showing a field only rounds the display: 0.126 at 2 places is shown as 0.13 but stored
    // unchanged.
    editor->showField(g);
    QCOMPARE(value->text(), QString("0.13"));
    QCOMPARE(g->defaultValue, 0.126);
}

void tst_propField::dateFilterChoices()
{
    QComboBox *box = w<QComboBox>("boxDateFilterInitial");
    QCOMPARE(box->count(), 3);
    QCOMPARE(box->itemText(0), QString("today"));
    QCOMPARE(box->itemText(1), QString("beginning of month"));
    QCOMPARE(box->itemText(2), QString("end of month"));
    auto *f = static_cast<omDateField *>(add(ftDate, "Due"));
    // filterInitial counts from 1 while the combo counts from 0: a stored 3 selects index 2, and
    // index 1 stores 2.
    f->filterInitial = 3;
    editor->showField(f);
    QCOMPARE(box->currentIndex(), 2);
    box->setCurrentIndex(1);
    QCOMPARE(f->filterInitial, 2);
    QTest::mouseClick(w<QRadioButton>("rbDateInFilterYes"), Qt::LeftButton);
    QVERIFY(f->inFilter);
    // A stored choice outside the three leaves the box as it was.
    auto *g = static_cast<omDateField *>(add(ftDate, "Paid"));
    g->filterInitial = 7;
    // A stored 7 matches no entry, so the box keeps index 1 from the previous field and the field
    // keeps 7 until a choice is made.
    editor->showField(g);
    QCOMPARE(box->currentIndex(), 1);
    QCOMPARE(g->filterInitial, 7);
    box->setCurrentIndex(0);
    QCOMPARE(g->filterInitial, 1);
}

void tst_propField::dateOffsetClamped()
{
    auto *f = static_cast<omDateField *>(add(ftDate, "Due"));
    f->filterOffset = 400;
    // 400 is outside the ±365 range, so the spin box shows 365 and that value is written back to
    // the field.
    editor->showField(f);
    QCOMPARE(w<QSpinBox>("spinDateFilterOffset")->value(), 365);
    QCOMPARE(f->filterOffset, 365);
    // Negative offsets within the range are stored as given.
    w<QSpinBox>("spinDateFilterOffset")->setValue(-7);
    QCOMPARE(f->filterOffset, -7);
}

void tst_propField::switchVariants()
{
    auto *f = static_cast<omRadioField *>(add(ftSwitch, "State"));
    editor->showField(f);
    type("editRadioValue1", "A");
    // Empty slots are skipped and values trimmed, so typing in slots 1 and 3 gives {"A", "C"}.
    type("editRadioValue3", " C ");
    QCOMPARE(f->variants, (QStringList{"A", "C"}));
    // Showing again packs the variants into the first slots, leaving slot 3 empty.
    editor->showField(f);
    QCOMPARE(w<QLineEdit>("editRadioValue1")->text(), QString("A"));
    QCOMPARE(w<QLineEdit>("editRadioValue2")->text(), QString("C"));
    QCOMPARE(w<QLineEdit>("editRadioValue3")->text(), QString());

    // Only three slots exist, so five variants show as the first three.
    f->variants = QStringList{"1", "2", "3", "4", "5"};
    editor->showField(f);
    QCOMPARE(w<QLineEdit>("editRadioValue3")->text(), QString("3"));
    // An empty string sends no keys, so this call changes nothing.
    type("editRadioValue2", "", false);
    // Any edit rebuilds the list from the three slots, so "4" and "5" are dropped and slot 2
    // becomes "2x".
    type("editRadioValue2", "x", false);
    QCOMPARE(f->variants, (QStringList{"1", "2x", "3"}));

    // The filter default is stored as the typed text.
    type("editRadioFilterDefault", "2x");
    QCOMPARE(f->filterInitial, QString("2x"));
    QTest::mouseClick(w<QRadioButton>("rbRadioInFilterYes"), Qt::LeftButton);
    QVERIFY(f->inFilter);
}

// Variants are stored joined by ";": a variant holding one is refused.
void tst_propField::switchVariantRefusesSeparator()
{
    auto *f = static_cast<omRadioField *>(add(ftSwitch, "State"));
    editor->showField(f);
    type("editRadioValue1", "A");
    // "B" is stored; "B;" and "B;C" are refused and marked, so the variants stay {"A", "B"}.
    type("editRadioValue2", "B;C");
    QLineEdit *second = w<QLineEdit>("editRadioValue2");
    QVERIFY(!second->styleSheet().isEmpty());
    QCOMPARE(f->variants, (QStringList{"A", "B"}));
    QTest::keyClick(second, Qt::Key_Backspace);
    // Back at "B" the mark clears, and the stored list is unchanged.
    QTest::keyClick(second, Qt::Key_Backspace);
    QVERIFY(second->styleSheet().isEmpty());
    QCOMPARE(f->variants, (QStringList{"A", "B"}));
    QTest::keyClicks(second, "C");
    QCOMPARE(f->variants, (QStringList{"A", "BC"}));
}

void tst_propField::linkSourceNamesField()
{
    QComboBox *box = w<QComboBox>("boxObjList");
    // Sorted by name, one entry per name, the own object left out.
    QStringList entries;
    for (int i = 0; i < box->count(); ++i)
        entries << box->itemText(i) + "=" + box->itemData(i).toString();
    // The test expects the entry for id 4 to stand for "Clients", not id 1; the first entry has an
    // empty name and the value -1.
    QCOMPARE(entries, (QStringList{"=-1", "Clients=4", "Customers=2"}));

    auto *f = static_cast<omObjLinkField *>(add(ftObject, "Object"));
    editor->showField(f);
    QSignalSpy spy(editor, &propField::NameEdited);
    // Index 2 is Customers (id 2); the field takes that name, and its name edit and NameEdited
    // follow.
    box->setCurrentIndex(2);
    QCOMPARE(f->sourceObjectId, 2);
    QCOMPARE(f->name, QString("Customers"));
    QCOMPARE(w<QLineEdit>("editObjLinkName")->text(), QString("Customers"));
    QCOMPARE(spy.count(), 1);
    QCOMPARE(spy.first(), (QList<QVariant>{f->id, "Object", "Customers"}));

    // Named otherwise now: the name stays with a new source.
    box->setCurrentIndex(1);
    QCOMPARE(f->sourceObjectId, 4);
    QCOMPARE(f->name, QString("Customers"));

    auto *g = static_cast<omObjLinkField *>(add(ftObject, "Object"));
    editor->showField(g);
    // "Customers" is taken by the first link field, so g is named "Customers 1", as uniqueName
    // gives it.
    box->setCurrentIndex(2);
    QCOMPARE(g->name, QString("Customers 1"));
    // Choosing the empty entry stores -1 and leaves the name as it is.
    box->setCurrentIndex(0);
    QCOMPARE(g->sourceObjectId, -1);
    QCOMPARE(g->name, QString("Customers 1"));
}

void tst_propField::linkSourceEdges()
{
    QComboBox *box = w<QComboBox>("boxObjList");
    auto *self = static_cast<omObjLinkField *>(add(ftObject, "Parent"));
    // The test expects id 3 to have no entry, so the box falls back to index 0 without writing to
    // the field.
    self->sourceObjectId = 3; // the edited object itself: no entry
    self->defaultValue = "7";
    editor->showField(self);
    QCOMPARE(box->currentIndex(), 0);
    QCOMPARE(self->sourceObjectId, 3);
    QCOMPARE(w<QLineEdit>("editObjDefault")->text(), QString("7"));

    auto *none = static_cast<omObjLinkField *>(add(ftObject, "Other"));
    none->defaultValue = "5";
    // The test expects the default edit to be empty for this field, while the stored "5" stays
    // until the user types.
    editor->showField(none);
    QCOMPARE(w<QLineEdit>("editObjDefault")->text(), QString());
    QCOMPARE(none->defaultValue, QString("5"));
    type("editObjDefault", "6");
    QCOMPARE(none->defaultValue, QString("6"));
    type("editObjFilterDefault", "x");
    QCOMPARE(none->filterInitial, QString("x"));
    QTest::mouseClick(w<QRadioButton>("rbObjInFilterYes"), Qt::LeftButton);
    QVERIFY(none->inFilter);
}

VESK_TEST_MAIN(tst_propField)
#include "tst_propField.moc"

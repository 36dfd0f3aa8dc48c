/*
 * Exercises the constants page (sdiConstants) and its edit dialog (modalConst) through TestHost, a
 * widget that also serves as the engine host. Each test builds a Fixture whose page edits the
 * host's constants hash, then drives buttons, double clicks or editConst directly. The modal
 * dialog is answered from a zero-delay timer that is queued before the click that opens it. Every
 * ConstChanged is recorded together with a copy of the hash, so tests can check that storing
 * happened before the signal. Later tests cover dialog geometry kept in an INI settings file and
 * persistence through StructureDocument over SQLite.
 */
#include "EngineHost.h"
#include "StructureDocument.h"
#include "TestEnv.h"
#include "Translator.h"
#include "constructor/modalConst.h"
#include "constructor/sdiConstants.h"

#include <QApplication>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QSqlDatabase>
#include <QTabWidget>
#include <QTableWidget>
#include <QTimer>
#include <QToolButton>
#include <functional>

namespace {

// Stylesheet the tests expect on the dialog's name field when the typed name belongs to another
// constant; it is compared as an exact string, so any change to the sheet text must be made here
// too.
const QString takenStyle = QStringLiteral("QLineEdit, QComboBox { background: rgb(255, 170, 170);}");

// The main window as the page sees it: a widget that is also the host.
class TestHost : public QWidget, public EngineHost
{
public:
    Translator tr;
    // The constants hash that the page edits through the pointer it is given at construction.
    QHash<QString, QString> table;
    QSqlDatabase db;  // open only for the tests that store
    // Texts passed to showMessageBox; storedAcrossRestart expects this list to stay empty.
    QStringList messages;

    // Returns null while the connection is closed, so tests other than storedAcrossRestart run
    // with no database at all.
    QSqlDatabase *database() override { return db.isOpen() ? &db : nullptr; }
    // This host knows no objects, so both lookups always yield null.
    omObject *objectById(int) override { return nullptr; }
    omObject *objectByName(const QString &) override { return nullptr; }
    QHash<QString, QString> *constants() override { return &table; }
    Translator *translator() override { return &tr; }
    // Records the text instead of opening a box, so no modal loop can block a test.
    void showMessageBox(const QString &text, QObject *, int) override { messages << text; }
    void dispatchAnswer(int, const QByteArray &) override {}
};

// A page over a host, with every ConstChanged recorded together with the
// constants table as it stood at that moment.
struct Fixture {
    TestHost host;
    sdiConstants *page;
    // Parallel to tableAtSignal: entry i is the argument of the i-th ConstChanged and
    // tableAtSignal[i] is the hash at that moment.
    QList<bool> signalArgs;
    QList<QHash<QString, QString>> tableAtSignal;

    explicit Fixture(const QHash<QString, QString> &initial = {})
    {
        // The translator is loaded before the page is built, so the header texts checked in layout
        // come out in English.
        host.tr.load(QStringLiteral("English"));
        host.table = initial;
        // Passing &host.table means every write the page makes lands in host.table, which tests
        // compare against expected hashes.
        page = new sdiConstants(&host, &host.table);
        // The page is the connection context, so the lambda is disconnected when the page is
        // destroyed.
        QObject::connect(page, &sdiConstants::ConstChanged, page, [this](bool b) {
            signalArgs.append(b);
            tableAtSignal.append(host.table);
        });
        host.resize(801, 454);
        page->resize(801, 454);
        host.show();
    }
    // Found by object name; if a widget is renamed these helpers return null and the tests crash
    // rather than fail.
    QTableWidget *table() const { return page->findChild<QTableWidget *>("tbl_Const"); }
    QToolButton *button(const char *name) const { return page->findChild<QToolButton *>(name); }
    QStringList column(int c) const
    {
        QStringList out;
        for (int r = 0; r < table()->rowCount(); ++r)
            out << (table()->item(r, c) ? table()->item(r, c)->text() : QStringLiteral("<none>"));
        return out;
    }
};

// Returns the first visible modalConst among the top-level windows, or null when none is open.
modalConst *openDialog()
{
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *d = qobject_cast<modalConst *>(w); d && d->isVisible())
            return d;
    return nullptr;
}

// Runs act on the constant dialog once its modal loop runs; a dialog act
// leaves open is cancelled, so a failed check never hangs the suite. The
// context (the page) ends a timer that found no dialog with its test.
void onDialog(QObject *context, const std::function<void(modalConst *)> &act)
{
    // A zero-delay timer fires once an event loop runs, here the dialog's own modal loop, because
    // the click that opens it does not return until it closes. That is why callers queue onDialog
    // before the click. If the context is destroyed first, the timer never fires.
    QTimer::singleShot(0, context, [act] {
        modalConst *d = openDialog();
        if (!d)
            return;
        act(d);
        // Rejecting ends the modal loop, so the click that opened the dialog returns even after a
        // refused save.
        if (d->isVisible())
            d->reject();
    });
}

QLineEdit *lineEdit(modalConst *d, const char *name)
{
    return d->findChild<QLineEdit *>(name);
}

// After a refused save the dialog stays visible; onDialog's reject then closes it.
void fillAndSave(modalConst *d, const QString &name, const QString &value)
{
    lineEdit(d, "editName")->setText(name);
    lineEdit(d, "editValue")->setText(value);
    d->findChild<QPushButton *>("ctrl_Save")->click();
}

// Press, release, then the double click itself, sent straight to the widget
// (the synthesised one depends on the timing of earlier clicks).
void doubleClick(QWidget *w, const QPoint &pos)
{
    QTest::mouseClick(w, Qt::LeftButton, {}, pos);
    // Global position is mapped from the widget, so the event matches the press and release just
    // sent.
    QMouseEvent dbl(QEvent::MouseButtonDblClick, pos, w->mapToGlobal(pos), Qt::LeftButton, Qt::LeftButton, {});
    QApplication::sendEvent(w, &dbl);
}

// Maps each name to "v_" plus the name, e.g. {"A", "B"} gives A→v_A, B→v_B; a repeated name
// collapses into one key.
QHash<QString, QString> hashOf(const QStringList &names)
{
    QHash<QString, QString> h;
    for (const QString &n : names)
        h.insert(n, QStringLiteral("v_") + n);
    return h;
}

}

// QTest runs the private slots as test functions in declaration order, and calls init before each
// of them.
class tst_constants : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Clears the recorded message boxes so that each test's box count starts at zero.
    void init() { TestEnv::clearBoxes(); }
    void nameOrder_data();
    void nameOrder();
    void rowCounts_data();
    void rowCounts();
    void layout();
    void create_data();
    void create();
    void cancelStoresNothing();
    void edit_data();
    void edit();
    void renameOntoOtherRefused();
    void editOfVanishedNameIgnored();
    void remove_data();
    void remove();
    void translated();
    void dialogShape();
    void dialogSizeRemembered();
    void dialogFirstOpensAtDesignedSize();
    void storedAcrossRestart();
    void pictures();
};

void tst_constants::nameOrder_data()
{
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QStringList>("expected");
    // Plain code-unit order: "A" (0x41) < "B" (0x42) < "a" (0x61) < "b" (0x62).
    QTest::newRow("case") << QStringList{"b", "B", "a", "A"} << QStringList{"A", "B", "a", "b"};
    // Compared character by character, so "10" comes before "9" because '1' (0x31) < '9' (0x39),
    // and digits come before letters.
    QTest::newRow("digits first") << QStringList{"x", "Z", "10", "9"} << QStringList{"10", "9", "Z", "x"};
    // é (U+00E9) and Я (U+042F) both lie above z (U+007A), so they sort after it even though a
    // locale would place é next to e.
    QTest::newRow("code units, not locale") << QStringList{"é", "z", "Я", "e"} << QStringList{"e", "z", "é", "Я"};
    // The empty name sorts first, and a leading space (0x20) sorts before 'a'.
    QTest::newRow("leading blank, empty") << QStringList{"a", " a", ""} << QStringList{"", " a", "a"};
}

void tst_constants::nameOrder()
{
    QFETCH(QStringList, names);
    QFETCH(QStringList, expected);
    Fixture f(hashOf(names));
    QCOMPARE(f.column(0), expected);
    // Each value must still sit beside its own name after the rows are sorted.
    for (int r = 0; r < expected.size(); ++r)
        QCOMPARE(f.table()->item(r, 1)->text(), QStringLiteral("v_") + expected.at(r));
}

void tst_constants::rowCounts_data()
{
    QTest::addColumn<int>("count");
    QTest::newRow("none") << 0;
    QTest::newRow("one") << 1;
    QTest::newRow("150") << 150;
    QTest::newRow("250") << 250;
}

void tst_constants::rowCounts()
{
    QFETCH(int, count);
    QStringList names;
    // Zero-padded to three digits (c000 … c249), so the list is already in code-unit order and
    // serves as the expected column.
    for (int i = 0; i < count; ++i)
        names << QStringLiteral("c%1").arg(i, 3, 10, QLatin1Char('0'));
    Fixture f(hashOf(names));
    QCOMPARE(f.table()->rowCount(), count);
    QCOMPARE(f.column(0), names);
    QVERIFY(!f.column(1).contains("<none>"));
    QCOMPARE(f.button("btn_Edit")->isEnabled(), count > 0);
    QCOMPARE(f.button("btn_Del")->isEnabled(), count > 0);
    // After a fill, the first row is expected to be current when there are rows, and -1 when the
    // table is empty.
    QCOMPARE(f.table()->currentRow(), count > 0 ? 0 : -1);
    // Filling the table from the hash must not raise ConstChanged.
    QCOMPARE(f.signalArgs.size(), 0);
}

void tst_constants::layout()
{
    Fixture f;
    QTableWidget *t = f.table();
    QCOMPARE(f.page->objectName(), QStringLiteral("sdiConstants"));
    QCOMPARE(t->columnCount(), 2);
    QCOMPARE(t->horizontalHeaderItem(0)->text(), QStringLiteral("Name"));
    QCOMPARE(t->horizontalHeaderItem(1)->text(), QStringLiteral("Value"));
    QVERIFY(!t->verticalHeader()->isVisible());
    QCOMPARE(t->editTriggers(), QAbstractItemView::NoEditTriggers);
    QCOMPARE(t->selectionMode(), QAbstractItemView::SingleSelection);
    QCOMPARE(t->selectionBehavior(), QAbstractItemView::SelectRows);
    QCOMPARE(t->horizontalHeader()->sectionResizeMode(0), QHeaderView::ResizeToContents);
    // Row height is expected to equal the height of the page's line edit named widget4height.
    QCOMPARE(t->verticalHeader()->defaultSectionSize(), f.page->findChild<QLineEdit *>("widget4height")->height());
    QCOMPARE(f.page->findChild<QTabWidget *>("tabWidget")->focusPolicy(), Qt::NoFocus);
    // Receivers may connect by either signature.
    QVERIFY(sdiConstants::staticMetaObject.indexOfSignal("ConstChanged(bool)") >= 0);
    QVERIFY(sdiConstants::staticMetaObject.indexOfSignal("ConstChanged()") >= 0);
    QVERIFY(modalConst::staticMetaObject.indexOfSignal("SaveConst(QString,QString,QString)") >= 0);
    QVERIFY(modalConst::staticMetaObject.indexOfSignal("SaveConst(QString,QString)") >= 0);
}

void tst_constants::create_data()
{
    QTest::addColumn<QStringList>("existing");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("storedName");
    QTest::addColumn<QString>("storedValue");
    QTest::addColumn<QStringList>("rows");
    QTest::newRow("first") << QStringList{} << "Firm" << "Acme" << "Firm" << "Acme" << QStringList{"Firm"};
    QTest::newRow("sorted in") << QStringList{"A", "c"} << "B" << "x" << "B" << "x" << QStringList{"A", "B", "c"};
    QTest::newRow("existing name replaces") << QStringList{"A", "B"} << "B" << "new" << "B" << "new"
                                            << QStringList{"A", "B"};
    // Each double quote is stored as two single quotes, so say "hi" becomes say ''hi''.
    QTest::newRow("quotes") << QStringList{} << "say \"hi\"" << "\"q\"" << "say ''hi''" << "''q''"
                            << QStringList{"say ''hi''"};
    // " a" is a key distinct from "a" and sorts before it.
    QTest::newRow("leading blank is another") << QStringList{"a"} << " a" << "sp" << " a" << "sp"
                                              << QStringList{" a", "a"};
    // An empty name is accepted, and markup and %1 in the value are stored literally.
    QTest::newRow("empty name, markup") << QStringList{"a"} << "" << "<b>&amp;</b> %1" << "" << "<b>&amp;</b> %1"
                                        << QStringList{"", "a"};
}

void tst_constants::create()
{
    QFETCH(QStringList, existing);
    QFETCH(QString, name);
    QFETCH(QString, value);
    QFETCH(QString, storedName);
    QFETCH(QString, storedValue);
    QFETCH(QStringList, rows);
    Fixture f(hashOf(existing));
    QHash<QString, QString> expected = hashOf(existing);
    expected.insert(storedName, storedValue);

    bool opened = false;
    // Captures by reference; this runs inside the modal loop opened by the click below.
    onDialog(f.page, [&](modalConst *d) {
        opened = true;
        // The create dialog is expected to open with an empty name field.
        QVERIFY(lineEdit(d, "editName")->text().isEmpty());
        fillAndSave(d, name, value);
    });
    f.button("btn_Create")->click();

    QVERIFY(opened);
    QCOMPARE(f.host.table, expected);
    QCOMPARE(f.signalArgs, QList<bool>{true});
    QCOMPARE(f.tableAtSignal.first(), expected);  // stored before the signal
    QCOMPARE(f.column(0), rows);
    const int row = rows.indexOf(storedName);
    // The stored row becomes current; for "sorted in" the rows are A, B, c, so B is row 1.
    QCOMPARE(f.table()->currentRow(), row);
    QCOMPARE(f.table()->item(row, 1)->text(), storedValue);
    QVERIFY(f.button("btn_Edit")->isEnabled());
    QVERIFY(f.button("btn_Del")->isEnabled());
}

void tst_constants::cancelStoresNothing()
{
    Fixture f(hashOf({"A"}));
    // Cancel via the button, then a plain close() on an edit of row 0; neither path may store or
    // signal.
    onDialog(f.page, [](modalConst *d) {
        lineEdit(d, "editName")->setText("B");
        d->findChild<QPushButton *>("ctrl_Cancel")->click();
    });
    f.button("btn_Create")->click();
    onDialog(f.page, [](modalConst *d) {
        lineEdit(d, "editValue")->setText("changed");
        d->close();
    });
    f.button("btn_Edit")->click();
    QCOMPARE(f.host.table, hashOf({"A"}));
    QVERIFY(f.signalArgs.isEmpty());
}

void tst_constants::edit_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<int>("row");
    QTest::addColumn<QString>("newName");
    QTest::addColumn<QString>("newValue");
    QTest::addColumn<QStringList>("rows");
    // Constants A, B, C; a rename keeps its row until the next fill.
    QTest::newRow("button, value") << "button" << 1 << "B" << "nv" << QStringList{"A", "B", "C"};
    // Renaming A to Z keeps row 0, so Z stays above B until the next fill re-sorts the table.
    QTest::newRow("double click name, rename") << "name" << 0 << "Z" << "v_A" << QStringList{"Z", "B", "C"};
    // Quotes are replaced in both the name and the value.
    QTest::newRow("double click value, quotes") << "value" << 2 << "\"C\"" << "x\"y" << QStringList{"A", "B", "''C''"};
}

void tst_constants::edit()
{
    QFETCH(QString, how);
    QFETCH(int, row);
    QFETCH(QString, newName);
    QFETCH(QString, newValue);
    QFETCH(QStringList, rows);
    Fixture f(hashOf({"A", "B", "C"}));
    // Read before editing, because a rename changes the text of this row.
    const QString oldName = f.column(0).at(row);

    QString presetName, presetValue;
    onDialog(f.page, [&](modalConst *d) {
        presetName = lineEdit(d, "editName")->text();
        presetValue = lineEdit(d, "editValue")->text();
        fillAndSave(d, newName, newValue);
    });
    // The button path makes the row current first; the other two paths double-click the centre of
    // the name cell (column 0) or value cell (column 1) in the viewport.
    if (how == "button") {
        f.table()->setCurrentCell(row, 0);
        f.button("btn_Edit")->click();
    } else {
        QTableWidget *t = f.table();
        const QRect cell = t->visualItemRect(t->item(row, how == "name" ? 0 : 1));
        doubleClick(t->viewport(), cell.center());
    }

    // The edit dialog is expected to open preset with the row's current name and value.
    QCOMPARE(presetName, oldName);
    QCOMPARE(presetValue, QStringLiteral("v_") + oldName);
    // Mirrors the stored form: each " becomes ''.
    const QString storedName = QString(newName).replace('"', "''");
    const QString storedValue = QString(newValue).replace('"', "''");
    QHash<QString, QString> expected = hashOf({"A", "B", "C"});
    // For an unchanged name (B) the remove and insert leave the same key with its new value.
    expected.remove(oldName);
    expected.insert(storedName, storedValue);
    QCOMPARE(f.host.table, expected);
    QCOMPARE(f.signalArgs, QList<bool>{true});
    QCOMPARE(f.tableAtSignal.first(), expected);
    QCOMPARE(f.column(0), rows);
    QCOMPARE(f.table()->item(row, 1)->text(), storedValue);
}

void tst_constants::renameOntoOtherRefused()
{
    Fixture f(hashOf({"A", "B"}));
    f.table()->setCurrentCell(0, 0);
    bool refused = false, marked = false, focused = false, cleared = false;
    onDialog(f.page, [&](modalConst *d) {
        QLineEdit *name = lineEdit(d, "editName");
        // Focus starts on the value field, so the focus check proves the refusal moves focus to
        // the name field.
        lineEdit(d, "editValue")->setFocus();
        fillAndSave(d, "B", "mine");
        refused = d->isVisible();
        marked = name->styleSheet() == takenStyle;
        focused = d->focusWidget() == name;
        // Typing a free name clears the mark; its own name is never taken.
        name->clear();
        // Types through key events, as a user would, rather than calling setText.
        QTest::keyClicks(name, "A");
        cleared = name->styleSheet().isEmpty();
        d->findChild<QPushButton *>("ctrl_Save")->click();
    });
    f.button("btn_Edit")->click();

    QVERIFY(refused);
    QVERIFY(marked);
    QVERIFY(focused);
    QVERIFY(cleared);
    QHash<QString, QString> expected = hashOf({"A", "B"});
    expected["A"] = "mine";
    QCOMPARE(f.host.table, expected);  // B keeps its value
    QCOMPARE(f.signalArgs, QList<bool>{true});
    QCOMPARE(f.column(1), QStringList({"mine", "v_B"}));
}

void tst_constants::editOfVanishedNameIgnored()
{
    Fixture f(hashOf({"A", "B"}));
    // The third argument names the constant to change; neither "v_A" nor "gone" is a key, so
    // nothing is stored and no signal is raised.
    f.page->editConst("X", "1", "v_A");  // a value is not a name
    f.page->editConst("X", "1", "gone");
    QCOMPARE(f.host.table, hashOf({"A", "B"}));
    QVERIFY(f.signalArgs.isEmpty());
    QCOMPARE(f.column(1), QStringList({"v_A", "v_B"}));
}

void tst_constants::remove_data()
{
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("answer");
    QTest::addColumn<QStringList>("rowsAfter");
    QTest::addColumn<int>("currentAfter");
    // Answer 1 picks the second button (No) and answer 0 picks Yes.
    QTest::newRow("no keeps it") << QStringList{"A", "B"} << 0 << 1 << QStringList{"A", "B"} << 0;
    // After deleting the middle row, the next row (C) moves up to index 1 and becomes current.
    QTest::newRow("middle, next current") << QStringList{"A", "B", "C"} << 1 << 0 << QStringList{"A", "C"} << 1;
    // After deleting the last row, the previous one (B, index 1) becomes current.
    QTest::newRow("last, previous current") << QStringList{"A", "B", "C"} << 2 << 0 << QStringList{"A", "B"} << 1;
    QTest::newRow("only one") << QStringList{"A"} << 0 << 0 << QStringList{} << -1;
}

void tst_constants::remove()
{
    QFETCH(QStringList, names);
    QFETCH(int, row);
    QFETCH(int, answer);
    QFETCH(QStringList, rowsAfter);
    QFETCH(int, currentAfter);
    Fixture f(hashOf(names));
    f.table()->setCurrentCell(row, 0);
    // Queues the answer for the next question box, so the deletion prompt returns at once.
    TestEnv::answerNext(answer);
    f.button("btn_Del")->click();

    QCOMPARE(TestEnv::boxes().size(), 1);
    const MessageSeam::Box box = TestEnv::boxes().first();
    QCOMPARE(box.kind, MessageSeam::Question);
    QCOMPARE(box.title, QStringLiteral("Constant deletion"));
    QCOMPARE(box.text, QStringLiteral("Delete this constant?"));
    QCOMPARE(box.buttons, QStringList({"&Yes", "&No"}));
    // The default button is index 1, No, so the default choice keeps the constant.
    QCOMPARE(box.defaultButton, 1);

    QCOMPARE(f.host.table, hashOf(rowsAfter));
    QCOMPARE(f.column(0), rowsAfter);
    QCOMPARE(f.signalArgs.size(), answer == 0 ? 1 : 0);
    if (answer == 0)
        QCOMPARE(f.tableAtSignal.first(), hashOf(rowsAfter));
    QCOMPARE(f.table()->currentRow(), currentAfter);
    // Rows are selected whole, so a current row means two selected items, one per column.
    QCOMPARE(f.table()->selectedItems().size(), currentAfter < 0 ? 0 : 2);
    QCOMPARE(f.button("btn_Edit")->isEnabled(), !rowsAfter.isEmpty());
    QCOMPARE(f.button("btn_Del")->isEnabled(), !rowsAfter.isEmpty());
}

void tst_constants::translated()
{
    Fixture f;
    const QStringList keys{"Name", "Value", "Create", "Edit", "Delete", "Constants", "Edit constant", "Save", "Cancel"};
    // Entries are added after the fixture's page was built, so only the new page below shows the
    // translated texts.
    for (const QString &k : keys)
        f.host.tr.table.insert(k, QStringLiteral("T:") + k);
    auto *page = new sdiConstants(&f.host, &f.host.table);
    QTableWidget *t = page->findChild<QTableWidget *>("tbl_Const");
    QCOMPARE(t->horizontalHeaderItem(0)->text(), QStringLiteral("T:Name"));
    QCOMPARE(t->horizontalHeaderItem(1)->text(), QStringLiteral("T:Value"));
    QCOMPARE(page->findChild<QToolButton *>("btn_Create")->text(), QStringLiteral("T:Create"));
    QCOMPARE(page->findChild<QToolButton *>("btn_Edit")->text(), QStringLiteral("T:Edit"));
    QCOMPARE(page->findChild<QToolButton *>("btn_Del")->text(), QStringLiteral("T:Delete"));
    QCOMPARE(page->findChild<QTabWidget *>("tabWidget")->tabText(0), QStringLiteral("T:Constants"));

    auto *d = new modalConst(page, &f.host.tr);
    QCOMPARE(d->windowTitle(), QStringLiteral("T:Edit constant"));
    QCOMPARE(d->findChild<QLabel *>("label_Name")->text(), QStringLiteral("T:Name"));
    QCOMPARE(d->findChild<QLabel *>("label_Value")->text(), QStringLiteral("T:Value"));
    QCOMPARE(d->findChild<QPushButton *>("ctrl_Save")->text(), QStringLiteral("T:Save"));
    QCOMPARE(d->findChild<QPushButton *>("ctrl_Cancel")->text(), QStringLiteral("T:Cancel"));
    delete page;
}

void tst_constants::dialogShape()
{
    Fixture f;
    auto *d = new modalConst(f.page, &f.host.tr);
    // The guard becomes null once the dialog is destroyed; with WA_DeleteOnClose that happens as a
    // deferred delete after reject, which QTRY_VERIFY waits for by running the event loop.
    QPointer<modalConst> guard(d);
    QCOMPARE(d->objectName(), QStringLiteral("modalConst"));
    QCOMPARE(d->windowType(), Qt::Drawer);
    QVERIFY(d->isModal());
    QCOMPARE(d->windowModality(), Qt::WindowModal);
    QVERIFY(d->testAttribute(Qt::WA_DeleteOnClose));
    auto *save = d->findChild<QPushButton *>("ctrl_Save");
    QVERIFY(save->isDefault());
    QCOMPARE(save->shortcut(), QKeySequence(QKeySequence::Save));
    QVERIFY(!lineEdit(d, "editName")->acceptDrops());
    QVERIFY(!lineEdit(d, "editValue")->acceptDrops());
    d->show();
    d->reject();
    QTRY_VERIFY(guard.isNull());
}

// With no size kept, the dialog opens as designed (349 x 101), or larger when
// its content asks for more: a long value is not cut while it is typed.
void tst_constants::dialogFirstOpensAtDesignedSize()
{
    // Deleting the settings file leaves no remembered dialog size.
    QFile::remove(QStringLiteral("Vesk.ini"));
    Fixture f(hashOf({"A"}));
    QSize opened, wanted;
    onDialog(f.page, [&](modalConst *d) {
        // Lets pending resize and layout events run before the size is read.
        QTest::qWait(0);
        QCoreApplication::processEvents();
        opened = d->size();
        wanted = d->sizeHint();
    });
    f.button("btn_Create")->click();
    QVERIFY(opened.isValid());
    // expandedTo takes the larger value in each dimension, e.g. a hint of 360 x 90 gives 360 x
    // 101.
    QCOMPARE(opened, QSize(349, 101).expandedTo(wanted));
}

// A dialog closed at some size, saved or cancelled, opens at that size next time.
void tst_constants::dialogSizeRemembered()
{
    QFile::remove(QStringLiteral("Vesk.ini"));
    Fixture f(hashOf({"A"}));
    QSize first;
    onDialog(f.page, [&](modalConst *d) {
        first = d->size();
        // The size is expected to be saved even though the dialog is cancelled.
        d->resize(420, 133);
        d->reject();
    });
    f.button("btn_Create")->click();
    QVERIFY(first.isValid());
    QSettings ini(QStringLiteral("Vesk.ini"), QSettings::IniFormat);
    QCOMPARE(ini.value(QStringLiteral("Geometry/modalConst")).toSize(), QSize(420, 133));

    QSize second;
    onDialog(f.page, [&](modalConst *d) {
        second = d->size();
        d->resize(380, 120);
        fillAndSave(d, "A", "x");
    });
    // Saving under its own name "A" is allowed, so this save goes through and the dialog closes at
    // 380 x 120.
    f.button("btn_Edit")->click();
    QCOMPARE(second, QSize(420, 133));
    // sync re-reads the file, because this QSettings object was opened before the second write.
    ini.sync();
    QCOMPARE(ini.value(QStringLiteral("Geometry/modalConst")).toSize(), QSize(380, 120));
}

// Each change has the structure document stored, and a new run reads the
// constants back into a new page.
void tst_constants::storedAcrossRestart()
{
    // Built directly rather than through a Fixture, so its database can be opened and closed
    // around each run.
    TestHost host;
    host.tr.load(QStringLiteral("English"));
    // Removing the database file gives the first run an empty start.
    QFile::remove(QStringLiteral("consts.dat"));
    const auto start = [&host](StructureDocument &doc) {
        host.db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("consts"));
        host.db.setDatabaseName(QStringLiteral("consts.dat"));
        QVERIFY(host.db.open());
        doc.load(&host);
    };
    // host.db is reset before removeDatabase, because Qt warns about removing a connection that a
    // QSqlDatabase object still refers to.
    const auto stop = [&host] {
        host.db.close();
        host.db = QSqlDatabase();
        QSqlDatabase::removeDatabase(QStringLiteral("consts"));
    };

    QList<QHash<QString, QString>> storedAfter;
    {
        StructureDocument doc;
        start(doc);
        doc.constants = hashOf({"A", "B"});
        // Stores the starting constants before the page exists, so the first signal's snapshot
        // starts from A and B.
        QVERIFY(doc.store(&host));
        sdiConstants page(&host, &doc.constants);
        // What the structure page's save does, over the same document.
        connect(&page, &sdiConstants::ConstChanged, &page, [&] {
            // The document is stored on every change and then read back into a fresh document, so
            // storedAfter records what was actually written.
            QVERIFY(doc.store(&host, &page));
            StructureDocument reread;
            reread.load(&host);
            storedAfter << reread.constants;
        });
        QTableWidget *table = page.findChild<QTableWidget *>("tbl_Const");

        // Sequence: create Firm (A, B, Firm), rename row 0 A to A2 (A2, B, Firm), then delete row
        // 1 B with answer Yes, leaving two rows.
        onDialog(&page, [](modalConst *d) { fillAndSave(d, "Firm", "Acme & \"Sons\" <Ltd> %1"); });
        page.findChild<QToolButton *>("btn_Create")->click();
        table->setCurrentCell(0, 0);
        onDialog(&page, [](modalConst *d) { fillAndSave(d, "A2", "renamed"); });
        page.findChild<QToolButton *>("btn_Edit")->click();
        table->setCurrentCell(1, 0);
        TestEnv::answerNext(0);
        page.findChild<QToolButton *>("btn_Del")->click();
        QCOMPARE(table->rowCount(), 2);
    }
    // Called after the block, so the page and the document are gone before the connection is
    // removed.
    stop();

    QHash<QString, QString> expected = hashOf({"A", "B"});
    expected.insert("Firm", "Acme & ''Sons'' <Ltd> %1");
    // Three changes give three stored snapshots.
    QCOMPARE(storedAfter.size(), 3);
    QCOMPARE(storedAfter.at(0), expected);
    expected.remove("A");
    expected.insert("A2", "renamed");
    QCOMPARE(storedAfter.at(1), expected);
    expected.remove("B");
    QCOMPARE(storedAfter.at(2), expected);

    // A new document loaded from the same file must hold the final constants, and its page sorts
    // A2 before Firm ('A' < 'F').
    StructureDocument doc;
    start(doc);
    QCOMPARE(doc.constants, expected);
    sdiConstants page(&host, &doc.constants);
    QTableWidget *table = page.findChild<QTableWidget *>("tbl_Const");
    QCOMPARE(table->rowCount(), 2);
    QCOMPARE(table->item(0, 0)->text(), QStringLiteral("A2"));
    QCOMPARE(table->item(1, 0)->text(), QStringLiteral("Firm"));
    QCOMPARE(table->item(1, 1)->text(), QStringLiteral("Acme & ''Sons'' <Ltd> %1"));
    // Neither storing nor loading may have reported a message.
    QVERIFY(host.messages.isEmpty());
    stop();
}

// Pictures of the page and of the dialog, written to the current folder.
void tst_constants::pictures()
{
    QFile::remove(QStringLiteral("Vesk.ini"));  // the dialog at its fitted size
    Fixture f({{"Firm", "Acme Ltd."}, {"Director", "J. Smith"}, {"Phone", "+1 555 0100"}, {"VAT", "20%"},
               {"address", "12 \"Long\" Road"}});
    // Waiting until the window is exposed ensures the grab captures a painted page.
    QVERIFY(QTest::qWaitForWindowExposed(&f.host));
    const QImage page = f.page->grab().toImage();
    QVERIFY(!page.isNull());
    QVERIFY(page.save("constants_page.png"));

    // Sorted rows are Director, Firm, Phone, VAT, address, so row 1 is Firm; renaming it to Phone
    // is refused because Phone is taken.
    f.table()->setCurrentCell(1, 0);
    QImage dialog, refused;
    onDialog(f.page, [&](modalConst *d) {
        QTest::qWait(0);
        dialog = d->grab().toImage();
        fillAndSave(d, "Phone", "taken");
        refused = d->grab().toImage();
    });
    f.button("btn_Edit")->click();
    QVERIFY(!dialog.isNull());
    QVERIFY(dialog.save("constant_dialog.png"));
    QVERIFY(refused.save("constant_dialog_refused.png"));
    // The refused picture must differ from the first one, which shows that the refusal visibly
    // changed the dialog.
    QVERIFY(refused != dialog);
}

VESK_TEST_MAIN(tst_constants)
#include "tst_constants.moc"

#include "MainWindow.h"
#include "MessageBoxes.h"
#include "UrlOpener.h"
#include "TestEnv.h"
#include "areaDetail.h"
#include "areaFilter.h"
#include "areaList.h"
#include "areaListModel.h"
#include "csvObjects.h"
#include "entryNotice.h"
#include "formModal.h"
#include "formSdi.h"
#include "nullDateEdit.h"
#include "omDateField.h"
#include "omStringField.h"
#include "personActions.h"
#include "MorloStyle.h"
#include "Settings.h"
#include "Translator.h"
#include "modalOptions.h"
#include "quietMainWindow.h"
#include "sdiObjects.h"

#include <QClipboard>
#include <QDateEdit>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QSettings>
#include <QSignalSpy>
#include <QStyleFactory>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QSqlQuery>
#include <QTableView>
#include <QTabWidget>
#include <QTableWidget>
#include <QTimer>
#include <QToolButton>
#include <functional>

// The program used by a person who works with the keyboard: where the
// keyboard is after each step, which keys save, cancel, add and delete,
// and where Tab goes. Keys go to the widget that has the focus, as a
// person's keys do.
class tst_keyboardUse : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void pageTakesKeyboard_data();
    void pageTakesKeyboard();
    void savedRecordIsSelectedInFocusedList_data();
    void savedRecordIsSelectedInFocusedList();
    void editorKeys_data();
    void editorKeys();
    void editorTabOrder();
    void digitsIntoEmptyDate_data();
    void digitsIntoEmptyDate();
    void typedDateIsStored_data();
    void typedDateIsStored();
    void typedDateFilters_data();
    void typedDateFilters();
    void toldDateHoldsSave_data();
    void toldDateHoldsSave();
    void filterDateEditing_data();
    void filterDateEditing();
    void tabLeavesDate_data();
    void tabLeavesDate();
    void everyShortFormatIsRead_data();
    void everyShortFormatIsRead();
    void shortYearSavedByShortcut();
    void unfinishedDateHeldByClick_data();
    void unfinishedDateHeldByClick();
    void refusedCharacterIsTold_data();
    void refusedCharacterIsTold();
    void filterTextTellsRefusal();
    void deleteKeyInBrowseForm_data();
    void deleteKeyInBrowseForm();
    void objectDialogKeys_data();
    void objectDialogKeys();
    void objectDialogTabOrder();
    void nameDialogsKeys_data();
    void nameDialogsKeys();
    void altOpensMenus_data();
    void altOpensMenus();
    void tabShowsFocus_data();
    void tabShowsFocus();
    void constantsByKeyboard();
    void newObjectButtonByTab();
    void returnOpensRecord_data();
    void returnOpensRecord();
    void everyStopShowsFocus_data();
    void everyStopShowsFocus();
    void focusBackAfterHandOverBox();

private:
    formSdi *visitPersons();
    void openEditor(const QKeySequence &opener, const std::function<void(QWidget *)> &step);
    void openObjectDialog(const std::function<void(QWidget *)> &step);
    QStringList names();
    void restartWith(const QString &designKey, const QVariant &value);
    void inBobsDate(const QDate &held, const std::function<void(QWidget *, nullDateEdit *)> &step);
    QDate bobsDate();

    QuietPromo promo;
    std::unique_ptr<MainWindow> w;
};

namespace {

// The object's fields as the editor shows them: Name edit_0, Amount dspin_1,
// Born date_2, State rb_*, Town combo_4, the label Note, Memo text_5.
omObject persons()
{
    omObject o = csvObjects::person();
    static_cast<omStringField *>(o.fields.first().get())->inFilter = true;
    auto *memo = static_cast<omStringField *>(createField(ftString, 7, QStringLiteral("Memo"), false, 0));
    memo->longText = true;
    o.fields << omFieldPtr(memo);
    o.nextFieldId = 8;
    return o;
}

QWidget *focused()
{
    return QApplication::focusWidget();
}

QString focusName()
{
    return focused() ? focused()->objectName() : QStringLiteral("<none>");
}

// As a window manager does once a dialog has closed: the window below it
// is active again. The offscreen platform leaves no window active.
void reactivate(QWidget *window)
{
    if (QApplication::activeModalWidget() || QApplication::activeWindow())
        return;
    window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(window));
}

// A key pressed by a person: it reaches the widget with the focus.
void press(const QKeySequence &key)
{
    QWidget *target = focused() ? focused() : QApplication::activeWindow();
    QVERIFY2(target, "nothing has the keyboard");
    QTest::keySequence(target, key);
}

// The program's own style, as its entry function installs it, for one
// case; the suite's other cases go on with the toolkit's.
struct ProgramStyle {
    const QString before = QApplication::style()->name();
    ProgramStyle() { QApplication::setStyle(new MorloStyle); }
    ~ProgramStyle() { QApplication::setStyle(QStyleFactory::create(before)); }
};

// Runs step on the next modal dialog once it is up and active; a dialog the
// step left open is rejected, so that a failed step cannot hold the test.
class NextModal : public QObject
{
public:
    explicit NextModal(std::function<void(QWidget *)> step) : step(std::move(step))
    {
        QTimer::singleShot(0, this, &NextModal::tick);
    }
    bool ran = false;

private:
    void tick()
    {
        auto *modal = qobject_cast<QDialog *>(QApplication::activeModalWidget());
        if (!modal) {
            QTimer::singleShot(10, this, &NextModal::tick);
            return;
        }
        ran = true;
        QApplication::setActiveWindow(modal);
        QPointer<QDialog> guard(modal);
        step(modal);
        if (guard && guard->isVisible())
            guard->reject();
    }
    std::function<void(QWidget *)> step;
};

}

void tst_keyboardUse::init()
{
    enterCaseFolder();
    TestEnv::clearBoxes();
    w = std::make_unique<MainWindow>();
    w->resize(900, 600);
    w->show();
    reactivate(w.get());
    w->structurePage()->saveObj(csvObjects::town());
    w->structurePage()->saveObj(persons());
    QSqlQuery q(*w->database());
    QVERIFY(q.exec("INSERT INTO t2 (f0, f1) VALUES (1, 'Oslo')"));
    QVERIFY(q.exec("INSERT INTO t1 (f1, f2, f3, f4, f5) VALUES ('Bob', 0, 0, 0, 1), ('Zed', 0, 0, 0, 1)"));
}

void tst_keyboardUse::cleanup()
{
    w.reset();
    QDir::setCurrent(QStringLiteral(".."));
}

formSdi *tst_keyboardUse::visitPersons()
{
    QTest::mouseClick(w->findChild<QToolButton *>(QStringLiteral("tool_1")), Qt::LeftButton);
    formSdi *form = w->browseForm(1);
    return form && form->isVisible() ? form : nullptr;
}

// Presses opener where the keyboard is and runs step in the record editor
// once its first control has the focus.
void tst_keyboardUse::openEditor(const QKeySequence &opener, const std::function<void(QWidget *)> &step)
{
    NextModal next([step](QWidget *editor) {
        QCOMPARE(editor->metaObject()->className(), "formModal");
        // The first control takes the keyboard 100 ms after the editor is made.
        QTRY_COMPARE(focusName(), QString("edit_0"));
        step(editor);
    });
    press(opener);
    QTRY_VERIFY(next.ran && !QApplication::activeModalWidget());
    reactivate(w.get());
}

void tst_keyboardUse::openObjectDialog(const std::function<void(QWidget *)> &step)
{
    w->findChild<QAction *>(QStringLiteral("actionStruct"))->trigger();
    NextModal next([step](QWidget *dialog) {
        QCOMPARE(dialog->objectName(), QString("modalObjList"));
        QTRY_COMPARE(focusName(), QString("editName"));
        step(dialog);
    });
    QTest::mouseClick(w->structurePage()->findChild<QToolButton *>(QStringLiteral("btn_Create")), Qt::LeftButton);
    QVERIFY(next.ran);
    QVERIFY(!QApplication::activeModalWidget());
    reactivate(w.get());
}

// The window started anew on the same folder, with one setting changed.
void tst_keyboardUse::restartWith(const QString &designKey, const QVariant &value)
{
    w.reset();
    {
        QSettings ini(Settings::fileName(), QSettings::IniFormat);
        if (value.isValid())
            ini.setValue(QStringLiteral("Design/") + designKey, value);
        else
            ini.remove(QStringLiteral("Design/") + designKey);
    }
    w = std::make_unique<MainWindow>();
    w->resize(900, 600);
    w->show();
    reactivate(w.get());
}

// Bob's record, holding held, in the editor with the keyboard in its date
// as Tab brings it there.
void tst_keyboardUse::inBobsDate(const QDate &held, const std::function<void(QWidget *, nullDateEdit *)> &step)
{
    QSqlQuery q(*w->database());
    QVERIFY(q.exec(QStringLiteral("UPDATE t1 SET f3 = %1 WHERE f1 = 'Bob'").arg(held.toJulianDay())));
    QVERIFY(visitPersons());
    openEditor(QKeySequence(Qt::CTRL | Qt::Key_E), [&](QWidget *editor) {
        auto *date = editor->findChild<nullDateEdit *>("date_2");
        press(QKeySequence(Qt::Key_Tab));
        press(QKeySequence(Qt::Key_Tab));
        QCOMPARE(focused(), date);
        step(editor, date);
    });
}

QDate tst_keyboardUse::bobsDate()
{
    QSqlQuery q(*w->database());
    if (!q.exec(QStringLiteral("SELECT f3 FROM t1 WHERE f1 = 'Bob'")) || !q.next())
        return QDate();
    return QDate::fromJulianDay(q.value(0).toLongLong());
}

QStringList tst_keyboardUse::names()
{
    QSqlQuery q(*w->database());
    q.exec(QStringLiteral("SELECT f1 FROM t1 ORDER BY f1"));
    QStringList out;
    while (q.next())
        out << q.value(0).toString();
    return out;
}

// --- pages -------------------------------------------------------------------

void tst_keyboardUse::pageTakesKeyboard_data()
{
    QTest::addColumn<QString>("way");
    QTest::addColumn<QString>("expected");
    QTest::newRow("object button") << "button" << "tbl_List";
    QTest::newRow("link followed") << "link" << "tbl_List";
    QTest::newRow("structure menu") << "actionStruct" << "listObj";
    QTest::newRow("constants menu") << "actionConst" << "tbl_Const";
    QTest::newRow("promo menu") << "actionPromo" << "htmlDetail";
}

// Whatever had the keyboard went with the page hidden; the page on show
// takes it, so that the arrow keys move in its list at once.
void tst_keyboardUse::pageTakesKeyboard()
{
    QFETCH(QString, way);
    QFETCH(QString, expected);
    formSdi *persons = visitPersons();
    QVERIFY(persons);
    QWidget *page = nullptr;
    if (way == "button") {
        w->findChild<QAction *>(QStringLiteral("actionStruct"))->trigger();
        page = visitPersons();
    } else if (way == "link") {
        // Bob's town, from the detail area's jump button.
        QPushButton *go = nullptr;
        for (auto *b : persons->detail->findChildren<QPushButton *>())
            if (b->objectName().startsWith("sel_Goto_"))
                go = b;
        QVERIFY(go);
        QTest::mouseClick(go, Qt::LeftButton);
        page = w->browseForm(2);
    } else {
        w->findChild<QAction *>(way)->trigger();
        page = w->findChild<QWidget *>(way == "actionStruct" ? "sdiObjects" : way == "actionConst" ? "sdiConstants" : "sdiPromo");
    }
    QVERIFY(page && page->isVisible());
    QVERIFY(focused());
    QCOMPARE(focusName(), expected);
    QVERIFY(focused()->isVisible());
    QVERIFY(page->isAncestorOf(focused()));
}

// --- the record editor --------------------------------------------------------

void tst_keyboardUse::savedRecordIsSelectedInFocusedList_data()
{
    QTest::addColumn<QString>("open");
    QTest::addColumn<QKeySequence>("save");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QStringList>("stored");
    QTest::addColumn<QString>("below"); // the row Down moves to from the saved one
    QTest::newRow("new by Insert, Enter") << "insert" << QKeySequence(Qt::Key_Return) << "Kim"
                                          << QStringList{"Bob", "Kim", "Zed"} << "Zed";
    QTest::newRow("new by Create from the filter, Ctrl+S") << "create" << QKeySequence(QKeySequence::Save) << "Al"
                                                           << QStringList{"Al", "Bob", "Zed"} << "Bob";
    QTest::newRow("edited by Ctrl+E, Enter") << "edit" << QKeySequence(Qt::Key_Return) << "Amy"
                                             << QStringList{"Amy", "Zed"} << "Zed";
}

void tst_keyboardUse::savedRecordIsSelectedInFocusedList()
{
    QFETCH(QString, open);
    QFETCH(QKeySequence, save);
    QFETCH(QString, typed);
    QFETCH(QStringList, stored);
    QFETCH(QString, below);
    formSdi *form = visitPersons();
    QVERIFY(form);
    QTableView *table = form->list->table();
    const areaListModel *rows = form->list->rows();
    auto shownName = [&] {
        const int row = rows->rowOfRecord(form->list->selected());
        return row < 0 ? QString() : rows->index(row, 0).data().toString();
    };
    QCOMPARE(shownName(), QString("Bob"));
    const auto step = [typed, save](QWidget *editor) {
        QCOMPARE(focusName(), QString("edit_0"));
        // The text is selected: typing replaces it.
        QTest::keyClicks(focused(), typed);
        press(save);
        QTRY_VERIFY(!editor->isVisible());
    };
    if (open == "create") {
        // A person in the filter strip clicks Create with the mouse.
        auto *filterText = form->filterArea->findChild<QLineEdit *>();
        QTest::mouseClick(filterText, Qt::LeftButton);
        QVERIFY(filterText->hasFocus());
        NextModal next([step](QWidget *editor) {
            QTRY_COMPARE(focusName(), QString("edit_0"));
            step(editor);
        });
        QTest::mouseClick(form->list->findChild<QToolButton *>("btn_Create"), Qt::LeftButton);
        QTRY_VERIFY(next.ran && !QApplication::activeModalWidget());
        reactivate(w.get());
    } else {
        QCOMPARE(focused(), table);
        openEditor(open == "insert" ? QKeySequence(Qt::Key_Insert) : QKeySequence(Qt::CTRL | Qt::Key_E), step);
    }
    QCOMPARE(names(), stored);
    QCOMPARE(shownName(), typed);
    QCOMPARE(focused(), table);
    press(QKeySequence(Qt::Key_Down));
    QCOMPARE(shownName(), below);
    QCOMPARE(form->detail->recordId, form->list->selected());
}

void tst_keyboardUse::editorKeys_data()
{
    QTest::addColumn<QString>("control");
    QTest::addColumn<QKeySequence>("key");
    QTest::addColumn<bool>("closes");
    QTest::addColumn<QStringList>("stored");
    const QStringList saved{"Ann", "Bob", "Zed"};
    const QStringList unsaved{"Bob", "Zed"};
    QTest::newRow("Enter in the text") << "edit_0" << QKeySequence(Qt::Key_Return) << true << saved;
    QTest::newRow("keypad Enter in the text") << "edit_0" << QKeySequence(Qt::Key_Enter) << true << saved;
    QTest::newRow("Enter in the number") << "dspin_1" << QKeySequence(Qt::Key_Return) << true << saved;
    QTest::newRow("Enter in the date") << "date_2" << QKeySequence(Qt::Key_Return) << true << saved;
    QTest::newRow("Enter on the switch") << "rb_0" << QKeySequence(Qt::Key_Return) << true << saved;
    QTest::newRow("Enter in the link") << "combo_4" << QKeySequence(Qt::Key_Return) << true << saved;
    QTest::newRow("Ctrl+S in the long text") << "text_5" << QKeySequence(QKeySequence::Save) << true << saved;
    QTest::newRow("Enter in the long text") << "text_5" << QKeySequence(Qt::Key_Return) << false << unsaved;
    QTest::newRow("Escape") << "edit_0" << QKeySequence(Qt::Key_Escape) << true << unsaved;
}

// Enter saves from every control but the long text, where it starts a
// new line; Ctrl+S saves from anywhere, once; Escape closes unsaved.
void tst_keyboardUse::editorKeys()
{
    QFETCH(QString, control);
    QFETCH(QKeySequence, key);
    QFETCH(bool, closes);
    QFETCH(QStringList, stored);
    formSdi *form = visitPersons();
    QVERIFY(form);
    openEditor(QKeySequence(Qt::Key_Insert), [&](QWidget *editor) {
        QTest::keyClicks(focused(), "Ann");
        auto *target = editor->findChild<QWidget *>(control);
        QVERIFY(target);
        target->setFocus(Qt::TabFocusReason);
        QCOMPARE(focused(), target);
        press(key);
        if (closes) {
            QTRY_VERIFY(!editor->isVisible());
        } else {
            QTest::qWait(150); // a shortcut clicks its button 100 ms after the key
            QVERIFY(editor->isVisible());
            QCOMPARE(editor->findChild<QPlainTextEdit *>(control)->toPlainText(), QString("\n"));
        }
    });
    QCOMPARE(names(), stored);
    QCOMPARE(focused(), form->list->table());
}

// Tab walks the controls in field order (a date as one stop, a switch
// too, out of the long text too), then Save and Cancel, and round again.
void tst_keyboardUse::editorTabOrder()
{
    QVERIFY(visitPersons());
    openEditor(QKeySequence(Qt::Key_Insert), [](QWidget *editor) {
        QStringList stops{focusName()};
        // Each press moves on: none is spent inside a control.
        for (int i = 0; i < 8; ++i) {
            press(QKeySequence(Qt::Key_Tab));
            stops << focusName();
        }
        QCOMPARE(stops, (QStringList{"edit_0", "dspin_1", "date_2", "rb_0", "combo_4", "text_5", "ctrl_Save",
                                     "ctrl_Cancel", "edit_0"}));
        // Tab leaves the long text rather than being typed into it.
        QCOMPARE(editor->findChild<QPlainTextEdit *>("text_5")->toPlainText(), QString());
        press(QKeySequence(Qt::SHIFT | Qt::Key_Backtab));
        QCOMPARE(focusName(), QString("ctrl_Cancel"));
    });
}

void tst_keyboardUse::digitsIntoEmptyDate_data()
{
    QTest::addColumn<bool>("filled"); // the record holds 13 June 2020, or no date
    // "D" Delete, "A" Select All, "B" Backspace, "N" End, "V" paste, "U" Up, "T" Tab
    // (which leaves the date), "S" Ctrl+S, "E" Enter; Enter saves after the
    // rest. A save before the last key must leave the editor open.
    QTest::addColumn<QString>("keys");
    QTest::addColumn<QString>("clipboard");
    QTest::addColumn<QDate>("stored");
    QTest::newRow("typed into no date") << false << "03042021" << QString() << QDate(2021, 3, 4);
    QTest::newRow("cleared, then typed") << true << "D11302019" << QString() << QDate(2019, 11, 30);
    QTest::newRow("cleared") << true << "D" << QString() << QDate();
    // The text emptied shows no date: it is none, and Tab leaves it.
    QTest::newRow("emptied by Backspace, Tab") << true << "ABT" << QString() << QDate();
    QTest::newRow("emptied by Backspace, Ctrl+S") << true << "ABS" << QString() << QDate();
    QTest::newRow("emptied, then typed") << true << "AB4/7/2026T" << QString() << QDate(2026, 4, 7);
    // A digit taken back and typed again: the typing goes on in its section.
    QTest::newRow("last digit typed again") << true << "4/7/2026NB5T" << QString() << QDate(2025, 4, 7);
    QTest::newRow("year typed over") << true << "4/7/2026B2019T" << QString() << QDate(2019, 4, 7);
    // A date pasted is the date shown, into no date too.
    QTest::newRow("pasted into no date") << false << "V" << "4/7/2026" << QDate(2026, 4, 7);
    QTest::newRow("pasted into no date, Ctrl+S") << false << "VS" << " 4/7/26 " << QDate(2026, 4, 7);
    QTest::newRow("pasted over a date") << true << "V" << "4/7/2026" << QDate(2026, 4, 7);
    QTest::newRow("no date pasted") << true << "V" << "soon" << QDate(2020, 6, 13);
    // A whole date pasted that does not exist is told, as typed, and the
    // field keeps its date: the first Enter shows it, the next saves it.
    QTest::newRow("impossible date pasted over all") << true << "AVEE" << "4/31/2026" << QDate(2020, 6, 13);
    QTest::newRow("impossible date pasted") << true << "VEE" << "2/29/25" << QDate(2020, 6, 13);
    QTest::newRow("impossible date pasted over half a date") << true << "4/VEE" << "4/31/2026" << QDate(2020, 6, 13);
    QTest::newRow("impossible date pasted into no date") << false << "AVEE" << "4/31/2026" << QDate();
    // Up steps from the year shown, not from the one held before.
    QTest::newRow("two-digit year, then Up") << true << "4/7/26U" << QString() << QDate(2027, 4, 7);
    // A year left unfinished: the first Ctrl+S or Enter shows the date kept
    // (that of the record), the next saves it.
    QTest::newRow("unfinished year, Ctrl+S twice") << true << "4/7/202SS" << QString() << QDate(2020, 4, 7);
    QTest::newRow("unfinished year, Enter twice") << true << "4/7/2EE" << QString() << QDate(2020, 4, 7);
}

// A record without a date shows an empty date control; typing a date into
// it must give that date, not text that is dropped on save.
void tst_keyboardUse::digitsIntoEmptyDate()
{
    QFETCH(bool, filled);
    QFETCH(QString, keys);
    QFETCH(QString, clipboard);
    QFETCH(QDate, stored);
    QSqlQuery q(*w->database());
    QVERIFY(q.exec(QStringLiteral("UPDATE t1 SET f3 = %1 WHERE f1 = 'Bob'").arg(QDate(2020, 6, 13).toJulianDay())));
    QVERIFY(q.exec("UPDATE t1 SET f3 = 0 WHERE f1 = 'Zed'"));
    QVERIFY(visitPersons());
    const QString who = filled ? "Bob" : "Zed";
    if (!filled)
        press(QKeySequence(Qt::Key_Down));
    QApplication::clipboard()->setText(clipboard);
    openEditor(QKeySequence(Qt::CTRL | Qt::Key_E), [keys](QWidget *editor) {
        auto *date = editor->findChild<nullDateEdit *>("date_2");
        press(QKeySequence(Qt::Key_Tab));
        press(QKeySequence(Qt::Key_Tab));
        QCOMPARE(focused(), date);
        for (qsizetype i = 0; i < keys.size(); ++i) {
            const QChar c = keys.at(i);
            if (c == 'D') {
                press(QKeySequence(Qt::Key_Delete));
                QVERIFY(date->isNull());
            } else if (c == 'A') {
                press(QKeySequence::SelectAll);
            } else if (c == 'B') {
                press(QKeySequence(Qt::Key_Backspace));
            } else if (c == 'N') {
                press(QKeySequence(Qt::Key_End));
            } else if (c == 'V') {
                press(QKeySequence::Paste);
            } else if (c == 'U') {
                press(QKeySequence(Qt::Key_Up));
            } else if (c == 'T') {
                press(QKeySequence(Qt::Key_Tab));
                QVERIFY(focused() != date);
            } else if (c == 'S' || c == 'E') {
                press(c == 'S' ? QKeySequence(QKeySequence::Save) : QKeySequence(Qt::Key_Return));
                if (i + 1 < keys.size()) {
                    QTest::qWait(150); // a shortcut clicks its button 100 ms after the key
                    QVERIFY(editor->isVisible());
                    QCOMPARE(date->findChild<QLineEdit *>()->text(),
                             date->isNull() ? date->specialValueText() : date->date().toString(date->displayFormat()));
                }
            } else {
                QTest::keyClick(date, c.toLatin1());
            }
        }
        if (!keys.endsWith('S') && !keys.endsWith('E'))
            press(QKeySequence(Qt::Key_Return));
        QTRY_VERIFY(!editor->isVisible());
    });
    QVERIFY(q.exec("SELECT f3 FROM t1 WHERE f1 = '" + who + "'") && q.next());
    QCOMPARE(q.value(0).toLongLong(), stored.isValid() ? stored.toJulianDay() : 0);
}

// Dates typed as people write them, in the four languages' locales.
namespace {

struct LocaleAtStake
{
    explicit LocaleAtStake(const QString &name) { QLocale::setDefault(QLocale(name)); }
    ~LocaleAtStake() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }
};

void typedDateRows(bool withEmpty)
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("keys");
    QTest::addColumn<QString>("entry"); // tab, click day, click month, click year, double click month
    QTest::addColumn<bool>("empty");
    // The date taken; none where the date typed does not exist: that is
    // told, and the field keeps the date it held before.
    QTest::addColumn<QDate>("typed");
    // Told: the date as read, as the notice names it ("%y": the year held).
    QTest::addColumn<QString>("read");
    const QDate april7(2026, 4, 7);
    const QDate none;
    // Typed after Tab and after a click on each section.
    struct Typing {
        const char *locale;
        const char *keys;
        QDate typed;
        const char *read;
    };
    const QList<Typing> typings{
        {"de_DE", "07.04.2026", april7, ""},
        {"de_DE", "7.4.2026", april7, ""},
        {"de_DE", "07.04.26", april7, ""},
        {"de_DE", "31.04.2026", none, "31.04.2026"},
        {"de_DE", "29.02.2025", none, "29.02.2025"},
        // A two-digit year is read before the date is checked.
        {"de_DE", "29.02.25", none, "29.02.25"},
        {"de_DE", "31.04.26", none, "31.04.26"},
        {"ru_RU", "07.04.2026", april7, ""},
        {"ru_RU", "7.4.2026", april7, ""},
        {"ru_RU", "31.04.2026", none, "31.04.2026"},
        {"ru_RU", "29.02.25", none, "29.02.25"},
        {"uk_UA", "07.04.2026", april7, ""},
        {"uk_UA", "7.4.26", april7, ""},
        {"uk_UA", "29.02.2025", none, "29.02.2025"},
        {"uk_UA", "31.04.26", none, "31.04.26"},
        {"en_US", "4/7/2026", april7, ""},
        {"en_US", "04/07/2026", april7, ""},
        {"en_US", "4/7/26", april7, ""},
        {"en_US", "4/31/2026", none, "4/31/2026"},
        {"en_US", "2/29/2025", none, "2/29/2025"},
        {"en_US", "2/29/25", none, "2/29/25"},
        // Day first where the month comes first: the month 31 is told.
        {"en_US", "31.12.", none, "31/12/%y"},
        {"en_US", "31.12.2026", none, "31/12/2026"},
    };
    for (const Typing &t : typings)
        for (const char *entry : {"tab", "click day", "click month", "click year"})
            QTest::addRow("%s %s after %s", t.locale, t.keys, entry)
                << t.locale << t.keys << entry << false << t.typed << t.read;
    if (withEmpty)
        for (const Typing &t : typings)
            if (QByteArray(t.keys).contains("2026"))
                QTest::addRow("%s %s into no date", t.locale, t.keys)
                    << t.locale << t.keys << "tab" << true << t.typed << t.read;
    // Rows of their own.
    struct Row {
        const char *name;
        const char *locale;
        const char *keys;
        const char *entry;
        bool empty;
        QDate typed;
        const char *read;
    };
    const QList<Row> once{
        {"uk_UA double click month", "uk_UA", "7.4.2026", "double click month", false, april7, ""},
        {"ru_RU a comma for the dot", "ru_RU", "7,4,2026", "tab", false, april7, ""},
        // Digits only, each section in full.
        {"de_DE 07042026", "de_DE", "07042026", "tab", false, april7, ""},
        {"en_US 04072026 after click day", "en_US", "04072026", "click day", false, april7, ""},
        {"de_DE 07042026 after click month", "de_DE", "07042026", "click month", false, april7, ""},
        {"en_US 04072026 after click year", "en_US", "04072026", "click year", false, april7, ""},
        {"de_DE 31042026", "de_DE", "31042026", "tab", false, none, "31.04.2026"},
        // A year that is not this one: an empty field starts from today, so the
        // year must come from the keys.
        {"de_DE 2019 into no date", "de_DE", "7.4.2019", "click day", true, QDate(2019, 4, 7), ""},
        {"en_US 2019 into no date", "en_US", "4/7/2019", "tab", true, QDate(2019, 4, 7), ""},
        // A year of two digits, as the locales' own short formats write it.
        {"de_DE 07.04.19", "de_DE", "07.04.19", "tab", false, QDate(2019, 4, 7), ""},
        {"uk_UA 7.4.19 into no date", "uk_UA", "7.4.19", "tab", true, QDate(2019, 4, 7), ""},
        {"ru_RU 070495 after click day", "ru_RU", "070495", "click day", true, QDate(1995, 4, 7), ""},
        {"de_DE 7.4.26. ends at its dot", "de_DE", "7.4.26.", "tab", false, april7, ""},
        // Spaces, as separators or beside them; a space first or a separator
        // doubled moves on no further.
        {"en_US 4 / 7 / 2026", "en_US", "4 / 7 / 2026", "tab", false, april7, ""},
        {"de_DE 7. 4. 2026 after click day", "de_DE", "7. 4. 2026", "click day", false, april7, ""},
        {"uk_UA 7 4 2026", "uk_UA", "7 4 2026", "tab", false, april7, ""},
        {"ru_RU  7..4.2026", "ru_RU", " 7..4.2026", "tab", false, april7, ""},
        // A day or month that does not exist, or a 0.
        {"de_DE 07.13.2026", "de_DE", "07.13.2026", "tab", false, none, "07.13.2026"},
        {"de_DE 00.04.2026", "de_DE", "00.04.2026", "tab", false, none, "00.04.2026"},
        {"en_US 0/7/2026 after click year", "en_US", "0/7/2026", "click year", false, none, "0/7/2026"},
    };
    // The record's own date at stake: the editor's rows only.
    const QList<Row> editorOnly{
        // One section typed over after a click on it; the rest stays (the
        // record holds 23 November 2025).
        {"de_DE click month, 04", "de_DE", "04", "click month", false, QDate(2025, 4, 23), ""},
        {"en_US click day, 7", "en_US", "7", "click day", false, QDate(2025, 11, 7), ""},
        {"uk_UA click year, 2019", "uk_UA", "2019", "click year", false, QDate(2019, 11, 23), ""},
        {"ru_RU click year, 19", "ru_RU", "19", "click year", false, QDate(2019, 11, 23), ""},
        {"de_DE click day, 31", "de_DE", "31", "click day", false, none, "31.11.2025"},
        {"de_DE click month, 13", "de_DE", "13", "click month", false, none, "23.13.2025"},
        // A day and month typed take the year held, and the day typed: November
        // has no 31st, December has.
        {"de_DE 31.12. into November", "de_DE", "31.12.", "tab", false, QDate(2025, 12, 31), ""},
        {"ru_RU 31.12 after click day", "ru_RU", "31.12", "click day", false, QDate(2025, 12, 31), ""},
        {"de_DE 31.12. after click year", "de_DE", "31.12.", "click year", false, QDate(2025, 12, 31), ""},
    };
    for (const auto &rows : {once, editorOnly}) {
        for (const Row &r : rows)
            QTest::newRow(r.name) << r.locale << r.keys << r.entry << r.empty << r.typed << r.read;
        if (!withEmpty)
            break;
    }
}

void clickSection(QDateEdit *date, const QString &entry);

// The notice under the date, if the date typed does not exist, names it as
// read and the date the field holds; none shows otherwise.
void toldOfDate(QDateEdit *date, const QString &read, QDate held)
{
    entryNotice *told = entryNotice::of(date);
    if (read.isEmpty()) {
        QVERIFY(!told || !told->isVisible());
        return;
    }
    QVERIFY(told && told->isVisible());
    QString typed = read;
    typed.replace(QLatin1String("%y"), QString::number((held.isValid() ? held : QDate::currentDate()).year()));
    const QString notice = held.isValid()
        ? QStringLiteral("There is no such date: %1; the field holds %2.").arg(typed, date->text())
        : QStringLiteral("There is no such date: %1; the field holds no date.").arg(typed);
    QCOMPARE(told->text(), notice);
    QCOMPARE(QApplication::activeWindow(), date->window());
}

// A key typed by a person into the widget with the keyboard; letters and
// digits of any script, and marks.
void typeChar(QChar c)
{
    if (c.unicode() < 0x80 && c.isPrint())
        QTest::keyClick(focused(), c.toLatin1());
    else
        QTest::sendKeyEvent(QTest::Click, focused(), Qt::Key_unknown, QString(c), Qt::NoModifier);
}

// Types keys into the date control that Tab has just reached, after a
// click into the section that the entry names (none for "tab"). Nothing is
// told before the last key.
void typeDate(QDateEdit *date, const QString &entry, const QString &keys)
{
    QCOMPARE(focused(), date);
    if (entry != QLatin1String("tab"))
        clickSection(date, entry);
    for (qsizetype i = 0; i < keys.size(); ++i) {
        typeChar(keys.at(i));
        if (i + 1 < keys.size()) {
            const entryNotice *told = entryNotice::of(date);
            QVERIFY2(!told || !told->isVisible(), qPrintable("told at " + keys.left(i + 1)));
        }
    }
    // A two-digit year is complete once the typing ends: the person moves on.
    static const QRegularExpression shortYear(QStringLiteral("(\\D\\d\\d|^\\d{6})$"));
    if (shortYear.match(keys).hasMatch()) {
        press(QKeySequence(Qt::Key_Tab));
        QVERIFY(focused() != date);
    }
}

// A click lands on the control's text, in the section named.
void clickSection(QDateEdit *date, const QString &entry)
{
    auto *text = date->findChild<QLineEdit *>();
    QVERIFY(text);
    const QDateTimeEdit::Section wanted = entry.endsWith(QLatin1String("day")) ? QDateTimeEdit::DaySection
        : entry.endsWith(QLatin1String("month"))                                ? QDateTimeEdit::MonthSection
                                                                                 : QDateTimeEdit::YearSection;
    // The shown text's sections, in the display format's order, by the
    // digits or letters they hold; no date shows a blank and takes the
    // click anywhere.
    int at = 0;
    const QString shown = text->text();
    while (at < shown.size() && !shown.at(at).isLetterOrNumber())
        ++at;
    for (int i = 0; i < date->sectionCount() && date->sectionAt(i) != wanted; ++i) {
        while (at < shown.size() && shown.at(at).isLetterOrNumber())
            ++at;
        while (at < shown.size() && !shown.at(at).isLetterOrNumber())
            ++at;
    }
    const int inside = qMin(at + 1, int(shown.size()));
    QPoint point(1, text->height() / 2);
    for (int x = 0; x < text->width(); ++x)
        if (text->cursorPositionAt(QPoint(x, text->height() / 2)) == inside) {
            point.setX(x);
            break;
        }
    if (entry.startsWith(QLatin1String("double")))
        QTest::mouseDClick(text, Qt::LeftButton, {}, point);
    else
        QTest::mouseClick(text, Qt::LeftButton, {}, point);
    if (!shown.trimmed().isEmpty())
        QCOMPARE(date->currentSection(), wanted);
}

}

void tst_keyboardUse::typedDateIsStored_data()
{
    typedDateRows(true);
}

// "07.04.2026" typed into the record editor's date is 7 April 2026 once
// saved, however the keyboard came into the field. A date that does not
// exist is told; the first Enter after it shows the date the field kept,
// and the next saves that.
void tst_keyboardUse::typedDateIsStored()
{
    QFETCH(QString, locale);
    QFETCH(QString, keys);
    QFETCH(QString, entry);
    QFETCH(bool, empty);
    QFETCH(QDate, typed);
    QFETCH(QString, read);
    const LocaleAtStake pinned(locale);
    const QDate held = empty ? QDate() : QDate(2025, 11, 23);
    QSqlQuery q(*w->database());
    QVERIFY(q.exec("UPDATE t1 SET f3 = 0 WHERE f1 = 'Zed'"));
    QVERIFY(q.exec(QStringLiteral("UPDATE t1 SET f3 = %1 WHERE f1 = 'Bob'").arg(QDate(2025, 11, 23).toJulianDay())));
    QVERIFY(visitPersons());
    const QString who = empty ? "Zed" : "Bob";
    if (empty)
        press(QKeySequence(Qt::Key_Down));
    openEditor(QKeySequence(Qt::CTRL | Qt::Key_E), [&](QWidget *editor) {
        auto *date = editor->findChild<nullDateEdit *>("date_2");
        QCOMPARE(date->isNull(), empty);
        press(QKeySequence(Qt::Key_Tab));
        press(QKeySequence(Qt::Key_Tab));
        typeDate(date, entry, keys);
        press(QKeySequence(Qt::Key_Return));
        if (!typed.isValid()) {
            QTest::qWait(50);
            QVERIFY(editor->isVisible());
            QCOMPARE(focused(), date);
            QCOMPARE(date->isNull(), empty);
            if (!empty)
                QCOMPARE(date->date(), held);
            toldOfDate(date, read, held);
            press(QKeySequence(Qt::Key_Return));
        }
        QTRY_VERIFY(!editor->isVisible());
    });
    QVERIFY(q.exec("SELECT f3 FROM t1 WHERE f1 = '" + who + "'") && q.next());
    const QDate stored = typed.isValid() ? typed : held;
    QCOMPARE(q.value(0).toLongLong(), stored.isValid() ? stored.toJulianDay() : 0);
}

void tst_keyboardUse::typedDateFilters_data()
{
    typedDateRows(false);
}

// The same typed into the filter's date lists the records from that day on,
// read once the date is complete; a date that does not exist is told, and
// no list is read.
void tst_keyboardUse::typedDateFilters()
{
    QFETCH(QString, locale);
    QFETCH(QString, keys);
    QFETCH(QString, entry);
    QFETCH(QDate, typed);
    QFETCH(QString, read);
    const LocaleAtStake pinned(locale);
    omObject o = persons();
    auto *born = static_cast<omDateField *>(o.fieldById(3));
    born->inFilter = true;
    born->filterInitial = 1;
    born->filterOffset = -20000; // every record at first
    w->structurePage()->saveEditedObj(o);
    const QDate zed = typed.isValid() ? typed : QDate(2026, 4, 7);
    QSqlQuery q(*w->database());
    QVERIFY(q.exec(QStringLiteral("UPDATE t1 SET f3 = %1 WHERE f1 = 'Bob'").arg(zed.addDays(-1).toJulianDay())));
    QVERIFY(q.exec(QStringLiteral("UPDATE t1 SET f3 = %1 WHERE f1 = 'Zed'").arg(zed.toJulianDay())));
    formSdi *form = visitPersons();
    QVERIFY(form);
    QCOMPARE(form->list->rows()->rowCount(), 2);
    auto *date = form->filterArea->findChild<QDateEdit *>();
    QVERIFY(date);
    const QDate held = date->date();
    QSignalSpy filtered(form->filterArea, &areaFilter::FilterChanged);
    // From the name's filter, the row above, as a person moves on.
    form->filterArea->findChild<QLineEdit *>()->setFocus(Qt::MouseFocusReason);
    press(QKeySequence(Qt::Key_Tab));
    typeDate(date, entry, keys);
    if (focused() == date)
        press(QKeySequence(Qt::Key_Return));
    toldOfDate(date, read, held);
    if (typed.isValid()) {
        QCOMPARE(date->date(), typed);
        QCOMPARE(filtered.count(), 1);
        QCOMPARE(form->list->rows()->rowCount(), 1);
        QCOMPARE(form->list->rows()->data(form->list->rows()->index(0, 0)).toString(), QString("Zed"));
    } else {
        QCOMPARE(date->date(), held);
        QCOMPARE(filtered.count(), 0);
        QCOMPARE(form->list->rows()->rowCount(), 2);
    }
}

void tst_keyboardUse::toldDateHoldsSave_data()
{
    QTest::addColumn<QString>("save"); // how the save is asked for, twice
    QTest::addColumn<QString>("before"); // where the keyboard went after the date was told
    for (const char *save : {"Enter", "Ctrl+S", "click"})
        for (const char *before : {"stays", "tab"})
            QTest::addRow("%s, keyboard %s", save, before) << save << before;
}

// A date told as not existing holds the first save asked for after it, by
// Enter, Ctrl+S or a click on Save, wherever the keyboard went: the editor
// stays open with the keyboard in the date, which shows the date it kept;
// the second saves that date.
void tst_keyboardUse::toldDateHoldsSave()
{
    QFETCH(QString, save);
    QFETCH(QString, before);
    const LocaleAtStake pinned(QStringLiteral("de_DE"));
    const QDate held(2025, 11, 23);
    inBobsDate(held, [&](QWidget *editor, nullDateEdit *date) {
        typeDate(date, QStringLiteral("tab"), QStringLiteral("31.04.2026"));
        toldOfDate(date, QStringLiteral("31.04.2026"), held);
        if (before == QLatin1String("tab"))
            press(QKeySequence(Qt::Key_Tab));
        const auto askSave = [&] {
            if (save == QLatin1String("click"))
                QTest::mouseClick(editor->findChild<QPushButton *>("ctrl_Save"), Qt::LeftButton);
            else
                press(save == QLatin1String("Enter") ? QKeySequence(Qt::Key_Return) : QKeySequence(QKeySequence::Save));
        };
        askSave();
        QTest::qWait(150); // a shortcut clicks its button 100 ms after the key
        QVERIFY(editor->isVisible());
        QCOMPARE(focused(), date);
        QCOMPARE(date->date(), held);
        askSave();
        QTRY_VERIFY(!editor->isVisible());
    });
    QCOMPARE(bobsDate(), held);
}

void tst_keyboardUse::filterDateEditing_data()
{
    // "A" Select All, "V" paste, "C" a click on the filter's Clear, "T" Tab,
    // "E" Enter; other keys are typed.
    QTest::addColumn<QString>("keys");
    QTest::addColumn<QString>("clipboard");
    QTest::addColumn<QDate>("filtered"); // the date filtered from last; none: the date started with
    QTest::addColumn<bool>("told");
    QTest::newRow("date pasted over all") << "AVT" << "07.04.2026" << QDate(2026, 4, 7) << false;
    QTest::newRow("impossible date pasted over all") << "AVE" << "31.04.2026" << QDate() << true;
    QTest::newRow("impossible date pasted, Enter") << "VE" << "29.02.25" << QDate() << true;
    // Clear ends a typing: what was half typed before it is gone.
    QTest::newRow("half typed, then Clear, Tab") << "07.04.20CT" << QString() << QDate::currentDate() << false;
    QTest::newRow("half typed, then Clear, Enter") << "07.04.20CE" << QString() << QDate::currentDate() << false;
    // The dates the editor holds, from before 1752 on, are dates to filter from.
    QTest::newRow("a date of 1700") << "07.04.1700T" << QString() << QDate(1700, 4, 7) << false;
    QTest::newRow("13.09.1752") << "13.09.1752E" << QString() << QDate(1752, 9, 13) << false;
}

// The filter's date edited as a person does, with the keyboard, the
// clipboard and the filter's Clear: the list is read for the date shown,
// and a date that does not exist is told and filters nothing.
void tst_keyboardUse::filterDateEditing()
{
    QFETCH(QString, keys);
    QFETCH(QString, clipboard);
    QFETCH(QDate, filtered);
    QFETCH(bool, told);
    const LocaleAtStake pinned(QStringLiteral("de_DE"));
    omObject o = persons();
    auto *born = static_cast<omDateField *>(o.fieldById(3));
    born->inFilter = true;
    born->filterInitial = 1; // today
    w->structurePage()->saveEditedObj(o);
    QSqlQuery q(*w->database());
    QVERIFY(q.exec(QStringLiteral("UPDATE t1 SET f3 = %1 WHERE f1 = 'Bob'").arg(QDate(1700, 4, 6).toJulianDay())));
    QVERIFY(q.exec(QStringLiteral("UPDATE t1 SET f3 = %1 WHERE f1 = 'Zed'").arg(QDate(2026, 4, 7).toJulianDay())));
    formSdi *form = visitPersons();
    QVERIFY(form);
    auto *date = form->filterArea->findChild<QDateEdit *>();
    QVERIFY(date);
    const QDate held = date->date();
    form->filterArea->findChild<QLineEdit *>()->setFocus(Qt::MouseFocusReason);
    press(QKeySequence(Qt::Key_Tab));
    QCOMPARE(focused(), date);
    QApplication::clipboard()->setText(clipboard);
    QSignalSpy changes(date, &QDateEdit::dateChanged);
    for (QChar c : keys) {
        if (c == 'A')
            press(QKeySequence::SelectAll);
        else if (c == 'V')
            press(QKeySequence::Paste);
        else if (c == 'C')
            QTest::mouseClick(form->filterArea->findChild<QToolButton *>("btn_Clear"), Qt::LeftButton);
        else if (c == 'T')
            press(QKeySequence(Qt::Key_Tab));
        else if (c == 'E')
            press(QKeySequence(Qt::Key_Return));
        else
            typeChar(c);
    }
    const entryNotice *notice = entryNotice::of(date);
    QCOMPARE(notice && notice->isVisible(), told);
    QCOMPARE(date->date(), filtered.isValid() ? filtered : held);
    if (!filtered.isValid())
        QCOMPARE(changes.count(), 0);
    QStringList rows;
    for (int i = 0; i < form->list->rows()->rowCount(); ++i)
        rows << form->list->rows()->data(form->list->rows()->index(i, 0)).toString();
    const QDate from = date->date();
    QStringList expected;
    if (QDate(1700, 4, 6) >= from)
        expected << "Bob";
    if (QDate(2026, 4, 7) >= from)
        expected << "Zed";
    rows.sort();
    QCOMPARE(rows, expected);
}

void tst_keyboardUse::tabLeavesDate_data()
{
    QTest::addColumn<QString>("where"); // editor or filter
    QTest::addColumn<QString>("entry"); // tab, click day, typed
    QTest::addColumn<bool>("back");     // Shift+Tab
    for (const char *where : {"editor", "filter"})
        for (const char *entry : {"tab", "click day", "typed"})
            for (bool back : {false, true})
                QTest::addRow("%s, %s, %s", where, entry, back ? "Shift+Tab" : "Tab") << where << entry << back;
}

// Tab and Shift+Tab leave the date for the next or previous field, whatever
// section the keyboard is in: "99" typed then goes to that field, not into
// the date's month. A separator and the arrow keys move between the
// sections.
void tst_keyboardUse::tabLeavesDate()
{
    QFETCH(QString, where);
    QFETCH(QString, entry);
    QFETCH(bool, back);
    const LocaleAtStake pinned(QStringLiteral("de_DE"));
    const QDate march3(2026, 3, 3);
    const auto leave = [&](QDateEdit *date) {
        if (entry == QLatin1String("click day"))
            clickSection(date, entry);
        else if (entry == QLatin1String("typed"))
            for (QChar c : QStringLiteral("04.03."))
                typeChar(c);
        press(back ? QKeySequence(Qt::SHIFT | Qt::Key_Backtab) : QKeySequence(Qt::Key_Tab));
        QVERIFY(focused() != date && !date->isAncestorOf(focused()));
        QTest::keyClicks(focused(), "99");
    };
    const QDate expected = entry == QLatin1String("typed") ? QDate(2026, 3, 4) : march3;
    if (where == QLatin1String("editor")) {
        inBobsDate(march3, [&](QWidget *editor, nullDateEdit *date) {
            leave(date);
            QCOMPARE(focusName(), back ? QString("dspin_1") : QString("rb_0"));
            QCOMPARE(date->date(), expected);
            // Back in the date: a separator moves on to the month.
            date->setFocus(Qt::TabFocusReason);
            typeChar(QLatin1Char('.'));
            QCOMPARE(date->currentSection(), QDateTimeEdit::MonthSection);
            // The arrow keys move into the year and back into the month.
            for (int i = 0; i < 6 && date->currentSection() != QDateTimeEdit::YearSection; ++i)
                press(QKeySequence(Qt::Key_Right));
            QCOMPARE(date->currentSection(), QDateTimeEdit::YearSection);
            for (int i = 0; i < 6 && date->currentSection() != QDateTimeEdit::MonthSection; ++i)
                press(QKeySequence(Qt::Key_Left));
            QCOMPARE(date->currentSection(), QDateTimeEdit::MonthSection);
            QTest::keyClicks(focused(), "05");
            press(QKeySequence(Qt::Key_Return));
            QTRY_VERIFY(!editor->isVisible());
        });
        QCOMPARE(bobsDate(), QDate(expected.year(), 5, expected.day()));
        return;
    }
    omObject o = persons();
    auto *born = static_cast<omDateField *>(o.fieldById(3));
    born->inFilter = true;
    born->filterInitial = 0;
    w->structurePage()->saveEditedObj(o);
    formSdi *form = visitPersons();
    QVERIFY(form);
    auto *date = form->filterArea->findChild<QDateEdit *>();
    auto *name = form->filterArea->findChild<QLineEdit *>();
    name->setFocus(Qt::MouseFocusReason);
    press(QKeySequence(Qt::Key_Tab));
    QCOMPARE(focused(), date);
    const QDate held = date->date();
    leave(date);
    if (back)
        QCOMPARE(focused(), name);
    QCOMPARE(date->date(), entry == QLatin1String("typed") ? QDate(held.year(), 3, 4) : held);
}

void tst_keyboardUse::everyShortFormatIsRead_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("keys");
    QTest::addColumn<QString>("entry");
    // Each short format of the toolkit's locales once (a year of two digits
    // shown with four, as the fields show it), under the locale that names
    // it best known here.
    const QStringList known{"C", "en_US", "de_DE", "ru_RU", "uk_UA", "hu_HU", "ko_KR", "bg_BG", "sv_SE", "ar_EG",
                            "ja_JP", "zh_CN", "hr_HR", "sl_SI", "sk_SK", "fi_FI", "pl_PL", "sr_RS", "nl_NL",
                            "mn_MN", "en_GB", "es_PA", "as_IN", "my_MM", "kkj_CM", "nl_BE", "bs_BA"};
    QMap<QString, QString> formats;
    for (const QLocale &l : QLocale::matchingLocales(QLocale::AnyLanguage, QLocale::AnyScript, QLocale::AnyTerritory)) {
        QString format = l.dateFormat(QLocale::ShortFormat);
        if (!format.contains(QLatin1String("yyyy")))
            format.replace(QLatin1String("yy"), QLatin1String("yyyy"));
        const QString name = l.language() == QLocale::C ? QStringLiteral("C") : l.name();
        // A variant's name may stand for another locale (en_US_POSIX for en_US).
        if (QLocale(name).dateFormat(QLocale::ShortFormat) != l.dateFormat(QLocale::ShortFormat))
            continue;
        if (!formats.contains(format) || (known.contains(name) && !known.contains(formats.value(format))))
            formats.insert(format, name);
    }
    QVERIFY2(formats.size() >= 25, qPrintable(QString::number(formats.size())));
    const QDate april7(2026, 4, 7);
    static const QRegularExpression twoDigits(QStringLiteral("(?<![dM])(dd|MM)(?![dM])"));
    for (auto it = formats.cbegin(); it != formats.cend(); ++it) {
        const QLocale locale(it.value());
        QString bare = it.key();
        bare.replace(twoDigits, QStringLiteral("\\1")).replace(QLatin1String("dd"), QLatin1String("d"));
        bare.replace(QRegularExpression(QStringLiteral("(?<!M)MM(?!M)")), QStringLiteral("M"));
        QStringList typings{locale.toString(april7, it.key())};
        if (!typings.contains(locale.toString(april7, bare)))
            typings << locale.toString(april7, bare);
        // In Latin digits too, where the locale has digits of its own.
        for (qsizetype i = 0, n = typings.size(); i < n; ++i) {
            QString latin = typings.at(i);
            for (QChar &c : latin)
                if (c.isDigit())
                    c = QChar(u'0' + c.digitValue());
            if (!typings.contains(latin))
                typings << latin;
        }
        // After Tab, and as written after a click on the middle section.
        const QChar middle = QString(it.key()).remove(QRegularExpression(QStringLiteral("'[^']*'"))).remove(
            QRegularExpression(QStringLiteral("[^dMy]"))).replace(QRegularExpression(QStringLiteral("(.)\\1+")), QStringLiteral("\\1")).at(1);
        const QString click = QLatin1String(middle == 'd' ? "click day" : middle == 'M' ? "click month" : "click year");
        for (const QString &entry : {QStringLiteral("tab"), click})
            for (const QString &keys : std::as_const(typings)) {
                if (entry != QLatin1String("tab") && keys != typings.first())
                    continue;
                QString shown;
                for (QChar c : keys)
                    shown += c.unicode() < 0x80 ? QString(c)
                                                : QStringLiteral("<U+%1>").arg(c.unicode(), 4, 16, QLatin1Char('0'));
                QTest::addRow("%s %s: %s after %s", qPrintable(it.value()), qPrintable(it.key()), qPrintable(shown),
                              qPrintable(entry))
                    << it.value() << keys << entry;
            }
    }
}

// 7 April 2026 typed into the record editor's date as the system's short
// format writes it is stored as that day, in every format the toolkit's
// locales have: literal text, a dot after the last number, the year first,
// month names, the locale's own digits and the marks around separators.
// Nothing is told on the way.
void tst_keyboardUse::everyShortFormatIsRead()
{
    QFETCH(QString, locale);
    QFETCH(QString, keys);
    QFETCH(QString, entry);
    const LocaleAtStake pinned(locale);
    inBobsDate(QDate(2025, 11, 23), [&](QWidget *editor, nullDateEdit *date) {
        typeDate(date, entry, keys);
        const entryNotice *told = entryNotice::of(date);
        QVERIFY(!told || !told->isVisible());
        press(QKeySequence(Qt::Key_Return));
        QTRY_VERIFY(!editor->isVisible());
    });
    QCOMPARE(bobsDate(), QDate(2026, 4, 7));
}

// Ctrl+S saves while the keyboard is still in the date: a year typed with
// two digits is read before the save.
void tst_keyboardUse::shortYearSavedByShortcut()
{
    const LocaleAtStake pinned(QStringLiteral("de_DE"));
    inBobsDate(QDate(2020, 6, 13), [&](QWidget *editor, nullDateEdit *date) {
        QTest::keyClicks(date, "07.04.19");
        press(QKeySequence::Save);
        QTRY_VERIFY(!editor->isVisible());
    });
    QCOMPARE(bobsDate(), QDate(2019, 4, 7));
}

void tst_keyboardUse::unfinishedDateHeldByClick_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("keys");
    QTest::addColumn<QString>("before"); // how the field was left before Save: "" by the click on it
    QTest::addColumn<int>("clicks");     // on Save, until the editor closes
    QTest::addColumn<QDate>("stored");
    // The record holds 13 June 2020; the day and month typed are taken as
    // typed, the year held.
    const QDate held(2020, 4, 7);
    for (const char *locale : {"de_DE", "en_US"}) {
        const QString unfinished = locale == QByteArray("de_DE") ? "07.04.202" : "4/7/202";
        QTest::addRow("%s unfinished, Save clicked", locale) << locale << unfinished << "" << 2 << held;
        QTest::addRow("%s unfinished, Tab, Save clicked", locale) << locale << unfinished << "tab" << 1 << held;
        QTest::addRow("%s unfinished, name clicked, Save clicked", locale)
            << locale << unfinished << "click name" << 1 << held;
        QTest::addRow("%s unfinished, Save pressed and left, Save clicked", locale)
            << locale << unfinished << "press Save, drag off" << 1 << held;
        QTest::addRow("%s whole date, Save clicked", locale)
            << locale << (locale == QByteArray("de_DE") ? "07.04.2026" : "4/7/2026") << "" << 1 << QDate(2026, 4, 7);
    }
}

// A date typed unfinished ("07.04.202") falls back to the date it held as
// the mouse takes the keyboard to Save: that click shows the date and puts
// the keyboard back into it, the next click saves it. A fallback seen
// before, the field left by Tab or by a click elsewhere, holds no click.
void tst_keyboardUse::unfinishedDateHeldByClick()
{
    QFETCH(QString, locale);
    QFETCH(QString, keys);
    QFETCH(QString, before);
    QFETCH(int, clicks);
    QFETCH(QDate, stored);
    const LocaleAtStake pinned(locale);
    inBobsDate(QDate(2020, 6, 13), [&](QWidget *editor, nullDateEdit *date) {
        auto *text = date->findChild<QLineEdit *>();
        auto *save = editor->findChild<QPushButton *>("ctrl_Save");
        for (const QChar c : keys)
            QTest::keyClick(focused(), c.toLatin1());
        QCOMPARE(text->text(), keys);
        if (before == "tab") {
            press(QKeySequence(Qt::Key_Tab));
        } else if (before == "click name") {
            QTest::mouseClick(editor->findChild<QLineEdit *>("edit_0"), Qt::LeftButton);
            QCOMPARE(focusName(), QString("edit_0"));
        } else if (before == "press Save, drag off") {
            // The press shows the date held; the button let go of elsewhere.
            QTest::mousePress(save, Qt::LeftButton);
            QCOMPARE(text->text(), date->date().toString(date->displayFormat()));
            QTest::mouseMove(save, QPoint(-20, -20));
            QTest::mouseRelease(save, Qt::LeftButton, {}, QPoint(-20, -20));
            QVERIFY(editor->isVisible());
        }
        QVERIFY(focused() != date || before.isEmpty());
        for (int i = 1; i < clicks; ++i) {
            QTest::mouseClick(save, Qt::LeftButton);
            QVERIFY(editor->isVisible());
            QCOMPARE(focused(), date);
            QCOMPARE(text->text(), date->date().toString(date->displayFormat()));
        }
        QTest::mouseClick(save, Qt::LeftButton);
        QTRY_VERIFY(!editor->isVisible());
    });
    QCOMPARE(bobsDate(), stored);
}

void tst_keyboardUse::refusedCharacterIsTold_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("pasted");
    QTest::addColumn<QString>("held");
    QTest::newRow("typed") << QString("Müller & Söhne") << QString() << QString("Müller  Söhne");
    QTest::newRow("pasted") << QString("Müller ") << QString("& Söhne") << QString("Müller ");
}

// A one-line text takes no "&", "<", ">" or "|"; a notice says so when a
// key or a paste is refused, and the keys typed after it reach the field.
void tst_keyboardUse::refusedCharacterIsTold()
{
    QFETCH(QString, typed);
    QFETCH(QString, pasted);
    QFETCH(QString, held);
    QVERIFY(visitPersons());
    openEditor(QKeySequence(Qt::Key_Insert), [&](QWidget *editor) {
        auto *edit = qobject_cast<QLineEdit *>(focused());
        QVERIFY(edit);
        const qsizetype refusedAt = typed.indexOf('&');
        for (qsizetype i = 0; i < typed.size(); ++i) {
            personActions::typeChar(typed.at(i));
            // Nothing is told before the refusal, and the notice stays after it.
            QCOMPARE(entryNotice::of(edit) != nullptr, refusedAt >= 0 && i >= refusedAt);
        }
        if (refusedAt >= 0) {
            QVERIFY(entryNotice::of(edit)->isVisible());
            QCOMPARE(entryNotice::of(edit)->text(), QString("This field does not take the characters & < > |"));
        }
        if (!pasted.isEmpty()) {
            QVERIFY(!entryNotice::of(edit));
            QApplication::clipboard()->setText(pasted);
            press(QKeySequence::Paste);
            QVERIFY(entryNotice::of(edit) && entryNotice::of(edit)->isVisible());
        }
        // The notice took neither the focus nor the window.
        QCOMPARE(focused(), edit);
        QCOMPARE(QApplication::activeWindow(), editor);
        QCOMPARE(edit->text(), held);
        // It goes when the keyboard leaves the field.
        press(QKeySequence(Qt::Key_Tab));
        QVERIFY(!entryNotice::of(edit)->isVisible());
        press(QKeySequence(Qt::Key_Return));
        QTRY_VERIFY(!editor->isVisible());
    });
    QCOMPARE(names(), (QStringList{"Bob", held.trimmed(), "Zed"}));
}

// The filter's text takes no "|" (it would split the list request): the
// same notice says so, and the rest of the typing filters.
void tst_keyboardUse::filterTextTellsRefusal()
{
    formSdi *form = visitPersons();
    QVERIFY(form);
    auto *text = form->filterArea->findChild<QLineEdit *>();
    QVERIFY(text);
    text->setFocus(Qt::MouseFocusReason);
    for (const QChar c : QString("Z|e"))
        personActions::typeChar(c);
    QCOMPARE(text->text(), QString("Ze"));
    QVERIFY(entryNotice::of(text) && entryNotice::of(text)->isVisible());
    QCOMPARE(entryNotice::of(text)->text(), QString("This field does not take the characters |"));
    QCOMPARE(focused(), text);
    QCOMPARE(form->list->rows()->rowCount(), 1);
}

// --- the browse form -----------------------------------------------------------

void tst_keyboardUse::deleteKeyInBrowseForm_data()
{
    QTest::addColumn<QString>("where");
    QTest::addColumn<int>("answer"); // 0 Yes, 1 No
    QTest::addColumn<int>("questions");
    QTest::addColumn<QStringList>("left");
    QTest::newRow("in the list, No") << "list" << 1 << 1 << QStringList{"Bob", "Zed"};
    QTest::newRow("in the list, Yes") << "list" << 0 << 1 << QStringList{"Zed"};
    QTest::newRow("in the filter text") << "filter" << 0 << 0 << QStringList{"Bob", "Zed"};
}

// Delete in the list asks to delete the record, and the list keeps the
// keyboard after it reloaded; in the filter's text Delete deletes a
// character and asks nothing.
void tst_keyboardUse::deleteKeyInBrowseForm()
{
    QFETCH(QString, where);
    QFETCH(int, answer);
    QFETCH(int, questions);
    QFETCH(QStringList, left);
    formSdi *form = visitPersons();
    QVERIFY(form);
    auto *filterText = form->filterArea->findChild<QLineEdit *>();
    if (where == "filter") {
        QTest::mouseClick(filterText, Qt::LeftButton);
        QTest::keyClicks(filterText, "Bo");
        QTest::keyClick(filterText, Qt::Key_Home);
    }
    QWidget *before = focused();
    TestEnv::clearBoxes();
    TestEnv::answerNext(answer);
    press(QKeySequence(QKeySequence::Delete));
    QTest::qWait(150); // a shortcut clicks its button 100 ms after the key
    QCOMPARE(TestEnv::boxes().size(), questions);
    if (questions)
        QCOMPARE(TestEnv::boxes().first().title, QString("Record deletion"));
    else
        QCOMPARE(filterText->text(), QString("o"));
    QCOMPARE(names(), left);
    QCOMPARE(focused(), before);
    if (where == "list") {
        QCOMPARE(form->list->selected(), form->list->rows()->recordId(0));
        press(QKeySequence(Qt::Key_Down));
        QCOMPARE(form->list->selected(), form->list->rows()->recordId(left.size() - 1));
    }
}

// --- the object dialog -----------------------------------------------------------

void tst_keyboardUse::objectDialogKeys_data()
{
    QTest::addColumn<QString>("control");
    QTest::addColumn<QKeySequence>("key");
    QTest::addColumn<bool>("closes");
    QTest::addColumn<QStringList>("fields"); // of the dialog's list after the key
    QTest::addColumn<bool>("saved");
    QTest::newRow("Enter on a toolbox kind") << "listToolbox" << QKeySequence(Qt::Key_Return) << false
                                             << QStringList{"String", "Number"} << false;
    QTest::newRow("Enter in the name") << "editName" << QKeySequence(Qt::Key_Return) << true
                                       << QStringList{"String"} << true;
    QTest::newRow("Ctrl+S in the toolbox") << "listToolbox" << QKeySequence(QKeySequence::Save) << true
                                           << QStringList{"String"} << true;
    QTest::newRow("Escape") << "editName" << QKeySequence(Qt::Key_Escape) << true << QStringList{"String"} << false;
}

// A keyboard user adds a field with Enter on its kind, as a double click
// does; Enter elsewhere and Ctrl+S save, Escape cancels.
void tst_keyboardUse::objectDialogKeys()
{
    QFETCH(QString, control);
    QFETCH(QKeySequence, key);
    QFETCH(bool, closes);
    QFETCH(QStringList, fields);
    QFETCH(bool, saved);
    openObjectDialog([&](QWidget *dialog) {
        QTest::keyClicks(focused(), "Thing");
        auto *tools = dialog->findChild<QListWidget *>("listToolbox");
        auto *list = dialog->findChild<QListWidget *>("listFields");
        // The first field by keyboard: Tab to the toolbox, Enter on its first kind.
        while (focused() != tools && !focusName().isEmpty())
            press(QKeySequence(Qt::Key_Tab));
        QCOMPARE(focused(), tools);
        QCOMPARE(tools->currentRow(), 0);
        press(QKeySequence(Qt::Key_Return));
        QCOMPARE(itemTexts(list), QStringList{"String"});
        QVERIFY(dialog->isVisible());
        if (control == "listToolbox")
            press(QKeySequence(Qt::Key_Down));
        else
            dialog->findChild<QWidget *>(control)->setFocus(Qt::TabFocusReason);
        press(key);
        if (closes)
            QTRY_VERIFY(!dialog->isVisible());
        else
            QVERIFY(dialog->isVisible());
        QCOMPARE(itemTexts(list), fields);
    });
    omObject *thing = w->objectByName("Thing");
    QCOMPARE(thing != nullptr, saved);
    if (thing)
        QCOMPARE(fieldNames(*thing), fields);
}

// Tab follows the rows of the properties page, then the buttons, then the
// toolbox, its hint and the field list.
void tst_keyboardUse::objectDialogTabOrder()
{
    openObjectDialog([](QWidget *) {
        QStringList stops;
        for (int i = 0; i < 10; ++i) {
            stops << focusName();
            press(QKeySequence(Qt::Key_Tab));
        }
        QCOMPARE(stops, (QStringList{"editName", "rbSortDesc", "rbImpExpShow", "rbInLeftMenu_Show", "sliderRatio",
                                     "ctrl_Save", "ctrl_Cancel", "listToolbox", "label_Hint", "listFields"}));
        QCOMPARE(focusName(), QString("editName"));
    });
}

// --- the small dialogs: a constant, a detail tab ---------------------------------

void tst_keyboardUse::nameDialogsKeys_data()
{
    QTest::addColumn<QString>("dialog");
    QTest::addColumn<QKeySequence>("key");
    QTest::addColumn<bool>("saved");
    for (const char *dialog : {"modalConst", "modalName"}) {
        QTest::addRow("%s, Enter", dialog) << dialog << QKeySequence(Qt::Key_Return) << true;
        QTest::addRow("%s, Ctrl+S", dialog) << dialog << QKeySequence(QKeySequence::Save) << true;
        QTest::addRow("%s, Escape", dialog) << dialog << QKeySequence(Qt::Key_Escape) << false;
    }
}

// The name field has the keyboard when the dialog opens; Tab goes on to
// the value (a constant's) and Enter or Ctrl+S save from there; Escape
// cancels. The page or dialog below has the keyboard again afterwards.
void tst_keyboardUse::nameDialogsKeys()
{
    QFETCH(QString, dialog);
    QFETCH(QKeySequence, key);
    QFETCH(bool, saved);
    const auto typeAndPress = [dialog, key](QWidget *d) {
        QCOMPARE(d->objectName(), dialog);
        QTRY_COMPARE(focusName(), QString("editName"));
        QTest::keyClicks(focused(), "Extra");
        if (dialog == "modalConst") {
            press(QKeySequence(Qt::Key_Tab));
            QCOMPARE(focusName(), QString("editValue"));
            QTest::keyClicks(focused(), "20");
        }
        press(key);
        QTRY_VERIFY(!d->isVisible());
    };
    if (dialog == "modalConst") {
        w->findChild<QAction *>(QStringLiteral("actionConst"))->trigger();
        QWidget *table = focused();
        QCOMPARE(focusName(), QString("tbl_Const"));
        NextModal next(typeAndPress);
        QTest::mouseClick(w->findChild<QWidget *>("sdiConstants")->findChild<QToolButton *>("btn_Create"), Qt::LeftButton);
        QVERIFY(next.ran);
        reactivate(w.get());
        QCOMPARE(w->constants()->value("Extra", "none"), QString(saved ? "20" : "none"));
        QCOMPARE(focused(), table);
        return;
    }
    openObjectDialog([&](QWidget *objectDialog) {
        auto *tabs = objectDialog->findChild<QTabWidget *>("tabs_PropTabs");
        tabs->setCurrentIndex(1);
        QWidget *before = focused();
        NextModal next(typeAndPress);
        QTest::mouseClick(objectDialog->findChild<QToolButton *>("btn_DetCreate"), Qt::LeftButton);
        QVERIFY(next.ran);
        QApplication::setActiveWindow(objectDialog);
        auto *table = objectDialog->findChild<QTableWidget *>("tbl_DetailTabs");
        QCOMPARE(table->rowCount(), saved ? 2 : 1);
        QCOMPARE(table->item(table->rowCount() - 1, 0)->text(), QString(saved ? "Extra" : "Detail"));
        QCOMPARE(focused(), before);
    });
}

namespace {

// Alt (or nothing) and the letter a text marks, as a person types it: the
// key and its text, so that a Cyrillic letter arrives as on a Cyrillic layout.
void typeMnemonic(QWidget *target, const QString &text, Qt::KeyboardModifiers modifiers)
{
    const QKeySequence mnemonic = QKeySequence::mnemonic(text);
    QVERIFY2(!mnemonic.isEmpty(), qPrintable(text));
    const Qt::Key key = mnemonic[0].key();
    QTest::sendKeyEvent(QTest::Click, target, key, QString(QChar(key)).toLower(), modifiers);
}

}

void tst_keyboardUse::altOpensMenus_data()
{
    QTest::addColumn<QString>("language");
    for (const char *language : {"English", "German", "Russian", "Ukrainian"})
        QTest::newRow(language) << QString::fromLatin1(language);
}

// Alt and a menu title's letter open that menu; the letter of an entry then
// chooses it: here the structure and the promo pages, which open no dialog.
void tst_keyboardUse::altOpensMenus()
{
    QFETCH(QString, language);
    restartWith(QStringLiteral("Language"), language);
    QCOMPARE(w->translator()->language, language);

    const QList<QAction *> titles = w->menuBar()->actions();
    QCOMPARE(titles.size(), 2);
    for (QAction *title : titles) {
        QMenu *menu = title->menu();
        QVERIFY(menu);
        for (QAction *entry : menu->actions()) {
            if (entry->isSeparator())
                continue;
            typeMnemonic(w.get(), title->text(), Qt::AltModifier);
            QTRY_VERIFY2(menu->isVisible(), qPrintable(title->text()));
            const QString name = entry->objectName();
            if (name != QLatin1String("actionStruct") && name != QLatin1String("actionPromo")) {
                QTest::keyClick(menu, Qt::Key_Escape);
                QTRY_VERIFY(!menu->isVisible());
                QTest::keyClick(w->menuBar(), Qt::Key_Escape);
                continue;
            }
            QSignalSpy chosen(entry, &QAction::triggered);
            typeMnemonic(menu, entry->text(), Qt::NoModifier);
            QTRY_COMPARE(chosen.count(), 1);
            QTRY_VERIFY(!menu->isVisible());
            QWidget *page = name == QLatin1String("actionStruct") ? static_cast<QWidget *>(w->structurePage())
                                                                  : w->findChild<QWidget *>(QStringLiteral("sdiPromo"));
            QVERIFY(page);
            QTRY_VERIFY(page->isVisible());
        }
    }
    // The texts outside the menus carry no mark: the settings dialog's title.
    QCOMPARE(w->translator()->translate(QStringLiteral("Settings")).count(QLatin1Char('&')), 0);
}

void tst_keyboardUse::tabShowsFocus_data()
{
    QTest::addColumn<QString>("window");
    QTest::addColumn<int>("fontSize");
    for (int size : {10, 18})
        for (const char *window : {"object dialog", "record editor", "browse form", "settings"})
            QTest::addRow("%s at %d pt", window, size) << QString::fromLatin1(window) << size;
}

// Tab by Tab through a window: each step changes what the window shows,
// since the control that has the focus shows it. The pictures are kept
// when VESK_PICTURES_DIR names a folder.
void tst_keyboardUse::tabShowsFocus()
{
    QFETCH(QString, window);
    QFETCH(int, fontSize);
    const ProgramStyle programStyle;
    restartWith(QStringLiteral("FontSize"), fontSize);
    const QString target = qEnvironmentVariable("VESK_PICTURES_DIR");
    const QString stem = QString(window).replace(QLatin1Char(' '), QLatin1Char('-')) + QString::number(fontSize);
    const auto walk = [&](QWidget *shown) {
        QImage before = shown->grab().toImage();
        QStringList unchanged;
        for (int step = 1; step <= 6; ++step) {
            const QString from = focusName();
            press(QKeySequence(Qt::Key_Tab));
            QTest::qWait(20);
            const QImage after = shown->grab().toImage();
            if (!target.isEmpty())
                QVERIFY(after.save(QStringLiteral("%1/tab-%2-%3.png").arg(target, stem).arg(step)));
            if (after == before)
                unchanged << from + QStringLiteral(" -> ") + focusName();
            before = after;
        }
        QVERIFY2(unchanged.isEmpty(), qPrintable(unchanged.join(QStringLiteral(", "))));
    };
    if (window == "object dialog") {
        openObjectDialog([&](QWidget *dialog) { walk(dialog); });
    } else if (window == "record editor") {
        QVERIFY(visitPersons());
        openEditor(QKeySequence(Qt::Key_Insert), [&](QWidget *editor) { walk(editor); });
    } else if (window == "browse form") {
        QVERIFY(visitPersons());
        walk(w.get());
    } else {
        runModal<modalOptions>(w.get(), "actionSettings", "modalOptions", [&](modalOptions *d) {
            QApplication::setActiveWindow(d);
            d->findChild<QWidget *>(QStringLiteral("boxLanguage"))->setFocus(Qt::TabFocusReason);
            walk(d);
        });
    }
}

// --- the constants page, a new object's button, the list's Return -------------

namespace {

QStringList constantNames(QTableWidget *table)
{
    QStringList out;
    for (int r = 0; r < table->rowCount(); ++r)
        out << table->item(r, 0)->text();
    return out;
}

// Where Tab goes from the control that has the keyboard, until it is back.
QStringList tabCycle(int most = 80)
{
    QWidget *first = focused();
    QStringList stops{focusName()};
    for (int i = 0; i < most; ++i) {
        press(QKeySequence(Qt::Key_Tab));
        if (focused() == first)
            return stops;
        stops << focusName();
    }
    return stops << QStringLiteral("<no way back>");
}

}

// Create, edit and delete a constant, and leave the table, with the keyboard alone.
void tst_keyboardUse::constantsByKeyboard()
{
    w->findChild<QAction *>(QStringLiteral("actionConst"))->trigger();
    auto *table = qobject_cast<QTableWidget *>(focused());
    QVERIFY(table);
    QCOMPARE(table->objectName(), QString("tbl_Const"));
    const auto typeInto = [](const QString &name, const QString &value) {
        return [name, value](QWidget *d) {
            QCOMPARE(d->objectName(), QString("modalConst"));
            QTRY_COMPARE(focusName(), QString("editName"));
            QTest::keyClick(focused(), Qt::Key_A, Qt::ControlModifier);
            QTest::keyClicks(focused(), name);
            press(QKeySequence(Qt::Key_Tab));
            QTest::keyClick(focused(), Qt::Key_A, Qt::ControlModifier);
            QTest::keyClicks(focused(), value);
            press(QKeySequence(Qt::Key_Return));
            QTRY_VERIFY(!d->isVisible());
        };
    };
    for (const auto &[name, value] : {std::pair{"Rate", "20"}, std::pair{"City", "Oslo"}}) {
        NextModal next(typeInto(name, value));
        press(QKeySequence(Qt::Key_Insert));
        QTRY_VERIFY(next.ran && !QApplication::activeModalWidget());
        reactivate(w.get());
        QTRY_COMPARE(focused(), table);
    }
    QCOMPARE(constantNames(table), (QStringList{"City", "Rate"}));
    QCOMPARE(table->item(table->currentRow(), 0)->text(), QString("City"));

    // Enter and F2 open the current row, as a double click does.
    press(QKeySequence(Qt::Key_Down));
    for (const QKeySequence &key : {QKeySequence(Qt::Key_Return), QKeySequence(Qt::Key_F2)}) {
        const QString value = key == QKeySequence(Qt::Key_F2) ? "25" : "21";
        NextModal next(typeInto("Rate", value));
        press(key);
        QTRY_VERIFY2(next.ran && !QApplication::activeModalWidget(), qPrintable(key.toString()));
        reactivate(w.get());
        QCOMPARE(w->constants()->value("Rate"), value);
        QTRY_COMPARE(focused(), table);
    }
    // The keypad's Enter too.
    {
        NextModal next(typeInto("Rate", "30"));
        QTest::keyClick(focused(), Qt::Key_Enter, Qt::KeypadModifier);
        QTRY_VERIFY(next.ran && !QApplication::activeModalWidget());
        reactivate(w.get());
        QCOMPARE(w->constants()->value("Rate"), QString("30"));
        QTRY_COMPARE(focused(), table);
    }

    // Delete asks first: No keeps the constant, Yes deletes it.
    TestEnv::clearBoxes();
    TestEnv::answerNext(1);
    press(QKeySequence(QKeySequence::Delete));
    QTRY_COMPARE(TestEnv::boxes().size(), 1);
    QCOMPARE(TestEnv::boxes().first().title, QString("Constant deletion"));
    QCOMPARE(constantNames(table), (QStringList{"City", "Rate"}));
    TestEnv::answerNext(0);
    press(QKeySequence(QKeySequence::Delete));
    QTRY_COMPARE(TestEnv::boxes().size(), 2);
    QTRY_COMPARE(constantNames(table), QStringList{"City"});
    QCOMPARE(w->constants()->keys(), QStringList{"City"});
    QCOMPARE(focused(), table);

    // Tab and Shift+Tab leave the table for the page's buttons, and come back.
    press(QKeySequence(Qt::Key_Tab));
    QVERIFY(focused() != table);
    QVERIFY(qobject_cast<QToolButton *>(focused()));
    press(QKeySequence(Qt::SHIFT | Qt::Key_Backtab));
    QCOMPARE(focused(), table);
    press(QKeySequence(Qt::SHIFT | Qt::Key_Backtab));
    QVERIFY(focused() != table);
}

// Right after a new object is saved its button on the left panel is a Tab
// stop, where it stands after a start: Space opens its browse form.
void tst_keyboardUse::newObjectButtonByTab()
{
    // The objects of init were saved into a running window: start anew.
    restartWith(QStringLiteral("FontSize"), 10);
    const QStringList atStart = [this] {
        w->findChild<QAction *>(QStringLiteral("actionStruct"))->trigger();
        return tabCycle();
    }();
    QVERIFY2(atStart.contains("tool_1"), qPrintable(atStart.join(", ")));
    openObjectDialog([](QWidget *dialog) {
        QTest::keyClicks(focused(), "Thing");
        press(QKeySequence(QKeySequence::Save));
        QTRY_VERIFY(!dialog->isVisible());
    });
    omObject *thing = w->objectByName("Thing");
    QVERIFY(thing);
    const QString button = QStringLiteral("tool_%1").arg(thing->id);
    QVERIFY(focused());
    QStringList cycle = tabCycle();
    QVERIFY2(cycle.contains(button), qPrintable(cycle.join(", ")));
    // The same order as after a start, the new button after the others.
    cycle.removeAll(button);
    QVERIFY2(cycle == atStart, qPrintable(cycle.join(", ") + "\n" + atStart.join(", ")));
    while (focusName() != button)
        press(QKeySequence(Qt::Key_Tab));
    // In sight in the panel, which scrolls when the buttons are many.
    auto *panel = w->findChild<QScrollArea *>(QStringLiteral("scrollToolbar"));
    QVERIFY(panel);
    QVERIFY(panel->viewport()->rect().contains(QRect(focused()->mapTo(panel->viewport(), QPoint(0, 0)), focused()->size())));
    press(QKeySequence(Qt::Key_Space));
    formSdi *form = w->browseForm(thing->id);
    QTRY_VERIFY(form && form->isVisible());
    QCOMPARE(focused(), form->list->table());
}

void tst_keyboardUse::returnOpensRecord_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::newRow("Return") << int(Qt::Key_Return) << int(Qt::NoModifier);
    QTest::newRow("keypad Enter") << int(Qt::Key_Enter) << int(Qt::KeypadModifier);
}

// Return on a row opens that record's editor, as a double click does.
void tst_keyboardUse::returnOpensRecord()
{
    QFETCH(int, key);
    QFETCH(int, modifiers);
    formSdi *form = visitPersons();
    QVERIFY(form);
    QCOMPARE(focused(), form->list->table());
    press(QKeySequence(Qt::Key_Down));
    const int zed = form->list->selected();
    QString shown;
    NextModal next([&](QWidget *editor) {
        QCOMPARE(editor->metaObject()->className(), "formModal");
        auto *name = editor->findChild<QLineEdit *>("edit_0");
        QTRY_COMPARE(name->text(), QString("Zed"));
        shown = name->text();
    });
    QTest::keyClick(focused(), Qt::Key(key), Qt::KeyboardModifiers(modifiers));
    QTRY_VERIFY(next.ran && !QApplication::activeModalWidget());
    QCOMPARE(shown, QString("Zed"));
    reactivate(w.get());
    QCOMPARE(form->list->selected(), zed);
}

// --- focus that shows ------------------------------------------------------------

void tst_keyboardUse::everyStopShowsFocus_data()
{
    QTest::addColumn<QString>("window");
    QTest::addColumn<int>("fontSize");
    for (int size : {0, 10, 18})
        for (const char *window : {"structure page", "object dialog", "browse form"})
            QTest::addRow("%s at %d pt", window, size) << QString::fromLatin1(window) << size;
}

// The whole Tab cycle of a window: at every stop the control's own area
// looks different while it has the keyboard than after it has passed it on.
void tst_keyboardUse::everyStopShowsFocus()
{
    QFETCH(QString, window);
    QFETCH(int, fontSize);
    const ProgramStyle programStyle;
    // 0: the font the desktop gives.
    restartWith(QStringLiteral("FontSize"), fontSize ? QVariant(fontSize) : QVariant());
    const auto walk = [](QWidget *shown) {
        QWidget *first = focused();
        QVERIFY(first);
        QStringList unseen, stops;
        for (int step = 0; step < 80; ++step) {
            QWidget *stop = focused();
            QVERIFY(stop);
            stops << stop->objectName();
           
            const QRect area(stop->mapTo(shown, QPoint(0, 0)), stop->size());
            const QImage with = shown->grab(area).toImage();
            press(QKeySequence(Qt::Key_Tab));
           
            if (focused() == stop)
                continue; // the stop keeps the key (no such stop expected)
            const QImage without = shown->grab(area).toImage();
            if (with == without)
                unseen << QStringLiteral("%1 (%2)").arg(stop->objectName(), stop->metaObject()->className());
            if (focused() == first)
                break;
        }
        QCOMPARE(focused(), first);
        QVERIFY2(unseen.isEmpty(), qPrintable(unseen.join(", ") + " of " + stops.join(", ")));
    };
    if (window == "structure page") {
        w->findChild<QAction *>(QStringLiteral("actionStruct"))->trigger();
        walk(w.get());
    } else if (window == "object dialog") {
        openObjectDialog([&](QWidget *dialog) {
            // With a field, so that its properties take part.
            auto *tools = dialog->findChild<QListWidget *>("listToolbox");
            tools->setFocus(Qt::TabFocusReason);
            press(QKeySequence(Qt::Key_Return));
            dialog->findChild<QWidget *>("editName")->setFocus(Qt::TabFocusReason);
            walk(dialog);
            // The hint, a stop of its own, shows its whole text, inside the outline.
            auto *hint = dialog->findChild<QLabel *>("label_Hint");
            const QMargins room = hint->contentsMargins();
            QVERIFY(std::min({room.left(), room.top(), room.right(), room.bottom()}) >= 2);
            QVERIFY2(hint->height() >= hint->heightForWidth(hint->width()),
                     qPrintable(QStringLiteral("%1 < %2").arg(hint->height()).arg(hint->heightForWidth(hint->width()))));
            const QString target = qEnvironmentVariable("VESK_PICTURES_DIR");
            if (!target.isEmpty()) {
                hint->setFocus(Qt::TabFocusReason);
               
                dialog->grab().save(QStringLiteral("%1/object-dialog-%2pt.png").arg(target).arg(fontSize));
            }
        });
    } else {
        QVERIFY(visitPersons());
        walk(w.get());
    }
}

// When a hand-over fails, its box closes and the keyboard is where it was:
// on the button that started it.
void tst_keyboardUse::focusBackAfterHandOverBox()
{
    formSdi *form = visitPersons();
    QVERIFY(form);
    auto *folder = form->detail->findChild<QToolButton *>(QStringLiteral("btn_Folder"));
    QVERIFY(folder);
    while (focused() != folder && focusName() != "<none>")
        press(QKeySequence(Qt::Key_Tab));
    QCOMPARE(focused(), folder);
    // The real box, closed by its Ok key.
    MessageSeam::setHandler([](const MessageSeam::Box &box) {
        QTimer::singleShot(50, [] {
            if (QWidget *shown = QApplication::activeModalWidget())
                QTest::keyClick(shown, Qt::Key_Return);
        });
        return MessageBoxes::show(box);
    });
    UrlOpener::setHandler([](const QUrl &) { return false; });
    press(QKeySequence(Qt::Key_Space));
    QTRY_VERIFY(!QApplication::activeModalWidget());
    QTest::qWait(100);
    UrlOpener::setHandler({});
    TestEnv::init();
    reactivate(w.get());
    QCOMPARE(focusName(), QString("btn_Folder"));
}

VESK_TEST_MAIN(tst_keyboardUse)
#include "tst_keyboardUse.moc"

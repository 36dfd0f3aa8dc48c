/*
 * Drives the constants page of a real MainWindow the way a person would. Each test opens the page
 * through a menu action, works its Create, Edit and Delete buttons and the modalConst dialog, then
 * checks three things: the table rows, the ConstChanged signal, and the message boxes recorded by
 * TestEnv. It also checks what a window started again in the same folder reads back. init gives
 * every test a fresh folder and clears the recorded boxes, and cleanup leaves that folder, so no
 * stored structure carries from one test into the next. The Edit and Delete helpers select their
 * row first, because they click the button right after.
 */
#include "MainWindow.h"
#include "TestEnv.h"
#include "Types.h"
#include "cmn.h"
#include "entryNotice.h"
#include "ctorFixture.h"
#include "formSdi.h"
#include "omObject.h"
#include "personActions.h"
#include "sdiConstants.h"
#include "sdiObjects.h"
#include "windowFixture.h"

#include <QHeaderView>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSettings>
#include <QSignalSpy>
#include <QTableWidget>
#include <QTabWidget>
#include <QToolButton>

// The constants page on the real main window: reached through its menu,
// changed through its buttons and dialog, stored with the structure, and
// every change rebuilds the browse forms.
class tst_constantsJourney : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void menuShowsPage();
    void createEditDeleteStored();
    void changeRebuildsBrowseForms_data();
    void changeRebuildsBrowseForms();
    void renameOntoOtherRefused();
    void germanTexts();
    void pastedLineBreakBecomesSpace();

private:
    // Triggers the menu action with the given text. It returns the page only when the page is
    // found and visible, so a null result means either that no such action exists or that the page
    // did not come up. The default is the English label; germanTexts passes the German one.
    sdiConstants *openPage(MainWindow *w, const QString &actionText = QStringLiteral("Constants"));
    QTableWidget *table(sdiConstants *page) { return page->findChild<QTableWidget *>("tbl_Const"); }
    QToolButton *button(sdiConstants *page, const char *name) { return page->findChild<QToolButton *>(name); }
    void selectRow(sdiConstants *page, const QString &name);
    void create(sdiConstants *page, const QString &name, const QString &value);
    void editValue(sdiConstants *page, const QString &name, const QString &value);
    void remove(sdiConstants *page, const QString &name, int answer);
    QStringList rows(sdiConstants *page);
};

void tst_constantsJourney::init()
{
    windowFixture::enterFreshFolder(QStringLiteral("consts"));
    TestEnv::clearBoxes();
}

void tst_constantsJourney::cleanup()
{
    windowFixture::leaveFolder();
}

sdiConstants *tst_constantsJourney::openPage(MainWindow *w, const QString &actionText)
{
    QAction *action = windowFixture::menuAction(w, actionText);
    if (!action)
        return nullptr;
    action->trigger();
    auto *page = w->findChild<sdiConstants *>("sdiConstants");
    return page && page->isVisible() ? page : nullptr;
}

void tst_constantsJourney::selectRow(sdiConstants *page, const QString &name)
{
    QTableWidget *t = table(page);
    // Matches the exact text and insists the hit lies in column 0, so a constant is found by its
    // name and never by its value.
    const QList<QTableWidgetItem *> found = t->findItems(name, Qt::MatchExactly);
    QVERIFY2(!found.isEmpty() && found.first()->column() == 0, qPrintable(name));
    // Clicks the item's rectangle on the viewport as a mouse would. The current row is then
    // checked, so a missed click fails here and not later inside a dialog.
    QTest::mouseClick(t->viewport(), Qt::LeftButton, {}, t->visualItemRect(found.first()).center());
    QCOMPARE(t->currentRow(), found.first()->row());
}

using personActions::retype;

void tst_constantsJourney::create(sdiConstants *page, const QString &name, const QString &value)
{
    // Types into the empty fields of a new constant and saves. Nothing is checked here, so callers
    // compare rows afterwards.
    clickIntoModal(button(page, "btn_Create"), QStringLiteral("modalConst"), [name, value](QWidget *d) {
        QTest::keyClicks(d->findChild<QLineEdit *>("editName"), name);
        QTest::keyClicks(d->findChild<QLineEdit *>("editValue"), value);
        QTest::mouseClick(d->findChild<QPushButton *>("ctrl_Save"), Qt::LeftButton);
    });
}

void tst_constantsJourney::editValue(sdiConstants *page, const QString &name, const QString &value)
{
    selectRow(page, name);
    clickIntoModal(button(page, "btn_Edit"), QStringLiteral("modalConst"), [name, value](QWidget *d) {
        // Edit must open with the selected constant's name already filled in. Only the value is
        // changed, through retype, where create uses plain keyClicks into empty fields.
        QCOMPARE(d->findChild<QLineEdit *>("editName")->text(), name);
        retype(d->findChild<QLineEdit *>("editValue"), value);
        QTest::mouseClick(d->findChild<QPushButton *>("ctrl_Save"), Qt::LeftButton);
    });
}

void tst_constantsJourney::remove(sdiConstants *page, const QString &name, int answer)
{
    selectRow(page, name);
    // Boxes are cleared before and after, so the checks below see only this deletion's question
    // and later tests can expect an empty record.
    TestEnv::clearBoxes();
    // Queues the reply to the one question box expected. As createEditDeleteStored shows, 1 keeps
    // the constant and 0 deletes it, so a default button of 1 means the keeping answer is
    // preselected.
    TestEnv::answerNext(answer);
    QTest::mouseClick(button(page, "btn_Del"), Qt::LeftButton);
    QCOMPARE(TestEnv::boxes().size(), 1);
    QCOMPARE(TestEnv::boxes().at(0).kind, MessageSeam::Question);
    QCOMPARE(TestEnv::boxes().at(0).title, QString("Constant deletion"));
    QCOMPARE(TestEnv::boxes().at(0).text, QString("Delete this constant?"));
    QCOMPARE(TestEnv::boxes().at(0).defaultButton, 1);
    TestEnv::clearBoxes();
}

// "name=value" per row, top to bottom.
QStringList tst_constantsJourney::rows(sdiConstants *page)
{
    QStringList out;
    QTableWidget *t = table(page);
    for (int r = 0; r < t->rowCount(); ++r)
        out << t->item(r, 0)->text() + '=' + t->item(r, 1)->text();
    return out;
}

static QStringList stored(MainWindow *w)
{
    QStringList out;
    // Reads the window's constants hash and not the page, then sorts, because hash iteration order
    // is unspecified; {VAT:20, Firm:Acme} always gives Firm=Acme, VAT=20.
    const QHash<QString, QString> *c = w->constants();
    for (auto it = c->cbegin(); it != c->cend(); ++it)
        out << it.key() + '=' + it.value();
    out.sort();
    return out;
}

void tst_constantsJourney::menuShowsPage()
{
    auto w = windowFixture::startWindow();
    // Inserting straight into the structure page's hash before opening shows that the page fills
    // its table from that hash when it opens.
    w->structurePage()->constants.insert("VAT", "20");
    sdiConstants *page = openPage(w.get());
    QVERIFY(page);
    QCOMPARE(rows(page), QStringList{"VAT=20"});
    QCOMPARE(button(page, "btn_Create")->text(), QString("Create"));
    // The structure page went away for it; the menu brings it back.
    QVERIFY(!w->structurePage()->isVisible());
    windowFixture::menuAction(w.get(), "Structure")->trigger();
    QVERIFY(!page->isVisible() && w->structurePage()->isVisible());
    // Reopening must hand back the same page object, now visible again, and not a second page.
    QCOMPARE(openPage(w.get()), page);
}

void tst_constantsJourney::createEditDeleteStored()
{
    auto w = windowFixture::startWindow();
    sdiConstants *page = openPage(w.get());
    QVERIFY(page);
    QSignalSpy changed(page, &sdiConstants::ConstChanged);
    create(page, "VAT", "20");
    // Each double quote comes back as two single quotes, both on the page and in storage, while &,
    // < and > pass unchanged. Firm is listed before VAT even though it was created second.
    create(page, "Firm", "Acme \"Ltd\" & <Co>");
    QCOMPARE(rows(page), (QStringList{"Firm=Acme ''Ltd'' & <Co>", "VAT=20"}));
    // One ConstChanged per create, with true as its first argument.
    QCOMPARE(changed.size(), 2);
    QCOMPARE(changed.at(0).at(0).toBool(), true);

    // Drops the window and starts another in the same folder, so whatever shows afterwards must
    // have been stored. The page is reopened because the old one went away with its window.
    auto restart = [&] {
        w.reset();
        w = windowFixture::startWindow();
        page = openPage(w.get());
        QVERIFY(page);
    };
    restart();
    QCOMPARE(rows(page), (QStringList{"Firm=Acme ''Ltd'' & <Co>", "VAT=20"}));

    editValue(page, "VAT", "21");
    QCOMPARE(rows(page), (QStringList{"Firm=Acme ''Ltd'' & <Co>", "VAT=21"}));
    restart();
    QCOMPARE(stored(w.get()), (QStringList{"Firm=Acme ''Ltd'' & <Co>", "VAT=21"}));

    // No keeps it, Yes deletes it.
    remove(page, "Firm", 1);
    QCOMPARE(rows(page).size(), 2);
    // After the first row is deleted, the remaining constant becomes the current row, row 0.
    remove(page, "Firm", 0);
    QCOMPARE(rows(page), QStringList{"VAT=21"});
    QCOMPARE(table(page)->currentRow(), 0);
    restart();
    QCOMPARE(stored(w.get()), QStringList{"VAT=21"});
    QCOMPARE(rows(page), QStringList{"VAT=21"});
    // Empty because remove clears its own box and neither restart raised one.
    QVERIFY(TestEnv::boxes().isEmpty());
}

void tst_constantsJourney::changeRebuildsBrowseForms_data()
{
    QTest::addColumn<QString>("change");
    QTest::newRow("create") << "create";
    QTest::newRow("edit") << "edit";
    QTest::newRow("delete") << "delete";
}

void tst_constantsJourney::changeRebuildsBrowseForms()
{
    QFETCH(QString, change);
    auto w = windowFixture::startWindow();
    // Saves an object with id 1 and one string field through the structure page, so the window
    // offers tool_1, which opens the browse form for object 1.
    omObject client(1, "Client", 2);
    client.detailTabs.insert(0, "Detail");
    client.fields << omFieldPtr(createField(ftString, 1, "Name", true, 0));
    w->structurePage()->saveObj(client);
    w->structurePage()->constants.insert("VAT", "20");

    QToolButton *tool = w->findChild<QToolButton *>("tool_1");
    QVERIFY(tool);
    QTest::mouseClick(tool, Qt::LeftButton);
    // The QPointer turns null once the form is deleted, which is how the check after the change
    // detects the rebuild.
    QPointer<formSdi> form = w->browseForm(1);
    QVERIFY(form && form->isVisible());

    sdiConstants *page = openPage(w.get());
    QVERIFY(page);
    QVERIFY(form); // showing another page keeps the form
    // The data row picks one of three changes, and each of them must destroy the open form.
    if (change == "create")
        create(page, "Firm", "Acme");
    else if (change == "edit")
        editValue(page, "VAT", "21");
    else
        remove(page, "VAT", 0);
    QVERIFY(!form);
    QVERIFY(!w->browseForm(1));
    // The page stays on show and the buttons are back.
    QVERIFY(page->isVisible());
    // Looks tool_1 up afresh, because a rebuild may replace the button objects.
    QVERIFY(w->findChild<QToolButton *>("tool_1"));
}

void tst_constantsJourney::renameOntoOtherRefused()
{
    auto w = windowFixture::startWindow();
    sdiConstants *page = openPage(w.get());
    QVERIFY(page);
    create(page, "A", "1");
    create(page, "B", "2");
    // The spy is made after the two creates, so it counts only the edits below.
    QSignalSpy changed(page, &sdiConstants::ConstChanged);
    selectRow(page, "A");
    bool refused = false;
    clickIntoModal(button(page, "btn_Edit"), QStringLiteral("modalConst"), [&refused](QWidget *d) {
        auto *name = d->findChild<QLineEdit *>("editName");
        // Clicking into the value field first moves focus off the name, so the hasFocus check
        // after saving shows that the refused save put focus back on the name.
        QTest::mouseClick(d->findChild<QLineEdit *>("editValue"), Qt::LeftButton);
        retype(name, "B");
        QVERIFY(!name->styleSheet().isEmpty()); // marked while typed
        QTest::mouseClick(d->findChild<QPushButton *>("ctrl_Save"), Qt::LeftButton);
        // A refusal means the dialog stays open, the name stays marked and the name field has
        // focus. It is kept in a flag and verified outside, after the dialog is cancelled.
        refused = d->isVisible() && !name->styleSheet().isEmpty() && name->hasFocus();
        QTest::mouseClick(d->findChild<QPushButton *>("ctrl_Cancel"), Qt::LeftButton);
    });
    QVERIFY(refused);
    QCOMPARE(changed.size(), 0);
    QCOMPARE(rows(page), (QStringList{"A=1", "B=2"}));

    // A rename onto a free name goes through and is stored.
    selectRow(page, "A");
    // Renaming A to the free name C keeps A's value, so storage reads back B=2 and C=1.
    clickIntoModal(button(page, "btn_Edit"), QStringLiteral("modalConst"), [](QWidget *d) {
        retype(d->findChild<QLineEdit *>("editName"), "C");
        QTest::mouseClick(d->findChild<QPushButton *>("ctrl_Save"), Qt::LeftButton);
    });
    QCOMPARE(changed.size(), 1);
    w.reset();
    w = windowFixture::startWindow();
    QCOMPARE(stored(w.get()), (QStringList{"B=2", "C=1"}));
}

void tst_constantsJourney::germanTexts()
{
    {
        // The braces end the QSettings object, which writes the language into the ini file in the
        // fresh folder before the window starts and reads it.
        QSettings ini("Vesk.ini", QSettings::IniFormat);
        ini.setValue("Design/Language", "German");
    }
    auto w = windowFixture::startWindow();
    w->structurePage()->constants.insert("VAT", "20");
    // The menu is in German now, so the default "Constants" text would find no action.
    sdiConstants *page = openPage(w.get(), QStringLiteral("Konstanten"));
    QVERIFY(page);
    QCOMPARE(button(page, "btn_Create")->text(), QString("Erstellen"));
    QCOMPARE(button(page, "btn_Edit")->text(), QString("Bearbeiten"));
    QCOMPARE(button(page, "btn_Del")->text(), QString::fromUtf8("Löschen"));
    QCOMPARE(page->findChild<QTabWidget *>("tabWidget")->tabText(0), QString("Konstanten"));
    QCOMPARE(table(page)->horizontalHeaderItem(1)->text(), QString("Wert"));
    selectRow(page, "VAT");
    clickIntoModal(button(page, "btn_Edit"), QStringLiteral("modalConst"), [](QWidget *d) {
        QCOMPARE(d->windowTitle(), QString("Konstante bearbeiten"));
        QCOMPARE(d->findChild<QPushButton *>("ctrl_Cancel")->text(), QString("&Abbrechen"));
    });
}

// The class with Q_OBJECT is declared in this .cpp, so its moc output is included here. The slot
// defined below is still an ordinary out-of-line member.
VESK_TEST_MAIN(tst_constantsJourney)
#include "tst_constantsJourney.moc"

// Word's line break (U+000B) pasted into a constant would make the stored
// structure unreadable from that constant on: it becomes a space, with a
// notice, and the constant is stored and read back so.
void tst_constantsJourney::pastedLineBreakBecomesSpace()
{
    auto w = windowFixture::startWindow();
    sdiConstants *page = openPage(w.get());
    QVERIFY(page);
    clickIntoModal(button(page, "btn_Create"), QStringLiteral("modalConst"), [](QWidget *d) {
        QTest::keyClicks(d->findChild<QLineEdit *>("editName"), "Firm");
        auto *value = d->findChild<QLineEdit *>("editValue");
        // Pastes the whole string at once, unlike keyClicks, with U+000B between the two words.
        personActions::pasteInto(value, QString("Acme") + QChar(0x0B) + "Ltd");
        QCOMPARE(value->text(), QString("Acme Ltd"));
        entryNotice *notice = entryNotice::of(value);
        QVERIFY(notice && notice->isVisible());
        QCOMPARE(notice->text(), QString("Characters that cannot be stored were replaced with spaces."));
        // Focus stays on the value, so the person can carry on typing after the notice.
        QVERIFY(value->hasFocus());
        QTest::mouseClick(d->findChild<QPushButton *>("ctrl_Save"), Qt::LeftButton);
    });
    // A second constant is stored after the cleaned one, so reading both back shows that nothing
    // after Firm was lost.
    create(page, "VAT", "20");
    w.reset();
    w = windowFixture::startWindow();
    // No boxes at the next start means reading the stored structure raised no message.
    QVERIFY(TestEnv::boxes().isEmpty());
    QCOMPARE(stored(w.get()), (QStringList{"Firm=Acme Ltd", "VAT=20"}));
}

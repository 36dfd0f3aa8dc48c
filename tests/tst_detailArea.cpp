/*
 * Exercises areaDetail, the detail pane of a browse form, inside a real MainWindow whose structure
 * page stores the objects each case builds. init gives every case its own working directory and a
 * window that already holds a City object (id 2) for link fields to point at. makeClient then
 * saves a Client object (id 1) spanning two tabs and returns a detail area for it. Cases feed
 * records to showRecord as one string of parts joined by "|,", with linked record ids after the
 * column values, then read back widget text, enabled state and emitted signals. UrlCatcher
 * collects what the folder button opens.
 */
#include "DebugOutput.h"
#include "MainWindow.h"
#include "TestEnv.h"
#include "Types.h"
#include "UrlOpener.h"
#include "areaDetail.h"
#include "cmn.h"
#include "fieldRows.h"
#include "nullDateEdit.h"
#include "omNumberField.h"
#include "omObjLinkField.h"
#include "omObject.h"
#include "omRadioField.h"
#include "omStringField.h"
#include "formSdi.h"
#include "areaList.h"
#include "sdiObjects.h"
#include "windowFixture.h"

#include <QDoubleSpinBox>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTabWidget>
#include <QToolButton>

// Receives what the program hands to the system URL handler.
class UrlCatcher : public QObject
{
    Q_OBJECT
public:
    // Every URL passed to open, in call order; folderButton expects exactly one.
    QList<QUrl> urls;
public Q_SLOTS:
    void open(const QUrl &url) { urls << url; }
};

// The detail area of a browse form: its tabs, controls, values, template
// buttons and actions, against a real main window.
class tst_detailArea : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void tabsInHashOrder_data();
    void tabsInHashOrder();
    void controlsByKindAndColumn();
    void captionsAndDateFormat();
    void showRecord();
    void showRecordMismatchClears();
    void oneEmptyValueIsARecord();
    void hyperlink_data();
    void hyperlink();
    void templateButtons_data();
    void templateButtons();
    void folderButton();
    void editCopyDeleteAndNextTab();
    void followLink();

private:
    // Saves the Client object, sets client and returns a new detail area that the caller owns.
    areaDetail *makeClient();
    // Built in init for every case and destroyed in cleanup.
    std::unique_ptr<MainWindow> w;
    // Set by makeClient to the Client object as the window holds it after saving.
    omObject *client = nullptr;
    // Name of this case's directory, relative to the directory the run started in.
    QString dir;
};

void tst_detailArea::init()
{
    // Counts across cases, so each case gets a fresh directory (case1, case2, …) and files one
    // case writes, such as template folders, never reach the next.
    static int n = 0;
    dir = QStringLiteral("case%1").arg(++n);
    QDir().mkpath(dir);
    // Relative paths in the cases, such as "Client" or "Note/Letter.html", resolve inside this
    // directory; cleanup steps back out.
    QDir::setCurrent(dir);
    // Boxes recorded by earlier cases would otherwise count in TestEnv::boxes checks.
    TestEnv::clearBoxes();
    w = std::make_unique<MainWindow>();
    w->show();
    // City (id 2) is the target of makeClient's City link field (sourceObjectId 2).
    omObject city(2, "City", 2);
    city.detailTabs.insert(0, "Main");
    city.fields << omFieldPtr(createField(ftString, 1, "Name", true, 0));
    w->structurePage()->saveObj(city);
}

void tst_detailArea::cleanup()
{
    // The window is destroyed first, while the case directory is still current.
    w.reset();
    QDir::setCurrent("..");
}

// Tab 0 "Main": text, number (2 decimals), date, switch, link, a link to a
// missing object, a label, a long text. Tab 1 "More": a hyperlink.
areaDetail *tst_detailArea::makeClient()
{
    omObject o(1, "Client", 11);
    o.detailTabs.insert(0, "Main");
    o.detailTabs.insert(1, "More");
    // Creates a field on the given tab, appends it to o and returns it, so the caller can set the
    // kind-specific member through a cast.
    auto add = [&o](int type, int id, const QString &name, int tab) {
        omField *f = createField(type, id, name, true, tab);
        o.fields << omFieldPtr(f);
        return f;
    };
    add(ftString, 1, "Name", 0);
    static_cast<omNumberField *>(add(ftNumber, 2, "Amount", 0))->decimals = 2;
    add(ftDate, 3, "Born", 0);
    static_cast<omRadioField *>(add(ftSwitch, 4, "Kind", 0))->variants = QStringList{"A", "B", "C"};
    static_cast<omObjLinkField *>(add(ftObject, 5, "City", 0))->sourceObjectId = 2;
    // Object 99 is never saved, so this link has no target; controlsByKindAndColumn expects it to
    // get no column.
    static_cast<omObjLinkField *>(add(ftObject, 6, "Gone", 0))->sourceObjectId = 99;
    add(ftLabel, 7, "Section", 0);
    static_cast<omStringField *>(add(ftString, 8, "Notes", 0))->longText = true;
    // The only field on tab 1; it becomes column 0 and is shown as the hyperlink label label_0.
    static_cast<omStringField *>(add(ftString, 9, "Site", 1))->hyperlink = true;
    w->structurePage()->saveObj(o);
    // The area takes the object as held by the window, since o is local to this function.
    client = w->objectById(1);
    // Cases wrap the returned area in std::unique_ptr.
    return new areaDetail(w.get(), client);
}

void tst_detailArea::tabsInHashOrder_data()
{
    QTest::addColumn<QList<int>>("ids");     // in the order they were made
    QTest::addColumn<QList<int>>("withFields");
    QTest::addColumn<QStringList>("titles"); // as shown
    // Ids 5, 0 and 2 all lie below 17, so they show in ascending order whatever order they were
    // made in.
    QTest::newRow("ascending below 17") << QList<int>{5, 0, 2} << QList<int>{5, 0, 2} << QStringList{"t0", "t2", "t5"};
    // 18 leaves remainder 1 modulo 17, so it comes before 2.
    QTest::newRow("18 before 2") << QList<int>{2, 18} << QList<int>{2, 18} << QStringList{"t18", "t2"};
    // Tab 1 holds no field and is not shown.
    QTest::newRow("tab without fields removed") << QList<int>{0, 1} << QList<int>{0} << QStringList{"t0"};
    // The field on tab 9, which the object does not define, lands on the first tab t3, so t3 is
    // kept although no field names it.
    QTest::newRow("unknown tab id goes to the first tab") << QList<int>{3, 4} << QList<int>{4, 9}
                                                          << QStringList{"t3", "t4"};
}

void tst_detailArea::tabsInHashOrder()
{
    QFETCH(QList<int>, ids);
    QFETCH(QList<int>, withFields);
    QFETCH(QStringList, titles);
    omObject o(3, "Tabs", 20);
    for (int id : ids)
        o.detailTabs.insert(id, QStringLiteral("t%1").arg(id));
    int fid = 1;
    for (int tab : withFields)
        o.fields << omFieldPtr(createField(ftString, fid++, QStringLiteral("f%1").arg(tab), true, tab));
    w->structurePage()->saveObj(o);
    // Built on the stack from the window's copy of object 3, which each data row saves afresh in
    // its own directory.
    areaDetail area(w.get(), w->objectById(3));
    auto *tabs = area.findChild<QTabWidget *>("tabs_Detail");
    QStringList shown;
    for (int i = 0; i < tabs->count(); ++i)
        shown << tabs->tabText(i);
    QCOMPARE(shown, titles);
    // Whatever the order, the first tab starts current.
    QCOMPARE(tabs->currentIndex(), 0);
}

void tst_detailArea::controlsByKindAndColumn()
{
    std::unique_ptr<areaDetail> area(makeClient());
    // The last tab's fields take the lowest numbers; the missing link takes
    // none, so the long text after it keeps its own column.
    QCOMPARE(area->fieldOfColumn, (QMap<int, int>{{0, 9}, {1, 1}, {2, 2}, {3, 3}, {4, 4}, {5, 5}, {6, 8}}));
    // Field 7 is a label and takes no column either, so the tab-0 fields 1–5 and 8 fill columns
    // 1–6. Column 5, the link, has a longer spec than plain column 0, and linkIdSpecs lists that
    // link alone, keyed by its column.
    QCOMPARE(area->columnSpecs.value(0), QString("1|.9"));
    QCOMPARE(area->columnSpecs.value(5), QString("1|.5|,2|.1"));
    QCOMPARE(area->linkIdSpecs, (QMap<int, QString>{{5, "1|.5"}}));
    // Names carry the column number; the goto button's suffix pairs column 5 with target object 2,
    // and the section label, checked next, has no number.
    for (const char *name : {"label_0", "line_1", "dspin_2", "date_3", "radio_4", "goto_5", "line_5",
                             "sel_Goto_5_2", "text_6"})
        QVERIFY2(area->findChild<QWidget *>(name), name);
    QVERIFY(area->findChild<QLabel *>("label"));
    QCOMPARE(area->findChild<QDoubleSpinBox *>("dspin_2")->decimals(), 2);
    // Controls only display: they start disabled or read-only, and editing is asked for through
    // the Edit buttons, which emit OpenModal.
    QVERIFY(!area->findChild<QLineEdit *>("line_1")->isEnabled());
    QVERIFY(area->findChild<QPlainTextEdit *>("text_6")->isReadOnly());
    // Edit stays disabled until showRecord supplies a record.
    QVERIFY(!area->findChild<QToolButton *>("btn_Edit")->isEnabled());
}

// A long text's name stands beside its first line, the other names in the
// middle of their row; dates show the whole year.
void tst_detailArea::captionsAndDateFormat()
{
    std::unique_ptr<areaDetail> area(makeClient());
    QCOMPARE(captionAlignment(area.get(), "Notes"), int(Qt::AlignTop));
    QCOMPARE(captionAlignment(area.get(), "Name"), 0);
    QCOMPARE(captionAlignment(area.get(), "Born"), 0);
    QCOMPARE(area->findChild<nullDateEdit *>("date_3")->displayFormat(), QString("M/d/yyyy"));
}

void tst_detailArea::showRecord()
{
    std::unique_ptr<areaDetail> area(makeClient());
    // Dates are passed as Julian day numbers.
    const QString day = QString::number(QDate(2024, 3, 14).toJulianDay());
    // Values in column order, then the linked record ids.
    area->showRecord("example.org|,Anna|,1234.5|," + day + "|,1|,Paris|,notes|,7");
    // Eight parts for seven columns and one link: "example.org" goes to column 0, "1" picks
    // variant B of A, B, C, and the trailing 7 is the linked City record id.
    QCOMPARE(area->findChild<QLineEdit *>("line_1")->text(), QString("Anna"));
    // 1234.5 is padded to the field's two decimals.
    QCOMPARE(area->findChild<QDoubleSpinBox *>("dspin_2")->text(), QString("1234.50"));
    QCOMPARE(area->findChild<nullDateEdit *>("date_3")->date(), QDate(2024, 3, 14));
    QCOMPARE(area->findChild<QLineEdit *>("radio_4")->text(), QString("B"));
    QCOMPARE(area->findChild<QLineEdit *>("line_5")->text(), QString("Paris"));
    QCOMPARE(area->findChild<QPlainTextEdit *>("text_6")->toPlainText(), QString("notes"));
    QCOMPARE(area->linkedRecordIds, (QMap<int, int>{{5, 7}}));
    QVERIFY(area->findChild<QToolButton *>("btn_Edit")->isEnabled());
    // btn_Edit2, the editor button for the second tab, is enabled along with btn_Edit.
    QVERIFY(area->findChild<QToolButton *>("btn_Edit2")->isEnabled());

    // No date shows empty; a switch beyond its variants shows nothing.
    area->showRecord("|,Bob|,|,0|,3|,|,|,x");
    // In this record the empty amount shows 0.00, day 0 leaves the date null, 3 is past the last
    // variant index 2, and the non-numeric link id "x" becomes -1.
    QVERIFY(area->findChild<nullDateEdit *>("date_3")->isNull());
    QCOMPARE(area->findChild<nullDateEdit *>("date_3")->text().trimmed(), QString());
    QCOMPARE(area->findChild<QLineEdit *>("radio_4")->text(), QString());
    QCOMPARE(area->findChild<QDoubleSpinBox *>("dspin_2")->text(), QString("0.00"));
    QCOMPARE(area->linkedRecordIds, (QMap<int, int>{{5, -1}}));

    // clearValues empties the controls and disables Edit, but the folder button stays usable
    // without a record.
    area->clearValues();
    QCOMPARE(area->findChild<QLineEdit *>("line_1")->text(), QString());
    QVERIFY(!area->findChild<QToolButton *>("btn_Edit")->isEnabled());
    QVERIFY(area->findChild<QToolButton *>("btn_Folder")->isEnabled());
    // Delete follows the record id alone: enabled for 4, disabled for -1.
    area->setRecordId(4);
    QVERIFY(area->findChild<QToolButton *>("btn_Delete")->isEnabled());
    area->setRecordId(-1);
    QVERIFY(!area->findChild<QToolButton *>("btn_Delete")->isEnabled());
}

void tst_detailArea::showRecordMismatchClears()
{
    std::unique_ptr<areaDetail> area(makeClient());
    area->showRecord("|,Anna|,1|,0|,1|,Paris|,n|,7");
    // A stored text holding the separator gives one part too many.
    area->showRecord("|,An|,na|,1|,0|,1|,Paris|,n|,7");
    // Nine parts against the eight expected: nothing is shown, not even the parts that would fit,
    // and Edit is disabled again.
    QCOMPARE(area->findChild<QLineEdit *>("line_1")->text(), QString());
    QVERIFY(!area->findChild<QToolButton *>("btn_Edit")->isEnabled());
    // An empty string leaves the controls empty as well.
    area->showRecord("");
    QCOMPARE(area->findChild<QLineEdit *>("line_5")->text(), QString());
}

// An object of one field: a record whose value is NULL or the empty text is
// shown as a record, with its actions and its templates, also as the first
// record a browse form shows after the structure changed.
void tst_detailArea::oneEmptyValueIsARecord()
{
    omObject note(5, "Note", 2);
    note.detailTabs.insert(0, "Main");
    note.fields << omFieldPtr(createField(ftString, 1, "Text", true, 0));
    w->structurePage()->saveObj(note);
    // Row 1 stores NULL and row 2 the empty text; the INSERT is expected to return no rows.
    QCOMPARE(windowFixture::queryRows(w.get(), "INSERT INTO t5 (f0, f1) VALUES (1, NULL), (2, '')"), QStringList());
    // One template in the folder named after the object gives the single "Letter" button that
    // shownAsRecord expects.
    QDir().mkpath("Note");
    QFile letter("Note/Letter.html");
    QVERIFY(letter.open(QIODevice::WriteOnly));
    letter.close();

    // Checks that the form shows the given id as a full record: Edit, Copy and Delete enabled and
    // the one template button.
    const auto shownAsRecord = [](formSdi *form, int id) {
        areaDetail *detail = form->detail;
        QCOMPARE(detail->recordId, id);
        for (const char *name : {"btn_Edit", "btn_Copy", "btn_Delete"})
            QVERIFY2(detail->findChild<QToolButton *>(name)->isEnabled(), name);
        const QList<QToolButton *> templates = detail->findChildren<QToolButton *>("tool_");
        QCOMPARE(templates.size(), 1);
        QCOMPARE(templates.first()->text(), QString("Letter"));
    };
    formSdi *form = windowFixture::visit(w.get(), "Note");
    QVERIFY(form);
    shownAsRecord(form, 1); // NULL sorts first
    // The list needs real keyboard focus for the arrow keys to reach it, so the window is
    // activated first.
    w->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(w.get()));
    form->list->table()->setFocus();
    QCOMPARE(QApplication::focusWidget(), form->list->table());
    // Down moves to the empty-text row and Up back to the NULL one; each move must refresh the
    // detail area.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
    shownAsRecord(form, 2);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Up);
    shownAsRecord(form, 1);

    // A constant saved: every browse form is made anew.
    w->constants()->insert("VAT", "20");
    // Saving the structure drops Note's browse form, as browseForm(5) shows, so the visit below
    // builds a new one whose first record must again be row 1.
    w->structurePage()->saveStructure(true);
    QVERIFY(!w->browseForm(5));
    form = windowFixture::visit(w.get(), "Note");
    QVERIFY(form);
    shownAsRecord(form, 1);
    // No message box appeared during any of this.
    QVERIFY(TestEnv::boxes().isEmpty());
}

void tst_detailArea::hyperlink_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("html");
    QTest::newRow("host") << "example.org" << "<a href=\"http://example.org\">http://example.org</a>";
    QTest::newRow("https") << "https://example.org" << "<a href=\"https://example.org\">https://example.org</a>";
    // A value with @ becomes a mailto: link.
    QTest::newRow("e-mail") << "a@b.org" << "<a href=\"mailto:a@b.org\">mailto:a@b.org</a>";
    QTest::newRow("empty") << "" << "<a href=\"\"></a>";
    // The quote and angle brackets are escaped in both places, so the value cannot close the tag.
    QTest::newRow("markup escaped") << "x\"><b>y" << "<a href=\"http://x&quot;&gt;&lt;b&gt;y\">http://x&quot;&gt;&lt;b&gt;y</a>";
}

void tst_detailArea::hyperlink()
{
    QFETCH(QString, value);
    QFETCH(QString, html);
    std::unique_ptr<areaDetail> area(makeClient());
    // Column 0 is the Site hyperlink on tab 1; findControlSetValue sets it without a whole record.
    area->findControlSetValue(0, value);
    QCOMPARE(area->findChild<QLabel *>("label_0")->text(), html);
}

void tst_detailArea::templateButtons_data()
{
    QTest::addColumn<int>("word");
    QTest::addColumn<int>("excel");
    QTest::addColumn<QStringList>("buttons"); // the templates the buttons send, as the files are named
    // Buttons come in case-insensitive name order. Word 11 leaves e.docx out while Excel 14 lets
    // c.XLSX in; the next row swaps both.
    QTest::newRow("Word 11, Excel 14") << 11 << 14
                                       << QStringList{"A.doc", "b.html", "c.XLSX", "f.xls", "my.report.html", "Report.DOC"};
    QTest::newRow("Word 14, Excel 11") << 14 << 11
                                       << QStringList{"A.doc", "b.html", "e.docx", "f.xls", "my.report.html", "Report.DOC"};
    // With -1 for both, only the HTML templates get buttons.
    QTest::newRow("no office") << -1 << -1 << QStringList{"b.html", "my.report.html"};
}

void tst_detailArea::templateButtons()
{
    QFETCH(int, word);
    QFETCH(int, excel);
    QFETCH(QStringList, buttons);
    // Each button sends its template's own path, whatever its text shows.
    for (QString &name : buttons)
        name = QDir("Client").absoluteFilePath(name);
    w->setOfficeVersions(word, excel);
    std::unique_ptr<areaDetail> area(makeClient());
    // The folder named like a template, d.txt and the dot-file never get a button in any row.
    QDir().mkpath("Client/sub.html");
    for (const char *name : {"b.html", "A.doc", "c.XLSX", "d.txt", "e.docx", "f.xls", "my.report.html", "Report.DOC",
                             ".hidden.html"}) {
        QFile f(QString("Client/") + name);
        QVERIFY(f.open(QIODevice::WriteOnly));
    }
    // Without a record id, clearValues leaves no template buttons.
    area->clearValues();
    QVERIFY(area->findChildren<QToolButton *>("tool_").isEmpty());
    area->setRecordId(7);
    area->showRecord("|,Anna|,1|,0|,1|,Paris|,n|,7");
    QSignalSpy spy(area.get(), &areaDetail::ExportToHWE);
    QStringList sent;
    QList<QToolButton *> made;
    QLayout *lay = area->findChild<QLayout *>("layTemplate");
    // Only tool buttons are collected, in layout order, which is the order compared below.
    for (int i = 0; i < lay->count(); ++i)
        if (auto *b = qobject_cast<QToolButton *>(lay->itemAt(i)->widget()))
            made << b;
    for (QToolButton *b : made) {
        QCOMPARE(b->objectName(), QString("tool_"));
        QCOMPARE(b->iconSize(), QSize(32, 32));
        b->click();
        sent << spy.takeFirst().at(0).toString();
    }
    QCOMPARE(sent, buttons);
    // Button text drops only the last extension, e.g. "A" for A.doc and "my.report" for
    // my.report.html.
    QCOMPARE(made.first()->text(), QFileInfo(buttons.first()).completeBaseName());
    // The buttons of the record shown stay when the values are cleared.
    area->clearValues();
    // Buttons outlive clearValues and still emit the ids from before it.
    QCOMPARE(area->findChildren<QToolButton *>("tool_").size(), buttons.size());
    made.first()->click();
    QCOMPARE(spy.takeFirst(), (QList<QVariant>{buttons.first(), 1, 7}));
}

void tst_detailArea::folderButton()
{
    std::unique_ptr<areaDetail> area(makeClient());
    UrlCatcher catcher;
    // The handler only records the URL, so no file manager opens.
    UrlOpener::setHandler([&catcher](const QUrl &url) {
        catcher.open(url);
        return true;
    });
    area->findChild<QToolButton *>("btn_Folder")->click();
    // Cleared before catcher goes out of scope.
    UrlOpener::setHandler({});
    // The click created the Client folder, absent until then, and opened it as a local-file URL.
    QVERIFY(QFileInfo("Client").isDir());
    QCOMPARE(catcher.urls, (QList<QUrl>{QUrl::fromLocalFile(QDir::current().absoluteFilePath("Client"))}));
}

void tst_detailArea::editCopyDeleteAndNextTab()
{
    std::unique_ptr<areaDetail> area(makeClient());
    // OpenModal carries object id, record id, tab and two flags; all emissions are compared in
    // order at the end.
    QSignalSpy open(area.get(), &areaDetail::OpenModal);
    QSignalSpy del(area.get(), &areaDetail::DeleteRecord);
    area->setRecordId(4);
    area->findChild<QToolButton *>("btn_Edit")->click();
    area->findChild<QToolButton *>("btn_Copy")->click();
    area->findChild<QToolButton *>("btn_Delete")->click();
    // From the first tab, editNextTab moves to tab 1 and emits for it with the first flag set.
    QVERIFY(area->editNextTab());
    QCOMPARE(area->findChild<QTabWidget *>("tabs_Detail")->currentIndex(), 1);
    area->findChild<QToolButton *>("btn_Edit2")->click();
    // Tab 1 is the last: false, no signal, and the tab stays.
    QVERIFY(!area->editNextTab());
    QCOMPARE(area->findChild<QTabWidget *>("tabs_Detail")->currentIndex(), 1);
    area->showFirstTab();
    // The next tab's editor for the record just saved, whatever is shown.
    QVERIFY(area->editNextTab(9));
    using Args = QList<QVariant>;
    // Copy differs from Edit only in the last flag; editNextTab(9) emits record id 9 instead of 4,
    // for tab 1 after showFirstTab.
    QCOMPARE(QList<Args>(open.begin(), open.end()),
             (QList<Args>{{1, 4, 0, false, false}, {1, 4, 0, false, true}, {1, 4, 1, true, false},
                          {1, 4, 1, false, false}, {1, 9, 1, true, false}}));
    // Delete emits only the record id.
    QCOMPARE(del.takeFirst(), (Args{4}));
}

void tst_detailArea::followLink()
{
    std::unique_ptr<areaDetail> area(makeClient());
    QSignalSpy go(area.get(), &areaDetail::GotoObj);
    auto *button = area->findChild<QPushButton *>("sel_Goto_5_2");
    button->click();
    QVERIFY(go.isEmpty()); // no record shown yet
    area->showRecord("|,Anna|,1|,0|,1|,Paris|,n|,7");
    button->click();
    // Object 2 (City) and the linked record id 7 from the last part.
    QCOMPARE(go.takeFirst(), (QList<QVariant>{2, 7}));
    // An empty link part gives no id, so the click emits nothing.
    area->showRecord("|,Anna|,1|,0|,1|,|,n|,");
    button->click();
    QVERIFY(go.isEmpty());
}

VESK_TEST_MAIN(tst_detailArea)
#include "tst_detailArea.moc"

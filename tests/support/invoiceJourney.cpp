/*
 * Drives the real main window through an invoicing session as a person would: objects and fields
 * are defined in the structure dialogs, constants are added, names the one-line editor refuses
 * come in through a CSV import, and records are filled control by control in modal editors.
 * define() runs these steps in order, because invoices link to customers that must already exist
 * and an imported invoice number must be in the list before its editor can open it. A QVERIFY
 * inside a helper only returns from that helper, so each caller checks QTest::currentTestFailed()
 * before going on. Every step ends with activate(), so later key events reach the main window
 * rather than a window a dialog left active.
 */
#include "invoiceJourney.h"

#include "FileDialogSeam.h"
#include "ModalDriver.h"
#include "modalImport.h"
#include "areaList.h"
#include "areaListModel.h"
#include "browseActions.h"
#include "formModal.h"
#include "Settings.h"
#include "omObject.h"
#include "personActions.h"
#include "sdiConstants.h"
#include "sdiObjects.h"

#include <QComboBox>
#include <QDateEdit>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTableView>
#include <QTableWidget>

using namespace personActions;
using namespace browseActions;

InvoiceJourney::Customer InvoiceJourney::acme()
{
    // The address holds a line break, so it can only go into a multi-line control, where typeInto
    // turns the break into Return.
    return {QStringLiteral("Acme & Sons"), QStringLiteral("12 Long Road\nLeeds"), QStringLiteral("https://acme.example")};
}

InvoiceJourney::Customer InvoiceJourney::hostileCustomer()
{
    // Cyrillic letters, angle brackets and double quotes in the name; the empty web address makes
    // enterCustomer leave the Web field untouched.
    return {QStringLiteral("Иванов <и> \"сыновья\""), QStringLiteral("Москва,\nул. Ленина, 1"), QString()};
}

InvoiceJourney::Invoice InvoiceJourney::first()
{
    // The order is number, date, customer, amount, status, notes, code, stamp; the customer is
    // given by the name acme() uses.
    return {QStringLiteral("INV-001"),     QDate(2026, 3, 5),           acme().name,
            QStringLiteral("1234.56"),     QStringLiteral("Sent"),      QStringLiteral("Two lines\nof notes"),
            QStringLiteral("400638133393"), QStringLiteral("paid")};
}

InvoiceJourney::Invoice InvoiceJourney::hostile()
{
    // The number holds "<" and ">", so enterInvoice opens the imported record instead of creating
    // one; the empty code and stamp are not typed.
    return {QStringLiteral("INV-<2>"),
            QDate(2026, 4, 1),
            hostileCustomer().name,
            QStringLiteral("99.50"),
            QStringLiteral("Draft"),
            QStringLiteral("<b>not bold</b> & \"quoted\" 'single'\nвторая строка: Привет"),
            QString(),
            QString()};
}

// --- the window ---------------------------------------------------------------

void InvoiceJourney::activate()
{
    w->activateWindow();
    // Key and mouse events sent to the window need it to be the active window again once a modal
    // dialog has closed.
    QVERIFY(QTest::qWaitForWindowActive(w.get()));
}

formSdi *InvoiceJourney::visit(const QString &objectName)
{
    activate();
    return windowFixture::visit(w.get(), objectName);
}

QStringList InvoiceJourney::rows(const QString &sql)
{
    return windowFixture::queryRows(w.get(), sql);
}

omObject *InvoiceJourney::object(const QString &name)
{
    return w->objectByName(name);
}

void InvoiceJourney::restart()
{
    // The close must be accepted, and the old window is destroyed before the new one starts in the
    // same folder.
    QVERIFY(w->close());
    w.reset();
    w = windowFixture::startWindow();
    activate();
}

void InvoiceJourney::changeOptions(const std::function<void(QWidget *)> &act)
{
    auto *settings = w->findChild<QAction *>(QStringLiteral("actionSettings"));
    QVERIFY(settings);
    // saved becomes true only if the dialog has hidden itself after Save, that is, only if it
    // accepted the options.
    bool saved = false;
    onNextModal([&saved, &act](QWidget *d) {
        QCOMPARE(d->objectName(), QString("modalOptions"));
        act(d);
        QTest::mouseClick(child<QPushButton>(d, "ctrl_Save"), Qt::LeftButton);
        saved = !d->isVisible();
    });
    settings->trigger();
    QVERIFY(saved);
    activate();
}

void InvoiceJourney::restartInLanguage(const QString &language)
{
    // A dialog that never opens leaves offered true, so the failed QVERIFY in changeOptions is
    // reported instead of a write to the file.
    bool offered = true;
    changeOptions([language, &offered](QWidget *d) {
        auto *box = child<QComboBox>(d, "boxLanguage");
        offered = box->findText(language) >= 0;
        if (!offered)
            return;
        box->setFocus(Qt::MouseFocusReason);
        choose(box, language);
    });
    // A failure inside changeOptions only returned from it, so it is checked here before the file
    // is written or the window restarted.
    if (QTest::currentTestFailed())
        return;
    if (!offered) {
        // A language the dialog does not list (German: the system's own
        // language at the first start) is written to the file as it would.
        Settings chosen = w->settings();
        // Only the language of a copy of the window's settings is changed, so the other options
        // are written back unchanged.
        chosen.language = language;
        QVERIFY(chosen.write());
    }
    // The new window reads the language from the settings file that was just saved or written.
    restart();
}

// --- typing -------------------------------------------------------------------

void InvoiceJourney::typeInto(QWidget *control, const QString &text)
{
    QTest::mouseClick(control, Qt::LeftButton);
    // Ctrl+A selects everything already in the control, so the typed text replaces it; with empty
    // text, Delete clears that selection.
    QTest::keyClick(control, Qt::Key_A, Qt::ControlModifier);
    if (text.isEmpty())
        QTest::keyClick(control, Qt::Key_Delete);
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c == QLatin1Char('\n')) {
            // A line break is typed as Return, which starts a new line in a multi-line control.
            QTest::keyClick(control, Qt::Key_Return);
        } else if (c.unicode() < 0x80) {
            QTest::keyClick(control, c.toLatin1());
        } else {
            // A character outside ASCII has no key code, so it is sent as text with Key_unknown; a
            // surrogate pair goes as one event of two code units, and i skips the second.
            const QString typed = text.mid(i, c.isHighSurrogate() ? 2 : 1);
            i += typed.size() - 1;
            QTest::sendKeyEvent(QTest::Press, control, Qt::Key_unknown, typed, Qt::NoModifier);
            QTest::sendKeyEvent(QTest::Release, control, Qt::Key_unknown, typed, Qt::NoModifier);
        }
    }
}

// The control's index in the editor: the place of the field among the
// controls of the editor's tab (labels have none).
static int controlIndex(const omObject *object, const formModal *editor, const QString &fieldName, omField **found)
{
    // The tab is read from the third "_"-separated part of the editor's name onward, the object id
    // from the second part.
    const int tab = editor->objectName().section(QLatin1Char('_'), 2).toInt();
    int index = 0;
    for (const omFieldPtr &f : object->fields) {
        // Labels get no control in the editor, so they do not count: on a tab holding all Invoice
        // fields, Notes comes after the label Payment and gets index 6, not 7.
        if (f->tab != tab || f->type == ftLabel)
            continue;
        if (f->name == fieldName) {
            *found = f.get();
            return index;
        }
        ++index;
    }
    // found is left unchanged when no field of that name is on the tab.
    return -1;
}

void InvoiceJourney::setField(formModal *editor, const QString &fieldName, const QString &value)
{
    const omObject *o = w->objectById(editor->objectName().section(QLatin1Char('_'), 1, 1).toInt());
    QVERIFY(o);
    omField *field = nullptr;
    const int index = controlIndex(o, editor, fieldName, &field);
    QVERIFY2(index >= 0, qPrintable(fieldName));
    const QString n = QString::number(index);
    switch (field->type) {
    case ftString:
        // A multi-line string field has a plain text edit named "text_" plus the index; any other
        // string field has a line edit named "edit_" plus the index.
        if (auto *text = editor->findChild<QPlainTextEdit *>("text_" + n))
            typeInto(text, value);
        else
            typeInto(child<QLineEdit>(editor, "edit_" + n), value);
        break;
    case ftNumber: {
        auto *spin = child<QDoubleSpinBox>(editor, "dspin_" + n);
        QVERIFY(spin);
        // The number is typed with the spin box's own locale and decimals, so it reads back as the
        // same value; Tab commits the text before value() is compared.
        typeInto(spin, spin->locale().toString(value.toDouble(), 'f', spin->decimals()));
        QTest::keyClick(spin, Qt::Key_Tab);
        QCOMPARE(spin->value(), value.toDouble());
        break;
    }
    case ftDate:
        // The value is given as an ISO date such as "2026-03-05".
        typeDate(child<QDateEdit>(editor, "date_" + n), QDate::fromString(value, Qt::ISODate));
        break;
    case ftSwitch:
        pickVariant(child<QWidget>(editor, "radio_" + n), value);
        break;
    case ftObject: {
        auto *combo = child<QComboBox>(editor, "combo_" + n);
        QVERIFY(combo);
        QStringList offered;
        for (int i = 0; i < combo->count(); ++i)
            offered << combo->itemText(i);
        // A customer the combo does not offer fails with the texts it does offer, joined by "|".
        QVERIFY2(offered.contains(value), qPrintable(offered.join('|')));
        // The combo needs keyboard focus for choose() to pick the entry.
        combo->setFocus(Qt::TabFocusReason);
        choose(combo, value);
        break;
    }
    default:
        QFAIL(qPrintable("no control for " + fieldName));
    }
}

static void saveEditor(formModal *e)
{
    QTest::mouseClick(child<QPushButton>(e, "ctrl_Save"), Qt::LeftButton);
}

void InvoiceJourney::runEditors(QAbstractButton *opener, QList<std::function<void(formModal *)>> steps)
{
    // ModalDriver runs one step on each editor the opener leads to, in order; the counts must
    // match, with no other modal dialog and no notice shown.
    QVERIFY(opener && opener->isVisible() && opener->isEnabled());
    const int count = steps.size();
    ModalDriver driver;
    driver.drive(opener, steps);
    QCOMPARE(driver.editors.size(), count);
    QCOMPARE(driver.unexpected, 0);
    QCOMPARE(driver.notices, QStringList());
    activate();
}

// --- the browse form ------------------------------------------------------------

void InvoiceJourney::selectRecord(formSdi *form, const QString &mainValue)
{
    QVERIFY(form);
    QTableView *table = form->list->table();
    const areaListModel *model = form->list->rows();
    // The row is found by the text of its first column; the click must select the record both in
    // the list and in the detail area.
    for (int r = 0; r < model->rowCount(); ++r)
        if (model->index(r, 0).data().toString() == mainValue) {
            QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, table->visualRect(model->index(r, 0)).center());
            QCOMPARE(form->list->selected(), model->recordId(r));
            QCOMPARE(form->detail->recordId, model->recordId(r));
            return;
        }
    QFAIL(qPrintable("no row " + mainValue));
}

void InvoiceJourney::editShown(formSdi *form, const QString &fieldName, const QString &value)
{
    QVERIFY(form);
    runEditors(form->detail->findChild<QToolButton *>("btn_Edit"), {[this, fieldName, value](formModal *e) {
                   setField(e, fieldName, value);
                   saveEditor(e);
               }});
}

QString InvoiceJourney::objectFolder(formSdi *form)
{
    auto *folder = form ? form->detail->findChild<QToolButton *>("btn_Folder") : nullptr;
    // Without a form, or with the folder button missing or hidden, the result is an empty string.
    if (!folder || !folder->isVisible())
        return QString();
    const int before = opened.size();
    QTest::mouseClick(folder, Qt::LeftButton);
    // The path is returned only when the click handed exactly one more path to the opened list;
    // otherwise the result is empty.
    return opened.size() == before + 1 ? opened.last() : QString();
}

// --- the definition ----------------------------------------------------------------

// A field of that kind added in the object dialog, named, with one option
// of its page clicked on.
static void addField(QWidget *d, const QString &kind, const char *nameEdit, const QString &fieldName,
                     const char *option = nullptr)
{
    // The kind is added by a double click in the dialog, then the field's name is typed over the
    // name the dialog gives it.
    addByDoubleClick(d, kind);
    retype(child<QLineEdit>(d, nameEdit), fieldName);
    if (option)
        click(child<QRadioButton>(d, option));
}

static void newObject(QWidget *d, const QString &objectName)
{
    QTest::keyClicks(child<QLineEdit>(d, "editName"), objectName);
    // Besides its name, each new object gets the rbImpExpShow option, which is clicked as the
    // object is defined.
    click(child<QRadioButton>(d, "rbImpExpShow"));
}

void InvoiceJourney::defineObjects()
{
    activate();
    w->findChild<QAction *>(QStringLiteral("actionStruct"))->trigger();
    QVERIFY(w->structurePage()->isVisible());
    auto *create = w->structurePage()->findChild<QToolButton *>("btn_Create");

    clickIntoModal(create, "modalObjList", [](QWidget *d) {
        newObject(d, "Customer");
        // Name goes into the filter; Address is multi-line, which is why the Customer editor shows
        // a text control for it.
        addField(d, "String", "editStringName", "Name", "rbStringInFilterYes");
        addField(d, "String", "editStringName", "Address", "rbStringTextYes");
        addField(d, "String", "editStringName", "Web", "rbStringLinkYes");
        QCOMPARE(itemTexts(child<QListWidget>(d, "listFields")), (QStringList{"Name", "Address", "Web"}));
        QTest::mouseClick(child<QPushButton>(d, "ctrl_Save"), Qt::LeftButton);
    });

    clickIntoModal(create, "modalObjList", [](QWidget *d) {
        newObject(d, "Invoice");
        addField(d, "String", "editStringName", "Number", "rbStringInFilterYes");
        addField(d, "Date", "editDateName", "Date", "rbDateInListYes");
        addByDoubleClick(d, "Object");
        choose(child<QComboBox>(d, "boxObjList"), "Customer");
        // Choosing the linked object fills in the field name, here "Customer".
        QCOMPARE(child<QLineEdit>(d, "editObjLinkName")->text(), QString("Customer"));
        click(child<QRadioButton>(d, "rbObjInListYes"));
        addField(d, "Number", "editNumberName", "Amount");
        auto *decimals = child<QSpinBox>(d, "boxNumberDecimals");
        // Ctrl+A selects the decimals box's content so "2" replaces it, and Tab commits it before
        // the check.
        QTest::keyClick(decimals, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(decimals, "2");
        QTest::keyClick(decimals, Qt::Key_Tab);
        QCOMPARE(decimals->value(), 2);
        click(child<QRadioButton>(d, "rbNumInListYes"));
        addField(d, "Number", "editNumberName", "Serial", "rbNumAutogenYes");
        addSwitchField(d, "Status", {"Draft", "Sent", "Paid"});
        // Payment is a label: it shows in the field list but takes no control in the editor.
        addField(d, "Label", "editLabelName", "Payment");
        addField(d, "String", "editStringName", "Notes", "rbStringTextYes");
        addField(d, "String", "editStringName", "Code");
        addField(d, "String", "editStringName", "Stamp");
        QCOMPARE(itemTexts(child<QListWidget>(d, "listFields")),
                 (QStringList{"Number", "Date", "Customer", "Amount", "Serial", "Status", "Payment", "Notes", "Code",
                              "Stamp"}));
        QTest::mouseClick(child<QPushButton>(d, "ctrl_Save"), Qt::LeftButton);
    });
    activate();
}

void InvoiceJourney::defineConstants()
{
    w->findChild<QAction *>(QStringLiteral("actionConst"))->trigger();
    auto *page = w->findChild<sdiConstants *>("sdiConstants");
    QVERIFY(page && page->isVisible());
    // Both constants are created one after another through the same Create button, each in its own
    // dialog.
    for (const auto &constant : {qMakePair(QString("Company"), QString(company)), qMakePair(QString("VAT"), QString(vat))})
        clickIntoModal(page->findChild<QToolButton *>("btn_Create"), "modalConst", [constant](QWidget *d) {
            QTest::keyClicks(child<QLineEdit>(d, "editName"), constant.first);
            QTest::keyClicks(child<QLineEdit>(d, "editValue"), constant.second);
            QTest::mouseClick(child<QPushButton>(d, "ctrl_Save"), Qt::LeftButton);
        });
    // The constants must have reached the window's map, not only the dialog.
    QCOMPARE(w->constants()->value("Company"), QString(company));
    QCOMPARE(w->constants()->value("VAT"), QString(vat));
    activate();
}

void InvoiceJourney::importRecords(const QString &objectName, const QString &csv)
{
    formSdi *form = visit(objectName);
    QVERIFY(form);
    // An absolute path, so the file dialog seam returns a file the import finds whatever the
    // current folder.
    const QString path = QDir().absoluteFilePath(objectName + QStringLiteral("-import.csv"));
    {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // The file is closed when this scope ends, before the import reads it.
        file.write(csv.toUtf8());
    }
    // The seam answers with the file's path instead of showing a file dialog; it is reset right
    // after the click.
    FileDialogSeam::setHandler([path](const FileDialogSeam::Request &) { return path; });
    QTest::mouseClick(form->list->findChild<QToolButton *>("btn_Import"), Qt::LeftButton);
    FileDialogSeam::setHandler(nullptr);
    auto *dialog = form->findChild<modalImport *>();
    QVERIFY(dialog && dialog->isVisible());
    QTest::mouseClick(dialog->findChild<QPushButton *>("ctrl_Ok"), Qt::LeftButton);
    // Any message box the import raised makes the step fail.
    QVERIFY(TestEnv::boxes().isEmpty());
    QFile::remove(path);
    activate();
}

void InvoiceJourney::enterCustomer(const Customer &c)
{
    formSdi *form = visit("Customer");
    QVERIFY(form);
    selectRecord(form, c.name);
    runEditors(form->detail->findChild<QToolButton *>("btn_Edit"), {[this, c](formModal *e) {
                   setField(e, "Address", c.address);
                   if (!c.web.isEmpty())
                       setField(e, "Web", c.web);
                   saveEditor(e);
               }});
}

void InvoiceJourney::enterInvoice(const Invoice &i)
{
    formSdi *form = visit("Invoice");
    QVERIFY(form);
    // A number the editor refuses came in through the import.
    const bool imported = i.number.contains(QRegularExpression(QStringLiteral("[|<>&]")));
    if (imported)
        selectRecord(form, i.number);
    // An imported record is selected and edited; otherwise a new one is created and its number
    // typed.
    QAbstractButton *opener = imported ? form->detail->findChild<QToolButton *>("btn_Edit")
                                       : form->list->findChild<QToolButton *>("btn_Create");
    runEditors(opener, {[this, i, imported](formModal *e) {
                   if (!imported)
                       setField(e, "Number", i.number);
                   setField(e, "Date", i.date.toString(Qt::ISODate));
                   setField(e, "Customer", i.customer);
                   setField(e, "Amount", i.amount);
                   setField(e, "Status", i.status);
                   setField(e, "Notes", i.notes);
                   if (!i.code.isEmpty())
                       setField(e, "Code", i.code);
                   if (!i.stamp.isEmpty())
                       setField(e, "Stamp", i.stamp);
                   saveEditor(e);
               }});
}

static QString csvQuoted(QString text)
{
    // Double quotes are doubled, as a quoted CSV cell needs: "сыновья" in quotes becomes
    // ""сыновья"" before the caller wraps the whole cell in quotes.
    return text.replace(QLatin1Char('"'), QLatin1String("\"\""));
}

void InvoiceJourney::define()
{
    defineObjects();
    QVERIFY(!QTest::currentTestFailed());
    // Both objects must exist before constants, imports and editors refer to them.
    QVERIFY(object("Customer") && object("Invoice"));
    defineConstants();
    QVERIFY(!QTest::currentTestFailed());
    // The one-line editor refuses "|", "<", ">" and "&": names holding them
    // come in from a list kept elsewhere, through the import.
    importRecords("Customer", QStringLiteral("Name\n\"%1\"\n\"%2\"\n")
                                  .arg(csvQuoted(acme().name), csvQuoted(hostileCustomer().name)));
    QVERIFY(!QTest::currentTestFailed());
    for (const Customer &c : {acme(), hostileCustomer()}) {
        enterCustomer(c);
        QVERIFY(!QTest::currentTestFailed());
    }
    // The first invoice links to Acme, which must already have its address and web address saved.
    enterInvoice(first());
    QVERIFY(!QTest::currentTestFailed());
    // The hostile invoice's number is imported first, so that enterInvoice then edits that record.
    importRecords("Invoice", QStringLiteral("Number\n\"%1\"\n").arg(csvQuoted(hostile().number)));
    QVERIFY(!QTest::currentTestFailed());
    enterInvoice(hostile());
    QVERIFY(!QTest::currentTestFailed());
    QVERIFY(TestEnv::boxes().isEmpty());
}

#pragma once

#include "documentWindow.h"

#include <QDate>
#include <QStringList>
#include <functional>

class QWidget;
class formModal;
class formSdi;
class omObject;

// The database the document journeys share, made as a new user makes it in
// the real window: Customer and Invoice defined on the structure page
// through the object dialog, two constants on the constants page, and the
// records typed into the record editor. One folder for a whole suite:
//
//     InvoiceJourney j;                          // a member of the suite
//     initTestCase: j.start("html"); j.define();
//     cleanupTestCase: j.stop();
//
// Every helper checks what it does with QVERIFY/QCOMPARE; a failed check
// returns from the helper, so a step calls QVERIFY(!QTest::currentTestFailed())
// (or uses its result) before going on.
struct InvoiceJourney : DocumentWindow
{
    // What the records hold, for the checks of the suites.
    struct Customer {
        QString name, address, web;
    };
    struct Invoice {
        QString number;
        QDate date;
        QString customer;
        QString amount; // as typed in the C locale: "1234.56"
        QString status;
        QString notes, code, stamp;
    };
    static Customer acme();
    static Customer hostileCustomer();
    static Invoice first();   // INV-001
    static Invoice hostile(); // INV-<2>
    static constexpr const char *company = "Vesk Ltd";
    static constexpr const char *vat = "20";

    // Objects, constants and all four records, by clicks and keys.
    void define();
    void defineObjects();
    void defineConstants();
    // The records of a CSV text (UTF-8, a header of field names) through
    // the list's Import button and the import dialog.
    void importRecords(const QString &objectName, const QString &csv);
    // The rest of an imported record typed into its record editor.
    void enterCustomer(const Customer &c);
    void enterInvoice(const Invoice &i);

    // As a window manager does once a dialog closed: the main window has
    // the keyboard again.
    void activate();
    // Clicks the object's button; its browse form, once it shows (or null).
    formSdi *visit(const QString &objectName);
    // Clicks the list row whose first cell (the main field) reads so; the
    // detail then shows that record and its template buttons as the
    // object's folder holds them now.
    void selectRecord(formSdi *form, const QString &mainValue);
    // The shown record's field changed through the detail's Edit button and
    // saved. The value as in the record structs: text, "1234.56", an ISO
    // date, a switch variant, the linked record's main field.
    void editShown(formSdi *form, const QString &fieldName, const QString &value);
    // The detail's folder button: the folder it hands to the desktop (made
    // if missing), where the object's templates live.
    QString objectFolder(formSdi *form);
    // Clicks opener and runs one step on each record editor it opens.
    void runEditors(QAbstractButton *opener, QList<std::function<void(formModal *)>> steps);

    // The options dialog through the Tools menu: act on it, then Save.
    void changeOptions(const std::function<void(QWidget *dialog)> &act);
    // The window closed and started again in the same folder.
    void restart();
    // The interface language chosen in the options dialog ("English",
    // "Russian", "Ukrainian"; "German", which it does not list, written to
    // Vesk.ini as it writes it), then the restart it asks for.
    void restartInLanguage(const QString &language);

    QStringList rows(const QString &sql);
    omObject *object(const QString &name);

    // Types the text into the control as a person does, line breaks with
    // Return; letters beyond ASCII arrive as a keyboard layout sends them.
    static void typeInto(QWidget *control, const QString &text);
    // Sets the editor's control of that field to the value (see editShown).
    void setField(formModal *editor, const QString &fieldName, const QString &value);
};

/*
 * Builds a two-object sample database in a running MainWindow. clientObject and orderObject
 * describe the Client and Order objects field by field, and build saves them through the structure
 * page. build then sends one insert request per object holding every record as field-id/value
 * pairs, and stores two constants. Field ids come from the order in which fields are added, and
 * the pair numbers in build depend on that order. Success is judged by counting the rows that
 * reached each object's table.
 */
#include "sampleDatabase.h"

#include "MainWindow.h"
#include "Types.h"
#include "cmn.h"
#include "omDateField.h"
#include "omNumberField.h"
#include "omObjLinkField.h"
#include "omObject.h"
#include "omRadioField.h"
#include "omStringField.h"
#include "sdiObjects.h"

#include <QDate>
#include <QSqlQuery>
#include <QStringList>

namespace sampleDatabase {

namespace {

// Creates a field with the object's next id, appends it to the object and returns it as Field; the
// caller must name the class createField builds for that type, since static_cast does not check
// it.
template<class Field = omField>
Field *addField(omObject &o, int type, const QString &name, bool inList, int tab = 0)
{
    omField *f = createField(type, o.nextFieldId++, name, inList, tab);
    o.fields << omFieldPtr(f);
    return static_cast<Field *>(f);
}

// Ids follow call order from nextFieldId, so reordering these calls changes the numbers build
// writes under; the Contact label takes an id, which is why build's client rows skip one number
// between Kind and Phone.
omObject clientObject()
{
    omObject o(clientId, QStringLiteral("Client"), 1);
    o.detailTabs.insert(0, QStringLiteral("Detail"));
    o.importExportButtons = true;
    o.listDetailRatio = QStringLiteral("2:1");
    addField<omStringField>(o, ftString, QStringLiteral("Name"), true)->inFilter = true;
    addField<omStringField>(o, ftString, QStringLiteral("City"), true)->inFilter = true;
    auto *kind = addField<omRadioField>(o, ftSwitch, QStringLiteral("Kind"), true);
    kind->variants = QStringList{QStringLiteral("Person"), QStringLiteral("Company")};
    addField(o, ftLabel, QStringLiteral("Contact"), false);
    addField(o, ftString, QStringLiteral("Phone"), true);
    addField<omStringField>(o, ftString, QStringLiteral("Website"), false)->hyperlink = true;
    addField(o, ftDate, QStringLiteral("Client since"), true);
    addField<omStringField>(o, ftString, QStringLiteral("Notes"), false)->longText = true;
    return o;
}

// Fields given tab 1 land on the Delivery tab; the label again takes an id that build's order rows
// skip, between Goods and Address.
omObject orderObject()
{
    omObject o(orderId, QStringLiteral("Order"), 1);
    o.detailTabs.insert(0, QStringLiteral("Main"));
    o.detailTabs.insert(1, QStringLiteral("Delivery"));
    o.sortAscending = false;
    o.listDetailRatio = QStringLiteral("2:1");
    auto *number = addField<omNumberField>(o, ftNumber, QStringLiteral("Number"), true);
    number->autogenerate = true;
    // The order numbers build writes also start at 101.
    number->defaultValue = 101;
    auto *date = addField<omDateField>(o, ftDate, QStringLiteral("Date"), true);
    date->inFilter = true;
    date->filterInitial = 2; // from the first day of the month...
    date->filterOffset = -60; // ...two months back
    auto *client = addField<omObjLinkField>(o, ftObject, QStringLiteral("Client"), true);
    client->sourceObjectId = clientId;
    client->inFilter = true;
    auto *status = addField<omRadioField>(o, ftSwitch, QStringLiteral("Status"), true);
    status->variants = QStringList{QStringLiteral("New"), QStringLiteral("Paid"), QStringLiteral("Shipped")};
    status->inFilter = true;
    addField<omNumberField>(o, ftNumber, QStringLiteral("Amount"), true)->decimals = 2;
    addField<omStringField>(o, ftString, QStringLiteral("Goods"), false)->longText = true;
    addField(o, ftLabel, QStringLiteral("Where and when"), false, 1);
    addField(o, ftString, QStringLiteral("Address"), false, 1);
    addField(o, ftDate, QStringLiteral("Delivery date"), false, 1);
    addField(o, ftString, QStringLiteral("Courier"), true, 1);
    return o;
}

// One seed row per client; empty website or notes are still sent as pairs, and sinceDaysAgo
// becomes a date through day.
struct Client {
    const char *name, *city;
    int kind; // 0 person, 1 company
    const char *phone, *website;
    int sinceDaysAgo;
    const char *notes;
};

const Client clients[] = {
    {"Alder and Finch Bakery", "Leeds", 1, "+44 113 496 0182", "alderfinch.example", 1460, "Weekly bread boxes."},
    {"Anna Kovalenko", "Kyiv", 0, "+380 44 555 0147", "", 980, ""},
    {"Birchwood Dental", "York", 1, "+44 1904 496 033", "birchwood.example", 2210, "Pays by transfer."},
    {"Carlos Mendes", "Porto", 0, "+351 22 555 0190", "", 420, "Prefers e-mail."},
    {"Dana Whitlock", "Bristol", 0, "+44 117 496 0751", "", 760, ""},
    {"Elm Street Library", "Leeds", 1, "+44 113 496 0420", "elmlibrary.example", 3050, "Invoices to the city office."},
    {"Greta Hofmann", "Leipzig", 0, "+49 341 555 0163", "", 310, ""},
    {"Harbour Light Café", "Plymouth", 1, "+44 1752 496 118", "harbourlight.example", 1180, "Closed on Mondays."},
    {"Ivan Petrenko", "Lviv", 0, "+380 32 555 0122", "", 150, ""},
    {"Juniper Print Works", "York", 1, "+44 1904 496 870", "juniperprint.example", 1890, "Bulk orders in spring."},
    {"Lena Novak", "Brno", 0, "+420 5 5550 1873", "", 640, ""},
    {"Millbrook School", "Bristol", 1, "+44 117 496 0399", "millbrook.example", 2600, "Term-time deliveries only."},
    {"Oliver Grant", "Leeds", 0, "+44 113 496 0955", "", 95, ""},
    {"Quayside Books", "Plymouth", 1, "+44 1752 496 502", "quaysidebooks.example", 1320, ""},
};

const char *const goods[] = {
    "Recycled paper, 10 reams", "Envelopes C5, 500 pcs", "Ring binders, 24 pcs", "Printer labels, 20 sheets",
    "Notebooks A5, 50 pcs", "Toner cartridge, black", "Desk calendars, 30 pcs", "Gift wrap, 12 rolls",
};
const char *const couriers[] = {"Swift Parcel", "Own van", "Post"};

// Encodes one field value as its id, the Cell separator, then the value.
QString pair(int fieldId, const QString &value)
{
    return QString::number(fieldId) + QLatin1String(sep::Cell) + value;
}

// Returns the Julian day number of the date daysAgo days before today, as text, so 0 gives today.
QString day(int daysAgo)
{
    return QString::number(QDate::currentDate().addDays(-daysAgo).toJulianDay());
}

// One insert request of every record; the answers go to no form.
void insert(MainWindow *window, int objectId, const QList<QStringList> &records)
{
    // Each record becomes objectId, Part, then its pairs joined by Element; records are joined by
    // Item and the whole request goes out as UTF-8.
    QStringList items;
    for (const QStringList &pairs : records)
        items << QString::number(objectId) + QLatin1String(sep::Part) + pairs.join(QLatin1String(sep::Element));
    window->sendRequest(rcInsert, items.join(QLatin1String(sep::Item)).toUtf8());
}

int count(MainWindow *window, int objectId)
{
    // Counts rows in table t<objectId>, for example t2 for orders; gives -1 if the query fails or
    // yields no row, which never equals an expected count.
    QSqlQuery q(*window->database());
    return q.exec(QStringLiteral("SELECT COUNT(*) FROM t%1").arg(objectId)) && q.next() ? q.value(0).toInt() : -1;
}

}

bool build(MainWindow *window)
{
    sdiObjects *page = window->structurePage();
    page->saveObj(clientObject());
    page->saveObj(orderObject());
    // Records are sent only once both definitions exist, since the inserts address those object
    // ids.
    if (!window->objectById(clientId) || !window->objectById(orderId))
        return false;

    QList<QStringList> rows;
    for (const Client &c : clients)
        rows << QStringList{pair(1, QString::fromUtf8(c.name)),  pair(2, QString::fromUtf8(c.city)),
                            pair(3, QString::number(c.kind)),    pair(5, QString::fromUtf8(c.phone)),
                            pair(6, QString::fromUtf8(c.website)), pair(7, day(c.sinceDaysAgo)),
                            pair(8, QString::fromUtf8(c.notes))};
    insert(window, clientId, rows);

    // Thirty orders over the last hundred days, the newest still open.
    const int orders = 30;
    const int clientCount = int(std::size(clients));
    rows.clear();
    for (int i = 0; i < orders; ++i) {
        // Integer division spreads the dates: i 0 gives 100 days ago, i 29 gives 100 - 96 = 4.
        const int daysAgo = 100 - i * 100 / orders;
        // Because 5 and 14 share no factor, the first fourteen orders reach every client once; the
        // link stores the index plus one.
        const int client = (i * 5) % clientCount; // index into clients
        // The last four orders (i 26 to 29) are New, the five before them Paid, the rest Shipped,
        // following the variant order of Status.
        const int status = i >= orders - 4 ? 0 : i >= orders - 9 ? 1 : 2;
        // Every seventh order from i 3 is large: i 3 gives 1200 + 19 * 12.5 + 0 = 1437.50, while i
        // 0 gives 40.00.
        const double amount = (i % 7 == 3 ? 1200 : 40) + (i * 37 % 23) * 12.5 + (i % 3) * 0.75;
        // The house number is 3 + (i * 7 % 90), so i 1 gives 10 Market Street in its client's
        // city; only Shipped orders get a delivery date, three days after the order date, and the
        // others send 0.
        rows << QStringList{pair(1, QString::number(101 + i)),
                            pair(2, day(daysAgo)),
                            pair(3, QString::number(client + 1)),
                            pair(4, QString::number(status)),
                            pair(5, QString::number(amount, 'f', 2)),
                            pair(6, QString::fromUtf8(goods[i % int(std::size(goods))])),
                            pair(8, QStringLiteral("%1 %2, %3")
                                        .arg(QString::number(3 + i * 7 % 90),
                                             QLatin1String(i % 2 ? "Market Street" : "Station Road"),
                                             QString::fromUtf8(clients[client].city))),
                            pair(9, status == 2 ? day(daysAgo - 3) : QStringLiteral("0")),
                            pair(10, QString::fromUtf8(couriers[i % int(std::size(couriers))]))};
    }
    insert(window, orderId, rows);

    // The constants are written into the structure page and saved together with it after the
    // records.
    page->constants.insert(QStringLiteral("Our company"), QStringLiteral("Larch and Linden Stationers Ltd"));
    page->constants.insert(QStringLiteral("VAT rate"), QStringLiteral("20%"));
    page->saveStructure(false);
    // Also false if a table already held rows, since the counts must match exactly.
    return count(window, clientId) == clientCount && count(window, orderId) == orders;
}

}

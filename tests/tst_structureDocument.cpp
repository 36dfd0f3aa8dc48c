/*
 * Tests for StructureDocument, which writes a model of objects, their fields and named constants
 * as XML text. It keeps that text, with XML special characters escaped once more, in a single row
 * of the SQLite table struct, and reads it back. RecordingHost hands the document its database
 * connection and English translator and records each message box instead of showing it, so tests
 * can count and compare the boxes. init and cleanup give every test a fresh struct.dat file under
 * the connection name "s", and helpers build the fixture model and flatten a document into
 * comparable lines. Further tests compare the hand reader of StructureElement with the general XML
 * reader, and check partial loads, the struct_backup copy, failing statements and list operations.
 */
#include "EngineHost.h"
#include "StructureDocument.h"
#include "StructureElement.h"
#include "DebugOutput.h"
#include "TestEnv.h"
#include "Translator.h"
#include "Types.h"
#include "cmn.h"
#include "dbTables.h"
#include "omDateField.h"
#include "omLabelField.h"
#include "omNumberField.h"
#include "omObjLinkField.h"
#include "omObject.h"
#include "omRadioField.h"
#include "omStringField.h"

#include <QFile>
#include <QRandomGenerator>
#include <QSqlError>
#include <QSqlQuery>

namespace {

// Box text a partial load shows when the copy into struct_backup succeeded; it is compared word
// for word because initTestCase loads the English table.
const char kPartialText[] =
    "The stored structure could not be read completely. A copy of it is kept in the database (table struct_backup).";

// The engine's view of the main window: a real connection, the English
// table, and the boxes recorded instead of shown.
class RecordingHost : public EngineHost
{
public:
    // One message box the document asked for, kept in boxes in call order.
    struct Box {
        QString text;
        // The object the box would be shown over; partialLoadTellsOnceAndKeepsBackup checks that
        // it is the page given to load.
        QObject *parent;
        // Box kind as passed by the document; the tests only ever compare it with 0.
        int kind;
    };

    // Replaced in init and in loadFailsToCreateTable; the document reaches it only through
    // database().
    QSqlDatabase db;
    // When false, database() returns null, which noConnection uses to check that store and load
    // then leave the file alone.
    bool connected = true;
    Translator trl;
    // Set only in replacedObjectsStayValid; while it is null, the lookup and constant overrides
    // return null.
    StructureDocument *doc = nullptr;
    // Cleared by init, so each test counts only its own boxes.
    QList<Box> boxes;

    QSqlDatabase *database() override { return connected ? &db : nullptr; }
    omObject *objectById(int id) override { return doc ? doc->objectById(id) : nullptr; }
    omObject *objectByName(const QString &name) override { return doc ? doc->objectByName(name) : nullptr; }
    QHash<QString, QString> *constants() override { return doc ? &doc->constants : nullptr; }
    Translator *translator() override { return &trl; }
    // Records the box instead of showing one, so no test waits for a click.
    void showMessageBox(const QString &text, QObject *parent, int kind) override { boxes.append({text, parent, kind}); }
    // These tests need no answers, so they are dropped.
    void dispatchAnswer(int, const QByteArray &) override {}
};

}

// Exact text documentText must give for buildFixture. It shows what writing settles: tabs in id
// order though 18 was added first, and constants sorted by name though added in reverse. The list
// flag l is written for fields in the list and for the first field of each object. The double
// quote of a field name becomes two apostrophes, and attributes such as def are left out where
// they are not kept.
static const char kFixtureText[] =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?><DB>"
    "<OO nid=\"3\">"
    "<O id=\"1\" n=\"Client\" s=\"0\" ieb=\"1\" ldr=\"2:1\" lp=\"0\" t_d=\"0:Main;18:More\">"
    "<FF nid=\"10\">"
    "<F id=\"1\" t=\"1\" tab=\"0\" n=\"Name\" l=\"1\" f=\"1\" def=\"N/A\" long=\"1\"/>"
    "<F id=\"2\" t=\"1\" tab=\"18\" n=\"Site\" link=\"1\"/>"
    "<F id=\"3\" t=\"2\" tab=\"0\" n=\"Price\" dec=\"2\" def=\"2.5\"/>"
    "<F id=\"4\" t=\"2\" tab=\"0\" n=\"No\" l=\"1\" aut=\"1\"/>"
    "<F id=\"5\" t=\"2\" tab=\"0\" n=\"Qty\" def=\"1234567\"/>"
    "<F id=\"6\" t=\"3\" tab=\"0\" n=\"Born\" l=\"1\" f=\"1\" ini=\"2\" off=\"-3\"/>"
    "<F id=\"7\" t=\"3\" tab=\"18\" n=\"Seen\" f=\"1\" ini=\"1\"/>"
    "<F id=\"8\" t=\"3\" tab=\"0\" n=\"Ended\"/>"
    "<F id=\"9\" t=\"20\" tab=\"18\" n=\"Note\"/>"
    "</FF>"
    "</O>"
    "<O id=\"2\" n=\"Order\" s=\"1\" ieb=\"0\" ldr=\"1:1\" lp=\"1\" t_d=\"1:A &amp; B;2:&lt;x&gt;\">"
    "<FF nid=\"7\">"
    "<F id=\"1\" t=\"10\" tab=\"1\" n=\"Client\" l=\"1\" f=\"1\" ini=\"Smith\" oid=\"1\" def=\"7\"/>"
    "<F id=\"2\" t=\"10\" tab=\"1\" n=\"Other\"/>"
    "<F id=\"3\" t=\"8\" tab=\"2\" n=\"State\" var=\"new;paid\" l=\"1\" f=\"1\" ini=\"\"/>"
    "<F id=\"4\" t=\"8\" tab=\"2\" n=\"Empty\" var=\"\"/>"
    "<F id=\"5\" t=\"1\" tab=\"1\" n=\"Say ''hi''\"/>"
    "<F id=\"6\" t=\"2\" tab=\"1\" n=\"Plain\"/>"
    "</FF>"
    "</O>"
    "</OO>"
    "<CC>"
    "<C n=\"&amp;c\" v=\"&quot;q&quot;\" />"
    "<C n=\"a\" v=\"x&lt;y\" />"
    "<C n=\"b\" v=\"2\" />"
    "</CC>"
    "</DB>";

// kFixtureText after storedForm: each &, <, > and " becomes its entity, so escapes already inside
// values turn into &amp;amp;, &amp;lt; and so on, while apostrophes stay. For example t_d="1:A
// &amp; B" is kept as t_d=&quot;1:A &amp;amp; B&quot;.
static const char kFixtureStored[] =
    "&lt;?xml version=&quot;1.0&quot; encoding=&quot;UTF-8&quot;?&gt;&lt;DB&gt;&lt;OO nid=&quot;3&quot;&gt;"
    "&lt;O id=&quot;1&quot; n=&quot;Client&quot; s=&quot;0&quot; ieb=&quot;1&quot; ldr=&quot;2:1&quot; lp=&quot;0&quot; t_d=&quot;0:Main;18:More&quot;&gt;"
    "&lt;FF nid=&quot;10&quot;&gt;"
    "&lt;F id=&quot;1&quot; t=&quot;1&quot; tab=&quot;0&quot; n=&quot;Name&quot; l=&quot;1&quot; f=&quot;1&quot; def=&quot;N/A&quot; long=&quot;1&quot;/&gt;"
    "&lt;F id=&quot;2&quot; t=&quot;1&quot; tab=&quot;18&quot; n=&quot;Site&quot; link=&quot;1&quot;/&gt;"
    "&lt;F id=&quot;3&quot; t=&quot;2&quot; tab=&quot;0&quot; n=&quot;Price&quot; dec=&quot;2&quot; def=&quot;2.5&quot;/&gt;"
    "&lt;F id=&quot;4&quot; t=&quot;2&quot; tab=&quot;0&quot; n=&quot;No&quot; l=&quot;1&quot; aut=&quot;1&quot;/&gt;"
    "&lt;F id=&quot;5&quot; t=&quot;2&quot; tab=&quot;0&quot; n=&quot;Qty&quot; def=&quot;1234567&quot;/&gt;"
    "&lt;F id=&quot;6&quot; t=&quot;3&quot; tab=&quot;0&quot; n=&quot;Born&quot; l=&quot;1&quot; f=&quot;1&quot; ini=&quot;2&quot; off=&quot;-3&quot;/&gt;"
    "&lt;F id=&quot;7&quot; t=&quot;3&quot; tab=&quot;18&quot; n=&quot;Seen&quot; f=&quot;1&quot; ini=&quot;1&quot;/&gt;"
    "&lt;F id=&quot;8&quot; t=&quot;3&quot; tab=&quot;0&quot; n=&quot;Ended&quot;/&gt;"
    "&lt;F id=&quot;9&quot; t=&quot;20&quot; tab=&quot;18&quot; n=&quot;Note&quot;/&gt;"
    "&lt;/FF&gt;&lt;/O&gt;"
    "&lt;O id=&quot;2&quot; n=&quot;Order&quot; s=&quot;1&quot; ieb=&quot;0&quot; ldr=&quot;1:1&quot; lp=&quot;1&quot; t_d=&quot;1:A &amp;amp; B;2:&amp;lt;x&amp;gt;&quot;&gt;"
    "&lt;FF nid=&quot;7&quot;&gt;"
    "&lt;F id=&quot;1&quot; t=&quot;10&quot; tab=&quot;1&quot; n=&quot;Client&quot; l=&quot;1&quot; f=&quot;1&quot; ini=&quot;Smith&quot; oid=&quot;1&quot; def=&quot;7&quot;/&gt;"
    "&lt;F id=&quot;2&quot; t=&quot;10&quot; tab=&quot;1&quot; n=&quot;Other&quot;/&gt;"
    "&lt;F id=&quot;3&quot; t=&quot;8&quot; tab=&quot;2&quot; n=&quot;State&quot; var=&quot;new;paid&quot; l=&quot;1&quot; f=&quot;1&quot; ini=&quot;&quot;/&gt;"
    "&lt;F id=&quot;4&quot; t=&quot;8&quot; tab=&quot;2&quot; n=&quot;Empty&quot; var=&quot;&quot;/&gt;"
    "&lt;F id=&quot;5&quot; t=&quot;1&quot; tab=&quot;1&quot; n=&quot;Say ''hi''&quot;/&gt;"
    "&lt;F id=&quot;6&quot; t=&quot;2&quot; tab=&quot;1&quot; n=&quot;Plain&quot;/&gt;"
    "&lt;/FF&gt;&lt;/O&gt;&lt;/OO&gt;"
    "&lt;CC&gt;"
    "&lt;C n=&quot;&amp;amp;c&quot; v=&quot;&amp;quot;q&amp;quot;&quot; /&gt;"
    "&lt;C n=&quot;a&quot; v=&quot;x&amp;lt;y&quot; /&gt;"
    "&lt;C n=&quot;b&quot; v=&quot;2&quot; /&gt;&lt;/CC&gt;&lt;/DB&gt;";

// The fixture: two linked objects with every field kind, each optional
// attribute once set and once unset, tabs and constants.
static void buildFixture(StructureDocument &doc)
{
    // Written as the nid of OO and read back as "nid 3".
    doc.nextObjectId = 3;

    // The third argument is the next field id: it is written as the nid of FF and read back as
    // nfid10.
    auto *client = new omObject(1, "Client", 10);
    // Both flags are written as 0 or 1 even when false, as s="0" and ieb="1".
    client->sortAscending = false;
    client->importExportButtons = true;
    client->listDetailRatio = "2:1";
    client->onLeftPanel = false;
    client->detailTabs.insert(18, "More"); // inserted first, shown second
    client->detailTabs.insert(0, "Main");
    auto *name = new omStringField(1, "Name", false, 0); // first field: written with "l"
    name->inFilter = true;
    name->defaultValue = "N/A";
    name->longText = true;
    // The arguments are id, name, list flag and tab; Site lands on tab 18, the second detail tab.
    auto *site = new omStringField(2, "Site", false, 18);
    site->hyperlink = true;
    // Decimals and default are both written, as dec="2" def="2.5".
    auto *price = new omNumberField(3, "Price", false, 0);
    price->decimals = 2;
    price->defaultValue = 2.5;
    // In the list, so it is written with l="1" and read back as l1.
    auto *no = new omNumberField(4, "No", true, 0);
    no->autogenerate = true;
    no->defaultValue = 7; // not written beside "aut"
    // Seven digits are written in full as def="1234567", not in exponent form.
    auto *qty = new omNumberField(5, "Qty", false, 0);
    qty->defaultValue = 1234567;
    auto *born = new omDateField(6, "Born", true, 0);
    born->inFilter = true;
    // With f set, the filter start 2 and offset -3 are written as ini="2" off="-3".
    born->filterInitial = 2;
    born->filterOffset = -3;
    // In the filter with no start or offset set: it is written with ini="1" and no off, and reads
    // back as ini1 off0.
    auto *seen = new omDateField(7, "Seen", false, 18);
    seen->inFilter = true;
    auto *ended = new omDateField(8, "Ended", false, 0);
    ended->filterInitial = 3; // not in the filter: neither is written
    ended->filterOffset = 5;
    // A label has no list flag; its constructor takes only id, name and tab.
    auto *note = new omLabelField(9, "Note", 18);
    // The list order becomes the order of the F elements and of the field ids read back.
    for (omField *f : QList<omField *>{name, site, price, no, qty, born, seen, ended, note})
        client->fields << omFieldPtr(f);
    doc.append(client);

    auto *order = new omObject(2, "Order", 7);
    order->detailTabs.insert(1, "A & B");
    order->detailTabs.insert(2, "<x>");
    // The link is both first and in the list; sourceObjectId 1 points at Client and is written as
    // oid="1".
    auto *link = new omObjLinkField(1, "Client", true, 1);
    link->sourceObjectId = 1;
    link->defaultValue = "7";
    link->inFilter = true;
    // Written as ini because inFilter is set; without f the reader drops ini (see fieldReading).
    link->filterInitial = "Smith";
    auto *other = new omObjLinkField(2, "Other", false, 1);
    other->defaultValue = "lost"; // no source object: not kept
    // The variants are joined with ";" into var="new;paid", and ini is written empty because the
    // filter start is unset.
    auto *state = new omRadioField(3, "State", true, 2);
    state->variants = QStringList{"new", "paid"};
    state->inFilter = true;
    // Written with var="" and no f, and read back as var[].
    auto *empty = new omRadioField(4, "Empty", false, 2);
    // The writer turns the double quote into two apostrophes in the model itself; fixtureWritten
    // checks the changed name.
    auto *say = new omStringField(5, "Say \"hi\"", false, 1);
    auto *plain = new omNumberField(6, "Plain", false, 1);
    for (omField *f : QList<omField *>{link, other, state, empty, say, plain})
        order->fields << omFieldPtr(f);
    doc.append(order);

    // Inserted as b, a, &c, but written and read back in name order &c, a, b.
    doc.constants.insert("b", "2");
    doc.constants.insert("a", "x<y");
    doc.constants.insert("&c", "\"q\"");
}

// One line for a field: type number, id, name, list flag and tab, then the members of its kind,
// with booleans as 0 or 1. Types outside the cases, such as the label of type 20, keep only the
// common part, as in "20#9 'Note' l0 tab18".
static QString describe(const omField *f)
{
    QString s = QString::number(f->type) + '#' + QString::number(f->id) + " '" + f->name + "' l"
        + QString::number(f->inList) + " tab" + QString::number(f->tab);
    switch (f->type) {
    case ftString: {
        auto *x = static_cast<const omStringField *>(f);
        s += " def'" + x->defaultValue + "' long" + QString::number(x->longText) + " link"
            + QString::number(x->hyperlink) + " f" + QString::number(x->inFilter);
        break;
    }
    case ftNumber: {
        auto *x = static_cast<const omNumberField *>(f);
        s += " dec" + QString::number(x->decimals) + " aut" + QString::number(x->autogenerate) + " def"
            + QString::number(x->defaultValue, 'g', QLocale::FloatingPointShortest);
        break;
    }
    case ftDate: {
        auto *x = static_cast<const omDateField *>(f);
        s += " f" + QString::number(x->inFilter) + " ini" + QString::number(x->filterInitial) + " off"
            + QString::number(x->filterOffset);
        break;
    }
    case ftSwitch: {
        auto *x = static_cast<const omRadioField *>(f);
        s += " var[" + x->variants.join(',') + "] f" + QString::number(x->inFilter) + " ini'" + x->filterInitial + "'";
        break;
    }
    case ftObject: {
        auto *x = static_cast<const omObjLinkField *>(f);
        s += " oid" + QString::number(x->sourceObjectId) + " def'" + x->defaultValue + "' f"
            + QString::number(x->inFilter) + " ini'" + x->filterInitial + "'";
        break;
    }
    }
    return s;
}

// Lists the tabs as id:name in keys() order, joined with ";"; the tabList rows check this order
// apart from ordered().
static QString tabsOf(const omObject *o)
{
    QStringList out;
    for (int id : o->detailTabs.keys())
        out << QString::number(id) + ':' + o->detailTabs.value(id);
    return out.join(';');
}

// Everything the document holds, one line per object, field and constant.
static QStringList describe(const StructureDocument &doc)
{
    // The next object id comes first; the constants follow sorted by name, so the lines do not
    // depend on hash order.
    QStringList out{"nid " + QString::number(doc.nextObjectId)};
    for (const omObject *o : doc.objects()) {
        // Booleans print as 0 or 1, so a fixture object reads as "O1 'Client' s0 ieb1 ldr2:1 lp0
        // tabs 0:Main;18:More nfid10".
        out << "O" + QString::number(o->id) + " '" + o->name + "' s" + QString::number(o->sortAscending) + " ieb"
                + QString::number(o->importExportButtons) + " ldr" + o->listDetailRatio + " lp"
                + QString::number(o->onLeftPanel) + " tabs " + tabsOf(o) + " nfid" + QString::number(o->nextFieldId);
        for (const auto &f : o->fields)
            out << "  " + describe(f.get());
    }
    QStringList names = doc.constants.keys();
    std::sort(names.begin(), names.end());
    for (const QString &n : names)
        out << "C '" + n + "'='" + doc.constants.value(n) + "'";
    return out;
}

// The short form the malformed cases compare: next object id, each object
// with its field ids and next field id, the constants.
static QString brief(const StructureDocument &doc)
{
    // For the complete malformed row this gives "nid=5;O1:A[1,2]/3;O2:B[1]/2;Ck=v": field ids in
    // brackets, the next field id after the slash.
    QStringList out{"nid=" + QString::number(doc.nextObjectId)};
    for (const omObject *o : doc.objects()) {
        QStringList ids;
        for (const auto &f : o->fields)
            ids << QString::number(f->id);
        out << "O" + QString::number(o->id) + ":" + o->name + "[" + ids.join(',') + "]/" + QString::number(o->nextFieldId);
    }
    QStringList names = doc.constants.keys();
    // Sorted for the same reason as in describe.
    std::sort(names.begin(), names.end());
    for (const QString &n : names)
        out << "C" + n + "=" + doc.constants.value(n);
    return out.join(';');
}

// QtTest runs the slots in declaration order and calls init before and cleanup after each one;
// each *_data slot fills the rows for the slot of the same name.
class tst_structureDocument : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void fixtureWritten();
    void fixtureRoundTrip();
    void storedForm_data();
    void storedForm();
    void fromStoredFormOfOtherTexts_data();
    void fromStoredFormOfOtherTexts();
    void specialTexts_data();
    void specialTexts();
    void unstorableCharactersLeftOut_data();
    void unstorableCharactersLeftOut();
    void objectsOfOneName();
    void malformed_data();
    void malformed();
    void ownForm_data();
    void ownForm();
    void ownFormAgreesOnRandomTexts();
    void tabList_data();
    void tabList();
    void fieldReading_data();
    void fieldReading();
    void numberField_data();
    void numberField();
    void firstSaveInsertsLaterSavesUpdate();
    void constantsSorted();
    void partialLoadTellsOnceAndKeepsBackup();
    void backupFailureBlocksOverwrite();
    void deeplyDamaged_data();
    void deeplyDamaged();
    void partialLoadTellsAFailedCopy();
    void storeFailures();
    void loadFailsToCreateTable();
    void noConnection();
    void replacedObjectsStayValid();

private:
    void newDatabase();
    void putStored(const QString &stored);
    QStringList column(const QString &sql);
    // One host for all tests; init remakes its database handle for each.
    RecordingHost host;
};

void tst_structureDocument::initTestCase()
{
    // Debug output is on so the parser's messages reach QTest::ignoreMessage; the English table
    // makes box texts comparable with English strings.
    enableDebugOutput();
    host.trl.load("English");
}

void tst_structureDocument::init()
{
    // Boxes and the connection flag left by an earlier test are reset.
    host.boxes.clear();
    host.connected = true;
    // Removing the file first means every test starts with no tables; SQLite creates a new file
    // when the connection opens.
    QFile::remove("struct.dat");
    host.db = QSqlDatabase::addDatabase("QSQLITE", "s");
    host.db.setDatabaseName("struct.dat");
    QVERIFY(host.db.open());
}

void tst_structureDocument::cleanup()
{
    // The handle is dropped before removeDatabase, because Qt warns about removing a connection
    // that is still held.
    host.db.close();
    host.db = QSqlDatabase();
    QSqlDatabase::removeDatabase("s");
}

// What the first start does to a new database.
void tst_structureDocument::newDatabase()
{
    // Loading from a database without the struct table creates the table and reads nothing; it
    // stays empty until the first store.
    StructureDocument().load(&host);
    QCOMPARE(column("SELECT COUNT(*) FROM struct"), QStringList{"0"});
}

void tst_structureDocument::putStored(const QString &stored)
{
    // Writes the given stored text as the table's only row, so loads can be tested on texts store
    // never writes.
    QSqlQuery q(host.db);
    QVERIFY(q.exec("CREATE TABLE IF NOT EXISTS struct (xml TEXT)"));
    // Deleting first leaves the table holding exactly this text.
    QVERIFY(q.exec("DELETE FROM struct"));
    QVERIFY(q.prepare("INSERT INTO struct (xml) VALUES (?)"));
    q.addBindValue(stored);
    QVERIFY(q.exec());
}

QStringList tst_structureDocument::column(const QString &sql)
{
    QStringList out;
    QSqlQuery q(host.db);
    // A failing query yields one "error: ..." entry, so a comparison shows the database message
    // instead of an empty list.
    if (!q.exec(sql))
        return {"error: " + q.lastError().text()};
    while (q.next())
        out << q.value(0).toString();
    return out;
}

void tst_structureDocument::fixtureWritten()
{
    StructureDocument doc;
    buildFixture(doc);
    // The written text must match kFixtureText character for character, attribute order included.
    QCOMPARE(doc.documentText(), QString::fromUtf8(kFixtureText));
    QCOMPARE(StructureDocument::storedForm(doc.documentText()), QString::fromUtf8(kFixtureStored));
    // Escaping every double quote leaves none in the stored text.
    QVERIFY(!QString::fromUtf8(kFixtureStored).contains('"'));
    // What the program writes, special characters and all, is read by hand.
    QVERIFY(StructureElement::isOwnForm(doc.documentText()));
    // Writing changed the model: the main field is a list column, and the
    // double quote of a name became two apostrophes.
    QVERIFY(doc.objects().at(0)->fields.at(0)->inList);
    // Index 4 of Order's fields is the one built as Say "hi".
    QCOMPARE(doc.objects().at(1)->fields.at(4)->name, QString("Say ''hi''"));
}

void tst_structureDocument::fixtureRoundTrip()
{
    // Without the table made here, store fails on its row count (see storeFailures).
    newDatabase();
    StructureDocument doc;
    buildFixture(doc);
    QVERIFY(doc.store(&host));
    // The single row holds exactly the escaped text.
    QCOMPARE(column("SELECT xml FROM struct"), QStringList{QString::fromUtf8(kFixtureStored)});

    StructureDocument back;
    back.load(&host);
    QVERIFY(!back.loadedInPart());
    QCOMPARE(host.boxes.size(), 0);
    // Compared with what was built, No loses its default because aut hides def, and Ended reads
    // back as ini1 off0. Other loses its default and gets oid-1, as it had no source object, and
    // the field name keeps its two apostrophes.
    const QStringList expected{
        "nid 3",
        "O1 'Client' s0 ieb1 ldr2:1 lp0 tabs 0:Main;18:More nfid10",
        "  1#1 'Name' l1 tab0 def'N/A' long1 link0 f1",
        "  1#2 'Site' l0 tab18 def'' long0 link1 f0",
        "  2#3 'Price' l0 tab0 dec2 aut0 def2.5",
        "  2#4 'No' l1 tab0 dec0 aut1 def0",
        "  2#5 'Qty' l0 tab0 dec0 aut0 def1234567",
        "  3#6 'Born' l1 tab0 f1 ini2 off-3",
        "  3#7 'Seen' l0 tab18 f1 ini1 off0",
        "  3#8 'Ended' l0 tab0 f0 ini1 off0",
        "  20#9 'Note' l0 tab18",
        "O2 'Order' s1 ieb0 ldr1:1 lp1 tabs 1:A & B;2:<x> nfid7",
        "  10#1 'Client' l1 tab1 oid1 def'7' f1 ini'Smith'",
        "  10#2 'Other' l0 tab1 oid-1 def'' f0 ini''",
        "  8#3 'State' l1 tab2 var[new,paid] f1 ini''",
        "  8#4 'Empty' l0 tab2 var[] f0 ini''",
        "  1#5 'Say ''hi''' l0 tab1 def'' long0 link0 f0",
        "  2#6 'Plain' l0 tab1 dec0 aut0 def0",
        "C '&c'='\"q\"'",
        "C 'a'='x<y'",
        "C 'b'='2'",
    };
    QCOMPARE(describe(back), expected);
    // Writing the loaded document gives the first text again, so reading and writing agree.
    QCOMPARE(back.documentText(), QString::fromUtf8(kFixtureText));
    QCOMPARE(back.objectByName("Order")->id, 2);
    QCOMPARE(back.objectById(1)->name, QString("Client"));
    // Only ids 1 and 2 exist, and name lookup matches case, so "client" finds nothing.
    QVERIFY(!back.objectById(3));
    QVERIFY(!back.objectByName("client"));
}

void tst_structureDocument::storedForm_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("stored");
    QTest::newRow("plain") << "abc" << "abc";
    // Each of &, <, > and " becomes its entity; the apostrophe stays.
    QTest::newRow("each character") << "&<>\"'" << "&amp;&lt;&gt;&quot;'";
    // An escape inside a value is escaped again: &lt; becomes &amp;lt;.
    QTest::newRow("an escape, escaped again") << "v=\"&lt;\"" << "v=&quot;&amp;lt;&quot;";
    QTest::newRow("ampersand escape of a quote") << "&quot;" << "&amp;quot;";
    // Each round adds one "amp;", so three in give four out.
    QTest::newRow("twice") << "&amp;amp;" << "&amp;amp;amp;";
}

void tst_structureDocument::storedForm()
{
    QFETCH(QString, text);
    QFETCH(QString, stored);
    // Both directions are checked on each row, so fromStoredForm undoes storedForm exactly.
    QCOMPARE(StructureDocument::storedForm(text), stored);
    QCOMPARE(StructureDocument::fromStoredForm(stored), text);
}

// A stored text that storedForm did not write (edited, cut short) reads
// as the four replacements one after another would read it.
void tst_structureDocument::fromStoredFormOfOtherTexts_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("text");
    // An ampersand that starts no escape stays as it is.
    QTest::newRow("a lone ampersand") << "a & b" << "a & b";
    // An escape cut off at the end of the text is left unchanged.
    QTest::newRow("cut short at the end") << "x&am" << "x&am";
    QTest::newRow("no semicolon") << "&quot&lt" << "&quot&lt";
    // The lone ampersands stay and only the complete escapes are replaced.
    QTest::newRow("ampersand before an escape") << "&&quot;&&gt;" << "&\"&>";
    // If &amp; were undone before &lt;, "&amp;lt;" would become "<"; the row expects "&lt;", so
    // the ampersand escape is undone last and what it yields is not read again.
    QTest::newRow("what an ampersand makes stays") << "&amp;lt;&amp;amp;" << "&lt;&amp;";
}

void tst_structureDocument::fromStoredFormOfOtherTexts()
{
    QFETCH(QString, stored);
    QFETCH(QString, text);
    QCOMPARE(StructureDocument::fromStoredForm(stored), text);
}

void tst_structureDocument::specialTexts_data()
{
    QTest::addColumn<QString>("text");
    // Each row holds text that XML or a format string treats specially: ampersands, angle
    // brackets, quotes, text that looks like an escape, and %n placeholders.
    QTest::newRow("ampersand") << "a&b";
    QTest::newRow("angles") << "<b>x</b>";
    QTest::newRow("quote") << "say \"so\"";
    QTest::newRow("escape lookalike") << "&lt;&amp;&quot;";
    // A placeholder has to come back as written, not filled with another value.
    QTest::newRow("placeholders") << "%1 and %2";
    QTest::newRow("placeholders reversed") << "%2%1";
    QTest::newRow("all") << "<&\"%1\">";
    QTest::newRow("less than") << "<";
}

void tst_structureDocument::specialTexts()
{
    // The text goes into every place that holds free text: object name, tab name, string default,
    // variant, filter starts, link default, and a constant's name and value.
    QFETCH(QString, text);
    newDatabase();
    StructureDocument doc;
    // Object id 11 lies below the next object id 12, and the next field id 4 lies above the three
    // field ids.
    doc.nextObjectId = 12;
    auto *o = new omObject(11, text, 4);
    o->listDetailRatio = "3:1";
    // ";" separates the entries of the tab and variant lists.
    const QString listed = text.contains(';') ? QString("entry") : text;
    o->detailTabs.insert(5, listed);
    auto *s = new omStringField(1, "S", true, 5);
    s->defaultValue = text;
    auto *r = new omRadioField(2, "R", false, 5);
    r->variants = QStringList{listed};
    r->inFilter = true;
    r->filterInitial = text;
    auto *k = new omObjLinkField(3, "K", false, 5);
    // The link points at its own object, 11, so the writer keeps oid and the default with it.
    k->sourceObjectId = 11;
    k->defaultValue = text;
    k->inFilter = true;
    k->filterInitial = text;
    o->fields << omFieldPtr(s) << omFieldPtr(r) << omFieldPtr(k);
    doc.append(o);
    // Stored once under the text itself as name and once under "k".
    doc.constants.insert(text, text);
    doc.constants.insert("k", text);
    // Taken before store, so the comparison also shows any change writing makes to the model.
    const QStringList before = describe(doc);
    QVERIFY(doc.store(&host));

    StructureDocument back;
    back.load(&host);
    QVERIFY(!back.loadedInPart());
    // Every line must match, so no place alters the text.
    QCOMPARE(describe(back), before);
    QCOMPARE(back.objects().at(0)->name, text);
    QCOMPARE(back.constants.value(text), text);
}

void tst_structureDocument::unstorableCharactersLeftOut_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("stored");
    // Code units 0 to 31 except tab, line feed and carriage return, 29 rows in all; each sits
    // between a and b and must vanish, leaving "ab".
    for (char16_t c = 0; c < 0x20; ++c)
        if (c != '\t' && c != '\n' && c != '\r')
            QTest::addRow("U+%04X", unsigned(c)) << (QString("a") + QChar(c) + "b") << QString("ab");
    // Two noncharacters, which are also left out.
    for (char16_t c : {char16_t(0xFFFE), char16_t(0xFFFF)})
        QTest::addRow("U+%04X", unsigned(c)) << (QString("a") + QChar(c) + "b") << QString("ab");
    // A surrogate without its partner is not a character and is dropped; the third such row puts
    // it at the very end.
    QTest::newRow("lone high surrogate") << (QString("a") + QChar(0xD83D) + "b") << QString("ab");
    QTest::newRow("lone low surrogate") << (QString("a") + QChar(0xDE00) + "b") << QString("ab");
    QTest::newRow("high surrogate last") << (QString("ab") + QChar(0xD83D)) << QString("ab");
    // Several kinds in one text, all of them removed.
    QTest::newRow("all at once") << (QString("a") + QChar(0x0B) + QChar(0x01) + QChar(0xFFFE) + "b") << QString("ab");
    // What XML holds stays: tab, line breaks and a character beyond the first plane.
    QTest::newRow("tab, breaks, a pair") << QStringLiteral("a\t\r\nb\U0001F600")
                                         << QStringLiteral("a\t\r\nb\U0001F600");
}

// A character XML cannot hold that reaches the writer is left out: the
// structure reads back whole, with the objects and constants after it.
void tst_structureDocument::unstorableCharactersLeftOut()
{
    QFETCH(QString, text);
    QFETCH(QString, stored);
    newDatabase();
    // Builds the same structure around any text, which sits in an object name, tab name, field
    // name, default, variant and two constants; a second object and another constant come after it
    // in the written text.
    auto build = [](StructureDocument &doc, const QString &t) {
        doc.nextObjectId = 3;
        auto *o = new omObject(1, "Client " + t, 4);
        o->detailTabs.insert(0, "Tab " + t);
        auto *s = new omStringField(1, "Name " + t, true, 0);
        s->defaultValue = t;
        auto *r = new omRadioField(2, "State", false, 0);
        r->variants = QStringList{"new " + t, "paid"};
        o->fields << omFieldPtr(s) << omFieldPtr(r);
        doc.append(o);
        auto *after = new omObject(2, "Order", 2);
        after->detailTabs.insert(0, "Detail");
        after->fields << omFieldPtr(new omStringField(1, "No", true, 0));
        doc.append(after);
        doc.constants.insert("Firm " + t, "Acme " + t);
        // This value is the row's text alone, so for U+0001 the text "a", U+0001, "b" must read
        // back as "ab".
        doc.constants.insert("Firm", t);
        doc.constants.insert("VAT", "20");
    };
    StructureDocument doc;
    build(doc, text);
    // store succeeds although the text holds characters the writer leaves out.
    QVERIFY(doc.store(&host));
    StructureDocument expected;
    // The expected document is built from the cleaned text, so describe compares every place at
    // once.
    build(expected, stored);

    StructureDocument back;
    back.load(&host);
    QVERIFY(!back.loadedInPart());
    // Leaving a character out is not a partial load, so no box appears.
    QVERIFY(host.boxes.isEmpty());
    QCOMPARE(describe(back), describe(expected));
}

void tst_structureDocument::objectsOfOneName()
{
    newDatabase();
    StructureDocument doc;
    doc.append(new omObject(1, "Same", 1));
    // Two objects share a name; both are written and read back, each keeping its id.
    doc.append(new omObject(2, "Same", 1));
    QVERIFY(doc.store(&host));
    StructureDocument back;
    back.load(&host);
    // nid=1 because nextObjectId was never set; each nfid of 1 comes from the constructors.
    QCOMPARE(brief(back), QString("nid=1;O1:Same[]/1;O2:Same[]/1"));
}

void tst_structureDocument::malformed_data()
{
    // text is the XML before escaping, loaded is brief() of the result, partial is the expected
    // loadedInPart(), and debugLines are the debug messages the reader must print.
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("loaded");
    QTest::addColumn<bool>("partial");
    QTest::addColumn<QStringList>("debugLines");

    const QString head = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>";
    // Object A has every attribute, two fields and next field id 3; b has only id and name, one
    // date field and next field id 2.
    const QString a = "<O id=\"1\" n=\"A\" s=\"1\" ieb=\"0\" ldr=\"1:1\" lp=\"1\" t_d=\"0:D\"><FF nid=\"3\">"
                      "<F id=\"1\" t=\"1\" tab=\"0\" n=\"x\" l=\"1\"/><F id=\"2\" t=\"2\" tab=\"0\" n=\"y\"/></FF></O>";
    const QString b = "<O id=\"2\" n=\"B\"><FF nid=\"2\"><F id=\"1\" t=\"3\" n=\"d\"/></FF></O>";
    const QString cc = "<CC><C n=\"k\" v=\"v\" /></CC>";
    // Wraps objects in DB and in OO with nid 5, with rest (such as cc) after OO.
    auto doc = [&](const QString &objects, const QString &rest = QString()) {
        return head + "<DB><OO nid=\"5\">" + objects + "</OO>" + rest + "</DB>";
    };
    // Object A holding the given fields, with next field id 9, so the result shows that the FF nid
    // was read.
    auto fields = [](const QString &f) { return "<O id=\"1\" n=\"A\"><FF nid=\"9\">" + f + "</FF></O>"; };
    const QString f1 = "<F id=\"1\" t=\"1\" n=\"a\"/>";
    const QString f3 = "<F id=\"3\" t=\"1\" n=\"c\"/>";
    const QStringList none;
    const QStringList noFields{"No fields in object, parsing stopped"};
    const QStringList noNid{"Nid not found, parsing stopped"};

    QTest::newRow("complete") << doc(a + b, cc) << "nid=5;O1:A[1,2]/3;O2:B[1]/2;Ck=v" << false << none;
    // An empty stored text loads nothing and does not count as partial; the next object id stays
    // at 1.
    QTest::newRow("empty text") << "" << "nid=1" << false << none;
    // The root may have any name; only what lies under it is read.
    QTest::newRow("root name not checked")
        << head + "<XY><OO nid=\"2\">" + b + "</OO></XY>" << "nid=2;O2:B[1]/2" << false << none;
    // An object with neither id nor name reads back as id 1 with an empty name.
    QTest::newRow("object attributes absent")
        << doc("<O><FF nid=\"2\"/></O>") << "nid=5;O1:[]/2" << false << none;
    // Values that are not integers read as 0 and do not fail the load: nid "x", id "2.5" and an
    // empty FF nid all give 0.
    QTest::newRow("lenient integers")
        << head + "<DB><OO nid=\"x\"><O id=\"2.5\" n=\"A\"><FF nid=\"\"/></O></OO></DB>" << "nid=0;O0:A[]/0"
        << false << none;
    // An object element with no content prints the "No fields in object" message but still counts
    // as whole, with next field id 1; the row with an XX child counts as partial.
    QTest::newRow("object without content") << doc("<O id=\"1\" n=\"A\"/>") << "nid=5;O1:A[]/1" << false << noFields;
    // A constant without v reads with an empty value.
    QTest::newRow("constant without value")
        << doc(b, "<CC><C n=\"k\" /></CC>") << "nid=5;O2:B[1]/2;Ck=" << false << none;
    // The second k replaces the first.
    QTest::newRow("repeated constant")
        << doc("", "<CC><C n=\"k\" v=\"1\" /><C n=\"k\" v=\"2\" /></CC>") << "nid=5;Ck=2" << false << none;

    // The text is cut 20 characters after the start of object 2, right after "<O id="2" n="B"><FF
    // ", so A stays whole, B is kept with no fields, and the load is partial.
    QTest::newRow("cut short") << doc(a + b, cc).left(doc(a + b, cc).indexOf("<O id=\"2\"") + 20)
                               << "nid=5;O1:A[1,2]/3;O2:B[]/1" << true << noFields;
    // Text that is not XML loads nothing and counts as partial.
    QTest::newRow("not XML") << "plain words" << "nid=1" << true << none;
    // Without OO no objects are read, but the constants still are.
    QTest::newRow("no OO") << head + "<DB>" + cc + "</DB>" << "nid=1;Ck=v" << true << none;
    // A missing OO nid stops reading, so object A and the constants after it are lost.
    QTest::newRow("OO without nid")
        << head + "<DB><OO>" + a + "</OO>" + cc + "</DB>" << "nid=1" << true << noNid;
    // An object whose child is not FF is kept empty, and the objects after it are still read.
    QTest::newRow("object without FF")
        << doc("<O id=\"1\" n=\"A\"><XX nid=\"3\"/></O>" + b) << "nid=5;O1:A[]/1;O2:B[1]/2" << true << noFields;
    // FF without nid has the same outcome, with the nid message.
    QTest::newRow("FF without nid")
        << doc("<O id=\"1\" n=\"A\"><FF>" + f1 + "</FF></O>" + b) << "nid=5;O1:A[]/1;O2:B[1]/2" << true << noNid;
    // A field without a type is skipped and the next field is still read.
    QTest::newRow("field without type") << doc(fields(f1 + "<F id=\"2\" n=\"b\"/>" + f3)) << "nid=5;O1:A[1,3]/9"
                                        << true << QStringList{"field type not found, skip and continue"};
    // A field without an id stops reading, so field 3 after it is lost while the object stays.
    QTest::newRow("field without id") << doc(fields(f1 + "<F t=\"1\" n=\"b\"/>" + f3)) << "nid=5;O1:A[1]/9" << true
                                      << QStringList{"field id not found, parsing stopped"};
    // A field of unknown kind (t=4) is dropped without a message, and the load still counts as
    // partial.
    QTest::newRow("field of unknown kind")
        << doc(fields(f1 + "<F id=\"2\" t=\"4\" n=\"b\"/>" + f3)) << "nid=5;O1:A[1,3]/9" << true << none;
    // A constant without a name is skipped; later ones still load.
    QTest::newRow("constant without name")
        << doc("", "<CC><C v=\"1\" /><C n=\"k\" v=\"2\" /></CC>") << "nid=5;Ck=2" << true << none;
    // Entities that expand to a billion characters: the reader stops at its
    // bound, what came before stays.
    QString laughs = "<!DOCTYPE DB [<!ENTITY l0 \"ha\">";
    // Each entity from l1 to l9 is ten copies of the one below it; l0 is 2 characters long, so l9
    // would expand to 2 × 10^9.
    for (int i = 1; i < 10; ++i)
        laughs += QString("<!ENTITY l%1 \"%2\">").arg(i).arg(QString("&l%1;").arg(i - 1).repeated(10));
    laughs += "]>";
    // Object B before the bomb is kept; object 3, whose name uses l9, is lost.
    QTest::newRow("entity bomb")
        << head + laughs + "<DB><OO nid=\"5\">" + b + "<O id=\"3\" n=\"&l9;\"/></OO></DB>" << "nid=5;O2:B[1]/2"
        << true << none;
}

void tst_structureDocument::malformed()
{
    QFETCH(QString, text);
    QFETCH(QString, loaded);
    QFETCH(bool, partial);
    QFETCH(QStringList, debugLines);

    // Escaped as store would escape it, so load has to undo storedForm before reading.
    const QString stored = StructureDocument::storedForm(text);
    putStored(stored);
    // Each listed message must appear, since QtTest fails a test when an ignored message never
    // comes.
    for (const QString &line : debugLines)
        QTest::ignoreMessage(QtDebugMsg, line.toUtf8().constData());
    StructureDocument doc;
    doc.load(&host);
    QCOMPARE(brief(doc), loaded);
    QCOMPARE(doc.loadedInPart(), partial);
    // A partial load shows exactly one box and a whole load shows none.
    QCOMPARE(host.boxes.size(), partial ? 1 : 0);
    // A partial load copies the stored text unchanged into struct_backup; a whole load does not
    // even create that table.
    if (partial)
        QCOMPARE(column("SELECT xml FROM struct_backup"), QStringList{stored});
    else
        QCOMPARE(column("SELECT COUNT(*) FROM sqlite_master WHERE name = 'struct_backup'"), QStringList{"0"});
}

namespace {

// The tree below an element as one text: names, attributes in order, children.
QString treeText(const StructureElement &e)
{
    // A null element prints as "-", so a missing tree still compares.
    if (e.isNull())
        return QStringLiteral("-");
    QString out = e.tagName() + '[';
    for (const auto &[name, value] : e.attributes())
        out += name + '=' + QString::fromLatin1(value.toUtf8().toPercentEncoding()) + ';';
    out += ']';
    // Children are walked in document order, each in parentheses.
    for (StructureElement c = e.firstChildElement(); !c.isNull(); c = c.nextSiblingElement())
        out += '(' + treeText(c) + ')';
    return out;
}

// Both readers agree on text: the same tree, the same verdict and as many
// steps.
bool readersAgree(const QString &text, QString *why)
{
    bool byHand = false, general = false;
    qint64 handSteps = 0, generalSteps = 0;
    // parse is the hand reader and parseWithXmlReader the general one; each reports whether it
    // read the whole text and how many steps it took.
    const QString a = treeText(StructureElement::parse(text, &byHand, &handSteps));
    const QString b = treeText(StructureElement::parseWithXmlReader(text, &general, &generalSteps));
    if (a == b && byHand == general && handSteps == generalSteps)
        return true;
    *why = QStringLiteral("text %1\nparse %2 %3 %4 steps\nreader %5 %6 %7 steps")
               .arg(QString::fromLatin1(text.toUtf8().toPercentEncoding(" <>=\"'/&;#")), a, byHand ? "whole" : "part")
               .arg(handSteps)
               .arg(b, general ? "whole" : "part")
               .arg(generalSteps);
    return false;
}

}

void tst_structureDocument::ownForm_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("own"); // read by hand, not by the general reader
    const QString decl = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>");
    // The form the writer produces, escapes included, is taken by the hand reader.
    QTest::newRow("written form") << decl + "<DB><OO nid=\"3\"><O id=\"1\" n=\"A &amp; B\"/></OO><CC><C n=\"x\" v=\"1\" /></CC></DB>" << true;
    QTest::newRow("no declaration") << "<DB a='1'><OO/></DB>" << true;
    // Blanks between tags and around = are accepted.
    QTest::newRow("blanks between elements") << decl + "\n<DB>\n  <OO nid = \"1\" >\t</OO >\r\n</DB>\n" << true;
    QTest::newRow("entities and references") << "<a v=\"&lt;&gt;&amp;&quot;&apos;&#10;&#x9;&#13;&#x1F600;\"/>" << true;
    // Non-ASCII letters and a surrogate pair inside a value are accepted.
    QTest::newRow("characters beyond the first plane") << QString("<a v=\"") + QString::fromUtf8("\xF0\x9F\x98\x80 Ä") + "\"/>" << true;
    QTest::newRow("the other quote inside") << "<a v='say \"hi\"' w=\"it's\"/>" << true;
    // A literal > in a value is accepted; a literal < is not.
    QTest::newRow("greater-than in a value") << "<a v=\"x>y\"/>" << true;
    // Only the exact declaration the writer uses is taken; any other declaration, or one after a
    // blank, sends the text to the general reader.
    QTest::newRow("other declaration") << "<?xml version=\"1.0\"?><a/>" << false;
    QTest::newRow("declaration after a blank") << " " + decl + "<a/>" << false;
    // Document types, comments, text, CDATA and processing instructions are all left to the
    // general reader.
    QTest::newRow("document type") << "<!DOCTYPE a [<!ENTITY e \"x\">]><a v=\"&e;\"/>" << false;
    QTest::newRow("comment") << "<a><!-- c --></a>" << false;
    QTest::newRow("text") << "<a>text</a>" << false;
    QTest::newRow("character data") << "<a><![CDATA[x]]></a>" << false;
    QTest::newRow("processing instruction") << "<a><?p x?></a>" << false;
    QTest::newRow("prefixed name") << "<a:b x:y=\"1\"/>" << false;
    QTest::newRow("non-ASCII name") << QString::fromUtf8("<Äb/>") << false;
    // A line end or tab inside a value is not taken, nor any character or reference that XML does
    // not allow.
    QTest::newRow("line end in a value") << "<a v=\"1\n2\"/>" << false;
    QTest::newRow("tab in a value") << "<a v=\"1\t2\"/>" << false;
    QTest::newRow("control character") << QString("<a v=\"1") + QChar(1) + "\"/>" << false;
    QTest::newRow("reference to a control character") << "<a v=\"&#1;\"/>" << false;
    QTest::newRow("reference beyond Unicode") << "<a v=\"&#x110000;\"/>" << false;
    QTest::newRow("reference to a surrogate") << "<a v=\"&#xD800;\"/>" << false;
    QTest::newRow("undeclared entity") << "<a v=\"&nbsp;\"/>" << false;
    QTest::newRow("ampersand alone") << "<a v=\"a & b\"/>" << false;
    QTest::newRow("less-than in a value") << "<a v=\"a<b\"/>" << false;
    QTest::newRow("lone surrogate") << QString("<a v=\"") + QChar(0xD800) + "\"/>" << false;
    QTest::newRow("not a character") << QString("<a v=\"") + QChar(0xFFFE) + "\"/>" << false;
    // Repeated attributes, attributes with no blank between them and unquoted values are refused.
    QTest::newRow("attribute twice") << "<a v=\"1\" v=\"2\"/>" << false;
    QTest::newRow("attributes without a blank") << "<a v=\"1\"w=\"2\"/>" << false;
    QTest::newRow("value without quotes") << "<a v=1/>" << false;
    // Texts that are badly nested, cut short or have two roots are not own form.
    QTest::newRow("wrong end tag") << "<a><b></a></b>" << false;
    QTest::newRow("cut short") << "<DB><OO nid=\"3\"><O id=\"1\" n=\"A" << false;
    QTest::newRow("unclosed") << "<DB><OO>" << false;
    QTest::newRow("two roots") << "<a/><b/>" << false;
    QTest::newRow("empty") << "" << false;
    QTest::newRow("blanks only") << " \n" << false;
    // Forty levels of nesting go deeper than the hand reader reads.
    QTest::newRow("deeper than read") << QString("<a>").repeated(40) + QString("</a>").repeated(40) << false;
    // Names of 4096 characters are accepted; 4097 are refused for elements and attributes alike.
    QTest::newRow("longest name") << "<" + QString(4096, 'a') + " " + QString(4096, 'b') + "='1'/>" << true;
    QTest::newRow("element name too long") << "<" + QString(4097, 'a') + "/>" << false;
    QTest::newRow("attribute name too long") << "<a " + QString(4097, 'b') + "='1'/>" << false;
    // One hundred attributes on one element are more than the hand reader takes.
    QTest::newRow("many attributes") << [] {
        QString t = "<a";
        for (int i = 0; i < 100; ++i)
            t += QStringLiteral(" a%1=\"%1\"").arg(i);
        return t + "/>";
    }() << false;
}

void tst_structureDocument::ownForm()
{
    QFETCH(QString, text);
    QFETCH(bool, own);
    // The verdict is checked, and whichever reader the text goes to, both readers must still
    // agree.
    QCOMPARE(StructureElement::isOwnForm(text), own);
    QString why;
    QVERIFY2(readersAgree(text, &why), qPrintable(why));
}

// Random texts near the written form, damaged at random: whichever reader
// takes a text, the tree, the verdict and the steps are the general reader's.
void tst_structureDocument::ownFormAgreesOnRandomTexts()
{
    // A fixed seed makes every run produce the same 3000 texts, so a failure repeats.
    QRandomGenerator random(20261217);
    const QStringList names{"DB", "OO", "O", "FF", "F", "CC", "C", "t_d", "a-b", "x.y"};
    const QStringList oddNames{"n:s", "\u00C4", "1a", ""};
    // Pieces of a value the written form has, and pieces it never has.
    const QStringList pieces{"a", "Z", " ", ">", "&amp;", "&lt;", "&quot;", "&apos;", "&#10;", "&#x1F600;", "\U0001F600",
                             "\u0416", "'"};
    const QStringList oddPieces{"&#0;", "&e;", "&", "<", "\n", "\t", "\r", QString(QChar(1)), QString(QChar(0xDC00)),
                                QString(QChar(0xFFFF)), "\"", "&#x110000;", "&#xZ;"};
    const QStringList blanks{"", "", "", " ", "\n", " \t\r\n"};
    auto pick = [&random](const QStringList &from) { return from.at(random.bounded(from.size())); };
    std::function<QString(int)> element = [&](int depth) {
        // One name in 40 is odd: prefixed, non-ASCII, starting with a digit, or empty.
        const QString name = random.bounded(40) ? pick(names) : pick(oddNames);
        QString t = '<' + name;
        const int attributes = random.bounded(4);
        for (int i = 0; i < attributes; ++i) {
            // Two values in three use double quotes.
            const QChar quote = random.bounded(3) ? '"' : '\'';
            QString value;
            const int length = random.bounded(5);
            for (int j = 0; j < length; ++j)
                value += random.bounded(60) ? pick(pieces) : pick(oddPieces);
            // One attribute in 40 loses the blank before it and one in 40 gets an odd name; blanks
            // may surround the =.
            t += (random.bounded(40) ? " " : "") + (random.bounded(40) ? pick(names).toLower() : pick(oddNames))
                + pick(blanks) + '=' + pick(blanks) + quote + value + quote;
        }
        // Nesting stops at depth 4, with up to 3 children at each level above.
        const int children = depth < 4 ? random.bounded(4) : 0;
        // A childless element closes itself half the time and otherwise gets an empty body.
        if (!children && random.bounded(2))
            return t + pick(blanks) + "/>";
        t += '>';
        for (int i = 0; i < children; ++i) {
            t += pick(blanks);
            // Before a child, text, a comment or a CDATA section each appear in one case in 60.
            const int odd = random.bounded(60);
            if (odd == 0)
                t += "text";
            else if (odd == 1)
                t += "<!-- c -->";
            else if (odd == 2)
                t += "<![CDATA[x]]>";
            t += element(depth + 1);
        }
        // One end tag in 40 names X, so it does not match its start tag.
        return t + pick(blanks) + "</" + (random.bounded(40) ? name : QStringLiteral("X")) + pick(blanks) + '>';
    };
    int own = 0;
    const int texts = 3000;
    for (int i = 0; i < texts; ++i) {
        // Three texts in four start with the written declaration.
        QString text = (random.bounded(4) ? QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>") : QString())
            + pick(blanks) + element(0) + pick(blanks);
        // One text in ten is cut to a random length from 0 to its full size.
        if (random.bounded(10) == 0)
            text.truncate(random.bounded(int(text.size()) + 1));
        // One text in thirty gains a second root.
        if (random.bounded(30) == 0)
            text += "<b/>";
        own += StructureElement::isOwnForm(text);
        QString why;
        QVERIFY2(readersAgree(text, &why), qPrintable(why));
    }
    // Both readers had their share of the texts.
    QVERIFY2(own > texts / 10 && own < texts * 9 / 10, qPrintable(QString::number(own)));
}

void tst_structureDocument::tabList_data()
{
    // attribute is the t_d text put into the object element, tabs the result in keys() order, and
    // ordered the ids that ordered() gives.
    QTest::addColumn<QString>("attribute");
    QTest::addColumn<QString>("tabs");
    QTest::addColumn<QString>("ordered");
    // Without t_d, or with an empty one, the object gets a single tab 0 named by the second
    // argument of readText.
    QTest::newRow("absent") << QString() << "0:Detail" << "0";
    QTest::newRow("empty") << "t_d=\"\"" << "0:Detail" << "0";
    QTest::newRow("two tabs, no tab 0") << "t_d=\"1:a;2:b\"" << "1:a;2:b" << "1,2";
    QTest::newRow("empty pieces dropped") << "t_d=\";1:a;;2:b;\"" << "1:a;2:b" << "1,2";
    // A piece with more than two parts is skipped; the rest still load.
    QTest::newRow("three parts skipped") << "t_d=\"1:a:b;2:c\"" << "2:c" << "2";
    // Empty parts are dropped before counting, so "1::a" reads as 1:a, while ":b" has one part and
    // is skipped.
    QTest::newRow("empty part dropped") << "t_d=\"1::a;:b\"" << "1:a" << "1";
    QTest::newRow("repeated id keeps last") << "t_d=\"3:a;3:b\"" << "3:b" << "3";
    // An id that is not a number reads as 0.
    QTest::newRow("id not a number") << "t_d=\"x:y\"" << "0:y" << "0";
    // ordered() puts tab 0 first and keeps the others in keys() order.
    QTest::newRow("hash order") << "t_d=\"18:r;1:s;0:t\"" << "18:r;1:s;0:t" << "0,18,1";
}

void tst_structureDocument::tabList()
{
    QFETCH(QString, attribute);
    QFETCH(QString, tabs);
    QFETCH(QString, ordered);
    StructureDocument doc;
    // readText reads a document from unescaped text; its second argument names the tab made when
    // t_d yields none.
    QVERIFY(doc.readText("<DB><OO nid=\"2\"><O id=\"1\" n=\"A\" " + attribute + "><FF nid=\"1\"/></O></OO></DB>",
                         "Detail"));
    const omObject *o = doc.objects().at(0);
    QCOMPARE(tabsOf(o), tabs);
    QStringList ids;
    for (int id : o->detailTabs.ordered())
        ids << QString::number(id);
    QCOMPARE(ids.join(','), ordered);
}

void tst_structureDocument::fieldReading_data()
{
    // element is one F element, and field is describe() of what is read from it.
    QTest::addColumn<QString>("element");
    QTest::addColumn<QString>("field");
    // An absent name, tab or flag reads as empty or 0.
    QTest::newRow("common absent") << "<F id=\"4\" t=\"1\"/>" << "1#4 '' l0 tab0 def'' long0 link0 f0";
    // l counts by presence, so l="0" still puts the field in the list.
    QTest::newRow("l by presence") << "<F id=\"4\" t=\"1\" n=\"s\" tab=\"2\" l=\"0\"/>"
                                   << "1#4 's' l1 tab2 def'' long0 link0 f0";
    // long and link are read by value, with "2" counting as set; f counts by presence, so f="0"
    // sets it.
    QTest::newRow("string flags") << "<F id=\"1\" t=\"1\" n=\"s\" def=\"d\" long=\"2\" link=\"0\" f=\"0\"/>"
                                  << "1#1 's' l0 tab0 def'd' long1 link0 f1";
    // Any aut attribute, even aut="0", leaves the default at 0.
    QTest::newRow("number aut hides def") << "<F id=\"1\" t=\"2\" n=\"n\" aut=\"0\" def=\"5\"/>"
                                          << "2#1 'n' l0 tab0 dec0 aut0 def0";
    // A dec or def that is not a number reads as 0.
    QTest::newRow("number lenient") << "<F id=\"1\" t=\"2\" n=\"n\" dec=\"x\" def=\"abc\"/>"
                                    << "2#1 'n' l0 tab0 dec0 aut0 def0";
    // The exponent form is read, giving one million.
    QTest::newRow("number six digits") << "<F id=\"1\" t=\"2\" n=\"n\" dec=\"3\" def=\"1e+06\"/>"
                                       << "2#1 'n' l0 tab0 dec3 aut0 def1e+06";
    // A date field reads ini and off even when f is absent.
    QTest::newRow("date ini without f") << "<F id=\"1\" t=\"3\" n=\"d\" ini=\"3\" off=\"-2\"/>"
                                        << "3#1 'd' l0 tab0 f0 ini3 off-2";
    // A switch reads ini only when f is present, and empty variants are dropped from var.
    QTest::newRow("switch ini needs f") << "<F id=\"1\" t=\"8\" n=\"r\" var=\";a;;b;\" ini=\"x\"/>"
                                        << "8#1 'r' l0 tab0 var[a,b] f0 ini''";
    // An empty f still counts as present, so ini is read; without var the list is empty.
    QTest::newRow("switch without var") << "<F id=\"1\" t=\"8\" n=\"r\" f=\"\" ini=\"x\"/>"
                                        << "8#1 'r' l0 tab0 var[] f1 ini'x'";
    // Without oid the source is -1; the default is still read, and ini is dropped because f is
    // absent.
    QTest::newRow("link without oid") << "<F id=\"1\" t=\"10\" n=\"k\" def=\"z\" ini=\"q\"/>"
                                      << "10#1 'k' l0 tab0 oid-1 def'z' f0 ini''";
    QTest::newRow("link") << "<F id=\"1\" t=\"10\" n=\"k\" f=\"1\" ini=\"q\" oid=\"4\" def=\"\"/>"
                          << "10#1 'k' l0 tab0 oid4 def'' f1 ini'q'";
    // A label has no list flag, so l is ignored.
    QTest::newRow("label never in list") << "<F id=\"1\" t=\"20\" n=\"L\" l=\"1\"/>" << "20#1 'L' l0 tab0";
}

void tst_structureDocument::fieldReading()
{
    QFETCH(QString, element);
    QFETCH(QString, field);
    StructureDocument doc;
    QVERIFY(doc.readText("<DB><OO nid=\"2\"><O id=\"1\" n=\"A\"><FF nid=\"5\">" + element + "</FF></O></OO></DB>",
                         "Detail"));
    // Exactly one field must result, so the element is neither dropped nor read twice.
    QCOMPARE(doc.objects().at(0)->fields.size(), 1);
    QCOMPARE(describe(doc.objects().at(0)->fields.at(0).get()), field);
}

void tst_structureDocument::numberField_data()
{
    QTest::addColumn<int>("decimals");
    QTest::addColumn<bool>("autogenerate");
    QTest::addColumn<double>("defaultValue");
    // written is the attribute text expected after the list flag, and readBack is the kind part of
    // describe() after reading it back.
    QTest::addColumn<QString>("written");
    QTest::addColumn<QString>("readBack");
    QTest::newRow("decimals") << 2 << false << 0.0 << " dec=\"2\"" << "dec2 aut0 def0";
    QTest::newRow("decimals and default") << 2 << false << 2.5 << " dec=\"2\" def=\"2.5\"" << "dec2 aut0 def2.5";
    // Decimals above 0 keep aut from being written, and with aut set the default is not written
    // either, so only dec remains.
    QTest::newRow("decimals hide aut") << 2 << true << 5.0 << " dec=\"2\"" << "dec2 aut0 def0";
    // With aut set and no decimals, only aut is written.
    QTest::newRow("aut hides def") << 0 << true << 5.0 << " aut=\"1\"" << "dec0 aut1 def0";
    QTest::newRow("nothing") << 0 << false << 0.0 << "" << "dec0 aut0 def0";
    // Whole numbers are written in full, not in exponent form.
    QTest::newRow("seven digits") << 0 << false << 1234567.0 << " def=\"1234567\"" << "dec0 aut0 def1234567";
    QTest::newRow("a million and one") << 0 << false << 1000001.0 << " def=\"1000001\"" << "dec0 aut0 def1000001";
    QTest::newRow("fraction") << 3 << false << 1234567.891 << " dec=\"3\" def=\"1234567.891\""
                              << "dec3 aut0 def1234567.891";
    QTest::newRow("tenth") << 1 << false << 0.1 << " dec=\"1\" def=\"0.1\"" << "dec1 aut0 def0.1";
    QTest::newRow("negative") << 1 << false << -2.5 << " dec=\"1\" def=\"-2.5\"" << "dec1 aut0 def-2.5";
    // 1e20 is written as 1e+20 and reads back as the same value.
    QTest::newRow("large") << 0 << false << 1e20 << " def=\"1e+20\"" << "dec0 aut0 def1e+20";
}

void tst_structureDocument::numberField()
{
    QFETCH(int, decimals);
    QFETCH(bool, autogenerate);
    QFETCH(double, defaultValue);
    QFETCH(QString, written);
    QFETCH(QString, readBack);
    StructureDocument doc;
    auto *o = new omObject(1, "A", 2);
    auto *n = new omNumberField(1, "n", false, 0);
    n->decimals = decimals;
    n->autogenerate = autogenerate;
    n->defaultValue = defaultValue;
    o->fields << omFieldPtr(n);
    doc.append(o);
    const QString text = doc.documentText();
    // The field is first, so l="1" is written although inList is false; the check also covers the
    // FF nid 2 taken from the object.
    QVERIFY2(text.contains("<FF nid=\"2\"><F id=\"1\" t=\"2\" tab=\"0\" n=\"n\" l=\"1\"" + written + "/></FF>"),
             qPrintable(text));
    StructureDocument back;
    QVERIFY(back.readText(text, "Detail"));
    QCOMPARE(describe(back.objects().at(0)->fields.at(0).get()), "2#1 'n' l1 tab0 " + readBack);
}

void tst_structureDocument::firstSaveInsertsLaterSavesUpdate()
{
    StructureDocument doc;
    doc.load(&host); // a new database: the table is made, nothing is read
    QCOMPARE(brief(doc), QString("nid=1"));
    QCOMPARE(column("SELECT COUNT(*) FROM struct"), QStringList{"0"});
    // The first store on an empty table adds the row.
    QVERIFY(doc.store(&host));
    // An empty document writes its declaration, DB and an empty OO with nid 1, and no CC.
    QCOMPARE(column("SELECT xml FROM struct"),
             QStringList{StructureDocument::storedForm(
                 "<?xml version=\"1.0\" encoding=\"UTF-8\"?><DB><OO nid=\"1\"></OO></DB>")});
    doc.append(new omObject(1, "A", 1));
    doc.nextObjectId = 2;
    QVERIFY(doc.store(&host));
    doc.constants.insert("c", "1");
    QVERIFY(doc.store(&host));
    // The later stores changed that row instead of adding rows, so the count stays 1.
    QCOMPARE(column("SELECT COUNT(*) FROM struct"), QStringList{"1"});
    StructureDocument back;
    back.load(&host);
    // Only the last store, with the object and the constant, is read back.
    QCOMPARE(brief(back), QString("nid=2;O1:A[]/1;Cc=1"));
    QCOMPARE(host.boxes.size(), 0);
}

void tst_structureDocument::constantsSorted()
{
    StructureDocument doc;
    // Names chosen to show the sort by code unit: "&" before digits, "10" before "9", capitals
    // before small letters, "ä" last.
    const QStringList names{"z", "Z", "a", "10", "9", "ä", "&"};
    for (const QString &n : names)
        doc.constants.insert(n, n);
    // A constant's name and value are escaped like any other attribute; non-ASCII letters are
    // written as they are.
    QCOMPARE(doc.documentText(),
             QString("<?xml version=\"1.0\" encoding=\"UTF-8\"?><DB><OO nid=\"1\"></OO><CC>"
                     "<C n=\"&amp;\" v=\"&amp;\" /><C n=\"10\" v=\"10\" /><C n=\"9\" v=\"9\" /><C n=\"Z\" v=\"Z\" />"
                     "<C n=\"a\" v=\"a\" /><C n=\"z\" v=\"z\" /><C n=\"ä\" v=\"ä\" /></CC></DB>"));
}

void tst_structureDocument::partialLoadTellsOnceAndKeepsBackup()
{
    // The field b of kind 7 makes this text load only in part, as checked below.
    const QString text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><DB><OO nid=\"3\"><O id=\"1\" n=\"A&amp;B\">"
                         "<FF nid=\"4\"><F id=\"1\" t=\"1\" n=\"a\"/><F id=\"2\" t=\"7\" n=\"b\"/></FF></O></OO></DB>";
    const QString stored = StructureDocument::storedForm(text);
    putStored(stored);

    // page is passed as the parent of the boxes.
    QObject page;
    {
        // A run that reads the document but never saves: the copy is made.
        StructureDocument doc;
        doc.load(&host, &page);
        QVERIFY(doc.loadedInPart());
        QCOMPARE(host.boxes.size(), 1);
        // The box shows the partial-load text, as kind 0, over page.
        QCOMPARE(host.boxes.at(0).text, QString(kPartialText));
        QCOMPARE(host.boxes.at(0).kind, 0);
        QCOMPARE(host.boxes.at(0).parent, &page);
    }
    // The copy outlives doc and holds the stored text unchanged.
    QCOMPARE(column("SELECT xml FROM struct_backup"), QStringList{stored});

    // The next run tells again but keeps no second copy; its saves overwrite
    // the document and tell nothing more.
    host.boxes.clear();
    StructureDocument doc;
    doc.load(&host, &page);
    // A&amp;B is read as A&B; field b is dropped, and next field id 4 is kept.
    QCOMPARE(brief(doc), QString("nid=3;O1:A&B[1]/4"));
    QCOMPARE(host.boxes.size(), 1);
    // Still only the first copy.
    QCOMPARE(column("SELECT xml FROM struct_backup"), QStringList{stored});
    const QStringList saved = column("SELECT saved FROM struct_backup");
    // saved holds an ISO date and time.
    QVERIFY(QDateTime::fromString(saved.value(0), Qt::ISODate).isValid());
    // Loading does not rewrite struct.
    QCOMPARE(column("SELECT xml FROM struct"), QStringList{stored});
    QVERIFY(doc.store(&host, &page));
    QVERIFY(doc.store(&host, &page));
    // Two saves after the partial load show no further box, and the backup keeps one row.
    QCOMPARE(host.boxes.size(), 1);
    QCOMPARE(column("SELECT COUNT(*) FROM struct_backup"), QStringList{"1"});
    // The table now holds the document as written, in stored form.
    QCOMPARE(column("SELECT xml FROM struct"), QStringList{StructureDocument::storedForm(doc.documentText())});

    // Once written whole, the document reads whole.
    host.boxes.clear();
    StructureDocument back;
    back.load(&host);
    QVERIFY(!back.loadedInPart());
    QCOMPARE(host.boxes.size(), 0);
}

void tst_structureDocument::backupFailureBlocksOverwrite()
{
    // OO lacks a nid, so reading stops early and the load is partial.
    const QString stored = StructureDocument::storedForm("<DB><OO><O id=\"1\" n=\"A\"/></OO></DB>");
    putStored(stored);
    QSqlQuery q(host.db);
    // A view under the backup table's name makes the copy fail.
    QVERIFY(q.exec("CREATE VIEW struct_backup AS SELECT 1 AS saved, 2 AS xml"));
    QTest::ignoreMessage(QtDebugMsg, "Nid not found, parsing stopped");
    StructureDocument doc;
    doc.load(&host);
    QVERIFY(doc.loadedInPart());
    QCOMPARE(host.boxes.size(), 1);
    // store refuses to overwrite while no copy is kept, and its box names struct_backup.
    QVERIFY(!doc.store(&host));
    QCOMPARE(host.boxes.size(), 2);
    QVERIFY2(host.boxes.at(1).text.contains("struct_backup"), qPrintable(host.boxes.at(1).text));
    // The partial document was not written over the stored text.
    QCOMPARE(column("SELECT xml FROM struct"), QStringList{stored});
}

void tst_structureDocument::deeplyDamaged_data()
{
    QTest::addColumn<QString>("damage");
    // 50000 repeats nest far deeper than any written structure does.
    const int n = 50000;
    QTest::newRow("unclosed elements") << QString("<x>").repeated(n);
    QTest::newRow("unclosed objects") << QString("<O id=\"7\" n=\"Z\">").repeated(n);
    QTest::newRow("unclosed, with attributes and text")
        << QString("<F id=\"1\" t=\"1\" n=\"f\">text ").repeated(n);
    // 50000 elements are opened and 25000 closed, so the text ends inside open elements.
    QTest::newRow("closed deep, then unclosed") << QString("<y>").repeated(n) + QString("</y>").repeated(n / 2);
}

// A damaged document of any shape reads in steps proportional to its size,
// and what can be read of it is kept, with the box and the backup.
void tst_structureDocument::deeplyDamaged()
{
    QFETCH(QString, damage);
    const QString good = "<O id=\"1\" n=\"A\"><FF nid=\"2\"><F id=\"1\" t=\"1\" n=\"x\"/></FF></O>";
    const QString text = "<DB><OO nid=\"5\">" + good + damage;
    const QString stored = StructureDocument::storedForm(text);
    putStored(stored);
    StructureDocument doc;
    doc.load(&host);
    QVERIFY(doc.loadedInPart());
    // value(0) gives null when nothing was read, so the comparison then fails without reading
    // through a null pointer.
    QCOMPARE(doc.objects().value(0) ? doc.objects().first()->name : QString(), QString("A"));
    QCOMPARE(host.boxes.size(), 1);
    QCOMPARE(column("SELECT xml FROM struct_backup"), QStringList{stored});
    // Every element and text is one reader step at most, in each of two passes.
    const qint64 tags = text.count('<');
    QVERIFY2(doc.parseSteps() <= 2 * (2 * tags + 8), qPrintable(QString::number(doc.parseSteps())));
}

// On a full disk the box says that the copy could not be kept.
void tst_structureDocument::partialLoadTellsAFailedCopy()
{
    // The stored text stops inside object A, so the load is partial.
    putStored(StructureDocument::storedForm("<DB><OO nid=\"2\"><O id=\"1\" n=\"A\">"));
    QSqlQuery q(host.db);
    // The backup table exists, so load will insert into it, and the trigger aborts every insert
    // with "disk is full".
    QVERIFY(q.exec("CREATE TABLE struct_backup (saved TEXT, xml TEXT)"));
    QVERIFY(q.exec("CREATE TRIGGER full BEFORE INSERT ON struct_backup BEGIN SELECT RAISE(ABORT, 'disk is full'); END"));
    StructureDocument doc;
    doc.load(&host);
    QVERIFY(doc.loadedInPart());
    QCOMPARE(host.boxes.size(), 1);
    // The database's message appears in parentheses, and the box warns that saving is refused.
    QCOMPARE(host.boxes.at(0).text, QString("The stored structure could not be read completely, and keeping a copy of "
                                            "it failed (disk is full). Changes to the structure are refused until a "
                                            "copy can be kept."));
    QVERIFY(!doc.store(&host));
    // The aborted insert left no row.
    QCOMPARE(column("SELECT COUNT(*) FROM struct_backup"), QStringList{"0"});
}

void tst_structureDocument::storeFailures()
{
    StructureDocument doc;
    doc.append(new omObject(1, "A", 1));

    // No table: the row count fails.
    QVERIFY(!doc.store(&host));
    // Running the same query here gives the error the box must show, as formatted by sqlErrorText.
    QSqlQuery q(host.db);
    QVERIFY(!q.exec("SELECT COUNT(*) FROM struct"));
    QCOMPARE(host.boxes.size(), 1);
    QCOMPARE(host.boxes.at(0).text, sqlErrorText(q.lastError()));
    QCOMPARE(host.boxes.at(0).kind, 0);

    // The store statement fails: the old document, read before, stays.
    const QString old = StructureDocument::storedForm("<DB><OO nid=\"2\"></OO></DB>");
    putStored(old);
    // load reads the row; the box count staying at 1 shows that it read whole.
    doc.load(&host);
    QCOMPARE(host.boxes.size(), 1);
    // With a row present, store updates it, and the trigger aborts that update with "kept".
    QVERIFY(q.exec("CREATE TRIGGER keep BEFORE UPDATE ON struct BEGIN SELECT RAISE(ABORT, 'kept'); END"));
    QVERIFY(!doc.store(&host));
    QCOMPARE(host.boxes.size(), 2);
    // The box ends with the database's message in parentheses.
    QVERIFY2(host.boxes.at(1).text.endsWith("(kept)"), qPrintable(host.boxes.at(1).text));
    QCOMPARE(column("SELECT xml FROM struct"), QStringList{old});
}

void tst_structureDocument::loadFailsToCreateTable()
{
    // The connection from init is closed and reopened read-only on the same file, which init has
    // just created.
    cleanup();
    host.db = QSqlDatabase::addDatabase("QSQLITE", "s");
    host.db.setDatabaseName("struct.dat");
    host.db.setConnectOptions("QSQLITE_OPEN_READONLY");
    QVERIFY(host.db.open());
    StructureDocument doc;
    // load cannot create struct, so the box shows the database error and the document stays empty.
    doc.load(&host);
    QCOMPARE(brief(doc), QString("nid=1"));
    QCOMPARE(host.boxes.size(), 1);
    QVERIFY2(host.boxes.at(0).text.contains("readonly"), qPrintable(host.boxes.at(0).text));
}

void tst_structureDocument::noConnection()
{
    StructureDocument doc;
    buildFixture(doc);
    // database() now returns null.
    host.connected = false;
    QVERIFY(!doc.store(&host));
    // load without a connection empties the document: the fixture's nid 3 becomes 1, and no box is
    // shown.
    doc.load(&host);
    QCOMPARE(brief(doc), QString("nid=1"));
    QCOMPARE(host.boxes.size(), 0);
    host.connected = true;
    // Nothing reached the file: it has no tables.
    QCOMPARE(column("SELECT COUNT(*) FROM sqlite_master"), QStringList{"0"});
}

void tst_structureDocument::replacedObjectsStayValid()
{
    StructureDocument doc;
    // The host's lookups go through doc in this test.
    host.doc = &doc;
    doc.append(new omObject(1, "A", 1));
    doc.append(new omObject(2, "B", 1));
    // The order is now C, A, B.
    doc.insert(0, new omObject(3, "C", 1));
    // Pointers taken through the host before the list changes.
    omObject *a = host.objectById(1);
    omObject *b = host.objectByName("B");
    doc.replace(doc.indexOfId(1), new omObject(1, "A2", 1));
    doc.removeAt(doc.indexOfId(2));
    // After A is replaced and B removed the list is C, A2; the move makes it A2, C.
    doc.move(0, 1);
    // Objects that were replaced or removed stay readable through pointers taken earlier.
    QCOMPARE(a->name, QString("A"));
    QCOMPARE(b->name, QString("B"));
    QCOMPARE(brief(doc), QString("nid=1;O1:A2[]/1;O3:C[]/1"));
    QCOMPARE(host.objectById(1)->name, QString("A2"));
    // B is gone from the lookups, though its object is still readable through b.
    QVERIFY(!host.objectByName("B"));
    // Loading again retires what the list held.
    omObject *c = doc.objectById(3);
    // load empties the list, while c remains readable.
    doc.load(&host);
    QCOMPARE(c->name, QString("C"));
    QCOMPARE(doc.objects().size(), 0);
    // host outlives this test but doc does not, so the pointer is cleared.
    host.doc = nullptr;
}

VESK_TEST_MAIN(tst_structureDocument)
#include "tst_structureDocument.moc"

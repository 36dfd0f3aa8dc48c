/*
 * Qt Test cases that check the object model: the defaults of a new omObject, how its copies share
 * field objects, field lookup, and the free functions createField, fieldAlignment,
 * cmn::safeFileName, cmn::fieldTypeName, isImportableType and TabList ordering. Most slots come in
 * pairs: the *_data slot declares columns and rows, and the slot of the same name reads one row at
 * a time with QFETCH. The make helper wraps createField so that tests can append fields straight
 * into omObject::fields.
 */
#include "TestEnv.h"
#include "Translator.h"
#include "Types.h"
#include "cmn.h"
#include "omDateField.h"
#include "omLabelField.h"
#include "omNumberField.h"
#include "omObjLinkField.h"
#include "omObject.h"
#include "omRadioField.h"
#include "omStringField.h"

class tst_objectModel : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void construction_data();
    void construction();
    void copiesShareFields();
    void lookups();
    void nullObjectLookups();
    void createField_data();
    void createField();
    void fieldAlignment_data();
    void fieldAlignment();
    void safeFileName_data();
    void safeFileName();
    void fieldTypeName_data();
    void fieldTypeName();
    void importableTypes();
    void tabOrder_data();
    void tabOrder();
};

// Passes inList false and tab 0 as the last two arguments. For a type code that createField
// rejects, the result is an empty pointer.
static omFieldPtr make(int type, int id, const QString &name)
{
    return omFieldPtr(::createField(type, id, name, false, 0));
}

void tst_objectModel::construction_data()
{
    QTest::addColumn<int>("id");
    QTest::addColumn<int>("nextId");
    QTest::addColumn<int>("expectedId");
    QTest::addColumn<int>("expectedNext");
    // A value of -1 for both arguments makes the constructor fall back to 1 for the id and for the
    // next field id. Other values are kept as given.
    QTest::newRow("defaults") << -1 << -1 << 1 << 1;
    QTest::newRow("given") << 7 << 3 << 7 << 3;
}

void tst_objectModel::construction()
{
    QFETCH(int, id);
    QFETCH(int, nextId);
    omObject o(id, "A", nextId);
    QFETCH(int, expectedId);
    QFETCH(int, expectedNext);
    QCOMPARE(o.id, expectedId);
    QCOMPARE(o.nextFieldId, expectedNext);
    QVERIFY(o.sortAscending);
    QVERIFY(!o.importExportButtons);
    QCOMPARE(o.listDetailRatio, QString("1:1"));
    QVERIFY(o.onLeftPanel);
    QVERIFY(o.detailTabs.isEmpty());
    // With no fields, mainFieldId reports -1, both counts are zero and looking up id 1 yields
    // null.
    QCOMPARE(o.mainFieldId(), -1);
    QCOMPARE(o.fieldCount(true), 0);
    QCOMPARE(o.fieldCount(false), 0);
    QVERIFY(!o.fieldById(1));
}

void tst_objectModel::copiesShareFields()
{
    omObject a(1, "A", 3);
    a.fields << make(ftString, 1, "Name") << make(ftNumber, 2, "Sum");
    omObject b(a);
    omObject c;
    c = a;
    // The fields list holds shared pointers, so a copy made by construction and one made by
    // assignment point at the same field objects. A rename through b is therefore seen through a
    // and c.
    b.fieldById(1)->name = "Title";
    QCOMPARE(a.fieldById(1)->name, QString("Title"));
    QCOMPARE(c.fieldById(1)->name, QString("Title"));
    // The lists themselves are separate: appending to b and removing from c leave a with its two
    // entries.
    b.fields << make(ftDate, 3, "When");
    c.fields.removeFirst();
    QCOMPARE(a.fields.size(), 2);
    QCOMPARE(b.fields.size(), 3);
    QCOMPARE(c.fields.size(), 1);
    // A field outlives the list it was dropped from while a copy holds it.
    omFieldPtr kept = a.fields.first();
    a.fields.clear();
    QCOMPARE(kept->name, QString("Title"));
    QCOMPARE(b.fields.first().get(), kept.get());
}

void tst_objectModel::lookups()
{
    omObject o(2, "B", 5);
    o.fields << make(ftLabel, 1, "Caption") << make(ftString, 2, "Name") << make(ftLabel, 3, "Other")
             << make(ftString, 4, "Name");
    // mainFieldId gives the first field's id, even when that field is a label.
    QCOMPARE(o.mainFieldId(), 1);
    // Passing true counts every field (4). Passing false skips the two labels (2).
    QCOMPARE(o.fieldCount(true), 4);
    QCOMPARE(o.fieldCount(false), 2);
    QVERIFY(o.hasFieldType(ftLabel));
    QVERIFY(!o.hasFieldType(ftDate));
    // Matching is case-sensitive, and of the two "Name" fields the earlier one (id 2, not 4) is
    // returned.
    QCOMPARE(o.fieldByName("Name")->id, 2); // first match wins
    QVERIFY(!o.fieldByName("name"));
    QCOMPARE(o.fieldsOfType(ftLabel).size(), 2);
    // fieldsOfType keeps list order, so the second label found is id 3.
    QCOMPARE(o.fieldsOfType(ftLabel).at(1)->id, 3);

    omObject labels;
    labels.fields << make(ftLabel, 1, "L1") << make(ftLabel, 2, "L2");
    QCOMPARE(labels.fieldCount(false), 0);
    QCOMPARE(labels.fieldCount(true), 2);
}

void tst_objectModel::nullObjectLookups()
{
    const omObject *none = nullptr;
    // The static overloads accept a null object and return null instead of dereferencing it.
    QVERIFY(!omObject::fieldById(none, 1));
    QVERIFY(!omObject::fieldByName(none, "Name"));
}

void tst_objectModel::createField_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<bool>("made");
    QTest::addColumn<bool>("inList");
    // The row names tie the codes to field types: 1 string, 2 number, 3 date, 8 switch, 10 object,
    // 20 label. Codes 0, 4 and 100 make no field.
    QTest::newRow("string") << 1 << true << true;
    QTest::newRow("number") << 2 << true << true;
    QTest::newRow("date") << 3 << true << true;
    QTest::newRow("switch") << 8 << true << true;
    QTest::newRow("object") << 10 << true << true;
    QTest::newRow("label ignores inList") << 20 << true << false;
    QTest::newRow("unknown 4") << 4 << false << false;
    QTest::newRow("unknown 0") << 0 << false << false;
    QTest::newRow("record id") << 100 << false << false;
}

void tst_objectModel::createField()
{
    QFETCH(int, type);
    QFETCH(bool, made);
    QFETCH(bool, inList);
    // Arguments are type, id 5, name "F", inList true, tab 2. A label still reports inList false.
    std::unique_ptr<omField> f(::createField(type, 5, "F", true, 2));
    QCOMPARE(bool(f), made);
    if (!f)
        return;
    QCOMPARE(f->type, type);
    QCOMPARE(f->id, 5);
    QCOMPARE(f->name, QString("F"));
    QCOMPARE(f->tab, 2);
    QCOMPARE(f->inList, inList);
    // Only string, switch and object fields report wide.
    QCOMPARE(f->isWide(), type == ftString || type == ftSwitch || type == ftObject);
    QVERIFY(!f->isLongText());
    if (type == ftString) {
        // isLongText is false by default and follows the string field's longText member once it is
        // set.
        static_cast<omStringField *>(f.get())->longText = true;
        QVERIFY(f->isLongText());
    }
    if (type == ftDate) {
        auto *d = static_cast<omDateField *>(f.get());
        // A new date field starts with filterInitial 1 and filterOffset 0, and a new link field
        // starts with sourceObjectId -1.
        QCOMPARE(d->filterInitial, 1);
        QCOMPARE(d->filterOffset, 0);
    }
    if (type == ftObject)
        QCOMPARE(static_cast<omObjLinkField *>(f.get())->sourceObjectId, -1);
}

void tst_objectModel::fieldAlignment_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("linkedMainType"); // 0: no linked object, -1: one without fields
    QTest::addColumn<int>("alignment");
    // A null field gets the same value as a string field.
    QTest::newRow("null") << 0 << 0 << 0x81;
    QTest::newRow("string") << int(ftString) << 0 << 0x81;
    QTest::newRow("label") << int(ftLabel) << 0 << 0x81;
    QTest::newRow("number") << int(ftNumber) << 0 << 0x82;
    QTest::newRow("date") << int(ftDate) << 0 << 0x84;
    QTest::newRow("switch") << int(ftSwitch) << 0 << 0x84;
    QTest::newRow("link, no object") << int(ftObject) << 0 << 0x81;
    QTest::newRow("link, object without fields") << int(ftObject) << -1 << 0x81;
    // A link takes the value of the first field of the linked object. When that field is itself a
    // link, it is not followed further, and the link gets the string value.
    QTest::newRow("link to number") << int(ftObject) << int(ftNumber) << 0x82;
    QTest::newRow("link to date") << int(ftObject) << int(ftDate) << 0x84;
    QTest::newRow("link to link, one level") << int(ftObject) << int(ftObject) << 0x81;
}

void tst_objectModel::fieldAlignment()
{
    QFETCH(int, type);
    QFETCH(int, linkedMainType);
    QFETCH(int, alignment);
    // Type 0 stands for no field, so fieldAlignment receives a null field pointer.
    omFieldPtr field = type ? make(type, 1, "F") : nullptr;
    omObject linked(2, "L", 2);
    if (linkedMainType > 0)
        linked.fields << make(linkedMainType, 1, "Main");
    // A linkedMainType of -1 passes a linked object that has no fields, not a null pointer.
    const omObject *linkedArg = linkedMainType == 0 ? nullptr : &linked;
    QCOMPARE(int(::fieldAlignment(field.get(), linkedArg)), alignment);
}

void tst_objectModel::safeFileName_data()
{
    QTest::addColumn<QString>("in");
    QTest::addColumn<QString>("out");
    QTest::newRow("all nine") << "a\\b/c|d:e*f?g<h>i\"j" << "a_b_c_d_e_f_g_h_i_j";
    QTest::newRow("plain") << "Invoice 12.html" << "Invoice 12.html";
    QTest::newRow("cyrillic kept") << QString::fromUtf8("Рахунок:1") << QString::fromUtf8("Рахунок_1");
    QTest::newRow("empty") << "" << "";
}

void tst_objectModel::safeFileName()
{
    QFETCH(QString, in);
    QFETCH(QString, out);
    QCOMPARE(cmn::safeFileName(in), out);
    // The replacement is one-for-one, so the length never changes.
    QCOMPARE(cmn::safeFileName(in).size(), in.size());
}

void tst_objectModel::fieldTypeName_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("name");
    QTest::newRow("en string") << "English" << 1 << "String";
    QTest::newRow("en number") << "English" << 2 << "Number";
    QTest::newRow("en date") << "English" << 3 << "Date";
    QTest::newRow("en switch") << "English" << 8 << "Switch";
    QTest::newRow("en object") << "English" << 10 << "Object";
    QTest::newRow("en label") << "English" << 20 << "Label";
    QTest::newRow("en 99") << "English" << 99 << "?";
    QTest::newRow("de 99") << "German" << 99 << "?";
    QTest::newRow("ru 99") << "Russian" << 99 << "?";
    QTest::newRow("uk 99") << "Ukrainian" << 99 << "?";
}

void tst_objectModel::fieldTypeName()
{
    QFETCH(QString, language);
    QFETCH(int, type);
    QFETCH(QString, name);
    Translator t;
    t.load(language);
    // For other languages, the expected text is the English name run through the same translator.
    // The unknown type 99 gives "?" untranslated in every language.
    QCOMPARE(cmn::fieldTypeName(&t, type), name == "?" ? name : t.translate(name));
    if (language == "English")
        QCOMPARE(cmn::fieldTypeName(&t, type), name);
}

void tst_objectModel::importableTypes()
{
    // String, number, date, switch and object fields are importable. Labels, the unknown codes 0
    // and 4, and 100 are not.
    for (int t : {1, 2, 3, 8, 10})
        QVERIFY(isImportableType(t));
    for (int t : {0, 4, 20, 100})
        QVERIFY(!isImportableType(t));
}

void tst_objectModel::tabOrder_data()
{
    QTest::addColumn<QList<int>>("inserted");
    QTest::addColumn<QList<int>>("shown");
    // keys() keeps insertion order, while ordered() sorts by id modulo 17. For example, 18, 2, 0
    // have remainders 1, 2, 0, so they are shown as 0, 18, 2.
    QTest::newRow("ascending below 17") << QList<int>{3, 0, 1} << QList<int>{0, 1, 3};
    QTest::newRow("modulo 17") << QList<int>{18, 2, 0} << QList<int>{0, 18, 2};
    // 17, 0 and 34 all have remainder 0 and keep the order they were inserted in, ahead of 1, so
    // the sort is stable.
    QTest::newRow("equal remainders keep insertion order") << QList<int>{17, 0, 34, 1} << QList<int>{17, 0, 34, 1};
}

void tst_objectModel::tabOrder()
{
    QFETCH(QList<int>, inserted);
    QFETCH(QList<int>, shown);
    TabList tabs;
    for (int id : inserted)
        tabs.insert(id, QString::number(id));
    QCOMPARE(tabs.keys(), inserted);
    QCOMPARE(tabs.ordered(), shown);
    // Inserting an existing id replaces its text but leaves its position in keys() unchanged.
    tabs.insert(inserted.first(), "renamed");
    QCOMPARE(tabs.keys(), inserted);
    QCOMPARE(tabs.value(inserted.first()), QString("renamed"));
}

VESK_TEST_MAIN(tst_objectModel)
#include "tst_objectModel.moc"

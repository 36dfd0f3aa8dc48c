/*
 * Checks how columnSpec and fieldText turn a field, and for link fields the objects behind it,
 * into a column reference or shown text. A stub Host keeps objects in a map so link fields can
 * resolve their target objects by id, and helpers build link and radio fields with a set target or
 * variant list. Slots whose expected text depends on the locale set the default locale themselves,
 * and init resets it to US English before every slot. Cases cover empty, out-of-range and
 * non-numeric values, missing objects, missing fields and link cycles.
 */
#include "EngineHost.h"
#include "TestEnv.h"
#include "Types.h"
#include "displayHelpers.h"
#include "omDateField.h"
#include "omLabelField.h"
#include "omNumberField.h"
#include "omObjLinkField.h"
#include "omObject.h"
#include "omRadioField.h"
#include "omStringField.h"

#include <QDate>
#include <map>

namespace {

// Only the object lookup is asked of the host here.
class Host : public EngineHost
{
public:
    // Objects by id; std::map keeps element addresses stable across later insertions, so a pointer
    // returned by objectById stays valid while more objects are added.
    std::map<int, omObject> objects;

    // Inserts an object named "O" plus its id and returns it so fields can be appended; for an id
    // already present, emplace leaves the existing object in place and returns that one.
    omObject &add(int id) { return objects.emplace(id, omObject(id, QStringLiteral("O%1").arg(id))).first->second; }
    QSqlDatabase *database() override { return nullptr; }
    omObject *objectById(int id) override
    {
        const auto it = objects.find(id);
        // A null result stands for a deleted or unknown object, which the link tests reach with
        // ids never added, such as 42 or 6.
        return it == objects.end() ? nullptr : &it->second;
    }
    omObject *objectByName(const QString &) override { return nullptr; }
    QHash<QString, QString> *constants() override { return nullptr; }
    Translator *translator() override { return nullptr; }
    void showMessageBox(const QString &, QObject *, int) override {}
    void dispatchAnswer(int, const QByteArray &) override {}
};

// Builds a link field with name "L" plus its id, pointing through sourceObjectId at the object
// with id target.
std::shared_ptr<omObjLinkField> link(int id, int target)
{
    auto f = std::make_shared<omObjLinkField>(id, QStringLiteral("L%1").arg(id), true, 0);
    f->sourceObjectId = target;
    return f;
}

// Builds a switch field whose stored value is a zero-based index into variants, as the switch rows
// of plainKinds show.
std::shared_ptr<omRadioField> radio(int id, const QStringList &variants)
{
    auto f = std::make_shared<omRadioField>(id, QStringLiteral("R%1").arg(id), true, 0);
    f->variants = variants;
    return f;
}

// Date fields store a date as its Julian day number in text form; this is the stored value for 1
// March 2012, shared by several slots.
const QString jd20120301 = QString::number(QDate(2012, 3, 1).toJulianDay());

}

class tst_displayHelpers : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Runs before each slot, so a locale set by one data row or slot never carries into the next.
    void init() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }
    void columnSpecs();
    void dateFormats_data();
    void dateFormats();
    void plainKinds_data();
    void plainKinds();
    void dates_data();
    void dates();
    void links();
    void linkCycles();
};

void tst_displayHelpers::columnSpecs()
{
    Host host;
    omObject &target = host.add(9);
    target.fields << omFieldPtr(new omStringField(2, "Name", true, 0)) << omFieldPtr(new omNumberField(4, "N", true, 0));
    host.add(8); // no field at all

    const omDateField date(7, "Date", true, 0);
    QCOMPARE(columnSpec(&host, 3, &date), QString("3|.7"));
    const omStringField id(0, "Id", true, 0);
    QCOMPARE(columnSpec(&host, 3, &id), QString("3|.0"));
    // A link's spec goes on with the target object's id and the id of its first field: object 9's
    // first field has id 2, giving "3|.5|,9|.2".
    QCOMPARE(columnSpec(&host, 3, link(5, 9).get()), QString("3|.5|,9|.2"));
    QCOMPARE(columnSpec(&host, 3, link(5, 8).get()), QString());  // linked object has no field
    QCOMPARE(columnSpec(&host, 3, link(5, 42).get()), QString()); // linked object deleted
    // Without a host no target can be looked up, so even a link to an existing object gives no
    // spec.
    QCOMPARE(columnSpec(nullptr, 3, link(5, 9).get()), QString());
    QCOMPARE(columnSpec(&host, 3, nullptr), QString());
    // Only the field kind matters: a switch or a label is an own column.
    QCOMPARE(columnSpec(&host, 3, radio(6, {"a"}).get()), QString("3|.6"));
}

void tst_displayHelpers::dateFormats_data()
{
    QTest::addColumn<QLocale>("locale");
    QTest::addColumn<QString>("format");
    QTest::addColumn<QString>("shown"); // the 1st of March 2012
    QTest::newRow("C") << QLocale::c() << "d MMM yyyy" << "1 Mar 2012";
    QTest::newRow("en_US") << QLocale(QLocale::English, QLocale::UnitedStates) << "M/d/yyyy" << "3/1/2012";
    QTest::newRow("de_DE") << QLocale(QLocale::German, QLocale::Germany) << "dd.MM.yyyy" << "01.03.2012";
    QTest::newRow("ru_RU") << QLocale(QLocale::Russian, QLocale::Russia) << "dd.MM.yyyy" << "01.03.2012";
    QTest::newRow("uk_UA") << QLocale(QLocale::Ukrainian, QLocale::Ukraine) << "dd.MM.yyyy" << "01.03.2012";
}

void tst_displayHelpers::dateFormats()
{
    QFETCH(QLocale, locale);
    QFETCH(QString, format);
    QFETCH(QString, shown);
    QLocale::setDefault(locale);
    QCOMPARE(dateFormat(), format);
    const omDateField date(7, "Date", true, 0);
    QCOMPARE(fieldText(nullptr, jd20120301, &date), shown);
}

void tst_displayHelpers::plainKinds_data()
{
    QTest::addColumn<QLocale>("locale");
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("shown");
    const QLocale de(QLocale::German, QLocale::Germany);
    const QLocale ru(QLocale::Russian, QLocale::Russia);
    const QLocale us(QLocale::English, QLocale::UnitedStates);
    // Kind 0 builds no field, so fieldText receives a null field and returns the value unchanged.
    QTest::newRow("no field") << us << 0 << "0" << "0";
    // A numeric zero in any spelling shows as empty, while other values, numeric or not, are shown
    // exactly as stored.
    QTest::newRow("number 0") << us << int(ftNumber) << "0" << "";
    QTest::newRow("number 0.00") << us << int(ftNumber) << "0.00" << "";
    QTest::newRow("number -0") << us << int(ftNumber) << "-0" << "";
    QTest::newRow("number 12.5") << us << int(ftNumber) << "12.5" << "12.5";
    QTest::newRow("number 12.5 de") << de << int(ftNumber) << "12.5" << "12.5"; // as stored, not localised
    QTest::newRow("number 1e3") << ru << int(ftNumber) << "1e3" << "1e3";
    QTest::newRow("number text") << us << int(ftNumber) << "abc" << "abc";
    QTest::newRow("number empty") << us << int(ftNumber) << "" << "";
    // The value picks a variant by index, so "2" gives "three"; a value that is not a whole number
    // inside the list, such as "3", "-1" or "1.0", gives empty text.
    QTest::newRow("switch 0") << us << int(ftSwitch) << "0" << "one";
    QTest::newRow("switch 2") << de << int(ftSwitch) << "2" << "three";
    QTest::newRow("switch 3") << us << int(ftSwitch) << "3" << "";
    QTest::newRow("switch -1") << us << int(ftSwitch) << "-1" << "";
    QTest::newRow("switch empty") << us << int(ftSwitch) << "" << "";
    QTest::newRow("switch text") << us << int(ftSwitch) << "x" << "";
    QTest::newRow("switch 1.0") << us << int(ftSwitch) << "1.0" << "";
    QTest::newRow("string") << ru << int(ftString) << "0" << "0";
    QTest::newRow("label") << us << int(ftLabel) << "12" << "12";
}

void tst_displayHelpers::plainKinds()
{
    QFETCH(QLocale, locale);
    QFETCH(int, kind);
    QFETCH(QString, value);
    QFETCH(QString, shown);
    QLocale::setDefault(locale);
    omFieldPtr field;
    if (kind == ftSwitch)
        field = radio(1, {"one", "two", "three"});
    else if (kind == ftNumber)
        field = std::make_shared<omNumberField>(1, "N", true, 0);
    else if (kind == ftString)
        field = std::make_shared<omStringField>(1, "S", true, 0);
    else if (kind == ftLabel)
        field = std::make_shared<omLabelField>(1, "L", 0);
    QCOMPARE(fieldText(nullptr, value, field.get()), shown);
}

void tst_displayHelpers::dates_data()
{
    QTest::addColumn<QLocale>("locale");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("shown");
    const QLocale de(QLocale::German, QLocale::Germany);
    QTest::newRow("no date") << de << "0" << "";
    QTest::newRow("empty") << de << "" << "";
    QTest::newRow("not a number") << de << "abc" << "";
    QTest::newRow("2012-03-01") << de << jd20120301 << "01.03.2012";
    QTest::newRow("C month name") << QLocale::c() << jd20120301 << "1 Mar 2012";
    QTest::newRow("9999-12-31") << de << QString::number(QDate(9999, 12, 31).toJulianDay()) << "31.12.9999";
    // Day numbers past 31 December 9999 show as empty, as does a number far too large for any
    // date.
    QTest::newRow("10000-01-01") << de << QString::number(QDate(10000, 1, 1).toJulianDay()) << "";
    QTest::newRow("far beyond") << de << "999999999999" << "";
}

void tst_displayHelpers::dates()
{
    QFETCH(QLocale, locale);
    QFETCH(QString, value);
    QFETCH(QString, shown);
    QLocale::setDefault(locale);
    const omDateField date(7, "Date", true, 0);
    QCOMPARE(fieldText(nullptr, value, &date), shown);
}

void tst_displayHelpers::links()
{
    QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
    Host host;
    host.add(2).fields << radio(1, {"red", "green"});
    host.add(3).fields << std::make_shared<omDateField>(1, "D", true, 0);
    host.add(4).fields << link(1, 2); // main field links on to object 2
    host.add(5);                      // no field

    // Object 2's first field is the radio, so the stored "1" shows through it as "green", and "5",
    // past its two variants, as empty.
    QCOMPARE(fieldText(&host, "1", link(9, 2).get()), QString("green"));
    QCOMPARE(fieldText(&host, "5", link(9, 2).get()), QString());
    QCOMPARE(fieldText(&host, jd20120301, link(9, 3).get()), QString("01.03.2012"));
    QCOMPARE(fieldText(&host, "0", link(9, 3).get()), QString());
    // Object 4's first field links on to object 2, so "0" is resolved through two objects and ends
    // as the radio's "red".
    QCOMPARE(fieldText(&host, "0", link(9, 4).get()), QString("red")); // two links deep
    // When the chain can't be followed, whether the field, the object or the host is missing, the
    // raw value is shown.
    QCOMPARE(fieldText(&host, "7", link(9, 5).get()), QString("7"));   // no main field
    QCOMPARE(fieldText(&host, "7", link(9, 6).get()), QString("7"));   // object gone
    QCOMPARE(fieldText(nullptr, "7", link(9, 2).get()), QString("7"));
}

void tst_displayHelpers::linkCycles()
{
    Host host;
    host.add(1).fields << link(1, 2);
    host.add(2).fields << link(1, 1);
    host.add(3).fields << link(1, 3); // links to itself
    // Objects 1 and 2 link to each other and object 3 to itself; fieldText still returns, and
    // gives back the raw value.
    QCOMPARE(fieldText(&host, "Bondar", link(9, 1).get()), QString("Bondar"));
    QCOMPARE(fieldText(&host, "Bondar", link(9, 2).get()), QString("Bondar"));
    QCOMPARE(fieldText(&host, "x", link(9, 3).get()), QString("x"));
    // The spec of such a link still names the one step it takes.
    QCOMPARE(columnSpec(&host, 1, link(9, 2).get()), QString("1|.9|,2|.1"));
}

VESK_TEST_MAIN(tst_displayHelpers)
#include "tst_displayHelpers.moc"

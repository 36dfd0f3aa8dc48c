/*
 * Runs a browse form's export to a template and checks what it produces: the dotted field paths a
 * template may name, the item list of the template data request, and the single message shown when
 * the walk reaches its cap. exportOf saves the given objects in a fresh folder's window, opens the
 * first object's form and exports it against an empty T.html. It records the form's templatePaths,
 * the items of the rcTemplateData request and the message boxes raised. The last three slots call
 * TemplateRequest directly: readAnswer turns a reply into index-to-value pairs, and payload builds
 * the request text.
 */
#include "MainWindow.h"
#include "TemplateRequest.h"
#include "TestEnv.h"
#include "Types.h"
#include "cmn.h"
#include "formSdi.h"
#include "omObjLinkField.h"
#include "omObject.h"
#include "quietMainWindow.h"
#include "sdiObjects.h"
#include "windowFixture.h"

#include <QFile>
#include <QSignalSpy>

// From a template button to the template data request: the fields a
// template can name (the walk through link fields, its cap), the request
// the browse form sends, and the reading of the answer.
class tst_templateExport : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void walk_data();
    void walk();
    void capSaidOnce();
    void answerReader_data();
    void answerReader();
    void requestName();
};

namespace {

// One field for makeObject; linkTo is read only for ftObject fields and holds the id of the object
// the link points at.
struct FieldSpec {
    int type;
    int id;
    QString name;
    int linkTo = -1;
};

// Builds an object with one detail tab and the given fields in the given order. The expected paths
// follow that order, with a link's target fields placed where the link stands.
omObject makeObject(int id, const QString &name, const QList<FieldSpec> &fields)
{
    omObject o(id, name, 100);
    o.detailTabs.insert(0, QStringLiteral("Detail"));
    for (const FieldSpec &f : fields) {
        omField *field = createField(f.type, f.id, f.name, f.type != ftLabel, 0);
        if (f.type == ftObject)
            static_cast<omObjLinkField *>(field)->sourceObjectId = f.linkTo;
        o.fields << omFieldPtr(field);
    }
    return o;
}

using Objects = QList<omObject>;

// The first object's paths and request items, "path = items" per field.
struct Export {
    // paths are the form's templatePaths after the export; items is the request text from its
    // fourth "|;" section on; boxes counts only the message boxes raised during the export.
    QStringList paths;
    QString items;
    int boxes = 0;
};

Export exportOf(const Objects &objects)
{
    QuietPromo promo;
    windowFixture::enterFreshFolder(QStringLiteral("walk"));
    Export out;
    {
        auto w = windowFixture::startWindow();
        // All objects are saved so that link fields can reach their targets; only the first object
        // is visited and exported.
        for (const omObject &o : objects)
            w->structurePage()->saveObj(o);
        const omObject &first = objects.first();
        formSdi *form = windowFixture::visit(w.get(), first.name);
        if (!form)
            return out;
        // exportToHWE is given a real, empty template file in a folder named after the object.
        QDir().mkpath(first.name);
        QFile(first.name + QStringLiteral("/T.html")).open(QIODevice::WriteOnly);
        // The spy has to exist before the export starts, or it misses the RequestData emissions.
        QSignalSpy sent(form, &formSdi::RequestData);
        // Clearing first makes the count cover only what the export raised.
        TestEnv::clearBoxes();
        form->exportToHWE(QDir(first.name).absoluteFilePath(QStringLiteral("T.html")), first.id, 1);
        out.boxes = TestEnv::boxes().size();
        for (int i = 0; i < form->templatePaths.size(); ++i)
            out.paths << form->templatePaths.value(i);
        // Only rcTemplateData emissions count, and argument 1 holds the request bytes. In a
        // payload such as "3|;12|;name|;items", section 3 to the end is just the items.
        for (const QList<QVariant> &signal : sent)
            if (signal.at(0).value<RCode>() == rcTemplateData)
                out.items = QString::fromUtf8(signal.at(1).toByteArray()).section(QStringLiteral("|;"), 3);
    }
    windowFixture::leaveFolder();
    return out;
}

}

// Each item is an index, then "|,", then objectId|+fieldId steps joined by "|." along the links;
// items are joined by "|:" in path order. For example, "1|,3|+2|.4|+1" is item 1,
// Invoice.Customer.Name: field 2 of object 3 leads to field 1 of object 4. A link field gets no
// item of its own, only its target's fields.
void tst_templateExport::walk_data()
{
    QTest::addColumn<Objects>("objects");
    QTest::addColumn<QStringList>("paths");
    QTest::addColumn<QString>("items");

    QTest::newRow("invoice, customer and town")
        << Objects{makeObject(3, "Invoice", {{ftString, 1, "Number"}, {ftObject, 2, "Customer", 4}, {ftDate, 3, "Date"}}),
                   makeObject(4, "Customer", {{ftString, 1, "Name"}, {ftString, 2, "Town"}})}
        << QStringList{"Invoice.Number", "Invoice.Customer.Name", "Invoice.Customer.Town", "Invoice.Date"}
        << "0|,3|+1|:1|,3|+2|.4|+1|:2|,3|+2|.4|+2|:3|,3|+3";
    // The self-link is expanded one level: A.up.x appears, but A.up.up does not. The label gives
    // no path.
    QTest::newRow("a self-link is followed once")
        << Objects{makeObject(1, "A", {{ftString, 1, "x"}, {ftObject, 2, "up", 1}, {ftLabel, 3, "caption"}})}
        << QStringList{"A.x", "A.up.x"} << "0|,1|+1|:1|,1|+2|.1|+1";
    // C's link back to A is not expanded, so no path runs past A.b.c.z.
    QTest::newRow("a cycle of three objects ends before A comes again")
        << Objects{makeObject(1, "A", {{ftString, 1, "x"}, {ftObject, 2, "b", 2}}),
                   makeObject(2, "B", {{ftString, 1, "y"}, {ftObject, 2, "c", 3}}),
                   makeObject(3, "C", {{ftString, 1, "z"}, {ftObject, 2, "a", 1}})}
        << QStringList{"A.x", "A.b.y", "A.b.c.z"} << "0|,1|+1|:1|,1|+2|.2|+1|:2|,1|+2|.2|+2|.3|+1";
    // A link to id 9, which was never saved, and a label both yield nothing. The indices stay
    // consecutive, 0 and 1, over the remaining fields.
    QTest::newRow("a link to a deleted object and a label give nothing")
        << Objects{makeObject(1, "A", {{ftString, 1, "x"}, {ftObject, 2, "gone", 9}, {ftLabel, 3, "note"},
                                       {ftNumber, 4, "n"}})}
        << QStringList{"A.x", "A.n"} << "0|,1|+1|:1|,1|+4";
    // With no usable field no request is sent, so items stays empty and paths has no entries.
    QTest::newRow("only labels: nothing is sent")
        << Objects{makeObject(1, "A", {{ftLabel, 1, "note"}})} << QStringList{} << QString();
}

void tst_templateExport::walk()
{
    QFETCH(Objects, objects);
    QFETCH(QStringList, paths);
    QFETCH(QString, items);
    const Export e = exportOf(objects);
    QCOMPARE(e.paths, paths);
    QCOMPARE(e.items, items);
    // No message box appears while the walk stays under the cap.
    QCOMPARE(e.boxes, 0);
}

// Five objects, each linked to every other: the walk stops at the cap, and
// the export says so once and fills with the first fields.
void tst_templateExport::capSaidOnce()
{
    // Each object gets 40 text fields and then 5 links, to1 to to5, one to every object including
    // itself. This gives far more paths than maxTemplateFields.
    Objects objects;
    for (int id = 1; id <= 5; ++id) {
        QList<FieldSpec> fields;
        for (int f = 1; f <= 40; ++f)
            fields << FieldSpec{ftString, f, QStringLiteral("f%1").arg(f)};
        for (int other = 1; other <= 5; ++other)
            fields << FieldSpec{ftObject, 40 + other, QStringLiteral("to%1").arg(other), other};
        objects << makeObject(id, QStringLiteral("O%1").arg(id), fields);
    }
    const Export e = exportOf(objects);
    // The request holds as many "|:"-joined items as there are paths, both cut at the cap.
    QCOMPARE(e.paths.size(), maxTemplateFields);
    QCOMPARE(e.items.split("|:").size(), maxTemplateFields);
    QCOMPARE(e.paths.first(), QString("O1.f1"));
    // The walk is depth first: after O1's 40 own fields, index 40 is the first field behind O1's
    // link to itself.
    QCOMPARE(e.paths.at(40), QString("O1.to1.f1"));
    // One box for the whole export, not one per field beyond the cap.
    QCOMPARE(e.boxes, 1);
    QCOMPARE(TestEnv::boxes().first().text,
             QString("The object has more than 2000 template fields; only the first 2000 are used."));
}

void tst_templateExport::answerReader_data()
{
    QTest::addColumn<QString>("answer");
    QTest::addColumn<QStringList>("values"); // "index=value" in index order

    // An answer is the template name, "|;", then items "index|,value" joined by "|:".
    // readAnswer(answer, 3) starts a new item only at a plain-digit index from 0 to 2 that has not
    // been read yet. Any other "|:" stays inside the current value, as does every "|;" after the
    // first.
    QTest::newRow("plain") << "T.html|;0|,a|:1|,b|:2|,c" << QStringList{"0=a", "1=b", "2=c"};
    QTest::newRow("in any order") << "T.html|;2|,c|:0|,a" << QStringList{"0=a", "2=c"};
    QTest::newRow("empty values") << "T.html|;0|,|:1|," << QStringList{"0=", "1="};
    QTest::newRow("a value holding |;") << "T.html|;0|,a|;b|;|:1|,c" << QStringList{"0=a|;b|;", "1=c"};
    QTest::newRow("a value holding |,") << "T.html|;0|,a|,b|:1|,c" << QStringList{"0=a|,b", "1=c"};
    QTest::newRow("a value holding |: and text") << "T.html|;0|,a|:zz|:1|,c" << QStringList{"0=a|:zz", "1=c"};
    QTest::newRow("a value holding an index read before") << "T.html|;0|,a|:1|,b|:0|,x"
                                                            << QStringList{"0=a", "1=b|:0|,x"};
    QTest::newRow("a value holding an index never issued") << "T.html|;0|,a|:7|,x" << QStringList{"0=a|:7|,x"};
    QTest::newRow("an index written otherwise") << "T.html|;0|,a|:+1|,x|: 2|,y" << QStringList{"0=a|:+1|,x|: 2|,y"};
    QTest::newRow("all three separators") << "T.html|;0|,p|;q|:r|,s|:2|,t" << QStringList{"0=p|;q|:r|,s", "2=t"};
    // Text before the first valid index is dropped, not kept as a value.
    QTest::newRow("pieces before the first item") << "T.html|;junk|:1|,b" << QStringList{"1=b"};
    QTest::newRow("no items") << "T.html|;" << QStringList{};
    QTest::newRow("no part") << "T.html" << QStringList{};
}

void tst_templateExport::answerReader()
{
    QFETCH(QString, answer);
    QFETCH(QStringList, values);
    // QMap iterates by key, so got is in index order whatever order the answer used.
    const QMap<int, QString> read = TemplateRequest::readAnswer(answer, 3);
    QStringList got;
    for (auto it = read.cbegin(); it != read.cend(); ++it)
        got << QString::number(it.key()) + QLatin1Char('=') + it.value();
    QCOMPARE(got, values);
}

// The name travels without "|", so it cannot split the request.
void tst_templateExport::requestName()
{
    omObject o = makeObject(3, "A", {{ftString, 5, "x"}});
    const QList<TemplateField> fields{{QStringLiteral("A.x"), QStringLiteral("3|+5"), o.fields.first().get()}};
    // Each "|" of the name becomes "_", so "Price|;list|:.html" is sent as "Price_;list_:.html".
    // The payload joins the first two arguments, the name and the items with "|;". Its one item is
    // index 0 with the field's code "3|+5".
    QCOMPARE(TemplateRequest::payload(3, 12, QStringLiteral("Price|;list|:.html"), fields),
             QString("3|;12|;Price_;list_:.html|;0|,3|+5"));
}

VESK_TEST_MAIN(tst_templateExport)
#include "tst_templateExport.moc"

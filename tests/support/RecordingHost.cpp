/*
 * Gives the engine a host backed by an SQLite file of its own, so request handling can be run and
 * its effects read back. Each host opens its own named connection, either on a fresh file it first
 * deletes or on an existing file that another host may also hold. define() registers an object and
 * creates its table, exec() and rows() let a test seed and inspect it, and request() runs one
 * request after clearing the boxes and answers.
 */
#include "RecordingHost.h"
#include "Types.h"
#include "cmn.h"
#include "dbTables.h"
#include "omObjLinkField.h"
#include "processRequest.h"

#include <QDebug>
#include <QFile>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

namespace {
// The counter only grows, so each host in the process gets its own connection name ("host1",
// "host2", ...), even two hosts on the same file.
QString nextConnectionName()
{
    static int counter = 0;
    return QStringLiteral("host%1").arg(++counter);
}
}

RecordingHost::RecordingHost()
{
    m_connection = nextConnectionName();
    const QString file = m_connection + QStringLiteral(".dat");
    // Deletes any file left by an earlier run so the host starts with no tables.
    QFile::remove(file);
    open(file);
}

RecordingHost::RecordingHost(const QString &existingFile)
{
    m_connection = nextConnectionName();
    open(existingFile);
}

void RecordingHost::open(const QString &file)
{
    m_db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_connection);
    m_db.setDatabaseName(file);
    // A failed open only warns, so the test goes on and fails on its own queries.
    if (!m_db.open() || !registerSqlFunctions(m_db))
        qWarning() << "test database not opened" << m_db.lastError().text();
    // The fixture needs no durability; syncing every statement would make
    // each seeded database cost a good part of a second.
    exec(QStringLiteral("PRAGMA synchronous = OFF"));
}

RecordingHost::~RecordingHost()
{
    m_db.close();
    // The handle is dropped before removeDatabase so no QSqlDatabase still refers to the
    // connection being removed.
    m_db = QSqlDatabase();
    QSqlDatabase::removeDatabase(m_connection);
}

QSqlDatabase *RecordingHost::database()
{
    // Records the box itself, so callers only have to handle the null connection.
    if (failOpen) {
        boxes << QStringLiteral("Cannot open database");
        return nullptr;
    }
    return &m_db;
}

omObject *RecordingHost::objectById(int id)
{
    // First defined match wins; nullptr when no object has the id.
    for (const auto &o : m_objects)
        if (o->id == id)
            return o.get();
    return nullptr;
}

omObject *RecordingHost::objectByName(const QString &name)
{
    for (const auto &o : m_objects)
        if (o->name == name)
            return o.get();
    return nullptr;
}

void RecordingHost::showMessageBox(const QString &text, QObject *, int kind)
{
    // Kind 0 is recorded as the bare text; any other kind is prefixed, e.g. kind 2 gives "kind 2:
    // text".
    boxes << (kind == 0 ? text : QStringLiteral("kind %1: %2").arg(kind).arg(text));
}

void RecordingHost::dispatchAnswer(int code, const QByteArray &answer)
{
    answers.append({code, QString::fromUtf8(answer)});
}

omObject &RecordingHost::define(int id, const QList<FieldDef> &fields)
{
    auto object = std::make_shared<omObject>(id, QStringLiteral("O%1").arg(id), 100);
    // Layout: f0 is the key, each field gets f<id>, a date also gets f<id>_d and f<id>_m, and
    // other field types get no column.
    QStringList columns{QStringLiteral("f0 INTEGER PRIMARY KEY")};
    for (const FieldDef &def : fields) {
        omField *field = createField(def.type, def.id, QStringLiteral("F%1").arg(def.id), true, 0);
        // Relies on createField returning a link field for ftObject.
        if (def.type == ftObject)
            static_cast<omObjLinkField *>(field)->sourceObjectId = def.linkedObject;
        object->fields << omFieldPtr(field);
        const QString name = QStringLiteral("f%1").arg(def.id);
        switch (def.type) {
        case ftString: columns << name + " TEXT"; break;
        case ftNumber: columns << name + " REAL"; break;
        case ftDate: columns << name + " INTEGER" << name + "_d INTEGER" << name + "_m INTEGER"; break;
        case ftSwitch:
        case ftObject: columns << name + " INTEGER"; break;
        default: break;
        }
    }
    // IF NOT EXISTS lets a host on an existing file reuse the table without checking its columns.
    exec(QStringLiteral("CREATE TABLE IF NOT EXISTS t%1 (%2)").arg(id).arg(columns.join(", ")));
    m_objects << object;
    return *object;
}

bool RecordingHost::exec(const QString &sql)
{
    QSqlQuery q(m_db);
    if (q.exec(sql))
        return true;
    qWarning() << "fixture SQL failed:" << sql << q.lastError().text();
    return false;
}

QStringList RecordingHost::rows(const QString &sql)
{
    QStringList out;
    QSqlQuery q(m_db);
    if (!q.exec(sql))
        qWarning() << "fixture SQL failed:" << sql << q.lastError().text();
    while (q.next()) {
        QStringList values;
        for (int i = 0; i < q.record().count(); ++i)
            values << (q.isNull(i) ? QStringLiteral("NULL") : q.value(i).toString());
        out << values.join(',');
    }
    return out;
}

void RecordingHost::request(int code, const QString &payload)
{
    boxes.clear();
    answers.clear();
    processRequest(this, code, payload.toUtf8());
}

QString joinedRows(const QStringList &rows)
{
    return rows.join(QStringLiteral("|:"));
}

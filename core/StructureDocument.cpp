#include "StructureDocument.h"
#include "coreLog.h"
#include "DbTransaction.h"
#include "EngineHost.h"
#include "StructureElement.h"
#include "Translator.h"
#include "dbTables.h"
#include "omObject.h"

#include <QDateTime>
#include <QDebug>
#include <QSet>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

#include <algorithm>

namespace {

const char *const kPartialLoad =
    "The stored structure could not be read completely. A copy of it is kept in the database (table struct_backup).";
const char *const kPartialLoadNoCopy =
    "The stored structure could not be read completely, and keeping a copy of it failed (%1). Changes to the "
    "structure are refused until a copy can be kept.";
const char *const kChangedElsewhere =
    "The structure was changed by another copy of the program. Restart the program to see the changes.";

// SQLite's own text, unless another program's lock refused the statement.
void errorBox(EngineHost *host, QObject *parent, const QSqlQuery &query)
{
    host->showMessageBox(isLockedOut(query.lastError()) ? translate(host->translator(), kDatabaseInUse)
                                                        : sqlErrorText(query.lastError()),
                         parent, 0);
}

}

StructureDocument::~StructureDocument()
{
    // A pointer may sit in both lists (retired, then given back).
    QSet<omObject *> all(m_objects.cbegin(), m_objects.cend());
    for (omObject *o : m_retired)
        all.insert(o);
    qDeleteAll(all);
}

omObject *StructureDocument::objectById(int id) const
{
    const int i = indexOfId(id);
    return i < 0 ? nullptr : m_objects.at(i);
}

omObject *StructureDocument::objectByName(const QString &name) const
{
    for (omObject *o : m_objects)
        if (o->name == name)
            return o;
    return nullptr;
}

int StructureDocument::indexOfId(int id) const
{
    for (int i = 0; i < m_objects.size(); ++i)
        if (m_objects.at(i)->id == id)
            return i;
    return -1;
}

void StructureDocument::append(omObject *object)
{
    m_objects.append(object);
}

void StructureDocument::insert(int index, omObject *object)
{
    m_objects.insert(std::clamp(index, 0, int(m_objects.size())), object);
}

void StructureDocument::replace(int index, omObject *object)
{
    if (index < 0 || index >= m_objects.size())
        return;
    m_retired.append(m_objects.at(index));
    m_objects[index] = object;
}

void StructureDocument::freeRetired()
{
    QSet<omObject *> doomed(m_retired.cbegin(), m_retired.cend());
    m_retired.clear();
    for (omObject *o : qAsConst(m_objects))
        doomed.remove(o);
    qDeleteAll(doomed);
}

void StructureDocument::removeAt(int index)
{
    if (index < 0 || index >= m_objects.size())
        return;
    m_retired.append(m_objects.takeAt(index));
}

void StructureDocument::move(int from, int to)
{
    if (from < 0 || from >= m_objects.size() || to < 0 || to >= m_objects.size())
        return;
    m_objects.move(from, to);
}

void StructureDocument::clear()
{
    m_retired.append(m_objects);
    m_objects.clear();
    constants.clear();
    nextObjectId = 1;
    m_loadedInPart = false;
    m_pendingBackup.clear();
}

QString StructureDocument::documentText()
{
    QString s = QLatin1String("<?xml version=\"1.0\" encoding=\"UTF-8\"?><DB><OO nid=\"") + QString::number(nextObjectId)
        + QLatin1String("\">");
    // From the list itself: two objects of one name are still two objects.
    for (omObject *o : m_objects)
        s += o->serialize();
    s += QLatin1String("</OO>");
    if (!constants.isEmpty()) {
        // Sorted, so the same constants give the same text on every run.
        QStringList names = constants.keys();
        std::sort(names.begin(), names.end());
        s += QLatin1String("<CC>");
        for (const QString &n : names)
            s += QLatin1String("<C n=\"") + omField::xmlEscape(n) + QLatin1String("\" v=\"")
                + omField::xmlEscape(constants.value(n)) + QLatin1String("\" />");
        s += QLatin1String("</CC>");
    }
    return s + QLatin1String("</DB>");
}

QString StructureDocument::storedForm(const QString &text)
{
    return omField::xmlEscape(text);
}

QString StructureDocument::fromStoredForm(const QString &stored)
{
    // One pass from the left; what a character put back makes is never read
    // again, as with the four replacements one after another ("&amp;" last).
    QString text(stored.size(), Qt::Uninitialized);
    QChar *out = text.data();
    const QChar *in = stored.constData();
    const QChar *const end = in + stored.size();
    auto at = [&in, end](QStringView escape) { return QStringView(in, end - in).startsWith(escape); };
    while (in < end) {
        if (*in == u'&') {
            if (at(u"&quot;")) {
                *out++ = u'"';
                in += 6;
                continue;
            }
            if (at(u"&gt;") || at(u"&lt;")) {
                *out++ = in[1] == u'g' ? u'>' : u'<';
                in += 4;
                continue;
            }
            if (at(u"&amp;")) {
                *out++ = u'&';
                in += 5;
                continue;
            }
        }
        *out++ = *in++;
    }
    text.truncate(out - text.constData());
    return text;
}

bool StructureDocument::store(EngineHost *host, QObject *parent)
{
    QSqlDatabase *db = host ? host->database() : nullptr;
    if (!db)
        return false;
    // Check and write under one write lock: another copy of the program in
    // the same folder cannot slip its own structure in between. Inside a
    // structure change the lock is already held, and the text commits with
    // the change's table changes.
    DbTransaction transaction(*db);
    if (!transaction.isOpen()) {
        host->showMessageBox(transaction.failureText(host->translator(), kStructureRefusedInUse), parent, 0);
        return false;
    }
    QSqlQuery q(*db);
    const QString pendingBackup = m_pendingBackup;
    auto fail = [&](const QSqlQuery *failed) {
        if (failed)
            errorBox(host, parent, *failed);
        q.finish();
        transaction.rollback();
        m_pendingBackup = pendingBackup; // the copy went back with the rest
        return false;
    };
    // A document that was read in part is not overwritten before its copy
    // is safe.
    bool changed = false;
    if (!compareStored(host, parent, &changed))
        return fail(nullptr);
    if (changed) {
        // Told after the rollback: the other copy must not wait on our lock
        // while the box is open.
        fail(nullptr);
        host->showMessageBox(translate(host->translator(), kChangedElsewhere), parent, 0);
        return false;
    }
    if (!keepBackup(host, parent, false))
        return fail(nullptr);
    const QString stored = storedForm(documentText());
    if (!q.exec(QStringLiteral("SELECT COUNT(*) FROM struct")))
        return fail(&q);
    const bool hasRow = q.next() && q.value(0).toLongLong() > 0;
    q.finish();
    const bool prepared = q.prepare(hasRow ? QStringLiteral("UPDATE struct SET xml = ?")
                                           : QStringLiteral("INSERT INTO struct (xml) VALUES (?)"));
    q.addBindValue(stored);
    if (!prepared || !q.exec())
        return fail(&q);
    q.finish();
    if (!transaction.commit()) {
        host->showMessageBox(transaction.failureText(host->translator(), kStructureRefusedInUse), parent, 0);
        m_pendingBackup = pendingBackup;
        return false;
    }
    m_lastStored = stored;
    return true;
}

StructureDocument::Snapshot StructureDocument::snapshot() const
{
    return {m_objects, nextObjectId, m_lastStored, m_pendingBackup};
}

void StructureDocument::restore(const Snapshot &before)
{
    // Objects made since stay allocated: a pointer to one may be held.
    for (omObject *o : qAsConst(m_objects))
        if (!before.objects.contains(o))
            m_retired.append(o);
    m_objects = before.objects;
    nextObjectId = before.nextObjectId;
    m_lastStored = before.lastStored;
    m_pendingBackup = before.pendingBackup;
}

bool StructureDocument::compareStored(EngineHost *host, QObject *parent, bool *changed)
{
    QSqlDatabase *db = host ? host->database() : nullptr;
    if (!db)
        return false;
    QSqlQuery q(*db);
    if (!q.exec(QStringLiteral("SELECT xml FROM struct LIMIT 1"))) {
        errorBox(host, parent, q);
        return false;
    }
    *changed = (q.next() ? q.value(0).toString() : QString()) != m_lastStored;
    return true;
}

bool StructureDocument::storedUnchanged(EngineHost *host, QObject *parent)
{
    bool changed = false;
    if (!compareStored(host, parent, &changed))
        return false;
    if (changed)
        host->showMessageBox(translate(host->translator(), kChangedElsewhere), parent, 0);
    return !changed;
}

bool StructureDocument::recordsCurrent(EngineHost *host, QObject *parent)
{
    if (!m_staleForRecords) {
        QSqlDatabase *db = host ? host->database() : nullptr;
        if (!db)
            return true;
        QSqlQuery q(*db);
        if (!q.exec(QStringLiteral("PRAGMA data_version")) || !q.next())
            return true;
        const qint64 version = q.value(0).toLongLong();
        q.finish();
        if (version == m_checkedDataVersion)
            return true;
        if (!q.exec(QStringLiteral("SELECT xml FROM struct LIMIT 1")))
            return true;
        const QString stored = q.next() ? q.value(0).toString() : QString();
        q.finish();
        if (stored == m_lastStored) {
            m_checkedDataVersion = version;
            return true;
        }
        // The other copy's structure stays: this copy never gets it back.
        m_staleForRecords = true;
    }
    host->showMessageBox(translate(host->translator(), kChangedElsewhere), parent, 0);
    return false;
}

void StructureDocument::load(EngineHost *host, QObject *parent)
{
    clear();
    m_lastStored.clear();
    QSqlDatabase *db = host ? host->database() : nullptr;
    if (!db)
        return;
    QSqlQuery q(*db);
    if (!q.exec(QStringLiteral("CREATE TABLE IF NOT EXISTS struct (xml TEXT)"))) {
        errorBox(host, parent, q);
        return;
    }
    if (!q.exec(QStringLiteral("SELECT xml from struct LIMIT 1"))) {
        errorBox(host, parent, q);
        return;
    }
    if (!q.next())
        return;
    const QString stored = q.value(0).toString();
    q.finish();
    m_lastStored = stored;
    const QString text = fromStoredForm(stored);
    if (text.isEmpty())
        return;
    if (readText(text, translate(host->translator(), "Detail")))
        return;
    m_loadedInPart = true;
    m_pendingBackup = stored;
    // Tried now so the copy exists as the box says; should it fail, store()
    // tries again and refuses to overwrite until it succeeds.
    QString backupError;
    if (keepBackup(host, parent, true, &backupError))
        host->showMessageBox(translate(host->translator(), kPartialLoad), parent, 0);
    else
        host->showMessageBox(translate(host->translator(), kPartialLoadNoCopy).arg(backupError.toHtmlEscaped()), parent,
                             0);
}

// Copies the stored text of a document read in part into struct_backup,
// once: a copy already there (from an earlier run) is not added again.
bool StructureDocument::keepBackup(EngineHost *host, QObject *parent, bool quiet, QString *error)
{
    if (m_pendingBackup.isEmpty())
        return true;
    QSqlQuery q(*host->database());
    bool ok = q.exec(QStringLiteral("CREATE TABLE IF NOT EXISTS struct_backup (saved TEXT, xml TEXT)"));
    if (ok) {
        ok = q.prepare(QStringLiteral("SELECT COUNT(*) FROM struct_backup WHERE xml = ?"));
        q.addBindValue(m_pendingBackup);
        ok = ok && q.exec() && q.next();
    }
    if (ok && q.value(0).toLongLong() == 0) {
        q.finish();
        ok = q.prepare(QStringLiteral("INSERT INTO struct_backup (saved, xml) VALUES (?, ?)"));
        q.addBindValue(QDateTime::currentDateTime().toString(Qt::ISODate));
        q.addBindValue(m_pendingBackup);
        ok = ok && q.exec();
    }
    if (!ok) {
        if (error)
            *error = q.lastError().databaseText();
        if (!quiet)
            errorBox(host, parent, q);
        return false;
    }
    m_pendingBackup.clear();
    return true;
}

// A document counts as read in part when the reader dropped something that a
// later save would then erase: the text is not well-formed (the parser's
// partial tree is still read), the root has no OO, OO lacks its "nid" (the
// whole read ends there), an object dropped part of itself (omObject::load),
// or a constant lacks its name.
bool StructureDocument::readText(const QString &text, const QString &defaultTabName)
{
    clear();
    bool complete = true;
    // A damaged text is built as far as it reads.
    m_parseSteps = 0;
    const StructureElement root = StructureElement::parse(text, &complete, &m_parseSteps);
    if (root.isNull())
        return false;

    const StructureElement oo = root.firstChildElement(QStringLiteral("OO"));
    if (oo.isNull()) {
        complete = false;
    } else {
        if (!oo.hasAttribute(QStringLiteral("nid"))) {
            qCDebug(lcCore) << "Nid not found, parsing stopped";
            return false;
        }
        nextObjectId = oo.attribute(QStringLiteral("nid")).toInt();
        for (StructureElement e = oo.firstChildElement(); !e.isNull(); e = e.nextSiblingElement()) {
            auto *object = new omObject(-1, QString(), -1);
            if (!object->load(e, defaultTabName))
                complete = false;
            m_objects.append(object);
        }
    }

    const StructureElement cc = root.firstChildElement(QStringLiteral("CC"));
    for (StructureElement c = cc.firstChildElement(); !c.isNull(); c = c.nextSiblingElement()) {
        if (!c.hasAttribute(QStringLiteral("n"))) {
            complete = false;
            continue;
        }
        constants.insert(c.attribute(QStringLiteral("n")), c.attribute(QStringLiteral("v")));
    }
    return complete;
}

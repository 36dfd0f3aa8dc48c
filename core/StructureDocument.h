#pragma once

#include <QHash>
#include <QList>
#include <QString>

class EngineHost;
class QObject;
class omObject;

// What the structure page owns for the whole run: the object definitions,
// the next object id and the named constants, and their XML document kept in
// the one-row table "struct".
//
// A pointer handed out by objectById stays valid while the object is
// listed: one that is replaced or removed is kept in a retired list until
// the owner of the document knows that nothing holds it any more.
class StructureDocument
{
public:
    StructureDocument() = default;
    ~StructureDocument();
    StructureDocument(const StructureDocument &) = delete;
    StructureDocument &operator=(const StructureDocument &) = delete;

    int nextObjectId = 1;
    QHash<QString, QString> constants; // name to value; the constants page edits it in place

    // The objects in display order: the order of the object list on screen,
    // of the stored document and of the main window's buttons.
    const QList<omObject *> &objects() const { return m_objects; }
    omObject *objectById(int id) const;
    omObject *objectByName(const QString &name) const;
    int indexOfId(int id) const;

    // The document takes ownership of what it is given.
    void append(omObject *object);
    void insert(int index, omObject *object);
    // The object at index is retired, not freed.
    void replace(int index, omObject *object);
    // Frees the retired objects (those given back by restore stay listed).
    void freeRetired();
    int retiredCount() const { return int(m_retired.size()); }
    void removeAt(int index);
    void move(int from, int to);

    // The document text. Writing makes every first field a list column and
    // changes double quotes in field names to two apostrophes.
    QString documentText();
    // The stored form: & < > and the double quote escaped once more, in one
    // pass; fromStoredForm undoes it exactly ("&amp;" last).
    static QString storedForm(const QString &text);
    static QString fromStoredForm(const QString &stored);

    // Writes the document into "struct" (updating the row, or inserting the
    // first), in a transaction of its own or inside the caller's. False,
    // after a critical box through the host with the failing statement's
    // error, when it could not; false without a box when the host gives no
    // connection. `parent` is the parent of the boxes.
    bool store(EngineHost *host, QObject *parent = nullptr);
    // What a structure change may alter: taken before it, put back when the
    // change does not commit, so memory never runs ahead of the database.
    struct Snapshot {
        QList<omObject *> objects;
        int nextObjectId = 1;
        QString lastStored;
        QString pendingBackup;
    };
    Snapshot snapshot() const;
    void restore(const Snapshot &before);

    // Reads the stored document once, at start. A document that reads only
    // in part is told to the user with one critical box, and its stored text
    // is kept in "struct_backup" before anything overwrites it.
    void load(EngineHost *host, QObject *parent = nullptr);
    // True when the stored document is still the one this copy of the
    // program last read or wrote. Otherwise another copy, started in the
    // same folder, changed the structure since: a critical box says so and
    // nothing of this copy's structure may be written over it.
    bool storedUnchanged(EngineHost *host, QObject *parent = nullptr);
    // The same, asked before every record request, so a stale copy reads
    // and writes no record by a structure that is no longer the stored one.
    // Cheap: while no other connection committed (SQLite's data_version, a
    // header read) nothing else is read; once one did, the stored document
    // is compared. A check that cannot read lets the request go on, whose
    // own statement then reports.
    bool recordsCurrent(EngineHost *host, QObject *parent = nullptr);

    // Fills the document from a document text (not the stored form). False
    // when something in it was dropped.
    bool readText(const QString &text, const QString &defaultTabName);

    // The last load read a document that it could not read whole.
    bool loadedInPart() const { return m_loadedInPart; }
    // The XML reader's steps (tokens) of the last readText: in proportion
    // to the text, whatever its damage.
    qint64 parseSteps() const { return m_parseSteps; }

private:
    // Reads the stored text into *changed (whether it differs from the one
    // last read or written); false, after an error box, when it cannot.
    bool compareStored(EngineHost *host, QObject *parent, bool *changed);

    void clear();
    bool keepBackup(EngineHost *host, QObject *parent, bool quiet, QString *error = nullptr);

    QList<omObject *> m_objects;
    QList<omObject *> m_retired;
    bool m_loadedInPart = false;
    qint64 m_parseSteps = 0;
    QString m_pendingBackup; // stored text still to be copied to struct_backup
    QString m_lastStored;    // the stored form as last read or written here; empty: no row
    qint64 m_checkedDataVersion = -1; // data_version at the last check that found the document ours
    bool m_staleForRecords = false;
};

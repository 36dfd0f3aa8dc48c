#pragma once

#include "EngineHost.h"
#include "Translator.h"
#include "omObject.h"

#include <QList>
#include <QSqlDatabase>
#include <QStringList>
#include <memory>

// An EngineHost over a fresh SQLite file of its own, with qupper and qlower
// registered, that records every box and every answer.
class RecordingHost : public EngineHost
{
public:
    struct FieldDef {
        int id;
        int type;
        int linkedObject = -1; // for a link field
    };
    struct Answer {
        int code;
        QString text;
        bool operator==(const Answer &o) const { return code == o.code && text == o.text; }
    };

    RecordingHost();
    // A connection on an existing file, such as another copy of the program
    // on the same folder has; define() then finds its tables there.
    explicit RecordingHost(const QString &existingFile);
    QString fileName() const { return m_db.databaseName(); }
    ~RecordingHost() override;

    QSqlDatabase *database() override;
    omObject *objectById(int id) override;
    omObject *objectByName(const QString &name) override;
    QHash<QString, QString> *constants() override { return &m_constants; }
    Translator *translator() override { return &m_translator; }
    void showMessageBox(const QString &text, QObject *parent, int kind) override;
    void dispatchAnswer(int code, const QByteArray &answer) override;

    // Defines object `id` (named "O<id>") with these fields and creates its
    // table as the program lays it out.
    omObject &define(int id, const QList<FieldDef> &fields);
    // Runs SQL on the connection; false (and a warning) when it fails.
    bool exec(const QString &sql);
    // The rows of a query, each its values as text joined by ",".
    QStringList rows(const QString &sql);
    // processRequest on the payload; clears the boxes and answers first.
    void request(int code, const QString &payload);

    bool failOpen = false; // database() then gives no connection, as after its box
    QStringList boxes;
    QList<Answer> answers;

private:
    void open(const QString &file);

    QString m_connection;
    QSqlDatabase m_db;
    QList<std::shared_ptr<omObject>> m_objects;
    QHash<QString, QString> m_constants;
    Translator m_translator;
};

// Rows of a list answer joined as the answer joins them ("|:").
QString joinedRows(const QStringList &rows);

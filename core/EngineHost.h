#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>

class QObject;
class QSqlDatabase;
class Translator;
class omObject;

// What the engine asks of the main window. The main window implements it;
// tests give the engine a recording host over a real SQLite file.
class EngineHost
{
public:
    virtual ~EngineHost() = default;

    // The open connection "db", or null (the host has told the user why).
    virtual QSqlDatabase *database() = 0;
    virtual omObject *objectById(int id) = 0;
    virtual omObject *objectByName(const QString &name) = 0;
    virtual QHash<QString, QString> *constants() = 0;
    virtual Translator *translator() = 0;
    // kind 0 critical "Error", 1 warning "Warning", other information.
    virtual void showMessageBox(const QString &text, QObject *parent, int kind) = 0;
    // Hands an answer to the form that sent the request being answered.
    virtual void dispatchAnswer(int code, const QByteArray &answer) = 0;
    // A list statement failed (a table or column the structure names is
    // missing, a damaged file). The main window tells it once per visit of
    // a browse form, not at every filter keystroke.
    virtual void listReadFailed() { showMessageBox(QStringLiteral("Data read error"), nullptr, 0); }
};

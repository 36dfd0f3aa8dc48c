#pragma once

#include <QByteArray>
#include <QHash>
#include <QObject>
#include <QStringList>
#include <QTcpServer>

class QTcpSocket;

// A web server of the test's own on 127.0.0.1: answers every GET with one
// canned reply and records the paths asked for.
class PageServer : public QObject
{
    Q_OBJECT

public:
    int status = 200;
    QByteArray body;
    bool announceLength = true;  // false: the body ends where the connection does
    bool silent = false;         // true: the request is taken and never answered
    QStringList paths;

    bool listen();
    QString url() const;

private Q_SLOTS:
    void accept();

private:
    void answer(QTcpSocket *socket);

    QTcpServer server;
    QHash<QTcpSocket *, QByteArray> pending;
};

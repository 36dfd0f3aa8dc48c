/*
 * Listens on a loopback port. Each accepted socket gathers its bytes until the request headers
 * end. The server then records the request path, writes the canned status line, headers and body,
 * and closes the connection.
 */
#include "PageServer.h"

#include <QTcpSocket>

bool PageServer::listen()
{
    connect(&server, &QTcpServer::newConnection, this, &PageServer::accept);
    // Port 0 lets the system pick a free port, which url() reads back.
    return server.listen(QHostAddress::LocalHost, 0);
}

QString PageServer::url() const
{
    return QStringLiteral("http://127.0.0.1:%1").arg(server.serverPort());
}

void PageServer::accept()
{
    while (QTcpSocket *socket = server.nextPendingConnection()) {
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { answer(socket); });
    }
}

void PageServer::answer(QTcpSocket *socket)
{
    QByteArray &request = pending[socket];
    request += socket->readAll();
    if (!request.contains("\r\n\r\n"))
        return;
    // Takes the second space-separated token of the request line, e.g. "/promo/English.html" from
    // "GET /promo/English.html HTTP/1.1".
    paths << QString::fromLatin1(request.split(' ').value(1));
    pending.remove(socket);
    if (silent)
        return;
    const QByteArray reason = status == 200 ? "OK" : "Not Found";
    socket->write("HTTP/1.1 " + QByteArray::number(status) + ' ' + reason +
                  "\r\nContent-Type: text/html; charset=utf-8\r\n" +
                  (announceLength ? "Content-Length: " + QByteArray::number(body.size()) + "\r\n" : QByteArray()) +
                  "Connection: close\r\n\r\n" + body);
    socket->disconnectFromHost();
}

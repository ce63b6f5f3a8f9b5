#include "api/ApiTcpServer.h"

#include <QTcpSocket>
#include <QTimer>

namespace api {

namespace {

constexpr const char* PendingProperty = "apiPendingBytes";
constexpr qint64 MaxDrainBytes = 16 * 1024 * 1024;
constexpr int DrainMs = 5000;

QByteArray TooLarge() {
    const QByteArray body =
        R"({"error":"too-large","message":"A request body is limited to 64 KB"})";
    return "HTTP/1.1 413 Payload Too Large\r\nContent-Type: application/json\r\n"
           "Connection: close\r\nContent-Length: " +
           QByteArray::number(body.size()) + "\r\n\r\n" + body;
}

}  // namespace

void ApiTcpServer::RequestDone(QTcpSocket* socket) {
    socket->setProperty(PendingProperty, qint64{0});
}

void ApiTcpServer::incomingConnection(qintptr descriptor) {
    auto* socket = new QTcpSocket(this);
    if (!socket->setSocketDescriptor(descriptor)) {
        delete socket;
        return;
    }
    // Connected before the HTTP layer's own slot, so this one sees each piece first.
    connect(socket, &QTcpSocket::readyRead, socket, [socket] {
        const qint64 pending =
            socket->property(PendingProperty).toLongLong() + socket->bytesAvailable();
        socket->setProperty(PendingProperty, pending);
        if (pending <= MaxPendingBytes) return;
        // Nobody else reads this socket again: the answer goes out, and what the client still
        // sends is read and dropped, so that closing early does not reset the connection
        // under the answer. Past MaxDrainBytes, or after DrainMs, it is closed anyway.
        disconnect(socket, &QTcpSocket::readyRead, nullptr, nullptr);
        socket->readAll();
        socket->write(TooLarge());
        socket->setProperty(PendingProperty, qint64{0});
        connect(socket, &QTcpSocket::readyRead, socket, [socket] {
            const qint64 drained =
                socket->property(PendingProperty).toLongLong() + socket->readAll().size();
            socket->setProperty(PendingProperty, drained);
            if (drained > MaxDrainBytes) socket->abort();
        });
        QTimer::singleShot(DrainMs, socket, [socket] { socket->disconnectFromHost(); });
    });
    addPendingConnection(socket);
}

}  // namespace api

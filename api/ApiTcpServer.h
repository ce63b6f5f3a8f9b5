#pragma once

#include <QTcpServer>

namespace api {

// The control API's listening socket. The HTTP layer reads a whole request into memory before
// anyone sees it; this keeps a client from making that unbounded: a connection that sends more
// than MaxPendingBytes without completing a request is answered 413 and closed.
class ApiTcpServer : public QTcpServer {
    Q_OBJECT

public:
    static constexpr qint64 MaxBodyBytes = 64 * 1024;
    // The body and room for the request line and the headers.
    static constexpr qint64 MaxPendingBytes = MaxBodyBytes + 16 * 1024;

    using QTcpServer::QTcpServer;

    // A request on the socket was complete: its bytes no longer count.
    static void RequestDone(QTcpSocket* socket);

protected:
    void incomingConnection(qintptr descriptor) override;
};

}  // namespace api

#pragma once

#include <QAbstractHttpServer>

#include "api/ApiEndpoint.h"
#include "api/ApiEvents.h"
#include "api/ApiResources.h"

namespace station {
class Station;
}

namespace api {

class ApiTcpServer;
struct ApiReply;

// The control API: HTTP/JSON under /api/v1 on the station's thread, for test scripts that drive
// the simulated system as the operator would. While it runs it is a viewer of the traffic tap,
// so the traffic is recorded for it and the faults it sets act.
class ApiServer : public QAbstractHttpServer {
    Q_OBJECT

public:
    ApiServer(station::Station& station, ApiTexts texts, QObject* parent = nullptr);
    ~ApiServer() override;

    // Listens; an empty text, or why it does not (a refused address, a port in use).
    QString Start(const ApiEndpoint& endpoint);
    quint16 Port() const { return port_; }
    ApiEvents& Events() { return events_; }

protected:
    bool handleRequest(const QHttpServerRequest& request, QTcpSocket* socket) override;
    void missingHandler(const QHttpServerRequest& request, QTcpSocket* socket) override;

private:
    bool Authorised(const QHttpServerRequest& request) const;
    void Respond(const QHttpServerRequest& request, QTcpSocket* socket, const ApiReply& reply);

    station::Station& station_;
    ApiResources resources_;
    ApiEvents events_;
    ApiTcpServer* listener_ = nullptr;
    QByteArray token_;
    quint16 port_ = 0;
};

}  // namespace api

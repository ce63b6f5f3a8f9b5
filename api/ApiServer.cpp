/*
 * Serves the control API over HTTP on a listener created in Start. handleRequest checks the bearer
 * token, then the body size, then the /api/v1 prefix. It hands GET /events to ApiEvents and
 * everything else to ApiResources, whose ApiReply Respond writes out. While running, the server is
 * attached to the station's traffic tap under its own address, which is also the viewer key
 * ApiResources sets faults with.
 */
#include "api/ApiServer.h"

#include <QHttpServerRequest>
#include <QHttpServerResponder>
#include <QTcpSocket>

#include <utility>

#include "api/ApiTcpServer.h"
#include "station/Station.h"

using namespace model;
using namespace hostlink;
using namespace faults;
using namespace monitor;
using namespace config;
using namespace serial;
using namespace station;

namespace api {

namespace {

QByteArray MethodName(QHttpServerRequest::Method method) {
    switch (method) {
        case QHttpServerRequest::Method::Get:
            return "GET";
        case QHttpServerRequest::Method::Put:
            return "PUT";
        case QHttpServerRequest::Method::Delete:
            return "DELETE";
        case QHttpServerRequest::Method::Post:
            return "POST";
        case QHttpServerRequest::Method::Head:
            return "HEAD";
        case QHttpServerRequest::Method::Options:
            return "OPTIONS";
        case QHttpServerRequest::Method::Patch:
            return "PATCH";
        default:
            // Any other method is named "OTHER", which no route uses, so it ends in a 405 or a
            // 404.
            return "OTHER";
    }
}

QByteArray Header(const QHttpServerRequest& request, const QByteArray& name) {
    for (const auto& [key, value] : request.headers()) {
        // Header names compare without case and the first match wins. An absent header gives an
        // empty value.
        if (key.compare(name, Qt::CaseInsensitive) == 0) return value;
    }
    return {};
}

// The same time whatever the token given, so that its bytes cannot be guessed one by one.
bool SameBytes(const QByteArray& a, const QByteArray& b) {
    // Only a length difference ends early. Otherwise every byte is compared, so the time does not
    // depend on where the first difference lies.
    if (a.size() != b.size()) return false;
    unsigned char diff = 0;
    for (qsizetype i = 0; i < a.size(); ++i)
        diff |= static_cast<unsigned char>(a[i] ^ b[i]);
    return diff == 0;
}

}  // namespace

ApiServer::ApiServer(Station& station, ApiTexts texts, QObject* parent)
    : QAbstractHttpServer(parent),
      station_(station),
      resources_(station, this, std::move(texts)),
      events_(station) {}

ApiServer::~ApiServer() {
    // port_ is non-zero only after a successful Start, so a server never started does not detach.
    if (port_ != 0) station_.Tap().Detach(this);
}

QString ApiServer::Start(const ApiEndpoint& endpoint) {
    if (port_ != 0) return QStringLiteral("the control API is already running");
    const QString refusal = ApiEndpointRefusal(endpoint);
    if (!refusal.isEmpty()) return refusal;
    auto* listener = new ApiTcpServer(this);
    if (!listener->listen(endpoint.address, endpoint.port)) {
        const QString reason = QStringLiteral("the control API cannot listen on %1 port %2: %3")
                                   .arg(endpoint.address.toString())
                                   .arg(endpoint.port)
                                   .arg(listener->errorString());
        // The listener is not bound yet, so it is deleted here and the server stays stopped with
        // port_ at 0.
        delete listener;
        return reason;
    }
    bind(listener);
    listener_ = listener;
    token_ = endpoint.token;
    // Read back from the listener, so an endpoint port of 0 records the free port actually chosen.
    port_ = listener->serverPort();
    station_.Tap().Attach(this);
    return {};
}

bool ApiServer::Authorised(const QHttpServerRequest& request) const {
    if (token_.isEmpty()) return true;
    const QByteArray given = Header(request, "Authorization").trimmed();
    if (!given.startsWith("Bearer ")) return false;
    // The seven characters skipped are "Bearer ". Blanks after it are trimmed, so "Bearer  abc"
    // still matches the token "abc".
    return SameBytes(given.mid(7).trimmed(), token_);
}

bool ApiServer::handleRequest(const QHttpServerRequest& request, QTcpSocket* socket) {
    // Each complete request resets the socket's pending byte count, so the listener's size limit
    // applies per request, not to the whole connection.
    ApiTcpServer::RequestDone(socket);
    if (!Authorised(request)) {
        Respond(request, socket,
                ApiReply::Error(401, "unauthorized",
                                QStringLiteral("A valid \"Authorization: Bearer\" token is "
                                               "required")));
        return true;
    }
    if (request.body().size() > ApiTcpServer::MaxBodyBytes) {
        Respond(request, socket,
                ApiReply::Error(413, "too-large",
                                QStringLiteral("A request body is limited to 64 KB")));
        return true;
    }
    const QString prefix = QString::fromLatin1(ApiResources::Prefix);
    const QString path = request.url().path();
    // The slash is required, so "/api/v1" alone or "/api/v1x" is answered 404.
    if (!path.startsWith(prefix + QLatin1Char('/'))) {
        Respond(request, socket,
                ApiReply::Error(404, "not-found", QStringLiteral("The API is under ") + prefix));
        return true;
    }
    const QString resource = path.mid(prefix.size());
    const QByteArray method = MethodName(request.method());
    // Only GET /events becomes a stream. Other methods on it go to ApiResources, whose table
    // answers 405.
    if (resource == QLatin1String("/events") && method == "GET") {
        events_.Open(socket);
        return true;
    }
    Respond(request, socket, resources_.Handle(method, resource, request.query(), request.body()));
    return true;
}

void ApiServer::missingHandler(const QHttpServerRequest& request, QTcpSocket* socket) {
    Respond(request, socket, ApiReply::Error(404, "not-found", request.url().path()));
}

void ApiServer::Respond(const QHttpServerRequest& request, QTcpSocket* socket,
                        const ApiReply& reply) {
    QHttpServerResponder responder = makeResponder(request, socket);
    const auto status = static_cast<QHttpServerResponder::StatusCode>(reply.status);
    // The Allow header is only sent when set, which happens only for a 405.
    if (reply.allow.isEmpty()) {
        responder.write(reply.body, {{"Content-Type", reply.contentType}}, status);
    } else {
        responder.write(reply.body, {{"Content-Type", reply.contentType}, {"Allow", reply.allow}},
                        status);
    }
}

}  // namespace api

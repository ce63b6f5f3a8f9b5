#pragma once

#include <QByteArray>
#include <QHostAddress>
#include <QString>

#include <optional>

namespace api {

// Where the control API listens, and the token it asks for.
struct ApiEndpoint {
    QHostAddress address{QHostAddress::LocalHost};
    quint16 port = 0;  // 0 only in tests: any free port
    QByteArray token;  // empty: no token asked for
};

// "[ADDR:]PORT", as --api and the Listen key take it: an IPv4 address or a bracketed IPv6 one,
// and a port from 1 to 65535; nothing when the text is not such.
std::optional<ApiEndpoint> ParseApiListen(const QString& text);

// The token from a file: its first line without blanks around it. An empty text and reason set
// when the file cannot be read, is larger than a few KB or holds no token.
QByteArray ReadApiToken(const QString& path, QString& reason);

// Why the endpoint may not be served, or an empty text: an address that is not loopback needs
// a token, since anyone who reaches it could otherwise change what the host reads.
QString ApiEndpointRefusal(const ApiEndpoint& endpoint);

}  // namespace api

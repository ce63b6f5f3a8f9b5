/*
 * Parses listen text and a token file into an ApiEndpoint and decides whether that endpoint may be
 * served. ParseApiListen fills the address and port, and the caller stores ReadApiToken's result
 * in the token. ApiEndpointRefusal then judges the address and token together, so it only means
 * something once the token is set.
 */
#include "api/ApiEndpoint.h"

#include <QFile>

namespace api {

namespace {

constexpr qint64 MaxTokenFileBytes = 4096;

}  // namespace

std::optional<ApiEndpoint> ParseApiListen(const QString& text) {
    const QString trimmed = text.trimmed();
    ApiEndpoint endpoint;
    QString portText = trimmed;
    // The last colon splits host from port, so "[::1]:8080" gives host "[::1]" and port "8080".
    // Text without a colon keeps the default loopback address, so "8080" listens on 127.0.0.1.
    const qsizetype colon = trimmed.lastIndexOf(QLatin1Char(':'));
    if (colon >= 0) {
        QString host = trimmed.left(colon);
        if (host.startsWith(QLatin1Char('[')) && host.endsWith(QLatin1Char(']')))
            host = host.mid(1, host.size() - 2);
        else if (host.contains(QLatin1Char(':')))
            return std::nullopt;  // an IPv6 address goes in brackets
        // An empty host, as in ":8080", fails here.
        if (!endpoint.address.setAddress(host)) return std::nullopt;
        portText = trimmed.mid(colon + 1);
    }
    bool ok = false;
    const uint port = portText.toUInt(&ok);
    if (!ok || port < 1 || port > 65535) return std::nullopt;
    endpoint.port = static_cast<quint16>(port);
    return endpoint;
}

QByteArray ReadApiToken(const QString& path, QString& reason) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        reason = path + QStringLiteral(": ") + file.errorString();
        return {};
    }
    // Reading one byte past the limit is what tells a file of exactly 4096 bytes from a larger
    // one.
    const QByteArray bytes = file.read(MaxTokenFileBytes + 1);
    if (bytes.size() > MaxTokenFileBytes) {
        reason = path + QStringLiteral(": more than a token");
        return {};
    }
    const QByteArray token = bytes.split('\n').first().trimmed();
    if (token.isEmpty()) reason = path + QStringLiteral(": no token in its first line");
    return token;
}

QString ApiEndpointRefusal(const ApiEndpoint& endpoint) {
    if (endpoint.address.isLoopback() || !endpoint.token.isEmpty()) return {};
    return QStringLiteral(
               "the control API on %1 needs a token (--api-token-file): only "
               "127.0.0.1 and ::1 are served without one")
        .arg(endpoint.address.toString());
}

}  // namespace api

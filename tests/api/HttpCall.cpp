/*
 * Sends one request to the given loopback port and turns a local event loop until the reply
 * finishes or timeoutMs passes, so a server in this same process can answer meanwhile. Status,
 * body and Allow are copied only from a finished reply; after a timeout the answer keeps status 0
 * and empty fields.
 */
#include "HttpCall.h"

#include <QEventLoop>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>

QString HttpAnswer::ErrorKey() const {
    // A body that is not a JSON object, or has no string member "error", gives an empty string.
    return Json().object().value(QStringLiteral("error")).toString();
}

HttpAnswer HttpCall(quint16 port, const QByteArray& method, const QString& path,
                    const QByteArray& body, const QByteArray& token, int timeoutMs) {
    QNetworkAccessManager manager;
    QNetworkRequest request(QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(port).arg(path)));
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
    if (!token.isEmpty()) request.setRawHeader("Authorization", token);
    QNetworkReply* reply = manager.sendCustomRequest(request, method, body);
    QEventLoop loop;
    QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    // A reply that has already finished would not signal again, so entering the loop would only
    // wait out the whole timeout.
    if (!reply->isFinished()) loop.exec();
    HttpAnswer answer;
    if (reply->isFinished()) {
        answer.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        answer.body = reply->readAll();
        answer.allow = reply->rawHeader("Allow");
    }
    // Aborting stops a request still running after a timeout before the reply is deleted, ahead of
    // the manager at the end of scope.
    reply->abort();
    delete reply;
    return answer;
}

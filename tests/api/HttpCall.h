#pragma once

#include <QByteArray>
#include <QJsonDocument>
#include <QString>

// One HTTP exchange with a control API on loopback, waited for with the event loop turning (so
// that an API in this very process answers). status is 0 when no answer came.
struct HttpAnswer {
    int status = 0;
    QByteArray body;
    QByteArray allow;
    QJsonDocument Json() const { return QJsonDocument::fromJson(body); }
    QString ErrorKey() const;
};

HttpAnswer HttpCall(quint16 port, const QByteArray& method, const QString& path,
                    const QByteArray& body = {}, const QByteArray& token = {},
                    int timeoutMs = 5000);

#pragma once

#include <QByteArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QString>

namespace api {

// One answer of the control API: a status and a JSON body (or raw bytes with their type).
struct ApiReply {
    int status = 200;
    QByteArray body;
    QByteArray contentType = "application/json";
    QByteArray allow;  // the Allow header of a 405

    static ApiReply Json(const QJsonObject& object, int status = 200) {
        ApiReply reply;
        reply.status = status;
        reply.body = QJsonDocument(object).toJson(QJsonDocument::Compact);
        return reply;
    }
    // Every error has the body {"error": key, "message": text}.
    static ApiReply Error(int status, const char* key, const QString& message) {
        return Json(QJsonObject{{QStringLiteral("error"), QString::fromLatin1(key)},
                                {QStringLiteral("message"), message}},
                    status);
    }
};

// A request body that was refused, with what to answer; empty key means it was taken.
struct ApiRefusal {
    int status = 0;
    const char* key = nullptr;
    QString message;
    bool Refused() const { return key != nullptr; }
    ApiReply Reply() const { return ApiReply::Error(status, key, message); }
    static ApiRefusal UnknownField(const QString& name) {
        return {422, "unknown-field", QStringLiteral("Unknown field: ") + name};
    }
    static ApiRefusal Invalid(const QString& name, const QString& why) {
        return {422, "invalid-value", name + QStringLiteral(": ") + why};
    }
};

}  // namespace api

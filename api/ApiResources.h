#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QString>
#include <QStringList>
#include <QUrlQuery>

#include <vector>

#include "api/ApiReply.h"
#include "api/ApiTexts.h"
#include "api/ProcessResources.h"

namespace station {
class Station;
}

namespace api {

// One route of the control API: a method and a path under /api/v1 whose "{n}" stands for a
// tank number.
struct ApiRoute {
    const char* method;
    const char* path;
    bool takesBody;  // a JSON object is required
};

// The resources of the control API on the station: each request is answered at once, on the
// station's thread, from the same model and through the same operations as the windows.
// GET /events, a stream, is the server's own.
class ApiResources {
public:
    // viewer is the key under which the API holds the station's traffic tap; texts word the link
    // status and a failed save.
    ApiResources(station::Station& station, const void* viewer, ApiTexts texts);

    static const std::vector<ApiRoute>& Routes();
    static constexpr const char* Prefix = "/api/v1";

    // path is the part after the prefix ("/tanks/1").
    ApiReply Handle(const QByteArray& method, const QString& path, const QUrlQuery& query,
                    const QByteArray& body);

private:
    ApiReply Dispatch(const ApiRoute& route, const QStringList& args, const QUrlQuery& query,
                      const QJsonObject& body);
    ApiReply Tanks();
    ApiReply Tank(const QString& arg);
    ApiReply PatchTank(const QString& arg, const QJsonObject& body);
    ApiReply Measurement();
    ApiReply Status();
    ApiReply Link(const QJsonObject& body);
    ApiReply Traffic(const QUrlQuery& query);
    ApiReply Faults();
    ApiReply PutFaults(const QJsonObject& body);
    ApiReply ClearFaults();
    ApiReply Save();
    ApiReply OpenApi();
    QJsonObject LinkJson() const;

    station::Station& station_;
    const void* viewer_;
    ApiTexts texts_;
    ProcessResources processes_;
};

}  // namespace api

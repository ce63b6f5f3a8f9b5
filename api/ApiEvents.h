#pragma once

#include <QObject>
#include <QPointer>
#include <QTimer>

#include <cstdint>
#include <vector>

class QJsonObject;
class QTcpSocket;
namespace station {
class Station;
}

namespace api {

// GET /events: server-sent events on open HTTP connections. Traffic rows are picked up from
// the monitor's log on a timer, never from the reply path; measurement ends, value changes and
// fault changes come from the station's signals. A client that does not keep up (more than
// MaxBacklogBytes unsent) is dropped rather than let grow.
class ApiEvents : public QObject {
    Q_OBJECT

public:
    static constexpr int PollMs = 50;
    static constexpr qint64 MaxBacklogBytes = 1024 * 1024;

    explicit ApiEvents(station::Station& station, QObject* parent = nullptr);

    // Takes over a connection whose request was GET /events: the reply's head goes out now,
    // the events as they come.
    void Open(QTcpSocket* socket);
    std::size_t Clients() const { return clients_.size(); }

private:
    void Send(const char* event, const QJsonObject& data, qint64 id = -1);
    void PollTraffic();

    station::Station& station_;
    std::vector<QPointer<QTcpSocket>> clients_;
    QTimer poll_;
    std::uint64_t nextRow_ = 0;
};

}  // namespace api

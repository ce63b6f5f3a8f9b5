/*
 * Streams server-sent events to every open /events connection. Open writes the reply head, adds
 * the socket and starts the timer. Station signals push measurement, tank, process, scenario and
 * fault events through Send at once. The timer drives PollTraffic, which walks the traffic log
 * from nextRow_ and sends each row with its sequence number as the event id. Send and PollTraffic
 * both prune closed sockets and stop the timer when no client is left.
 */
#include "api/ApiEvents.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTcpSocket>

#include <algorithm>

#include "api/ProcessResources.h"
#include "api/TankJson.h"
#include "api/TrafficJson.h"
#include "station/QtText.h"
#include "station/Station.h"

using namespace model;
using namespace hostlink;
using namespace faults;
using namespace monitor;
using namespace config;
using namespace serial;
using namespace station;

namespace api {

ApiEvents::ApiEvents(Station& station, QObject* parent) : QObject(parent), station_(station) {
    poll_.setInterval(PollMs);
    connect(&poll_, &QTimer::timeout, this, [this] { PollTraffic(); });
    connect(&station_, &Station::measurementEnded, this, [this](const MeasurementResults& results) {
        QJsonArray measured;
        const SystemState& state = station_.State();
        for (int i = 0; i < TankCount; ++i) {
            // Only the "measured" part of each tank's JSON goes out, one entry per tank in tank
            // order.
            measured.append(TankToJson(i + 1, state.Tanks[i], state.Measured[i])
                                .value(QStringLiteral("measured")));
        }
        Send("measurement", {{QStringLiteral("measured"), measured},
                             {QStringLiteral("waterWithStand"), FromUtf8(results.waterWithStand)},
                             {QStringLiteral("reducedDensity"), FromUtf8(results.reducedDensity)},
                             {QStringLiteral("volume"), FromUtf8(results.volume)},
                             {QStringLiteral("mass"), FromUtf8(results.mass)}});
    });
    connect(&station_, &Station::tanksChanged, this, [this] { Send("tanks", {}); });
    connect(&station_, &Station::processesChanged, this, [this] { Send("processes", {}); });
    connect(&station_, &Station::scenarioChanged, this,
            [this] { Send("scenario", ProcessResources::ScenarioJson(station_)); });
    connect(&station_, &Station::faultsChanged, this, [this](bool on) {
        Send("faults", {{QStringLiteral("on"), on}});
    });
}

void ApiEvents::Open(QTcpSocket* socket) {
    socket->write(
        "HTTP/1.1 200 OK\r\nContent-Type: text/event-stream\r\nCache-Control: no-cache\r\n"
        "Connection: close\r\n\r\n: Sondrix events\n\n");
    // The stream starts with rows that come from now on.
    if (clients_.empty()) nextRow_ = station_.Tap().Log().NextSeq();
    clients_.emplace_back(socket);
    poll_.start();
}

void ApiEvents::Send(const char* event, const QJsonObject& data, qint64 id) {
    if (clients_.empty()) return;
    QByteArray message = "event: " + QByteArray(event) + '\n';
    if (id >= 0) message += "id: " + QByteArray::number(id) + '\n';
    message += "data: " + QJsonDocument(data).toJson(QJsonDocument::Compact) + "\n\n";
    for (QPointer<QTcpSocket>& client : clients_) {
        if (!client || client->state() != QAbstractSocket::ConnectedState) {
            client.clear();
            continue;
        }
        // The backlog is checked before writing, so a client can end up at most one message past
        // the limit before it is cut off.
        if (client->bytesToWrite() > MaxBacklogBytes) {
            client->abort();
            client.clear();
            continue;
        }
        client->write(message);
    }
    // Cleared pointers compare equal to nullptr, so this removes both the clients that left and
    // the ones just aborted.
    clients_.erase(std::remove(clients_.begin(), clients_.end(), nullptr), clients_.end());
    if (clients_.empty()) poll_.stop();
}

void ApiEvents::PollTraffic() {
    const TrafficLog& log = station_.Tap().Log();
    // Rows that fell out of the log before they could be sent are skipped, since nextRow_ is
    // lifted to the oldest row still held.
    nextRow_ = std::max(nextRow_, log.FirstSeq());
    // The loop stops early if Send dropped the last client, leaving nextRow_ just past the row
    // last sent.
    for (; nextRow_ < log.NextSeq() && !clients_.empty(); ++nextRow_) {
        if (const TrafficRow* row = log.Find(nextRow_))
            Send("traffic", TrafficRowToJson(nextRow_, *row), static_cast<qint64>(nextRow_));
    }
    // A client that left is let go even when nothing happens.
    std::erase_if(clients_, [](const QPointer<QTcpSocket>& client) {
        return !client || client->state() != QAbstractSocket::ConnectedState;
    });
    if (clients_.empty()) poll_.stop();
}

}  // namespace api

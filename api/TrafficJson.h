#pragma once

#include <QJsonObject>

#include <cstdint>

#include "monitor/TrafficCounters.h"
#include "monitor/TrafficLog.h"

namespace api {

// A row of the traffic monitor, with the texts the monitor shows and its sequence number as id.
QJsonObject TrafficRowToJson(std::uint64_t id, const monitor::TrafficRow& row);

QJsonObject CountersToJson(const monitor::TrafficCounters& counters);

}  // namespace api

#pragma once

#include <QJsonObject>

#include <cstdint>

#include "hostlink/TrafficCounters.h"
#include "hostlink/TrafficLog.h"

// A row of the traffic monitor, with the texts the monitor shows and its sequence number as id.
QJsonObject TrafficRowToJson(std::uint64_t id, const TrafficRow& row);

QJsonObject CountersToJson(const TrafficCounters& counters);

#pragma once

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <QJsonObject>

#include "model/TankProcess.h"
#include "model/TankReadings.h"
#include "station/ProcessJson.h"

namespace station {

// A scenario: a timeline of steps read from a JSON file (docs/scenario.schema.json, README).
// Each step acts at its time from the start on one or more tanks.
struct ScenarioStep {
    std::int64_t atMs = 0;
    std::vector<int> tanks;  // indexes 0..15, each once; empty for a waiting step
    // Every part of the tanks' processes off, their settings kept. Done first.
    bool stop = false;
    // Values to set, in the operator's units (mm, degC, kg/m3), applied like typed ones, in the
    // order water, level, layer, temperature, density (so that a level set with the water it
    // stands on is not lifted by the old water level).
    std::vector<std::pair<model::Reading, double>> set;
    // The process parts the step names, applied to each tank after the values.
    ProcessChange process;
    // Does nothing: the scenario lasts at least until this step's time.
    bool wait = false;

    bool operator==(const ScenarioStep&) const = default;
};

// The limits of a scenario, to keep a file from outside within what the player handles in a tick.
inline constexpr std::int64_t MaxScenarioBytes = 1024 * 1024;
inline constexpr int MaxScenarioSteps = 10000;
inline constexpr double MaxScenarioSeconds = 10000000.0;
// A looping scenario lasts at least this long, so that a pass never takes less than a tick.
inline constexpr std::int64_t MinScenarioLoopMs = 100;

struct Scenario {
    std::string name;
    std::string description;
    std::vector<ScenarioStep> steps;  // in time order, at least one
    // Starts again from the first step once durationMs has passed.
    bool loop = false;
    std::int64_t durationMs = 0;  // the last step's time

    bool operator==(const Scenario&) const = default;
};

// Why a file is not a scenario: the step (0-based; -1 for the file as a whole) and the field,
// with what is wrong. Nothing of a bad file is applied.
struct ScenarioError {
    int step = -1;
    std::string field;
    std::string message;
};

struct ScenarioLoad {
    std::optional<Scenario> scenario;
    ScenarioError error;  // meaningful only without a scenario
};

ScenarioLoad ParseScenario(const QByteArray& json);
// The same for a document already parsed (a request body of the control API).
ScenarioLoad ParseScenarioObject(const QJsonObject& object);
// A regular file of at most MaxScenarioBytes; a FIFO or a device is refused without waiting.
ScenarioLoad LoadScenarioFile(const QString& path);

// One line naming the step and the field: for the log, the API and the windows.
std::string DescribeScenarioError(const ScenarioError& error);

}  // namespace station

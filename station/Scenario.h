#pragma once

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "model/TankProcess.h"
#include "model/TankReadings.h"

// A scenario: a timeline of steps read from a JSON file (docs/scenario.schema.json, README).
// Each step acts at its time from the start on one or more tanks.
struct ScenarioStep {
    std::int64_t atMs = 0;
    std::vector<int> tanks;  // indexes 0..15
    // Values to set, in the operator's units (mm, degC, kg/m3), applied like typed ones.
    std::vector<std::pair<Reading, double>> set;
    // Process settings to apply to each tank: the parts named in the file, with their `on`.
    std::optional<TankProcess> process;
    // Every part of the tanks' processes off.
    bool stop = false;

    bool operator==(const ScenarioStep&) const = default;
};

struct Scenario {
    std::string name;
    std::vector<ScenarioStep> steps;  // in time order
    // Starts again from the first step once durationMs has passed.
    bool loop = false;
    std::int64_t durationMs = 0;  // at least the last step's time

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
ScenarioLoad LoadScenarioFile(const QString& path);

// One line naming the step and the field: for the log, the API and the windows.
std::string DescribeScenarioError(const ScenarioError& error);

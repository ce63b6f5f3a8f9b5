#include "station/Scenario.h"

ScenarioLoad ParseScenario(const QByteArray&) {
    return {std::nullopt, {-1, {}, "not a scenario"}};
}

ScenarioLoad LoadScenarioFile(const QString&) {
    return {std::nullopt, {-1, {}, "not a scenario"}};
}

std::string DescribeScenarioError(const ScenarioError& error) {
    return error.message;
}

/*
 * Loads a scenario from a file or from JSON text and turns it into a list of timed steps, refusing
 * the whole scenario at its first fault with the step index, field and message. LoadScenarioFile
 * reads the file within a size bound, ParseScenario checks that the text is a JSON object, and
 * ParseScenarioObject reads the top-level fields, then each step through ReadStep, which uses
 * ReadSet, ParseProcessChange and ReadTanks. No step may come earlier than the one before it, and
 * the last step's time becomes the scenario's duration. DescribeScenarioError words a refusal for
 * the operator.
 */
#include "station/Scenario.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonParseError>

#include <cerrno>
#include <cmath>
#include <cstring>

#include "model/BoundedFile.h"
#include "model/TankParams.h"

using namespace model;

namespace station {

namespace {

struct ReadingName {
    const char* name;
    Reading reading;
    double minimum;
    double maximum;
};

// What each member can hold, in the operator's units; the windows' limits come after. In the
// order a step applies them.
constexpr ReadingName Readings[] = {
    {"water", Reading::WaterLevel, 0.0, ProcessLimits::LevelMm},
    {"level", Reading::ProductLevel, 0.0, ProcessLimits::LevelMm},
    {"layer", Reading::Layer, 0.0, ProcessLimits::LevelMm},
    {"temperature", Reading::Temperature, -214748364.8, 214748364.7},
    {"density", Reading::Density, 0.0, ProcessLimits::LevelMm},
};

// Step -1 stands for the scenario as a whole rather than one step, and DescribeScenarioError then
// leaves the step number out.
ScenarioLoad Refused(int step, std::string field, std::string message) {
    return {std::nullopt, {step, std::move(field), std::move(message)}};
}

ScenarioLoad Refused(int step, const JsonFieldError& error) {
    return Refused(step, error.field, error.message);
}

// Tank numbers are 1-based in the file and 0-based in the result. Example: [3, 1] gives tanks 2
// and 0; [1, 1] fails at "tanks[1]" as named twice; 2.5 or 17 fail as not a tank number.
std::optional<JsonFieldError> ReadTanks(const QJsonValue& value, std::vector<int>& tanks) {
    if (value.isString() && value.toString() == QLatin1String("all")) {
        for (int i = 0; i < TankCount; ++i)
            tanks.push_back(i);
        return std::nullopt;
    }
    if (!value.isArray())
        return JsonFieldError{"tanks",
                              "an array of tank numbers (1 to 16) or \"all\" expected, "
                              "not " +
                                  JsonTypeName(value)};
    const QJsonArray list = value.toArray();
    if (list.isEmpty()) return JsonFieldError{"tanks", "at least one tank (1 to 16) expected"};
    for (qsizetype i = 0; i < list.size(); ++i) {
        const std::string field = "tanks[" + std::to_string(i) + "]";
        const double number = list[i].toDouble();
        if (!list[i].isDouble() || number != std::trunc(number) || number < 1 ||
            number > TankCount) {
            return JsonFieldError{
                field, "a tank number from 1 to 16 expected, not " +
                           (list[i].isDouble() ? JsonNumberText(number) : JsonTypeName(list[i]))};
        }
        const int tank = static_cast<int>(number) - 1;
        // The duplicate is reported at its second occurrence, under that entry's field name.
        for (const int other : tanks)
            if (other == tank)
                return JsonFieldError{field,
                                      "tank " + std::to_string(tank + 1) + " is named twice"};
        tanks.push_back(tank);
    }
    return std::nullopt;
}

std::optional<JsonFieldError> ReadSet(const QJsonObject& object,
                                      std::vector<std::pair<Reading, double>>& set) {
    JsonFields fields(object, "set.");
    fields.OnlyKnown({"water", "level", "layer", "temperature", "density"});
    // Walks the Readings table rather than the object's keys, so the pairs come in the table's
    // order (water, level, layer, temperature, density), whatever order the file writes them in.
    for (const ReadingName& r : Readings) {
        if (!fields.Has(r.name)) continue;
        double value = 0.0;
        fields.Number(r.name, r.minimum, r.maximum, value);
        // A pair is added even when Number has just failed; ReadSet then returns the error and the
        // step holding it is refused.
        set.emplace_back(r.reading, value);
    }
    // An empty "set" object is refused, since a set must name at least one reading.
    if (!fields.Failed() && set.empty())
        fields.Fail("set", "at least one of water, level, layer, temperature, density expected");
    return fields.Error();
}

std::optional<JsonFieldError> ReadStep(const QJsonObject& object, std::int64_t earliestMs,
                                       ScenarioStep& step) {
    JsonFields fields(object, "");
    fields.OnlyKnown({"at", "tanks", "set", "process", "stop", "wait", "comment"});
    // A stray key is returned at once, before the check for "at", so the report names the stray
    // key.
    if (fields.Failed()) return fields.Error();
    if (!fields.Has("at")) return JsonFieldError{"at", "missing: the step's time in seconds"};
    double at = 0.0;
    fields.Number("at", 0.0, MaxScenarioSeconds, at);
    std::string comment;
    fields.Text("comment", comment);
    fields.Bool("stop", step.stop);
    fields.Bool("wait", step.wait);
    if (fields.Failed()) return fields.Error();
    // Seconds are rounded to whole milliseconds: 2.5 s becomes 2500 ms, 0.0004 s becomes 0 ms.
    step.atMs = std::llround(at * 1000.0);
    // Equal times are allowed, so several steps can share one moment; the comparison is on the
    // rounded milliseconds.
    if (step.atMs < earliestMs)
        return JsonFieldError{"at", JsonNumberText(at) + " s is before the previous step's " +
                                        JsonNumberText(static_cast<double>(earliestMs) / 1000) +
                                        " s: the steps go in time order"};

    // A waiting step only marks time, so any action field with it is refused; "comment" may still
    // go with it.
    if (step.wait) {
        for (const char* other : {"tanks", "set", "process", "stop"})
            if (fields.Has(other))
                return JsonFieldError{"wait", std::string("a waiting step has no \"") + other +
                                                  "\": it does nothing else"};
        return std::nullopt;
    }
    QJsonObject set;
    // When "set" is present but is not an object, Object returns false and the error stays in
    // fields, to be returned below.
    if (fields.Object("set", set)) {
        if (auto error = ReadSet(set, step.set)) return error;
    }
    QJsonObject process;
    if (fields.Object("process", process)) {
        if (auto error = ParseProcessChange(process, "process.", step.process)) return error;
        // A "process" object that names no part is refused, as an empty "set" is.
        if (step.process.Empty())
            return JsonFieldError{"process",
                                  "at least one of product, water, temperature, "
                                  "density, noise expected"};
    }
    if (fields.Failed()) return fields.Error();
    // Tested before "tanks", so a step with no action is reported as such even if it also lacks
    // its tanks.
    if (!step.stop && step.set.empty() && step.process.Empty())
        return JsonFieldError{"",
                              "the step does nothing: give \"set\", \"process\", "
                              "\"stop\": true or \"wait\": true"};
    if (!fields.Has("tanks"))
        return JsonFieldError{"tanks",
                              "missing: the tanks the step acts on (1 to 16, or "
                              "\"all\")"};
    return ReadTanks(fields.Value("tanks"), step.tanks);
}

// "line 3, column 7" of a byte offset.
std::string Position(const QByteArray& json, qsizetype offset) {
    const QByteArray before = json.left(offset);
    const qsizetype line = before.count('\n') + 1;
    const qsizetype column = offset - (before.lastIndexOf('\n') + 1) + 1;
    return "line " + std::to_string(line) + ", column " + std::to_string(column);
}

std::string ReadFailure(const BoundedRead& read) {
    switch (read.outcome) {
        case BoundedRead::Outcome::Missing:
            return "no such file";
        case BoundedRead::Outcome::NotRegular:
            // EISDIR tells a folder apart from the other kinds of file that are not regular.
            return read.error == EISDIR ? "a folder, not a file"
                                        : "not a regular file (a FIFO, a device or a socket)";
        case BoundedRead::Outcome::TooLarge:
            return "larger than " + std::to_string(MaxScenarioBytes) + " bytes";
        case BoundedRead::Outcome::Failed:
            // The system's wording of the errno that the read failed with.
            return std::strerror(read.error);
        case BoundedRead::Outcome::Ok:
            break;
    }
    return {};
}

}  // namespace

ScenarioLoad ParseScenario(const QByteArray& json) {
    // Text of whitespace only gets its own message instead of a parser error.
    if (json.trimmed().isEmpty()) return Refused(-1, "", "the file is empty");
    // Checked here as well, since text can reach ParseScenario without LoadScenarioFile.
    if (json.size() > MaxScenarioBytes)
        return Refused(-1, "", "larger than " + std::to_string(MaxScenarioBytes) + " bytes");
    // error.offset is a byte offset into json, which Position turns into a line and a column.
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(json, &error);
    if (error.error != QJsonParseError::NoError)
        return Refused(-1, "",
                       "not JSON: " + error.errorString().toStdString() + " at " +
                           Position(json, error.offset));
    if (!document.isObject()) return Refused(-1, "", "a JSON object with \"steps\" expected");
    return ParseScenarioObject(document.object());
}

ScenarioLoad ParseScenarioObject(const QJsonObject& object) {
    Scenario scenario;
    JsonFields fields(object, "");
    fields.OnlyKnown({"$schema", "name", "description", "loop", "steps"});
    std::string schema;
    fields.Text("$schema", schema);
    fields.Text("name", scenario.name);
    fields.Text("description", scenario.description);
    fields.Bool("loop", scenario.loop);
    if (fields.Failed()) return Refused(-1, *fields.Error());
    const QJsonValue steps = fields.Value("steps");
    // A missing key reads as undefined, which keeps it apart from a "steps" that is present but
    // null.
    if (steps.isUndefined()) return Refused(-1, "steps", "missing: the list of steps");
    if (!steps.isArray())
        return Refused(-1, "steps", "an array of steps expected, not " + JsonTypeName(steps));
    const QJsonArray list = steps.toArray();
    if (list.isEmpty()) return Refused(-1, "steps", "at least one step expected");
    if (list.size() > MaxScenarioSteps)
        return Refused(-1, "steps",
                       "more than " + std::to_string(MaxScenarioSteps) + " steps (" +
                           std::to_string(list.size()) + ")");
    for (qsizetype i = 0; i < list.size(); ++i) {
        const int index = static_cast<int>(i);
        if (!list[i].isObject())
            return Refused(index, "", "an object expected, not " + JsonTypeName(list[i]));
        ScenarioStep step;
        // The first step may be at any time from 0 on; each later one must be at or after its
        // predecessor.
        const std::int64_t earliest = scenario.steps.empty() ? 0 : scenario.steps.back().atMs;
        if (auto error = ReadStep(list[i].toObject(), earliest, step))
            return Refused(index, *error);
        scenario.steps.push_back(std::move(step));
    }
    // steps is not empty here, since an empty list was refused above, so back() exists.
    scenario.durationMs = scenario.steps.back().atMs;
    // A looping scenario lasts until its last step, so one that ends too soon is refused, and a
    // trailing waiting step is how to lengthen it.
    if (scenario.loop && scenario.durationMs < MinScenarioLoopMs)
        return Refused(-1, "loop",
                       "a looping scenario lasts at least 0.1 s, and its last step is at " +
                           JsonNumberText(static_cast<double>(scenario.durationMs) / 1000) +
                           " s: end it with a waiting step");
    return {std::move(scenario), {}};
}

ScenarioLoad LoadScenarioFile(const QString& path) {
    // The read is limited to MaxScenarioBytes, and a larger file comes back as TooLarge.
    const BoundedRead read =
        ReadBoundedFile(QFile::encodeName(path).toStdString(), MaxScenarioBytes);
    if (read.outcome != BoundedRead::Outcome::Ok) return Refused(-1, "", ReadFailure(read));
    return ParseScenario(QByteArray::fromStdString(read.bytes));
}

std::string DescribeScenarioError(const ScenarioError& error) {
    std::string where;
    // Steps are shown 1-based: step 2 with field "tanks[0]" gives step 3, field "tanks[0]", then
    // the message.
    if (error.step >= 0) where = "step " + std::to_string(error.step + 1);
    if (!error.field.empty())
        where += (where.empty() ? "" : ", ") + std::string("field \"") + error.field + "\"";
    return where.empty() ? error.message : where + ": " + error.message;
}

}  // namespace station

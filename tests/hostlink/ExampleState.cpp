/*
 * Loads a SystemState from Sondrix.ini-style text and from calibration-table lines. Each function
 * returns an empty string on success, or a description of the first line or table it could not
 * use. [APP CONFIG] sets ConvertTime and AutoCycle, while each [TANKn] line goes through a key
 * table to a setter on the matching STankParams. ApplyTable appends the lines to the measured
 * calibration table of a tank that names the file.
 */
#include "ExampleState.h"

#include <charconv>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <sstream>

using namespace model;

namespace {

std::optional<std::int64_t> Integer(std::string_view text) {
    std::int64_t value = 0;
    // from_chars takes an optional minus but no plus sign or blanks, and the whole text must be
    // consumed, so "12x" and "" both give nullopt.
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

std::optional<SensorId> Id(std::string_view text) {
    // A sensor id is exactly 16 hex characters, two per element, in order.
    if (text.size() != 16) return std::nullopt;
    SensorId id{};
    for (std::size_t k = 0; k < id.size(); ++k) {
        const auto [end, error] =
            std::from_chars(text.data() + 2 * k, text.data() + 2 * k + 2, id[k], 16);
        // Every pair must parse to its end in base 16; one bad pair refuses the whole id.
        if (error != std::errc() || end != text.data() + 2 * k + 2) return std::nullopt;
    }
    return id;
}

using Setter = std::function<bool(STankParams&, std::string_view)>;

template <class T>
Setter Number(T STankParams::*member) {
    // A value that is not an integer leaves the member unchanged and returns false, so ApplyIni
    // reports the line; the cast to T does no range check.
    return [member](STankParams& t, std::string_view v) {
        const auto n = Integer(v);
        if (n) t.*member = static_cast<T>(*n);
        return n.has_value();
    };
}

template <class T, std::size_t N>
Setter NumberAt(std::array<T, N> STankParams::*member, std::size_t i) {
    // The array index is fixed when the key table is built.
    return [member, i](STankParams& t, std::string_view v) {
        const auto n = Integer(v);
        if (n) (t.*member)[i] = static_cast<T>(*n);
        return n.has_value();
    };
}

template <std::size_t N>
Setter IdAt(std::array<SensorId, N> STankParams::*member, std::size_t i) {
    return [member, i](STankParams& t, std::string_view v) {
        const auto id = Id(v);
        if (id) (t.*member)[i] = *id;
        return id.has_value();
    };
}

Setter Text(std::string STankParams::*member) {
    return [member](STankParams& t, std::string_view v) {
        // Any value is taken, even an empty one.
        t.*member = std::string(v);
        return true;
    };
}

// The keys of a TANKn section, as Sondrix.ini names them.
const std::map<std::string, Setter>& TankKeys() {
    // Built once on the first call and shared by every later ApplyIni.
    static const std::map<std::string, Setter> keys = [] {
        std::map<std::string, Setter> k{{"Table", Text(&STankParams::Table)},
                                        {"Version", Text(&STankParams::Version)},
                                        {"Copyright", Text(&STankParams::Copyright)},
                                        {"Hoil", Number(&STankParams::Hoil)},
                                        {"Hh2o", Number(&STankParams::Hh2o)},
                                        {"T", Number(&STankParams::T)},
                                        {"P", Number(&STankParams::P)},
                                        {"Hlay1", Number(&STankParams::Hlay1)},
                                        {"Hadd", Number(&STankParams::Hadd)},
                                        {"Hsens", Number(&STankParams::Hsens)}};
        // Indices start at 0, so the first thermometer's keys are Tn0, HT0 and IDT0.
        for (std::size_t j = 0; j < ThermometerCount; ++j) {
            const std::string n = std::to_string(j);
            k["Tn" + n] = NumberAt(&STankParams::Tn, j);
            k["HT" + n] = NumberAt(&STankParams::HT, j);
            k["IDT" + n] = IdAt(&STankParams::IDT, j);
        }
        for (std::size_t j = 0; j < DensitometerCount; ++j) {
            const std::string n = std::to_string(j);
            k["Pn" + n] = NumberAt(&STankParams::Pn, j);
            k["TPn" + n] = NumberAt(&STankParams::TPn, j);
            k["HP" + n] = NumberAt(&STankParams::HP, j);
            k["IDP" + n] = IdAt(&STankParams::IDP, j);
            k["Padd" + n] = NumberAt(&STankParams::Padd, j);
        }
        return k;
    }();
    return keys;
}

std::optional<int> TankIndex(std::string_view section) {
    // "TANK1" gives 0, while "TANK0", a number past TankCount, or "TANK" with nothing after it
    // give nullopt.
    if (!section.starts_with("TANK")) return std::nullopt;
    const auto n = Integer(section.substr(4));
    if (!n || *n < 1 || *n > TankCount) return std::nullopt;
    return static_cast<int>(*n - 1);
}

}  // namespace

std::string ExampleState::ApplyIni(std::string_view ini, SystemState& state) {
    std::istringstream lines{std::string(ini)};
    std::string line;
    std::string section;
    while (std::getline(lines, line)) {
        // Empty lines are skipped; every other line must be a section header or a key=value pair.
        if (line.empty()) continue;
        if (line.front() == '[' && line.back() == ']') {
            section = line.substr(1, line.size() - 2);
            // An unknown section stops the load at its header.
            if (section != "APP CONFIG" && !TankIndex(section)) return "section " + section;
            continue;
        }
        const std::size_t eq = line.find('=');
        if (eq == std::string::npos) return "line " + line;
        const std::string key = line.substr(0, eq);
        // The value is everything after the first '=', so it may itself contain '='; neither key
        // nor value is trimmed.
        const std::string_view value = std::string_view(line).substr(eq + 1);
        bool taken = false;
        if (section == "APP CONFIG") {
            const auto n = Integer(value);
            if (n && key == "ConvertTime") state.MeasurementSettings.ConvertTime = int(*n);
            if (n && key == "AutoCycle") state.MeasurementSettings.AutoCycle = int(*n);
            // In [APP CONFIG] any other key, or a value that is not an integer, fails the line.
            taken = n && (key == "ConvertTime" || key == "AutoCycle");
        } else if (const auto tank = TankIndex(section)) {
            const auto setter = TankKeys().find(key);
            taken = setter != TankKeys().end() && setter->second(state.Tanks[*tank], value);
        }
        // A line before any header has an empty section, matches neither branch, and is reported
        // as "[] " followed by the line.
        if (!taken) return "[" + section + "] " + line;
    }
    return {};
}

std::string ExampleState::ApplyTable(const std::string& file, std::string_view lines,
                                     SystemState& state) {
    for (int i = 0; i < TankCount; ++i) {
        // Only the first tank naming this file gets the lines; later tanks naming the same file
        // are left unchanged.
        if (state.Tanks[i].Table != file) continue;
        std::istringstream text{std::string(lines)};
        std::string line;
        while (std::getline(text, line))
            state.Measured[i].CalTable.push_back(line);
        return {};
    }
    return "no tank has the table " + file;
}

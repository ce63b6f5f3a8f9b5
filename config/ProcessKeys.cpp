/*
 * Maps each tank's process settings to a [PROCESS n] section with one key per stored member. A
 * single visitor serves reading and writing, so both share one key list and one order.
 * ReadProcesses fills a default TankProcess from the keys present and stores it stopped.
 * WriteProcesses sets every key of a section, but only for a tank whose stopped settings differ
 * from the defaults or whose section already holds a key. The FromText and ToText overloads,
 * chosen by member type, give each member's text form.
 */
#include "config/ProcessKeys.h"

#include <optional>
#include <string>
#include <string_view>

#include "config/IniValues.h"

using namespace model;

namespace config {

namespace {

std::string ProcessSection(int index) {
    // Tank index 0 gives "PROCESS 1".
    return "PROCESS " + std::to_string(index + 1);
}

// Calls visit(key, member) for every stored member, in the order the file holds them. The `on`
// flags are not stored.
template <class Process, class Visit>
void VisitProcessKeys(Process& p, Visit&& visit) {
    // Process may be const or not, so the same list serves reading (members assigned) and writing
    // (members read).
    visit("FlowM3h", p.product.flowM3h);
    visit("LevelRateMmMin", p.product.levelRateMmMin);
    visit("ProductTargetMm", p.product.targetMm);
    visit("WaterRateMmH", p.water.rateMmH);
    visit("WaterTargetMm", p.water.targetMm);
    visit("TemperatureTargetC", p.temperature.targetC);
    visit("TemperatureTimeConstantS", p.temperature.timeConstantS);
    visit("DensityRateKgM3H", p.density.rateKgM3H);
    visit("DensityTargetKgM3", p.density.targetKgM3);
    visit("NoiseLevelMm", p.noise.levelMm);
    visit("NoiseTemperatureC", p.noise.temperatureC);
    visit("NoiseSeed", p.noise.seed);
}

// A text that is not valid leaves the member as it is (its default).
void FromText(std::string_view text, double& member) {
    if (const auto v = ParseIniNumber(text)) member = *v;
}
// An empty value is no target.
void FromText(std::string_view text, std::optional<double>& member) {
    // A malformed non-empty value leaves the target as it was rather than clearing it.
    if (text.empty()) {
        member.reset();
    } else if (const auto v = ParseIniNumber(text)) {
        member = *v;
    }
}
void FromText(std::string_view text, std::uint32_t& member) {
    if (const auto v = ParseIniUnsigned(text)) member = *v;
}

std::string ToText(double member) {
    return FormatIniNumber(member);
}
std::string ToText(const std::optional<double>& member) {
    // No target is written as an empty value, which FromText reads back as reset.
    return member ? FormatIniNumber(*member) : std::string();
}
std::string ToText(std::uint32_t member) {
    return std::to_string(member);
}

bool HasAnyKey(const IniFile& ini, const std::string& section) {
    bool any = false;
    // A default TankProcess only supplies the key names to the visitor.
    TankProcess keys;
    VisitProcessKeys(keys, [&](std::string_view key, auto&) {
        if (ini.Get(section, key)) any = true;
    });
    return any;
}

}  // namespace

void ReadProcesses(const IniFile& ini, TankProcessArray& processes) {
    for (int i = 0; i < TankCount; ++i) {
        TankProcess process;
        const std::string section = ProcessSection(i);
        VisitProcessKeys(process, [&](std::string_view key, auto& member) {
            if (const auto text = ini.Get(section, key)) FromText(*text, member);
        });
        // Stopped() is applied after every key is read, so no file content can bring back a
        // running process.
        processes[i] = process.Stopped();
    }
}

void WriteProcesses(IniFile& ini, const TankProcessArray& processes) {
    for (int i = 0; i < TankCount; ++i) {
        const TankProcess stored = processes[i].Stopped();
        const std::string section = ProcessSection(i);
        // A tank at the defaults is skipped when its section has no key. Once a section exists,
        // defaults are written into it in full, so old values are not read again.
        if (stored == TankProcess{} && !HasAnyKey(ini, section)) continue;
        VisitProcessKeys(stored, [&](std::string_view key, const auto& member) {
            ini.Set(section, key, ToText(member));
        });
    }
}

}  // namespace config

/*
 * Reads, stores, limits and copies a tank's sensor fields by numeric tag. A tag's tens digit picks
 * a group of sensors and its ones digit the sensor, while the tags from VersionTag to
 * StandHeightTag name tank-wide fields. ReadSensorField returns a kind-tagged view of the member.
 * StoreSensorNumber converts a typed double into the member's tenths or whole units and refuses
 * what does not fit, and LimitSensorFields afterwards applies the limits of Limits.h.
 */
#include "model/SensorRules.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "model/Limits.h"

namespace model {

namespace {

// Beyond this a typed number has no 32-bit count of tenths; refusing it early also keeps the
// conversion to single precision defined.
constexpr double TypedLimit = 1e12;

// Values are checked against these bounds in 64 bits, so the 32-bit casts below are only made on
// values that fit.
constexpr std::int64_t SignedLow = std::numeric_limits<std::int32_t>::min();
constexpr std::int64_t SignedHigh = std::numeric_limits<std::int32_t>::max();
constexpr std::int64_t UnsignedHigh = std::numeric_limits<std::uint32_t>::max();

// A typed number in tenths, computed as the gauges do: the product is rounded to single
// precision before the decimals are dropped, so 12.34 gives 123 and -0.25 gives -2.
std::optional<std::int64_t> SinglePrecisionTenths(double typed) {
    if (!std::isfinite(typed) || std::fabs(typed * 10.0) >= TypedLimit) return std::nullopt;
    // Truncation is toward zero, so a negative product moves up toward zero rather than down.
    return static_cast<std::int64_t>(std::trunc(static_cast<float>(typed * 10.0)));
}

// The sensor height keeps the full precision of the typed number: 1500.3 gives 15003.
std::optional<std::int64_t> ExactTenths(double typed) {
    if (!std::isfinite(typed) || std::fabs(typed * 10.0) >= TypedLimit) return std::nullopt;
    return static_cast<std::int64_t>(std::trunc(typed * 10.0));
}

std::optional<std::int64_t> WholeNumber(double typed) {
    // Height fields take only integers: 12.5, or any value outside the signed 32-bit range, is
    // refused rather than rounded.
    if (!std::isfinite(typed) || typed != std::trunc(typed) || typed < SignedLow ||
        typed > SignedHigh)
        return std::nullopt;
    return static_cast<std::int64_t>(typed);
}

// An unsigned member takes a negative number as its two's-complement pattern.
bool Store(std::optional<std::int64_t> value, std::uint32_t& member) {
    // The accepted range runs from the signed minimum to the unsigned maximum, so -1 stores as
    // 4294967295 and 4294967296 is refused.
    if (!value || *value < SignedLow || *value > UnsignedHigh) return false;
    member = static_cast<std::uint32_t>(*value);
    return true;
}

bool Store(std::optional<std::int64_t> value, std::int32_t& member) {
    if (!value || *value < SignedLow || *value > SignedHigh) return false;
    member = static_cast<std::int32_t>(*value);
    return true;
}

}  // namespace

int SensorsOfGroup(int group) {
    // Every group numbered at or below ThermometerTempGroup is taken as a thermometer group, and
    // every later one as a densitometer group.
    return group <= ThermometerTempGroup ? ThermometerCount : DensitometerCount;
}

bool IsSensorField(int tag) {
    // Tank-wide tags are accepted here, before the group test.
    if (tag >= VersionTag && tag <= StandHeightTag) return true;
    const int group = tag / 10;
    const int index = tag % 10;
    // The tag >= 0 test stops a negative tag from passing, since its / and % results are negative
    // in C++.
    return tag >= 0 && group <= DensityGroup && index < SensorsOfGroup(group);
}

std::array<int, SensorFieldCount> SensorFieldTags() {
    // next is written without a bound check, so SensorFieldCount has to equal the number of tags
    // the two loops produce.
    std::array<int, SensorFieldCount> tags{};
    std::size_t next = 0;
    for (int group = ThermometerHeightGroup; group <= DensityGroup; ++group) {
        for (int index = 0; index < SensorsOfGroup(group); ++index) {
            tags[next++] = group * 10 + index;
        }
    }
    for (int tag = VersionTag; tag <= StandHeightTag; ++tag)
        tags[next++] = tag;
    return tags;
}

SensorFieldValue ReadSensorField(const STankParams& tank, int tag) {
    using Kind = SensorFieldValue::Kind;
    // An invalid tag gives a default-constructed value.
    if (!IsSensorField(tag)) return {};
    const auto whole = [](std::int64_t v) { return SensorFieldValue{Kind::Whole, v}; };
    const auto tenths = [](std::int64_t v) { return SensorFieldValue{Kind::Tenths, v}; };
    // ID and text values point into tank's members, so the result must not outlive tank.
    const auto id = [](const SensorId& v) { return SensorFieldValue{Kind::Id, 0, &v}; };
    const auto text = [](const std::string& v) {
        return SensorFieldValue{Kind::Text, 0, nullptr, &v};
    };
    const int i = tag % 10;
    switch (tag / 10) {
        case ThermometerHeightGroup:
            return whole(tank.HT[i]);
        case ThermometerIdGroup:
            return id(tank.IDT[i]);
        case ThermometerTempGroup:
            return tenths(tank.Tn[i]);
        case DensitometerHeightGroup:
            return whole(tank.HP[i]);
        case DensitometerIdGroup:
            return id(tank.IDP[i]);
        case DensityCorrectionGroup:
            return tenths(tank.Padd[i]);
        case DensitometerTempGroup:
            return tenths(tank.TPn[i]);
        case DensityGroup:
            return tenths(tank.Pn[i]);
    }
    // Tags whose tens digit matched no group case land here.
    switch (tag) {
        case VersionTag:
            return text(tank.Version);
        case CopyrightTag:
            return text(tank.Copyright);
        case SensorHeightTag:
            return tenths(tank.Hsens);
        case StandHeightTag:
            return tenths(tank.Hadd);
    }
    return {};
}

bool StoreSensorNumber(STankParams& tank, int tag, double typed) {
    if (!IsSensorField(tag)) return false;
    const int i = tag % 10;
    switch (tag / 10) {
        case ThermometerHeightGroup:
            return Store(WholeNumber(typed), tank.HT[i]);
        case ThermometerTempGroup:
            return Store(SinglePrecisionTenths(typed), tank.Tn[i]);
        case DensitometerHeightGroup:
            return Store(WholeNumber(typed), tank.HP[i]);
        case DensityCorrectionGroup:
            return Store(SinglePrecisionTenths(typed), tank.Padd[i]);
        case DensitometerTempGroup:
            return Store(SinglePrecisionTenths(typed), tank.TPn[i]);
        case DensityGroup:
            return Store(SinglePrecisionTenths(typed), tank.Pn[i]);
    }
    switch (tag) {
        case SensorHeightTag:
            // The value typed, not one more: a sensor height confirmed unchanged stays as it is.
            return Store(ExactTenths(typed), tank.Hsens);
        case StandHeightTag:
            // The stand height is rounded through single precision like the readings, unlike the
            // sensor height above.
            return Store(SinglePrecisionTenths(typed), tank.Hadd);
    }
    return false;
}

void LimitSensorFields(STankParams& tank) {
    // Only the sensor height gets a lower bound. Pn gets only an upper bound, and HT, HP and Padd
    // are not limited.
    tank.Hsens = std::max(tank.Hsens, MinSensorHeight);
    // Blanks fill a short text, as NormaliseTanks does for the version.
    tank.Version.resize(VersionLength, ' ');
    // resize also cuts a longer text down to the length.
    tank.Copyright.resize(CopyrightLength, ' ');
    for (std::int32_t& t : tank.Tn)
        t = std::clamp(t, MinTemperature, MaxTemperature);
    for (std::int32_t& t : tank.TPn)
        t = std::clamp(t, MinTemperature, MaxTemperature);
    for (std::uint32_t& p : tank.Pn)
        p = std::min(p, MaxDensity);
}

// Members not named here, such as the readings Hoil, Hh2o, T and P, keep the values that to
// already had.
void CopySensorParameters(const STankParams& from, STankParams& to) {
    to.Version = from.Version;
    to.Copyright = from.Copyright;
    to.Table = from.Table;
    to.HT = from.HT;
    to.Tn = from.Tn;
    to.IDT = from.IDT;
    to.HP = from.HP;
    to.Pn = from.Pn;
    to.Padd = from.Padd;
    to.TPn = from.TPn;
    to.IDP = from.IDP;
    to.Hsens = from.Hsens;
    to.Hadd = from.Hadd;
}

}  // namespace model

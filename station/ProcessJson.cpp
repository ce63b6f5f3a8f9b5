/*
 * Converts a tank's process settings to and from JSON. ParseProcessChange checks the top-level
 * keys, then reads each named part through its own reader into a fresh JsonFields whose prefix
 * adds the part's name, and hands the part's first error up to the outer reader. The readers start
 * each part from its defaults with `on` set, so a field that is left out takes its default.
 * ProcessToJson writes every field of every part, null for a target that is not set, under the
 * same key names the readers take.
 */
#include "station/ProcessJson.h"

#include <QJsonValue>

#include <limits>

using namespace model;

namespace station {

namespace {

using namespace ProcessLimits;

// An unset target is written as JSON null, which OptionalNumber reads back as a reset optional.
QJsonValue Target(const std::optional<double>& target) {
    return target ? QJsonValue(*target) : QJsonValue(QJsonValue::Null);
}

// A named part starts from its defaults, switched on.
template <class Part>
Part Named() {
    Part part;
    // Only a part that has an `on` member gets it switched on; the requires test keeps the
    // template usable for a part without one.
    if constexpr (requires { part.on; }) part.on = true;
    return part;
}

ProductFlow ReadProduct(JsonFields& f) {
    auto part = Named<ProductFlow>();
    // OnlyKnown runs first so that a misspelt key is reported before any value, and every read
    // after a failure does nothing.
    f.OnlyKnown({"on", "flowM3h", "levelRateMmMin", "targetMm"});
    f.Bool("on", part.on);
    f.Number("flowM3h", -Rate, Rate, part.flowM3h);
    f.Number("levelRateMmMin", -Rate, Rate, part.levelRateMmMin);
    // The target is a level, so it takes the same 0 to LevelMm range as a level reading; null
    // means no target.
    f.OptionalNumber("targetMm", 0.0, LevelMm, part.targetMm);
    return part;
}

WaterDrift ReadWater(JsonFields& f) {
    auto part = Named<WaterDrift>();
    f.OnlyKnown({"on", "rateMmH", "targetMm"});
    f.Bool("on", part.on);
    f.Number("rateMmH", -Rate, Rate, part.rateMmH);
    f.OptionalNumber("targetMm", 0.0, LevelMm, part.targetMm);
    return part;
}

TemperatureDrift ReadTemperature(JsonFields& f) {
    auto part = Named<TemperatureDrift>();
    f.OnlyKnown({"on", "targetC", "timeConstantS"});
    f.Bool("on", part.on);
    f.Number("targetC", MinTargetC, MaxTargetC, part.targetC);
    f.Number("timeConstantS", MinTimeConstantS, MaxTimeConstantS, part.timeConstantS);
    return part;
}

DensityDrift ReadDensity(JsonFields& f) {
    auto part = Named<DensityDrift>();
    f.OnlyKnown({"on", "rateKgM3H", "targetKgM3"});
    f.Bool("on", part.on);
    f.Number("rateKgM3H", -Rate, Rate, part.rateKgM3H);
    // Unlike the rate, the density target is bounded by the tank's density limits, MinDensity to
    // MaxDensity.
    f.OptionalNumber("targetKgM3", MinDensity, MaxDensity, part.targetKgM3);
    return part;
}

ProcessNoise ReadNoise(JsonFields& f) {
    ProcessNoise part;
    f.OnlyKnown({"levelMm", "temperatureC", "seed"});
    f.Number("levelMm", 0.0, NoiseLevelMm, part.levelMm);
    f.Number("temperatureC", 0.0, NoiseTemperatureC, part.temperatureC);
    // Whole works on an int64, so the seed goes through one; its range of 0 to 4294967295 makes
    // the cast back to uint32 exact, and an absent "seed" keeps the default.
    std::int64_t seed = part.seed;
    f.Whole("seed", 0, std::numeric_limits<std::uint32_t>::max(), seed);
    part.seed = static_cast<std::uint32_t>(seed);
    return part;
}

// Reads the part under key, if the object names it.
template <class Part, class Read>
void ReadPart(JsonFields& fields, const std::string& prefix, const char* key, Read read,
              std::optional<Part>& out) {
    QJsonObject object;
    // Object returns false both when the key is absent and when its value is not an object; in the
    // second case the outer reader already holds the error.
    if (!fields.Object(key, object)) return;
    // Example: prefix "process." with key "product" gives error fields such as
    // "process.product.flowM3h".
    JsonFields part(object, prefix + key + ".");
    Part value = read(part);
    // A part with an error is not stored in out; its error passes to the outer reader, which keeps
    // it only if no earlier fault is held.
    if (part.Error()) {
        fields.Fail(*part.Error());
        return;
    }
    out = value;
}

}  // namespace

bool ProcessChange::Empty() const {
    // A change that names no part returns a process unchanged from AppliedTo.
    return !product && !water && !temperature && !density && !noise;
}

// Each named part replaces the whole of that part, while the parts that are not named stay as the
// process holds them.
TankProcess ProcessChange::AppliedTo(TankProcess process) const {
    if (product) process.product = *product;
    if (water) process.water = *water;
    if (temperature) process.temperature = *temperature;
    if (density) process.density = *density;
    if (noise) process.noise = *noise;
    return process;
}

// change is filled, not cleared: a part already in it stays unless the object names it. Once any
// read fails, every later ReadPart does nothing.
std::optional<JsonFieldError> ParseProcessChange(const QJsonObject& object,
                                                 const std::string& prefix, ProcessChange& change) {
    JsonFields fields(object, prefix);
    fields.OnlyKnown({"product", "water", "temperature", "density", "noise"});
    ReadPart(fields, prefix, "product", ReadProduct, change.product);
    ReadPart(fields, prefix, "water", ReadWater, change.water);
    ReadPart(fields, prefix, "temperature", ReadTemperature, change.temperature);
    ReadPart(fields, prefix, "density", ReadDensity, change.density);
    ReadPart(fields, prefix, "noise", ReadNoise, change.noise);
    return fields.Error();
}

QJsonObject ProcessToJson(const TankProcess& process) {
    const ProductFlow& product = process.product;
    const WaterDrift& water = process.water;
    const TemperatureDrift& temperature = process.temperature;
    const DensityDrift& density = process.density;
    const ProcessNoise& noise = process.noise;
    // The seed is written as qint64 so that every uint32 value, up to 4294967295, goes out as the
    // whole number that Whole reads back.
    return {
        {QStringLiteral("product"),
         QJsonObject{{QStringLiteral("on"), product.on},
                     {QStringLiteral("flowM3h"), product.flowM3h},
                     {QStringLiteral("levelRateMmMin"), product.levelRateMmMin},
                     {QStringLiteral("targetMm"), Target(product.targetMm)}}},
        {QStringLiteral("water"),
         QJsonObject{{QStringLiteral("on"), water.on},
                     {QStringLiteral("rateMmH"), water.rateMmH},
                     {QStringLiteral("targetMm"), Target(water.targetMm)}}},
        {QStringLiteral("temperature"),
         QJsonObject{{QStringLiteral("on"), temperature.on},
                     {QStringLiteral("targetC"), temperature.targetC},
                     {QStringLiteral("timeConstantS"), temperature.timeConstantS}}},
        {QStringLiteral("density"),
         QJsonObject{{QStringLiteral("on"), density.on},
                     {QStringLiteral("rateKgM3H"), density.rateKgM3H},
                     {QStringLiteral("targetKgM3"), Target(density.targetKgM3)}}},
        {QStringLiteral("noise"),
         QJsonObject{{QStringLiteral("levelMm"), noise.levelMm},
                     {QStringLiteral("temperatureC"), noise.temperatureC},
                     {QStringLiteral("seed"), static_cast<qint64>(noise.seed)}}},
    };
}

}  // namespace station

/*
 * Converts a tank's process settings to and from the texts of its edit fields. FormatProcess
 * writes each value in the number locale at its shortest length and leaves absent optional targets
 * empty. ParseProcess reads the fields in a fixed order through Reader, which checks each against
 * an inclusive range and latches the first failure with its field and message. Most ranges come
 * from ProcessLimits; the product and water targets depend on the tank's Hsens in tenths of a
 * millimetre.
 */
#include "ui/ProcessInput.h"

#include <limits>

#include "station/ProcessJson.h"
#include "ui/LocaleNumbers.h"

using namespace model;
using namespace station;

namespace ui {

namespace {

namespace L = ProcessLimits;

// The water limit of NormaliseTanks: 100.0 mm, or the sensor height on a tank under 250.0 mm.
double WaterLimitMm(const STankParams& tank) {
    // For example, Hsens 1800 gives a limit of 180.0 mm, and Hsens 3000 gives 100.0 mm.
    return tank.Hsens >= 2500 ? 100.0 : tank.Hsens / 10.0;
}

// One field's check: which text to read, its name and unit for the message, the inclusive range,
// and whether empty text is allowed.
struct Rule {
    ProcessField field;
    const char* name;
    double low;
    double high;
    const char* unit;
    bool optional = false;  // empty: no target
};

class Reader {
public:
    explicit Reader(const ProcessTexts& texts) : texts_(texts) {}

    // The number in the field, within the rule; nothing for an optional field left empty.
    // After a failure every further read fails too, and the first one is reported.
    std::optional<double> Number(const Rule& rule) {
        if (failed_) return std::nullopt;
        // Surrounding whitespace is trimmed before both the empty test and the parse, so blanks
        // alone count as empty.
        const QString text = texts_[static_cast<int>(rule.field)].trimmed();
        if (rule.optional && text.isEmpty()) return std::nullopt;
        const std::optional<double> value = ParseLocaleNumber(text);
        // Both ends of the range are accepted. For example, a value equal to high passes, and one
        // just above it fails.
        if (value && *value >= rule.low && *value <= rule.high) return value;
        // The message quotes the typed text and the range in the same locale form that
        // FormatProcess uses. A space goes before the unit only when a unit is given, and optional
        // fields add a hint that empty means no target.
        Fail(rule.field, QStringLiteral("%1: «%2» — нужно число от %3 до %4%5%6.")
                                 .arg(QString::fromUtf8(rule.name), text,
                                      FormatProcessNumber(rule.low), FormatProcessNumber(rule.high),
                                      *rule.unit ? QStringLiteral(" ") : QString(),
                                      QString::fromUtf8(rule.unit)) +
                             (rule.optional ? QStringLiteral(" Пусто — без цели.") : QString()));
        return std::nullopt;
    }

    std::optional<std::uint32_t> Seed() {
        if (failed_) return std::nullopt;
        const QString text = texts_[static_cast<int>(ProcessField::NoiseSeed)].trimmed();
        bool ok = false;
        const qulonglong value = NumberLocale().toULongLong(text, &ok);
        // Anything above 4294967295 fails, so the seed always fits in 32 bits.
        if (ok && value <= std::numeric_limits<std::uint32_t>::max())
            return static_cast<std::uint32_t>(value);
        Fail(ProcessField::NoiseSeed,
             QStringLiteral("Начальное число шума: «%1» — нужно целое число от 0 до %2.")
                 .arg(text)
                 .arg(std::numeric_limits<std::uint32_t>::max()));
        return std::nullopt;
    }

    bool Failed() const { return failed_; }
    ProcessField Field() const { return field_; }
    const QString& Message() const { return message_; }

private:
    void Fail(ProcessField field, const QString& message) {
        failed_ = true;
        field_ = field;
        message_ = message;
    }

    const ProcessTexts& texts_;
    bool failed_ = false;
    // field_ has meaning only once Failed is true; the initial value is only a default.
    ProcessField field_ = ProcessField::ProductFlow;
    QString message_;
};

}  // namespace

QString FormatProcessNumber(double value) {
    // FloatingPointShortest gives the shortest digits that read back to the same double. For
    // example, 2.5 is written as "2.5" or "2,5", depending on the locale's decimal separator.
    return NumberLocale().toString(value, 'f', QLocale::FloatingPointShortest);
}

ProcessTexts FormatProcess(const TankProcess& p) {
    // An absent optional target is written as empty text, which ParseProcess reads back as absent.
    const auto optional = [](const std::optional<double>& v) {
        return v ? FormatProcessNumber(*v) : QString();
    };
    ProcessTexts t;
    const auto set = [&t](ProcessField field, const QString& text) {
        t[static_cast<int>(field)] = text;
    };
    set(ProcessField::ProductFlow, FormatProcessNumber(p.product.flowM3h));
    set(ProcessField::LevelRate, FormatProcessNumber(p.product.levelRateMmMin));
    set(ProcessField::ProductTarget, optional(p.product.targetMm));
    set(ProcessField::WaterRate, FormatProcessNumber(p.water.rateMmH));
    set(ProcessField::WaterTarget, optional(p.water.targetMm));
    set(ProcessField::TemperatureTarget, FormatProcessNumber(p.temperature.targetC));
    set(ProcessField::TimeConstant, FormatProcessNumber(p.temperature.timeConstantS));
    set(ProcessField::DensityRate, FormatProcessNumber(p.density.rateKgM3H));
    set(ProcessField::DensityTarget, optional(p.density.targetKgM3));
    set(ProcessField::NoiseLevel, FormatProcessNumber(p.noise.levelMm));
    set(ProcessField::NoiseTemperature, FormatProcessNumber(p.noise.temperatureC));
    set(ProcessField::NoiseSeed, NumberLocale().toString(static_cast<qulonglong>(p.noise.seed)));
    return t;
}

ProcessInput ParseProcess(const ProcessTexts& texts, const TankProcess& base,
                          const STankParams& tank) {
    using F = ProcessField;
    Reader r(texts);
    // Starting from base keeps every setting that has no field here.
    TankProcess p = base;
    // Hsens is in tenths of a millimetre. For example, 2500 gives a product target limit of 250.0
    // mm.
    const double levelMm = tank.Hsens / 10.0;
    // Each read leaves the setting as it was when its field fails; a failure takes nothing.
    const auto take = [](double& to, const std::optional<double>& v) {
        if (v) to = *v;
    };
    take(p.product.flowM3h,
         r.Number({F::ProductFlow, "Расход продукта", -L::Rate, L::Rate, "м3/ч"}));
    take(p.product.levelRateMmMin,
         r.Number({F::LevelRate, "Скорость уровня", -L::Rate, L::Rate, "мм/мин"}));
    // The optional targets are assigned without take, because an empty field has to clear the
    // target rather than keep the base value.
    p.product.targetMm =
        r.Number({F::ProductTarget, "Целевой уровень продукта", 0.0, levelMm, "мм", true});
    take(p.water.rateMmH,
         r.Number({F::WaterRate, "Скорость подтоварной воды", -L::Rate, L::Rate, "мм/ч"}));
    p.water.targetMm = r.Number(
        {F::WaterTarget, "Целевой уровень подтоварной воды", 0.0, WaterLimitMm(tank), "мм", true});
    take(p.temperature.targetC, r.Number({F::TemperatureTarget, "Целевая температура",
                                          L::MinTargetC, L::MaxTargetC, "°C"}));
    take(p.temperature.timeConstantS, r.Number({F::TimeConstant, "Постоянная времени",
                                                L::MinTimeConstantS, L::MaxTimeConstantS, "с"}));
    take(p.density.rateKgM3H,
         r.Number({F::DensityRate, "Скорость плотности", -L::Rate, L::Rate, "кг/м3 в час"}));
    p.density.targetKgM3 = r.Number(
        {F::DensityTarget, "Целевая плотность", L::MinDensity, L::MaxDensity, "кг/м3", true});
    take(p.noise.levelMm, r.Number({F::NoiseLevel, "Шум уровня", 0.0, L::NoiseLevelMm, "мм"}));
    take(p.noise.temperatureC,
         r.Number({F::NoiseTemperature, "Шум температуры", 0.0, L::NoiseTemperatureC, "°C"}));
    if (const auto seed = r.Seed()) p.noise.seed = *seed;
    // Any failure discards the whole result and returns the first failing field with its message.
    // On success, ProductFlow and an empty message are only placeholders.
    if (r.Failed()) return {std::nullopt, r.Field(), r.Message()};
    return {p, F::ProductFlow, QString()};
}

}  // namespace ui

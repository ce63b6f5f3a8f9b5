/*
 * Words the hostlink command table and the reply decoder's English names in Russian for the
 * monitor. Command and parameter names come from FindCommand and FindSensorParameter. Field
 * labels, units and value words come from three small constant tables searched by Lookup, which
 * returns the key itself when a word is missing, so an unknown word shows in English rather than
 * as nothing.
 */
#include "monitor/RussianNames.h"

#include <array>
#include <utility>

#include "hostlink/Commands.h"

using namespace model;
using namespace hostlink;

namespace monitor {

namespace {

using Pair = std::pair<std::string_view, std::string_view>;

// A linear search in which the first match wins; each table holds only a few pairs.
std::string_view Lookup(const auto& table, std::string_view key, std::string_view otherwise) {
    for (const auto& [from, to] : table) {
        if (from == key) return to;
    }
    return otherwise;
}

// The labels of the fields that are not a command's own reading (those take the command's name).
constexpr std::array FieldLabels{
    Pair{"level", "уровень"},
    Pair{"temperature", "температура"},
    Pair{"thermometers", "термометров"},
    Pair{"thermometer", "№"},
    Pair{"fitted", "установлен"},
    Pair{"density", "плотность"},
    Pair{"densitometers", "плотномеров"},
    Pair{"densitometer", "№"},
    Pair{"Hsens-scaled", "Hsens (код)"},
    Pair{"layer", "№"},
};

// A unit not among these four is returned by UnitRu as given.
constexpr std::array Units{
    Pair{"mm", "мм"},
    Pair{"kg/m3", "кг/м3"},
    Pair{"l", "л"},
    Pair{"kg", "кг"},
};

constexpr std::array Values{Pair{"no", "нет"}, Pair{"idle", "готов"}, Pair{"busy", "занят"}};

}  // namespace

std::string_view CommandNameRu(std::uint8_t command) {
    const CommandInfo* c = FindCommand(command);
    return c ? c->nameRu : std::string_view();
}

std::string_view FieldLabelRu(std::uint8_t command, std::string_view field) {
    // The reading that a command without a sensor or layer number reports as its own goes by the
    // command's name.
    const CommandInfo* c = FindCommand(command);
    // For example, a command without a sensor number whose reading is "level" labels that field
    // with its own name, not "уровень". Other fields, and every field of a command with a number,
    // go through FieldLabels, falling back to the field's own name, such as HT1.
    if (c && c->parameter != ParameterKind::Number && !c->reading.empty() && field == c->reading)
        return c->nameRu;
    return Lookup(FieldLabels, field, field);
}

std::string ParameterNameRu(std::uint8_t n) {
    const SensorParameterInfo* p = FindSensorParameter(n);
    if (!p) return "";
    std::string name(p->nameRu);
    // SensorNumber gives 0 for a parameter of no particular sensor, which adds nothing; 3 adds "
    // 3".
    if (const int sensor = SensorNumber(*p, n)) name += ' ' + std::to_string(sensor);
    return name;
}

std::string_view UnitRu(std::string_view unit) {
    return Lookup(Units, unit, unit);
}

std::string_view ValueRu(std::string_view value) {
    return Lookup(Values, value, value);
}

std::string_view OutcomeNameRu(DispatchOutcome outcome) {
    switch (outcome) {
        case DispatchOutcome::Answered:
            return "обработан";
        case DispatchOutcome::Busy:
            return "занят";
        case DispatchOutcome::NotARequest:
            return "не запрос";
        case DispatchOutcome::BadFcs:
            return "ошибка FCS";
        case DispatchOutcome::UnitFiltered:
            return "чужой адрес";
        case DispatchOutcome::UnknownCommand:
            return "неизвестная команда";
        case DispatchOutcome::Rejected:
            return "отклонен";
    }
    // Reached only for a value outside the enumerators.
    return "";
}

}  // namespace monitor

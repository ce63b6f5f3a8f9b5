#include "monitor/RussianNames.h"

#include <array>
#include <utility>

namespace {

using Pair = std::pair<std::string_view, std::string_view>;

std::string_view Lookup(const auto& table, std::string_view key, std::string_view otherwise) {
    for (const auto& [from, to] : table) {
        if (from == key) return to;
    }
    return otherwise;
}

constexpr std::array FieldLabels{
    Pair{"version", "версия"},
    Pair{"copyright", "копирайт"},
    Pair{"parameter", "параметр"},
    Pair{"level", "уровень"},
    Pair{"water+stand", "уровень ПТВ с подставкой"},
    Pair{"temperature", "температура"},
    Pair{"thermometers", "термометров"},
    Pair{"thermometer", "№"},
    Pair{"fitted", "установлен"},
    Pair{"density", "плотность"},
    Pair{"reduced-density", "приведенная плотность"},
    Pair{"densitometers", "плотномеров"},
    Pair{"densitometer", "№"},
    Pair{"state", "состояние"},
    Pair{"Hsens-scaled", "Hsens (код)"},
    Pair{"layer", "№"},
    Pair{"volume", "объем"},
    Pair{"mass", "масса"},
    Pair{"written", "запись параметра"},
};

constexpr std::array Units{
    Pair{"mm", "мм"},
    Pair{"kg/m3", "кг/м3"},
    Pair{"l", "л"},
    Pair{"kg", "кг"},
};

constexpr std::array Values{Pair{"no", "нет"}, Pair{"idle", "готов"}, Pair{"busy", "занят"}};

}  // namespace

std::string_view CommandNameRu(std::uint8_t command) {
    switch (command) {
        case 0x01:
            return "версия";
        case 0x02:
            return "копирайт";
        case 0x03:
            return "параметр";
        case 0x04:
            return "уровень НП";
        case 0x05:
            return "уровень ПТВ с подставкой";
        case 0x06:
            return "средняя температура";
        case 0x07:
            return "термометр";
        case 0x08:
            return "средняя плотность";
        case 0x09:
            return "приведенная плотность";
        case 0x0A:
            return "плотномер";
        case 0x0C:
            return "состояние";
        case 0x0D:
            return "конфигурация датчиков";
        case 0x0E:
            return "расслоение";
        case 0x0F:
            return "температура плотномера";
        case 0x10:
            return "объем";
        case 0x11:
            return "масса";
        case 0x83:
            return "запись параметра";
        case 0x8A:
            return "пуск измерения";
        default:
            return "";
    }
}

std::string_view FieldLabelRu(std::uint8_t command, std::string_view field) {
    // The one reading that a command reports as its own keeps the command's fuller name.
    if (field == "level" && command == 0x04) return CommandNameRu(command);
    if (field == "temperature" && command == 0x06) return CommandNameRu(command);
    if (field == "density" && command == 0x08) return CommandNameRu(command);
    return Lookup(FieldLabels, field, field);
}

std::string ParameterNameRu(std::uint8_t n) {
    if (n >= 0x01 && n <= 0x08) return "высота термометра " + std::to_string(n);
    if (n >= 0x09 && n <= 0x0B) return "высота плотномера " + std::to_string(n - 0x08);
    if (n >= 0x0D && n <= 0x0F) return "поправка плотномера " + std::to_string(n - 0x0C);
    if (n >= 0x81 && n <= 0x88) return "ID термометра " + std::to_string(n - 0x80);
    if (n >= 0x89 && n <= 0x8B) return "ID плотномера " + std::to_string(n - 0x88);
    if (n == 0x90) return "высота подставки";
    if (n == 0x91) return "высота датчика";
    return "";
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
    return "";
}

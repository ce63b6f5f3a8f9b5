#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "model/TankParams.h"

namespace hostlink {

// The HostLink commands and the sensor parameters that 0x03 reads and 0x83 writes, each named
// once. The dispatcher, the responders, the reply decoder, the monitor's texts and sondrix-host
// all take what they know of a command from the tables below.

enum class HostCommand : std::uint8_t {
    Version = 0x01,
    Copyright = 0x02,
    Parameter = 0x03,
    ProductLevel = 0x04,
    WaterLevel = 0x05,
    AverageTemperature = 0x06,
    Thermometer = 0x07,
    AverageDensity = 0x08,
    ReducedDensity = 0x09,
    Densitometer = 0x0A,
    Status = 0x0C,
    SensorConfiguration = 0x0D,
    Layer = 0x0E,
    DensitometerTemperature = 0x0F,
    Volume = 0x10,
    Mass = 0x11,
    Write = 0x83,
    Measure = 0x8A,
};

// The status words of 0x0C: the system is ready, or a measurement runs. The busy reply is the
// 0x0C reply with StatusBusy, and it answers every request while a measurement runs.
inline constexpr std::uint16_t StatusIdle = 0x0007;
inline constexpr std::uint16_t StatusBusy = 0x8403;

// What a numbered reading carries, after the sensor's number, in place of the reading of a
// sensor that is not fitted.
inline constexpr std::uint32_t ThermometerNotFitted = 0x00000090;
inline constexpr std::uint32_t DensitometerNotFitted = 0x000000B0;

// The parameter byte that follows the header of a request.
enum class ParameterKind : std::uint8_t {
    None,             // the command takes none
    SensorParameter,  // a number of SensorParameterTable
    Number,           // the number of a sensor or layer, from first to last
};

// How the data of a reply are laid out; numbers are hex pairs, high byte first. A command with
// a Number parameter starts its reply with that number; a reading in Tenths, SignedTenths or
// LongTenths is followed by one byte, the count of sensors fitted where the command names one,
// otherwise 00.
enum class ReplyLayout : std::uint8_t {
    None,                 // the command gets no reply
    Text,                 // one byte per character
    SensorParameter,      // the parameter's number, then its value as SensorParameterTable says
    Tenths,               // the whole part as a word, then the tenths digit as a byte
    SignedTenths,         // a sign byte (FF when negative), the whole part, the tenths digit
    LongTenths,           // the whole part in four bytes, then tenths that carry the value's sign
    Word,                 // one word
    Status,               // the status word
    SensorConfiguration,  // scaled sensor height, stand height, the two counts, then the heights
    Acknowledge,          // the number of the parameter written, then 00
};

struct CommandInfo {
    HostCommand code;
    std::string_view name = {};    // sondrix-host's word for it, and the reply decoder's
    std::string_view nameRu = {};  // the traffic monitor's
    ParameterKind parameter = ParameterKind::None;
    std::uint8_t first = 0;  // the numbers a Number parameter may take
    std::uint8_t last = 0;
    std::string_view number = {};  // what that number counts: "thermometer", "layer"
    ReplyLayout reply = ReplyLayout::None;
    std::string_view reading = {};  // the decoder's name of the value the reply carries
    std::string_view unit = {};     // its unit: "mm", "°C", "kg/m3", "l", "kg", or none
    std::string_view count = {};    // the sensors counted in the byte after the reading, or none
    std::uint32_t notFitted = 0;    // the not-fitted mark of a numbered reading, or 0
    bool needsTank = true;          // false: answered for the broadcast unit too
};

inline constexpr std::array CommandTable{
    CommandInfo{.code = HostCommand::Version,
                .name = "version",
                .nameRu = "версия",
                .reply = ReplyLayout::Text,
                .reading = "version"},
    CommandInfo{.code = HostCommand::Copyright,
                .name = "copyright",
                .nameRu = "копирайт",
                .reply = ReplyLayout::Text,
                .reading = "copyright"},
    CommandInfo{.code = HostCommand::Parameter,
                .name = "param",
                .nameRu = "параметр",
                .parameter = ParameterKind::SensorParameter,
                .reply = ReplyLayout::SensorParameter,
                .reading = "parameter"},
    CommandInfo{.code = HostCommand::ProductLevel,
                .name = "level",
                .nameRu = "уровень НП",
                .reply = ReplyLayout::Tenths,
                .reading = "level",
                .unit = "mm"},
    CommandInfo{.code = HostCommand::WaterLevel,
                .name = "water",
                .nameRu = "уровень ПТВ с подставкой",
                .reply = ReplyLayout::Tenths,
                .reading = "water+stand",
                .unit = "mm"},
    CommandInfo{.code = HostCommand::AverageTemperature,
                .name = "temperature",
                .nameRu = "средняя температура",
                .reply = ReplyLayout::SignedTenths,
                .reading = "temperature",
                .unit = "°C",
                .count = "thermometers"},
    CommandInfo{.code = HostCommand::Thermometer,
                .name = "thermometer",
                .nameRu = "термометр",
                .parameter = ParameterKind::Number,
                .first = 1,
                .last = model::ThermometerCount,
                .number = "thermometer",
                .reply = ReplyLayout::SignedTenths,
                .reading = "temperature",
                .unit = "°C",
                .notFitted = ThermometerNotFitted},
    CommandInfo{.code = HostCommand::AverageDensity,
                .name = "density",
                .nameRu = "средняя плотность",
                .reply = ReplyLayout::Tenths,
                .reading = "density",
                .unit = "kg/m3",
                .count = "densitometers"},
    CommandInfo{.code = HostCommand::ReducedDensity,
                .name = "reduced-density",
                .nameRu = "приведенная плотность",
                .reply = ReplyLayout::Tenths,
                .reading = "reduced-density",
                .unit = "kg/m3",
                .count = "densitometers"},
    CommandInfo{.code = HostCommand::Densitometer,
                .name = "densitometer",
                .nameRu = "плотномер",
                .parameter = ParameterKind::Number,
                .first = 1,
                .last = model::DensitometerCount,
                .number = "densitometer",
                .reply = ReplyLayout::Tenths,
                .reading = "density",
                .unit = "kg/m3",
                .notFitted = DensitometerNotFitted},
    CommandInfo{.code = HostCommand::Status,
                .name = "status",
                .nameRu = "состояние",
                .reply = ReplyLayout::Status,
                .reading = "state",
                .needsTank = false},
    CommandInfo{.code = HostCommand::SensorConfiguration,
                .name = "sensors",
                .nameRu = "конфигурация датчиков",
                .reply = ReplyLayout::SensorConfiguration},
    CommandInfo{.code = HostCommand::Layer,
                .name = "layer",
                .nameRu = "расслоение",
                .parameter = ParameterKind::Number,
                .first = 0x00,
                .last = 0xFF,
                .number = "layer",
                .reply = ReplyLayout::Word,
                .reading = "level",
                .unit = "mm"},
    CommandInfo{.code = HostCommand::DensitometerTemperature,
                .name = "densitometer-temperature",
                .nameRu = "температура плотномера",
                .parameter = ParameterKind::Number,
                .first = 0,
                .last = model::DensitometerCount - 1,
                .number = "densitometer",
                .reply = ReplyLayout::SignedTenths,
                .reading = "temperature",
                .unit = "°C"},
    CommandInfo{.code = HostCommand::Volume,
                .name = "volume",
                .nameRu = "объем",
                .reply = ReplyLayout::LongTenths,
                .reading = "volume",
                .unit = "l"},
    CommandInfo{.code = HostCommand::Mass,
                .name = "mass",
                .nameRu = "масса",
                .reply = ReplyLayout::LongTenths,
                .reading = "mass",
                .unit = "kg"},
    CommandInfo{.code = HostCommand::Write,
                .name = "write",
                .nameRu = "запись параметра",
                .parameter = ParameterKind::SensorParameter,
                .reply = ReplyLayout::Acknowledge,
                .reading = "written"},
    CommandInfo{.code = HostCommand::Measure,
                .name = "start",
                .nameRu = "пуск измерения",
                .needsTank = false},
};

// The sensor parameters, each a range of numbers with one number per sensor, or one number.
enum class SensorParameterKind : std::uint8_t {
    ThermometerHeight,
    DensitometerHeight,
    DensityCorrection,
    ThermometerId,
    DensitometerId,
    StandHeight,
    SensorHeight,  // read as the gauges report it, ScaledSensorHeight; never written
};

// A sensor parameter's value in the 0x03 reply and the 0x83 request.
enum class ParameterValue : std::uint8_t {
    Word,          // a word in the unit
    Tenths,        // a word in tenths of the unit
    SignedTenths,  // a two's-complement word in tenths of the unit
    Id,            // a sensor ID, eight bytes, byte 0 first
};

struct SensorParameterInfo {
    std::uint8_t first;
    std::uint8_t last;
    SensorParameterKind kind;
    std::string_view name;  // the decoder's, numbered from 1 where the range has several: HT3
    std::string_view nameRu;  // the monitor's, numbered likewise: "высота термометра 3"
    ParameterValue value;
    std::string_view unit;
    bool writable;  // 0x83 stores it; otherwise a well-formed write is acknowledged, nothing more
};

inline constexpr std::array SensorParameterTable{
    SensorParameterInfo{0x01, 0x08, SensorParameterKind::ThermometerHeight, "HT",
                        "высота термометра", ParameterValue::Word, "mm", true},
    SensorParameterInfo{0x09, 0x0B, SensorParameterKind::DensitometerHeight, "HP",
                        "высота плотномера", ParameterValue::Word, "mm", true},
    SensorParameterInfo{0x0D, 0x0F, SensorParameterKind::DensityCorrection, "Padd",
                        "поправка плотномера", ParameterValue::SignedTenths, "kg/m3", true},
    SensorParameterInfo{0x81, 0x88, SensorParameterKind::ThermometerId, "IDT", "ID термометра",
                        ParameterValue::Id, "", true},
    SensorParameterInfo{0x89, 0x8B, SensorParameterKind::DensitometerId, "IDP", "ID плотномера",
                        ParameterValue::Id, "", true},
    SensorParameterInfo{0x90, 0x90, SensorParameterKind::StandHeight, "Hadd", "высота подставки",
                        ParameterValue::Tenths, "mm", true},
    SensorParameterInfo{0x91, 0x91, SensorParameterKind::SensorHeight, "Hsens-scaled",
                        "высота датчика", ParameterValue::Word, "", false},
};

// Where each code's row stands in CommandTable, plus one; 0 for a code not in it. Commands are
// looked up on every request, so by the code itself rather than by a search.
inline constexpr std::array<std::uint8_t, 256> CommandRows = [] {
    std::array<std::uint8_t, 256> rows{};
    for (std::size_t i = 0; i < CommandTable.size(); ++i)
        rows[static_cast<std::uint8_t>(CommandTable[i].code)] = static_cast<std::uint8_t>(i + 1);
    return rows;
}();

// The command with that code, or nullptr for a code not in the table.
constexpr const CommandInfo* FindCommand(std::uint8_t code) {
    const std::uint8_t row = CommandRows[code];
    return row == 0 ? nullptr : &CommandTable[row - 1];
}

constexpr const CommandInfo& CommandOf(HostCommand code) {
    return *FindCommand(static_cast<std::uint8_t>(code));
}

// The command's name ("status", "level", ...), or "" for a code not in the table.
constexpr std::string_view CommandName(std::uint8_t code) {
    const CommandInfo* command = FindCommand(code);
    return command ? command->name : std::string_view();
}

// The sensor parameter with that number, or nullptr for a number that selects none.
constexpr const SensorParameterInfo* FindSensorParameter(unsigned number) {
    for (const SensorParameterInfo& p : SensorParameterTable) {
        if (number >= p.first && number <= p.last) return &p;
    }
    return nullptr;
}

constexpr const SensorParameterInfo& SensorParameterOf(SensorParameterKind kind) {
    for (const SensorParameterInfo& p : SensorParameterTable) {
        if (p.kind == kind) return p;
    }
    return SensorParameterTable.front();  // not reached: every kind has its row
}

// The sensor that a number of the parameter's range selects, counted from 1; 0 for a parameter
// of one number.
constexpr int SensorNumber(const SensorParameterInfo& p, unsigned number) {
    return p.first == p.last ? 0 : static_cast<int>(number) - p.first + 1;
}

// Whether the command takes that parameter byte; any byte, for a command that takes none.
constexpr bool AcceptsParameter(const CommandInfo& command, std::uint8_t parameter) {
    switch (command.parameter) {
        case ParameterKind::None:
            return true;
        case ParameterKind::SensorParameter:
            return FindSensorParameter(parameter) != nullptr;
        case ParameterKind::Number:
            return parameter >= command.first && parameter <= command.last;
    }
    return false;
}

// Each code and each name once; a range of parameter numbers no longer than the tank record's
// slots for those sensors.
static_assert([] {
    for (std::size_t i = 0; i < CommandTable.size(); ++i) {
        for (std::size_t j = 0; j < i; ++j) {
            if (CommandTable[i].code == CommandTable[j].code) return false;
            if (CommandTable[i].name == CommandTable[j].name) return false;
        }
    }
    return true;
}());
static_assert([] {
    const auto sensors = [](SensorParameterKind kind) {
        const SensorParameterInfo& p = SensorParameterOf(kind);
        return p.last - p.first + 1;
    };
    return sensors(SensorParameterKind::ThermometerHeight) == model::ThermometerCount &&
           sensors(SensorParameterKind::ThermometerId) == model::ThermometerCount &&
           sensors(SensorParameterKind::DensitometerHeight) == model::DensitometerCount &&
           sensors(SensorParameterKind::DensityCorrection) == model::DensitometerCount &&
           sensors(SensorParameterKind::DensitometerId) == model::DensitometerCount;
}());

}  // namespace hostlink

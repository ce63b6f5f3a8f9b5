#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "hostlink/Dispatcher.h"

namespace monitor {

// The Russian words of the traffic monitor, laid over the reply decoder's English names so that
// both speak of the same fields.

// "уровень НП" for 0x04 and so on, or "" for a code not in the table.
std::string_view CommandNameRu(std::uint8_t command);

// The label of a decoded field of the command's reply: "уровень НП", "термометров", "№" for the
// number of a sensor or layer; names of the sensor parameters (HT1, Hadd, IDP2) stay as they are.
std::string_view FieldLabelRu(std::uint8_t command, std::string_view field);

// The sensor parameter that a parameter number of 0x03 and 0x83 selects: "высота термометра 3",
// "ID плотномера 1", "высота подставки", ...; "" for a number that selects none.
std::string ParameterNameRu(std::uint8_t number);

// "мм", "°C", "кг/м3", "л", "кг"; an unknown unit stays as it is.
std::string_view UnitRu(std::string_view unit);

// The few decoded values that are words: "нет", "готов", "занят"; others stay as they are.
std::string_view ValueRu(std::string_view value);

// What the dispatcher made of a received text: "обработан", "занят", "ошибка FCS", ...
std::string_view OutcomeNameRu(hostlink::DispatchOutcome outcome);

}  // namespace monitor

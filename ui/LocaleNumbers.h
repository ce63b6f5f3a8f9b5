#pragma once

#include <QLocale>
#include <QString>

#include <cstdint>
#include <optional>

#include "model/Measurement.h"

namespace ui {

// Numbers as the operator sees and types them: the system locale's digits, decimal separator and
// minus sign, without group separators (those appear only in the grouped result texts).
QLocale NumberLocale();

// A value held in tenths, shown with exactly one decimal ("0.0"), computed without rounding
// errors.
QString FormatTenths(std::int64_t tenths);

// A value held in tenths, shown rounded half away from zero to a whole number ("0.").
QString FormatTenthsWhole(std::int64_t tenths);

QString FormatInteger(std::int64_t value);

// A typed number with the locale's decimal separator; nothing when it does not convert or is
// not finite.
std::optional<double> ParseLocaleNumber(const QString& text);

// A typed whole number that fits 32 signed bits; nothing otherwise.
std::optional<std::int32_t> ParseLocaleInteger(const QString& text);

// The separators that the grouped result texts and the calibration tables use, as UTF-8.
model::NumberFormat SystemNumberFormat();

}  // namespace ui

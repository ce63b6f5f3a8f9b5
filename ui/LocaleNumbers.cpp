/*
 * Formats and parses numbers in the system locale with group separators off both ways, so output
 * has no thousands marks and input containing them is refused. Tenths are split into whole and
 * fraction by integer arithmetic, and the sign is added separately so that even the lowest int64
 * is handled.
 */
#include "ui/LocaleNumbers.h"

#include <cmath>
#include <cstdlib>

using namespace model;

namespace ui {

QLocale NumberLocale() {
    QLocale locale = QLocale::system();
    locale.setNumberOptions(QLocale::OmitGroupSeparator | QLocale::RejectGroupSeparator);
    return locale;
}

namespace {

QString Signed(bool negative, const QString& digits) {
    return negative ? NumberLocale().negativeSign() + digits : digits;
}

}  // namespace

QString FormatTenths(std::int64_t tenths) {
    const QLocale locale = NumberLocale();
    const bool negative = tenths < 0;
    // Negating in unsigned arithmetic is defined for the lowest int64, where -tenths would
    // overflow; for example, -25 gives 25.
    const std::uint64_t magnitude =
        negative ? 0 - static_cast<std::uint64_t>(tenths) : static_cast<std::uint64_t>(tenths);
    // For example, 25 gives "2", the locale's decimal point and "5"; with tenths = -25 the sign is
    // then added in front.
    const QString digits = locale.toString(static_cast<qulonglong>(magnitude / 10)) +
                           locale.decimalPoint() +
                           locale.toString(static_cast<qulonglong>(magnitude % 10));
    return Signed(negative, digits);
}

QString FormatTenthsWhole(std::int64_t tenths) {
    const bool negative = tenths < 0;
    const std::uint64_t magnitude =
        negative ? 0 - static_cast<std::uint64_t>(tenths) : static_cast<std::uint64_t>(tenths);
    // Rounds the magnitude half up, so halves go away from zero: 25 gives 3, -25 gives -3, and 4
    // gives 0.
    const std::uint64_t whole = (magnitude + 5) / 10;
    // A value that rounds to zero gets no sign: -4 tenths shows as 0, not -0.
    if (whole == 0) return NumberLocale().toString(0);
    return Signed(negative, NumberLocale().toString(static_cast<qulonglong>(whole)));
}

QString FormatInteger(std::int64_t value) {
    return NumberLocale().toString(static_cast<qlonglong>(value));
}

std::optional<double> ParseLocaleNumber(const QString& text) {
    bool ok = false;
    const double value = NumberLocale().toDouble(text.trimmed(), &ok);
    // NaN and infinities count as unreadable, so callers only ever get finite values.
    if (!ok || !std::isfinite(value)) return std::nullopt;
    return value;
}

std::optional<std::int32_t> ParseLocaleInteger(const QString& text) {
    bool ok = false;
    // Leading and trailing spaces are trimmed first; text containing a fraction or a group
    // separator is refused.
    const int value = NumberLocale().toInt(text.trimmed(), &ok);
    if (!ok) return std::nullopt;
    return static_cast<std::int32_t>(value);
}

NumberFormat SystemNumberFormat() {
    const QLocale locale = QLocale::system();
    // Unlike NumberLocale, this reports the system's real group separator, even though the
    // formatters here never write one.
    return NumberFormat{locale.decimalPoint().toStdString(), locale.groupSeparator().toStdString()};
}

}  // namespace ui

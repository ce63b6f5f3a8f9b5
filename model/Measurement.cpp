#include "model/Measurement.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "model/CalTables.h"

namespace model {

namespace {

// Significant digits a double shows reliably. Rounding the shown decimal from them, rather
// than from the exact binary value, makes 0.15 show as 0.2 and 2.25 as 2.3, as a reader of
// the number expects.
constexpr int ShownDigits = 15;

// The whole part's digits and the tenths digit of |v|, rounded half away from zero.
struct Rounded {
    std::string whole;
    char tenths = '0';
};

Rounded RoundToTenths(double magnitude) {
    char buf[64];
    const auto res = std::to_chars(buf, buf + sizeof buf, magnitude, std::chars_format::scientific,
                                   ShownDigits - 1);
    const std::string_view text(buf, static_cast<std::size_t>(res.ptr - buf));
    const std::size_t e = text.find('e');
    std::string digits;
    for (char c : text.substr(0, e)) {
        if (c != '.') digits += c;
    }
    const int exponent = std::atoi(std::string(text.substr(e + 1)).c_str());

    // digits[k] stands for 10^(exponent - k). Lay them out with the decimal point fixed after
    // the ones: at least one whole digit, and the tenths and hundredths.
    const int wholeCount = std::max(exponent + 1, 1);
    const auto digitAt = [&](int power) -> int {
        const int k = exponent - power;
        return k >= 0 && k < static_cast<int>(digits.size()) ? digits[k] - '0' : 0;
    };
    std::vector<int> fixed;  // whole digits, then the tenths
    for (int p = wholeCount - 1; p >= -1; --p)
        fixed.push_back(digitAt(p));
    if (digitAt(-2) >= 5) {
        std::size_t k = fixed.size();
        while (k > 0 && fixed[k - 1] == 9)
            fixed[--k] = 0;
        if (k == 0) {
            fixed.insert(fixed.begin(), 1);
        } else {
            ++fixed[k - 1];
        }
    }
    Rounded r;
    r.tenths = static_cast<char>('0' + fixed.back());
    fixed.pop_back();
    std::size_t first = 0;
    while (first + 1 < fixed.size() && fixed[first] == 0)
        ++first;
    for (std::size_t k = first; k < fixed.size(); ++k)
        r.whole += static_cast<char>('0' + fixed[k]);
    return r;
}

}  // namespace

std::string FormatGrouped(double v, const NumberFormat& format) {
    if (std::isnan(v)) return "NAN";
    if (std::isinf(v)) return v < 0 ? "-INF" : "INF";
    const Rounded r = RoundToTenths(std::fabs(v));
    std::string out;
    // A value that rounds to 0.0 shows no minus: "-0.0" would claim a sign the shown digits
    // cannot carry.
    if (v < 0 && (r.whole != "0" || r.tenths != '0')) out += '-';
    for (std::size_t k = 0; k < r.whole.size(); ++k) {
        if (k > 0 && (r.whole.size() - k) % 3 == 0) out += format.group;
        out += r.whole[k];
    }
    out += format.decimal;
    out += r.tenths;
    return out;
}

void FinishMeasurement(SystemState& state, const NumberFormat& format,
                       MeasurementDisplay& display) {
    for (int i = 0; i < TankCount; ++i) {
        STankParams& m = state.Measured[i];
        // The table lines and Vmax belong to the snapshot alone; everything else is taken over.
        std::vector<std::string> calTable;
        calTable.swap(m.CalTable);
        m = state.Tanks[i];
        m.CalTable.swap(calTable);

        const double product = LookupVolume(state, i, m.Hoil * 0.1, format.decimal);
        const double water = LookupVolume(state, i, m.Hh2o * 0.1, format.decimal);
        m.Voil = static_cast<float>(product - water);
        m.Moil = static_cast<float>(m.P * 0.1 * static_cast<double>(m.Voil) * 0.001);
        m.Preduced = static_cast<float>(m.P);
        // Kept for the record: the volume a full tank reads as, with this measurement's Hsens.
        m.Vmax = static_cast<float>(TopHeightVolume(state, i, format.decimal));
    }

    const int t = display.CurrentTank();
    if (t >= 0 && t < TankCount) {
        const STankParams& live = state.Tanks[t];
        const STankParams& m = state.Measured[t];
        const std::uint32_t waterWithStand = live.Hh2o + live.Hadd;  // wraps, as on the wire
        display.ShowResults({FormatGrouped(waterWithStand * 0.1, format),
                             FormatGrouped(m.Preduced * 0.1, format), FormatGrouped(m.Voil, format),
                             FormatGrouped(m.Moil, format)});
    }
    display.ShowMeasurementRunning(false);
}

}  // namespace model

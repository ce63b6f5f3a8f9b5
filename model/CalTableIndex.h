#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace model {

// V (litres at a row's centimetre mark) and dV (litres per mm above it) of a table row's value:
// the first number in m3, then the second in m3 per mm, read with decimalSeparator. A first
// number that does not convert makes both 0; a second one that does not convert makes only dV 0.
struct CalRow {
    double v = 0.0;
    double dv = 0.0;
};
CalRow ParseCalRow(std::string_view value, std::string_view decimalSeparator);

// A calibration table's lines read once, for many lookups of the same table: the processes look
// a tank's table up several times a step, and reading the text each time would cost more than
// everything else they do. Every lookup reads as the text does (LookupVolume, LookupLevel,
// TopHeight, TopHeightVolume); only the sensor height, which changes with each measurement, is
// passed in.
class CalTableIndex {
public:
    CalTableIndex() = default;
    CalTableIndex(const std::vector<std::string>& lines, std::string_view decimalSeparator);

    // The top height in whole mm: the H entry when it is an integer, otherwise Hsens (0.1 mm).
    std::int64_t TopHeight(std::uint32_t hsens) const;
    // As LookupVolume, TopHeightVolume and LookupLevel, with the top height given.
    double Volume(double levelMm, std::int64_t top) const;
    double TopVolume(std::int64_t top) const;
    double Level(double litres, std::int64_t top) const;

private:
    struct Row {
        std::int64_t n = 0;  // the centimetre
        CalRow values;
        double reach = 0.0;  // the most that this row or one below it holds within its centimetre
    };
    const Row* Find(std::int64_t n) const;

    std::vector<Row> rows_;  // by centimetre; of two lines for one, the first
    std::optional<std::int64_t> height_;
};

}  // namespace model

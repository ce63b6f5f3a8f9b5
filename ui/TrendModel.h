#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "model/TankParams.h"

namespace ui {

// The four quantities the trend plot draws, in the operator's units (mm, mm, degC, kg/m3).
enum class TrendQuantity : int { Level, Water, Temperature, Density };
inline constexpr int TrendQuantityCount = 4;

using TrendValues = std::array<double, TrendQuantityCount>;

struct TrendPoint {
    std::int64_t timeMs = 0;
    double value = 0.0;

    bool operator==(const TrendPoint&) const = default;
};

// A host's read of one tank: which of the four quantities its reply carried.
struct HostRead {
    int tank = 0;
    unsigned quantities = 0;  // bit i: TrendQuantity i
};

// The trend plot's data, for all 16 tanks at once so that picking another tank shows its recent
// past at once: the operator's values (Tanks) as lines, the snapshots a measurement's end takes
// (Measured, what the host is answered from) as points, and the host's reads as marks. Samples
// older than the window are dropped; a line keeps the one sample before the window's start, so
// that it still begins at the left edge.
class TrendModel {
public:
    static constexpr std::int64_t DefaultWindowMs = 10 * 60 * 1000;

    explicit TrendModel(std::int64_t windowMs = DefaultWindowMs);

    std::int64_t WindowMs() const { return windowMs_; }

    // The operator's values of a tank at timeMs. A value that stands still costs no memory: a
    // run of equal samples keeps only its first and its last.
    void AddValues(int tank, std::int64_t timeMs, const TrendValues& values);
    // A measured snapshot. shown = false records what the host is answered from without drawing
    // a point (the snapshot already there when the plot opened).
    void AddMeasured(int tank, std::int64_t timeMs, const TrendValues& values, bool shown = true);
    // A read of the host at timeMs. Its mark stands at the value the host was given: the newest
    // measured snapshot taken at or before it. A read before any snapshot is not marked.
    void AddHostRead(std::int64_t timeMs, const HostRead& read);

    // Drops everything that lies wholly before nowMs - window.
    void DropBefore(std::int64_t nowMs);
    void Clear();

    // The series of one tank and quantity, oldest first. Line starts no earlier than the
    // window's start (its first point moved there), and ends at the newest sample.
    std::vector<TrendPoint> Line(int tank, TrendQuantity quantity) const;
    std::vector<TrendPoint> Points(int tank, TrendQuantity quantity) const;
    std::vector<TrendPoint> Marks(int tank, TrendQuantity quantity) const;

    // Samples kept of a tank (line samples, snapshots, marks), for the tests of dropping.
    std::size_t SampleCount(int tank) const;

    // What a request text reads: the tank of its unit (0x00..0x0F) and the quantities of its
    // command. Level: 0x04, and the volume and mass that follow from it (0x10, 0x11). Bottom
    // water: 0x05. Temperature: 0x06, 0x07, 0x0F. Density: 0x08, 0x09, 0x0A. Nothing for other
    // commands (texts, parameters, status, writes), for the broadcast unit and for a text that is
    // no request.
    static std::optional<HostRead> ReadOf(std::string_view request);
    static unsigned QuantitiesOf(std::uint8_t command);

private:
    struct Snapshot {
        std::int64_t timeMs = 0;
        TrendValues values{};
        bool shown = true;
    };
    struct Mark {
        std::int64_t timeMs = 0;
        unsigned quantities = 0;
        TrendValues values{};
    };
    struct TankTrend {
        std::vector<Snapshot> line;
        std::vector<Snapshot> measured;
        std::vector<Mark> marks;
    };
    static bool IsTank(int tank) { return tank >= 0 && tank < model::TankCount; }

    std::int64_t windowMs_;
    std::int64_t start_ = 0;  // the window's start after the last DropBefore
    std::array<TankTrend, model::TankCount> tanks_;
};

}  // namespace ui

/*
 * Checks LookupLevel, the inverse of LookupVolume: given litres, it finds the level in mm from the
 * calibration lines placed straight into Measured. A volume at or below 0, or NaN, gives 0. A
 * volume below the lowest row gives that row's mark, and one inside a row gives the mark plus the
 * remainder over the litres per mm. A volume beyond every row gives the top height. The round-trip
 * tests feed LookupVolume's result back and expect the starting level.
 */
#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <cstdio>
#include <limits>
#include <string>

#include "model/CalTables.h"
#include "model/Settings.h"
#include "model/TextLines.h"

using namespace model;

namespace {

// Row 150 holds 12.345 m3 and 0.0082 m3 per mm, as in the volume lookups' example.
const std::string Row150 = "150=12.345 0.0082\n";
constexpr double V150 = 12345.0;
constexpr double DV150 = 8.2;

struct LevelCase {
    const char* what;
    std::string table;  // the table's text
    double litres;
    double level;  // mm
    std::uint32_t hsens = 30000;
    const char* separator = ".";
};

void PrintTo(const LevelCase& c, std::ostream* os) {
    *os << c.what;
}

class Level : public ::testing::TestWithParam<LevelCase> {};

TEST_P(Level, FromVolume) {
    const auto& c = GetParam();
    SystemState state;
    state.Measured[3].CalTable = SplitTextLines(c.table);
    state.Measured[3].Hsens = c.hsens;
    // Inside the centimetre: (12345 + 3.5 × 8.2 − 12345) / 8.2 = 3.5 mm past the mark of 1500, so
    // 1503.5.
    EXPECT_NEAR(LookupLevel(state, 3, c.litres, c.separator), c.level, 1e-9);
}

// A volume in a gap between rows gives the mark of the next row up. Such a gap comes from a row of
// dV 0, rows that do not join, or a missing row. In the missing-row case, row 152 starts at 3000
// litres at 1520 mm, so 3500 litres gives 1520 + 500 / 100 = 1525. Row 0 at 10 litres per mm turns
// 150 litres into 15 mm. Rows at or above the top are ignored, and Hsens 15034 caps the level at
// the whole 1503 mm.
INSTANTIATE_TEST_SUITE_P(
    Tables, Level,
    ::testing::Values(
        LevelCase{"on the centimetre", Row150, V150, 1500},
        LevelCase{"inside the centimetre", Row150, V150 + 3.5 * DV150, 1503.5},
        LevelCase{"comma locale", "150=12,345 0,0082\n", V150 + 3.5 * DV150, 1503.5, 30000, ","},
        LevelCase{"nothing", Row150, 0, 0}, LevelCase{"less than nothing", Row150, -5, 0},
        LevelCase{"not a number", Row150, std::numeric_limits<double>::quiet_NaN(), 0},
        LevelCase{"below the lowest row: its mark", Row150, 100, 1500},
        LevelCase{"end of the last row", Row150, V150 + 10 * DV150, 1510},
        LevelCase{"beyond every row: the top", Row150, V150 + 11 * DV150, 3000},
        LevelCase{"beyond the top from H", "H=1505\n" + Row150, 1e9, 1505},
        LevelCase{"top cuts the row", "H=1505\n" + Row150, V150 + 6 * DV150, 1505},
        LevelCase{"top from Hsens, whole mm", Row150, 1e9, 1503, 15034},
        LevelCase{"rows at the top are not read", "H=1510\n" + Row150 + "151=20 1\n", 19000, 1510},
        LevelCase{"a row of dV 0 is passed at once", "150=1 0\n151=2 0.1\n", 1500, 1510},
        LevelCase{"rows that do not join: the upper mark", "150=1 0.01\n151=5 0.1\n", 3000, 1510},
        LevelCase{"a missing row is passed", "150=1 0.1\n152=3 0.1\n", 3500, 1525},
        LevelCase{"rows out of order", "151=2 0.1\n150=1 0.1\n", 2500, 1515},
        LevelCase{"duplicate rows, first counts", "150=1 0.1\n150=5 1\n", 1500, 1505},
        LevelCase{"names that are no row", "0150=0 1\n150 =0 1\n+150=0 1\n150=1 0.1\n", 1000, 1500},
        LevelCase{"row 0", "0=0 0.01\n1=0.1 0.01\n", 150, 15},
        LevelCase{"no rows at all", "H=3000\n", 5, 3000},
        LevelCase{"before the first measurement: no top", Row150, V150, 0, 0}),
    [](const auto& info) {
        std::string name;
        for (char c : std::string(info.param.what))
            name += std::isalnum(c) ? c : '_';
        return name;
    });

// A table of a real tank's shape: 10 litres per mm up to 1 m, 20 above, written the way such
// files are (each row's volume where the row below ends).
std::vector<std::string> TwoWidthTable() {
    // Starts with H=3000 and adds 300 rows of 10 mm each.
    std::vector<std::string> lines{"H=3000"};
    double v = 0.0;
    for (int n = 0; n < 300; ++n) {
        // dv is in m3 per mm: 0.01 is 10 litres per mm below row 100, and 0.02 is 20 from there
        // up.
        const double dv = n < 100 ? 0.01 : 0.02;
        char row[64];
        std::snprintf(row, sizeof row, "%d=%.3f %.2f", n, v, dv);
        lines.emplace_back(row);
        // Each row adds 10 mm times dv m3, so the next row starts where this one ends. The last
        // row ends at 100 × 0.1 + 200 × 0.2 = 50 m3, which is the 50000 litres checked below.
        v += 10 * dv;
    }
    return lines;
}

TEST(LevelRoundTrip, EveryLevelComesBackFromItsVolume) {
    SystemState state;
    state.Measured[0].CalTable = TwoWidthTable();
    state.Measured[0].Hsens = 30000;
    // Levels on row marks, inside rows, at the width change at 1000 mm and at the top must all
    // come back within 1e-9 mm.
    for (double mm : {0.0, 0.1, 5.0, 999.9, 1000.0, 1000.05, 1503.5, 2999.9, 3000.0}) {
        const double litres = LookupVolume(state, 0, mm, ".");
        EXPECT_NEAR(LookupLevel(state, 0, litres, "."), mm, 1e-9) << mm;
    }
    EXPECT_DOUBLE_EQ(LookupVolume(state, 0, 3000, "."), 50000);
}

TEST(LevelRoundTrip, TankOutsideTheSystemReadsAsNothing) {
    SystemState state;
    for (auto& m : state.Measured) {
        m.CalTable = {Row150};
        m.Hsens = 30000;
    }
    // Indexes outside the tank range give 0 even though every tank holds a usable row.
    EXPECT_EQ(LookupLevel(state, -1, V150, "."), 0.0);
    EXPECT_EQ(LookupLevel(state, TankCount, V150, "."), 0.0);
}

}  // namespace

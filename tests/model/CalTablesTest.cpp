/*
 * Checks the calibration tables. LoadCalTables reads each tank's Table file into the CalTable
 * lines of Measured, and LookupVolume turns a level in mm into litres from those lines. A row
 * named n holds the volume at n cm in m3 and its growth per mm in m3, so it covers the ten mm from
 * 10·n. The top height comes from H, or else from Measured's Hsens, which is in tenths of a mm.
 * Each Lookup case also runs CalTableIndex over the same lines and expects the same answers.
 */
#include <gtest/gtest.h>

#include <cctype>
#include <string>

#include "Utf16.h"
#include "model/CalTableIndex.h"
#include "model/CalTables.h"
#include "model/Settings.h"
#include "support/TempFolder.h"

using namespace model;

namespace {

using namespace std::string_literals;

// The example table: row 150 holds 12.345 m3 and 0.0082 m3 per mm.
const std::string Row150 = "150=12.345 0.0082\n";
// 12.345 m3 is 12345 litres, and 0.0082 m3 per mm is 8.2 litres per mm.
constexpr double V150 = 12345.0;
constexpr double DV150 = 8.2;

struct LookupCase {
    const char* what;
    std::string file;  // the table file's bytes
    // Sensor height in tenths of a mm; 30000 puts the top at 3000 mm unless the file gives H.
    std::uint32_t hsens = 30000;
    const char* separator = ".";
    double level;  // mm
    double litres;
};

void PrintTo(const LookupCase& c, std::ostream* os) {
    *os << c.what;
}

class Lookup : public ::testing::TestWithParam<LookupCase> {
protected:
    TempFolder folder;
    SystemState state;
};

TEST_P(Lookup, Volume) {
    const auto& c = GetParam();
    const std::string file = folder.Write("table.txt", c.file);
    // Every tank gets the same file, because the load must succeed for all tanks for the assert to
    // pass.
    for (auto& t : state.Tanks)
        t.Table = file;
    ASSERT_EQ(LoadCalTables(state), std::nullopt);
    // Hsens is set on Measured after the load, since the top height is read from there.
    state.Measured[4].Hsens = c.hsens;
    // In the worked example, 1503.5 mm falls in row 150, giving 12345 + 3.5 × 8.2 = 12373.7
    // litres. A level whose row is missing reads 0. A level above the top reads the volume at the
    // top. A row whose first number does not parse is no row at all. A second number that does not
    // parse, including a signed one, counts as 0 per mm.
    EXPECT_NEAR(LookupVolume(state, 4, c.level, c.separator), c.litres, 1e-6);
    // The processes' index of the same lines reads them the same way.
    const CalTableIndex index(state.Measured[4].CalTable, c.separator);
    // H is matched in either case with its value trimmed, and the first H counts. A blank before
    // '=', a fraction or a word in its value makes the top fall back to Hsens, cut to whole mm:
    // 12345 gives 1234 and 15030 gives 1503.
    EXPECT_EQ(index.TopHeight(c.hsens), TopHeight(state, 4));
    // Byte-order marks for UTF-8 and both UTF-16 orders, and CR-only line ends, are read the same
    // way as plain lines.
    EXPECT_NEAR(index.Volume(c.level, TopHeight(state, 4)), c.litres, 1e-6);
    // A top lying exactly on the mark of a missing row reads where the row below ends: 100000 + 10
    // × 500 = 105000. A top inside a missing row, or a table with no rows, reads 0.
    EXPECT_EQ(index.TopVolume(TopHeight(state, 4)), TopHeightVolume(state, 4, c.separator));
}

INSTANTIATE_TEST_SUITE_P(
    Tables, Lookup,
    ::testing::Values(
        LookupCase{"on the centimetre", Row150, 30000, ".", 1500.0, V150},
        LookupCase{"inside the centimetre", Row150, 30000, ".", 1509.9, V150 + 9.9 * DV150},
        LookupCase{"worked example", "H=3000\n" + Row150, 30000, ".", 1503.5, 12373.7},
        LookupCase{"missing row between two", "150=1 0.1\n152=3 0.1\n", 30000, ".", 1515, 0},
        LookupCase{"row below the level", Row150, 30000, ".", 1499.9, 0},
        LookupCase{"single number", "150=12.345\n", 30000, ".", 1507, V150},
        LookupCase{"semicolon keeps V", "150=12.345;0.0082\n", 30000, ".", 1507, V150},
        LookupCase{"tab between numbers", "150=\t12.345\t0.0082 \n", 30000, ".", 1505,
                   V150 + 5 * DV150},
        LookupCase{"comma locale", "150=12,345 0,0082\n", 30000, ",", 1503.5, 12373.7},
        LookupCase{"point written, comma locale", Row150, 30000, ",", 1503.5, 0},
        LookupCase{"comma written, point locale", "150=12,345 0,0082\n", 30000, ".", 1503.5, 0},
        LookupCase{"second number only in the other form", "150=12.345 0,0082\n", 30000, ".",
                   1503.5, V150},
        LookupCase{"thousands separator", "150=1,012.345 0.0082\n", 30000, ".", 1500, 0},
        LookupCase{"signed first number", "150=-12.345 0.0082\n", 30000, ".", 1500, 0},
        LookupCase{"signed second number", "150=12.345 -0.0082\n", 30000, ".", 1505, V150},
        LookupCase{"blank after the row name", "150 =12.345 0.0082\n", 30000, ".", 1500, 0},
        LookupCase{"leading zero in the row name", "0150=12.345 0.0082\n", 30000, ".", 1500, 0},
        LookupCase{"duplicate rows, first counts", Row150 + "150=99 1\n", 30000, ".", 1502,
                   V150 + 2 * DV150},
        LookupCase{"empty file", "", 30000, ".", 1500, 0},
        LookupCase{"lower-case h", "h=1505\n" + Row150, 30000, ".", 1600, V150 + 5 * DV150},
        LookupCase{"blank after the name H", "H =1505 \n" + Row150, 30000, ".", 1600, 0},
        LookupCase{"H value stripped", "H= 1505\t\n" + Row150, 30000, ".", 1600, V150 + 5 * DV150},
        LookupCase{"H with a fraction falls back to Hsens", "H=1505.5\n" + Row150, 15030, ".", 1600,
                   V150 + 3 * DV150},
        LookupCase{"H word falls back to Hsens", "H=top\n" + Row150, 30000, ".", 1600, 0},
        LookupCase{"first H counts", "H=1505\nH=3000\n" + Row150, 30000, ".", 1600,
                   V150 + 5 * DV150},
        LookupCase{"top from Hsens, just below", "123=1 0.1\n", 12345, ".", 1233.9,
                   1000 + 3.9 * 100},
        LookupCase{"top from Hsens, at it", "123=1 0.1\n", 12345, ".", 1234.0, 1000 + 4 * 100},
        LookupCase{"top from Hsens, above it", "123=1 0.1\n", 12345, ".", 5000, 1400},
        LookupCase{"full tank, top row present", "H=3005\n300=106 1\n", 30000, ".", 3005, 111000},
        LookupCase{"full tank, top on a missing row's mark", "H=3000\n299=100 0.5\n", 30000, ".",
                   3000, 105000},
        LookupCase{"full tank, above the top", "H=3000\n299=100 0.5\n", 30000, ".", 9999.9, 105000},
        LookupCase{"full tank, top inside a missing row", "H=3005\n299=100 0.5\n", 30000, ".", 3005,
                   0},
        LookupCase{"full tank, no rows at all", "H=3000\n", 30000, ".", 3000, 0},
        LookupCase{"utf-8 mark", "\xEF\xBB\xBFH=1505\n" + Row150, 30000, ".", 1600,
                   V150 + 5 * DV150},
        LookupCase{"utf-16 le mark", Utf16("H=1505\r\n" + Row150, false), 30000, ".", 1600,
                   V150 + 5 * DV150},
        LookupCase{"utf-16 be mark", Utf16("H=1505\r\n150=12.345 0.0082", true), 30000, ".", 1503.5,
                   12373.7},
        LookupCase{"cr-only line ends", "H=1505\r150=12.345 0.0082\r", 30000, ".", 1600,
                   V150 + 5 * DV150}),
    [](const auto& info) {
        // Turns each description into a valid test name by replacing every character that is not a
        // letter or digit with '_'.
        std::string name;
        for (char c : std::string(info.param.what))
            name += std::isalnum(c) ? c : '_';
        return name;
    });

class Tables : public ::testing::Test {
protected:
    TempFolder folder;
    SystemState state;
};

TEST_F(Tables, MissingFileReadsAsNoRows) {
    // Tank 0 points at a file that does not exist, while every other tank loads a good one.
    state.Tanks[0].Table = (folder.Path() / "missing.txt").string();
    state.Measured[0].Hsens = 30000;
    const std::string ok = folder.Write("ok.txt", Row150);
    for (int i = 1; i < TankCount; ++i)
        state.Tanks[i].Table = ok;
    // The result is the index of the failing tank, here 0, and its lines stay empty so lookups
    // give 0.
    EXPECT_EQ(LoadCalTables(state), 0);
    EXPECT_TRUE(state.Measured[0].CalTable.empty());
    EXPECT_EQ(LookupVolume(state, 0, 1500, "."), 0.0);
}

TEST_F(Tables, FirstFailureOfThePassStaysVisible) {
    const std::string ok = folder.Write("ok.txt", Row150);
    for (auto& t : state.Tanks)
        t.Table = ok;
    // nullopt means every tank loaded.
    EXPECT_EQ(LoadCalTables(state), std::nullopt);
    state.Tanks[2].Table = "";
    state.Tanks[5].Table = (folder.Path() / "gone.txt").string();
    // With tank 2 (empty path) and tank 5 (missing file) both failing, the lower index is
    // reported, and each repair reveals the next failure.
    EXPECT_EQ(LoadCalTables(state), 2);
    state.Tanks[2].Table = ok;
    EXPECT_EQ(LoadCalTables(state), 5);
    state.Tanks[5].Table = ok;
    state.Tanks[15].Table = "";
    EXPECT_EQ(LoadCalTables(state), 15);
}

TEST_F(Tables, ALoadResetsTheDerivedValuesOnlyOnSuccess) {
    for (auto& m : state.Measured)
        m.Vmax = m.Voil = m.Moil = 7.0f;
    state.Measured[1].CalTable = {"150=1 0"};
    state.Tanks[0].Table = folder.Write("ok.txt", Row150);
    LoadCalTables(state);
    // Lines are kept without their line end: the stored row is the first 17 characters of Row150,
    // without its '\n'.
    EXPECT_EQ(state.Measured[0].CalTable, std::vector<std::string>{Row150.substr(0, 17)});
    // A successful load zeroes Vmax, Voil and Moil for that tank.
    EXPECT_EQ(state.Measured[0].Vmax, 0.0f);
    EXPECT_EQ(state.Measured[0].Voil, 0.0f);
    EXPECT_EQ(state.Measured[0].Moil, 0.0f);
    // Tank 1 has no file: its old lines go, its derived values stay.
    EXPECT_TRUE(state.Measured[1].CalTable.empty());
    EXPECT_EQ(state.Measured[1].Vmax, 7.0f);
    EXPECT_EQ(state.Measured[1].Voil, 7.0f);
    EXPECT_EQ(state.Measured[1].Moil, 7.0f);
}

TEST_F(Tables, ContentIsTakenAtLoadOnly) {
    state.Measured[0].Hsens = 30000;
    state.Tanks[0].Table = folder.Write("t.txt", Row150);
    LoadCalTables(state);
    // Rewriting the file changes nothing until the next load; after it, "150=1 0" gives 1000
    // litres.
    folder.Write("t.txt", "150=1 0\n");
    EXPECT_DOUBLE_EQ(LookupVolume(state, 0, 1500, "."), V150);
    LoadCalTables(state);
    EXPECT_DOUBLE_EQ(LookupVolume(state, 0, 1500, "."), 1000);
}

TEST_F(Tables, TopHeightFollowsTheMeasuredSensorHeight) {
    state.Tanks[0].Table = folder.Write("t.txt", Row150);
    LoadCalTables(state);
    // Before the first measurement Hsens of Measured is 0, so every level is at the top.
    EXPECT_EQ(TopHeight(state, 0), 0);
    EXPECT_EQ(LookupVolume(state, 0, 1505, "."), 0.0);
    state.Measured[0].Hsens = 15050;
    // Hsens 15050 puts the top at 1505 mm, so 1600 mm is held at the top: 12345 + 5 × 8.2 litres.
    EXPECT_EQ(TopHeight(state, 0), 1505);
    EXPECT_DOUBLE_EQ(TopHeightVolume(state, 0, "."), V150 + 5 * DV150);
    EXPECT_DOUBLE_EQ(LookupVolume(state, 0, 1600, "."), V150 + 5 * DV150);
}

TEST_F(Tables, TankOutsideTheSystemReadsAsNothing) {
    // Indexes below 0 or from TankCount up give 0.
    EXPECT_EQ(LookupVolume(state, -1, 1500, "."), 0.0);
    EXPECT_EQ(LookupVolume(state, TankCount, 1500, "."), 0.0);
    EXPECT_EQ(TopHeightVolume(state, TankCount, "."), 0.0);
    EXPECT_EQ(TopHeight(state, -1), 0);
}

}  // namespace

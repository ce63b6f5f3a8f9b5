/*
 * Checks the end of a measurement. FinishMeasurement copies Tanks into Measured but keeps the
 * calibration lines already loaded there. It derives Vmax, Voil, Moil and Preduced anew, shows the
 * display's current tank as grouped text, and switches the running state off. FormatGrouped writes
 * a value with one decimal, the format's decimal separator and a group separator every three
 * digits. The Finish fixture loads tables from files, runs FinishMeasurement and inspects Measured
 * and what FakeDisplay recorded.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <string>

#include "model/CalTables.h"
#include "model/Measurement.h"
#include "model/Settings.h"
#include "support/TempFolder.h"

using namespace model;

namespace {

const NumberFormat PointComma{".", ","};
// The group separator here is U+00A0, two bytes in UTF-8, showing that a group separator may be
// longer than one byte.
const NumberFormat CommaNoBreakSpace{",", "\u00A0"};

struct FormatCase {
    double value;
    NumberFormat format;
    const char* text;
};

void PrintTo(const FormatCase& c, std::ostream* os) {
    *os << c.text;
}

class Format : public ::testing::TestWithParam<FormatCase> {};

TEST_P(Format, Text) {
    const auto& c = GetParam();
    // Values round to one decimal with halves going up: 2.25, which a double holds exactly, gives
    // 2.3. Rounding can add a group, so 999.95 gives 1,000.0. -0.04 and -0.0 show as 0.0 without a
    // minus, and an empty group separator writes no groups. NaN and negative infinity come out as
    // NAN and -INF.
    EXPECT_EQ(FormatGrouped(c.value, c.format), c.text) << c.value;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Format,
    ::testing::Values(FormatCase{0.0, PointComma, "0.0"}, FormatCase{0.04, PointComma, "0.0"},
                      FormatCase{0.05, PointComma, "0.1"}, FormatCase{0.15, PointComma, "0.2"},
                      FormatCase{2.25, PointComma, "2.3"}, FormatCase{100.0, PointComma, "100.0"},
                      FormatCase{999.94, PointComma, "999.9"},
                      FormatCase{999.95, PointComma, "1,000.0"},
                      FormatCase{1234567.89, PointComma, "1,234,567.9"},
                      FormatCase{static_cast<float>(10517.6455), PointComma, "10,517.6"},
                      FormatCase{static_cast<float>(12373.7), PointComma, "12,373.7"},
                      FormatCase{4294967295.0, PointComma, "4,294,967,295.0"},
                      FormatCase{1e20, PointComma, "100,000,000,000,000,000,000.0"},
                      // Negative values keep their minus unless they show as zero.
                      FormatCase{-1234.56, PointComma, "-1,234.6"},
                      FormatCase{-0.05, PointComma, "-0.1"}, FormatCase{-0.04, PointComma, "0.0"},
                      FormatCase{-0.0, PointComma, "0.0"},
                      FormatCase{12345.6, CommaNoBreakSpace, "12\u00A0345,6"},
                      FormatCase{-999999.96, CommaNoBreakSpace, "-1\u00A0000\u00A0000,0"},
                      FormatCase{12345.6, NumberFormat{".", ""}, "12345.6"},
                      FormatCase{std::numeric_limits<double>::quiet_NaN(), PointComma, "NAN"},
                      FormatCase{-std::numeric_limits<double>::infinity(), PointComma, "-INF"}));

// The display of the main window, as a test sees it.
class FakeDisplay : public MeasurementDisplay {
public:
    int CurrentTank() const override { return current; }
    void ShowResults(const MeasurementResults& r) override { results = r; }
    void ShowMeasurementRunning(bool r) override { running = r; }

    int current = 0;
    std::optional<MeasurementResults> results;
    // Starts true so that a test can see FinishMeasurement switch it off.
    bool running = true;
};

class Finish : public ::testing::Test {
protected:
    // The example table: H=3000, row 150 holds 12.345 m3 and 0.0082 m3 per mm.
    void LoadExampleTable(int tank, const char* separator = ".") {
        const std::string s(separator);
        // The separator is spliced into both numbers of row 150 and into row 50's rate, so the
        // same table serves either locale.
        state.Tanks[tank].Table =
            folder.Write("t" + std::to_string(tank) + ".txt",
                         "H=3000\n150=12" + s + "345 0" + s + "0082\n50=5 0" + s + "1\n");
        LoadCalTables(state);
    }

    void Finish_(const NumberFormat& format = PointComma) {
        FinishMeasurement(state, format, display);
    }

    TempFolder folder;
    SystemState state;
    FakeDisplay display;
};

// Hoil 15035 is 1503.5 mm, giving 12345 + 3.5 × 8.2 = 12373.7 litres, while the water at 0 mm has
// no row and reads 0. P 8500 is a density of 850.0, so the mass is 850 × 12.3737 = 10517.6.
TEST_F(Finish, WorkedExample) {
    LoadExampleTable(0);
    state.Tanks[0].Hsens = 30000;
    state.Tanks[0].Hoil = 15035;
    state.Tanks[0].P = 8500;
    Finish_();
    const STankParams& m = state.Measured[0];
    EXPECT_EQ(m.Voil, static_cast<float>(12373.7));
    EXPECT_NEAR(m.Moil, 10517.6, 0.05);
    // The mass comes from the stored 32-bit volume, not from the double difference.
    EXPECT_EQ(m.Moil, static_cast<float>(8500 * 0.1 * static_cast<double>(m.Voil) * 0.001));
    // Preduced is P itself as a float, with no correction applied.
    EXPECT_EQ(m.Preduced, 8500.0f);
    ASSERT_TRUE(display.results);
    EXPECT_EQ(display.results->volume, "12,373.7");
    EXPECT_EQ(display.results->mass, "10,517.6");
    EXPECT_EQ(display.results->reducedDensity, "850.0");
    EXPECT_EQ(display.results->waterWithStand, "0.0");
    EXPECT_FALSE(display.running);
}

TEST_F(Finish, CommaLocaleWithNoBreakSpaceGroups) {
    // The table is written with commas, so the volume comes out right only if the lookup reads it
    // with the format's decimal separator.
    LoadExampleTable(0, ",");
    state.Tanks[0].Hsens = 30000;
    state.Tanks[0].Hoil = 15035;
    state.Tanks[0].P = 8500;
    Finish_(CommaNoBreakSpace);
    ASSERT_TRUE(display.results);
    EXPECT_EQ(display.results->volume, "12\u00A0373,7");
    EXPECT_EQ(display.results->mass, "10\u00A0517,6");
    EXPECT_EQ(display.results->reducedDensity, "850,0");
}

TEST_F(Finish, NoTableGivesNoVolumeAndPlainDensity) {
    state.Tanks[0].Hsens = 30000;
    state.Tanks[0].Hoil = 15035;
    state.Tanks[0].P = 8500;
    state.Tanks[0].T = -400;
    // No tank has a Table path, so the load reports a failure and volume and mass are 0, yet the
    // density is still shown.
    EXPECT_NE(LoadCalTables(state), std::nullopt);
    Finish_();
    EXPECT_EQ(state.Measured[0].Voil, 0.0f);
    EXPECT_EQ(state.Measured[0].Moil, 0.0f);
    ASSERT_TRUE(display.results);
    EXPECT_EQ(display.results->volume, "0.0");
    EXPECT_EQ(display.results->mass, "0.0");
    EXPECT_EQ(display.results->reducedDensity, "850.0");
}

TEST_F(Finish, DensityIsNotCorrectedForTemperature) {
    state.Tanks[0].P = 7000;
    state.Tanks[0].T = 500;
    Finish_();
    // T of 500 leaves the density at P / 10 = 700.0.
    EXPECT_EQ(display.results->reducedDensity, "700.0");
}

TEST_F(Finish, WaterLevelIncludesTheStand) {
    state.Tanks[0].Hh2o = 500;
    state.Tanks[0].Hadd = 1500;
    Finish_();
    // (Hh2o 500 + Hadd 1500) / 10 = 200.0.
    EXPECT_EQ(display.results->waterWithStand, "200.0");
    // The sum wraps in 32 bits, as the replies send it.
    state.Tanks[0].Hh2o = 0xFFFFFFFFu;
    state.Tanks[0].Hadd = 11;
    // 0xFFFFFFFF + 11 wraps to 10, which shows as 1.0.
    Finish_();
    EXPECT_EQ(display.results->waterWithStand, "1.0");
}

TEST_F(Finish, FullTankKeepsAPositiveVolume) {
    // The top height 3000 mm falls on the mark of row 300, which is missing: the volume there
    // is where row 299 ends.
    state.Tanks[1].Table = folder.Write("full.txt", "H=3000\n10=1 0.1\n299=100 0.5\n");
    LoadCalTables(state);
    state.Tanks[1].Hsens = 30000;
    state.Tanks[1].Hoil = 30000;
    state.Tanks[1].Hh2o = 1000;
    state.Tanks[1].P = 8000;
    display.current = 1;
    // Hoil 30000 is 3000 mm, the top, where the volume is 105000. The water at 100 mm reads row
    // 10, 1 m3, so Voil is 105000 − 1000 = 104000 and the mass is 800 × 104 = 83200.
    Finish_();
    const STankParams& m = state.Measured[1];
    EXPECT_EQ(m.Vmax, 105000.0f);
    EXPECT_EQ(m.Voil, 104000.0f);
    EXPECT_EQ(m.Moil, 83200.0f);
    EXPECT_EQ(display.results->volume, "104,000.0");
    EXPECT_EQ(display.results->mass, "83,200.0");
}

TEST_F(Finish, VolumesThatFallShowAMinus) {
    state.Tanks[0].Table = folder.Write("falling.txt", "5=10 0\n10=5 0\n");
    LoadCalTables(state);
    state.Tanks[0].Hsens = 30000;
    state.Tanks[0].Hh2o = 500;
    state.Tanks[0].Hoil = 1000;
    state.Tanks[0].P = 8000;
    // The water at 50 mm reads row 5 (10000 litres) and the oil at 100 mm reads row 10 (5000
    // litres). So Voil is 5000 − 10000 = −5000 and the mass 800 × −5 = −4000.
    Finish_();
    EXPECT_EQ(display.results->volume, "-5,000.0");
    EXPECT_EQ(display.results->mass, "-4,000.0");
}

TEST_F(Finish, VmaxFollowsTheSensorHeightOfEachMeasurement) {
    state.Tanks[0].Table = folder.Write("t.txt", "150=12.345 0.0082\n");
    LoadCalTables(state);
    state.Tanks[0].Hsens = 15050;
    state.Tanks[0].Hoil = 15050;
    // Hsens 15050 puts the top at 1505 mm. With Hoil at the top and the water at 0 mm reading
    // nothing, Voil equals Vmax.
    Finish_();
    EXPECT_EQ(state.Measured[0].Vmax, static_cast<float>(12345 + 5 * 8.2));
    EXPECT_EQ(state.Measured[0].Voil, state.Measured[0].Vmax);
    state.Tanks[0].Hsens = 15030;
    state.Tanks[0].Hoil = 15030;
    // The new Hsens moves the top to 1503 mm, and Vmax is recomputed from it rather than kept.
    Finish_();
    EXPECT_EQ(state.Measured[0].Vmax, static_cast<float>(12345 + 3 * 8.2));
    EXPECT_EQ(state.Measured[0].Voil, state.Measured[0].Vmax);
}

TEST_F(Finish, CopiesEverythingButTheTableLines) {
    LoadExampleTable(3);
    const auto lines = state.Measured[3].CalTable;
    STankParams& t = state.Tanks[3];
    // A CalTable set on Tanks must not replace the lines loaded into Measured.
    t.CalTable = {"not the table"};
    t.Version = "V1.23     ";
    t.Copyright = "(c)";
    t.IDT[7] = {0x28, 1, 2, 3, 4, 5, 6, 7};
    t.IDP[2] = {0x10, 9, 9, 9, 9, 9, 9, 9};
    t.HT[7] = 7000;
    t.HP[2] = 3000;
    t.Hsens = 30000;
    t.Hadd = 1500;
    t.NumDP = 3;
    t.Padd[2] = 65535;
    t.NumDT = 8;
    t.Hoil = 20000;
    t.Hh2o = 400;
    t.Hlay1 = 1000;
    t.T = -253;
    t.Tn[7] = -401;
    t.P = 7500;
    t.Pn[2] = 8100;
    t.TPn[2] = 120;
    t.Preduced = t.Vmax = t.Voil = t.Moil = 123.0f;
    Finish_();
    STankParams expected = t;
    expected.CalTable = lines;
    // Derived anew: 2000 mm has no row, 40 mm neither.
    expected.Preduced = 7500.0f;
    expected.Voil = 0.0f;
    expected.Moil = 0.0f;
    // Vmax is 0 as well, since the table has no row at or just below the top of 3000 mm.
    expected.Vmax = 0.0f;
    const STankParams& m = state.Measured[3];
    EXPECT_EQ(m.CalTable, lines);
    EXPECT_EQ(m.Preduced, 7500.0f);
    // Apart from the lines and the derived fields, Measured must equal Tanks field for field.
    EXPECT_EQ(m, expected);
}

TEST_F(Finish, ShowsTheCurrentTankOnly) {
    for (int i = 0; i < TankCount; ++i)
        state.Tanks[i].P = 7000 + 100 * (i % 10);
    display.current = 2;
    Finish_();
    EXPECT_EQ(display.results->reducedDensity, "720.0");
    // Preduced is derived for every tank, not only the shown one.
    for (int i = 0; i < TankCount; ++i)
        EXPECT_EQ(state.Measured[i].Preduced, static_cast<float>(state.Tanks[i].P)) << i;
}

TEST_F(Finish, NoTankSelectedStillEndsTheMeasurement) {
    state.Tanks[0].P = 7000;
    // With no current tank nothing is shown, but the running state still ends and Measured is
    // still filled.
    display.current = -1;
    Finish_();
    EXPECT_FALSE(display.results);
    EXPECT_FALSE(display.running);
    EXPECT_EQ(state.Measured[0].Preduced, 7000.0f);
}

}  // namespace

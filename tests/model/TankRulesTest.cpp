/*
 * Checks the tank rules on plain values: the start values of a fresh system, which sensor ids
 * count, and the limits NormaliseTanks applies to levels, temperature, density and the version
 * text. The limit cases share one parameterised test that sets tank 4 among default tanks and
 * compares five fields after normalising.
 */
#include <gtest/gtest.h>

#include "model/Settings.h"
#include "model/TankRules.h"

using namespace model;

namespace {

TEST(StartValues, MatchAFreshSystem) {
    SystemState s;
    for (const auto& t : s.Tanks) {
        EXPECT_EQ(t.Version, "0000000000");
        EXPECT_EQ(t.Copyright, std::string(24, '0'));
        EXPECT_TRUE(t.Table.empty());
        EXPECT_EQ(t.NumDT, 0);
        EXPECT_EQ(t.P, 0u);
    }
    for (const auto& t : s.Measured) {
        EXPECT_TRUE(t.Version.empty());
        EXPECT_EQ(t.Hsens, 0u);
    }
    EXPECT_EQ(s.ComSettings.ComPort, 1);
    EXPECT_EQ(s.ComSettings.ComBaudRate, 9600);
    EXPECT_EQ(s.ComSettings.ComBits, 8);
    EXPECT_EQ(s.MeasurementSettings.ConvertTime, 3000);
    EXPECT_EQ(s.MeasurementSettings.AutoCycle, 6000);
    // Normalising lifts the fresh density of 0 to the 700.0 lower limit, 7000 tenths, as the
    // ColdAndLight case also shows.
    NormaliseTanks(s.Tanks);
    EXPECT_EQ(s.Tanks[15].P, 7000u);
}

// Only the first byte is looked at: 0x00 and 0xFF are rejected, and any other value is valid even
// when the rest is all zero.
TEST(SensorIds, FirstByteDecides) {
    EXPECT_FALSE(IsValidSensorId({0x00, 1, 2, 3, 4, 5, 6, 7}));
    EXPECT_FALSE(IsValidSensorId({0xFF, 1, 2, 3, 4, 5, 6, 7}));
    EXPECT_TRUE(IsValidSensorId({0x01, 0, 0, 0, 0, 0, 0, 0}));
    EXPECT_TRUE(IsValidSensorId({0x28, 0xFF, 0, 0, 0, 0, 0, 0}));
}

// A valid id counts wherever it stands, gaps included, while the 0xFF in IDT's first slot does
// not; that leaves three in IDT and one in IDP.
TEST(SensorIds, CountWhereverTheyStand) {
    STankParams t = DefaultTank();
    t.IDT[1][0] = 0x28;
    t.IDT[4][0] = 0x28;
    t.IDT[7][0] = 0x10;
    t.IDT[0][0] = 0xFF;
    t.IDP[2][0] = 0x28;
    RecountSensors(t);
    EXPECT_EQ(t.NumDT, 3);
    EXPECT_EQ(t.NumDP, 1);
}

struct NormaliseCase {
    const char* name;
    std::uint32_t hsens, hoil, hh2o, hlay1;
    std::int32_t t;
    std::uint32_t p;
    std::uint32_t wantHoil, wantHh2o, wantHlay1;
    std::int32_t wantT;
    std::uint32_t wantP;
    friend void PrintTo(const NormaliseCase& c, std::ostream* os) { *os << c.name; }
};

class Normalise : public ::testing::TestWithParam<NormaliseCase> {};

TEST_P(Normalise, AppliesLimitsInOrder) {
    const NormaliseCase& c = GetParam();
    TankArray tanks;
    tanks.fill(DefaultTank());
    STankParams& t = tanks[4];
    t.Hsens = c.hsens;
    t.Hoil = c.hoil;
    t.Hh2o = c.hh2o;
    t.Hlay1 = c.hlay1;
    t.T = c.t;
    t.P = c.p;
    NormaliseTanks(tanks);
    EXPECT_EQ(t.Hoil, c.wantHoil);
    EXPECT_EQ(t.Hh2o, c.wantHh2o);
    EXPECT_EQ(t.Hlay1, c.wantHlay1);
    EXPECT_EQ(t.T, c.wantT);
    EXPECT_EQ(t.P, c.wantP);
}

// Values are tenths. A level of -5 stored unsigned is 4294967291 and is taken down to the sensor
// height. With a 300.0 mm sensor, water is held to 100.0 mm, while at 249.9 mm and below only the
// sensor height caps it. Oil is raised to the water and the layer is kept between them.
// Temperature runs from -40.0 to 50.0 degC and density from 700.0 to 900.0.
INSTANTIATE_TEST_SUITE_P(
    Cases, Normalise,
    ::testing::Values(
        // A negative level typed or loaded is a huge unsigned value: it falls to the sensor height.
        NormaliseCase{"NegativeLevel", 30000, 4294967291u, 0, 0, 0, 8000, 30000, 0, 0, 0, 8000},
        NormaliseCase{"ZeroSensorHeight", 0, 500, 300, 200, 0, 8000, 0, 0, 0, 0, 8000},
        NormaliseCase{"WaterLimitAbove2500", 3000, 2500, 2000, 2000, 0, 8000, 2500, 1000, 2000, 0,
                      8000},
        NormaliseCase{"WaterLimitBelow2500", 2400, 2400, 2000, 2000, 0, 8000, 2400, 2000, 2000, 0,
                      8000},
        NormaliseCase{"WaterAboveSensor", 2400, 2400, 2450, 0, 0, 8000, 2400, 2400, 2400, 0, 8000},
        NormaliseCase{"Boundary2499", 2499, 2499, 2499, 2499, 0, 8000, 2499, 2499, 2499, 0, 8000},
        NormaliseCase{"OilBelowWater", 10000, 300, 500, 400, 0, 8000, 500, 500, 500, 0, 8000},
        NormaliseCase{"LayerBelowWater", 10000, 900, 200, 0, 0, 8000, 900, 200, 200, 0, 8000},
        NormaliseCase{"LayerAboveOil", 10000, 900, 200, 5000, 0, 8000, 900, 200, 900, 0, 8000},
        NormaliseCase{"ColdAndLight", 10000, 0, 0, 0, -401, 0, 0, 0, 0, -400, 7000},
        NormaliseCase{"HotAndHeavy", 10000, 0, 0, 0, 501, 9001, 0, 0, 0, 500, 9000}),
    [](const auto& info) { return std::string(info.param.name); });

// Short versions are padded with spaces, long ones are cut, and the default ten zeros stay as they
// are.
TEST(NormaliseVersion, CutOrPadToTenCharacters) {
    TankArray tanks;
    tanks.fill(DefaultTank());
    tanks[0].Version = "12345";
    tanks[1].Version = "ABCDEFGHIJKL";
    NormaliseTanks(tanks);
    EXPECT_EQ(tanks[0].Version, "12345     ");
    EXPECT_EQ(tanks[1].Version, "ABCDEFGHIJ");
    EXPECT_EQ(tanks[2].Version, "0000000000");
}

}  // namespace

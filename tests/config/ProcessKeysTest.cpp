/*
 * Checks how the per-tank process settings travel through SaveConfig and LoadConfig as [PROCESS n]
 * sections. A save writes only tanks whose settings differ from the defaults, keeps sections it
 * does not own and never writes the running flags, so every loaded process comes back stopped. A
 * parameterised suite loads one key's text into section 2 and compares the whole TankProcess. A
 * last test checks FormatIniNumber and ParseIniNumber directly.
 */
#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <limits>
#include <optional>
#include <ostream>
#include <string>

#include "config/Config.h"
#include "config/IniValues.h"
#include "support/TempFolder.h"

using namespace model;
using namespace config;

namespace {

// Settings of every kind, running, with numbers that only an exact text brings back.
TankProcess RunningProcess() {
    TankProcess p;
    // The first member of each group is its running flag. For product, the remaining values land
    // in FlowM3h, LevelRateMmMin and ProductTargetMm, as the expected file text shows.
    p.product = {true, -60.0, 0.1, 950.5};
    p.water = {true, 1.0 / 3.0, std::nullopt};
    p.temperature = {true, -12.25, 1e-7};
    p.density = {true, 0.03, 800.0};
    // The seed sits at the top of the 32-bit unsigned range, which NoiseSeed still accepts.
    p.noise = {2.5, 0.125, 4294967295u};
    return p;
}

class ProcessKeys : public ::testing::Test {
protected:
    TempFolder folder;
    std::string path = folder.File("Sondrix.ini");

    SystemState Load() {
        SystemState state;
        LoadConfig(path, state);
        return state;
    }
};

TEST_F(ProcessKeys, SettingsComeBackExactlyAndStopped) {
    SystemState state;
    state.Processes[0] = RunningProcess();
    state.Processes[15] = RunningProcess().Stopped();
    state.Processes[15].noise.seed = 0;
    ASSERT_TRUE(SaveConfig(path, state).Ok());

    const SystemState loaded = Load();
    for (int i = 0; i < TankCount; ++i) {
        // Each loaded process must equal the saved one with Stopped() applied, and none may be
        // running, since no running flag is stored.
        EXPECT_EQ(loaded.Processes[i], state.Processes[i].Stopped()) << i;
        EXPECT_FALSE(loaded.Processes[i].AnyOn()) << i;
    }
    const std::string text = TempFolder::ReadFile(path);
    // Numbers are written with the shortest text that reads back exactly (1/3 needs sixteen
    // digits), and an absent target is written as an empty value.
    EXPECT_NE(text.find("[PROCESS 1]\r\nFlowM3h=-60\r\nLevelRateMmMin=0.1\r\n"
                        "ProductTargetMm=950.5\r\nWaterRateMmH=0.3333333333333333\r\n"
                        "WaterTargetMm=\r\n"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("[PROCESS 16]"), std::string::npos);
    // Only the tanks whose settings differ from the defaults get a section.
    EXPECT_EQ(text.find("[PROCESS 2]"), std::string::npos);
    EXPECT_EQ(text.find("On="), std::string::npos);

    // A save of what was loaded changes nothing.
    ASSERT_TRUE(SaveConfig(path, loaded).Ok());
    EXPECT_EQ(TempFolder::ReadFile(path), text);
}

TEST_F(ProcessKeys, AFileOfSomeoneWhoNeverSetAProcessStaysAsItWas) {
    // Defaults leave no PROCESS section behind, the foreign [OTHER] section survives, and a second
    // load-and-save round gives the same bytes.
    TempFolder::WriteFile(path, "[COM CONFIG]\r\nComPort=3\r\n; a note\r\n[OTHER]\r\nKey=1\r\n");
    SystemState state = Load();
    ASSERT_TRUE(SaveConfig(path, state).Ok());
    const std::string saved = TempFolder::ReadFile(path);
    EXPECT_EQ(saved.find("PROCESS"), std::string::npos);
    EXPECT_NE(saved.find("[OTHER]\r\nKey=1\r\n"), std::string::npos);
    ASSERT_TRUE(SaveConfig(path, Load()).Ok());
    EXPECT_EQ(TempFolder::ReadFile(path), saved);
    // Settings that were set and then stopped are still settings: they are kept.
    state.Processes[4].product.levelRateMmMin = 5.0;
    ASSERT_TRUE(SaveConfig(path, state).Ok());
    EXPECT_EQ(Load().Processes[4].product.levelRateMmMin, 5.0);
}

TEST_F(ProcessKeys, SettingsPutBackToTheDefaultsAreWrittenSo) {
    // The section already exists in the file, so resetting tank 3 to defaults must rewrite its
    // keys; the reload shows that neither the 60 nor the seed 9 comes back.
    TempFolder::WriteFile(path, "[PROCESS 3]\r\nFlowM3h=60\r\nNoiseSeed=9\r\n");
    SystemState state = Load();
    EXPECT_EQ(state.Processes[2].product.flowM3h, 60.0);
    state.Processes[2] = TankProcess{};
    ASSERT_TRUE(SaveConfig(path, state).Ok());
    EXPECT_EQ(Load().Processes[2], TankProcess{});
}

TEST_F(ProcessKeys, SectionsForNoTankAreKept) {
    // Section numbers outside 1 to 16 reach no tank when loading, and their lines are written back
    // unchanged.
    TempFolder::WriteFile(path, "[PROCESS 17]\r\nFlowM3h=60\r\n[PROCESS 0]\r\nFlowM3h=60\r\n");
    const SystemState state = Load();
    for (const TankProcess& p : state.Processes)
        EXPECT_EQ(p, TankProcess{});
    ASSERT_TRUE(SaveConfig(path, state).Ok());
    const std::string saved = TempFolder::ReadFile(path);
    EXPECT_NE(saved.find("[PROCESS 17]\r\nFlowM3h=60\r\n"), std::string::npos);
    EXPECT_NE(saved.find("[PROCESS 0]\r\nFlowM3h=60\r\n"), std::string::npos);
}

// One key's text and what it gives; every other setting keeps its default.
struct KeyCase {
    const char* name;
    std::string lines;
    TankProcess expected;
};

void PrintTo(const KeyCase& c, std::ostream* out) {
    *out << c.name;
}

// Builds a default TankProcess with one change applied; a lambda without captures converts to this
// function pointer.
TankProcess With(void (*change)(TankProcess&)) {
    TankProcess p;
    change(p);
    return p;
}

class ProcessKeyLoad : public ::testing::TestWithParam<KeyCase> {};

TEST_P(ProcessKeyLoad, GivesTheValueOrTheDefault) {
    TempFolder folder;
    const std::string path = folder.File("Sondrix.ini");
    // Section names match regardless of case, so [process 2] fills Processes[1].
    TempFolder::WriteFile(path, "[process 2]\r\n" + GetParam().lines);
    SystemState state;
    state.Processes[1] = RunningProcess();  // whatever was there before the load goes
    LoadConfig(path, state);
    EXPECT_EQ(state.Processes[1], GetParam().expected);
}

// Keys present in the text replace defaults, and any value that fails to parse leaves its setting
// at the default. Numbers may have surrounding blanks, an exponent or no leading digit, but not a
// comma, a plus sign, trailing text, inf, nan, hex or an overflowing exponent. An empty or
// malformed target means none, and the seed must fit in 32 unsigned bits.
INSTANTIATE_TEST_SUITE_P(
    Cases, ProcessKeyLoad,
    ::testing::Values(KeyCase{"nothing", "", TankProcess{}},
                      KeyCase{"every key",
                              "FlowM3h=60\r\nLevelRateMmMin=-1.5\r\nProductTargetMm=100\r\n"
                              "WaterRateMmH=2\r\nWaterTargetMm=0\r\nTemperatureTargetC=-5\r\n"
                              "TemperatureTimeConstantS=30\r\nDensityRateKgM3H=-0.5\r\n"
                              "DensityTargetKgM3=750\r\nNoiseLevelMm=1\r\nNoiseTemperatureC=0.2\r\n"
                              "NoiseSeed=77\r\n",
                              [] {
                                  TankProcess p;
                                  // Loaded settings are never running, so each group's flag is
                                  // false even when every key is given.
                                  p.product = {false, 60, -1.5, 100.0};
                                  p.water = {false, 2, 0.0};
                                  p.temperature = {false, -5, 30};
                                  p.density = {false, -0.5, 750.0};
                                  p.noise = {1, 0.2, 77};
                                  return p;
                              }()},
                      KeyCase{"blanks around the value", "FlowM3h=  12.5 \r\n",
                              With([](TankProcess& p) { p.product.flowM3h = 12.5; })},
                      KeyCase{"exponent", "FlowM3h=1e-07\r\n",
                              With([](TankProcess& p) { p.product.flowM3h = 1e-7; })},
                      KeyCase{"no leading digit", "FlowM3h=-.5\r\n",
                              With([](TankProcess& p) { p.product.flowM3h = -0.5; })},
                      KeyCase{"empty target is none", "ProductTargetMm=\r\n", TankProcess{}},
                      KeyCase{"comma", "FlowM3h=1,5\r\n", TankProcess{}},
                      KeyCase{"plus sign", "FlowM3h=+5\r\n", TankProcess{}},
                      KeyCase{"trailing text", "FlowM3h=5 m3/h\r\n", TankProcess{}},
                      KeyCase{"infinity", "FlowM3h=inf\r\n", TankProcess{}},
                      KeyCase{"not a number", "TemperatureTargetC=nan\r\n", TankProcess{}},
                      KeyCase{"hexadecimal", "FlowM3h=0x10\r\n", TankProcess{}},
                      KeyCase{"too large", "FlowM3h=1e999\r\n", TankProcess{}},
                      KeyCase{"malformed target is none", "WaterTargetMm=high\r\n", TankProcess{}},
                      KeyCase{"seed at its top", "NoiseSeed=4294967295\r\n",
                              With([](TankProcess& p) { p.noise.seed = 4294967295u; })},
                      KeyCase{"seed too large", "NoiseSeed=4294967296\r\n", TankProcess{}},
                      KeyCase{"negative seed", "NoiseSeed=-1\r\n", TankProcess{}},
                      KeyCase{"a running flag is not read", "On=1\r\nProductOn=1\r\n",
                              TankProcess{}}),
    [](const auto& info) {
        // gtest test names may hold only letters, digits and underscores, so every other character
        // of the case name becomes '_'.
        std::string name = info.param.name;
        for (char& c : name)
            if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
        return name;
    });

// Formatting and then parsing must give back the same double, including the sign of -0.0, the
// smallest denormal and 1e300. ParseIniNumber itself rejects a leading blank, so the blanks
// LoadConfig accepts are removed before it is called.
TEST(IniNumber, ReadsBackWhatItWrites) {
    for (double v : {0.0, -0.0, 1.0, -60.0, 0.1, 1.0 / 3.0, 1e-300, 1e300, 123456789.125,
                     std::numeric_limits<double>::denorm_min()}) {
        const auto back = ParseIniNumber(FormatIniNumber(v));
        ASSERT_TRUE(back) << FormatIniNumber(v);
        EXPECT_EQ(*back, v);
        EXPECT_EQ(std::signbit(*back), std::signbit(v));
    }
    EXPECT_FALSE(ParseIniNumber(""));
    EXPECT_FALSE(ParseIniNumber("-"));
    EXPECT_FALSE(ParseIniNumber("."));
    EXPECT_FALSE(ParseIniNumber(" 1"));
}

}  // namespace

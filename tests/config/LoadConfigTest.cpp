/*
 * Checks how LoadConfig fills a SystemState from an INI file: defaults when the file is absent or
 * is a folder, clamping of serial and timing values, which integer and sensor-id texts count as
 * valid, and how much corrupted input is tolerated. Each fixture test writes exact bytes into a
 * fresh temporary folder and loads them into a new state, so no result depends on an earlier test.
 * The parameterised suites pair one key's text with the value it must produce.
 */
#include <gtest/gtest.h>

#include <string>

#include "config/Config.h"
#include "model/TankRules.h"
#include "support/TempFolder.h"

using namespace model;
using namespace config;

namespace {

using namespace std::string_literals;

class LoadConfigTest : public ::testing::Test {
protected:
    // Loads a file with these bytes into a fresh state.
    SystemState Load(const std::string& bytes) {
        TempFolder::WriteFile(path_, bytes);
        SystemState state;
        LoadConfig(path_, state);
        return state;
    }

    TempFolder folder_;
    // path_ must be declared after folder_, because members are built in declaration order;
    // swapping the two lines would call File on a folder not yet built.
    std::string path_ = folder_.File("Sondrix.ini");
};

void ExpectDefaultTank(const STankParams& t, const std::string& where) {
    SCOPED_TRACE(where);
    EXPECT_EQ(t.Table, "");
    EXPECT_EQ(t.Version, "0000000000");
    EXPECT_EQ(t.Copyright, std::string(24, '0'));
    EXPECT_EQ(t.Hsens, 0u);
    EXPECT_EQ(t.Hoil, 0u);
    EXPECT_EQ(t.T, 0);
    EXPECT_EQ(t.P, 0u);
    EXPECT_EQ(t.Padd[2], 0u);
    EXPECT_EQ(t.Tn[7], 0);
    for (const SensorId& id : t.IDT)
        EXPECT_EQ(id, SensorId{});
    for (const SensorId& id : t.IDP)
        EXPECT_EQ(id, SensorId{});
    EXPECT_EQ(t.NumDT, 0);
    EXPECT_EQ(t.NumDP, 0);
}

// The values set before the call (ComPort 9, Hsens 77) are overwritten, so loading resets the
// whole state rather than only the keys it finds. P stays 0 after loading and becomes 7000 only
// once NormaliseTanks runs.
TEST_F(LoadConfigTest, NoFileGivesDefaults) {
    SystemState state;
    state.ComSettings.ComPort = 9;
    state.Tanks[4].Hsens = 77;
    LoadConfig(folder_.File("missing.ini"), state);
    EXPECT_EQ(state.ComSettings.ComPort, 1);
    EXPECT_EQ(state.ComSettings.ComBaudRate, 9600);
    EXPECT_EQ(state.ComSettings.ComBits, 8);
    EXPECT_EQ(state.ComSettings.ComParity, 0);
    EXPECT_EQ(state.ComSettings.ComStopbits, 0);
    EXPECT_EQ(state.MeasurementSettings.ConvertTime, 3000);
    EXPECT_EQ(state.MeasurementSettings.AutoCycle, 6000);
    for (int i = 0; i < TankCount; ++i)
        ExpectDefaultTank(state.Tanks[i], std::to_string(i));
    NormaliseTanks(state.Tanks);
    for (const STankParams& t : state.Tanks)
        EXPECT_EQ(t.P, 7000u);
    EXPECT_TRUE(folder_.Entries().empty()) << "loading must not create the file";
}

// A path naming a directory is handled like a missing file, so ConvertTime 9000 goes back to 3000.
TEST_F(LoadConfigTest, FolderInsteadOfFileGivesDefaults) {
    SystemState state;
    state.MeasurementSettings.ConvertTime = 9000;
    LoadConfig(folder_.Path().string(), state);
    EXPECT_EQ(state.MeasurementSettings.ConvertTime, 3000);
    EXPECT_EQ(state.ComSettings.ComPort, 1);
}

struct ComPortCase {
    const char* value;  // nullptr: no key
    int want;
    friend void PrintTo(const ComPortCase& c, std::ostream* os) {
        *os << (c.value ? c.value : "(no key)");
    }
};

class ComPortLoad : public LoadConfigTest, public ::testing::WithParamInterface<ComPortCase> {};

// ComPort keeps the low byte of the number and falls back to 1 when the number is below 1 or that
// byte is 0. For example, 300 is 256 + 44 and gives 44, 256 leaves 0 and gives 1, and 2147483647
// ends in byte 0xFF and gives 255. Negative numbers and unparseable text give 1.
TEST_P(ComPortLoad, KeepsLow8BitsWithinOneTo255) {
    const ComPortCase& c = GetParam();
    // A null value leaves the section empty to test an absent key, while an empty string tests a
    // key that has no value.
    const std::string key = c.value ? "ComPort="s + c.value + "\r\n" : "";
    EXPECT_EQ(Load("[COM CONFIG]\r\n" + key).ComSettings.ComPort, c.want);
}

INSTANTIATE_TEST_SUITE_P(Cases, ComPortLoad,
                         ::testing::Values(ComPortCase{nullptr, 1}, ComPortCase{"0", 1},
                                           ComPortCase{"-3", 1}, ComPortCase{"256", 1},
                                           ComPortCase{"300", 44}, ComPortCase{"255", 255},
                                           ComPortCase{"7", 7}, ComPortCase{"x", 1},
                                           ComPortCase{"", 1}, ComPortCase{"-2147483648", 1},
                                           ComPortCase{"2147483647", 255}));

struct TimingCase {
    const char* keys;
    int wantConvert;
    int wantCycle;
    friend void PrintTo(const TimingCase& c, std::ostream* os) {
        *os << ::testing::PrintToString(std::string(c.keys));
    }
};

class TimingLoad : public LoadConfigTest, public ::testing::WithParamInterface<TimingCase> {};

// ConvertTime is held between 1000 and 30000, and AutoCycle is raised to at least twice
// ConvertTime with no upper cap: 5000 with 7000 gives a cycle of 10000, while 999999 stays. Key
// order does not matter, and text such as 4000ms counts as absent, which leaves 3000 and 6000.
TEST_P(TimingLoad, AppliesLimits) {
    const SystemState s = Load("[APP CONFIG]\r\n"s + GetParam().keys);
    EXPECT_EQ(s.MeasurementSettings.ConvertTime, GetParam().wantConvert);
    EXPECT_EQ(s.MeasurementSettings.AutoCycle, GetParam().wantCycle);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TimingLoad,
    ::testing::Values(TimingCase{"", 3000, 6000}, TimingCase{"ConvertTime=500\r\n", 1000, 2000},
                      TimingCase{"ConvertTime=65535\r\n", 30000, 60000},
                      TimingCase{"ConvertTime=5000\r\nAutoCycle=7000\r\n", 5000, 10000},
                      TimingCase{"AutoCycle=999999\r\nConvertTime=3000\r\n", 3000, 999999},
                      TimingCase{"ConvertTime=1000\r\nAutoCycle=1000\r\n", 1000, 2000},
                      TimingCase{"ConvertTime=-5\r\nAutoCycle=-5\r\n", 1000, 2000},
                      TimingCase{"ConvertTime=2147483647\r\nAutoCycle=1\r\n", 30000, 60000},
                      TimingCase{"ConvertTime=4000ms\r\nAutoCycle=abc\r\n", 3000, 6000}));

// ComBits, ComParity and ComStopbits keep their low byte with no range check: 264 gives 8, -1
// gives 255 and 513 gives 1. ComBaudRate is stored as read, so -7 stays -7.
TEST_F(LoadConfigTest, OtherSerialSettingsKeepLow8Bits) {
    const SystemState s = Load(
        "[COM CONFIG]\r\nComBits=264\r\nComParity=-1\r\nComStopbits=513\r\n"
        "ComBaudRate=-7\r\n");
    EXPECT_EQ(s.ComSettings.ComBits, 8);
    EXPECT_EQ(s.ComSettings.ComParity, 255);
    EXPECT_EQ(s.ComSettings.ComStopbits, 1);
    EXPECT_EQ(s.ComSettings.ComBaudRate, -7);
}

// An unsigned field takes the 32-bit two's complement of a negative number, so -5 becomes
// 4294967291, while the signed T keeps -250. NormaliseTanks then brings this Hoil down to 12000,
// the value of Hsens.
TEST_F(LoadConfigTest, NegativeLevelIsHeldAsTwosComplement) {
    SystemState s = Load("[TANK1]\r\nHoil=-5\r\nHsens=12000\r\nT=-250\r\nPadd1=-1\r\n");
    EXPECT_EQ(s.Tanks[0].Hoil, 4294967291u);
    EXPECT_EQ(s.Tanks[0].T, -250);
    EXPECT_EQ(s.Tanks[0].Padd[1], 0xFFFFFFFFu);
    NormaliseTanks(s.Tanks);
    EXPECT_EQ(s.Tanks[0].Hoil, 12000u);
}

struct IntCase {
    const char* value;
    std::uint32_t want;  // Hsens; its default is 0
    friend void PrintTo(const IntCase& c, std::ostream* os) {
        *os << ::testing::PrintToString(std::string(c.value));
    }
};

class IntegerForm : public LoadConfigTest, public ::testing::WithParamInterface<IntCase> {};

// The accepted forms are an optional sign, leading zeros, surrounding blanks and tabs, and one
// pair of double quotes. The range is signed 32-bit, so 2147483648 and 4294967291 are rejected
// although the field is unsigned, and -2147483648 is stored as 0x80000000. Hex, exponents,
// decimals, inner blanks, trailing text, a bare or doubled sign and non-ASCII bytes all count as
// an absent key.
TEST_P(IntegerForm, InvalidIsTreatedAsMissing) {
    const SystemState s = Load("[TANK2]\r\nHsens="s + GetParam().value + "\r\n");
    EXPECT_EQ(s.Tanks[1].Hsens, GetParam().want);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, IntegerForm,
    ::testing::Values(IntCase{"5000", 5000}, IntCase{"+12", 12}, IntCase{"-0", 0},
                      IntCase{"007", 7}, IntCase{"  42\t", 42}, IntCase{"\"15\"", 15},
                      IntCase{"2147483647", 2147483647u}, IntCase{"-2147483648", 0x80000000u},
                      IntCase{"2147483648", 0}, IntCase{"-2147483649", 0}, IntCase{"4294967291", 0},
                      IntCase{"99999999999999999999999999", 0}, IntCase{"12abc", 0},
                      IntCase{"1 2", 0}, IntCase{"0x10", 0}, IntCase{"1e3", 0}, IntCase{"1.5", 0},
                      IntCase{"", 0}, IntCase{"-", 0}, IntCase{"+-1", 0}, IntCase{"\xD9\xA3", 0}));

// Key names match regardless of case (idp2), and hex digits in either case give the same bytes.
// NumDT and NumDP come out as 2 and 1, matching the IDT and IDP keys present.
TEST_F(LoadConfigTest, LowerCaseIdsLoadLikeUpperCase) {
    const SystemState s = Load(
        "[TANK1]\r\nIDT0=28ab0cdeff001122\r\nIDT1=28AB0CDEFF001122\r\nidp2=aBcDeF0123456789\r\n");
    const SensorId want{0x28, 0xAB, 0x0C, 0xDE, 0xFF, 0x00, 0x11, 0x22};
    EXPECT_EQ(s.Tanks[0].IDT[0], want);
    EXPECT_EQ(s.Tanks[0].IDT[1], want);
    EXPECT_EQ(s.Tanks[0].IDP[2], (SensorId{0xAB, 0xCD, 0xEF, 0x01, 0x23, 0x45, 0x67, 0x89}));
    EXPECT_EQ(s.Tanks[0].NumDT, 2);
    EXPECT_EQ(s.Tanks[0].NumDP, 1);
}

struct IdCase {
    const char* text;
    SensorId want;
    friend void PrintTo(const IdCase& c, std::ostream* os) {
        *os << ::testing::PrintToString(std::string(c.text));
    }
};

class IdForm : public LoadConfigTest, public ::testing::WithParamInterface<IdCase> {};

// Each pair of characters becomes one byte, left to right. A pair holding any non-hex character
// gives 0x00, a lone final digit becomes the high nibble, only the first eight pairs count, and
// unfilled bytes stay 0. For example, '2 8' splits into '2 ', giving 0x00, and '8', giving 0x80;
// '28FF1' gives 28 FF 10.
TEST_P(IdForm, ShortOrNonHexTextsGiveFixedBytes) {
    const SystemState s = Load("[TANK16]\r\nIDP1="s + GetParam().text + "\r\n");
    EXPECT_EQ(s.Tanks[15].IDP[1], GetParam().want);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, IdForm,
    ::testing::Values(IdCase{"", {}}, IdCase{"28", {0x28}}, IdCase{"2", {0x20}},
                      IdCase{"28FF1", {0x28, 0xFF, 0x10}},
                      IdCase{"28G1FFzz0A", {0x28, 0x00, 0xFF, 0x00, 0x0A}},
                      IdCase{"0x28", {0x00, 0x28}}, IdCase{"2 8", {0x00, 0x80}},
                      IdCase{"0102030405060708090A0B", {1, 2, 3, 4, 5, 6, 7, 8}},
                      IdCase{"\xFF\xFF"
                             "01",
                             {0x00, 0x01}}));

// Tank 3 is copied with Hsens zeroed, so the shared default check also covers every other field of
// that tank.
TEST_F(LoadConfigTest, SingleSectionLeavesEverythingElseAtDefault) {
    const SystemState s = Load("[TANK3]\r\nHsens=5000\r\n");
    EXPECT_EQ(s.Tanks[2].Hsens, 5000u);
    STankParams rest = s.Tanks[2];
    rest.Hsens = 0;
    ExpectDefaultTank(rest, "tank 3 apart from Hsens");
    for (int i = 0; i < TankCount; ++i) {
        if (i != 2) ExpectDefaultTank(s.Tanks[i], std::to_string(i));
    }
    EXPECT_EQ(s.ComSettings.ComPort, 1);
    EXPECT_EQ(s.ComSettings.ComBits, 8);
    EXPECT_EQ(s.MeasurementSettings.ConvertTime, 3000);
    EXPECT_EQ(s.MeasurementSettings.AutoCycle, 6000);
}

TEST_F(LoadConfigTest, TextsAreRawBytes) {
    const SystemState s = Load(
        "[TANK1]\r\nTable=C:\\Таблицы\\\xD0\xE5\xE7\xE5\xF0\xE2\xF3\xE0\xF0.txt\r\n"
        "Version=\r\nCopyright=\"  (c) \xCC\xC5\xD0\xC2\xC0  \"\r\n");
    EXPECT_EQ(s.Tanks[0].Table, "C:\\Таблицы\\\xD0\xE5\xE7\xE5\xF0\xE2\xF3\xE0\xF0.txt");
    EXPECT_EQ(s.Tanks[0].Version, "");  // present but empty: NormaliseTanks pads it
    EXPECT_EQ(s.Tanks[0].Copyright, "  (c) \xCC\xC5\xD0\xC2\xC0  ");
}

// Each of these is skipped or treated as absent, so those fields stay 0: garbage before any
// section, a line without '=', an empty key, a value cut by a NUL byte, a 300000-character line
// and a 100000-digit number. Reading resumes after a line holding all 256 byte values, so Hlay1
// still gets 35. Tank 2 gets 700 from the well-formed [TANK2] header.
TEST_F(LoadConfigTest, CorruptedFileGivesDefaultsWhereNeeded) {
    std::string bytes = "\x01\x02\xFF\xFE garbage\0\r\n"s;
    bytes += "[TANK1]\r\nHsens=\r\nHoil\r\n=17\r\nT=12\0 34\r\nP=\0\r\n"s;
    bytes += std::string(300000, 'x') + "=" + std::string(300000, '7') + "\r\n";
    bytes += "Hh2o=" + std::string(100000, '9') + "\r\n";
    for (int b = 0; b < 256; ++b)
        bytes += static_cast<char>(b);
    bytes += "\r\nHlay1=35\r\n[TANK2\0]\r\nHsens=1\r\n[TANK2]\r\nHsens=700\r\n"s;
    const SystemState s = Load(bytes);
    const STankParams& t = s.Tanks[0];
    EXPECT_EQ(t.Hsens, 0u);
    EXPECT_EQ(t.Hoil, 0u);
    EXPECT_EQ(t.T, 0);
    EXPECT_EQ(t.P, 0u);
    EXPECT_EQ(t.Hh2o, 0u);
    EXPECT_EQ(t.Hlay1, 35u);
    EXPECT_EQ(s.Tanks[1].Hsens, 700u);
    // With no [APP CONFIG] section, AutoCycle keeps its default.
    EXPECT_EQ(s.MeasurementSettings.AutoCycle, 6000);
}

}  // namespace

/*
 * Checks that loading a damaged settings file never fails outright: each case loads its bytes with
 * LoadConfig in a fresh temporary folder. It then compares what SaveConfig writes for the result
 * with what it writes for a clean file that holds only the sound lines. Comparing saved forms
 * makes every stored field count without naming any of them. Start-up normalisation must still run
 * on the loaded tanks, and a separate test shows that a megabyte text survives loading and is only
 * cut by NormaliseTanks.
 */
#include <gtest/gtest.h>

#include <ostream>
#include <random>
#include <string>

#include "config/Config.h"
#include "model/TankRules.h"
#include "support/TempFolder.h"

using namespace model;
using namespace config;

namespace {

// Everything the file keeps of a state, written out the way SaveConfig writes it.
std::string SavedForm(const SystemState& state) {
    // Each call gets its own temporary folder, so the two saved forms compared in one test never
    // share a file.
    TempFolder folder;
    const std::string path = folder.File("Sondrix.ini");
    // EXPECT rather than ASSERT, because gtest's fatal assertions only compile in functions that
    // return void.
    EXPECT_TRUE(SaveConfig(path, state).Ok());
    return TempFolder::ReadFile(path);
}

SystemState Loaded(const std::string& bytes) {
    TempFolder folder;
    const std::string path = folder.File("Sondrix.ini");
    TempFolder::WriteFile(path, bytes);
    SystemState state;
    // The result of LoadConfig is ignored; only the state it leaves, starting from a default
    // SystemState, is judged.
    LoadConfig(path, state);
    return state;
}

// The same seed always gives the same bytes, so a failing case repeats exactly; zero bytes and
// line ends turn up among them.
std::string Binary(std::size_t size, unsigned seed) {
    std::mt19937 random(seed);
    std::string bytes(size, '\0');
    // The cast keeps only the low byte of each 32-bit draw.
    for (char& c : bytes)
        c = static_cast<char>(random());
    return bytes;
}

// Neither text has a line end, and the run of digits is far too long to fit any integer type.
const std::string Mb(1024 * 1024, 'x');
const std::string MbDigits(1024 * 1024, '7');

struct Corruption {
    const char* name;
    std::string bytes;
    // An empty sameAs compares against loading an empty file.
    std::string sameAs;  // a clean file that must load to the same settings
};
// Lets gtest name a failing case by its name instead of printing its megabyte of bytes.
void PrintTo(const Corruption& c, std::ostream* out) {
    *out << c.name;
}

class CorruptIni : public ::testing::TestWithParam<Corruption> {};

// A damaged Sondrix.ini loads: what is damaged takes its default, what is sound is still read.
TEST_P(CorruptIni, LoadsWithDefaults) {
    const SystemState state = Loaded(GetParam().bytes);
    // Both sides go through the same load and save, so only differences in the loaded settings can
    // make them unequal.
    EXPECT_EQ(SavedForm(state), SavedForm(Loaded(GetParam().sameAs)));
    // And start-up carries on with the records.
    SystemState started = state;
    NormaliseTanks(started.Tanks);
    // Reads Tanks[0], so at least one tank record must exist after loading any input.
    EXPECT_EQ(started.Tanks[0].Version.size(), 10u);
}

// Two sections that every case with a sameAs must still read through the surrounding damage.
const std::string Sound = "[COM CONFIG]\nComPort=5\n[TANK2]\nHoil=12345\n";

// The names become test names, which gtest allows only with letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Faults, CorruptIni,
    ::testing::Values(
        Corruption{"binary", Binary(256 * 1024, 1), ""},
        Corruption{"binary_with_zero_bytes_and_line_ends",
                   Binary(4096, 2) + "\0\r\n[\0]\n=\n\r\r" + Binary(4096, 3), ""},
        Corruption{"binary_around_sound_lines",
                   Binary(2000, 4) + "\n" + Sound + Binary(2000, 5) + "\n", Sound},
        Corruption{"megabyte_line_before_sections", Mb + "\n" + Sound, Sound},
        Corruption{"megabyte_line_without_line_end", Sound + Mb, Sound},
        Corruption{"megabyte_section_name", "[" + Mb + "]\nComPort=9\n" + Sound, Sound},
        Corruption{"megabyte_number", Sound + "[APP CONFIG]\nConvertTime=" + MbDigits + "\n",
                   Sound},
        Corruption{"megabyte_key", Sound + "[TANK1]\n" + Mb + "=5\n", Sound},
        Corruption{"keys_without_values",
                   "[COM CONFIG]\nComPort=\nComBaudRate\n=5\n[APP CONFIG]\nConvertTime=\n"
                   "AutoCycle= \n[TANK1]\nHoil=\nT\nIDT0=\nHsens==\n",
                   ""},
        Corruption{"values_that_are_not_numbers",
                   "[COM CONFIG]\nComPort=five\n[APP CONFIG]\nConvertTime=1e3\n[TANK1]\nHoil=0x10\n"
                   "T=--5\nP=99999999999\n",
                   ""}),
    [](const ::testing::TestParamInfo<Corruption>& info) { return std::string(info.param.name); });

// A megabyte text is kept as it stands; start-up then cuts the version to its ten characters.
TEST(CorruptIniTexts, MegabyteVersionLoadsAndIsCut) {
    // Both keys lie in [TANK1], which loads into Tanks[0].
    SystemState state = Loaded("[TANK1]\nVersion=" + Mb + "\nCopyright=" + Mb + "\n");
    EXPECT_EQ(state.Tanks[0].Version.size(), Mb.size());
    NormaliseTanks(state.Tanks);
    EXPECT_EQ(state.Tanks[0].Version, "xxxxxxxxxx");
    EXPECT_EQ(state.Tanks[0].Copyright.size(), Mb.size());
}

}  // namespace

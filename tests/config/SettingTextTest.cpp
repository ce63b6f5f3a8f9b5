/*
 * Checks that SettingText reports each known key of [COM CONFIG] and [APP CONFIG] as the value
 * LoadConfig left in a SystemState, after range limits and defaults, and gives nothing for any
 * other key.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "config/Config.h"
#include "config/SettingText.h"
#include "support/TempFolder.h"

using namespace model;
using namespace config;

namespace {

// What `sondrix --print-setting` prints: the value as loaded, limits and defaults applied.
TEST(SettingText, TellsTheLoadedValues) {
    TempFolder folder;
    const std::string path = folder.File("Sondrix.ini");
    TempFolder::WriteFile(path,
                          "[COM CONFIG]\r\nComPort=300\r\nComBits=264\r\nTcpPort=5020\r\n"
                          "TcpAddress= ::1 \r\n[APP CONFIG]\r\nConvertTime=500\r\n");
    SystemState state;
    LoadConfig(path, state);
    // Worked numbers from the file above: ComPort=300 reads as 44 (300 − 256) and ComBits=264 as
    // 8. ConvertTime=500 comes back as 1000. AutoCycle is not in the file, yet gives 2000, twice
    // ConvertTime, as 6000 is twice 3000 in the next test. Keys match by exact case, so "comport"
    // is unknown. An empty key gives nothing.
    const struct {
        const char* key;
        std::optional<std::string> text;
    } cases[] = {
        {"ComPort", "44"},         {"ComBaudRate", "9600"}, {"ComBits", "8"},
        {"ComParity", "0"},        {"ComStopbits", "0"},    {"TcpPort", "5020"},
        {"TcpAddress", "::1"},     {"ConvertTime", "1000"}, {"AutoCycle", "2000"},
        {"comport", std::nullopt}, {"Hsens", std::nullopt}, {"", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SettingText(state, c.key), c.text) << c.key;
}

// With no file, every value is its default; TcpPort 0 stands for no TCP line.
TEST(SettingText, MissingFileGivesTheDefaults) {
    TempFolder folder;
    SystemState state;
    LoadConfig(folder.File("Sondrix.ini"), state);
    EXPECT_EQ(SettingText(state, "ComPort"), "1");
    EXPECT_EQ(SettingText(state, "ConvertTime"), "3000");
    EXPECT_EQ(SettingText(state, "AutoCycle"), "6000");
    EXPECT_EQ(SettingText(state, "TcpPort"), "0");
}

}  // namespace

// scripts/start.sh needs ComPort out of Sondrix.ini to know which ports/comN to make before the
// program starts, and asks the program for it. Were it to get a number other than the one the
// program opens, the socat pair would stand at a port that the program never opens; so each file
// here is read by both.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "config/Config.h"
#include "support/TempFolder.h"

using namespace model;
using namespace config;

namespace {

// UTF-16 of an ASCII text, with its byte-order mark.
std::string Utf16(const std::string& ascii, bool bigEndian) {
    std::string out = bigEndian ? "\xFE\xFF" : "\xFF\xFE";
    for (const char c : ascii) {
        if (bigEndian) out += '\0';
        out += c;
        if (!bigEndian) out += '\0';
    }
    return out;
}

struct PortCase {
    const char* name;
    std::string ini;
    friend void PrintTo(const PortCase& c, std::ostream* os) { *os << c.name; }
};

// The number the script prints for the settings folder, asking the program that was built, or
// -1 when it fails or takes more than 10 s.
int ScriptPort(const std::string& folder) {
    const std::string command = "timeout 10 bash '" SONDRIX_SOURCE_DIR
                                "/scripts/start.sh' --port-of --settings '" +
                                folder + "' '" SONDRIX_PROGRAM_DIR "' 2>&1";
    FILE* out = ::popen(command.c_str(), "r");
    if (!out) return -1;
    char line[64] = {};
    const bool read = std::fgets(line, sizeof line, out) != nullptr;
    const int status = ::pclose(out);
    if (!read || status != 0) return -1;
    std::size_t used = 0;
    const int port = std::stoi(line, &used);
    return line[used] == '\n' ? port : -1;
}

class PortOfScript : public ::testing::TestWithParam<PortCase> {};

TEST_P(PortOfScript, ReadsComPortAsTheProgramDoes) {
    TempFolder folder;
    const std::string ini = folder.File("Sondrix.ini");
    TempFolder::WriteFile(ini, GetParam().ini);
    SystemState state;
    LoadConfig(ini, state);
    EXPECT_EQ(ScriptPort(folder.Path().string()), int{state.ComSettings.ComPort});
}

INSTANTIATE_TEST_SUITE_P(
    Files, PortOfScript,
    ::testing::Values(
        PortCase{"Plain", "[COM CONFIG]\nComPort=5\n"},
        PortCase{"LowEightBits", "[COM CONFIG]\nComPort=300\n"},
        PortCase{"WrapsToZero", "[COM CONFIG]\nComPort=256\n"},
        PortCase{"Highest", "[COM CONFIG]\nComPort=255\n"},
        PortCase{"Zero", "[COM CONFIG]\nComPort=0\n"},
        PortCase{"Negative", "[COM CONFIG]\nComPort=-3\n"},
        PortCase{"PlusSign", "[COM CONFIG]\nComPort=+12\n"},
        PortCase{"LeadingZerosAreDecimal", "[COM CONFIG]\nComPort=010\n"},
        PortCase{"NotDecimal", "[COM CONFIG]\nComPort=0x10\n"},
        PortCase{"Fraction", "[COM CONFIG]\nComPort=3.5\n"},
        PortCase{"Empty", "[COM CONFIG]\nComPort=\n"},
        PortCase{"Int32Max", "[COM CONFIG]\nComPort=2147483647\n"},
        PortCase{"PastInt32", "[COM CONFIG]\nComPort=4294967340\n"},
        PortCase{"Int32Min", "[COM CONFIG]\nComPort=-2147483648\n"},
        PortCase{"Quoted", "[COM CONFIG]\nComPort=\"7\"\n"},
        PortCase{"BlanksAndCase", "[ com config ]\r\n\t comport =  9 \r\n"},
        PortCase{"CarriageReturnsOnly", "[COM CONFIG]\rComPort=11\r"},
        PortCase{"ByteOrderMark", "\xEF\xBB\xBF[COM CONFIG]\nComPort=13\n"},
        PortCase{"FirstKeyCounts", "[COM CONFIG]\nComPort=14\nComPort=15\n"},
        PortCase{"CommentedOut", "[COM CONFIG]\n;ComPort=16\n#ComPort=17\nComPort=18\n"},
        PortCase{"RepeatedSectionIgnored", "[COM CONFIG]\nComBits=8\n[COM CONFIG]\nComPort=19\n"},
        PortCase{"OtherSection", "[APP CONFIG]\nComPort=20\n[COM CONFIG]\n"},
        PortCase{"BeforeAnySection", "ComPort=21\n[COM CONFIG]\n"},
        PortCase{"NameWithoutBlank", "[COMCONFIG]\nComPort=22\n"}, PortCase{"EmptyFile", ""},
        PortCase{"Utf16LittleEndian", Utf16("[COM CONFIG]\r\nComPort=23\r\n", false)},
        PortCase{"Utf16BigEndian", Utf16("[COM CONFIG]\r\nComPort=24\r\n", true)},
        PortCase{"Utf16WithAnOddByte", Utf16("[COM CONFIG]\r\nComPort=25\r\n", false) + "x"},
        PortCase{"Utf32", std::string("\xFF\xFE\0\0", 4) + "[COM CONFIG]\nComPort=26\n"},
        PortCase{"ProcessSections",
                 "[PROCESS 1]\nFlowM3h=60\n[COM CONFIG]\nComPort=28\n[PROCESS 2]\nComPort=29\n"},
        PortCase{"TooManyLines", "[COM CONFIG]\nComPort=27\n" + std::string(MaxIniLines, '\n')}),
    [](const auto& info) { return std::string(info.param.name); });

// The program's own save, process settings included, reads as the port it saved.
TEST(PortOfScript, ReadsAFileTheProgramSavedWithProcesses) {
    TempFolder folder;
    const std::string ini = folder.File("Sondrix.ini");
    SystemState state;
    state.ComSettings.ComPort = 31;
    state.Processes[0].product = {true, 60.0, 0.0, 1500.0};
    state.Processes[15].noise.seed = 8;
    ASSERT_TRUE(SaveConfig(ini, state).Ok());
    ASSERT_NE(TempFolder::ReadFile(ini).find("[PROCESS 16]"), std::string::npos);
    EXPECT_EQ(ScriptPort(folder.Path().string()), 31);
}

TEST(PortOfScript, MissingFileIsComOne) {
    TempFolder folder;
    EXPECT_EQ(ScriptPort(folder.Path().string()), 1);
}

// Neither the script nor the program waits on a FIFO or reads a device without end.
TEST(PortOfScript, WhatIsNoRegularFileIsComOne) {
    TempFolder fifo;
    ASSERT_EQ(::mkfifo(fifo.File("Sondrix.ini").c_str(), 0644), 0);
    EXPECT_EQ(ScriptPort(fifo.Path().string()), 1);
    TempFolder zero;
    std::filesystem::create_symlink("/dev/zero", zero.File("Sondrix.ini"));
    EXPECT_EQ(ScriptPort(zero.Path().string()), 1);
    TempFolder large;
    TempFolder::WriteFile(large.File("Sondrix.ini"), "[COM CONFIG]\nComPort=5\n");
    std::filesystem::resize_file(large.File("Sondrix.ini"), MaxIniBytes + 1);
    EXPECT_EQ(ScriptPort(large.Path().string()), 1);
}

}  // namespace

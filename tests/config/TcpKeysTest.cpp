#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "config/Config.h"
#include "support/TempFolder.h"

using namespace model;
using namespace config;

namespace {

struct TcpKeysCase {
    const char* name;
    std::string file;
    TcpLine expected;
};

// Lets gtest name a failing case by its name instead of printing its whole INI text.
void PrintTo(const TcpKeysCase& c, std::ostream* out) {
    *out << c.name;
}

class TcpKeysLoad : public ::testing::TestWithParam<TcpKeysCase> {};

TEST_P(TcpKeysLoad, GiveTheLineOrTheSerialOne) {
    TempFolder folder;
    const std::string path = folder.File("Sondrix.ini");
    TempFolder::WriteFile(path, GetParam().file);
    SystemState state;
    LoadConfig(path, state);
    // ComPort stays 4 in every case, so the TCP keys never change the serial port read from the
    // same section.
    EXPECT_EQ(state.ComSettings.Tcp.port, GetParam().expected.port);
    EXPECT_EQ(state.ComSettings.Tcp.address, GetParam().expected.address);
    EXPECT_EQ(state.ComSettings.ComPort, 4);
}

// A port outside 0–65535, negative or with trailing characters gives 0. A blank address gives the
// default, and blanks around an address are trimmed. Keys under any section other than [COM
// CONFIG] are not read.
INSTANTIATE_TEST_SUITE_P(
    Cases, TcpKeysLoad,
    ::testing::Values(
        TcpKeysCase{"none", "[COM CONFIG]\r\nComPort=4\r\n", {"127.0.0.1", 0}},
        TcpKeysCase{
            "port only", "[COM CONFIG]\r\nComPort=4\r\nTcpPort=5020\r\n", {"127.0.0.1", 5020}},
        TcpKeysCase{"port and address",
                    "[COM CONFIG]\r\nComPort=4\r\nTcpPort=65535\r\nTcpAddress= 0.0.0.0 \r\n",
                    {"0.0.0.0", 65535}},
        TcpKeysCase{"blank address",
                    "[COM CONFIG]\r\nComPort=4\r\nTcpPort=1\r\nTcpAddress=\r\n",
                    {"127.0.0.1", 1}},
        TcpKeysCase{
            "port too high", "[COM CONFIG]\r\nComPort=4\r\nTcpPort=65536\r\n", {"127.0.0.1", 0}},
        TcpKeysCase{
            "negative port", "[COM CONFIG]\r\nComPort=4\r\nTcpPort=-5\r\n", {"127.0.0.1", 0}},
        TcpKeysCase{
            "not a number", "[COM CONFIG]\r\nComPort=4\r\nTcpPort=50x\r\n", {"127.0.0.1", 0}},
        TcpKeysCase{"in another section",
                    "[COM CONFIG]\r\nComPort=4\r\n[X]\r\nTcpPort=5020\r\n",
                    {"127.0.0.1", 0}}),
    [](const auto& info) {
        // gtest allows no spaces in a test name, so "port only" becomes "port_only".
        std::string name = info.param.name;
        for (char& c : name)
            if (c == ' ') c = '_';
        return name;
    });

TEST(TcpKeysSave, AFileWithoutThemStaysWithoutThem) {
    TempFolder folder;
    const std::string path = folder.File("Sondrix.ini");
    TempFolder::WriteFile(path, "[COM CONFIG]\r\nComPort=2\r\nVendor=ACME\r\n");
    SystemState state;
    LoadConfig(path, state);
    ASSERT_TRUE(SaveConfig(path, state).Ok());
    const std::string text = TempFolder::ReadFile(path);
    // Port 0 with no TCP keys in the file writes none: not even the text "Tcp" appears. A key the
    // program does not know, Vendor, is kept.
    EXPECT_EQ(text.find("Tcp"), std::string::npos) << text;
    EXPECT_NE(text.find("Vendor=ACME\r\n"), std::string::npos) << text;
}

TEST(TcpKeysSave, ALineUsedIsKeptAndAReturnToTheSerialLineKeepsTheAddress) {
    TempFolder folder;
    const std::string path = folder.File("Sondrix.ini");
    TempFolder::WriteFile(path, "[COM CONFIG]\r\nComPort=2\r\nTcpAddress=::1\r\nVendor=ACME\r\n");
    SystemState state;
    LoadConfig(path, state);
    EXPECT_EQ(state.ComSettings.Tcp.address, "::1");
    state.ComSettings.Tcp.port = 5021;
    ASSERT_TRUE(SaveConfig(path, state).Ok());
    std::string text = TempFolder::ReadFile(path);
    EXPECT_NE(text.find("TcpAddress=::1\r\n"), std::string::npos) << text;
    EXPECT_NE(text.find("TcpPort=5021\r\n"), std::string::npos) << text;
    EXPECT_NE(text.find("Vendor=ACME\r\n"), std::string::npos) << text;

    SystemState reloaded;
    LoadConfig(path, reloaded);
    EXPECT_EQ(reloaded.ComSettings.Tcp, (TcpLine{"::1", 5021}));

    // Port 0 means going back to the serial line; the file still gets TcpPort=0 and keeps the
    // address for a later return.
    reloaded.ComSettings.Tcp.port = 0;
    ASSERT_TRUE(SaveConfig(path, reloaded).Ok());
    text = TempFolder::ReadFile(path);
    EXPECT_NE(text.find("TcpPort=0\r\n"), std::string::npos) << text;
    EXPECT_NE(text.find("TcpAddress=::1\r\n"), std::string::npos) << text;
}

}  // namespace

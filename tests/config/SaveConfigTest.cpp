/*
 * Checks how SaveConfig writes a SystemState to disk. A new file gets every section and key in a
 * fixed order, while an existing file keeps every line it does not own and has its owned keys
 * changed in place. The result must reload to the same stored values and save again to the same
 * bytes. Further tests cover the temporary file a save writes first: its mode while being written,
 * the mode it ends with, cleanup of ones left by dead processes, and writing through a symbolic
 * link.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "config/Config.h"
#include "config/FileIo.h"
#include "support/TempFolder.h"

using namespace model;
using namespace config;

namespace {

using namespace std::string_literals;

// The keys of a tank section in the order the file holds them.
std::vector<std::string> TankKeyOrder() {
    // Forty-nine keys: six heading keys, eight Tn/HT/IDT triples, P with Pn0 to Pn2, Hlay1, three
    // TPn/HP/IDP triples, Hadd, Hsens and Padd0 to Padd2.
    std::vector<std::string> keys = {"Table", "Version", "Copyright", "Hoil", "Hh2o", "T"};
    for (int j = 0; j < 8; ++j) {
        for (const char* k : {"Tn", "HT", "IDT"})
            keys.push_back(k + std::to_string(j));
    }
    keys.push_back("P");
    for (int k = 0; k < 3; ++k)
        keys.push_back("Pn" + std::to_string(k));
    keys.push_back("Hlay1");
    for (int k = 0; k < 3; ++k) {
        for (const char* n : {"TPn", "HP", "IDP"})
            keys.push_back(n + std::to_string(k));
    }
    keys.push_back("Hadd");
    keys.push_back("Hsens");
    for (int k = 0; k < 3; ++k)
        keys.push_back("Padd" + std::to_string(k));
    return keys;
}

std::string DefaultValue(const std::string& key) {
    if (key == "Version") return "0000000000";
    if (key == "Copyright") return std::string(24, '0');
    if (key == "Table") return "";
    if (key.starts_with("ID")) return "0000000000000000";
    return "0";
}

// A state in which most kinds of value differ from their defaults.
SystemState RichState() {
    SystemState s;
    s.ComSettings = {5, 19200, 7, 2, 1, {}};
    s.MeasurementSettings = {4000, 9000};
    STankParams& t = s.Tanks[0];
    t.Table = "C:\\\xD2\xE0\xE1\xEB\xE8\xF6\xFB\\t1.txt";
    t.Version = "V1.0      ";
    t.Copyright = "\"(c) \xCC\xC5\xD0\xC2\xC0\"";
    // Unsigned values at or above 2^31 are written as signed 32-bit numbers: 4294967291 as -5,
    // 0xFFFFFFFF as -1 and 2147483648 as -2147483648.
    t.Hoil = 4294967291u;
    t.T = -25;
    t.IDT[0] = {0x28, 0xAB, 0x0C, 0x0D, 0x0E, 0x0F, 0x10, 0x11};
    t.Tn[0] = -400;
    t.HT[7] = 1500;
    t.P = 8500;
    t.Pn[2] = 8000;
    t.Hlay1 = 3;
    t.TPn[1] = -10;
    t.HP[2] = 200;
    t.IDP[2] = {0xFF, 0x01, 0, 0, 0, 0, 0, 0xFE};
    t.Hadd = 50;
    t.Hsens = 12000;
    t.Padd[0] = 0xFFFFFFFFu;
    s.Tanks[15].Hsens = 2147483648u;
    return s;
}

class SaveConfigTest : public ::testing::Test {
protected:
    TempFolder folder_;
    std::string path_ = folder_.File("Sondrix.ini");
};

TEST_F(SaveConfigTest, NewFileHoldsEverySectionAndKeyInOrder) {
    ASSERT_TRUE(SaveConfig(path_, RichState()).Ok());
    const std::map<std::string, std::string> tank1 = {
        {"Table", "C:\\\xD2\xE0\xE1\xEB\xE8\xF6\xFB\\t1.txt"},
        {"Version", "\"V1.0      \""},  // quoted, or the blanks would be lost
        {"Copyright", "\"\"(c) \xCC\xC5\xD0\xC2\xC0\"\""},
        {"Hoil", "-5"},
        {"T", "-25"},
        {"IDT0", "28AB0C0D0E0F1011"},
        {"Tn0", "-400"},
        {"HT7", "1500"},
        {"P", "8500"},
        {"Pn2", "8000"},
        {"Hlay1", "3"},
        {"TPn1", "-10"},
        {"HP2", "200"},
        {"IDP2", "FF010000000000FE"},
        {"Hadd", "50"},
        {"Hsens", "12000"},
        {"Padd0", "-1"}};
    // Every line ends in CRLF, and the sections run COM CONFIG, APP CONFIG, then TANK1 to TANK16,
    // with every key written even at its default.
    std::string want =
        "[COM CONFIG]\r\nComPort=5\r\nComBaudRate=19200\r\nComBits=7\r\nComParity=2\r\n"
        "ComStopbits=1\r\n[APP CONFIG]\r\nConvertTime=4000\r\nAutoCycle=9000\r\n";
    for (int n = 1; n <= 16; ++n) {
        want += "[TANK" + std::to_string(n) + "]\r\n";
        for (const std::string& key : TankKeyOrder()) {
            std::string value = DefaultValue(key);
            if (n == 1 && tank1.contains(key)) value = tank1.at(key);
            if (n == 16 && key == "Hsens") value = "-2147483648";
            want += key + "=" + value + "\r\n";
        }
    }
    EXPECT_EQ(TempFolder::ReadFile(path_), want);
}

// Lines the program does not own, odd line ends, a repeated section and a last line without
// a line end all survive; owned keys change in place and missing ones are added.
TEST_F(SaveConfigTest, KeepsForeignLinesByteForByte) {
    TempFolder::WriteFile(path_,
                          "; Sondrix settings\r\n"
                          "preamble without equals sign\r\n"
                          "\r\n"
                          "[COM CONFIG]   ; serial\r\n"
                          "comport = 5   \r\n"
                          "Vendor=ACME\r\n"
                          "   # a hash comment\r\n"
                          "garbage line \xFF\xFE\r\n"
                          "ComBits=8\r\n"
                          "\r\n"
                          "[Custom]\r\n"
                          "ComPort=99\r\n"
                          "Hoil=12\r\n"
                          "\r\n"
                          "[tank1]\n"
                          "Hoil=+7\n"
                          "UnknownKey = keep me \n"
                          "HOIL=999\n"
                          "no equals here\n"
                          "\n"
                          "[COM CONFIG]\r\n"
                          "ComPort=77\r\n"
                          "last line without end");
    // Owned keys match regardless of case and of blanks around '='. The first match is rewritten
    // and keeps its key text, so 'comport = 5   ' becomes 'comport = 3' and '+7' becomes '7',
    // while the later HOIL=999 is left alone. Keys missing from a section are appended with CRLF
    // after its last non-blank line.
    SystemState state;
    state.ComSettings.ComPort = 3;
    state.Tanks[0].Hoil = 7;
    ASSERT_TRUE(SaveConfig(path_, state).Ok());
    const std::string text = TempFolder::ReadFile(path_);

    const std::string head =
        "; Sondrix settings\r\n"
        "preamble without equals sign\r\n"
        "\r\n"
        "[COM CONFIG]   ; serial\r\n"
        "comport = 3\r\n"
        "Vendor=ACME\r\n"
        "   # a hash comment\r\n"
        "garbage line \xFF\xFE\r\n"
        "ComBits=8\r\n"
        "ComBaudRate=9600\r\n"
        "ComParity=0\r\n"
        "ComStopbits=0\r\n"
        "\r\n"
        "[Custom]\r\n"
        "ComPort=99\r\n"
        "Hoil=12\r\n"
        "\r\n"
        "[tank1]\n"
        "Hoil=7\n"
        "UnknownKey = keep me \n"
        "HOIL=999\n"
        "no equals here\n"
        "Table=\r\n"
        "Version=0000000000\r\n";
    EXPECT_EQ(text.substr(0, head.size()), head);

    // The second [COM CONFIG] is left as foreign text. The unterminated last line gets a CRLF, and
    // the absent sections follow it in file order.
    const std::string tail =
        "Padd2=0\r\n"
        "\n"
        "[COM CONFIG]\r\n"
        "ComPort=77\r\n"
        "last line without end\r\n"
        "[APP CONFIG]\r\n"
        "ConvertTime=3000\r\n"
        "AutoCycle=6000\r\n"
        "[TANK2]\r\n"
        "Table=\r\n";
    EXPECT_NE(text.find(tail), std::string::npos) << text;
    const std::size_t tank1 = text.find("[tank1]");
    const std::string tank1Block = text.substr(tank1, text.find("[COM CONFIG]", tank1) - tank1);
    EXPECT_EQ(tank1Block.find("Hoil=0"), std::string::npos) << "Hoil was added twice";

    // Reloading takes ComPort from the first [COM CONFIG], so 3 wins over the 77 further down.
    SystemState reloaded;
    LoadConfig(path_, reloaded);
    EXPECT_EQ(reloaded.ComSettings.ComPort, 3);
    EXPECT_EQ(reloaded.Tanks[0].Hoil, 7u);
}

// What the file keeps of a tank: everything but the sensor counts, which loading derives, and
// what only a measurement fills in.
STankParams StoredPart(STankParams tank) {
    tank.NumDT = 0;
    tank.NumDP = 0;
    tank.CalTable.clear();
    tank.Preduced = tank.Vmax = tank.Voil = tank.Moil = 0.0f;
    return tank;
}

// Compares only what a save keeps, so a reloaded state can be checked against the state that was
// saved.
void ExpectSameStoredValues(const SystemState& a, const SystemState& b) {
    EXPECT_EQ(a.ComSettings, b.ComSettings);
    EXPECT_EQ(a.MeasurementSettings, b.MeasurementSettings);
    for (int i = 0; i < TankCount; ++i) {
        SCOPED_TRACE("tank index " + std::to_string(i));
        EXPECT_EQ(StoredPart(a.Tanks[i]), StoredPart(b.Tanks[i]));
    }
}

// A save killed half way leaves its temporary file; the next save clears those whose process
// has gone, and leaves alone those of a process still running and files that only look alike.
TEST_F(SaveConfigTest, ClearsTemporariesOfSavesThatDied) {
    const std::string dead = folder_.File(".Sondrix.ini.999999999.0.tmp");
    const std::string living = folder_.File(".Sondrix.ini.1.3.tmp");
    const std::string other = folder_.File(".Sondrix.ini.notapid.0.tmp");
    const std::string unrelated = folder_.File(".Other.ini.999999999.0.tmp");
    for (const std::string& file : {dead, living, other, unrelated})
        TempFolder::WriteFile(file, "half");
    ASSERT_TRUE(SaveConfig(path_, SystemState{}).Ok());
    EXPECT_FALSE(std::filesystem::exists(dead));
    EXPECT_TRUE(std::filesystem::exists(living));
    EXPECT_TRUE(std::filesystem::exists(other));
    EXPECT_TRUE(std::filesystem::exists(unrelated));
}

class SaveLoadSave : public SaveConfigTest, public ::testing::WithParamInterface<std::string> {};

// The second save must reproduce the first byte for byte, which needs every stored value to
// survive the load unchanged. An empty parameter means no file exists before the first save.
TEST_P(SaveLoadSave, GivesIdenticalBytes) {
    if (!GetParam().empty()) TempFolder::WriteFile(path_, GetParam());
    const SystemState original = RichState();
    ASSERT_TRUE(SaveConfig(path_, original).Ok());
    const std::string first = TempFolder::ReadFile(path_);

    SystemState loaded;
    LoadConfig(path_, loaded);
    ExpectSameStoredValues(loaded, original);
    ASSERT_TRUE(SaveConfig(path_, loaded).Ok());
    EXPECT_EQ(TempFolder::ReadFile(path_), first);
}

// The starting files are: none; one with LF line ends, odd spacing and no final line end; and one
// with NUL and 0xFF bytes and a header without its closing bracket.
INSTANTIATE_TEST_SUITE_P(Files, SaveLoadSave,
                         ::testing::Values(""s, "[tank1]\nHoil = 1 \n; note\n\n[X]\ny=1"s,
                                           "\x00\xFF[TANK2\r\r\nIDT0=zz\r\n=\r\n"s));

struct WriteBackCase {
    const char* file;
    const char* wantLine;
    friend void PrintTo(const WriteBackCase& c, std::ostream* os) {
        *os << ::testing::PrintToString(std::string(c.file));
    }
};

class WriteBack : public SaveConfigTest, public ::testing::WithParamInterface<WriteBackCase> {};

// Loaded values are written in their normalised form, keeping the key's own case and spacing.
// ComBits 264 saves as 8, the short id '28a' is padded with zeros, and a clamped ConvertTime
// brings AutoCycle=2000 with it.
TEST_P(WriteBack, LoadedValueIsSavedInItsOwnForm) {
    TempFolder::WriteFile(path_, GetParam().file);
    SystemState state;
    LoadConfig(path_, state);
    ASSERT_TRUE(SaveConfig(path_, state).Ok());
    EXPECT_NE(TempFolder::ReadFile(path_).find(GetParam().wantLine), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, WriteBack,
    ::testing::Values(
        WriteBackCase{"[COM CONFIG]\r\nComBits=264\r\n", "[COM CONFIG]\r\nComBits=8\r\n"},
        WriteBackCase{"[TANK1]\r\nHoil=-5\r\n", "[TANK1]\r\nHoil=-5\r\n"},
        WriteBackCase{"[TANK1]\r\nidt3 = 28ab0cdeff001122\r\n",
                      "[TANK1]\r\nidt3 = 28AB0CDEFF001122\r\n"},
        WriteBackCase{"[TANK1]\r\nIDT3=28a\r\n", "[TANK1]\r\nIDT3=28A0000000000000\r\n"},
        WriteBackCase{"[APP CONFIG]\r\nConvertTime=500\r\n",
                      "[APP CONFIG]\r\nConvertTime=1000\r\nAutoCycle=2000\r\n"}));

// The replaced file's mode 0640 survives, and the folder ends up holding only the saved file, so
// no temporary is left behind.
TEST_F(SaveConfigTest, KeepsTheFileModeAndLeavesNoTemporaryFile) {
    TempFolder::WriteFile(path_, "[COM CONFIG]\r\nComPort=2\r\n");
    std::filesystem::permissions(path_, std::filesystem::perms(0640));
    ASSERT_TRUE(SaveConfig(path_, SystemState()).Ok());
    EXPECT_EQ(std::filesystem::status(path_).permissions(), std::filesystem::perms(0640));
    EXPECT_EQ(folder_.Entries(), std::vector<std::string>{"Sondrix.ini"});
}

// While the new text is written, the temporary file is its owner's alone; only then does it take
// the mode of the file it replaces, whatever that allows.
TEST_F(SaveConfigTest, TemporaryFileIsTheOwnersAloneUntilItTakesTheOldMode) {
    for (const unsigned mode : {0600u, 0640u, 0664u}) {
        TempFolder::WriteFile(path_, "[COM CONFIG]\r\nComPort=2\r\n");
        std::filesystem::permissions(path_, std::filesystem::perms(mode));
        std::vector<unsigned> seen;
        // The hook runs with the temporary's path and descriptor once the text is written. Each
        // save must show mode 0600 at that point, with the file in the target's folder, whatever
        // the final mode.
        SetTemporaryFileHook([&](const std::string& temp, int fd) {
            struct stat st {};
            EXPECT_EQ(::fstat(fd, &st), 0);
            seen.push_back(st.st_mode & 07777);
            EXPECT_EQ(std::filesystem::path(temp).parent_path(), folder_.Path());
            EXPECT_GT(st.st_size, 0) << "the text is not in it yet";
        });
        const FileStatus error = SaveConfig(path_, SystemState());
        // The hook captures this iteration's seen by reference, so it is removed before any ASSERT
        // can leave the test and before seen goes out of scope.
        SetTemporaryFileHook({});
        ASSERT_TRUE(error.Ok());
        EXPECT_EQ(seen, std::vector<unsigned>{0600u}) << std::oct << mode;
        struct stat st {};
        ASSERT_EQ(::stat(path_.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 07777, mode) << std::oct << mode;
    }
}

// A save through a symbolic link leaves the link in place and updates the file it names, whose
// foreign [X] section stays first.
TEST_F(SaveConfigTest, SymbolicLinkStaysALink) {
    const std::string real = folder_.File("real.ini");
    TempFolder::WriteFile(real, "[X]\r\ny=1\r\n");
    std::filesystem::create_symlink("real.ini", path_);
    ASSERT_TRUE(SaveConfig(path_, SystemState()).Ok());
    EXPECT_TRUE(std::filesystem::is_symlink(path_));
    EXPECT_TRUE(TempFolder::ReadFile(real).starts_with("[X]\r\ny=1\r\n[COM CONFIG]\r\n"));
}

}  // namespace

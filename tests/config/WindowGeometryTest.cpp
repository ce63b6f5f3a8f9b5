#include <gtest/gtest.h>

#include <string>

#include "config/Config.h"
#include "config/WindowGeometry.h"
#include "support/TempFolder.h"

using namespace model;
using namespace config;

namespace {

constexpr const char* Section = "TRAFFIC MONITOR";

bool Same(const WindowGeometry& a, const WindowGeometry& b) {
    return a.left == b.left && a.top == b.top && a.width == b.width && a.height == b.height;
}

class WindowGeometryTest : public ::testing::Test {
protected:
    TempFolder folder_;
    std::string path_ = folder_.File("Sondrix.ini");
};

TEST_F(WindowGeometryTest, ReadsBackWhatWasSaved) {
    EXPECT_FALSE(LoadWindowGeometry(path_, Section));  // no file yet
    const WindowGeometry saved{-1200, 35, 1180, 640};
    ASSERT_TRUE(SaveWindowGeometry(path_, Section, saved).Ok());
    const auto loaded = LoadWindowGeometry(path_, Section);
    ASSERT_TRUE(loaded);
    EXPECT_TRUE(Same(*loaded, saved));
    EXPECT_EQ(folder_.Entries(), std::vector<std::string>{"Sondrix.ini"});
}

// The settings of the program and the window's place live side by side: saving one keeps the
// other, whichever is saved last.
TEST_F(WindowGeometryTest, SurvivesSaveConfigAndLeavesItsKeysAlone) {
    SystemState state;
    state.ComSettings.ComPort = 7;
    state.Tanks[2].Hoil = 12345;
    ASSERT_TRUE(SaveConfig(path_, state).Ok());
    const std::string settingsOnly = TempFolder::ReadFile(path_);

    const WindowGeometry place{100, 200, 900, 500};
    ASSERT_TRUE(SaveWindowGeometry(path_, Section, place).Ok());
    const std::string withPlace = TempFolder::ReadFile(path_);
    // The program's own text is untouched; the window's section comes after it.
    EXPECT_EQ(withPlace.substr(0, settingsOnly.size()), settingsOnly);
    EXPECT_NE(withPlace.find("[TRAFFIC MONITOR]\r\nLeft=100\r\nTop=200\r\nWidth=900\r\nHeight=500"),
              std::string::npos);

    state.Tanks[2].Hoil = 777;
    ASSERT_TRUE(SaveConfig(path_, state).Ok());
    const auto loaded = LoadWindowGeometry(path_, Section);
    ASSERT_TRUE(loaded);
    EXPECT_TRUE(Same(*loaded, place));

    SystemState reloaded;
    LoadConfig(path_, reloaded);
    EXPECT_EQ(reloaded.ComSettings.ComPort, 7);
    EXPECT_EQ(reloaded.Tanks[2].Hoil, 777u);

    // A second save of the place changes its keys in place and nothing else.
    ASSERT_TRUE(SaveWindowGeometry(path_, Section, WindowGeometry{1, 2, 3, 4}).Ok());
    const std::string moved = TempFolder::ReadFile(path_);
    EXPECT_EQ(moved.find("[TRAFFIC MONITOR]"), moved.rfind("[TRAFFIC MONITOR]"));
    EXPECT_TRUE(Same(*LoadWindowGeometry(path_, Section), WindowGeometry{1, 2, 3, 4}));
}

TEST_F(WindowGeometryTest, IncompleteOrSenselessEntriesAreIgnored) {
    const char* cases[] = {
        "[TRAFFIC MONITOR]\nLeft=10\nTop=10\nWidth=800\n",             // a key missing
        "[TRAFFIC MONITOR]\nLeft=10\nTop=10\nWidth=0\nHeight=600\n",   // no width
        "[TRAFFIC MONITOR]\nLeft=10\nTop=10\nWidth=800\nHeight=-5\n",  // negative height
        "[TRAFFIC MONITOR]\nLeft=x\nTop=10\nWidth=800\nHeight=600\n",  // not a number
        "[OTHER]\nLeft=10\nTop=10\nWidth=800\nHeight=600\n",           // another section
    };
    for (const char* text : cases) {
        TempFolder::WriteFile(path_, text);
        EXPECT_FALSE(LoadWindowGeometry(path_, Section)) << text;
    }
}

TEST_F(WindowGeometryTest, AFailedSaveSaysWhyAndChangesNothing) {
    // A folder where the file should be can be neither read nor replaced.
    std::filesystem::create_directory(path_);
    EXPECT_FALSE(SaveWindowGeometry(path_, Section, WindowGeometry{1, 2, 3, 4}).Ok());
    EXPECT_TRUE(std::filesystem::is_directory(path_));
    EXPECT_FALSE(LoadWindowGeometry(path_, Section));
}

}  // namespace

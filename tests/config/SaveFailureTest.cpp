#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <csignal>
#include <string>
#include <vector>

#include "TempFolder.h"
#include "config/Config.h"

namespace {

const std::string OldBytes = "; kept\r\n[COM CONFIG]\r\nComPort=4\r\n";

bool SetImmutable(const std::string& path, bool on) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY);
    if (fd < 0) return false;
    int flags = 0;
    bool ok = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    if (ok) {
        flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
        ok = ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    }
    ::close(fd);
    return ok;
}

// Every failed save must leave the old file whole, leave no temporary file behind and name
// the file in its message.
class SaveFailure : public ::testing::Test {
protected:
    void SetUp() override { TempFolder::Write(path_, OldBytes); }
    void TearDown() override {
        if (immutable_) SetImmutable(folder_.Path().string(), false);
    }

    std::string TrySave() {
        SystemState state;
        state.ComSettings.ComPort = 9;
        return SaveConfig(path_, state);
    }
    void ExpectFailureLeavesOldFile() { ExpectOldFileKept(TrySave()); }
    void ExpectOldFileKept(const std::string& error) {
        EXPECT_NE(error, "");
        EXPECT_NE(error.find(path_), std::string::npos) << error;
        EXPECT_EQ(TempFolder::Read(path_), OldBytes);
        EXPECT_EQ(folder_.Entries(), std::vector<std::string>{"Sondrix.ini"});
    }

    TempFolder folder_;
    std::string path_ = folder_.File("Sondrix.ini");
    bool immutable_ = false;  // cleared again even when the test fails
};

// A file without any write bit counts as read-only even for root, as a read-only attribute does.
TEST_F(SaveFailure, ReadOnlyFile) {
    std::filesystem::permissions(path_, std::filesystem::perms(0444));
    ExpectFailureLeavesOldFile();
    EXPECT_EQ(std::filesystem::status(path_).permissions(), std::filesystem::perms(0444));
}

// A disk that fills up while the new file is written, made by a file size limit.
TEST_F(SaveFailure, DiskFullWhileWriting) {
    rlimit old{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old), 0);
    rlimit small = old;
    small.rlim_cur = 64;
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    const std::string error = TrySave();
    // Restored before anything is reported: the limit would also cut a redirected test log.
    ::setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, oldHandler);
    ExpectOldFileKept(error);
}

// A folder in which no file can be created, for root as well.
TEST_F(SaveFailure, ImmutableFolder) {
    immutable_ = SetImmutable(folder_.Path().string(), true);
    if (!immutable_) GTEST_SKIP() << "the file system or the user cannot make a folder immutable";
    ExpectFailureLeavesOldFile();
}

TEST_F(SaveFailure, ReadOnlyFolder) {
    if (::geteuid() == 0) {
        GTEST_SKIP() << "root ignores a folder's permission bits; ImmutableFolder covers this";
    }
    std::filesystem::permissions(folder_.Path(), std::filesystem::perms(0555));
    ExpectFailureLeavesOldFile();
    std::filesystem::permissions(folder_.Path(), std::filesystem::perms(0755));
}

TEST_F(SaveFailure, FolderStandsWhereTheFileShouldBe) {
    const std::string target = folder_.File("Taken.ini");
    std::filesystem::create_directory(target);
    TempFolder::Write(target + "/inside", "x");
    const std::string error = SaveConfig(target, SystemState());
    EXPECT_NE(error.find(target), std::string::npos) << error;
    EXPECT_EQ(TempFolder::Read(target + "/inside"), "x");
    EXPECT_EQ(folder_.Entries(), (std::vector<std::string>{"Sondrix.ini", "Taken.ini"}));
}

TEST_F(SaveFailure, MissingFolder) {
    const std::string target = folder_.File("absent/Sondrix.ini");
    const std::string error = SaveConfig(target, SystemState());
    EXPECT_NE(error.find(target), std::string::npos) << error;
    EXPECT_FALSE(std::filesystem::exists(folder_.File("absent")));
}

}  // namespace

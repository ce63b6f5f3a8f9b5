#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <csignal>
#include <string>
#include <vector>

#include "config/Config.h"
#include "support/ImmutableFolder.h"
#include "support/TempFolder.h"

using namespace model;
using namespace config;

namespace {

const std::string OldBytes = "; kept\r\n[COM CONFIG]\r\nComPort=4\r\n";

// Every failed save must leave the old file whole, leave no temporary file behind and say why;
// the windows word it, naming the file (tests/ui/OperatorTextsTest.cpp).
class SaveFailure : public ::testing::Test {
protected:
    void SetUp() override { TempFolder::WriteFile(path_, OldBytes); }
    void TearDown() override {
        if (immutable_) SetImmutable(folder_.Path().c_str(), false);
        if (readOnly_) std::filesystem::permissions(folder_.Path(), std::filesystem::perms(0755));
    }

    // Makes the folder take no new file, for root as well: root ignores a folder's permission
    // bits, but not its immutable attribute.
    bool LockFolder() {
        if (::geteuid() == 0) return immutable_ = SetImmutable(folder_.Path().c_str(), true);
        std::filesystem::permissions(folder_.Path(), std::filesystem::perms(0555));
        return readOnly_ = true;
    }

    FileStatus TrySave() {
        SystemState state;
        state.ComSettings.ComPort = 9;
        return SaveConfig(path_, state);
    }
    void ExpectFailureLeavesOldFile(FileError why) { ExpectOldFileKept(TrySave(), why); }
    void ExpectOldFileKept(const FileStatus& error, FileError why) {
        EXPECT_FALSE(error.Ok());
        EXPECT_EQ(error.error, why);
        EXPECT_EQ(TempFolder::ReadFile(path_), OldBytes);
        EXPECT_EQ(folder_.Entries(), std::vector<std::string>{"Sondrix.ini"});
    }

    TempFolder folder_;
    std::string path_ = folder_.File("Sondrix.ini");
    bool immutable_ = false;  // cleared again even when the test fails
    bool readOnly_ = false;
};

// A file without any write bit counts as read-only even for root, as a read-only attribute does.
TEST_F(SaveFailure, ReadOnlyFile) {
    std::filesystem::permissions(path_, std::filesystem::perms(0444));
    ExpectFailureLeavesOldFile(FileError::WriteProtected);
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
    const FileStatus error = TrySave();
    // Restored before anything is reported: the limit would also cut a redirected test log.
    ::setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, oldHandler);
    ExpectOldFileKept(error, FileError::SizeLimit);
}

// A folder that takes no new file still holds a file that may be written: the save writes it in
// place, and says nothing.
TEST_F(SaveFailure, LockedFolderIsSavedInPlace) {
    std::filesystem::permissions(path_, std::filesystem::perms(0640));
    struct stat before {};
    ASSERT_EQ(::stat(path_.c_str(), &before), 0);
    if (!LockFolder()) GTEST_SKIP() << "the file system or the user cannot lock a folder";
    EXPECT_TRUE(TrySave().Ok());
    struct stat after {};
    ASSERT_EQ(::stat(path_.c_str(), &after), 0);
    EXPECT_EQ(after.st_ino, before.st_ino) << "not written in place";
    EXPECT_EQ(after.st_mode & 07777, 0640u);
    const std::string saved = TempFolder::ReadFile(path_);
    EXPECT_TRUE(saved.starts_with("; kept\r\n[COM CONFIG]\r\nComPort=9\r\n")) << saved;
    EXPECT_NE(saved.find("[TANK16]\r\n"), std::string::npos);
    SystemState loaded;
    LoadConfig(path_, loaded);
    EXPECT_EQ(loaded.ComSettings.ComPort, 9);
    EXPECT_EQ(folder_.Entries(), std::vector<std::string>{"Sondrix.ini"});
}

// A write-protected file stays as it is in a locked folder too.
TEST_F(SaveFailure, ReadOnlyFileInALockedFolder) {
    std::filesystem::permissions(path_, std::filesystem::perms(0444));
    if (!LockFolder()) GTEST_SKIP() << "the file system or the user cannot lock a folder";
    ExpectFailureLeavesOldFile(FileError::WriteProtected);
}

// The disk fills up while the file is written in place: the old text is put back.
TEST_F(SaveFailure, DiskFullWhileWritingInPlace) {
    if (!LockFolder()) GTEST_SKIP() << "the file system or the user cannot lock a folder";
    rlimit old{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old), 0);
    rlimit small = old;
    small.rlim_cur = 64;
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    const FileStatus error = TrySave();
    ::setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, oldHandler);
    ExpectOldFileKept(error, FileError::SizeLimit);
}

TEST_F(SaveFailure, FolderStandsWhereTheFileShouldBe) {
    const std::string target = folder_.File("Taken.ini");
    std::filesystem::create_directory(target);
    TempFolder::WriteFile(target + "/inside", "x");
    EXPECT_EQ(SaveConfig(target, SystemState()).error, FileError::FolderInPlace);
    EXPECT_EQ(TempFolder::ReadFile(target + "/inside"), "x");
    EXPECT_EQ(folder_.Entries(), (std::vector<std::string>{"Sondrix.ini", "Taken.ini"}));
}

TEST_F(SaveFailure, MissingFolder) {
    const std::string target = folder_.File("absent/Sondrix.ini");
    EXPECT_EQ(SaveConfig(target, SystemState()).error, FileError::FolderMissing);
    EXPECT_FALSE(std::filesystem::exists(folder_.File("absent")));
}

}  // namespace

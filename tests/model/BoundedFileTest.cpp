/*
 * Checks ReadBoundedFile, which returns a file's bytes with an outcome. It refuses a file larger
 * than the limit and anything that is not a regular file. For a refusal it also reports an errno
 * value, as the missing path and the directory show.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <ostream>
#include <string>

#include "model/BoundedFile.h"
#include "support/TempFolder.h"

using namespace model;

namespace {

using Outcome = BoundedRead::Outcome;

TEST(ReadBoundedFile, ReadsAWholeFileUpToTheLimit) {
    TempFolder folder;
    const std::string path = folder.Write("f", "0123456789");
    const BoundedRead at = ReadBoundedFile(path, 10);
    EXPECT_EQ(at.outcome, Outcome::Ok);
    EXPECT_EQ(at.bytes, "0123456789");
    // The limit is inclusive: ten bytes pass a limit of 10 and fail a limit of 9, and an empty
    // file passes even a limit of 0.
    EXPECT_EQ(ReadBoundedFile(path, 9).outcome, Outcome::TooLarge);
    EXPECT_EQ(ReadBoundedFile(folder.Write("empty", ""), 0).outcome, Outcome::Ok);
}

TEST(ReadBoundedFile, RefusesWhatIsNoRegularFile) {
    TempFolder folder;
    const BoundedRead missing = ReadBoundedFile((folder.Path() / "absent").string(), 100);
    EXPECT_EQ(missing.outcome, Outcome::Missing);
    EXPECT_EQ(missing.error, ENOENT);
    const BoundedRead dir = ReadBoundedFile(folder.Path().string(), 100);
    EXPECT_EQ(dir.outcome, Outcome::NotRegular);
    EXPECT_EQ(dir.error, EISDIR);
    // Character devices are refused too, /dev/zero included, although reading it would never reach
    // an end.
    EXPECT_EQ(ReadBoundedFile("/dev/null", 100).outcome, Outcome::NotRegular);
    EXPECT_EQ(ReadBoundedFile("/dev/zero", 100).outcome, Outcome::NotRegular);
}

// Files of /proc report no size; what they hold is still read, and no further than the limit.
TEST(ReadBoundedFile, AFileWithoutASizeIsStillBounded) {
    const BoundedRead status = ReadBoundedFile("/proc/self/status", 1 << 20);
    ASSERT_EQ(status.outcome, Outcome::Ok);
    EXPECT_NE(status.bytes.find("Pid:"), std::string::npos);
    // The status file holds more than 16 bytes, so even without a reported size the read is
    // refused as TooLarge.
    EXPECT_EQ(ReadBoundedFile("/proc/self/status", 16).outcome, Outcome::TooLarge);
}

}  // namespace

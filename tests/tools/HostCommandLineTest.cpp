/*
 * Checks how ParseCommandLine turns an argument list into an action, an error text, a device, a
 * timeout and a frame plan. A table of named cases drives one parameterised test. A separate test
 * checks how PlanFromWords builds poll, start, frame and raw plans into one reused plan.
 */
#include <gtest/gtest.h>

#include "tools/HostCommandLine.h"

using namespace hosttool;

namespace {

using Action = CommandLine::Action;

// One row of the table: the arguments, and what the parsed line must hold.
struct LineCase {
    const char* name;
    std::vector<std::string> args;
    Action action;
    const char* error;   // "" when the line is sound
    const char* device;  // for sound lines that run
    long timeoutMs;
    std::vector<std::string> frames;
    // Lets gtest name a failing case instead of dumping its bytes.
    friend void PrintTo(const LineCase& c, std::ostream* os) { *os << c.name; }
};

class Lines : public ::testing::TestWithParam<LineCase> {};

TEST_P(Lines, AreReadBeforeAnyDevice) {
    const LineCase& c = GetParam();
    const CommandLine line = ParseCommandLine(c.args);
    EXPECT_EQ(line.error, c.error);
    EXPECT_EQ(line.action, c.action);
    // Help, Version and refused lines carry no device or plan, so only their error and action are
    // compared.
    if (*c.error || c.action != Action::Run) return;
    EXPECT_EQ(line.device, c.device);
    // The count is compared with the number given to --timeout, for example 250 or 40, and with
    // 1000 when no timeout is given.
    EXPECT_EQ(line.timeout.count(), c.timeoutMs);
    EXPECT_EQ(line.plan.frames, c.frames);
}

// The expected frame for "status 0". It is shared by every case that ends in those words.
const std::vector<std::string> Status0{"@000C0033*\r"};

// The cases cover separate and joined option values, "--" ending the options, and help or version
// winning wherever they stand among the options. A word after the device is always a command word,
// so "--help" there is an unknown command. A negative number after a command stays a value: -1 is
// written as FFFF.
INSTANTIATE_TEST_SUITE_P(
    Cases, Lines,
    ::testing::Values(
        LineCase{"Plain", {"/dev/x", "status", "0"}, Action::Run, "", "/dev/x", 1000, Status0},
        LineCase{"Timeout",
                 {"--timeout", "250", "/dev/x", "status", "0"},
                 Action::Run,
                 "",
                 "/dev/x",
                 250,
                 Status0},
        LineCase{"TimeoutJoined",
                 {"--timeout=40", "/dev/x", "status", "0"},
                 Action::Run,
                 "",
                 "/dev/x",
                 40,
                 Status0},
        LineCase{"DashedDeviceAfterEnd",
                 {"--", "-odd", "status", "0"},
                 Action::Run,
                 "",
                 "-odd",
                 1000,
                 Status0},
        LineCase{"NegativeValueIsNoOption",
                 {"/dev/x", "write", "0", "0x0D", "-1"},
                 Action::Run,
                 "",
                 "/dev/x",
                 1000,
                 {"@0083030DFFFF3C*\r"}},
        LineCase{"Help", {"--help"}, Action::Help, "", "", 0, {}},
        LineCase{
            "ShortHelpWinsOverTheRest", {"-h", "/dev/x", "bogus"}, Action::Help, "", "", 0, {}},
        LineCase{"HelpAfterTimeout", {"--timeout", "5", "--help"}, Action::Help, "", "", 0, {}},
        LineCase{"Version", {"--version"}, Action::Version, "", "", 0, {}},
        LineCase{"UnknownOption",
                 {"--bogus", "/dev/x", "status", "0"},
                 Action::Run,
                 "unknown option --bogus",
                 "",
                 0,
                 {}},
        LineCase{"UnknownShortOption", {"-x"}, Action::Run, "unknown option -x", "", 0, {}},
        LineCase{"TimeoutWithoutValue",
                 {"--timeout"},
                 Action::Run,
                 "--timeout takes milliseconds, 1 to 600000",
                 "",
                 0,
                 {}},
        LineCase{"TimeoutNotANumber",
                 {"--timeout", "/dev/x", "status", "0"},
                 Action::Run,
                 "--timeout takes milliseconds, 1 to 600000",
                 "",
                 0,
                 {}},
        LineCase{"NoDevice", {}, Action::Run, "a device and a command are needed", "", 0, {}},
        LineCase{
            "NoCommand", {"/dev/x"}, Action::Run, "a device and a command are needed", "", 0, {}},
        LineCase{"UnknownCommand",
                 {"/nonexistent", "bogus", "0"},
                 Action::Run,
                 "unknown command: bogus",
                 "",
                 0,
                 {}},
        LineCase{"OptionAfterDeviceIsACommandWord",
                 {"/dev/x", "--help"},
                 Action::Run,
                 "unknown command: --help",
                 "",
                 0,
                 {}}),
    [](const auto& info) { return std::string(info.param.name); });

// One plan object is reused across calls, so each call must reset what it does not set. For
// example, start clears the poll flag left by the earlier poll.
TEST(Plans, PollAndStart) {
    HostPlan plan;
    EXPECT_EQ(PlanFromWords(
                  {"poll", "--every", "500", "--count", "2", "0-1", "level,thermometer:3"}, plan),
              "");
    EXPECT_TRUE(plan.poll);
    EXPECT_EQ(plan.every, 500);
    EXPECT_EQ(plan.count, 2);
    // Units 0-1 with two reads each give four frames.
    EXPECT_EQ(plan.frames.size(), 4u);
    EXPECT_EQ(plan.frames.front(), "@00040044*\r");

    // The result of rfind(..., 0) is 0 only when the error begins with this text, so more may
    // follow it.
    EXPECT_EQ(PlanFromWords({"poll", "0", "write:0x01"}, plan).rfind("poll repeats reads only", 0),
              0u);
    EXPECT_EQ(PlanFromWords({"start", "0"}, plan), "");
    EXPECT_FALSE(plan.replyExpected);
    EXPECT_FALSE(plan.poll);
    // frame takes only a body and completes it with check digits, "*" and CR, which yields the
    // same frame as status 0.
    EXPECT_EQ(PlanFromWords({"frame", "@000C00"}, plan), "");
    EXPECT_EQ(plan.frames, Status0);
    // raw without its text is refused with a message of its own.
    EXPECT_EQ(PlanFromWords({"raw"}, plan), "raw takes one text");
}

}  // namespace

/*
 * Checks the text helpers: splitting raw bytes into lines, looking up name=value entries, counting
 * lines and reading a file. The splitting cases run through one parameterised test, and file
 * reading uses a temporary folder that is removed when the test ends.
 */
#include <gtest/gtest.h>

#include <cctype>
#include <ostream>
#include <string>
#include <vector>

#include "Utf16.h"
#include "model/TextLines.h"
#include "support/TempFolder.h"

using namespace model;

namespace {

using Lines = std::vector<std::string>;
using namespace std::string_literals;

struct SplitCase {
    const char* what;
    std::string bytes;
    Lines lines;
};

void PrintTo(const SplitCase& c, std::ostream* os) {
    *os << c.what;
}

class Split : public ::testing::TestWithParam<SplitCase> {};

TEST_P(Split, Lines) {
    EXPECT_EQ(SplitTextLines(GetParam().bytes), GetParam().lines);
}

// CR, LF and CRLF each end one line, and a last line needs no end. LF then CR counts as two ends,
// which is why a text ending in LF CR gives a final empty line. A UTF-8 mark is dropped. UTF-16
// with either mark becomes UTF-8, with a lone surrogate or an odd last byte turned into U+FFFD.
// Unmarked bytes pass unchanged.
INSTANTIATE_TEST_SUITE_P(
    LineEndsAndMarks, Split,
    ::testing::Values(SplitCase{"empty", "", {}}, SplitCase{"lf", "a=1\nb=2\n", {"a=1", "b=2"}},
                      SplitCase{"crlf", "a=1\r\nb=2\r\n", {"a=1", "b=2"}},
                      SplitCase{"cr only", "a=1\rb=2\r", {"a=1", "b=2"}},
                      SplitCase{"no final end", "a=1\nb=2", {"a=1", "b=2"}},
                      SplitCase{"mixed and empty lines", "a\r\n\n\rb\n\r", {"a", "", "", "b", ""}},
                      SplitCase{"lf cr is two ends", "a\n\rb", {"a", "", "b"}},
                      SplitCase{"utf-8 mark", "\xEF\xBB\xBFH=1\n", {"H=1"}},
                      SplitCase{"utf-8 mark only", "\xEF\xBB\xBF", {}},
                      SplitCase{
                          "utf-16 le", Utf16("H=1\r\n150=2 3\r\n", false), {"H=1", "150=2 3"}},
                      SplitCase{"utf-16 be", Utf16("H=1\r150=2 3", true), {"H=1", "150=2 3"}},
                      SplitCase{"utf-16 le non-ascii",
                                "\xFF\xFE\x16\x04=\x00\x3D\xD8\x00\xDE"s,
                                {"\xD0\x96=\xF0\x9F\x98\x80"}},
                      SplitCase{"utf-16 lone surrogate and odd byte",
                                "\xFF\xFE\x00\xD8\x41\x00\x42"s,
                                {"\xEF\xBF\xBD"
                                 "A\xEF\xBF\xBD"}},
                      SplitCase{"no mark keeps the bytes", "\xC0\xE1=1\n", {"\xC0\xE1=1"}}),
    [](const auto& info) {
        std::string name;
        for (char c : std::string(info.param.what))
            name += std::isalnum(c) ? c : '_';
        return name;
    });

// The value is everything after the first '=' of the first line whose name matches regardless of
// case, so h=10 wins over H=20 and A==b yields =b. A line without '=' never matches.
TEST(FindEntry, FirstMatchIgnoringCase) {
    const Lines lines{"no equals sign", "h=10", "H=20", "150=1", "150=2", "=7", "A==b"};
    EXPECT_EQ(FindEntry(lines, "H"), "10");
    EXPECT_EQ(FindEntry(lines, "150"), "1");
    EXPECT_EQ(FindEntry(lines, "a"), "=b");
    EXPECT_EQ(FindEntry(lines, "no equals sign"), std::nullopt);
    EXPECT_EQ(FindEntry(lines, "151"), std::nullopt);
}

// Names are compared as written, blanks included, so "150 " finds "150 =1" and nothing asked here
// finds " 151".
TEST(FindEntry, BlanksAroundTheNameCount) {
    const Lines lines{"150 =1", " 151=2", "152=3"};
    EXPECT_EQ(FindEntry(lines, "150"), std::nullopt);
    EXPECT_EQ(FindEntry(lines, "151"), std::nullopt);
    EXPECT_EQ(FindEntry(lines, "150 "), "1");
    EXPECT_EQ(FindEntry(lines, "152"), "3");
}

TEST(ReadTextLines, ReadsAFile) {
    TempFolder folder;
    Lines lines;
    ASSERT_TRUE(ReadTextLines(folder.Write("t.txt", "\xEF\xBB\xBFH=5\r\n1=2\r\n"), lines));
    EXPECT_EQ(lines, (Lines{"H=5", "1=2"}));
}

// An empty file is a successful read and replaces the old lines with none.
TEST(ReadTextLines, EmptyFileIsRead) {
    TempFolder folder;
    Lines lines{"old"};
    EXPECT_TRUE(ReadTextLines(folder.Write("empty.txt", ""), lines));
    EXPECT_TRUE(lines.empty());
}

TEST(CountLines, CountsAsTheLinesAreSplit) {
    for (const std::string text : {"", "a", "a\n", "a\r\nb", "\r\r\n\n", "a\n\rb\r"}) {
        EXPECT_EQ(CountLines(text), SplitTextLines(text).size()) << text;
    }
}

// An empty path, a missing file and a folder all fail without touching the lines.
TEST(ReadTextLines, FailuresLeaveTheLinesAlone) {
    TempFolder folder;
    Lines lines{"old"};
    EXPECT_FALSE(ReadTextLines("", lines));
    EXPECT_FALSE(ReadTextLines((folder.Path() / "missing.txt").string(), lines));
    EXPECT_FALSE(ReadTextLines(folder.Path().string(), lines));
    EXPECT_EQ(lines, Lines{"old"});
}

}  // namespace

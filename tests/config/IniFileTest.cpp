/*
 * Tests IniFile's reading and rewriting of INI text with GoogleTest: a table of Get cases,
 * whole-output checks that Set touches only the line it changes, round trips of awkward values
 * through Text and a fresh parse, and random and huge inputs that must come back byte for byte.
 * Sections and keys match regardless of case, only the first of a repeated section counts, and Get
 * tells an absent key (nullopt) from an empty value.
 */
#include <gtest/gtest.h>

#include <optional>
#include <random>
#include <string>

#include "config/IniFile.h"

using namespace config;

namespace {

using namespace std::string_literals;

struct GetCase {
    const char* name;
    std::string text;
    const char* section;
    const char* key;
    std::optional<std::string> want;
    // Lets GoogleTest print a failing case by its name instead of its bytes.
    friend void PrintTo(const GetCase& c, std::ostream* os) { *os << c.name; }
};

class IniGet : public ::testing::TestWithParam<GetCase> {};

TEST_P(IniGet, FindsTheValue) {
    const GetCase& c = GetParam();
    EXPECT_EQ(IniFile(c.text).Get(c.section, c.key), c.want);
}

// Line ends may be CRLF, LF, CR or CR CR LF, a leading UTF-8 BOM is skipped, and 8-bit bytes and
// NUL stay raw; the NUL case uses the s suffix so the literal keeps its embedded zero byte instead
// of ending there.
INSTANTIATE_TEST_SUITE_P(
    Cases, IniGet,
    ::testing::Values(
        GetCase{"plain", "[A]\r\nk=v\r\n", "A", "k", "v"},
        GetCase{"section case", "[tank1]\r\nHoil=5\r\n", "TANK1", "Hoil", "5"},
        GetCase{"key case", "[A]\r\nhOIL=5\r\n", "A", "Hoil", "5"},
        GetCase{"blanks trimmed", "  [ A ]  \r\n \t k \t= \t v w \t\r\n", "A", "k", "v w"},
        GetCase{"text after bracket", "[A] ; note\r\nk=v\r\n", "A", "k", "v"},
        GetCase{"header without bracket", "[A\r\nk=v\r\n", "A", "k", "v"},
        GetCase{"empty value is present", "[A]\r\nk=\r\n", "A", "k", ""},
        GetCase{"second '=' in value", "[A]\r\nk=a=b\r\n", "A", "k", "a=b"},
        GetCase{"quotes removed", "[A]\r\nk=\" v \"\r\n", "A", "k", " v "},
        GetCase{"lone quote kept", "[A]\r\nk=\"v\r\n", "A", "k", "\"v"},
        GetCase{"first key wins", "[A]\r\nk=1\r\nK=2\r\n", "A", "k", "1"},
        GetCase{"repeated section ignored", "[A]\r\nk=1\r\n[B]\r\n[a]\r\nk=2\r\nj=3\r\n", "A", "j",
                std::nullopt},
        GetCase{"key before any section", "k=1\r\n[A]\r\n", "A", "k", std::nullopt},
        GetCase{"key of another section", "[A]\r\nk=1\r\n[B]\r\n", "B", "k", std::nullopt},
        GetCase{"missing section", "[A]\r\nk=1\r\n", "C", "k", std::nullopt},
        GetCase{"comment is no key", "[A]\r\n;k=1\r\n#k=2\r\n", "A", ";k", std::nullopt},
        GetCase{"line without '='", "[A]\r\nk\r\n", "A", "k", std::nullopt},
        GetCase{"empty key name", "[A]\r\n=5\r\n", "A", "", std::nullopt},
        GetCase{"LF line ends", "[A]\nk=v\n", "A", "k", "v"},
        GetCase{"CR line ends", "[A]\rk=v\rj=w", "A", "j", "w"},
        GetCase{"CR CR LF", "[A]\r\r\nk=v\r\r\n", "A", "k", "v"},
        GetCase{"UTF-8 BOM", "\xEF\xBB\xBF[A]\r\nk=v\r\n", "A", "k", "v"},
        GetCase{"8-bit bytes raw", "[A]\r\nk=\xCF\xF0\xE8\xE2\xE5\xF2\r\n", "A", "k",
                "\xCF\xF0\xE8\xE2\xE5\xF2"},
        GetCase{"NUL inside value", "[A]\r\nk=1\0002\r\n"s, "A", "k", "1\0002"s}));

// The whole output is given: every line not set stays byte for byte, line ends included.
TEST(IniSet, ReplacesInPlaceAndKeepsEverythingElse) {
    // Lines that are neither headers nor keys, such as "odd line", and mixed line ends must
    // survive as they are.
    IniFile ini(
        "; head\r\n"
        "[A]\r\n"
        "  Key = old value  \r\n"
        "odd line\n"
        "other=1\r"
        "\r\n"
        "[B]\r\n"
        "k=1\r\n");
    // Section and key match regardless of case; the line keeps its own spelling, leading blanks
    // and the blanks around '=', and only the value and its trailing blanks are replaced.
    ini.Set("a", "KEY", "new");
    EXPECT_EQ(ini.Text(),
              "; head\r\n"
              "[A]\r\n"
              "  Key = new\r\n"
              "odd line\n"
              "other=1\r"
              "\r\n"
              "[B]\r\n"
              "k=1\r\n");
}

TEST(IniSet, UnchangedValueLeavesTheLineAlone) {
    const std::string text = "[A]\r\nk =  5   \r\n";
    IniFile ini(text);
    // Setting the value the line already holds leaves its odd spacing untouched.
    ini.Set("A", "k", "5");
    EXPECT_EQ(ini.Text(), text);
}

TEST(IniSet, NewKeysGoBeforeTheBlankLinesThatCloseTheSection) {
    // New keys go after the section's last non-blank line, comment included, so the blank lines
    // before [B] stay between the sections.
    IniFile ini("[A]\nk=1\n; about A\n\n\n[B]\nj=2\n");
    ini.Set("A", "n1", "x");
    ini.Set("A", "n2", "y");
    ini.Set("B", "n3", "z");
    ini.Set("A", "n1", "x2");  // an added key is replaced, not added twice
    EXPECT_EQ(ini.Text(), "[A]\nk=1\n; about A\nn1=x2\nn2=y\n\n\n[B]\nj=2\nn3=z\n");
}

TEST(IniSet, NewSectionsGoAtTheEndAndEndLikeTheFirstLine) {
    // Added lines copy the first line's end, CRLF here, and the unterminated last line gets one
    // before anything is appended.
    IniFile ini("[A]\r\nk=1");  // no line end after the last line
    ini.Set("A", "j", "2");
    ini.Set("C", "m", "3");
    EXPECT_EQ(ini.Text(), "[A]\r\nk=1\r\nj=2\r\n[C]\r\nm=3\r\n");

    IniFile lf("[A]\nk=1\n");
    lf.Set("C", "m", "3");
    EXPECT_EQ(lf.Text(), "[A]\nk=1\n[C]\nm=3\n");
}

TEST(IniSet, EmptyTextGetsCrLfLines) {
    // With no text to copy from, added lines end in CRLF, and an empty value is still written as
    // "L=".
    IniFile ini;
    ini.Set("S", "K", "V");
    ini.Set("S", "L", "");
    EXPECT_EQ(ini.Text(), "[S]\r\nK=V\r\nL=\r\n");
}

TEST(IniSet, KeyInRepeatedSectionIsNotTouched) {
    // Only the first [A] counts, so j=3 is added there and the later [A] keeps j=2.
    IniFile ini("[A]\r\nk=1\r\n[A]\r\nj=2\r\n");
    ini.Set("A", "j", "3");
    EXPECT_EQ(ini.Text(), "[A]\r\nk=1\r\nj=3\r\n[A]\r\nj=2\r\n");
}

class IniValueRoundTrip : public ::testing::TestWithParam<std::string> {};

TEST_P(IniValueRoundTrip, ReadsBackAsSet) {
    // Each value is written over an existing key and as a new one, then read back from a fresh
    // parse of Text and from the same object, so Set must write blanks and quotes in a form Get
    // undoes.
    IniFile ini("[A]\r\nk=old\r\n");
    ini.Set("A", "k", GetParam());
    ini.Set("A", "new", GetParam());
    const IniFile reread(ini.Text());
    EXPECT_EQ(reread.Get("A", "k"), GetParam());
    EXPECT_EQ(reread.Get("A", "new"), GetParam());
    EXPECT_EQ(ini.Get("A", "new"), GetParam());
}

// Values that look like syntax, such as quotes, '=', ';' or brackets, and all-blank ones are the
// cases most easily altered on reread.
INSTANTIATE_TEST_SUITE_P(Values, IniValueRoundTrip,
                         ::testing::Values("", "x", " lead", "trail ", "\tboth\t", "\"quoted\"",
                                           "\"", "\"\"", "a=b", "; not a comment", "[not]",
                                           "\xC0\xFF\x80", "1\0002"s, "   "));

TEST(IniSet, LineBreakInValueCannotStartANewLine) {
    IniFile ini("[A]\r\n");
    // Nothing after the first CR or LF in a value survives, so the injected Hsens=9 never becomes
    // a key.
    ini.Set("A", "k", "safe\r\nHsens=9");
    ini.Set("A", "j", "x\ry");
    const IniFile reread(ini.Text());
    EXPECT_EQ(reread.Get("A", "k"), "safe");
    EXPECT_EQ(reread.Get("A", "j"), "x");
    EXPECT_EQ(reread.Get("A", "Hsens"), std::nullopt);
}

// Any bytes at all parse, come out unchanged when nothing is set, and take new keys.
TEST(IniCorrupt, AnyBytesSurviveUnchanged) {
    // A fixed seed makes every round reproducible from its number.
    std::mt19937 random(12345);
    std::uniform_int_distribution<int> byte(0, 255);
    const std::string alphabet = "[]=;#\r\n\t \0aA"s;
    std::uniform_int_distribution<std::size_t> pick(0, alphabet.size() - 1);
    for (int round = 0; round < 200; ++round) {
        // Round n has 7n bytes, from none up to 1393; odd rounds take any byte, even ones only INI
        // punctuation, blanks, line ends, NUL and two letters.
        std::string text(static_cast<std::size_t>(round * 7), '\0');
        for (char& c : text) {
            c = (round % 2) ? static_cast<char>(byte(random)) : alphabet[pick(random)];
        }
        IniFile ini(text);
        // ASSERT stops at the first round whose text does not come back unchanged, before Set is
        // tried on it.
        ASSERT_EQ(ini.Text(), text) << "round " << round;
        ini.Set("A", "k", "v");
        ini.Set("New", "k", "w");
        const IniFile reread(ini.Text());
        EXPECT_EQ(reread.Get("A", "k"), "v") << "round " << round;
        // The added section and key are found again when asked for in other case.
        EXPECT_EQ(reread.Get("new", "K"), "w") << "round " << round;
    }
}

TEST(IniCorrupt, VeryLongLineAndValue) {
    const std::string longValue(1 << 20, 'x');
    // A 1 MiB line of '=' has an empty key name, so it is no key and must not keep the parse from
    // reaching k.
    const std::string text = "[A]\r\n" + std::string(1 << 20, '=') + "\r\nk=" + longValue + "\r\n";
    IniFile ini(text);
    EXPECT_EQ(ini.Text(), text);
    EXPECT_EQ(ini.Get("A", "k"), longValue);
}

}  // namespace

/*
 * Tests that DecodeIni and EncodeIni turn file bytes into text and back, either unchanged or as
 * UTF-16 with a byte-order mark, and refuse bytes they could not write back the same. It also
 * checks that GaugeTextToUtf8 and Utf8ToGaugeText map between UTF-8 and single-byte gauge text. It
 * then checks that LoadConfig and SaveConfig read a UTF-16 file and save it again in the same byte
 * order, and that a file they cannot decode gives defaults and is never overwritten. The local
 * Utf16 helper builds the UTF-16 input independently.
 */
#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>

#include "config/Config.h"
#include "config/IniEncoding.h"
#include "support/TempFolder.h"

using namespace model;
using namespace config;

namespace {

using namespace std::string_literals;

// UTF-16 of a UTF-8 text, with its byte-order mark, made without the code under test.
std::string Utf16(const std::string& utf8, bool bigEndian) {
    std::u32string chars;
    for (std::size_t i = 0; i < utf8.size();) {
        const auto b = static_cast<unsigned char>(utf8[i]);
        // The lead byte gives the length. For example, 0xD0 is below 0xE0, so two bytes: its low 5
        // bits (mask 0x1F) are followed by 6 bits from each continuation byte.
        const int length = b < 0x80 ? 1 : b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4;
        char32_t c = length == 1 ? b : length == 2 ? b & 0x1F : length == 3 ? b & 0x0F : b & 0x07;
        for (int k = 1; k < length; ++k)
            c = (c << 6) | (static_cast<unsigned char>(utf8[i + k]) & 0x3F);
        chars += c;
        i += length;
    }
    // The byte-order mark comes first: FF FE for little-endian, FE FF for big-endian.
    std::string out = bigEndian ? "\xFE\xFF" : "\xFF\xFE";
    // Writes one 16-bit unit in the chosen order; 0x1234 becomes 34 12 little-endian and 12 34
    // big-endian.
    const auto unit = [&](char32_t u) {
        const char high = static_cast<char>(u >> 8);
        const char low = static_cast<char>(u & 0xFF);
        out += bigEndian ? high : low;
        out += bigEndian ? low : high;
    };
    for (const char32_t c : chars) {
        if (c < 0x10000) {
            unit(c);
        } else {
            // A character above 0xFFFF becomes a surrogate pair. For example, 0x10400 − 0x10000 =
            // 0x400, which gives 0xD800 + 1 = 0xD801 and then 0xDC00 + 0 = 0xDC00.
            unit(0xD800 + ((c - 0x10000) >> 10));
            unit(0xDC00 + ((c - 0x10000) & 0x3FF));
        }
    }
    return out;
}

struct DecodeCase {
    const char* name;
    std::string bytes;
    std::optional<IniEncoding> encoding;  // nothing: the bytes cannot be read back
    std::string text;
    friend void PrintTo(const DecodeCase& c, std::ostream* os) { *os << c.name; }
};

class Decode : public ::testing::TestWithParam<DecodeCase> {};

// What is read gives the very same bytes when written back; what could not is not read at all.
TEST_P(Decode, ReadsWhatWritesBackUnchanged) {
    const DecodeCase& c = GetParam();
    const std::optional<IniText> decoded = DecodeIni(c.bytes);
    // Whether the bytes can be read at all must match the case; an unreadable case stops here.
    ASSERT_EQ(decoded.has_value(), c.encoding.has_value());
    if (!decoded) return;
    EXPECT_EQ(decoded->encoding, *c.encoding);
    EXPECT_EQ(decoded->text, c.text);
    // The check on which the whole scheme rests: re-encoding with the detected encoding must give
    // back the exact input bytes.
    EXPECT_EQ(EncodeIni(decoded->text, decoded->encoding), c.bytes);
}

// The comment line holds non-ASCII UTF-8, so the "Plain" case shows such bytes passing through as
// Bytes unchanged.
const std::string Text = "; заметка\r\n[COM CONFIG]\r\nComPort=7\r\n";

// A UTF-8 mark is not removed and stays part of the text. Unpaired surrogates, an odd byte count
// and both UTF-32 marks are refused, even though the little-endian UTF-32 mark begins with the
// UTF-16 little-endian one.
INSTANTIATE_TEST_SUITE_P(
    Files, Decode,
    ::testing::Values(
        DecodeCase{"Plain", Text, IniEncoding::Bytes, Text},
        DecodeCase{"Utf8MarkStaysInTheText", "\xEF\xBB\xBF" + Text, IniEncoding::Bytes,
                   "\xEF\xBB\xBF" + Text},
        DecodeCase{"Windows1251", "\xC7\xE0\xEC\xE5\xF2\xEA\xE0\r\n", IniEncoding::Bytes,
                   "\xC7\xE0\xEC\xE5\xF2\xEA\xE0\r\n"},
        DecodeCase{"Utf16Le", Utf16(Text, false), IniEncoding::Utf16Le, Text},
        DecodeCase{"Utf16Be", Utf16(Text, true), IniEncoding::Utf16Be, Text},
        DecodeCase{"Utf16MarkOnly", "\xFF\xFE", IniEncoding::Utf16Le, ""},
        DecodeCase{"Utf16SurrogatePair", Utf16("a=\xF0\x9F\x98\x80\r\n", false),
                   IniEncoding::Utf16Le, "a=\xF0\x9F\x98\x80\r\n"},
        DecodeCase{"Utf16OddByteAtTheEnd", Utf16(Text, false) + "x", std::nullopt, ""},
        DecodeCase{"Utf16LoneHighSurrogate", Utf16("[A]", false) + "\x00\xD8"s, std::nullopt, ""},
        DecodeCase{"Utf16LoneLowSurrogate", Utf16("[A]", true) + "\xDC\x00"s, std::nullopt, ""},
        DecodeCase{"Utf32Le", "\xFF\xFE\x00\x00[\x00\x00\x00"s, std::nullopt, ""},
        DecodeCase{"Utf32Be", "\x00\x00\xFE\xFF\x00\x00\x00["s, std::nullopt, ""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(GaugeText, EveryByteComesBack) {
    std::string all;
    for (int b = 0; b < 256; ++b)
        all += static_cast<char>(b);
    // All 256 byte values survive the trip to UTF-8 and back, so each byte has its own character.
    EXPECT_EQ(Utf8ToGaugeText(GaugeTextToUtf8(all)), all);
}

TEST(GaugeText, CharactersWithoutAByteBecomeQuestionMarks) {
    EXPECT_EQ(GaugeTextToUtf8("\xC2\xE5\xF0\xF1\xE8\xFF \xB9"), "Версия №");
    EXPECT_EQ(Utf8ToGaugeText("Версия №"), "\xC2\xE5\xF0\xF1\xE8\xFF \xB9");
    // Each character with no gauge byte becomes a single '?'; this holds for a three-byte
    // character, a four-byte one and a lone 0xFF byte that is not valid UTF-8.
    EXPECT_EQ(Utf8ToGaugeText("水=\xF0\x9F\x98\x80!\xFF"), "?=?!?");
}

// The parameter chooses big-endian (true) or little-endian (false) for the file.
class Utf16Ini : public ::testing::TestWithParam<bool> {
protected:
    TempFolder folder_;
    std::string path_ = folder_.File("Sondrix.ini");
};

// A file saved as "Unicode" by a Windows editor: its values are read, and the save keeps its
// encoding, its line ends and the operator's own lines.
TEST_P(Utf16Ini, IsReadAndSavedInItsOwnEncoding) {
    const bool bigEndian = GetParam();
    const std::string text =
        "; настройки участка\r\n[COM CONFIG]\r\nComPort=7\r\n\r\n[TANK1]\r\n"
        "Table=/srv/таблицы/t1.txt\r\nVersion=Версия 2\r\nHsens=30000\r\n";
    TempFolder::WriteFile(path_, Utf16(text, bigEndian));
    SystemState state;
    LoadConfig(path_, state);
    EXPECT_EQ(state.ComSettings.ComPort, 7);
    // Table keeps its UTF-8 form, while Version is converted to single-byte gauge text.
    EXPECT_EQ(state.Tanks[0].Table, "/srv/таблицы/t1.txt");
    EXPECT_EQ(state.Tanks[0].Version, "\xC2\xE5\xF0\xF1\xE8\xFF 2");
    EXPECT_EQ(state.Tanks[0].Hsens, 30000u);

    state.ComSettings.ComPort = 9;
    state.Tanks[0].Copyright = "\xCE\xCE\xCE \xAB\xD3\xF0\xEE\xE2\xE5\xED\xFC\xBB";
    ASSERT_TRUE(SaveConfig(path_, state).Ok());
    const std::optional<IniText> saved = DecodeIni(TempFolder::ReadFile(path_));
    ASSERT_TRUE(saved.has_value());
    EXPECT_EQ(saved->encoding, bigEndian ? IniEncoding::Utf16Be : IniEncoding::Utf16Le);
    // The operator's comment line is kept, ComPort takes its new value, and ComBaudRate, absent
    // from the file, is written right after it.
    EXPECT_TRUE(saved->text.starts_with(
        "; настройки участка\r\n[COM CONFIG]\r\nComPort=9\r\nComBaudRate=9600\r\n"))
        << saved->text;
    EXPECT_NE(saved->text.find("\r\nVersion=Версия 2\r\n"), std::string::npos);
    EXPECT_NE(saved->text.find("\r\nCopyright=ООО «Уровень»\r\n"), std::string::npos);
    // The save writes every tank section, up to [TANK16], although the file had only [TANK1].
    EXPECT_NE(saved->text.find("\r\n[TANK16]\r\n"), std::string::npos);

    SystemState again;
    LoadConfig(path_, again);
    EXPECT_EQ(again.ComSettings.ComPort, 9);
    EXPECT_EQ(again.Tanks[0].Table, state.Tanks[0].Table);
    EXPECT_EQ(again.Tanks[0].Version, state.Tanks[0].Version);
    EXPECT_EQ(again.Tanks[0].Copyright, state.Tanks[0].Copyright);
    // Saved once more, nothing changes.
    const std::string first = TempFolder::ReadFile(path_);
    // A second save of the reloaded state must give the same bytes, so nothing changes from one
    // save to the next.
    ASSERT_TRUE(SaveConfig(path_, again).Ok());
    EXPECT_EQ(TempFolder::ReadFile(path_), first);
}

INSTANTIATE_TEST_SUITE_P(ByteOrders, Utf16Ini, ::testing::Values(false, true),
                         [](const auto& info) {
                             return info.param ? "BigEndian" : "LittleEndian";
                         });

// A file in an encoding that cannot be written back as it was is not read, and not written over.
TEST(Utf16IniUnreadable, GivesDefaultsAndIsNeverOverwritten) {
    TempFolder folder;
    const std::string path = folder.File("Sondrix.ini");
    // A lone high surrogate at the end makes the file impossible to decode.
    const std::string bytes = Utf16("[COM CONFIG]\r\nComPort=7\r\n", false) + "\x00\xD8"s;
    TempFolder::WriteFile(path, bytes);
    SystemState state;
    LoadConfig(path, state);
    // ComPort 1 is the default, so nothing at all was taken from the file.
    EXPECT_EQ(state.ComSettings.ComPort, 1);
    // The save is refused before any file is written: the old bytes stay and no temporary file is
    // left.
    EXPECT_EQ(SaveConfig(path, state).error, FileError::UnknownEncoding);
    EXPECT_EQ(TempFolder::ReadFile(path), bytes);
    EXPECT_EQ(folder.Entries(), std::vector<std::string>{"Sondrix.ini"});
}

}  // namespace

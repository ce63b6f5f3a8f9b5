/*
 * Checks the Russian texts that describe frames for the traffic view. Frames are built with Frame,
 * so their FCS is valid, and each case compares DescribeReply or DescribeRequest with the exact
 * expected text. Further tests pin that unreadable input gives an empty text, that a write shows
 * its number as a read of the same parameter does, the spaced hex dump, and how ResultText joins a
 * row's outcome with its faults.
 */
#include <gtest/gtest.h>

#include "Frame.h"
#include "hostlink/Codec.h"
#include "hostlink/FaultInjector.h"
#include "hostlink/FrameDescription.h"

namespace {

// One case: name becomes the gtest case name, body is a frame body without FCS, '*' and CR, and
// text is the exact description expected.
struct TextCase {
    const char* name;
    const char* body;
    const char* text;
    // Lets gtest print a failing case by its name instead of the raw bytes of the struct.
    friend void PrintTo(const TextCase& c, std::ostream* os) { *os << c.name; }
};

class ReplyText : public ::testing::TestWithParam<TextCase> {};

TEST_P(ReplyText, InRussianAndHumanUnits) {
    EXPECT_EQ(DescribeReply(Frame(GetParam().body)), GetParam().text);
}

// The lambda turns each case's name into its test name, so names must be unique identifiers. A
// short reply still shows a value but is marked incomplete, and a code the describer does not know
// gives only its hex code, with no name.
INSTANTIATE_TEST_SUITE_P(
    Cases, ReplyText,
    ::testing::Values(
        TextCase{"Level", "@00040405DF0500", "0x04 уровень НП: 1503.5 мм"},
        TextCase{"Water", "@0005040BB80500", "0x05 уровень ПТВ с подставкой: 3000.5 мм"},
        TextCase{"Idle", "@000C020007", "0x0C состояние: готов"},
        TextCase{"Busy", "@200C028403", "0x0C состояние: занят"},
        TextCase{"Temperature", "@000604FF190303",
                 "0x06 средняя температура: -25.3 °C, термометров: 3"},
        TextCase{"ThermometerAbsent", "@0007050400000090", "0x07 термометр: № 4, установлен: нет"},
        TextCase{"Densitometer", "@000A0501206C0400",
                 "0x0A плотномер: № 1, плотность: 8300.4 кг/м3"},
        TextCase{"Parameter", "@0003030DFFFF", "0x03 параметр: 0x0D, Padd1: -0.1 кг/м3"},
        TextCase{"Layer", "@000E03073039", "0x0E расслоение: № 7, уровень: 12345 мм"},
        TextCase{"Volume", "@001006000004D20500", "0x10 объем: 1234.5 л"},
        TextCase{"Mass", "@001106FFFFFFFFFE00", "0x11 масса: -1.2 кг"},
        TextCase{"Write", "@0183020100", "0x83 запись параметра: 0x01"},
        TextCase{"Version", "@02010A30303030303030303030", "0x01 версия: \"0000000000\""},
        TextCase{"Short", "@0004020BB8", "0x04 уровень НП: 3000.0 мм (данные неполные)"},
        TextCase{"UnknownCode", "@00550100", "0x55"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(RequestText, NameAndData) {
    EXPECT_EQ(DescribeRequest(Frame("@000400")), "0x04 уровень НП");
    EXPECT_EQ(DescribeRequest(Frame("@00070103")), "0x07 термометр, данные: 03");
    EXPECT_EQ(DescribeRequest("@000C0034*\r"), "0x0C состояние");  // bad FCS, still a frame
    // Input that is not a frame gives an empty description, as it does for UnitText below.
    EXPECT_EQ(DescribeRequest("garbage"), "");
    // UnitText shows only the unit of the frame: for "@0F0400" that is 0x0F.
    EXPECT_EQ(UnitText(Frame("@0F0400")), "0x0F");
    EXPECT_EQ(UnitText("garbage"), "");
}

class WriteText : public ::testing::TestWithParam<TextCase> {};

// A write reads as the value it sets, in the units a read of the same parameter shows.
TEST_P(WriteText, ParameterAndValueInHumanUnits) {
    EXPECT_EQ(DescribeRequest(Frame(GetParam().body)), GetParam().text);
}

// When a write cannot be read as a value, its raw data shows in hex: too short a value adds the
// incomplete mark, an unknown parameter shows only its data, and a write with no data shows only
// the request name. ID digits come out in upper case whatever case the frame uses.
INSTANTIATE_TEST_SUITE_P(
    Cases, WriteText,
    ::testing::Values(
        TextCase{"StandHeight", "@0083039005DC",
                 "0x83 запись параметра, 0x90 высота подставки: 150.0 мм"},
        TextCase{"ThermometerHeight", "@0183030101F4",
                 "0x83 запись параметра, 0x01 высота термометра 1: 500 мм"},
        TextCase{"LastThermometerHeight", "@0083030807D0",
                 "0x83 запись параметра, 0x08 высота термометра 8: 2000 мм"},
        TextCase{"DensitometerHeight", "@0083030B05DC",
                 "0x83 запись параметра, 0x0B высота плотномера 3: 1500 мм"},
        TextCase{"DensityCorrection", "@0083030E0019",
                 "0x83 запись параметра, 0x0E поправка плотномера 2: 2.5 кг/м3"},
        TextCase{"NegativeCorrection", "@0083030DFFFF",
                 "0x83 запись параметра, 0x0D поправка плотномера 1: -0.1 кг/м3"},
        TextCase{"DensitometerId", "@0583098928FF000001020304",
                 "0x83 запись параметра, 0x89 ID плотномера 1: 28FF000001020304"},
        TextCase{"ThermometerId", "@0083098828ab0c0d0e0f1011",
                 "0x83 запись параметра, 0x88 ID термометра 8: 28AB0C0D0E0F1011"},
        TextCase{"SensorHeight", "@00830391FFFF",
                 "0x83 запись параметра, 0x91 высота датчика (не записывается)"},
        TextCase{"ShortValue", "@0083029005",
                 "0x83 запись параметра, 0x90 высота подставки, данные: 9005 (данные неполные)"},
        TextCase{"ShortId", "@0083058128FF0000",
                 "0x83 запись параметра, 0x81 ID термометра 1, данные: 8128FF0000 (данные "
                 "неполные)"},
        TextCase{"UnknownParameter", "@0083030C0001", "0x83 запись параметра, данные: 0C0001"},
        TextCase{"NoData", "@008300", "0x83 запись параметра"}),
    [](const auto& info) { return std::string(info.param.name); });

// The number of a write looks as the read of the same value does, separator included.
TEST(WriteTextMatchesRead, SameNumberText) {
    const std::string write = DescribeRequest(Frame("@0083039005DC"));
    const std::string read = DescribeReply(Frame("@0003039005DC"));
    // Takes the text after the last ": " of the read, which is the number with its unit, and then
    // requires the write's description to end with exactly that text.
    const std::string number = read.substr(read.rfind(": ") + 2);
    EXPECT_EQ(number, "150.0 мм");
    EXPECT_EQ(write.substr(write.size() - number.size()), number);
}

TEST(RowText, Hex) {
    EXPECT_EQ(SpacedHexText("@0\r"), "40 30 0D");
}

TEST(RowText, OutcomesAndFaults) {
    TrafficRow in;
    in.outcome = DispatchOutcome::BadFcs;
    // Both FCS values appear in the message as two hex digits.
    in.expectedFcs = 0x36;
    in.receivedFcs = 0x37;
    EXPECT_EQ(ResultText(in), "ошибка FCS: ожидалась 36, получена 37");
    in.outcome = DispatchOutcome::UnitFiltered;
    EXPECT_EQ(ResultText(in), "чужой адрес");

    TrafficRow out;
    out.direction = TrafficDirection::Sent;
    EXPECT_EQ(ResultText(out), "отправлен");
    // Faults follow "; сбой: ", separated by commas, and the delay fault carries delayMs in
    // milliseconds.
    out.faults = FaultBadFcs | FaultDelayed;
    out.delayMs = 300;
    EXPECT_EQ(ResultText(out), "отправлен; сбой: неверная FCS, задержка 300 мс");
    // With written cleared, the row reads as not sent, and its faults are still listed.
    out.written = false;
    out.faults = FaultNoReply;
    EXPECT_EQ(ResultText(out), "не отправлен; сбой: нет ответа");
    out.faults = FaultForcedBusy | FaultUnitSilenced;
    EXPECT_EQ(ResultText(out), "не отправлен; сбой: принудительно «занят», адрес заглушен");
}

}  // namespace

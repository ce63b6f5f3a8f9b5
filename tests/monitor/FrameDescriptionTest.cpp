/*
 * Tests how reply and request frames are turned into text. Each reply body goes through
 * DecodeReply, which gives the decoder's fields and a completeness flag, and through
 * DescribeReply, which gives the monitor's Russian description. A second table checks
 * DescribeRequest on parameter writes, which must show the value in the same units as a read. The
 * last tests check the hex row text, and the result text of TrafficRow for received outcomes and
 * for sent replies with their fault flags.
 */
#include <gtest/gtest.h>

#include "faults/FaultInjector.h"
#include "hostlink/ReplyDecoder.h"
#include "monitor/FrameDescription.h"
#include "support/Frame.h"

using namespace model;
using namespace hostlink;
using namespace faults;
using namespace monitor;

namespace {

// A reply frame as the reply decoder takes it apart and as the monitor describes it.
struct ReplyCase {
    // Also the gtest parameter name, through the instantiation's name generator, so it must be
    // unique and made only of letters, digits and underscores.
    const char* name;
    // A frame body without FCS or ending; each test passes it through Frame before decoding or
    // describing it.
    const char* body;
    bool complete;       // every data byte that the command's layout needs is there
    const char* fields;  // the decoder's fields, FormatFields
    const char* text;    // the monitor's description
    // Prints only the name, so a failing case is reported by its name and not as a byte dump of
    // the struct.
    friend void PrintTo(const ReplyCase& c, std::ostream* os) { *os << c.name; }
};

class ReplyFrames : public ::testing::TestWithParam<ReplyCase> {};

// Checks both paths on the same body, and they must agree. DescribeReply takes the raw text, not
// the DecodedReply, so the frame is decoded twice.
TEST_P(ReplyFrames, DecodedAndDescribed) {
    const ReplyCase& c = GetParam();
    const DecodedReply d = DecodeReply(Frame(c.body));
    // ASSERT, not EXPECT: the case stops here when the text is not recognised as a frame, because
    // the checks below read the decoded fields.
    ASSERT_TRUE(d.frame);
    EXPECT_TRUE(d.fcsOk);
    EXPECT_EQ(d.complete, c.complete);
    EXPECT_EQ(FormatFields(d.fields), c.fields);
    EXPECT_EQ(DescribeReply(Frame(c.body)), c.text);
}

// "Short" has one data byte fewer than "Level", so complete is false and the description ends in
// "(данные неполные)". "UnknownCode" has no fields, and its description is the code alone.
INSTANTIATE_TEST_SUITE_P(
    Cases, ReplyFrames,
    ::testing::Values(
        ReplyCase{"Idle", "@000C020007", true, "state=idle", "0x0C состояние: готов"},
        ReplyCase{"Busy", "@200C028403", true, "state=busy", "0x0C состояние: занят"},
        ReplyCase{"Version", "@02010A30303030303030303030", true, "version=\"0000000000\"",
                  "0x01 версия: \"0000000000\""},
        ReplyCase{"Level", "@0004040BB80500", true, "level=3000.5 mm",
                  "0x04 уровень НП: 3000.5 мм"},
        ReplyCase{"LevelOfTheExampleTank", "@00040405DF0500", true, "level=1503.5 mm",
                  "0x04 уровень НП: 1503.5 мм"},
        ReplyCase{"Water", "@0005040BB80500", true, "water+stand=3000.5 mm",
                  "0x05 уровень ПТВ с подставкой: 3000.5 мм"},
        ReplyCase{"Temperature", "@000604FF190303", true, "temperature=-25.3 °C, thermometers=3",
                  "0x06 средняя температура: -25.3 °C, термометров: 3"},
        ReplyCase{"ThermometerAbsent", "@0007050400000090", true, "thermometer=4, fitted=no",
                  "0x07 термометр: № 4, установлен: нет"},
        ReplyCase{"Densitometer", "@000A0501206C0400", true, "densitometer=1, density=8300.4 kg/m3",
                  "0x0A плотномер: № 1, плотность: 8300.4 кг/м3"},
        ReplyCase{"Sensors", "@000D0C00C005DC020103E807D005DC", true,
                  "Hsens-scaled=192, Hadd=150.0 mm, thermometers=2, densitometers=1, "
                  "HT1=1000 mm, HT2=2000 mm, HP1=1500 mm",
                  "0x0D конфигурация датчиков: Hsens (код): 192, Hadd: 150.0 мм, термометров: 2, "
                  "плотномеров: 1, HT1: 1000 мм, HT2: 2000 мм, HP1: 1500 мм"},
        ReplyCase{"NegativeCorrection", "@0003030DFFFF", true, "parameter=0x0D, Padd1=-0.1 kg/m3",
                  "0x03 параметр: 0x0D, Padd1: -0.1 кг/м3"},
        ReplyCase{"Id", "@000309892800000000000001", true, "parameter=0x89, IDP1=2800000000000001",
                  "0x03 параметр: 0x89, IDP1: 2800000000000001"},
        ReplyCase{"Layer", "@000E03073039", true, "layer=7, level=12345 mm",
                  "0x0E расслоение: № 7, уровень: 12345 мм"},
        ReplyCase{"Volume", "@001006000004D20500", true, "volume=1234.5 l", "0x10 объем: 1234.5 л"},
        ReplyCase{"NegativeMass", "@001106FFFFFFFFFE00", true, "mass=-1.2 kg",
                  "0x11 масса: -1.2 кг"},
        ReplyCase{"Write", "@0183020100", true, "written=0x01", "0x83 запись параметра: 0x01"},
        ReplyCase{"Short", "@0004020BB8", false, "level=3000.0 mm",
                  "0x04 уровень НП: 3000.0 мм (данные неполные)"},
        ReplyCase{"UnknownCode", "@00550100", true, "", "0x55"}),
    [](const auto& info) { return std::string(info.param.name); });

// Like ReplyCase, but with only the monitor's text, for frames the decoder does not take apart.
struct TextCase {
    const char* name;
    const char* body;
    const char* text;
    friend void PrintTo(const TextCase& c, std::ostream* os) { *os << c.name; }
};

// DescribeRequest accepts raw text. A frame with a wrong FCS is still named, and text that is not
// a frame gives an empty string. UnitText gives the first hex pair after '@', here 0x0F, or an
// empty string for non-frames.
TEST(RequestText, NameAndData) {
    EXPECT_EQ(DescribeRequest(Frame("@000400")), "0x04 уровень НП");
    EXPECT_EQ(DescribeRequest(Frame("@00070103")), "0x07 термометр, данные: 03");
    EXPECT_EQ(DescribeRequest("@000C0034*\r"), "0x0C состояние");  // bad FCS, still a frame
    EXPECT_EQ(DescribeRequest("garbage"), "");
    EXPECT_EQ(UnitText(Frame("@0F0400")), "0x0F");
    EXPECT_EQ(UnitText("garbage"), "");
}

class WriteText : public ::testing::TestWithParam<TextCase> {};

// A write reads as the value it sets, in the units a read of the same parameter shows.
TEST_P(WriteText, ParameterAndValueInHumanUnits) {
    // Both the name and the expected text come from the same parameter.
    EXPECT_EQ(DescribeRequest(Frame(GetParam().body)), GetParam().text);
}

// A value too short for its parameter falls back to a hex dump of the data with the incomplete
// marker. A parameter with no name shows only the data, and no data shows only the command.
// Lowercase hex in an ID comes out uppercase.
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
    // The write and the read carry the same parameter and data; only the command differs.
    const std::string write = DescribeRequest(Frame("@0083039005DC"));
    const std::string read = DescribeReply(Frame("@0003039005DC"));
    // rfind takes the text after the last ": ", which is the number and its unit.
    const std::string number = read.substr(read.rfind(": ") + 2);
    EXPECT_EQ(number, "150.0 мм");
    // The write's text must end in exactly that number, so the two formats can't drift apart.
    EXPECT_EQ(write.substr(write.size() - number.size()), number);
}

// Each byte becomes two uppercase hex digits, separated by single spaces; '@' is 40 and CR is 0D.
TEST(RowText, Hex) {
    EXPECT_EQ(SpacedHexText("@0\r"), "40 30 0D");
}

// Received rows name their outcome, and a BadFcs row shows the expected and received FCS in hex.
// Sent rows say whether the reply was written, then add "; сбой: " followed by the faults joined
// by ", "; a delay shows delayMs.
TEST(RowText, OutcomesAndFaults) {
    TrafficRow in;
    in.outcome = DispatchOutcome::BadFcs;
    in.expectedFcs = 0x36;
    in.receivedFcs = 0x37;
    EXPECT_EQ(ResultText(in), "ошибка FCS: ожидалась 36, получена 37");
    in.outcome = DispatchOutcome::UnitFiltered;
    EXPECT_EQ(ResultText(in), "чужой адрес");

    TrafficRow out;
    out.direction = TrafficDirection::Sent;
    EXPECT_EQ(ResultText(out), "отправлен");
    out.faults = FaultBadFcs | FaultDelayed;
    out.delayMs = 300;
    EXPECT_EQ(ResultText(out), "отправлен; сбой: неверная FCS, задержка 300 мс");
    // Only the written flag turns "отправлен" into "не отправлен"; the fault list is independent
    // of it.
    out.written = false;
    out.faults = FaultNoReply;
    EXPECT_EQ(ResultText(out), "не отправлен; сбой: нет ответа");
    out.faults = FaultForcedBusy | FaultUnitSilenced;
    EXPECT_EQ(ResultText(out), "не отправлен; сбой: принудительно «занят», адрес заглушен");
}

}  // namespace

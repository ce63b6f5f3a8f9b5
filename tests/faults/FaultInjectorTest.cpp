/*
 * Tests the fault injector that FaultRig can put between the dispatcher and its wire list. Each
 * test sets FaultSettings, installs them with Filter, dispatches request texts and checks which
 * replies reached the wire, at what clock time, and what the injector reported. Two rigs run the
 * same script to show that faults change only the replies, never the model or the timers.
 * Parameterised cases pin down the every-Nth counting and the unit-set syntax that ParseUnitSet
 * accepts.
 */
#include <algorithm>
#include <set>

#include "FaultRig.h"
#include "hostlink/ReplyDecoder.h"

using namespace model;
using namespace hostlink;
using namespace faults;

namespace {

// Startup is written out whole, while the others are built with Frame; Idle0 and Busy0 are the two
// replies these tests expect to Status0.
const std::string Startup = "@00830391060046*\r";
const std::string Status0 = Frame("@000C00");
const std::string Idle0 = Frame("@000C020007");
const std::string Busy0 = Frame("@000C028403");
using Strings = std::vector<std::string>;

// A run that meets every outcome: busy, answered, garbage, bad FCS, filtered unit, unknown
// command, rejected data, a write and a start of measurement.
void RunScript(FaultRig& rig) {
    // Each pair is a text to dispatch and the milliseconds to advance the clock afterwards, so
    // timers can fire between requests.
    const std::vector<std::pair<std::string, int>> script = {
        {Startup, 0},
        {Status0, 1000},
        {Status0, 0},
        {Frame("@000400"), 0},
        {"garbage", 0},
        {"@000C0034*\r", 0},
        {Frame("@100C00"), 0},
        {Frame("@00FF00"), 0},
        {Frame("@00030100"), 0},
        {Frame("@0083039005DC"), 0},
        {Status0, 1000},
        {Frame("@008A00"), 0},
        {Frame("@000D00"), 2000},
        {Frame("@0F0600"), 0},
    };
    // Both rigs run the identical script, so any difference between them comes from the filter
    // alone.
    for (const auto& [text, advance] : script) {
        rig.dispatcher.DispatchRequest(text);
        rig.clock.Advance(advance);
    }
}

TEST(Faults, AllOffLeavesTheWireByteForByte) {
    FaultRig plain;
    FaultRig filtered;
    filtered.Filter(FaultSettings{});
    RunScript(plain);
    RunScript(filtered);
    // Guards the equality checks below against passing on two empty wires.
    ASSERT_FALSE(plain.wire.empty());
    EXPECT_EQ(filtered.wire, plain.wire);
    EXPECT_EQ(filtered.wireAt, plain.wireAt);
    EXPECT_EQ(filtered.finished, plain.finished);
    EXPECT_EQ(filtered.state.Tanks[0].Hadd, plain.state.Tanks[0].Hadd);
    // With every fault off, nothing is left held in the injector.
    EXPECT_EQ(filtered.injector.Held(), 0u);
}

TEST(Faults, ModelAndTimersRunAsWithoutFaults) {
    FaultSettings every;
    every.delayMs = 50;
    every.noReply.every = 3;
    every.badFcs.every = 2;
    every.forcedBusy = true;
    FaultRig plain;
    FaultRig faulty;
    faulty.Filter(every);
    RunScript(plain);
    RunScript(faulty);
    // The faults must have changed what went out, or the equalities below would prove nothing.
    EXPECT_NE(faulty.wire, plain.wire);
    EXPECT_EQ(faulty.finished, plain.finished);
    EXPECT_EQ(faulty.state.Tanks[0].Hadd, 1500u);  // the write reached the tank all the same
    EXPECT_EQ(faulty.state.Tanks[0].Hadd, plain.state.Tanks[0].Hadd);
    EXPECT_EQ(faulty.timer1.Enabled(), plain.timer1.Enabled());
    EXPECT_EQ(faulty.timer1.Deadline(), plain.timer1.Deadline());
    EXPECT_EQ(faulty.timer2.Enabled(), plain.timer2.Enabled());
    EXPECT_EQ(faulty.timer3.Deadline(), plain.timer3.Deadline());
}

// The reply is held at t=100 and written at 100+300=400: nothing at 399, one write at 400.
TEST(Faults, FixedDelayWritesOnTheTimer) {
    FaultRig rig;
    FaultSettings s;
    s.delayMs = 300;
    rig.Filter(s);
    rig.dispatcher.Timer1Timer();
    rig.clock.Advance(100);
    EXPECT_EQ(rig.Dispatch(Status0), Strings{});  // the dispatch returns without waiting
    rig.clock.Advance(299);
    EXPECT_TRUE(rig.wire.empty());
    rig.clock.Advance(1);
    EXPECT_EQ(rig.wire, Strings{Idle0});
    EXPECT_EQ(rig.wireAt, std::vector<std::int64_t>{400});
    EXPECT_FALSE(rig.delayTimer.Enabled());
    // One reply yields two reports, each carrying FaultDelayed.
    EXPECT_EQ(rig.reportedFaults, (std::vector<unsigned>{FaultDelayed, FaultDelayed}));
}

// Requests go out at t=0, 7, …, 105 with random delays of at most 100 ms; the rig's fixed seed
// keeps the delays the same on every run.
TEST(Faults, RandomDelayStaysWithinItsBoundAndKeepsTheOrder) {
    FaultRig rig;
    FaultSettings s;
    s.delayMs = 100;
    s.randomDelay = true;
    rig.Filter(s);
    rig.dispatcher.Timer1Timer();
    Strings asked;
    for (int unit = 0; unit < 16; ++unit) {
        // The two characters after @ name the unit, 00 to 0F here; the expected reply keeps that
        // unit prefix.
        const std::string body = "@0" + std::string(1, "0123456789ABCDEF"[unit]) + "0C00";
        asked.push_back(Frame(body.substr(0, 3) + "0C020007"));
        rig.Dispatch(Frame(body));
        rig.clock.Advance(7);
    }
    // Lets the last held reply leave before the wire is checked.
    rig.clock.Advance(100);
    // The replies keep the order of their requests even though their delays differ.
    EXPECT_EQ(rig.wire, asked);
    // The 16th reply left within its 100 ms, so none of them waited longer.
    EXPECT_LE(rig.wireAt.back(), 15 * 7 + 100);
    // More than three distinct write times shows that the delay really varies.
    EXPECT_GT(std::set<std::int64_t>(rig.wireAt.begin(), rig.wireAt.end()).size(), 3u);
}

struct EveryCase {
    int every;
    std::vector<int> answered;  // 1-based numbers of the requests that got a reply
};

class NoReplyEvery : public ::testing::TestWithParam<EveryCase> {};

// every=N withholds each Nth reply: N=2 drops 2, 4, 6, 8 and 10; N=3 drops 3, 6 and 9; N=1 drops
// all ten.
TEST_P(NoReplyEvery, SkipsTheNthReplies) {
    FaultRig rig;
    FaultSettings s;
    s.noReply.every = GetParam().every;
    rig.Filter(s);
    // Timer1 fires once before dispatching, as in the other single-rig tests.
    rig.dispatcher.Timer1Timer();
    std::vector<int> answered;
    for (int k = 1; k <= 10; ++k) {
        if (!rig.Dispatch(Status0).empty()) answered.push_back(k);
    }
    EXPECT_EQ(answered, GetParam().answered);
}

INSTANTIATE_TEST_SUITE_P(Cases, NoReplyEvery,
                         ::testing::Values(EveryCase{2, {1, 3, 5, 7, 9}},
                                           EveryCase{3, {1, 2, 4, 5, 7, 8, 10}}, EveryCase{1, {}}));

TEST(Faults, NextStrikesOnceAndClearsItself) {
    FaultRig rig;
    FaultSettings s;
    s.noReply.next = true;
    rig.Filter(s);
    rig.dispatcher.Timer1Timer();
    // Texts without a reply do not use up the fault.
    EXPECT_EQ(rig.Dispatch("garbage"), Strings{});
    // The first request that has a reply is withheld, and the flag clears itself.
    EXPECT_EQ(rig.Dispatch(Status0), Strings{});
    EXPECT_FALSE(rig.injector.Settings().noReply.next);
    EXPECT_EQ(rig.Dispatch(Status0), Strings{Idle0});
    // The garbage text made no report at all.
    EXPECT_EQ(rig.reports,
              (std::vector<WireReport::Kind>{WireReport::Withheld, WireReport::Written}));
}

// With badFcs every 2, only the second of two identical requests gets a spoilt reply.
TEST(Faults, WrongFcsSpoilsOnlyTheCheckSum) {
    FaultRig rig;
    FaultSettings s;
    s.badFcs.every = 2;
    rig.Filter(s);
    rig.dispatcher.Timer1Timer();
    const Strings first = rig.Dispatch(Frame("@000400"));
    const Strings second = rig.Dispatch(Frame("@000400"));
    ASSERT_EQ(first.size(), 1u);
    ASSERT_EQ(second.size(), 1u);
    EXPECT_TRUE(DecodeReply(first[0]).fcsOk);
    const DecodedReply spoilt = DecodeReply(second[0]);
    EXPECT_TRUE(spoilt.frame);
    EXPECT_FALSE(spoilt.fcsOk);
    // All but the last four characters match; those four are the two check characters and the
    // "*\r" end, which the next check keeps intact.
    EXPECT_EQ(second[0].substr(0, second[0].size() - 4), first[0].substr(0, first[0].size() - 4));
    EXPECT_EQ(second[0].substr(second[0].size() - 2), "*\r");
}

// Under forcedBusy, each request that would get a reply gets the busy reply of its own unit, while
// texts that get no reply still get none.
TEST(Faults, ForcedBusyAnswersEveryValidRequestBusy) {
    FaultRig rig;
    FaultSettings s;
    s.forcedBusy = true;
    rig.Filter(s);
    rig.dispatcher.Timer1Timer();
    EXPECT_EQ(rig.Dispatch(Status0), Strings{Busy0});
    // Unit 20 gets a busy reply built for its own unit, with its own check characters.
    EXPECT_EQ(rig.Dispatch(Frame("@205500")), Strings{"@200C0284033C*\r"});
    EXPECT_EQ(rig.Dispatch(Frame("@008A00")), Strings{Busy0});
    EXPECT_EQ(rig.Dispatch("garbage"), Strings{});
    EXPECT_EQ(rig.Dispatch("@000C0034*\r"), Strings{});
    // The start of measurement above ran as it would have without the fault.
    EXPECT_TRUE(rig.timer1.Enabled());
    EXPECT_EQ(rig.Dispatch(Status0), Strings{Busy0});
    EXPECT_EQ(rig.reportedFaults.back(), 0u);  // the device's own busy reply is no fault
}

TEST(Faults, SilencedUnitsGetNoReply) {
    FaultRig rig;
    FaultSettings s;
    // Units 00 and 01 inclusive; the dereference relies on the text parsing.
    s.silenced = *ParseUnitSet("00-01");
    rig.Filter(s);
    rig.dispatcher.Timer1Timer();
    EXPECT_EQ(rig.Dispatch(Status0), Strings{});
    EXPECT_EQ(rig.Dispatch(Frame("@010C00")), Strings{});
    EXPECT_EQ(rig.Dispatch(Frame("@020C00")), Strings{Frame("@020C020007")});
    // Only the two silenced units are flagged; unit 02 gets its normal reply and a report with no
    // fault.
    EXPECT_EQ(rig.reportedFaults,
              (std::vector<unsigned>{FaultUnitSilenced, FaultUnitSilenced, 0u}));
}

TEST(Faults, RemovingTheFilterRestoresTheDirectPath) {
    FaultRig rig;
    FaultSettings s;
    s.noReply.every = 1;
    rig.Filter(s);
    rig.dispatcher.Timer1Timer();
    EXPECT_EQ(rig.Dispatch(Status0), Strings{});
    // Without a filter, the dispatcher writes its replies directly again and the noReply setting
    // no longer applies.
    rig.dispatcher.SetReplyFilter(nullptr);
    EXPECT_EQ(rig.Dispatch(Status0), Strings{Idle0});
}

struct UnitSetCase {
    const char* text;
    // A refused text compares only has_value, so its units list is never consulted.
    std::vector<unsigned> units;  // empty with valid false: refused
    bool valid;
};

class UnitSet : public ::testing::TestWithParam<UnitSetCase> {};

TEST_P(UnitSet, Parses) {
    const auto set = ParseUnitSet(GetParam().text);
    ASSERT_EQ(set.has_value(), GetParam().valid);
    if (!set) return;
    std::vector<unsigned> units;
    // Scans every unit from 0 to 255 to collect the set in ascending order.
    for (unsigned u = 0; u < 256; ++u) {
        if (set->test(u)) units.push_back(u);
    }
    EXPECT_EQ(units, GetParam().units);
}

// Units are hex with or without 0x, ranges are inclusive, and commas or spaces separate them,
// including repeated commas. A reversed range, a value above FF, a non-hex character or an open
// range is refused.
INSTANTIATE_TEST_SUITE_P(Cases, UnitSet,
                         ::testing::Values(UnitSetCase{"", {}, true}, UnitSetCase{"0F", {15}, true},
                                           UnitSetCase{"00-02, 0x10 f0", {0, 1, 2, 16, 240}, true},
                                           UnitSetCase{"1,,2", {1, 2}, true},
                                           UnitSetCase{"03-01", {}, false},
                                           UnitSetCase{"100", {}, false},
                                           UnitSetCase{"g1", {}, false},
                                           UnitSetCase{"1-", {}, false}));

}  // namespace

// The serial link and the dispatcher under a long stream of mixed traffic on a pseudo-terminal:
// every whole request that one text delivers is answered exactly as when it comes alone, nothing
// else is answered, and memory stays flat. SONDRIX_SOAK_FRAMES sets the length (100000 frames
// unless given; the full soak is 1000000).

#include <gtest/gtest.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <string_view>

#include "PortsFolder.h"
#include "PtyPeer.h"
#include "RequestTable.h"
#include "TestMainThread.h"
#include "TrafficMix.h"
#include "hostlink/Dispatcher.h"
#include "model/Measurement.h"
#include "model/TankRules.h"
#include "serial/LinkStatus.h"
#include "serial/SerialLink.h"
#include "support/ManualClock.h"

using namespace model;
using namespace hostlink;
using namespace serial;

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

constexpr auto Patience = 5000ms;
// No new batch for this long after a write with a zero byte: the link has taken all of it.
constexpr auto QuietGap = 5ms;
constexpr long AllowedGrowth = 1024 * 1024;

std::size_t FramesWanted() {
    const char* text = std::getenv("SONDRIX_SOAK_FRAMES");
    const long frames = text ? std::atol(text) : 0;
    return frames > 0 ? static_cast<std::size_t>(frames) : 100000;
}

long ResidentBytes() {
    std::ifstream statm("/proc/self/statm");
    long pages = 0;
    long resident = 0;
    statm >> pages >> resident;
    return resident * ::sysconf(_SC_PAGESIZE);
}

class NoDisplay : public MeasurementDisplay {
public:
    int CurrentTank() const override { return 0; }
    void ShowResults(const MeasurementResults&) override {}
    void ShowMeasurementRunning(bool) override {}
};

// Sixteen tanks with readings, sensors and texts, and a snapshot taken of them.
SystemState SoakState() {
    SystemState s;
    for (int i = 0; i < TankCount; ++i) {
        STankParams& t = s.Tanks[i];
        const auto n = static_cast<std::uint32_t>(i);
        const auto b = static_cast<std::uint8_t>(i);
        t.Version = "SOAK-" + std::to_string(i);
        t.Copyright = "(c) soak of tank " + std::to_string(i + 1);
        t.Hsens = 200000;
        t.Hadd = 120 + n;
        t.Hoil = 100000 + 997 * n;
        t.Hh2o = 800 + n;
        t.Hlay1 = 50000;
        t.T = -20 + 3 * i;
        t.P = 8400 + n;
        for (int j = 0; j < ThermometerCount; ++j) {
            t.HT[j] = 1000 + 2500 * static_cast<std::uint32_t>(j);
            t.Tn[j] = t.T + j;
            if (j < 5) t.IDT[j] = {0x28, b, static_cast<std::uint8_t>(j), 1, 2, 3, 4, 5};
        }
        for (int k = 0; k < DensitometerCount; ++k) {
            t.HP[k] = 2000 + 4000 * static_cast<std::uint32_t>(k);
            t.Pn[k] = t.P + static_cast<std::uint32_t>(k);
            t.TPn[k] = t.T - k;
            t.Padd[k] = 5 + static_cast<std::uint32_t>(k);
            if (k < 2) t.IDP[k] = {0x28, 0xFF, b, static_cast<std::uint8_t>(k), 9, 8, 7, 6};
        }
        RecountSensors(t);
    }
    NormaliseTanks(s.Tanks);
    NoDisplay display;
    FinishMeasurement(s, NumberFormat{}, display);
    return s;
}

class NoiseSoak : public ::testing::Test {
protected:
    NoiseSoak()
        : state(SoakState()),
          table(state),
          dispatcher(state, timer1, timer2, timer3,
                     DispatcherSinks{[this](std::string_view reply) { OnReply(reply); },
                                     {},
                                     [this] { FinishMeasurement(state, NumberFormat{}, display); },
                                     {}}),
          link(folder.ProgramDir(), mainThread,
               SerialLinkHooks{[this](std::string_view batch) { OnBatch(batch); },
                               [this](LinkStatus status) { OnStatus(status); }}) {
        for (unsigned unit = 0; unit < busy.size(); ++unit)
            busy[unit] = RequestTable::BusyReply(static_cast<std::uint8_t>(unit));
        wireExpected.reserve(4096);
        folder.Link(1, peer.SlavePath());
        peer.StartCollecting([this] { mainThread.Nudge(); });
    }
    ~NoiseSoak() override {
        link.ComClose();
        peer.StopCollecting();
    }

    // What the dispatcher must make of this batch is settled before it sees it.
    void OnBatch(std::string_view batch) {
        ++batches;
        bytesTaken += batch.size();
        expectedReply = {};
        if (const RequestEntry* e = table.Match(batch)) {
            if (measuring) {
                expectedReply = busy[e->unit];
            } else {
                expectedReply = e->reply;
                measuring = e->startsMeasurement;
            }
        }
        replied = false;
        dispatcher.DispatchRequest(batch);
        if (replied != !expectedReply.empty()) Wrong(batch, replied ? "answered" : "not answered");
        if (!expectedReply.empty()) ++answers;
        wireExpected += expectedReply;
    }

    void OnReply(std::string_view reply) {
        replied = true;
        if (reply != expectedReply) Wrong(reply, "a wrong reply");
        link.ComWrite(reply);
    }

    void OnStatus(LinkStatus status) {
        if (status == LinkStatus::Written) ++written;
        if (status == LinkStatus::WriteFailed) ++writeFailures;
    }

    void Wrong(std::string_view text, const char* what) {
        if (wrong++ == 0) firstWrong = std::string(what) + " for " + std::string(text);
    }

    std::size_t Collected() const { return peer.Collected().size(); }

    // Sends the unit's writes, each taken in on its own where the unit asks for that.
    bool Send(const TrafficUnit& unit) {
        for (std::size_t i = 0; i < unit.count; ++i) {
            peer.Send(unit.writes[i]);
            bytesSent += unit.writes[i].size();
            if (unit.oneReadEach &&
                !mainThread.RunUntil([&] { return bytesTaken == bytesSent; }, Patience))
                return false;
        }
        return true;
    }

    // Waits until the link has taken in everything sent and every reply due is out, then checks
    // that the host end got exactly those replies.
    bool Settle(const TrafficUnit& unit) {
        if (unit.kind == TrafficUnit::Kind::ZeroByteNoise) {
            // What follows a zero byte never reaches the dispatcher, so bytes cannot be counted.
            const std::size_t before = batches;
            if (!mainThread.RunUntil([&] { return batches > before; }, Patience)) return false;
            for (std::size_t seen = 0; seen != batches;) {
                seen = batches;
                mainThread.RunUntil([&] { return batches != seen; }, QuietGap);
            }
            bytesTaken = bytesSent;
        }
        const bool settled = mainThread.RunUntil(
            [&] {
                return bytesTaken == bytesSent && written + writeFailures == answers &&
                       Collected() >= wireExpected.size();
            },
            Patience);
        const std::string wire = peer.Collected();
        if (!settled || wire != wireExpected) {
            firstWrong = "host end got \"" + wire + "\" instead of \"" + wireExpected + "\"";
            return false;
        }
        peer.ClearCollected();
        wireExpected.clear();
        return true;
    }

    PortsFolder folder;
    PtyPeer peer;
    TestMainThread mainThread;
    NoDisplay display;
    SystemState state;
    RequestTable table;
    ManualClock clock;
    ManualTimer timer1{clock};
    ManualTimer timer2{clock};
    ManualTimer timer3{clock};
    Dispatcher dispatcher;
    std::array<std::string, 256> busy;
    bool measuring = false;
    std::string_view expectedReply;
    bool replied = false;
    std::string wireExpected;
    std::size_t batches = 0;
    std::size_t bytesSent = 0;
    std::size_t bytesTaken = 0;
    std::size_t answers = 0;
    std::size_t written = 0;
    std::size_t writeFailures = 0;
    std::size_t wrong = 0;
    std::string firstWrong;
    SerialLink link;
};

TEST_F(NoiseSoak, AnswersEveryWholeRequestAndNothingElse) {
    ASSERT_TRUE(link.ComOpen(1));
    // The table's replies are the system's own: spot checks against frames written out here.
    ASSERT_EQ(table.Match("@000C0033*\r")->reply, "@000C02000736*\r");
    ASSERT_EQ(RequestTable::BusyReply(0x20), "@200C0284033C*\r");

    const std::size_t wanted = FramesWanted();
    TrafficMix mix(table, 20240917);
    TrafficUnit unit;
    std::size_t frames = 0;
    std::size_t units = 0;
    long residentAtTenth = 0;
    const auto start = Clock::now();
    while (frames < wanted) {
        mix.Next(unit);
        ASSERT_TRUE(Send(unit) && Settle(unit))
            << "unit " << units << " (kind " << static_cast<int>(unit.kind) << "): " << firstWrong;
        ASSERT_EQ(wrong, 0u) << firstWrong;
        ASSERT_EQ(timer1.Enabled(), measuring) << "unit " << units;
        // Now and then the running measurement ends, as its timer would end it.
        if (measuring && mix.Roll(4) == 0) {
            clock.Advance(30000);
            measuring = false;
            ASSERT_FALSE(timer1.Enabled());
        }
        frames += static_cast<std::size_t>(unit.frames);
        ++units;
        if (residentAtTenth == 0 && frames >= wanted / 10) residentAtTenth = ResidentBytes();
    }
    // Nothing more comes afterwards.
    mainThread.RunFor(200ms);
    EXPECT_EQ(peer.Collected(), "");
    EXPECT_EQ(writeFailures, 0u);
    EXPECT_EQ(written, answers);

    const long growth = ResidentBytes() - residentAtTenth;
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    std::printf(
        "soak: %zu frames in %zu units, %zu batches, %zu answered, %.1f s, resident "
        "memory %+ld bytes since the first tenth\n",
        frames, units, batches, answers, seconds, growth);
#if defined(__SANITIZE_ADDRESS__)
    // AddressSanitizer holds freed memory back in quarantine, so its resident size grows by
    // design; the plain build checks memory.
#else
    EXPECT_LE(growth, AllowedGrowth);
#endif
}

}  // namespace

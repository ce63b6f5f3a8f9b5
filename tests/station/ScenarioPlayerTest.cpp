/*
 * Drives a ScenarioPlayer and a ProcessRunner from one ManualClock, so time moves only when a test
 * calls Advance, and both the player's tick timer and the runner's step timer follow it. init
 * builds a fresh clock, state, two timers, runner and player for every test. The player's two
 * callbacks record each event it reports and count each tank change. Each test loads JSON text,
 * then starts, pauses or stops the player, advances the clock, and reads levels, runner settings,
 * counters and the recorded events.
 */
#include <QTest>

#include <memory>
#include <vector>

#include "model/TankRules.h"
#include "station/ScenarioPlayer.h"
#include "support/ManualClock.h"

using namespace model;
using namespace hostlink;
using namespace station;

namespace {

using Event = ScenarioPlayer::Event;
using State = ScenarioPlayer::State;

// Aborts the whole run with the parser's own message when a fixture is bad, so a broken fixture
// shows its fault at once instead of surfacing later as a wrong level.
Scenario Parsed(const QByteArray& json) {
    ScenarioLoad load = ParseScenario(json);
    if (!load.scenario) qFatal("%s", DescribeScenarioError(load.error).c_str());
    return *load.scenario;
}

// Tenths of a millimetre, as the tanks hold a level.
std::uint32_t Tenths(double mm) {
    // Scales, then truncates toward zero: 1000 mm gives 10000 and 3000 mm gives 30000, the units
    // Hoil and Hsens hold.
    return static_cast<std::uint32_t>(mm * 10);
}

}  // namespace

// The player on a manual clock: steps at their times, pause, loop, stop, and values applied
// exactly as the main window applies typed ones.
class ScenarioPlayerTest : public QObject {
    Q_OBJECT

    std::unique_ptr<ManualClock> clock;
    // Held through unique_ptr so init can rebuild the whole rig for each test and cleanup can tear
    // it down in a chosen order.
    std::unique_ptr<SystemState> state;
    std::unique_ptr<ManualTimer> stepTimer;
    std::unique_ptr<ManualTimer> tickTimer;
    std::unique_ptr<ProcessRunner> runner;
    std::unique_ptr<ScenarioPlayer> player;
    std::vector<Event> events;
    // Counts the player's tank-change callback; in these tests it rises once per set step, however
    // many tanks that step names.
    int tankChanges = 0;

    // Every load uses the same path, which loadingReplacesARunningScenario reads back through
    // Path.
    void Load(const QByteArray& json) { player->Load(Parsed(json), QStringLiteral("test.json")); }
    void Advance(std::int64_t ms) { clock->Advance(ms); }
    std::uint32_t Level(int tank) const { return state->Tanks[tank].Hoil; }

private slots:
    void init() {
        clock = std::make_unique<ManualClock>();
        state = std::make_unique<SystemState>();
        // A Hsens of 3000 mm on every tank is the ceiling that a set level is held to in
        // valuesTakeTheWindowsLimits.
        for (STankParams& tank : state->Tanks)
            tank.Hsens = Tenths(3000);
        stepTimer = std::make_unique<ManualTimer>(*clock);
        tickTimer = std::make_unique<ManualTimer>(*clock);
        runner = std::make_unique<ProcessRunner>(*state, *stepTimer, ".", [] {});
        events.clear();
        tankChanges = 0;
        // Built last because it is given the state, the runner and the tick timer.
        player = std::make_unique<ScenarioPlayer>(
            *state, *runner, *tickTimer, [this] { events.push_back(player->LastEvent()); },
            [this] { ++tankChanges; });
    }

    void cleanup() {
        // Torn down in reverse order of construction, so each object goes before the ones it was
        // given: the player before the runner and timers, the runner before the state, the timers
        // before the clock.
        player.reset();
        runner.reset();
        tickTimer.reset();
        stepTimer.reset();
        state.reset();
        clock.reset();
    }

    void stepsActAtTheirTimes() {
        Load(R"({"steps": [
            {"at": 0, "tanks": [1], "set": {"level": 1000}},
            {"at": 0.25, "tanks": [1], "set": {"level": 2000}},
            {"at": 1, "tanks": [1, 2], "process": {"product": {"flowM3h": 60, "targetMm": 2500}}},
            {"at": 2, "tanks": [1], "stop": true}]})");
        // Loading alone leaves the player Ready with its tick timer off; nothing is applied until
        // Start.
        QCOMPARE(player->CurrentState(), State::Ready);
        QVERIFY(!tickTimer->Enabled());
        QCOMPARE(Level(0), 0u);

        // The steps at 0 s at once, the others at the first tick at or after their time.
        player->Start();
        QCOMPARE(player->CurrentState(), State::Running);
        // Tank 1 in the file is index 0 here, because scenario tank numbers start at 1 and the
        // state's array starts at 0.
        QCOMPARE(Level(0), Tenths(1000));
        QCOMPARE(player->StepsDone(), 1);
        QCOMPARE(player->Pass(), 1);
        // At 200 ms the step due at 0.25 s has not fired; the tick at 300 ms applies it, so
        // ElapsedMs reads the tick's time, not the step's.
        Advance(200);
        QCOMPARE(Level(0), Tenths(1000));
        Advance(100);
        QCOMPARE(Level(0), Tenths(2000));
        QCOMPARE(player->ElapsedMs(), 300);
        // Two set steps so far, so two tank-change calls.
        QCOMPARE(tankChanges, 2);

        // At 900 ms the step due at 1 s is still pending; the next 100 ms apply it to both named
        // tanks.
        Advance(600);
        QVERIFY(!runner->Get(0).product.on);
        Advance(100);
        for (int tank : {0, 1}) {
            // The step names only flowM3h and targetMm, so the product part comes out switched on,
            // with levelRateMmMin at 0.
            QCOMPARE(runner->Get(tank).product,
                     (ProductFlow{true, 60.0, 0.0, std::optional<double>(2500.0)}));
        }
        QVERIFY(!runner->Get(2).AnyOn());
        QVERIFY(stepTimer->Enabled());

        // At 2000 ms the last step stops tank 1 only; with every step done, the player finishes
        // and turns its tick timer off.
        Advance(1000);
        // Stopped, its settings kept for a later start; tank 2 runs on.
        QCOMPARE(runner->Get(0).product.flowM3h, 60.0);
        QVERIFY(!runner->Get(0).product.on);
        QVERIFY(runner->Get(1).product.on);
        QCOMPARE(player->CurrentState(), State::Finished);
        QCOMPARE(player->StepsDone(), 4);
        QVERIFY(!tickTimer->Enabled());
        // Every applied step is reported separately, including the one applied inside Start.
        QCOMPARE(events, (std::vector<Event>{Event::Loaded, Event::Started, Event::StepApplied,
                                             Event::StepApplied, Event::StepApplied,
                                             Event::StepApplied, Event::Finished}));
        // Once finished, further clock time does not move ElapsedMs past the last step.
        Advance(5000);
        QCOMPARE(player->ElapsedMs(), 2000);
    }

    void pauseHoldsTheTime() {
        Load(R"({"steps": [{"at": 1, "tanks": [3], "set": {"level": 700}}]})");
        player->Start();
        Advance(500);
        player->Pause();
        QCOMPARE(player->CurrentState(), State::Paused);
        QVERIFY(!tickTimer->Enabled());
        // A minute of clock time while paused adds nothing, so ElapsedMs stays at 500.
        Advance(60000);
        QCOMPARE(player->ElapsedMs(), 500);
        QCOMPARE(Level(2), 0u);
        player->Start();
        QCOMPARE(player->CurrentState(), State::Running);
        // Counting resumes from 500 ms, so the step due at 1 s is still pending at 900 ms and is
        // applied at 1000 ms.
        Advance(400);
        QCOMPARE(Level(2), 0u);
        Advance(100);
        QCOMPARE(Level(2), Tenths(700));
        // A second Start after Pause is reported as Resumed, not Started.
        QCOMPARE(events, (std::vector<Event>{Event::Loaded, Event::Started, Event::Paused,
                                             Event::Resumed, Event::StepApplied, Event::Finished}));
    }

    void aLoopStartsAgainWithoutDrift() {
        Load(R"({"loop": true, "steps": [
            {"at": 0, "tanks": [1], "set": {"level": 100}},
            {"at": 0.5, "tanks": [1], "set": {"level": 200}},
            {"at": 1.05, "wait": true}]})");
        player->Start();
        Advance(500);
        QCOMPARE(Level(0), Tenths(200));
        // The wait ends the pass at the 1.1 s tick; the next pass starts at once, 0.05 s in.
        Advance(600);
        QCOMPARE(player->Pass(), 2);
        QCOMPARE(player->StepsDone(), 1);
        // 1100 ms minus the 1050 ms pass leaves 50 ms, carried into the new pass rather than
        // dropped; the step at 0 is applied again.
        QCOMPARE(player->ElapsedMs(), 50);
        QCOMPARE(Level(0), Tenths(100));
        // Ten passes of 1.05 s take 10.5 s, whatever the ticks.
        Advance(10500 - 1100);
        // Pass k begins at (k - 1) × 1050 ms of clock time, so 10500 ms is exactly the start of
        // pass 11, at elapsed 0.
        QCOMPARE(player->Pass(), 11);
        QCOMPARE(player->ElapsedMs(), 0);
        QCOMPARE(player->CurrentState(), State::Running);
        // The first pass is reported as Started, so passes 2 to 11 give ten PassStarted events.
        QCOMPARE(std::count(events.begin(), events.end(), Event::PassStarted), 10);
    }

    void stopReturnsToTheStartAndLeavesTheProcesses() {
        Load(R"({"steps": [
            {"at": 0, "tanks": [1], "process": {"water": {"rateMmH": 10}}},
            {"at": 5, "tanks": [1], "set": {"level": 50}}]})");
        player->Start();
        Advance(1000);
        player->Stop();
        QCOMPARE(player->CurrentState(), State::Ready);
        QCOMPARE(player->ElapsedMs(), 0);
        QCOMPARE(player->StepsDone(), 0);
        QCOMPARE(player->Pass(), 0);
        QVERIFY(!tickTimer->Enabled());
        // Stop resets the player's counters and turns its tick timer off, but processes that a
        // step started stay on in the runner.
        QVERIFY(runner->Get(0).water.on);
        Advance(10000);
        // Ten more seconds pass the 5 s step without applying it, and the water process leaves the
        // product level Hoil unchanged.
        QCOMPARE(Level(0), 0u);
        player->Start();
        // Starting again replays from 0 s, so the step at 0 is applied once more.
        QCOMPARE(player->StepsDone(), 1);
        QCOMPARE(player->ElapsedMs(), 0);
    }

    // A scenario loaded in place of a running one: the old timer does not step through the new.
    void loadingReplacesARunningScenario() {
        Load(R"({"steps": [{"at": 0, "wait": true}, {"at": 1, "tanks": [1], "stop": true}]})");
        player->Start();
        Load(R"({"steps": [{"at": 0.5, "tanks": [1], "set": {"level": 10}}]})");
        QCOMPARE(player->CurrentState(), State::Ready);
        QVERIFY(!tickTimer->Enabled());
        // The new scenario is Ready, not started, so its step at 0.5 s stays unapplied even after
        // 2 s.
        Advance(2000);
        QCOMPARE(Level(0), 0u);
        QCOMPARE(player->StepsDone(), 0);
        QCOMPARE(player->Path(), QStringLiteral("test.json"));
    }

    void nothingHappensWithoutAScenario() {
        player->Start();
        player->Pause();
        player->Stop();
        QCOMPARE(player->CurrentState(), State::Empty);
        QVERIFY(events.empty());
        QVERIFY(!tickTimer->Enabled());
    }

    // Values as the main window takes typed ones: each stored, then every tank held to its
    // limits; the water first, so a lower level set with it is not lifted by the old water.
    void valuesTakeTheWindowsLimits() {
        state->Tanks[0].Hh2o = Tenths(80);
        state->Tanks[0].Hoil = Tenths(500);
        // Water at 80 mm under a 500 mm level means a level of 40 mm would sit below the old water
        // if it were stored first.
        NormaliseTanks(state->Tanks);
        Load(R"({"steps": [
            {"at": 0, "tanks": [1, 2], "set": {"level": 40, "water": 20, "temperature": 99,
                                               "density": 650.05, "layer": 30}},
            {"at": 0, "tanks": [3], "set": {"level": 5000}}]})");
        player->Start();
        for (int tank : {0, 1}) {
            const STankParams& t = state->Tanks[tank];
            // Both named tanks take the given values where they lie within limits; temperature 99
            // and density 650.05 come out as T 500 and P 7000, held to the tank's limits.
            QCOMPARE(t.Hh2o, Tenths(20));
            QCOMPARE(t.Hoil, Tenths(40));
            QCOMPARE(t.Hlay1, Tenths(30));
            QCOMPARE(t.T, 500);
            QCOMPARE(t.P, 7000u);
        }
        // Level 5000 mm on tank 3 is held to its Hsens of 3000 mm.
        QCOMPARE(Level(2), Tenths(3000));
        // Two steps give two tank-change calls, even though the first step names two tanks.
        QCOMPARE(tankChanges, 2);
    }

    // A step sets the parts it names, and the tank's other parts run on as they were.
    void aStepKeepsThePartsItDoesNotName() {
        TankProcess running;
        running.temperature = {true, 30.0, 120.0};
        runner->Set(4, running);
        Load(R"({"steps": [{"at": 0, "tanks": [5], "process": {"product": {"levelRateMmMin": 3}}},
                           {"at": 1, "tanks": [5], "process": {"product": {"on": false}}}]})");
        player->Start();
        // Naming only levelRateMmMin switches the product part on and leaves the temperature part
        // that was set before as it was.
        QVERIFY(runner->Get(4).product.on);
        QCOMPARE(runner->Get(4).product.levelRateMmMin, 3.0);
        QCOMPARE(runner->Get(4).temperature, running.temperature);
        Advance(1000);
        // The step at 1 s switches the product off while the temperature part keeps running.
        QVERIFY(!runner->Get(4).product.on);
        QVERIFY(runner->Get(4).temperature.on);
    }
};

QTEST_GUILESS_MAIN(ScenarioPlayerTest)
#include "ScenarioPlayerTest.moc"

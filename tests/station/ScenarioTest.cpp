/*
 * Checks the scenario parser and file loader against JSON text and files on disk. It covers what a
 * valid scenario parses into and, for each kind of bad input, the text DescribeScenarioError
 * gives. Bad inputs run as a data-driven table; a row passes when its expected message is
 * contained in the described error, so many rows give only part of it. Files are made in a
 * temporary directory as a regular file, a folder, a FIFO and an oversized file, with /dev/zero as
 * the device. The shipped examples are loaded from the directory named by SCENARIO_EXAMPLES.
 */
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

#include "station/Scenario.h"

using namespace model;
using namespace station;

namespace {

// A scenario whose steps are the given JSON text.
QByteArray WithSteps(const QByteArray& steps) {
    // The caller's text is pasted in as it stands, so several steps must already be separated by
    // commas.
    return R"({"name": "t", "steps": [)" + steps + "]}";
}

// One step that fills tank 1 at 60 m3/h at 0 s; it is valid on its own and is reused to build
// larger inputs and files.
const QByteArray Fill = R"({"at": 0, "tanks": [1], "process": {"product": {"flowM3h": 60}}})";

}  // namespace

// Scenario files: what a good one means, and for each way a file can be bad, the message that
// names its step and field.
class ScenarioTest : public QObject {
    Q_OBJECT

private slots:
    void aGoodFileReadsAsWritten() {
        // Uses every top-level field, including $schema, and every step kind: set values, process
        // parts, "all" tanks, stop and wait.
        const ScenarioLoad load = ParseScenario(R"({
            "$schema": "../../docs/scenario.schema.json",
            "name": "Fill and drain", "description": "two tanks", "loop": true,
            "steps": [
                {"at": 0, "tanks": [1, 3], "comment": "start",
                 "set": {"level": 1500.5, "water": 20, "temperature": -5.5},
                 "process": {"product": {"flowM3h": 60, "levelRateMmMin": 120, "targetMm": 8000},
                             "noise": {"levelMm": 2, "seed": 4294967295}}},
                {"at": 12.25, "tanks": "all", "stop": true},
                {"at": 12.25, "tanks": [2], "process": {"product": {"on": false},
                    "temperature": {"targetC": 30, "timeConstantS": 0.1},
                    "water": {"rateMmH": -3, "targetMm": null},
                    "density": {"rateKgM3H": 1.5, "targetKgM3": 900}}},
                {"at": 60, "wait": true}
            ]})");
        QVERIFY2(load.scenario, DescribeScenarioError(load.error).c_str());
        const Scenario& s = *load.scenario;
        QCOMPARE(s.name, std::string("Fill and drain"));
        QCOMPARE(s.description, std::string("two tanks"));
        QVERIFY(s.loop);
        // The duration is the time of the last step, 60 s, in milliseconds.
        QCOMPARE(s.durationMs, 60000);
        QCOMPARE(s.steps.size(), std::size_t{4});

        const ScenarioStep& first = s.steps[0];
        QCOMPARE(first.atMs, 0);
        // Tanks 1 and 3 in the file become indices 0 and 2.
        QCOMPARE(first.tanks, (std::vector<int>{0, 2}));
        // Water before the level it stands under, the layer after both.
        const std::vector<std::pair<Reading, double>> set = {{Reading::WaterLevel, 20.0},
                                                             {Reading::ProductLevel, 1500.5},
                                                             {Reading::Temperature, -5.5}};
        // The file lists level, water, temperature, but the comparison expects water first, so set
        // values come out in a fixed order rather than the file's.
        QVERIFY(first.set == set);
        QVERIFY(first.process.product);
        // Naming a part switches it on unless the part gives "on": false.
        QVERIFY(first.process.product->on);
        QCOMPARE(first.process.product->flowM3h, 60.0);
        QCOMPARE(first.process.product->levelRateMmMin, 120.0);
        QCOMPARE(first.process.product->targetMm, std::optional<double>(8000.0));
        // 4294967295, the largest uint32, is accepted as a seed; temperatureC, not given, reads 0.
        QCOMPARE(first.process.noise->seed, 4294967295u);
        QCOMPARE(first.process.noise->temperatureC, 0.0);
        // Only the parts a step names are present; the others stay empty.
        QVERIFY(!first.process.water && !first.process.temperature && !first.process.density);
        QVERIFY(!first.stop && !first.wait);

        // 12.25 s becomes 12250 ms; two steps at the same time are accepted, because times need
        // only not decrease.
        QCOMPARE(s.steps[1].atMs, 12250);
        // "all" expands to all 16 tanks, indices 0 to 15.
        QCOMPARE(s.steps[1].tanks.size(), std::size_t{16});
        QCOMPARE(s.steps[1].tanks.back(), 15);
        QVERIFY(s.steps[1].stop);

        const ProcessChange& change = s.steps[2].process;
        // "on": false with no other field gives a product part that is off, with flowM3h at 0.
        QVERIFY(!change.product->on);
        QCOMPARE(change.product->flowM3h, 0.0);
        QCOMPARE(change.temperature->targetC, 30.0);
        QVERIFY(change.temperature->on);
        // A targetMm of null means no target at all, not a target of 0.
        QCOMPARE(change.water->targetMm, std::optional<double>());
        QCOMPARE(change.density->targetKgM3, std::optional<double>(900.0));

        QVERIFY(s.steps[3].wait);
        QVERIFY(s.steps[3].tanks.empty());
    }

    // A named part replaces the tank's part as written; the parts not named stay as they were.
    void aChangeKeepsThePartsItDoesNotName() {
        TankProcess before;
        before.product = {true, 10.0, 5.0, 100.0};
        before.temperature = {true, 40.0, 60.0};
        const ScenarioLoad load = ParseScenario(
            WithSteps(R"({"at": 0, "tanks": [1], "process": {"product": {"flowM3h": 1}}})"));
        QVERIFY(load.scenario);
        const TankProcess after = load.scenario->steps[0].process.AppliedTo(before);
        // The product part is replaced whole, not merged: levelRateMmMin 5 becomes 0, the target
        // of 100 is dropped, and flowM3h 1 comes from the step.
        QCOMPARE(after.product, (ProductFlow{true, 1.0, 0.0, std::nullopt}));
        QCOMPARE(after.temperature, before.temperature);
        QCOMPARE(after.noise, before.noise);
    }

    void badFiles_data() {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QString>("message");
        // Each row holds the JSON and the part of the message that input must produce.
        const auto row = [](const char* name, const QByteArray& json, const char* message) {
            QTest::newRow(name) << json << QString::fromUtf8(message);
        };
        row("empty", "  \n", "the file is empty");
        // Only the text up to the column is matched, so the row passes whatever column number the
        // parser reports.
        row("not json", "{\"steps\": [\n  {\"at\": 0,,}]}",
            "not JSON: unterminated object at line 2, column ");
        // NaN is not JSON, so it fails in the JSON parser before any range check on "at".
        row("NaN", WithSteps(R"({"at": NaN, "wait": true})"), "not JSON: illegal number");
        row("an array", "[]", "a JSON object with \"steps\" expected");
        // An unknown key is reported together with the keys accepted at that level, so a
        // misspelling shows up next to the right spelling.
        row("unknown key", R"({"steps": [], "lop": true})",
            "field \"lop\": unknown field; known here: $schema, name, description, loop, steps");
        row("loop as text", R"({"loop": "yes", "steps": []})",
            "field \"loop\": true or false expected, not text");
        row("name as number", R"({"name": 1, "steps": []})",
            "field \"name\": text expected, not a number");
        row("no steps", R"({"name": "x"})", "field \"steps\": missing: the list of steps");
        row("steps as object", R"({"steps": {}})",
            "field \"steps\": an array of steps expected, not an object");
        row("empty steps", R"({"steps": []})", "field \"steps\": at least one step expected");
        row("step as number", WithSteps("5"), "step 1: an object expected, not a number");
        row("no time", WithSteps(R"({"tanks": [1], "stop": true})"),
            "step 1, field \"at\": missing: the step's time in seconds");
        row("negative time", WithSteps(R"({"at": -1, "wait": true})"),
            "step 1, field \"at\": -1 is out of range: 0 to 10000000");
        row("time as text", WithSteps(R"({"at": "0", "wait": true})"),
            "step 1, field \"at\": a number from 0 to 10000000 expected, not text");
        row("time null", WithSteps(R"({"at": null, "wait": true})"),
            "step 1, field \"at\": a number from 0 to 10000000 expected, not null");
        // 1e400 overflows a double and is rejected while the JSON is read, as an illegal number,
        // rather than reaching the range check.
        row("huge time", WithSteps(R"({"at": 1e400, "wait": true})"),
            "not JSON: illegal number at line 1, column ");
        // Equal times are accepted, as in aGoodFileReadsAsWritten; only a time earlier than the
        // step before fails.
        row("decreasing time", WithSteps(R"({"at": 5, "wait": true}, {"at": 4.5, "wait": true})"),
            "step 2, field \"at\": 4.5 s is before the previous step's 5 s: the steps go in "
            "time order");
        row("unknown step key", WithSteps(R"({"at": 0, "tank": 1, "stop": true})"),
            "step 1, field \"tank\": unknown field; known here: at, tanks, set, process, stop, "
            "wait, comment");
        row("comment as number", WithSteps(R"({"at": 0, "wait": true, "comment": 1})"),
            "step 1, field \"comment\": text expected, not a number");
        row("does nothing", WithSteps(R"({"at": 0, "tanks": [1]})"),
            "step 1: the step does nothing: give \"set\", \"process\", \"stop\": true or "
            "\"wait\": true");
        // "stop": false counts as not stopping, so the step still does nothing.
        row("stop false only", WithSteps(R"({"at": 0, "tanks": [1], "stop": false})"),
            "step 1: the step does nothing");
        row("stop as text", WithSteps(R"({"at": 0, "tanks": [1], "stop": "yes"})"),
            "step 1, field \"stop\": true or false expected, not text");
        row("no tanks", WithSteps(R"({"at": 0, "stop": true})"),
            "step 1, field \"tanks\": missing: the tanks the step acts on");
        // The bracketed index is the position within the array, counted from 0, while tank numbers
        // run from 1 to 16: here 17 sits at position 1.
        row("tank 17", WithSteps(R"({"at": 0, "tanks": [1, 17], "stop": true})"),
            "step 1, field \"tanks[1]\": a tank number from 1 to 16 expected, not 17");
        row("tank 0", WithSteps(R"({"at": 0, "tanks": [0], "stop": true})"),
            "step 1, field \"tanks[0]\": a tank number from 1 to 16 expected, not 0");
        row("tank 1.5", WithSteps(R"({"at": 0, "tanks": [1.5], "stop": true})"),
            "field \"tanks[0]\": a tank number from 1 to 16 expected, not 1.5");
        row("tank as text", WithSteps(R"({"at": 0, "tanks": ["1"], "stop": true})"),
            "field \"tanks[0]\": a tank number from 1 to 16 expected, not text");
        // A repeated tank is reported at its second occurrence, position 2.
        row("tank twice", WithSteps(R"({"at": 0, "tanks": [2, 3, 2], "stop": true})"),
            "step 1, field \"tanks[2]\": tank 2 is named twice");
        row("no tank", WithSteps(R"({"at": 0, "tanks": [], "stop": true})"),
            "field \"tanks\": at least one tank (1 to 16) expected");
        row("tanks as word", WithSteps(R"({"at": 0, "tanks": "every", "stop": true})"),
            "field \"tanks\": an array of tank numbers (1 to 16) or \"all\" expected, not text");
        row("tanks as number", WithSteps(R"({"at": 0, "tanks": 1, "stop": true})"),
            "field \"tanks\": an array of tank numbers (1 to 16) or \"all\" expected, not a "
            "number");
        row("wait with tanks", WithSteps(R"({"at": 0, "wait": true, "tanks": [1]})"),
            "step 1, field \"wait\": a waiting step has no \"tanks\": it does nothing else");
        row("set as array", WithSteps(R"({"at": 0, "tanks": [1], "set": [1]})"),
            "step 1, field \"set\": an object expected, not an array");
        row("set nothing", WithSteps(R"({"at": 0, "tanks": [1], "set": {}})"),
            "step 1, field \"set\": at least one of water, level, layer, temperature, density "
            "expected");
        row("set unknown", WithSteps(R"({"at": 0, "tanks": [1], "set": {"height": 1}})"),
            "step 1, field \"set.height\": unknown field; known here: water, level, layer, "
            "temperature, density");
        row("set level as text", WithSteps(R"({"at": 0, "tanks": [1], "set": {"level": "1"}})"),
            "field \"set.level\": a number from 0 to 429496729.5 expected, not text");
        // 1e300 is a valid double, so unlike 1e400 it reaches the range check; the bound
        // 429496729.5 is 4294967295 tenths of a millimetre, the largest level a uint32 holds.
        row("set level huge", WithSteps(R"({"at": 0, "tanks": [1], "set": {"level": 1e300}})"),
            "field \"set.level\": 1e+300 is out of range: 0 to 429496729.5");
        row("set level negative", WithSteps(R"({"at": 0, "tanks": [1], "set": {"level": -1}})"),
            "field \"set.level\": -1 is out of range: 0 to 429496729.5");
        row("set temperature huge",
            WithSteps(R"({"at": 0, "tanks": [1], "set": {"temperature": -3e9}})"),
            "field \"set.temperature\": -3000000000 is out of range: -214748364.8 to "
            "214748364.7");
        row("process nothing", WithSteps(R"({"at": 0, "tanks": [1], "process": {}})"),
            "step 1, field \"process\": at least one of product, water, temperature, density, "
            "noise expected");
        row("process unknown part",
            WithSteps(R"({"at": 0, "tanks": [1], "process": {"pressure": {}}})"),
            "field \"process.pressure\": unknown field; known here: product, water, "
            "temperature, density, noise");
        row("part as true", WithSteps(R"({"at": 0, "tanks": [1], "process": {"product": true}})"),
            "field \"process.product\": an object expected, not true");
        row("misspelt rate",
            WithSteps(R"({"at": 0, "tanks": [1], "process": {"product": {"flow": 60}}})"),
            "step 1, field \"process.product.flow\": unknown field; known here: on, flowM3h, "
            "levelRateMmMin, targetMm");
        row("flow as text",
            WithSteps(R"({"at": 0, "tanks": [1], "process": {"product": {"flowM3h": "60"}}})"),
            "field \"process.product.flowM3h\": a number from -100000 to 100000 expected, not "
            "text");
        row("flow too high",
            WithSteps(R"({"at": 0, "tanks": [1], "process": {"product": {"flowM3h": 1e6}}})"),
            "field \"process.product.flowM3h\": 1000000 is out of range: -100000 to 100000");
        row("on as text",
            WithSteps(R"({"at": 0, "tanks": [1], "process": {"product": {"on": "yes"}}})"),
            "field \"process.product.on\": true or false expected, not text");
        // A target may be null for none, but a negative number is out of range.
        row("negative target",
            WithSteps(R"({"at": 0, "tanks": [1], "process": {"water": {"targetMm": -5}}})"),
            "field \"process.water.targetMm\": -5 is out of range: 0 to 429496729.5 (or null "
            "for none)");
        // A temperature part needs a time constant of at least 0.1 s, so 0 is rejected.
        row("no time constant",
            WithSteps(
                R"({"at": 0, "tanks": [1], "process": {"temperature": {"timeConstantS": 0}}})"),
            "field \"process.temperature.timeConstantS\": 0 is out of range: 0.1 to 10000000");
        // Process targets are checked against fixed limits: -40 to 50 for temperature, 700 to 900
        // for density.
        row("temperature target beyond the tank's limits",
            WithSteps(R"({"at": 0, "tanks": [1], "process": {"temperature": {"targetC": 80}}})"),
            "field \"process.temperature.targetC\": 80 is out of range: -40 to 50");
        row("density target beyond the tank's limits",
            WithSteps(R"({"at": 0, "tanks": [1], "process": {"density": {"targetKgM3": 1000}}})"),
            "field \"process.density.targetKgM3\": 1000 is out of range: 700 to 900 (or null "
            "for none)");
        // A seed must be a whole number that fits a uint32, so 1.5 fails, and so does 4294967296,
        // one more than the largest.
        row("seed with decimals",
            WithSteps(R"({"at": 0, "tanks": [1], "process": {"noise": {"seed": 1.5}}})"),
            "field \"process.noise.seed\": a whole number from 0 to 4294967295 expected, not "
            "1.5");
        row("seed too large",
            WithSteps(R"({"at": 0, "tanks": [1], "process": {"noise": {"seed": 4294967296}}})"),
            "field \"process.noise.seed\": a whole number from 0 to 4294967295 expected, not "
            "4294967296");
        // Two good steps come first, so the message names step 3, counted from 1.
        row("fault in a later step", WithSteps(Fill + "," + Fill + R"(, {"at": 1, "tanks": [99],
            "stop": true})"),
            "step 3, field \"tanks[0]\": a tank number from 1 to 16 expected, not 99");
        // A looping scenario whose last step is at 0 s would last no time at all; a trailing
        // waiting step gives it the required length of at least 0.1 s.
        row("loop without time", R"({"loop": true, "steps": [)" + Fill + "]}",
            "field \"loop\": a looping scenario lasts at least 0.1 s, and its last step is at "
            "0 s: end it with a waiting step");
    }

    void badFiles() {
        QFETCH(QByteArray, json);
        QFETCH(QString, message);
        const ScenarioLoad load = ParseScenario(json);
        QVERIFY(!load.scenario);
        const QString described = QString::fromStdString(DescribeScenarioError(load.error));
        // On failure the described error is printed, so a changed message shows its new text.
        QVERIFY2(described.contains(message), qPrintable(described));
    }

    void tooManyStepsOrBytes() {
        QByteArray steps = R"({"at": 0, "wait": true})";
        // Builds exactly MaxScenarioSteps steps, each a wait at 0 s.
        for (int i = 1; i < MaxScenarioSteps; ++i)
            steps += R"(,{"at": 0, "wait": true})";
        // The limit itself is accepted; one step more is rejected, and the message gives the
        // count.
        QVERIFY(ParseScenario(WithSteps(steps)).scenario);
        const ScenarioLoad over = ParseScenario(WithSteps(steps + R"(,{"at": 0, "wait": true})"));
        QVERIFY(!over.scenario);
        QCOMPARE(DescribeScenarioError(over.error),
                 std::string("field \"steps\": more than 10000 steps (10001)"));
        // Padding with MaxScenarioBytes spaces keeps the JSON valid but pushes the text past the
        // byte limit, and this message is compared exactly, with no field prefix.
        const QByteArray big = WithSteps(Fill) + QByteArray(MaxScenarioBytes, ' ');
        QCOMPARE(ParseScenario(big).error.message, std::string("larger than 1048576 bytes"));
    }

    void files_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("message");
        // An empty expected message is contained in any text, so this row is decided only by the
        // check in files that it must load.
        QTest::newRow("good") << "good"
                              << "";
        QTest::newRow("missing") << "missing"
                                 << "no such file";
        QTest::newRow("folder") << "folder"
                                << "a folder, not a file";
        QTest::newRow("fifo") << "fifo"
                              << "not a regular file (a FIFO, a device or a socket)";
        QTest::newRow("device") << "device"
                                << "not a regular file (a FIFO, a device or a socket)";
        QTest::newRow("too large") << "large"
                                   << "larger than 1048576 bytes";
        QTest::newRow("bad content") << "bad"
                                     << "step 1, field \"at\"";
    }

    // A file is read only when it is a regular one of at most 1 MB: a FIFO would block the
    // start-up, and a device never end.
    void files() {
        QFETCH(QString, kind);
        QFETCH(QString, message);
        QTemporaryDir dir;
        // Each row gets its own temporary directory, removed when the test ends, and a path named
        // after the row's kind; for "missing" nothing is written, so the path does not exist.
        QString path = dir.filePath(kind);
        const auto write = [&](const QByteArray& bytes) {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(bytes);
        };
        if (kind == "good") write(WithSteps(Fill));
        // The folder is made under the row's name, so the path given to the loader is a directory.
        if (kind == "folder") QVERIFY(QDir(dir.path()).mkdir(kind));
        // mkfifo returns 0 on success; mode 0600 lets the owner read and write.
        if (kind == "fifo") QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
        // The device row reads from /dev/zero instead of the temporary directory.
        if (kind == "device") path = QStringLiteral("/dev/zero");
        if (kind == "large") write(WithSteps(Fill) + QByteArray(MaxScenarioBytes, ' '));
        // "at" given as text makes a file that reads without trouble but fails to parse at step 1.
        if (kind == "bad") write(WithSteps(R"({"at": "soon", "wait": true})"));
        const ScenarioLoad load = LoadScenarioFile(path);
        // A row with an empty message must load; every other row must fail.
        QCOMPARE(load.scenario.has_value(), message.isEmpty());
        const QString described = QString::fromStdString(DescribeScenarioError(load.error));
        QVERIFY2(described.contains(message), qPrintable(described));
    }

    // Every example that ships reads without a fault.
    void examplesRead() {
        const QDir examples(QStringLiteral(SCENARIO_EXAMPLES));
        // Only plain files ending in .json are checked.
        const QStringList names = examples.entryList({QStringLiteral("*.json")}, QDir::Files);
        // Requiring fill-tank1.json stops the loop from passing over an empty or wrong directory.
        QVERIFY(names.contains(QStringLiteral("fill-tank1.json")));
        for (const QString& name : names) {
            const ScenarioLoad load = LoadScenarioFile(examples.filePath(name));
            QVERIFY2(load.scenario,
                     qPrintable(name + QStringLiteral(": ") +
                                QString::fromStdString(DescribeScenarioError(load.error))));
            // Each example must also carry a name.
            QVERIFY2(!load.scenario->name.empty(), qPrintable(name));
        }
    }

    // fill-tank1.json starts tank 1 filling at once from its level, with a rate for a tank with a
    // calibration table and one for a tank without, and nothing else.
    void fillTank1FillsFromTheCurrentLevel() {
        const ScenarioLoad load = LoadScenarioFile(
            QDir(QStringLiteral(SCENARIO_EXAMPLES)).filePath(QStringLiteral("fill-tank1.json")));
        QVERIFY(load.scenario);
        const ScenarioStep& first = load.scenario->steps.front();
        QCOMPARE(first.atMs, 0);
        // Tank 1 in the file is index 0.
        QCOMPARE(first.tanks, std::vector<int>{0});
        QVERIFY(first.set.empty());
        QVERIFY(first.process.product && first.process.product->on);
        // A positive flowM3h serves a tank with a calibration table; for a tank without one, a
        // rate of 12 mm/min over a 0.5 s step gives 12 / 60 × 0.5 = 0.1 mm.
        QVERIFY(first.process.product->flowM3h > 0);
        // At least 0.1 mm in a step of 0.5 s, so the host sees it at the first measurement.
        QVERIFY(first.process.product->levelRateMmMin >= 12);
    }
};

QTEST_GUILESS_MAIN(ScenarioTest)
#include "ScenarioTest.moc"

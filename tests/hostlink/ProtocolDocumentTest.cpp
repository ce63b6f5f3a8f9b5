#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ExampleState.h"
#include "HtmlExamples.h"
#include "hostlink/Codec.h"
#include "hostlink/Dispatcher.h"
#include "model/Measurement.h"
#include "model/TankRules.h"
#include "support/ManualClock.h"

using namespace model;
using namespace hostlink;

// The protocol description (help/protocol/) against the program: its example exchanges are
// sent to the real dispatcher, and every frame written out in the help pages is checked, so
// that the document cannot drift from what Sondrix does.
namespace {

namespace fs = std::filesystem;

const fs::path HelpDir = SONDRIX_HELP_DIR;
const fs::path ProtocolDir = HelpDir / "protocol";
const fs::path ExamplesPage = ProtocolDir / "examples.html";

// The program's own request at start-up, when its port has opened.
constexpr std::string_view StartupRequest = "@00830391060046*\r";
// How long the program has run, without a host, when the examples begin.
constexpr int RunBeforeExamplesMs = 10000;

class NoDisplay : public MeasurementDisplay {
public:
    int CurrentTank() const override { return 0; }
    void ShowResults(const MeasurementResults&) override {}
    void ShowMeasurementRunning(bool) override {}
};

// Sondrix started with the examples' Sondrix.ini and calibration table, as the program starts
// up: settings loaded, sensors counted, limits applied, the table read, the start-up request
// answered, the first measurement and the automatic cycle under way; then the time passes.
class ExampleRun {
public:
    ExampleRun()
        : dispatcher_(
              state_, timer1_, timer2_, timer3_,
              DispatcherSinks{{},
                              {},
                              [this] {
                                  // The examples' table writes decimals with a comma.
                                  FinishMeasurement(state_, NumberFormat{",", " "}, display_);
                              },
                              {}}) {}

    std::string Start(const HtmlExamples& page) {
        const auto ini = page.Preformatted("ini");
        const auto table = page.Preformatted("caltable");
        if (!ini || !table) return "no <pre class=\"ini\"> or <pre class=\"caltable\">";
        if (auto error = ExampleState::ApplyIni(*ini, state_); !error.empty()) return error;
        for (STankParams& tank : state_.Tanks)
            RecountSensors(tank);
        NormaliseTanks(state_.Tanks);
        if (auto error = ExampleState::ApplyTable("tank1.txt", *table, state_); !error.empty())
            return error;
        dispatcher_.DispatchRequest(StartupRequest);
        timer1_.SetEnabled(true);
        dispatcher_.ResumeAutoCycle();
        clock_.Advance(RunBeforeExamplesMs);
        return {};
    }

    bool Measuring() const { return timer1_.Enabled(); }

    std::optional<std::string> Send(const ExampleRow& row) {
        clock_.Advance(row.afterMs);
        const auto reply = dispatcher_.DispatchRequest(row.request);
        if (!reply) return std::nullopt;
        return std::string(*reply);
    }

private:
    SystemState state_;
    ManualClock clock_;
    ManualTimer timer1_{clock_};
    ManualTimer timer2_{clock_};
    ManualTimer timer3_{clock_};
    NoDisplay display_;
    Dispatcher dispatcher_;
};

std::string Shown(const std::optional<std::string>& reply) {
    if (!reply) return "(no reply)";
    std::string text;
    for (char c : *reply)
        text += c == '\r' ? std::string("\\r") : std::string(1, c);
    return text;
}

std::vector<fs::path> Pages(const fs::path& folder) {
    std::vector<fs::path> pages;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        if (entry.path().extension() == ".html") pages.push_back(entry.path());
    }
    std::sort(pages.begin(), pages.end());
    return pages;
}

std::unique_ptr<ExampleRun> StartedRun(const HtmlExamples& examplesPage) {
    auto run = std::make_unique<ExampleRun>();
    const std::string error = run->Start(examplesPage);
    EXPECT_EQ(error, "") << ExamplesPage;
    EXPECT_FALSE(run->Measuring()) << "the examples say no measurement runs when they begin";
    return run;
}

TEST(ProtocolDocument, ExampleExchangesAgreeWithTheDispatcher) {
    const HtmlExamples examplesPage(ExamplesPage.string());
    ASSERT_EQ(examplesPage.Error(), "");
    ASSERT_FALSE(examplesPage.Tables().empty()) << ExamplesPage << " has no example table";

    std::size_t exchanges = 0;
    for (const fs::path& path : Pages(ProtocolDir)) {
        const HtmlExamples page(path.string());
        ASSERT_EQ(page.Error(), "") << path;
        for (const ExampleTable& table : page.Tables()) {
            EXPECT_FALSE(table.rows.empty()) << path << ":" << table.line;
            std::unique_ptr<ExampleRun> run;
            for (const ExampleRow& row : table.rows) {
                if (!run || table.independentRows) run = StartedRun(examplesPage);
                const auto reply = run->Send(row);
                EXPECT_EQ(Shown(reply), Shown(row.reply))
                    << path.filename() << ":" << row.line << " request " << Shown(row.request);
                ++exchanges;
            }
        }
    }
    EXPECT_GE(exchanges, 30u);
}

// Every frame a help page writes out, requests and replies alike, has a length field that
// matches its data and a true FCS, unless the page marks it as a bad one (class "bad").
TEST(ProtocolDocument, EveryFrameWrittenOutIsWellFormed) {
    std::size_t checked = 0;
    for (const fs::path& path : Pages(HelpDir)) {
        const HtmlExamples page(path.string());
        ASSERT_EQ(page.Error(), "") << path;
        for (const std::string& frame : page.Frames()) {
            SCOPED_TRACE(path.filename().string() + ": " + frame);
            ASSERT_GE(frame.size(), 10u);
            const std::string body = frame.substr(0, frame.size() - 3);
            const auto length = ReadHexPair(body, 5);
            const auto fcs = ReadHexPair(frame, frame.size() - 3);
            ASSERT_TRUE(length && fcs);
            EXPECT_EQ(body.size() - 7, 2u * *length) << "length field";
            EXPECT_EQ(ComputeFcs(body, static_cast<int>(body.size())), *fcs) << "FCS";
            ++checked;
        }
    }
    EXPECT_GE(checked, 50u);
}

TEST(ProtocolDocument, ReaderSeesCodeCellsAndEscapes) {
    EXPECT_EQ(HtmlExamples::PlainText("<code>@000C0033*\\r</code>"), "@000C0033*\r");
    EXPECT_EQ(HtmlExamples::PlainText("a &lt;b&gt; &amp;lt; <em>c</em>"), "a <b> &lt; c");
}

}  // namespace

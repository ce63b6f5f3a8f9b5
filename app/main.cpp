#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTimer>

#include <cstdio>
#include <exception>
#include <memory>
#include <optional>
#include <string>

#include "api/ApiServer.h"
#include "app/ApiStart.h"
#include "app/CommandLine.h"
#include "app/ExitCodes.h"
#include "app/HeadlessLog.h"
#include "config/Config.h"
#include "config/SettingText.h"
#include "model/Settings.h"
#include "station/InstanceLock.h"
#include "station/Scenario.h"
#include "station/SignalCloser.h"
#include "station/Station.h"
#include "ui/LocaleNumbers.h"
#include "ui/Messages.h"
#include "ui/OperatorTexts.h"
#include "ui/ProgramWindows.h"
#include "ui/SondrixApplication.h"

using namespace model;
using namespace hostlink;
using namespace faults;
using namespace monitor;
using namespace config;
using namespace serial;
using namespace station;
using namespace api;
using namespace ui;
using namespace app;

namespace {

void Print(std::FILE* to, const QString& text) {
    const QByteArray bytes = text.toUtf8();
    std::fwrite(bytes.constData(), 1, static_cast<std::size_t>(bytes.size()), to);
}

// Takes the settings folder for this process. A folder held by another live Sondrix is refused;
// one that takes no lock file (read-only) is run without the check, and says so.
bool TakeFolder(InstanceLock& lock, const QString& dir, bool windows) {
    switch (lock.TryLock()) {
        case InstanceLock::Result::Locked:
            return true;
        case InstanceLock::Result::Unlockable:
            HeadlessLog::Line("lock-unavailable",
                              lock.LockPath() + QStringLiteral(": a second Sondrix on this "
                                                               "folder would not be noticed"));
            return true;
        case InstanceLock::Result::HeldByOther:
            break;
    }
    const QString text = FolderInUseText(dir, lock.HolderPid());
    HeadlessLog::Line("instance-running", text);
    if (windows) ShowMessage(nullptr, text);
    return false;
}

// The API server is made only when it is asked for: setting up its libraries (TLS among them)
// costs megabytes that a run without it should not pay.
using LazyApi = std::unique_ptr<ApiServer>;

ApiServer& MadeApi(LazyApi& api, Station& station) {
    if (!api) api = std::make_unique<ApiServer>(station, OperatorApiTexts());
    return *api;
}

// The control API as --api asks for it, before anything else starts: a refusal ends the run.
bool StartApiFromCommandLine(LazyApi& lazy, Station& station, const ProgramOptions& options,
                             bool windows) {
    if (options.api.isEmpty()) return true;
    ApiServer& api = MadeApi(lazy, station);
    const QString reason = StartApi(api, options.api, options.apiTokenFile);
    if (reason.isEmpty()) {
        HeadlessLog::Line("api-listening", QStringLiteral("port %1").arg(api.Port()));
        return true;
    }
    HeadlessLog::Line("api-refused", reason);
    if (windows) ShowMessage(nullptr, reason);
    return false;
}

// Or as Sondrix.ini asks for it, once the settings are loaded: a refusal is told, and the
// program runs on without the API.
void StartApiFromIni(LazyApi& lazy, Station& station, const ProgramOptions& options, bool windows) {
    if (!options.api.isEmpty() || station.State().ApiSettings.Listen.empty()) return;
    ApiServer& api = MadeApi(lazy, station);
    SApiSettings settings = station.State().ApiSettings;
    if (!options.apiTokenFile.isEmpty())
        settings.TokenFile = QFile::encodeName(options.apiTokenFile).toStdString();
    bool started = false;
    const QString reason = StartApiFromSettings(api, settings, started);
    if (!started) return;
    if (reason.isEmpty()) {
        HeadlessLog::Line("api-listening", QStringLiteral("port %1").arg(api.Port()));
        return;
    }
    HeadlessLog::Line("api-refused", reason);
    if (windows) ShowMessage(nullptr, reason);
}

// The scenario of --scenario, read before anything starts, so that a file that is not one ends
// the run with nothing saved. It starts once the station has started.
bool ReadScenario(const ProgramOptions& options, std::optional<Scenario>& scenario, bool windows) {
    if (options.scenario.isEmpty()) return true;
    ScenarioLoad load = LoadScenarioFile(options.scenario);
    if (load.scenario) {
        scenario = std::move(load.scenario);
        return true;
    }
    const QString text = options.scenario + QStringLiteral(": ") +
                         QString::fromStdString(DescribeScenarioError(load.error));
    HeadlessLog::Line("scenario-refused", text);
    if (windows) ShowMessage(nullptr, text);
    return false;
}

void StartScenario(Station& station, std::optional<Scenario>& scenario, const QString& path) {
    if (!scenario) return;
    station.Player().Load(std::move(*scenario), path);
    station.Player().Start();
}

int RunHeadless(int& argc, char** argv, ProgramOptions options) {
    QCoreApplication app(argc, argv);
    app.setApplicationName(QStringLiteral("Sondrix"));
    if (options.dir.isEmpty()) options.dir = QCoreApplication::applicationDirPath();
    std::optional<Scenario> scenario;
    if (!ReadScenario(options, scenario, false)) return ExitUsage;
    InstanceLock lock(options.dir);
    if (!TakeFolder(lock, options.dir, false)) return ExitInstanceRunning;

    SystemState state;
    Station station(state, options.dir, SystemNumberFormat());
    HeadlessLog log(station);
    LazyApi api;
    if (!StartApiFromCommandLine(api, station, options, false)) return ExitUsage;
    SignalCloser closer([] { QCoreApplication::quit(); });
    HeadlessLog::Line("started", options.dir);
    station.Start(options.port, options.tcp);
    StartApiFromIni(api, station, options, false);
    StartScenario(station, scenario, options.scenario);
    app.exec();
    // Signals that come while the program ends are ignored: the exit stays the one chosen.
    closer.Retire();
    const bool saved = station.Save().Ok();
    station.Stop();
    HeadlessLog::Line(
        "stopped", saved ? QStringLiteral("settings saved") : QStringLiteral("settings NOT saved"));
    return saved ? ExitOk : ExitSaveFailed;
}

int RunWindows(SondrixApplication& app, ProgramOptions options) {
    if (options.dir.isEmpty()) options.dir = QCoreApplication::applicationDirPath();
    std::optional<Scenario> scenario;
    if (!ReadScenario(options, scenario, true)) return ExitUsage;
    InstanceLock lock(options.dir);
    if (!TakeFolder(lock, options.dir, true)) return ExitInstanceRunning;

    // The signals are caught from the very first moment and until the windows are gone: one that
    // arrives during start-up closes the program, with its settings saved, as soon as it is up,
    // and one that arrives while it shuts down does not kill it half way.
    TForm1* window = nullptr;
    bool closeRequested = false;
    SignalCloser closer([&window, &closeRequested] {
        if (window) {
            SondrixApplication::CloseProgram(*window);
        } else {
            closeRequested = true;
        }
    });

    SystemState state;
    Station station(state, options.dir, SystemNumberFormat());
    LazyApi api;
    if (!StartApiFromCommandLine(api, station, options, true)) return ExitUsage;
    ProgramWindows windows(station, options.port, options.tcp);
    StartApiFromIni(api, station, options, true);
    StartScenario(station, scenario, options.scenario);
    TForm1& form = windows.Main();
    window = &form;
    form.show();
    if (closeRequested) {
        QTimer::singleShot(0, &form, [&form] { SondrixApplication::CloseProgram(form); });
    }
    app.exec();
    closer.Retire();
    window = nullptr;
    return SondrixApplication::ExitStatus();
}

// Reads Sondrix.ini as a run would, and prints one of its settings: scripts ask the program
// rather than reading the file a second way. Neither the folder nor the file is touched.
int PrintSetting(int& argc, char** argv, const ProgramOptions& options) {
    const QCoreApplication app(argc, argv);
    const QString dir =
        options.dir.isEmpty() ? QCoreApplication::applicationDirPath() : options.dir;
    SystemState state;
    LoadConfig(QFile::encodeName(QDir(dir).filePath(QStringLiteral("Sondrix.ini"))).toStdString(),
               state);
    const std::optional<std::string> text = SettingText(state, options.setting.toStdString());
    if (!text) {
        Print(stderr, QStringLiteral("sondrix: --print-setting knows no key ") + options.setting +
                          QStringLiteral("\n"));
        return ExitUsage;
    }
    Print(stdout, QString::fromStdString(*text) + QLatin1Char('\n'));
    return ExitOk;
}

}  // namespace

int main(int argc, char** argv) {
    SignalCloser::HoldSignals();
    QStringList args;
    for (int i = 0; i < argc; ++i)
        args << QString::fromLocal8Bit(argv[i]);
    ProgramOptions options = ParseProgramOptions(args);
    switch (options.action) {
        case ProgramOptions::Action::Help:
        case ProgramOptions::Action::Version:
            Print(stdout, options.text);
            return ExitOk;
        case ProgramOptions::Action::PrintSetting:
            return PrintSetting(argc, argv, options);
        case ProgramOptions::Action::Error:
            Print(stderr, options.text);
            return ExitUsage;
        case ProgramOptions::Action::Run:
            break;
    }
    if (!options.headless && NoDisplay()) {
        Print(stderr, QStringLiteral("No display: Sondrix runs headless (--headless).\n"));
        options.headless = true;
    }
    if (options.headless) {
        // Nobody sees a box here: what escapes goes to stderr, and the exit says it failed.
        try {
            return RunHeadless(argc, argv, options);
        } catch (const std::exception& e) {
            Print(stderr, QStringLiteral("sondrix: ") + QString::fromUtf8(e.what()) + '\n');
        } catch (...) {
            Print(stderr, QStringLiteral("sondrix: an unknown exception ended the run\n"));
        }
        return ExitSoftware;
    }

    SondrixApplication app(argc, argv);
    try {
        return RunWindows(app, options);
    } catch (const std::exception& e) {
        ShowMessage(nullptr, QString::fromUtf8(e.what()));
    } catch (...) {
        ShowMessage(nullptr, QString());
    }
    return SondrixApplication::ExitStatus();
}

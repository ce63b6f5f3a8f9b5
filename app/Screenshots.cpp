// Saves a PNG of each window, filled with a sample tank, into the folder given as the only
// argument (default: the current folder). Run it with QT_QPA_PLATFORM=offscreen.
#include <QApplication>
#include <QCheckBox>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QSpinBox>
#include <QTableView>
#include <QTemporaryDir>
#include <QTextStream>

#include <cstdio>
#include <string>

#include "hostlink/Codec.h"
#include "model/ProcessEngine.h"
#include "model/Settings.h"
#include "station/Station.h"
#include "ui/LocaleNumbers.h"
#include "ui/ProgramWindows.h"
#include "ui/TFProcesses.h"
#include "ui/TFTrend.h"
#include "ui/TrafficMonitor.h"

using namespace model;
using namespace hostlink;
using namespace faults;
using namespace monitor;
using namespace config;
using namespace serial;
using namespace station;
using namespace ui;

namespace {

void WriteText(const QString& path, const QString& text) {
    QFile file(path);
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate)) file.write(text.toUtf8());
}

// A tank of 3000.0 mm with product, bottom water and a calibration table, so that every field of
// the main window shows something.
void WriteSampleProgramFolder(const QDir& folder) {
    folder.mkdir(QStringLiteral("ports"));
    const QString decimal = QLocale::system().decimalPoint();
    QString table = QStringLiteral("H=3000\n");
    for (int row = 0; row <= 300; ++row) {
        table += QStringLiteral("%1=%2 %3\n")
                     .arg(row)
                     .arg(QString::number(row * 0.0825, 'f', 4).replace('.', decimal))
                     .arg(QStringLiteral("0.00825").replace('.', decimal));
    }
    WriteText(folder.filePath(QStringLiteral("tank1.txt")), table);
    WriteText(folder.filePath(QStringLiteral("Sondrix.ini")),
              QStringLiteral("[TANK1]\nTable=tank1.txt\nHsens=30000\nHoil=15035\nHh2o=500\n"
                             "T=152\nP=8500\nHlay1=6000\nHadd=1500\n"));
}

std::string Frame(std::string body) {
    FinishReply(body);
    return body;
}

// A host's questions to the program, a few of them wrong, and then a wrong FCS in every second
// reply, so that the traffic monitor has something of everything to show.
void FeedSampleTraffic(TForm1& form, Station& station) {
    form.OpenMonitor();
    TrafficMonitor& monitor = *form.MonitorWindow();
    Dispatcher& dispatcher = station.HostDispatcher();
    for (const char* body : {"@000C00", "@000400", "@000500", "@000600", "@000800", "@001000",
                             "@001100", "@000D00", "@100C00", "@00FF00"})
        dispatcher.DispatchRequest(Frame(body));
    dispatcher.DispatchRequest("@000C0034*\r");
    dispatcher.DispatchRequest("hello\r");
    monitor.findChild<QCheckBox*>(QStringLiteral("BadFcsEveryBox"))->setChecked(true);
    for (int k = 0; k < 2; ++k)
        dispatcher.DispatchRequest(Frame("@000400"));
    monitor.Refresh();
    monitor.findChild<QTableView*>(QStringLiteral("TrafficView"))
        ->setCurrentIndex(monitor.Model().index(3, 0));
}

// Ten minutes of tank 1 filling through its table while it warms up, with a measurement every
// 6 s and a host that polls the level every 4 s and the other values every 20 s, on a manual
// clock; then the trend plot of it and the "Процессы" window.
void RunSampleProcess(TForm1& form, Station& station) {
    form.Processes().OpenTrend(&form);
    TFTrend& trend = *form.Processes().Trend();
    const std::int64_t start = QDateTime(QDate(2024, 5, 14), QTime(10, 0)).toMSecsSinceEpoch();
    std::int64_t now = start;
    trend.clock = [&now] { return now; };
    trend.Model().Clear();

    TankProcess process;
    process.product = {true, 25.0, 40.0, 2800.0};
    process.water = {true, 60.0, std::nullopt};
    process.temperature = {true, 24.0, 240.0};
    process.density = {true, -12.0, std::nullopt};
    process.noise = {0.4, 0.05, 7};
    station.Processes().Set(0, process);
    station.Processes().Set(2, TankProcess{{true, -30.0, -20.0, 500.0}, {}, {}, {}, {}});
    // The station's own timer stays off: ten minutes pass here at once, stepped by an engine of
    // their own on the same tanks.
    station.Processes().StopAll();
    station.State().Processes[0] = process;
    ProcessEngine engine(station.State(), SystemNumberFormat().decimal);
    Dispatcher& dispatcher = station.HostDispatcher();
    const auto read = [&trend, &now](const char* body) {
        if (const auto r = TrendModel::ReadOf(Frame(body))) trend.Model().AddHostRead(now, *r);
    };
    for (int ms = 0; ms <= 10 * 60 * 1000; ms += ProcessRunner::StepMs) {
        now = start + ms;
        if (ms > 0 && engine.Step(ProcessRunner::StepMs)) station.NotifyTanksChanged();
        if (ms % 6000 == 0) {
            dispatcher.StartMeasurement();
            dispatcher.Timer1Timer();
        }
        if (ms % 4000 == 1000) read("@000400");
        if (ms % 20000 == 3000) {
            read("@000500");
            read("@000600");
            read("@000800");
        }
    }
    trend.Refresh();
}

bool Save(QWidget& window, const QDir& out, const QString& name) {
    window.show();
    QCoreApplication::processEvents();
    const QString path = out.filePath(name);
    const bool saved = window.grab().save(path);
    std::printf("%s %s\n", saved ? "wrote" : "could not write", qPrintable(path));
    window.hide();
    return saved;
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const QDir out(
        QDir(argc > 1 ? QString::fromLocal8Bit(argv[1]) : QDir::currentPath()).absolutePath());
    QTemporaryDir programDir;
    if (!programDir.isValid()) return 1;
    WriteSampleProgramFolder(QDir(programDir.path()));
    // The table file is named relative to the current folder, as an operator may name it.
    QDir::setCurrent(programDir.path());

    SystemState state;
    Station station(state, programDir.path(), SystemNumberFormat());
    ProgramWindows windows(station);
    TForm1& form = windows.Main();
    station.HostDispatcher().Timer1Timer();  // the first measurement, ended at once

    bool saved = Save(form, out, QStringLiteral("main-window.png"));
    saved = Save(windows.SensorWindow(), out, QStringLiteral("tank-window.png")) && saved;
    saved = Save(windows.MeasurementWindow(), out, QStringLiteral("measurement-parameters.png")) &&
            saved;
    saved = Save(windows.AboutWindow(), out, QStringLiteral("about.png")) && saved;
    FeedSampleTraffic(form, station);
    saved = Save(*form.MonitorWindow(), out, QStringLiteral("monitor.png")) && saved;
    form.MonitorWindow()->close();
    RunSampleProcess(form, station);
    saved = Save(*form.Processes().Trend(), out, QStringLiteral("trend.png")) && saved;
    form.Processes().OpenProcesses(&form);
    WriteText(
        QStringLiteral("fill-tank1.json"),
        QStringLiteral(R"({"name": "Fill tank 1", "steps": [{"at": 0, "tanks": [1],)"
                       R"( "process": {"product": {"flowM3h": 60, "levelRateMmMin": 120}}}]})"));
    form.Processes().Processes()->LoadScenario(QStringLiteral("fill-tank1.json"));
    saved = Save(*form.Processes().Processes(), out, QStringLiteral("processes.png")) && saved;
    return saved ? 0 : 1;
}

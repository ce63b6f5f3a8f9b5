/*
 * Turns the station's signals into timestamped lines on stderr for a headless run. The constructor
 * connects each station signal to a lambda that builds the text and hands it, with its key, to
 * Line. Scenario events are read back from the player's last event. Process changes are found by
 * comparing each tank's four running flags with the copy kept in running_. Port writes either a
 * TCP address or a COM number with its device path, depending on whether the station uses a TCP
 * line.
 */
#include "app/HeadlessLog.h"

#include <QDateTime>
#include <QFile>

#include <cstdio>

#include "serial/PortDevice.h"
#include "station/Station.h"
#include "ui/OperatorTexts.h"

using namespace model;
using namespace hostlink;
using namespace faults;
using namespace monitor;
using namespace config;
using namespace serial;
using namespace station;
using namespace ui;

namespace app {

namespace {

// Milliseconds as seconds with one decimal, so 1500 gives "1.5 s".
QString Seconds(std::int64_t ms) {
    return QString::number(static_cast<double>(ms) / 1000.0, 'f', 1) + QStringLiteral(" s");
}

// Tank indexes are zero-based but shown one-based, so {0, 2} gives "1, 3".
QString TankList(const std::vector<int>& tanks) {
    QStringList numbers;
    for (const int tank : tanks)
        numbers << QString::number(tank + 1);
    return numbers.join(QStringLiteral(", "));
}

// The order must match PartNames and running_: product, water, temperature, density.
std::array<bool, 4> Running(const TankProcess& process) {
    return {process.product.on, process.water.on, process.temperature.on, process.density.on};
}

constexpr const char* PartNames[] = {"product", "water", "temperature", "density"};

}  // namespace

HeadlessLog::HeadlessLog(Station& station) : station_(station) {
    // With a TCP line in use, the port that opened is the one being listened on, so the key says
    // tcp-listening instead of port-opened.
    connect(&station, &Station::portOpened, this, [this](unsigned port) {
        Line(station_.TcpLineInUse() ? "tcp-listening" : "port-opened", Port(port));
    });
    connect(&station, &Station::hostConnected, this,
            [](const QString& address) { Line("tcp-connected", address); });
    connect(&station, &Station::hostDisconnected, this,
            [](const QString& address) { Line("tcp-disconnected", address); });
    // One host at a time: a second one is closed at once, and that is worth a line.
    connect(&station, &Station::hostRefused, this,
            [](const QString& address) { Line("tcp-refused", address); });
    connect(&station, &Station::portClosed, this,
            [this](unsigned port) { Line("port-closed", Port(port)); });
    connect(&station, &Station::portOpenFailed, this,
            [this](unsigned port, const LinkStatusShown& reason) {
                Line("port-open-failed",
                     Port(port) + QStringLiteral(": ") + LinkStatusText(reason));
            });
    connect(&station, &Station::writeFailed, this,
            [] { Line("write-failed", LinkStatusText(LinkStatus::WriteFailed)); });
    connect(&station, &Station::tableNotLoaded, this,
            [](int tank) { Line("table-not-loaded", TableNotLoadedText(tank)); });
    connect(&station, &Station::saveFailed, this, [this](const FileStatus& why) {
        Line("save-failed", SaveFailureText(station_.State().IniPath, why));
    });
    connect(&station, &Station::scenarioChanged, this, [this] { ScenarioEvent(); });
    // running_ is seeded from the current state before processesChanged is connected. The first
    // report then lists only changes made after the log exists, not processes already on.
    for (int i = 0; i < TankCount; ++i)
        running_[i] = Running(station.State().Processes[i]);
    connect(&station, &Station::processesChanged, this, [this] { ProcessChanges(); });
}

void HeadlessLog::ScenarioEvent() {
    using Event = ScenarioPlayer::Event;
    const ScenarioPlayer& player = station_.Player();
    const Scenario& scenario = player.Loaded();
    const QString name = QString::fromStdString(scenario.name);
    switch (player.LastEvent()) {
        case Event::Loaded:
            // For example, name "Fill", 3 steps and a loop of 60000 ms give "Fill: <path>, 3
            // steps, looping every 60.0 s". A single step reads "1 step", and an empty name leaves
            // out the prefix.
            Line("scenario-loaded",
                 (name.isEmpty() ? QString() : name + QStringLiteral(": ")) + player.Path() +
                     QStringLiteral(", %1 step%2")
                         .arg(scenario.steps.size())
                         .arg(scenario.steps.size() == 1 ? "" : "s") +
                     (scenario.loop
                          ? QStringLiteral(", looping every ") + Seconds(scenario.durationMs)
                          : QString()));
            break;
        case Event::Started:
            Line("scenario-started", name.isEmpty() ? player.Path() : name);
            break;
        case Event::Resumed:
            Line("scenario-resumed", QStringLiteral("at ") + Seconds(player.ElapsedMs()));
            break;
        case Event::Paused:
            Line("scenario-paused", QStringLiteral("at ") + Seconds(player.ElapsedMs()));
            break;
        case Event::Stopped:
            Line("scenario-stopped", name.isEmpty() ? player.Path() : name);
            break;
        case Event::StepApplied: {
            const int done = player.StepsDone();
            // StepsDone counts the steps applied so far, so the step just applied is at index done
            // - 1. done is taken to be at least 1 here.
            const ScenarioStep& step = scenario.steps[static_cast<std::size_t>(done - 1)];
            Line("scenario-step",
                 QStringLiteral("%1/%2 at ").arg(done).arg(scenario.steps.size()) +
                     Seconds(step.atMs) +
                     (step.wait ? QStringLiteral(": wait")
                                : QStringLiteral(": tanks ") + TankList(step.tanks)));
            break;
        }
        case Event::PassStarted:
            Line("scenario-pass", QString::number(player.Pass()));
            break;
        case Event::Finished:
            Line("scenario-finished", QStringLiteral("after ") + Seconds(player.ElapsedMs()));
            break;
    }
}

void HeadlessLog::ProcessChanges() {
    // For each tank, every part whose flag differs from the last report goes into started or
    // stopped. A tank therefore yields at most two lines, and tanks whose flags did not change
    // yield none.
    for (int i = 0; i < TankCount; ++i) {
        const std::array<bool, 4> now = Running(station_.State().Processes[i]);
        QStringList started;
        QStringList stopped;
        for (std::size_t part = 0; part < now.size(); ++part) {
            if (now[part] == running_[i][part]) continue;
            (now[part] ? started : stopped) << QLatin1String(PartNames[part]);
        }
        // The copy is updated before logging, so the next signal compares against this report.
        running_[i] = now;
        const QString tank = QStringLiteral("tank %1: ").arg(i + 1);
        if (!started.isEmpty()) Line("process-started", tank + started.join(QStringLiteral(", ")));
        if (!stopped.isEmpty()) Line("process-stopped", tank + stopped.join(QStringLiteral(", ")));
    }
}

// The timestamp is local time with milliseconds. stderr is flushed after every line, so a script
// reading the pipe sees each event as it happens.
void HeadlessLog::Line(const char* key, const QString& text) {
    const QString stamp =
        QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz"));
    const QByteArray line = (stamp + QLatin1Char(' ') + QLatin1String(key) + QLatin1Char(' ') +
                             text + QLatin1Char('\n'))
                                .toUtf8();
    std::fwrite(line.constData(), 1, static_cast<std::size_t>(line.size()), stderr);
    std::fflush(stderr);
}

// The port argument is used in both cases, not the port stored in the TCP line. An address
// containing a colon is treated as IPv6 and bracketed, so "::1" with port 5000 gives "TCP
// [::1]:5000".
QString HeadlessLog::Port(unsigned port) const {
    if (const auto tcp = station_.TcpLineInUse()) {
        const QString address = QString::fromStdString(tcp->address);
        const bool v6 = address.contains(QLatin1Char(':'));
        return QStringLiteral("TCP ") +
               (v6 ? QLatin1Char('[') + address + QLatin1Char(']') : address) + QLatin1Char(':') +
               QString::number(port);
    }
    // The settings folder goes out, and the device path comes back, through the file-system
    // encoding.
    const std::string device =
        ComDevicePath(QFile::encodeName(station_.SettingsDir()).toStdString(), port);
    return QStringLiteral("COM") + QString::number(port) + QLatin1Char(' ') +
           QFile::decodeName(QByteArray::fromStdString(device));
}

}  // namespace app

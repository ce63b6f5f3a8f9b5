/*
 * Ties the shared SystemState to the dispatcher, the serial and TCP links, the process runner and
 * the scenario player, and turns their callbacks into Qt signals for the views. Start runs once:
 * it loads Sondrix.ini, applies the port overrides, holds the tanks to their limits, loads the
 * tables, opens the line, answers the start-up request and starts the measurement and the cycle.
 * Stop, also run by the destructor, turns every timer off, frees the tables and closes both links.
 * Line() picks the TCP link whenever ComSettings.Tcp.port is non-zero, and the serial link
 * otherwise.
 */
#include "station/Station.h"

#include <QDir>
#include <QFile>

#include "config/Config.h"
#include "model/CalTables.h"
#include "model/TankRules.h"
#include "station/QtText.h"

using namespace model;
using namespace hostlink;
using namespace faults;
using namespace monitor;
using namespace config;
using namespace serial;

namespace station {

namespace {

// Handed to the dispatcher at start-up as if the host had sent it, so that the host sees the
// program come up: a write of the (read-only) sensor height to unit 0.
constexpr std::string_view StartupRequest = "@00830391060046*\r";

}  // namespace

// Members are built in their declared order, so the dispatcher exists before the links whose hooks
// call it. Replies go through Line(), so they reach whichever line is in use at the moment of the
// reply.
Station::Station(SystemState& state, const QString& settingsDir, NumberFormat numbers,
                 QObject* parent)
    : QObject(parent),
      state_(state),
      settingsDir_(settingsDir),
      numbers_(std::move(numbers)),
      dispatcher_(state_, Timer1, Timer2, Timer3,
                  DispatcherSinks{[this](std::string_view reply) { Line().ComWrite(reply); },
                                  [this](bool running) { ShowMeasurementRunning(running); },
                                  [this] { FinishMeasurement(state_, numbers_, *this); },
                                  {}}),
      link_(LocalPath(settingsDir), runner_,
            SerialLinkHooks{[this](std::string_view text) {
                                // hostActive is emitted before dispatching, so the views see every
                                // text the host sends, including text the dispatcher rejects.
                                emit hostActive();
                                dispatcher_.DispatchRequest(text);
                            },
                            [this](LinkStatus status) { ReportLinkStatus(status); }}),
      tcp_(TcpLinkHooks{[this](std::string_view text) {
                            emit hostActive();
                            dispatcher_.DispatchRequest(text);
                        },
                        [this](const LinkStatusShown& status) { ReportLinkStatus(status); },
                        [this](TcpHostEvent event, std::string_view address) {
                            ReportHostEvent(event, address);
                        }}),
      processes_(state_, processTimer_, numbers_.decimal,
                 [this] {
                     // Process moves change the operator's values as well, so both signals are
                     // emitted.
                     emit tanksChanged();
                     emit processesChanged();
                 }),
      player_(
          state_, processes_, scenarioTimer_, [this] { emit scenarioChanged(); },
          [this] { emit tanksChanged(); }) {
    // Timer1 stays off until Start, so no measurement runs before the settings and tables are
    // loaded.
    Timer1.SetEnabled(false);
    for (STankParams& tank : state_.Measured)
        tank.CalTable.clear();
    // faultsChanged carries the tap's current state, not a flag taken from the hook.
    tap_.SetFaultsHook([this] { emit faultsChanged(tap_.FaultsActing()); });
}

Station::~Station() {
    Stop();
}

// The serial override clears Tcp.port, but a TCP override is applied after it and wins. For
// example, port 3 with a TCP line on port 5000 leaves ComPort 3 stored while the TCP line is used.
void Station::Start(std::optional<unsigned> port, std::optional<TcpLine> tcp) {
    if (started_) return;
    started_ = true;
    state_.IniPath = LocalPath(QDir(settingsDir_).filePath(QStringLiteral("Sondrix.ini")));
    LoadConfig(state_.IniPath, state_);
    if (port) {
        state_.ComSettings.ComPort = static_cast<std::uint8_t>(*port);
        state_.ComSettings.Tcp.port = 0;
    }
    if (tcp) state_.ComSettings.Tcp = *tcp;
    portNumber_ = state_.ComSettings.ComPort;
    NormaliseTanks(state_.Tanks);
    ShowTableStatus(LoadCalTables(state_));

    // The start-up request is only answered when the line opened; Timer1 and the cycle start
    // either way.
    if (Open()) dispatcher_.DispatchRequest(StartupRequest);
    // The first measurement lasts Timer1's initial second.
    Timer1.SetEnabled(true);
    dispatcher_.ResumeAutoCycle();
}

void Station::Stop() {
    if (stopped_) return;
    stopped_ = true;
    Timer1.SetEnabled(false);
    Timer2.SetEnabled(false);
    processTimer_.SetEnabled(false);
    scenarioTimer_.SetEnabled(false);
    tap_.DetachAll();
    for (STankParams& tank : state_.Measured)
        tank.CalTable.clear();
    // wasOpen is read before both links close, because IsOpen is false afterwards.
    const bool wasOpen = Line().IsOpen();
    const unsigned port = LinePort();
    link_.ComClose();
    tcp_.ComClose();
    // Only the log listens now: a window that is going away does not.
    if (wasOpen) emit portClosed(port);
}

FileStatus Station::Save() {
    const FileStatus result = SaveConfig(state_.IniPath, state_);
    if (!result.Ok()) emit saveFailed(result);
    return result;
}

// The other kind of link is closed first, so the serial and TCP lines are never open together.
bool Station::Open() {
    // Only one kind of line is open at a time.
    bool opened = false;
    if (const auto tcp = TcpLineInUse()) {
        link_.ComClose();
        opened = tcp_.ComOpen(*tcp);
    } else {
        tcp_.ComClose();
        opened = link_.ComOpen(portNumber_);
    }
    if (opened) {
        emit portOpened(LinePort());
    } else {
        // The reason passed is the link status field as it stands after the attempt.
        emit portOpenFailed(LinePort(), linkStatus_);
    }
    emit connectionChanged(Line().IsOpen());
    return opened;
}

std::optional<TcpLine> Station::TcpLineInUse() const {
    // A TCP port of 0 means the serial line is in use.
    if (state_.ComSettings.Tcp.port == 0) return std::nullopt;
    return state_.ComSettings.Tcp;
}

const LineLink& Station::Line() const {
    if (TcpLineInUse()) return tcp_;
    return link_;
}

LineLink& Station::Line() {
    if (TcpLineInUse()) return tcp_;
    return link_;
}

unsigned Station::LinePort() const {
    const auto tcp = TcpLineInUse();
    return tcp ? tcp->port : portNumber_;
}

void Station::ReportHostEvent(TcpHostEvent event, std::string_view address) {
    const QString text = FromUtf8(address);
    switch (event) {
        case TcpHostEvent::Connected:
            emit hostConnected(text);
            break;
        case TcpHostEvent::Disconnected:
            emit hostDisconnected(text);
            break;
        case TcpHostEvent::Refused:
            emit hostRefused(text);
            break;
    }
}

bool Station::ChoosePort(unsigned port) {
    portNumber_ = port;
    state_.ComSettings.ComPort = static_cast<std::uint8_t>(port);
    // Clearing the TCP port makes Line() and LinePort() fall back to the serial link before Open
    // runs.
    state_.ComSettings.Tcp.port = 0;
    return Open();
}

bool Station::OpenPort() {
    return Open();
}

// Both links are closed whatever the current line is. connectionChanged(false) is emitted even
// when nothing was open.
void Station::ClosePort() {
    const bool wasOpen = Line().IsOpen();
    link_.ComClose();
    tcp_.ComClose();
    if (wasOpen) emit portClosed(LinePort());
    emit connectionChanged(false);
}

void Station::ReopenIfOpen() {
    // A TCP line is never reopened, so its connected host is kept.
    if (!TcpLineInUse() && link_.IsOpen()) Open();
}

void Station::ReloadTables() {
    ShowTableStatus(LoadCalTables(state_));
}

void Station::ShowTableStatus(std::optional<int> notLoaded) {
    // Tables that all load clear the field, as an open line does.
    ShowLinkStatus(notLoaded ? LinkStatusShown::TableNotLoaded(*notLoaded) : LinkStatusShown());
    if (notLoaded) emit tableNotLoaded(*notLoaded);
}

void Station::SetCurrentTank(int tank) {
    if (tank == currentTank_) return;
    currentTank_ = tank;
    emit currentTankChanged(tank);
}

void Station::ShowLinkStatus(const LinkStatusShown& status) {
    // A good write reports the same blank again and again: only a change reaches the views.
    if (status == linkStatus_) return;
    linkStatus_ = status;
    emit linkStatusChanged(linkStatus_);
}

void Station::ReportLinkStatus(const LinkStatusShown& status) {
    // A failed write is counted and signalled on every report, before the check that drops repeats
    // of the same status.
    if (status == LinkStatusShown(LinkStatus::WriteFailed)) {
        tap_.WriteFailed();
        emit writeFailed();
    }
    ShowLinkStatus(status);
}

void Station::ShowResults(const MeasurementResults& results) {
    emit measurementEnded(results);
}

void Station::ShowMeasurementRunning(bool running) {
    emit measurementRunningChanged(running);
}

}  // namespace station

#pragma once

#include <QObject>
#include <QString>

#include <optional>
#include <string>
#include <string_view>

#include "config/FileIo.h"
#include "hostlink/Dispatcher.h"
#include "model/Measurement.h"
#include "model/Settings.h"
#include "serial/SerialLink.h"
#include "station/LinkStatusShown.h"
#include "station/ProcessRunner.h"
#include "station/QtMainThreadRunner.h"
#include "station/QtTimer.h"
#include "station/ScenarioPlayer.h"
#include "station/TcpLink.h"
#include "station/TrafficTap.h"

namespace station {

// The program's run without its windows: the measurement timers, the dispatcher, the line to the
// host (the serial link, or a TCP port in its place) and the traffic tap, with start-up and
// shutdown. Windows, the headless log and any other view
// show what its signals tell and change things through its operations. Main thread only.
class Station : public QObject, private model::MeasurementDisplay {
    Q_OBJECT

public:
    // settingsDir holds Sondrix.ini and, for the serial link, the ports mapping. numbers are the
    // separators the windows use, which the calibration tables are read with too.
    Station(model::SystemState& state, const QString& settingsDir, model::NumberFormat numbers,
            QObject* parent = nullptr);
    ~Station() override;

    // Loads the settings and the tables, opens the port, answers the start-up request and starts
    // the first measurement and the automatic cycle. A port given here replaces ComPort, as the
    // port menu does; a TCP line given here replaces the one of Sondrix.ini (both are saved).
    // Runs once; a second call does nothing.
    //
    // On a TCP line no host can be connected yet when the start-up request is answered: its
    // reply is dropped, as on a serial line with nobody at the other end, and not counted as a
    // failed write. The first measurement and the cycle start as with a serial port.
    void Start(std::optional<unsigned> port = std::nullopt,
               std::optional<model::TcpLine> tcp = std::nullopt);
    bool Started() const { return started_; }
    // Timers off, tables freed, port closed. Runs once; the destructor runs it too.
    void Stop();

    // Saves every setting into IniPath; why it failed, if it did (also signalled).
    config::FileStatus Save();

    // The port menu: COM port becomes ComPort too, and is opened (an open one is closed first).
    // On a TCP line this returns to the serial line.
    bool ChoosePort(unsigned port);
    bool OpenPort();
    void ClosePort();
    // Opens the current port again, but only while it is open: a released port stays free. A TCP
    // line has no settings that reopening would apply, and its host stays connected.
    void ReopenIfOpen();
    unsigned PortNumber() const { return portNumber_; }
    // The TCP line in use instead of COM PortNumber(), if any.
    std::optional<model::TcpLine> TcpLineInUse() const;
    // Open: the serial port is, or the TCP port listens.
    bool IsOpen() const { return Line().IsOpen(); }

    // The calibration tables again, after the sensor parameters changed.
    void ReloadTables();
    // The tank whose results a measurement's end reports: the main window's selected tank,
    // which views of one tank (the trend plot) follow.
    void SetCurrentTank(int tank);
    int SelectedTank() const { return currentTank_; }
    // The operator's values (Tanks) were changed by someone other than the windows: a driver
    // outside them calls this, after applying the windows' limits, so that every view shows it.
    void NotifyTanksChanged() { emit tanksChanged(); }
    // What the link status field is to show, from a view; shown like the link's own.
    void ShowLinkStatus(const LinkStatusShown& status);
    const LinkStatusShown& ShownLinkStatus() const { return linkStatus_; }
    // What the line reports (its status hook). A failed write counts for the traffic monitor; a
    // pty cannot make one, so tests report it here.
    void ReportLinkStatus(const LinkStatusShown& status);

    model::SystemState& State() { return state_; }
    const QString& SettingsDir() const { return settingsDir_; }
    const model::NumberFormat& Numbers() const { return numbers_; }
    hostlink::Dispatcher& HostDispatcher() { return dispatcher_; }
    // Timer1: on exactly while a measurement runs.
    QtTimer& MeasurementTimer() { return Timer1; }
    const QtTimer& MeasurementTimer() const { return Timer1; }
    // The automatic cycle's Timer2 runs; Timer3 counts down the host's silence.
    bool AutoCycleOn() const { return Timer2.Enabled(); }
    bool HostActive() const { return Timer3.Enabled(); }
    const serial::SerialLink& Link() const { return link_; }
    const TcpLink& Tcp() const { return tcp_; }
    TrafficTap& Tap() { return tap_; }
    // Values that change on their own, and the scenario that drives them.
    ProcessRunner& Processes() { return processes_; }
    const ProcessRunner& Processes() const { return processes_; }
    ScenarioPlayer& Player() { return player_; }
    const ScenarioPlayer& Player() const { return player_; }

signals:
    void measurementEnded(const model::MeasurementResults& results);
    void tanksChanged();
    void measurementRunningChanged(bool running);
    void linkStatusChanged(const LinkStatusShown& status);
    void connectionChanged(bool open);
    // The port did not open: at start-up, from the port menu or a reconnect.
    // port is the TCP port on a TCP line (TcpLineInUse()); reason is the link status field then.
    void portOpenFailed(unsigned port, const LinkStatusShown& reason);
    void portOpened(unsigned port);
    void portClosed(unsigned port);
    // A host of the TCP line connected, left, or was turned away (one host at a time);
    // address is "ADDR:PORT".
    void hostConnected(const QString& address);
    void hostDisconnected(const QString& address);
    void hostRefused(const QString& address);
    void writeFailed();
    // The calibration table of this tank (index 0..15) is the first that did not load.
    void tableNotLoaded(int tank);
    // Every text the host sends, garbage included.
    void hostActive();
    // Saving into IniPath failed.
    void saveFailed(const config::FileStatus& why);
    // Faults act on the wire (on), or no longer do: set or cleared, or their viewers gone.
    void faultsChanged(bool on);
    // A process was set, stopped, or reached its target; tanksChanged tells of the moved values.
    void processesChanged();
    // The scenario was loaded, started, paused, stopped, or applied a step.
    void scenarioChanged();
    // SetCurrentTank picked another tank.
    void currentTankChanged(int tank);

private:
    int CurrentTank() const override { return currentTank_; }
    void ShowResults(const model::MeasurementResults& results) override;
    void ShowMeasurementRunning(bool running) override;

    void ShowTableStatus(std::optional<int> notLoaded);
    bool Open();
    const serial::LineLink& Line() const;
    serial::LineLink& Line();
    unsigned LinePort() const;
    void ReportHostEvent(TcpHostEvent event, std::string_view address);

    model::SystemState& state_;
    QString settingsDir_;
    model::NumberFormat numbers_;
    QtTimer Timer1{1000};
    QtTimer Timer2{1000};
    QtTimer Timer3{hostlink::HostSilenceMs};
    QtTimer processTimer_{ProcessRunner::StepMs};
    QtTimer scenarioTimer_{ScenarioPlayer::TickMs};
    hostlink::Dispatcher dispatcher_;
    // Outlives the serial link, whose write results it counts, and not the dispatcher it watches.
    TrafficTap tap_{dispatcher_};
    QtMainThreadRunner runner_;
    serial::SerialLink link_;
    TcpLink tcp_;
    ProcessRunner processes_;
    ScenarioPlayer player_;
    LinkStatusShown linkStatus_;
    unsigned portNumber_ = 1;
    int currentTank_ = 0;
    bool started_ = false;
    bool stopped_ = false;
};

}  // namespace station

#pragma once

#include <QMainWindow>

#include <array>
#include <memory>
#include <string_view>

#include "hostlink/Dispatcher.h"
#include "model/Measurement.h"
#include "model/Settings.h"
#include "serial/SerialLink.h"
#include "ui/HelpLauncher.h"
#include "ui/MonitorLink.h"
#include "ui/QtMainThreadRunner.h"
#include "ui/QtTimer.h"

namespace Ui {
class TForm1;
}
class QAction;
class QDialog;
class QLabel;
class QLineEdit;
class QMenu;
class QSlider;
class StatusBarFields;

// The operator's console and the owner of the program's run: start-up (configuration, tables,
// serial port, measurement cycle), the tank's five readings, the last results, the connection,
// and shutdown. The other windows are handed in from outside and opened modally from the menu.
class TForm1 : public QMainWindow, public MeasurementDisplay {
    Q_OBJECT

public:
    // programDir holds Sondrix.ini and, for the serial link, the ports mapping.
    TForm1(SystemState& state, const QString& programDir, QWidget* parent = nullptr);
    ~TForm1() override;

    void SetSensorWindow(QDialog* window) { sensorWindow_ = window; }
    void SetMeasurementWindow(QDialog* window) { measurementWindow_ = window; }
    // The About window promises help on F1, so the help action works there too.
    void SetAboutWindow(QDialog* window);

    // MeasurementDisplay: where the end of a measurement shows its results.
    int CurrentTank() const override;
    void ShowResults(const MeasurementResults& results) override;
    void ShowMeasurementField(std::string_view text) override;

    void ShowTankValues();
    void ShowTrackBars();
    void ShowLinkStatus(std::string_view text);

    // Starts a measurement of Timer1's current interval, as closing the sensor window does.
    void StartMeasurementTimer() { Timer1.SetEnabled(true); }
    // Timer1: on exactly while a measurement runs.
    QtTimer& MeasurementTimer() { return Timer1; }
    const QtTimer& MeasurementTimer() const { return Timer1; }
    Dispatcher& HostDispatcher() { return dispatcher_; }
    // The traffic monitor, which the menu item "Монитор обмена" opens.
    MonitorLink& Monitor() { return monitor_; }
    const SerialLink& Link() const { return link_; }
    HelpLauncher& Help() { return help_; }
    bool Connected() const;
    unsigned PortNumber() const { return portNumber_; }

protected:
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void BuildPortMenu();
    void Connect();
    void FormCreate();
    void FormDestroy();

    void SpeedButtonTank16Click();
    void EditLayerKeyDown(QLineEdit* edit);
    void EditLayerExit();
    void TrackBar1Change(QSlider* bar);
    void sStatusBar1Click();
    void comClick(QAction* item);
    void N_ConstantsClick();
    void N_SpecialClick();
    void N_AboutClick();
    void NHelpClik();
    void N_ProtocolClick();

    void Refresh();
    void ShowConnectionFromLink();

    SystemState& state_;
    QString programDir_;
    std::unique_ptr<Ui::TForm1> ui_;
    // The five columns, by Tag - 1.
    std::array<QLineEdit*, 5> edits_{};
    std::array<QSlider*, 5> trackBars_{};
    std::array<QLabel*, 5> maxLabels_{};
    std::array<QLabel*, 5> minLabels_{};
    NumberFormat numberFormat_;
    QtTimer Timer1{1000};
    QtTimer Timer2{1000};
    QtTimer Timer3{HostSilenceMs};
    Dispatcher dispatcher_;
    // Outlives the serial link, whose status texts it counts, and not the dispatcher it watches.
    MonitorLink monitor_{dispatcher_};
    QtMainThreadRunner runner_;
    SerialLink link_;
    StatusBarFields* status_ = nullptr;
    HelpLauncher help_;
    QMenu* PopupMenu1 = nullptr;
    unsigned portNumber_ = 1;
    QDialog* sensorWindow_ = nullptr;
    QDialog* measurementWindow_ = nullptr;
    QDialog* aboutWindow_ = nullptr;
};

#pragma once

#include <QMainWindow>

#include <array>
#include <memory>

#include "model/Measurement.h"
#include "station/Station.h"
#include "ui/HelpLauncher.h"
#include "ui/MonitorOpener.h"
#include "ui/ProcessWindows.h"

namespace Ui {
class TForm1;
}
class QAction;
class QDialog;
class QLabel;
class QLineEdit;
class QMenu;
class QSlider;

namespace ui {

class StatusBarFields;
class TrafficMonitor;

// The operator's console over the station that runs the program: the tank's five readings, the
// last results, the connection and the menus. Creating it starts the station unless that has
// been done; closing it saves. The other windows are handed in from outside and opened modally
// from the menu.
class TForm1 : public QMainWindow {
    Q_OBJECT

public:
    // A port given here replaces ComPort at start-up, as the port menu does; a TCP line given
    // here is listened on instead.
    explicit TForm1(station::Station& station, std::optional<unsigned> port = std::nullopt,
                    std::optional<model::TcpLine> tcp = std::nullopt, QWidget* parent = nullptr);
    ~TForm1() override;

    void SetSensorWindow(QDialog* window) { sensorWindow_ = window; }
    void SetMeasurementWindow(QDialog* window) { measurementWindow_ = window; }
    // The About window promises help on F1, so the help action works there too.
    void SetAboutWindow(QDialog* window);

    int CurrentTank() const;
    void ShowTankValues();
    void ShowTrackBars();
    // Values changed outside the window: shown at once, except in an edit box the operator is
    // typing in, whose text stays until they confirm or leave it.
    void FollowTanks();

    HelpLauncher& Help() { return help_; }
    bool Connected() const;
    unsigned PortNumber() const { return station_.PortNumber(); }
    // The traffic monitor, which the menu item "Монитор обмена" opens; none before that.
    void OpenMonitor();
    // The control API's address for the next start ([CONTROL API] Listen), asked for in a
    // dialog named "ControlApiDialog".
    void N_ControlApiClick();
    TrafficMonitor* MonitorWindow() const { return monitor_.Window(); }
    // The "Процессы" window and the trend plot of the selected tank, from the same menu.
    ProcessWindows& Processes() { return processes_; }

protected:
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void BuildPortMenu();
    void Connect();
    void FormCreate(std::optional<unsigned> port, std::optional<model::TcpLine> tcp);
    // The port field: "COM" and the number, or "TCP" and the port listened on.
    QString LineText() const;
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

    void ShowResults(const model::MeasurementResults& results);
    void ShowTankValues(bool keepTyping);
    void Refresh();
    void ShowConnection(bool open);

    station::Station& station_;
    model::SystemState& state_;
    std::unique_ptr<Ui::TForm1> ui_;
    // The five columns, by Tag - 1.
    std::array<QLineEdit*, 5> edits_{};
    std::array<QSlider*, 5> trackBars_{};
    std::array<QLabel*, 5> maxLabels_{};
    std::array<QLabel*, 5> minLabels_{};
    StatusBarFields* status_ = nullptr;
    HelpLauncher help_;
    QMenu* PopupMenu1 = nullptr;
    QDialog* sensorWindow_ = nullptr;
    QDialog* measurementWindow_ = nullptr;
    QDialog* aboutWindow_ = nullptr;
    MonitorOpener monitor_;
    ProcessWindows processes_;
};

}  // namespace ui

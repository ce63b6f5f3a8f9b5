#pragma once

#include <QTimer>
#include <QWidget>

#include <array>
#include <memory>

#include "model/TankProcess.h"
#include "ui/ProcessInput.h"

namespace Ui {
class TFProcesses;
}
class QGroupBox;
class QLineEdit;
namespace station {
class Station;
}

namespace ui {

// The "Процессы" window: each tank's process (its state, rates and targets, with start and
// stop) and the scenario (load, start, pause, stop, its time and step). It is not modal, and it
// acts only through the station. Moving values never overwrite a text the operator has changed
// and not yet started, and never take the focus.
class TFProcesses : public QWidget {
    Q_OBJECT

public:
    // How often the scenario's time is shown while it runs.
    static constexpr int ClockMs = 200;

    explicit TFProcesses(station::Station& station, QWidget* parent = nullptr);
    ~TFProcesses() override;

    // The tank (0..15) whose settings the fields show.
    void ShowTank(int tank);
    int Tank() const { return tank_; }
    // Loads a scenario file as the "Загрузить…" button does once a file is chosen; a bad file is
    // reported and changes nothing.
    void LoadScenario(const QString& path);

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    // The four parts that run, in the order of their group boxes.
    using Parts = std::array<bool, 4>;
    static Parts PartsOn(const model::TankProcess& process);

    void Connect();
    void BuildTable();
    void StartClick();
    void StopClick();
    void ChooseScenario();
    void FollowProcesses();
    void FollowTanks();
    void ShowParts(const Parts& parts);
    void ShowFields(bool all);
    void ShowState();
    void ShowTable();
    void ShowLevels();
    void ShowScenario();
    ProcessTexts Texts() const;

    station::Station& station_;
    std::unique_ptr<Ui::TFProcesses> ui_;
    std::array<QLineEdit*, ProcessFieldCount> edits_{};
    std::array<QGroupBox*, 4> parts_{};
    int tank_ = 0;
    model::TankProcess shown_;  // the settings the fields were last filled from
    Parts lastOn_{};            // the parts of the shown tank that ran at the last look
    // The parts the operator picked for each tank, which the next start runs.
    std::array<Parts, model::TankCount> chosen_{};
    QTimer clock_;
};

}  // namespace ui

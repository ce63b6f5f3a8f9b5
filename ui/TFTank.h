#pragma once

#include <QDialog>

#include <functional>
#include <memory>

#include "hostlink/Timer.h"
#include "model/Settings.h"

namespace Ui {
class TFTank;
}
class QFileDialog;
class QLineEdit;

namespace ui {

// The sensor parameters window: tank by tank, the texts, heights, identifiers and spot readings
// that the host can read, and the calibration table file. Values are edited in place in Tanks
// and taken over only with Enter; nothing is kept in the window, so a host write shows at the
// next refresh. Closing recounts the sensors, saves the configuration and starts a measurement.
class TFTank : public QDialog {
    Q_OBJECT

public:
    // Runs the file dialog that has been set up with the current table file; true when the
    // operator confirmed a file. Tests replace it so that no dialog waits for a click.
    using DialogRunner = std::function<bool(QFileDialog& dialog)>;

    // timer1 is the main window's measurement timer, switched on when the window closes.
    TFTank(model::SystemState& state, hostlink::Timer& timer1, QWidget* parent = nullptr);
    ~TFTank() override;

    void SetDialogRunner(DialogRunner runner) { runDialog_ = std::move(runner); }

    int SelectedTank() const;
    QLineEdit* FindEditByTag(int tag) const;
    void ShowSensorParameters();
    void LimitSensorParameters();

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void SpeedButton16Click();
    void Edit3Exit();
    void Edit3KeyDown(QLineEdit* edit);
    void Button1Click();
    void Button2Click();
    void FormClose();

    model::SystemState& state_;
    hostlink::Timer& timer1_;
    std::unique_ptr<Ui::TFTank> ui_;
    QFileDialog* OpenDialog1 = nullptr;  // made when first needed
    DialogRunner runDialog_;
};

}  // namespace ui

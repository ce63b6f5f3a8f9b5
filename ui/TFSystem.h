#pragma once

#include <QDialog>

#include <memory>

#include "model/Settings.h"

namespace Ui {
class TFSystem;
}
class QLineEdit;

namespace ui {

// The measurement parameters window: the measurement duration and the polling period. A value
// is adopted only with Enter; what the window changes is saved later, with the rest.
class TFSystem : public QDialog {
    Q_OBJECT

public:
    explicit TFSystem(model::SystemState& state, QWidget* parent = nullptr);
    ~TFSystem() override;

    void RefreshMeasurementWindow();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void Edit1KeyDown(QLineEdit* edit);

    model::SystemState& state_;
    std::unique_ptr<Ui::TFSystem> ui_;
};

}  // namespace ui

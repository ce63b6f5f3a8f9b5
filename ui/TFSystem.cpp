#include "ui/TFSystem.h"

#include "ui/EnterConfirms.h"
#include "ui/LocaleNumbers.h"
#include "ui/MeasurementWindowRules.h"
#include "ui_TFSystem.h"

using namespace model;

namespace ui {

TFSystem::TFSystem(SystemState& state, QWidget* parent)
    : QDialog(parent), state_(state), ui_(std::make_unique<Ui::TFSystem>()) {
    ui_->setupUi(this);
    setFixedSize(size());
    for (QLineEdit* edit : {ui_->Edit1, ui_->Edit2}) {
        // Leaving gives up a pending text: the window shows the values it holds again.
        EnterConfirms(
            edit, [this, edit] { Edit1KeyDown(edit); }, [this] { RefreshMeasurementWindow(); });
    }
}

TFSystem::~TFSystem() {
    StopConfirming(this);
}

void TFSystem::RefreshMeasurementWindow() {
    const MeasurementWindowTexts shown =
        ui::RefreshMeasurementWindow(state_.MeasurementSettings, state_.ComSettings);
    ui_->Edit1->setText(FormatInteger(shown.convertTime));
    ui_->Edit2->setText(FormatInteger(shown.autoCycle));
}

void TFSystem::showEvent(QShowEvent* event) {
    RefreshMeasurementWindow();
    QDialog::showEvent(event);
}

void TFSystem::Edit1KeyDown(QLineEdit* edit) {
    const int tag = edit->property("Tag").toInt();
    if (!AdoptMeasurementValue(tag, ParseLocaleInteger(edit->text()), state_.MeasurementSettings)) {
        RefreshMeasurementWindow();
        return;
    }
    // Leaving the edit refreshes both, so a new duration at once raises the period.
    (edit == ui_->Edit1 ? ui_->Edit2 : ui_->Edit1)->setFocus();
}

}  // namespace ui

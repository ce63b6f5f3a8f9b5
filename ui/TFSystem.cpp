#include "ui/TFSystem.h"

#include <QFocusEvent>
#include <QKeyEvent>

#include "ui/LocaleNumbers.h"
#include "ui/MeasurementWindowRules.h"
#include "ui_TFSystem.h"

TFSystem::TFSystem(SystemState& state, QWidget* parent)
    : QDialog(parent), state_(state), ui_(std::make_unique<Ui::TFSystem>()) {
    ui_->setupUi(this);
    setFixedSize(size());
    for (QLineEdit* edit : {ui_->Edit1, ui_->Edit2})
        edit->installEventFilter(this);
}

TFSystem::~TFSystem() = default;

void TFSystem::RefreshMeasurementWindow() {
    const MeasurementWindowTexts shown =
        ::RefreshMeasurementWindow(state_.MeasurementSettings, state_.ComSettings);
    ui_->Edit1->setText(FormatInteger(shown.convertTime));
    ui_->Edit2->setText(FormatInteger(shown.autoCycle));
}

void TFSystem::showEvent(QShowEvent* event) {
    RefreshMeasurementWindow();
    QDialog::showEvent(event);
}

bool TFSystem::eventFilter(QObject* watched, QEvent* event) {
    auto* edit = qobject_cast<QLineEdit*>(watched);
    if (edit == ui_->Edit1 || edit == ui_->Edit2) {
        if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            if (key == Qt::Key_Return || key == Qt::Key_Enter) {
                // Consumed here, so that Enter never reaches the dialog's default button.
                Edit1KeyDown(edit);
                return true;
            }
        } else if (event->type() == QEvent::FocusOut) {
            // Only a move to the other edit gives up a pending text, not a switch of windows.
            const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
            if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason) {
                RefreshMeasurementWindow();
            }
        }
    }
    return QDialog::eventFilter(watched, event);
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

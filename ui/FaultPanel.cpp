/*
 * Keeps a form of fault switches and a faults::FaultSettings value in step in both directions.
 * Settings reads the widgets, and ShowSettings writes them with signals blocked so that onChanged
 * does not fire. Every operator edit goes through Changed, which first clears struck "next" boxes
 * through ShowStruck and then reports the new settings. The two armed flags record which one-shot
 * "next" faults the panel last handed out; a box still checked after the injector has used its
 * fault is then unchecked, not sent again. ShowState only repaints the silence edit and the state
 * label.
 */
#include "ui/FaultPanel.h"

#include <QSignalBlocker>

#include "ui_FaultPanel.h"

using namespace faults;

namespace ui {

namespace {

// The order must match the items of DelayModeBox, since its current index is read and set as one
// of these values.
enum DelayMode { NoDelay, FixedDelay, RandomDelay };

}  // namespace

FaultPanel::FaultPanel(QWidget* parent) : QWidget(parent), ui_(std::make_unique<Ui::FaultPanel>()) {
    ui_->setupUi(this);
    // Every input leads to Changed; with this as the context object, the connections end when the
    // panel is destroyed.
    const auto changed = [this] { Changed(); };
    connect(ui_->DelayModeBox, &QComboBox::currentIndexChanged, this, changed);
    for (QSpinBox* spin : {ui_->DelaySpin, ui_->NoReplyEverySpin, ui_->BadFcsEverySpin})
        connect(spin, &QSpinBox::valueChanged, this, changed);
    for (QCheckBox* box : {ui_->NoReplyNextBox, ui_->NoReplyEveryBox, ui_->BadFcsNextBox,
                           ui_->BadFcsEveryBox, ui_->ForcedBusyBox, ui_->SilenceBox})
        connect(box, &QCheckBox::toggled, this, changed);
    connect(ui_->SilenceEdit, &QLineEdit::textChanged, this, changed);
    connect(ui_->AllOffButton, &QPushButton::clicked, this, [this] { AllOff(); });
    // This only repaints at construction; onChanged is not called.
    ShowState(Settings());
}

FaultPanel::~FaultPanel() = default;

FaultSettings FaultPanel::Settings() const {
    FaultSettings s;
    const int mode = ui_->DelayModeBox->currentIndex();
    // With NoDelay the spin's value is ignored but kept, so it is still there when a delay mode is
    // picked again.
    s.delayMs = mode == NoDelay ? 0 : ui_->DelaySpin->value();
    s.randomDelay = mode == RandomDelay;
    s.noReply.next = ui_->NoReplyNextBox->isChecked();
    // An unchecked "every" box gives 0, meaning no fault, and the spin keeps its number. For
    // example, box checked and spin at 5 gives every = 5.
    s.noReply.every = ui_->NoReplyEveryBox->isChecked() ? ui_->NoReplyEverySpin->value() : 0;
    s.badFcs.next = ui_->BadFcsNextBox->isChecked();
    s.badFcs.every = ui_->BadFcsEveryBox->isChecked() ? ui_->BadFcsEverySpin->value() : 0;
    s.forcedBusy = ui_->ForcedBusyBox->isChecked();
    if (ui_->SilenceBox->isChecked()) {
        // A list that does not read silences nothing; the edit shows that it is wrong.
        const std::string text = ui_->SilenceEdit->text().toStdString();
        s.silenced = ParseUnitSet(text).value_or(std::bitset<256>{});
    }
    return s;
}

void FaultPanel::AllOff() {
    // One change for the whole panel, not one per box.
    const QList<QWidget*> inputs = findChildren<QWidget*>();
    // Blocking every child widget stops each setChecked and setCurrentIndex from calling Changed.
    // Only the switches are reset; spin values and the silence text stay for the next time they
    // are switched on.
    for (QWidget* input : inputs)
        input->blockSignals(true);
    ui_->DelayModeBox->setCurrentIndex(NoDelay);
    for (QCheckBox* box : {ui_->NoReplyNextBox, ui_->NoReplyEveryBox, ui_->BadFcsNextBox,
                           ui_->BadFcsEveryBox, ui_->ForcedBusyBox, ui_->SilenceBox})
        box->setChecked(false);
    for (QWidget* input : inputs)
        input->blockSignals(false);
    // Changed reads the form with every switch off, so both armed flags become false and onChanged
    // gets settings with nothing on.
    Changed();
}

void FaultPanel::ShowSettings(const FaultSettings& s) {
    const QList<QWidget*> inputs = findChildren<QWidget*>();
    for (QWidget* input : inputs)
        input->blockSignals(true);
    // A delay of 0 always selects NoDelay, whatever randomDelay holds.
    ui_->DelayModeBox->setCurrentIndex(s.delayMs == 0  ? NoDelay
                                       : s.randomDelay ? RandomDelay
                                                       : FixedDelay);
    // A zero delay is not written, so the spin keeps its last value.
    if (s.delayMs > 0) ui_->DelaySpin->setValue(s.delayMs);
    ui_->NoReplyNextBox->setChecked(s.noReply.next);
    ui_->NoReplyEveryBox->setChecked(s.noReply.every > 0);
    if (s.noReply.every > 0) ui_->NoReplyEverySpin->setValue(s.noReply.every);
    ui_->BadFcsNextBox->setChecked(s.badFcs.next);
    ui_->BadFcsEveryBox->setChecked(s.badFcs.every > 0);
    if (s.badFcs.every > 0) ui_->BadFcsEverySpin->setValue(s.badFcs.every);
    ui_->ForcedBusyBox->setChecked(s.forcedBusy);
    ui_->SilenceBox->setChecked(s.silenced.any());
    // An empty set leaves the old text in the edit, so checking the box again shows the earlier
    // list.
    if (s.silenced.any())
        ui_->SilenceEdit->setText(QString::fromStdString(FormatUnitSet(s.silenced)));
    for (QWidget* input : inputs)
        input->blockSignals(false);
    // Settings shown from elsewhere count as armed, so a later ShowStruck can clear them once the
    // injector has used them.
    noReplyNextArmed_ = s.noReply.next;
    badFcsNextArmed_ = s.badFcs.next;
    ShowState(s);
}

void FaultPanel::ShowStruck(const FaultSettings& current) {
    if (noReplyNextArmed_ && !current.noReply.next) {
        // The blocker keeps the uncheck from reaching Changed, which would report it to onChanged
        // as an operator change.
        const QSignalBlocker quiet(ui_->NoReplyNextBox);
        ui_->NoReplyNextBox->setChecked(false);
        noReplyNextArmed_ = false;
    }
    if (badFcsNextArmed_ && !current.badFcs.next) {
        const QSignalBlocker quiet(ui_->BadFcsNextBox);
        ui_->BadFcsNextBox->setChecked(false);
        badFcsNextArmed_ = false;
    }
    ShowState(Settings());
}

void FaultPanel::Changed() {
    // Struck "next" boxes are cleared before the form is read. For example, with no-reply "next"
    // armed and already used by the injector, an edit to the delay unchecks NoReplyNextBox, and
    // Settings then reports next = false.
    if (current) ShowStruck(current());
    const FaultSettings s = Settings();
    noReplyNextArmed_ = s.noReply.next;
    badFcsNextArmed_ = s.badFcs.next;
    ShowState(s);
    // When onChanged is empty the change is only shown.
    if (onChanged) onChanged(s);
}

void FaultPanel::ShowState(const FaultSettings& s) {
    // The text is parsed again instead of using s, because Settings turns an unreadable list into
    // an empty set, which cannot be told apart from an empty list.
    const bool badList =
        ui_->SilenceBox->isChecked() && !ParseUnitSet(ui_->SilenceEdit->text().toStdString());
    ui_->SilenceEdit->setStyleSheet(badList ? QStringLiteral("background: #ffd0d0;") : QString());
    const bool on = s.AnyOn();
    ui_->FaultStateLabel->setText(on ? QStringLiteral("Сбои включены")
                                     : QStringLiteral("Сбои выключены"));
    ui_->FaultStateLabel->setStyleSheet(on ? QStringLiteral("color: #b00000; font-weight: bold;")
                                           : QString());
}

}  // namespace ui

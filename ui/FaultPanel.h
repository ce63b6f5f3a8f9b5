#pragma once

#include <QWidget>

#include <functional>
#include <memory>

#include "faults/FaultSettings.h"

namespace Ui {
class FaultPanel;
}

namespace ui {

// The monitor's fault panel. Everything in it is off when it is made and nothing is saved.
class FaultPanel : public QWidget {
    Q_OBJECT

public:
    explicit FaultPanel(QWidget* parent = nullptr);
    ~FaultPanel() override;

    // The settings the panel shows.
    faults::FaultSettings Settings() const;
    // Shows settings made elsewhere, without calling onChanged.
    void ShowSettings(const faults::FaultSettings& settings);
    // Switches every fault off.
    void AllOff();
    // Unchecks the "next" faults that have struck since the panel armed them; current is what
    // the injector holds now.
    void ShowStruck(const faults::FaultSettings& current);

    // Called with the new settings whenever the operator changes one.
    std::function<void(const faults::FaultSettings&)> onChanged;
    // The injector's settings now, so that a change never arms a "next" fault once more.
    std::function<faults::FaultSettings()> current;

private:
    void Changed();
    void ShowState(const faults::FaultSettings& settings);

    std::unique_ptr<Ui::FaultPanel> ui_;
    bool noReplyNextArmed_ = false;
    bool badFcsNextArmed_ = false;
};

}  // namespace ui

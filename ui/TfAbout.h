#pragma once

#include <QDialog>

#include <memory>

namespace Ui {
class TfAbout;
}

namespace ui {

// The About window: the program's name, version and maker.
class TfAbout : public QDialog {
    Q_OBJECT

public:
    explicit TfAbout(QWidget* parent = nullptr);
    ~TfAbout() override;

private:
    std::unique_ptr<Ui::TfAbout> ui_;
};

}  // namespace ui

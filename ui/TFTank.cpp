#include "ui/TFTank.h"

#include <QCloseEvent>
#include <QFile>
#include <QFileDialog>
#include <QKeyEvent>
#include <QSignalBlocker>

#include "config/Config.h"
#include "model/TankRules.h"
#include "ui/EnterConfirms.h"
#include "ui/FileChooser.h"
#include "ui/Messages.h"
#include "ui/OperatorTexts.h"
#include "ui/SensorFields.h"
#include "ui_TFTank.h"

using namespace model;
using namespace hostlink;
using namespace config;
using namespace serial;
using namespace station;

namespace ui {

namespace {

bool RunModal(QFileDialog& dialog) {
    return dialog.exec() == QDialog::Accepted;
}

// The table file is kept as the file system's bytes, so that any name the system allows loads.
QString PathOnScreen(const std::string& bytes) {
    return QFile::decodeName(QByteArray::fromStdString(bytes));
}

std::string PathBytes(const QString& path) {
    return QFile::encodeName(path).toStdString();
}

}  // namespace

TFTank::TFTank(SystemState& state, Timer& timer1, QWidget* parent)
    : QDialog(parent),
      state_(state),
      timer1_(timer1),
      ui_(std::make_unique<Ui::TFTank>()),
      runDialog_(RunModal) {
    ui_->setupUi(this);
    setFixedSize(size());
    // The first showing starts where the tab order does.
    ui_->EditVersion->setFocus();
    for (QAbstractButton* button : ui_->TankButtons->buttons()) {
        connect(button, &QAbstractButton::clicked, this, [this] { SpeedButton16Click(); });
    }
    for (QLineEdit* edit : ui_->Panel2->findChildren<QLineEdit*>())
        EnterConfirms(
            edit, [this, edit] { Edit3KeyDown(edit); }, [this] { Edit3Exit(); });
    connect(ui_->Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
    connect(ui_->Button2, &QPushButton::clicked, this, [this] { Button2Click(); });
}

TFTank::~TFTank() {
    StopConfirming(this);
}

int TFTank::SelectedTank() const {
    const QAbstractButton* pressed = ui_->TankButtons->checkedButton();
    return pressed ? pressed->property("Tag").toInt() : 0;
}

QLineEdit* TFTank::FindEditByTag(int tag) const {
    for (QLineEdit* edit : ui_->Panel2->findChildren<QLineEdit*>()) {
        const QVariant own = edit->property("Tag");
        if (own.isValid() && own.toInt() == tag) return edit;
    }
    return nullptr;
}

void TFTank::ShowSensorParameters() {
    // Read from the record every time: a host write while the window is open shows here.
    const STankParams& tank = state_.Tanks[SelectedTank()];
    for (int tag : SensorFieldTags()) {
        if (QLineEdit* edit = FindEditByTag(tag)) {
            const QSignalBlocker quiet(edit);
            edit->setText(SensorFieldText(tank, tag));
        }
    }
    ui_->StaticText13->setText(PathOnScreen(tank.Table));
}

void TFTank::LimitSensorParameters() {
    LimitSensorFields(state_.Tanks[SelectedTank()]);
}

void TFTank::showEvent(QShowEvent* event) {
    ShowSensorParameters();
    QDialog::showEvent(event);
}

void TFTank::closeEvent(QCloseEvent* event) {
    if (isVisible()) FormClose();
    QDialog::closeEvent(event);
}

void TFTank::keyPressEvent(QKeyEvent* event) {
    // The window has no Cancel: only its close button ends it, so that every close saves.
    if (event->key() == Qt::Key_Escape) {
        event->ignore();
        return;
    }
    QDialog::keyPressEvent(event);
}

void TFTank::SpeedButton16Click() {
    ShowSensorParameters();
}

void TFTank::Edit3Exit() {
    LimitSensorParameters();
    ShowSensorParameters();
}

void TFTank::Edit3KeyDown(QLineEdit* edit) {
    const int tag = edit->property("Tag").toInt();
    if (StoreSensorField(state_.Tanks[SelectedTank()], tag, edit->text())) focusNextChild();
    LimitSensorParameters();
    ShowSensorParameters();
}

void TFTank::Button1Click() {
    const int selected = SelectedTank();
    for (int t = 0; t < TankCount; ++t) {
        if (t != selected) CopySensorParameters(state_.Tanks[selected], state_.Tanks[t]);
    }
}

void TFTank::Button2Click() {
    if (!OpenDialog1) {
        OpenDialog1 = new FileChooser(this);
        OpenDialog1->setObjectName(QStringLiteral("OpenDialog1"));
        OpenDialog1->setAcceptMode(QFileDialog::AcceptOpen);
        // The file is not examined here; the main window loads the tables after the close.
        OpenDialog1->setFileMode(QFileDialog::AnyFile);
    }
    OpenDialog1->selectFile(PathOnScreen(state_.Tanks[SelectedTank()].Table));
    if (runDialog_(*OpenDialog1)) {
        const QStringList chosen = OpenDialog1->selectedFiles();
        if (!chosen.isEmpty()) state_.Tanks[SelectedTank()].Table = PathBytes(chosen.first());
    }
    ShowSensorParameters();
}

void TFTank::FormClose() {
    for (STankParams& tank : state_.Tanks)
        RecountSensors(tank);
    // A failed save is reported as the main window reports its own.
    const FileStatus saved = SaveConfig(state_.IniPath, state_);
    if (!saved.Ok()) ShowMessage(this, SaveFailureText(state_.IniPath, saved));
    timer1_.SetEnabled(true);
}

}  // namespace ui

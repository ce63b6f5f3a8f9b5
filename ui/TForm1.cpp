/*
 * Runs the operator's main window over the station: it shows the selected tank's five readings as
 * edit boxes and sliders, the last measurement results, and the connection state in the status
 * bar. The constructor fills the widget arrays, builds the port menu, wires the widgets and
 * station signals in Connect, and only then starts the station in FormCreate. Every operator
 * change (Enter in an edit, a slider move, a tank button) writes into state_.Tanks of the current
 * tank and ends in Refresh, which normalises all tanks and redraws. Station signals show new
 * results, tank values, link and fault status; closing saves, and destruction stops the station.
 */
#include "ui/TForm1.h"

#include <algorithm>

#include <QApplication>
#include <QCloseEvent>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QInputDialog>
#include <QKeyEvent>
#include <QMenu>
#include <QScreen>
#include <QSignalBlocker>

#include "model/TankReadings.h"
#include "model/TankRules.h"
#include "serial/PortDevice.h"
#include "station/QtText.h"
#include "ui/EnterConfirms.h"
#include "ui/LocaleNumbers.h"
#include "ui/Messages.h"
#include "ui/OperatorTexts.h"
#include "ui/StatusBarFields.h"
#include "ui/TrafficMonitor.h"
#include "ui_TForm1.h"

using namespace model;
using namespace hostlink;
using namespace faults;
using namespace monitor;
using namespace config;
using namespace serial;
using namespace station;

namespace ui {

namespace {

// The columns of the product level and the layer hold a 32-bit sensor height in full
// (429496729,5 mm), and the result displays nine whole digits with a sign.
constexpr int ClientWidth = 494;
constexpr int ClientHeight = 440;
constexpr int StatusBarHeight = 22;

// Gives the port field and port menu text, e.g. port 3 gives "COM3".
QString PortText(unsigned port) {
    return QStringLiteral("COM") + QString::number(port);
}

}  // namespace

TForm1::TForm1(Station& station, std::optional<unsigned> port, std::optional<TcpLine> tcp,
               QWidget* parent)
    : QMainWindow(parent),
      station_(station),
      state_(station.State()),
      ui_(std::make_unique<Ui::TForm1>()),
      help_(QCoreApplication::applicationDirPath()),
      monitor_(station.Tap()),
      processes_(station) {
    ui_->setupUi(this);
    // Each array index matches the order of texts in ShowTankValues and the slider Reading i + 1,
    // so the five arrays must keep the same column order.
    edits_ = {ui_->EditLevelNP, ui_->EditLevelH2O, ui_->EditTemp, ui_->EditDens, ui_->EditLayer};
    trackBars_ = {ui_->TrackBar1, ui_->TrackBar2, ui_->TrackBar3, ui_->TrackBar4, ui_->TrackBar5};
    maxLabels_ = {ui_->Label8, ui_->Label10, ui_->Label12, ui_->Label14, ui_->Label16};
    minLabels_ = {ui_->Label9, ui_->Label11, ui_->Label13, ui_->Label15, ui_->Label17};
    status_ = new StatusBarFields(ui_->sStatusBar1, ui_->Image_Connect);
    ui_->sStatusBar1->setFixedHeight(StatusBarHeight);
    // The client area is ClientWidth x 440 below the menu bar, and the window is not resizable.
    setFixedSize(ClientWidth, ClientHeight + ui_->MainMenu1->sizeHint().height());
    // primaryScreen can be null when no screen is known, and the window then stays where Qt puts
    // it.
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        move(screen->availableGeometry().center() - rect().center());
    }

    // Connect runs before FormCreate, so signals the station emits while starting already reach
    // their handlers.
    BuildPortMenu();
    Connect();
    FormCreate(port, tcp);
}

TForm1::~TForm1() {
    StopConfirming(this);
    FormDestroy();
}

void TForm1::BuildPortMenu() {
    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    // Each item keeps its port number in "Tag", which comClick reads back.
    for (unsigned port : ProbeComPorts(LocalPath(station_.SettingsDir()))) {
        QAction* item = PopupMenu1->addAction(PortText(port));
        item->setProperty("Tag", port);
        connect(item, &QAction::triggered, this, [this, item] { comClick(item); });
    }
}

void TForm1::Connect() {
    for (QAbstractButton* button : ui_->TankButtons->buttons()) {
        connect(button, &QAbstractButton::clicked, this, [this] { SpeedButtonTank16Click(); });
    }
    // Enter stores the typed value; leaving redraws from the tank record, so an unconfirmed text
    // is dropped.
    for (QLineEdit* edit : edits_)
        EnterConfirms(
            edit, [this, edit] { EditLayerKeyDown(edit); }, [this] { EditLayerExit(); });
    for (QSlider* bar : trackBars_) {
        // valueChanged also fires on setValue, which is why ShowTrackBars blocks the sliders'
        // signals while it moves them.
        connect(bar, &QSlider::valueChanged, this, [this, bar] { TrackBar1Change(bar); });
    }
    status_->onLeftClick = [this] { sStatusBar1Click(); };
    status_->onMenuRequest = [this](const QPoint& pos) { PopupMenu1->popup(pos); };
    connect(ui_->N_Constants, &QAction::triggered, this, [this] { N_ConstantsClick(); });
    connect(ui_->N_Special, &QAction::triggered, this, [this] { N_SpecialClick(); });
    // Exit goes through close(), so it reaches closeEvent and saves like any other close.
    connect(ui_->N_Exit, &QAction::triggered, this, &QWidget::close);
    connect(ui_->NHelp, &QAction::triggered, this, [this] { NHelpClik(); });
    connect(ui_->N_Protocol, &QAction::triggered, this, [this] { N_ProtocolClick(); });
    connect(ui_->N_About, &QAction::triggered, this, [this] { N_AboutClick(); });
    connect(ui_->N_Monitor, &QAction::triggered, this, [this] { OpenMonitor(); });
    connect(ui_->N_ControlApi, &QAction::triggered, this, [this] { N_ControlApiClick(); });
    connect(ui_->N_Processes, &QAction::triggered, this,
            [this] { processes_.OpenProcesses(this); });
    connect(ui_->N_Trend, &QAction::triggered, this, [this] { processes_.OpenTrend(this); });

    connect(&station_, &Station::measurementEnded, this, &TForm1::ShowResults);
    // Outside changes use the keepTyping path, unlike operator actions, which redraw every box.
    connect(&station_, &Station::tanksChanged, this, &TForm1::FollowTanks);
    connect(&station_, &Station::measurementRunningChanged, status_,
            [this](bool running) { status_->SetMeasurementField(MeasurementFieldText(running)); });
    connect(&station_, &Station::linkStatusChanged, status_, [this](const LinkStatusShown& shown) {
        status_->SetLinkStatus(LinkStatusText(shown));
    });
    connect(&station_, &Station::connectionChanged, this, &TForm1::ShowConnection);
    connect(&station_, &Station::faultsChanged, status_, &StatusBarFields::ShowFaults);
}

void TForm1::FormCreate(std::optional<unsigned> port, std::optional<TcpLine> tcp) {
    // The station learns the pressed tank before it starts, so it starts already following that
    // tank.
    station_.SetCurrentTank(CurrentTank());
    station_.Start(port, tcp);
    monitor_.SetIniPath(state_.IniPath);
    Refresh();
    ShowConnection(station_.IsOpen());
    status_->ShowFaults(station_.Tap().FaultsActing());
    status_->SetLinkStatus(LinkStatusText(station_.ShownLinkStatus()));
    if (station_.IsOpen()) {
        status_->SetPortField(LineText());
    } else {
        status_->SetPortField(QString());
        const auto tcp = station_.TcpLineInUse();
        station_.ShowLinkStatus(LinkStatusShown::PortNotOpened(tcp ? tcp->port : PortNumber()));
    }
    QCoreApplication::processEvents();
}

void TForm1::closeEvent(QCloseEvent* event) {
    // Every close saves; a failed save is reported, but the program still ends. The monitor
    // closes first, keeping its place, and no longer records what the closing does.
    monitor_.Close();
    // The save below runs and the close is accepted whatever the save returns.
    processes_.Close();
    const FileStatus saved = station_.Save();
    if (!saved.Ok()) ShowMessage(this, SaveFailureText(state_.IniPath, saved));
    event->accept();
}

void TForm1::FormDestroy() {
    // The station is stopped only when the window is destroyed, not when it is closed.
    station_.Stop();
}

void TForm1::OpenMonitor() {
    monitor_.Open(this);
}

int TForm1::CurrentTank() const {
    // Gives tank 0 when no tank button is checked.
    const QAbstractButton* pressed = ui_->TankButtons->checkedButton();
    return pressed ? pressed->property("Tag").toInt() : 0;
}

void TForm1::ShowResults(const MeasurementResults& results) {
    ui_->StaticText6->setText(FromUtf8(results.waterWithStand));
    ui_->StaticText7->setText(FromUtf8(results.reducedDensity));
    ui_->StaticText8->setText(FromUtf8(results.volume));
    ui_->StaticText9->setText(FromUtf8(results.mass));
}

bool TForm1::Connected() const {
    return status_->Connected();
}

void TForm1::ShowTankValues() {
    ShowTankValues(false);
}

void TForm1::FollowTanks() {
    ShowTankValues(true);
    ShowTrackBars();
}

void TForm1::ShowTankValues(bool keepTyping) {
    // The layer column shows whole units: Hlay1 / 10 truncates, e.g. 12345 becomes 1234.
    const STankParams& tank = state_.Tanks[CurrentTank()];
    const std::array<QString, ReadingCount> texts = {
        FormatTenths(tank.Hoil), FormatTenths(tank.Hh2o), FormatTenths(tank.T),
        FormatTenths(tank.P), FormatInteger(tank.Hlay1 / 10)};
    for (int i = 0; i < ReadingCount; ++i) {
        QLineEdit* edit = edits_[i];
        // Only an edit that has the focus and modified text is skipped; others are overwritten.
        if (keepTyping && edit->hasFocus() && edit->isModified()) continue;
        // setText clears the modified flag; the blocker keeps the text change from reaching the
        // edit's handlers.
        const QSignalBlocker quiet(edit);
        edit->setText(texts[i]);
    }
}

void TForm1::ShowTrackBars() {
    const STankParams& tank = state_.Tanks[CurrentTank()];
    for (int i = 0; i < ReadingCount; ++i) {
        const TrackBarSetting setting = TrackBarFor(tank, static_cast<Reading>(i + 1));
        QSlider* bar = trackBars_[i];
        {
            // Without the blocker, setting range and position would call TrackBar1Change and store
            // the slider's position back into the tank.
            const QSignalBlocker detached(bar);
            bar->setMinimum(setting.minimum);
            bar->setMaximum(setting.maximum);
            bar->setValue(setting.position);
        }
        // Ticks and paging follow the range, so a tall tank does not paint millions of ticks.
        const int step = std::max(1, (setting.maximum - setting.minimum) / 10);
        bar->setTickInterval(step);
        bar->setPageStep(step);
        const auto format = setting.wholeLabels ? FormatTenthsWhole : FormatTenths;
        minLabels_[i]->setText(format(setting.minLabelTenths));
        maxLabels_[i]->setText(format(setting.maxLabelTenths));
    }
}

void TForm1::Refresh() {
    // Every tank is normalised, not only the shown one, before the values are shown.
    NormaliseTanks(state_.Tanks);
    ShowTankValues();
    ShowTrackBars();
}

void TForm1::SpeedButtonTank16Click() {
    station_.SetCurrentTank(CurrentTank());
    // The result block keeps the previous tank's results until the next measurement ends.
    ShowTankValues();
    ShowTrackBars();
}

void TForm1::EditLayerKeyDown(QLineEdit* edit) {
    const int tag = edit->property("Tag").toInt();
    const std::optional<double> typed = ParseLocaleNumber(edit->text());
    if (typed && IsReadingTag(tag) &&
        StoreTypedReading(state_.Tanks[CurrentTank()], static_cast<Reading>(tag), *typed)) {
        // Tag n sits at index n - 1, so index n % 5 is the next column: Tag 2 moves to the
        // temperature box, and Tag 5 wraps to the first.
        edits_[tag % ReadingCount]->setFocus();
    }
    // Refresh also runs when the text does not parse or is not stored, so the box shows the stored
    // value again.
    Refresh();
}

void TForm1::EditLayerExit() {
    Refresh();
}

void TForm1::TrackBar1Change(QSlider* bar) {
    const int tag = bar->property("Tag").toInt();
    if (!IsReadingTag(tag)) return;
    // The slider's position is turned into a value within its range before it is stored.
    StoreReading(state_.Tanks[CurrentTank()], static_cast<Reading>(tag),
                 TrackBarValue(bar->minimum(), bar->maximum(), bar->value()));
    Refresh();
}

void TForm1::ShowConnection(bool open) {
    status_->ShowConnection(open);
}

QString TForm1::LineText() const {
    if (const auto tcp = station_.TcpLineInUse())
        return QStringLiteral("TCP ") + QString::number(tcp->port);
    return PortText(PortNumber());
}

void TForm1::sStatusBar1Click() {
    // The field shows the line before the toggle; the open or close itself is decided by the
    // status bar's connected state.
    status_->SetPortField(LineText());
    if (status_->Connected()) {
        station_.ClosePort();
    } else {
        station_.OpenPort();
    }
}

void TForm1::comClick(QAction* item) {
    const unsigned port = item->property("Tag").toUInt();
    status_->SetPortField(PortText(port));
    // Only the station opens or reopens the chosen port; this window shows the number.
    station_.ChoosePort(port);
}

void TForm1::N_ConstantsClick() {
    // The sensor window saves and may change table files, so values are redrawn and tables
    // reloaded after it, even with no window set.
    if (sensorWindow_) sensorWindow_->exec();
    Refresh();
    station_.ReloadTables();
}

void TForm1::N_SpecialClick() {
    if (measurementWindow_) measurementWindow_->exec();
    // The port is opened again only if it is open: a port the operator released stays free.
    station_.ReopenIfOpen();
    ShowConnection(station_.IsOpen());
    ShowTankValues();
    ShowTrackBars();
}

void TForm1::SetAboutWindow(QDialog* window) {
    aboutWindow_ = window;
    if (window) window->addAction(ui_->NHelp);
}

void TForm1::N_ControlApiClick() {
    QInputDialog dialog(this);
    dialog.setObjectName(QStringLiteral("ControlApiDialog"));
    dialog.setWindowTitle(QStringLiteral("Управляющий API"));
    dialog.setLabelText(ControlApiPromptText());
    dialog.setTextValue(QString::fromStdString(state_.ApiSettings.Listen));
    if (dialog.exec() != QDialog::Accepted) return;
    // Saved with the rest; the server starts with it at the next start of the program.
    state_.ApiSettings.Listen = dialog.textValue().trimmed().toStdString();
}

void TForm1::N_AboutClick() {
    if (aboutWindow_) aboutWindow_->exec();
}

void TForm1::NHelpClik() {
    // From the About window, the report belongs over it.
    QWidget* owner = QApplication::activeModalWidget();
    help_.Open(owner ? owner : this, QString::fromLatin1(ProgramHelpFile), true);
}

void TForm1::N_ProtocolClick() {
    help_.Open(this, QString::fromLatin1(ProtocolHelpFile), true);
}

void TForm1::keyPressEvent(QKeyEvent* event) {
    // Key 128 opens the protocol description quietly.
    if (event->key() == Qt::Key_F17) {
        help_.Open(this, QString::fromLatin1(ProtocolHelpFile), false);
        event->accept();
        return;
    }
    QMainWindow::keyPressEvent(event);
}

}  // namespace ui

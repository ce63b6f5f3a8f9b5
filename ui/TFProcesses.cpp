/*
 * Lets the operator pick a tank, choose which of its four parts (product, water, temperature,
 * density) to run, edit the settings and start or stop them. It also loads scenario files into the
 * player, drives the player and shows its state. The station's signals refresh the all-tanks
 * table, the selected tank's fields and the scenario labels, but only while the window is visible;
 * showing the window redraws all three. chosen_ holds the operator's picks per tank, lastOn_ the
 * parts seen running at the last refresh, and shown_ the settings last written to the edits.
 */
#include "ui/TFProcesses.h"

#include <QDir>
#include <QHeaderView>
#include <QHideEvent>
#include <QSignalBlocker>

#include <algorithm>

#include "station/Station.h"
#include "ui/FileChooser.h"
#include "ui/LocaleNumbers.h"
#include "ui/Messages.h"
#include "ui/ScenarioTexts.h"
#include "ui_TFProcesses.h"

using namespace model;
using namespace hostlink;
using namespace faults;
using namespace monitor;
using namespace config;
using namespace serial;
using namespace station;

namespace ui {

namespace {

// The level column comes first, and the four part columns follow from FirstPartColumn in the order
// of PartNames and Parts.
enum Column { LevelColumn, FirstPartColumn };

const char* const PartNames[] = {"продукт", "вода", "температура", "плотность"};

// Makes a centred item on first use, so cells can be written without building them all up front.
QTableWidgetItem* Cell(QTableWidget* table, int row, int column) {
    QTableWidgetItem* item = table->item(row, column);
    if (!item) {
        item = new QTableWidgetItem;
        item->setTextAlignment(Qt::AlignCenter);
        table->setItem(row, column, item);
    }
    return item;
}

void SetCellText(QTableWidget* table, int row, int column, const QString& text) {
    QTableWidgetItem* item = Cell(table, row, column);
    // Writes only when the text differs, so an unchanged cell is left alone.
    if (item->text() != text) item->setText(text);
}

}  // namespace

TFProcesses::TFProcesses(Station& station, QWidget* parent)
    : QWidget(parent, Qt::Window), station_(station), ui_(std::make_unique<Ui::TFProcesses>()) {
    ui_->setupUi(this);
    // The order of edits_ must follow ProcessField: ParseProcess names a wrong field by that
    // index, and StartClick focuses edits_ at it.
    edits_ = {ui_->ProductFlowEdit,  ui_->LevelRateEdit,        ui_->ProductTargetEdit,
              ui_->WaterRateEdit,    ui_->WaterTargetEdit,      ui_->TemperatureTargetEdit,
              ui_->TimeConstantEdit, ui_->DensityRateEdit,      ui_->DensityTargetEdit,
              ui_->NoiseLevelEdit,   ui_->NoiseTemperatureEdit, ui_->NoiseSeedEdit};
    parts_ = {ui_->ProductGroup, ui_->WaterGroup, ui_->TemperatureGroup, ui_->DensityGroup};
    for (int tank = 0; tank < TankCount; ++tank)
        ui_->TankBox->addItem(QString::number(tank + 1));
    BuildTable();
    clock_.setInterval(ClockMs);
    // Starts on the station's selected tank; the fields are filled when the window is shown.
    tank_ = station_.SelectedTank();
    Connect();
}

TFProcesses::~TFProcesses() = default;

void TFProcesses::BuildTable() {
    QTableWidget* table = ui_->ProcessTable;
    // One level column plus the four part columns, with one row per tank.
    table->setColumnCount(FirstPartColumn + 4);
    table->setRowCount(TankCount);
    table->setHorizontalHeaderLabels({QStringLiteral("Уровень, мм"), QStringLiteral("Продукт"),
                                      QStringLiteral("Вода"), QStringLiteral("Темп."),
                                      QStringLiteral("Плотн.")});
    QStringList rows;
    for (int tank = 0; tank < TankCount; ++tank)
        rows << QString::number(tank + 1);
    table->setVerticalHeaderLabels(rows);
    table->verticalHeader()->setDefaultSectionSize(table->fontMetrics().height() + 4);
    table->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    // As large as its 16 rows, at the top of the window.
    table->setSizeAdjustPolicy(QAbstractScrollArea::AdjustToContents);
    table->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    ui_->BodyLayout->setAlignment(table, Qt::AlignTop);
}

void TFProcesses::Connect() {
    // The box and the table both select a tank. ShowTank blocks both of their signals while it
    // sets them, so a change does not echo back.
    connect(ui_->TankBox, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (index >= 0) ShowTank(index);
    });
    connect(ui_->ProcessTable, &QTableWidget::currentCellChanged, this, [this](int row) {
        if (row >= 0) ShowTank(row);
    });
    for (std::size_t i = 0; i < parts_.size(); ++i) {
        // A toggle records the pick for the tank shown at that moment. ShowParts blocks these
        // signals, so only the operator's clicks land here.
        connect(parts_[i], &QGroupBox::toggled, this,
                [this, i](bool on) { chosen_[tank_][i] = on; });
    }
    connect(ui_->StartButton, &QPushButton::clicked, this, [this] { StartClick(); });
    connect(ui_->StopButton, &QPushButton::clicked, this, [this] { StopClick(); });
    connect(ui_->StopAllButton, &QPushButton::clicked, this,
            [this] { station_.Processes().StopAll(); });
    connect(ui_->LoadScenarioButton, &QPushButton::clicked, this, [this] { ChooseScenario(); });
    connect(ui_->ScenarioStartButton, &QPushButton::clicked, this,
            [this] { station_.Player().Start(); });
    connect(ui_->ScenarioPauseButton, &QPushButton::clicked, this,
            [this] { station_.Player().Pause(); });
    connect(ui_->ScenarioStopButton, &QPushButton::clicked, this,
            [this] { station_.Player().Stop(); });
    connect(&clock_, &QTimer::timeout, this, [this] { ShowScenario(); });

    // These run on every station change, and each one does nothing while the window is hidden.
    connect(&station_, &Station::processesChanged, this, [this] { FollowProcesses(); });
    connect(&station_, &Station::tanksChanged, this, [this] { FollowTanks(); });
    connect(&station_, &Station::scenarioChanged, this, [this] {
        if (isVisible()) ShowScenario();
    });
}

void TFProcesses::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    ShowTank(tank_);
    ShowTable();
    ShowScenario();
}

void TFProcesses::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    // A spontaneous hide, such as minimising, keeps the clock running; only a hide made by the
    // program stops it.
    if (!event->spontaneous()) clock_.stop();
}

TFProcesses::Parts TFProcesses::PartsOn(const TankProcess& p) {
    return {p.product.on, p.water.on, p.temperature.on, p.density.on};
}

void TFProcesses::ShowTank(int tank) {
    if (tank < 0 || tank >= TankCount) return;
    tank_ = tank;
    {
        const QSignalBlocker quietBox(ui_->TankBox);
        const QSignalBlocker quietTable(ui_->ProcessTable);
        ui_->TankBox->setCurrentIndex(tank);
        ui_->ProcessTable->setCurrentCell(tank, LevelColumn);
    }
    // A tank with running parts shows them as picked; with none running, the operator's last picks
    // for that tank stay.
    const Parts on = PartsOn(station_.Processes().Get(tank));
    if (std::find(on.begin(), on.end(), true) != on.end()) chosen_[tank] = on;
    // lastOn_ is reset here, so FollowProcesses compares against the tank now shown and not the
    // one shown before.
    lastOn_ = on;
    ShowParts(chosen_[tank]);
    ShowFields(true);
    ShowState();
}

void TFProcesses::ShowParts(const Parts& parts) {
    for (std::size_t i = 0; i < parts_.size(); ++i) {
        const QSignalBlocker quiet(parts_[i]);
        parts_[i]->setChecked(parts[i]);
    }
}

void TFProcesses::ShowFields(bool all) {
    const TankProcess& process = station_.Processes().Get(tank_);
    // With all false and the settings unchanged since the last write, nothing is touched.
    if (!all && process == shown_) return;
    shown_ = process;
    const ProcessTexts texts = FormatProcess(process);
    for (int i = 0; i < ProcessFieldCount; ++i) {
        QLineEdit* edit = edits_[i];
        // A text the operator changed stays until they start the process or pick another tank.
        if (!all && edit->isModified()) continue;
        // setText also clears the modified flag, so a modified edit is rewritten even when its
        // text already matches.
        if (edit->text() != texts[i] || edit->isModified()) edit->setText(texts[i]);
    }
}

void TFProcesses::ShowState() {
    const Parts on = PartsOn(station_.Processes().Get(tank_));
    QStringList running;
    for (std::size_t i = 0; i < on.size(); ++i)
        if (on[i]) running << QString::fromUtf8(PartNames[i]);
    // Lists the running parts in PartNames order, for example "Работает: продукт, температура", or
    // shows "Остановлен" when none runs.
    ui_->ProcessStateLabel->setText(running.isEmpty()
                                        ? QStringLiteral("Остановлен")
                                        : QStringLiteral("Работает: ") + running.join(", "));
}

void TFProcesses::ShowTable() {
    for (int tank = 0; tank < TankCount; ++tank) {
        const Parts on = PartsOn(station_.Processes().Get(tank));
        for (std::size_t i = 0; i < on.size(); ++i)
            SetCellText(ui_->ProcessTable, tank, FirstPartColumn + static_cast<int>(i),
                        on[i] ? QStringLiteral("вкл") : QStringLiteral("—"));
    }
    ShowLevels();
}

// Levels are refreshed on their own by FollowTanks, apart from the part columns.
void TFProcesses::ShowLevels() {
    const SystemState& state = station_.State();
    for (int tank = 0; tank < TankCount; ++tank)
        SetCellText(ui_->ProcessTable, tank, LevelColumn, FormatTenths(state.Tanks[tank].Hoil));
}

void TFProcesses::FollowProcesses() {
    if (!isVisible()) return;
    ShowTable();
    // A part started elsewhere (a scenario, the control API) shows as picked; a part that
    // reached its target or was stopped leaves the operator's pick alone. Nothing is unpicked
    // here: that would disable the fields of the part, and take the focus from one of them.
    const Parts on = PartsOn(station_.Processes().Get(tank_));
    bool started = false;
    for (std::size_t i = 0; i < on.size(); ++i) {
        // Only a part that turned on since the last refresh is added to the picks. With lastOn_
        // all false and on {true, false, false, false}, product becomes picked, and a part that
        // went off stays picked.
        if (on[i] && !lastOn_[i]) {
            chosen_[tank_][i] = true;
            started = true;
        }
    }
    if (started) ShowParts(chosen_[tank_]);
    lastOn_ = on;
    // Passing false keeps any edit the operator has changed but not yet started.
    ShowFields(false);
    ShowState();
}

void TFProcesses::FollowTanks() {
    if (isVisible()) ShowLevels();
}

ProcessTexts TFProcesses::Texts() const {
    ProcessTexts texts;
    for (int i = 0; i < ProcessFieldCount; ++i)
        texts[i] = edits_[i]->text();
    return texts;
}

void TFProcesses::StartClick() {
    ProcessRunner& runner = station_.Processes();
    const ProcessInput input =
        ParseProcess(Texts(), runner.Get(tank_), station_.State().Tanks[tank_]);
    if (!input.process) {
        ShowMessage(this, input.message);
        // input.field names the first wrong edit, which gets the focus with its text selected for
        // retyping.
        QLineEdit* wrong = edits_[static_cast<int>(input.field)];
        wrong->setFocus();
        wrong->selectAll();
        return;
    }
    TankProcess process = *input.process;
    const Parts& parts = chosen_[tank_];
    // This is checked after parsing, so a wrong field is reported before a missing pick.
    if (std::find(parts.begin(), parts.end(), true) == parts.end()) {
        ShowMessage(this, QStringLiteral("Не выбрано, что запускать: отметьте продукт, "
                                         "подтоварную воду, температуру или плотность."));
        return;
    }
    // The picks replace the parsed on flags in the order product, water, temperature, density,
    // which matches parts_.
    process.product.on = parts[0];
    process.water.on = parts[1];
    process.temperature.on = parts[2];
    process.density.on = parts[3];
    runner.Set(tank_, process);
    // What the operator typed is taken: the fields show the settings from now on.
    ShowFields(true);
}

void TFProcesses::StopClick() {
    station_.Processes().Stop(tank_);
}

void TFProcesses::ChooseScenario() {
    FileChooser chooser(this);
    chooser.setWindowTitle(QStringLiteral("Загрузить сценарий"));
    chooser.setAcceptMode(QFileDialog::AcceptOpen);
    chooser.setFileMode(QFileDialog::ExistingFile);
    chooser.setNameFilters({QStringLiteral("Сценарии (*.json)"), QStringLiteral("Все файлы (*)")});
    // A cancelled chooser, or one with no file chosen, leaves the player untouched.
    if (chooser.exec() != QDialog::Accepted || chooser.selectedFiles().isEmpty()) return;
    LoadScenario(chooser.selectedFiles().first());
}

void TFProcesses::LoadScenario(const QString& path) {
    ScenarioLoad load = LoadScenarioFile(path);
    // A file that does not load is reported, and the player is not given anything.
    if (!load.scenario) {
        ShowMessage(this, ScenarioNotLoadedText(DescribeScenarioError(load.error)));
        return;
    }
    // The player keeps the path, and ShowScenario shows it as the file label.
    station_.Player().Load(std::move(*load.scenario), path);
}

void TFProcesses::ShowScenario() {
    using S = ScenarioPlayer::State;
    const ScenarioPlayer& player = station_.Player();
    const S state = player.CurrentState();
    // A stored path counts as loaded even in the Empty state, so the label keeps naming the last
    // file.
    const bool loaded = state != S::Empty || !player.Path().isEmpty();
    ui_->ScenarioFileLabel->setText(loaded ? QDir::toNativeSeparators(player.Path())
                                           : QStringLiteral("не загружен"));
    ui_->ScenarioFileLabel->setToolTip(QString::fromStdString(player.Loaded().name));
    ui_->ScenarioStateLabel->setText(ScenarioStateText(state));
    ui_->ScenarioTimeLabel->setText(ScenarioElapsedText(player));
    ui_->ScenarioStepLabel->setText(ScenarioStepText(player));
    // Start is enabled after Finished as well, and reads "Продолжить" only while paused.
    ui_->ScenarioStartButton->setEnabled(state == S::Ready || state == S::Paused ||
                                         state == S::Finished);
    ui_->ScenarioStartButton->setText(state == S::Paused ? QStringLiteral("Продолжить")
                                                         : QStringLiteral("Пуск"));
    ui_->ScenarioPauseButton->setEnabled(state == S::Running);
    ui_->ScenarioStopButton->setEnabled(state == S::Running || state == S::Paused ||
                                        state == S::Finished);
    // The time runs between the player's own reports only while it is shown.
    if (state == S::Running && isVisible()) {
        if (!clock_.isActive()) clock_.start();
    } else {
        clock_.stop();
    }
}

}  // namespace ui

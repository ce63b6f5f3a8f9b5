// The program with its windows assembled as app/main.cpp assembles them (ProgramWindows), and
// the main window kept busy for the turnaround benchmark: its first track bar is moved 50 times
// a second, as an operator dragging it would, and the traffic monitor is open (menu N_Monitor).

#include <QAction>
#include <QSlider>
#include <QTimer>

#include <algorithm>

#include "model/Settings.h"
#include "station/SignalCloser.h"
#include "station/Station.h"
#include "ui/LocaleNumbers.h"
#include "ui/ProgramWindows.h"
#include "ui/SondrixApplication.h"

using namespace model;
using namespace hostlink;
using namespace faults;
using namespace monitor;
using namespace config;
using namespace serial;
using namespace station;
using namespace ui;

int main(int argc, char** argv) {
    SondrixApplication app(argc, argv);
    SystemState state;
    Station station(state, QCoreApplication::applicationDirPath(), SystemNumberFormat());
    ProgramWindows windows(station);
    TForm1& form = windows.Main();
    SignalCloser closer([&form] { SondrixApplication::CloseProgram(form); });
    form.show();

    auto* bar = form.findChild<QSlider*>(QStringLiteral("TrackBar1"));
    QTimer drag;
    int step = 0;
    QObject::connect(&drag, &QTimer::timeout, [bar, &step] {
        if (bar == nullptr) return;
        // Back and forth over a quarter of the bar, one step per tick.
        const int span = std::max(1, (bar->maximum() - bar->minimum()) / 4);
        const int offset = (step++ % 20) * span / 20;
        bar->setValue(bar->minimum() + span + (step / 20 % 2 == 0 ? offset : span - offset));
    });
    drag.start(20);
    if (auto* monitor = form.findChild<QAction*>(QStringLiteral("N_Monitor")))
        QTimer::singleShot(0, monitor, &QAction::trigger);
    return app.exec();
}

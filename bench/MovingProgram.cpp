// The program as app/main.cpp builds it, with every part of every tank's process running once it
// is up, for the processes benchmark: product through the tank's table, bottom water,
// temperature, density and noise, at the runner's default step. --still starts none of them, so
// that the same binary is its own yardstick; --headless runs the station without windows.
//
//   sondrix-moving [--headless] [--still]

#include <QCoreApplication>
#include <QTimer>

#include <cstring>
#include <memory>

#include "MovingTanks.h"
#include "model/Settings.h"
#include "station/SignalCloser.h"
#include "station/Station.h"
#include "ui/LocaleNumbers.h"
#include "ui/SondrixApplication.h"
#include "ui/TFSystem.h"
#include "ui/TFTank.h"
#include "ui/TForm1.h"
#include "ui/TfAbout.h"

using namespace model;
using namespace hostlink;
using namespace faults;
using namespace monitor;
using namespace config;
using namespace serial;
using namespace station;
using namespace ui;

namespace {

void StartAll(Station& station) {
    for (int i = 0; i < TankCount; ++i)
        station.Processes().Set(i, Moving(i));
}

int RunHeadless(int& argc, char** argv, bool still) {
    QCoreApplication app(argc, argv);
    SystemState state;
    Station station(state, QCoreApplication::applicationDirPath(), SystemNumberFormat());
    SignalCloser closer([] { QCoreApplication::quit(); });
    station.Start();
    if (!still) StartAll(station);
    return app.exec();
}

}  // namespace

int main(int argc, char** argv) {
    bool headless = false;
    bool still = false;
    for (int i = 1; i < argc; ++i) {
        headless = headless || std::strcmp(argv[i], "--headless") == 0;
        still = still || std::strcmp(argv[i], "--still") == 0;
    }
    if (headless) return RunHeadless(argc, argv, still);

    SondrixApplication app(argc, argv);
    SystemState state;
    Station station(state, QCoreApplication::applicationDirPath(), SystemNumberFormat());
    TForm1 form(station);
    TFSystem system(state, &form);
    TFTank tank(state, station.MeasurementTimer(), &form);
    TfAbout about(&form);
    form.SetMeasurementWindow(&system);
    form.SetSensorWindow(&tank);
    form.SetAboutWindow(&about);
    SignalCloser closer([&form] { SondrixApplication::CloseProgram(form); });
    form.show();
    // The station starts as the window does; the processes once it has.
    if (!still) QTimer::singleShot(0, &station, [&station] { StartAll(station); });
    return app.exec();
}

#include <exception>

#include "model/Settings.h"
#include "ui/Messages.h"
#include "ui/SignalCloser.h"
#include "ui/SondrixApplication.h"
#include "ui/TFSystem.h"
#include "ui/TFTank.h"
#include "ui/TForm1.h"
#include "ui/TfAbout.h"

namespace {

int Run(SondrixApplication& app) {
    SystemState state;
    TForm1 form(state, QCoreApplication::applicationDirPath());
    TFSystem system(state, &form);
    TFTank tank(state, form.MeasurementTimer(), &form);
    TfAbout about(&form);
    form.SetMeasurementWindow(&system);
    form.SetSensorWindow(&tank);
    form.SetAboutWindow(&about);
    SignalCloser closer([&form] { SondrixApplication::CloseProgram(form); });
    form.show();
    return app.exec();
}

}  // namespace

int main(int argc, char** argv) {
    SondrixApplication app(argc, argv);
    try {
        Run(app);
    } catch (const std::exception& e) {
        ShowMessage(nullptr, QString::fromUtf8(e.what()));
    } catch (...) {
        ShowMessage(nullptr, QString());
    }
    return 0;
}

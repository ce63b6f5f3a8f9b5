#include <QTimer>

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
    // The signals are caught from the very first moment and until the windows are gone: one that
    // arrives during start-up closes the program, with its settings saved, as soon as it is up,
    // and one that arrives while it shuts down does not kill it half way.
    TForm1* window = nullptr;
    bool closeRequested = false;
    SignalCloser closer([&window, &closeRequested] {
        if (window) {
            SondrixApplication::CloseProgram(*window);
        } else {
            closeRequested = true;
        }
    });

    SystemState state;
    TForm1 form(state, QCoreApplication::applicationDirPath());
    TFSystem system(state, &form);
    TFTank tank(state, form.MeasurementTimer(), &form);
    TfAbout about(&form);
    form.SetMeasurementWindow(&system);
    form.SetSensorWindow(&tank);
    form.SetAboutWindow(&about);
    window = &form;
    form.show();
    if (closeRequested) {
        QTimer::singleShot(0, &form, [&form] { SondrixApplication::CloseProgram(form); });
    }
    const int status = app.exec();
    closer.Retire();
    window = nullptr;
    return status;
}

}  // namespace

int main(int argc, char** argv) {
    SignalCloser::HoldSignals();
    SondrixApplication app(argc, argv);
    try {
        Run(app);
    } catch (const std::exception& e) {
        ShowMessage(nullptr, QString::fromUtf8(e.what()));
    } catch (...) {
        ShowMessage(nullptr, QString());
    }
    return SondrixApplication::ExitStatus();
}

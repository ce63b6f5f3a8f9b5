#pragma once

#include <optional>

#include "station/Station.h"
#include "ui/TFSystem.h"
#include "ui/TFTank.h"
#include "ui/TForm1.h"
#include "ui/TfAbout.h"

namespace ui {

// The program's windows, wired together as the program shows them: the main window over the
// station (making it starts the station), and the windows its menu opens, handed to it. They go
// in the reverse order, the main window last.
class ProgramWindows {
public:
    // port and tcp as TForm1 takes them.
    explicit ProgramWindows(station::Station& station, std::optional<unsigned> port = std::nullopt,
                            std::optional<model::TcpLine> tcp = std::nullopt);
    ProgramWindows(const ProgramWindows&) = delete;
    ProgramWindows& operator=(const ProgramWindows&) = delete;

    TForm1& Main() { return main_; }
    TFSystem& MeasurementWindow() { return measurement_; }
    TFTank& SensorWindow() { return sensors_; }
    TfAbout& AboutWindow() { return about_; }

private:
    TForm1 main_;
    TFSystem measurement_;
    TFTank sensors_;
    TfAbout about_;
};

}  // namespace ui

/*
 * Builds the main window over the station, then the windows that take it as parent, and hands each
 * of them to it.
 */
#include "ui/ProgramWindows.h"

using namespace model;
using namespace hostlink;
using namespace faults;
using namespace monitor;
using namespace config;
using namespace serial;
using namespace station;

namespace ui {

// Members are built in declaration order, so main_ exists before the other windows take &main_ as
// their parent.
ProgramWindows::ProgramWindows(Station& station, std::optional<unsigned> port,
                               std::optional<TcpLine> tcp)
    : main_(station, port, tcp),
      measurement_(station.State(), &main_),
      sensors_(station.State(), station.MeasurementTimer(), &main_),
      about_(&main_) {
    main_.SetMeasurementWindow(&measurement_);
    main_.SetSensorWindow(&sensors_);
    main_.SetAboutWindow(&about_);
}

}  // namespace ui

#include "ui/ProgramWindows.h"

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

#pragma once

#include <string>
#include <string_view>

#include "model/Settings.h"

namespace model {

// The locale's separators, as UTF-8 texts (a group separator may be a no-break space).
struct NumberFormat {
    std::string decimal = ".";
    std::string group = ",";
};

// The four result texts of the current tank, each formatted "#,##0.0".
struct MeasurementResults {
    std::string waterWithStand;  // mm
    std::string reducedDensity;  // kg/m3
    std::string volume;          // l
    std::string mass;            // kg
};

// Where the end of a measurement shows its results: the main window, or a test.
class MeasurementDisplay {
public:
    virtual ~MeasurementDisplay() = default;
    virtual int CurrentTank() const = 0;
    virtual void ShowResults(const MeasurementResults& results) = 0;
    // Whether a measurement runs; the window words it in its measurement field.
    virtual void ShowMeasurementRunning(bool running) = 0;
};

// Formats v with the pattern "#,##0.0": grouped thousands, one decimal rounded half away from
// zero (from the 15 significant digits a double holds reliably), a leading minus for negative
// values. A value that rounds to zero shows as "0.0", never "-0.0"; NaN shows as "NAN" and the
// infinities as "INF" and "-INF".
std::string FormatGrouped(double v, const NumberFormat& format);

// The end of a measurement (Timer1 is already off): snapshot Tanks into Measured, derive
// Voil, Moil and Preduced, show the current tank's results and report that no measurement runs.
// Vmax is set to the volume at the top height with the snapshot's Hsens. Volumes are read with
// format.decimal, the separator the windows use. A current tank outside 0..15 shows nothing.
void FinishMeasurement(SystemState& state, const NumberFormat& format, MeasurementDisplay& display);

}  // namespace model

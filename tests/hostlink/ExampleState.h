#pragma once

#include <string>
#include <string_view>

#include "model/Settings.h"

// The start state of the protocol examples, as their page gives it: an excerpt of Sondrix.ini
// and the lines of a calibration table. Only the forms the page uses are read (decimal
// integers, IDs of 16 hex digits, texts), so a key or a section this reader does not know is an
// error rather than something silently left at its default.
class ExampleState {
public:
    // Applies the INI text to state.Tanks and state.MeasurementSettings. Returns an empty text,
    // or what it could not take.
    static std::string ApplyIni(std::string_view ini, model::SystemState& state);

    // Puts the table's lines into the CalTable of the tank whose Table names file, as the
    // table load does.
    static std::string ApplyTable(const std::string& file, std::string_view lines,
                                  model::SystemState& state);
};

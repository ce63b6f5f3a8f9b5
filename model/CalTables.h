#pragma once

#include <string>
#include <string_view>

#include "model/Settings.h"

// Reads every tank's calibration table file (Tanks[i].Table) into Measured[i].CalTable.
// Returns the text for the link status field: empty when all loaded, otherwise
// "Не загружается таблица №" followed by the index of the first tank that failed.
std::string LoadCalTables(SystemState& state);

// Volume in litres at levelMm of tank index 0..15, from Measured. The rows' numbers are read
// with decimalSeparator, the one the windows use.
double LookupVolume(const SystemState& state, int tank, double levelMm,
                    std::string_view decimalSeparator);

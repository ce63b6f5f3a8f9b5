#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "model/Settings.h"

namespace model {

// Reads every tank's calibration table file (Tanks[i].Table) into Measured[i].CalTable.
// Returns the index (0..15) of the first tank whose table did not load, which the link status
// field shows; nothing when all loaded.
std::optional<int> LoadCalTables(SystemState& state);

// Volume in litres at levelMm of tank index 0..15, from Measured. The rows' numbers are read
// with decimalSeparator, the one the windows use. A level at or above the top height reads as
// TopHeightVolume, worked out at each lookup: the top height can depend on Hsens of Measured,
// which changes with every measurement, and LoadCalTables runs before the first one. Vmax is
// only a record of that volume, which FinishMeasurement keeps. An index outside 0..15 reads 0.
double LookupVolume(const SystemState& state, int tank, double levelMm,
                    std::string_view decimalSeparator);

// The table's top height in whole mm: its H entry when that is an integer, otherwise Hsens of
// Measured.
std::int64_t TopHeight(const SystemState& state, int tank);

// Volume in litres at the top height; every level at or above it reads as this volume. It comes
// from the row whose centimetre holds the top height; a top height on the mark of a missing row
// is where the row below ends (V + 10 x dV). Without either row it is 0.
double TopHeightVolume(const SystemState& state, int tank, std::string_view decimalSeparator);

// The level in mm at which tank index 0..15 holds litres: the inverse of LookupVolume, read
// through the same rows and interpolated within a row the same way (V at the row's centimetre
// mark, dV per mm above it). It is the lowest level whose volume reaches litres, so a row of
// dV 0 is passed at once and a volume between two rows that do not join lies at the upper
// row's mark. A volume of 0 or less reads as level 0; one that no level below the top height
// holds reads as the top height (the tank is full). A top height of 0 or less, or an index
// outside 0..15, reads 0.
double LookupLevel(const SystemState& state, int tank, double litres,
                   std::string_view decimalSeparator);

}  // namespace model

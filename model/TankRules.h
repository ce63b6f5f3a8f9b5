#pragma once

#include "model/TankParams.h"

namespace model {

// A sensor counts as fitted when the first byte of its ID is neither 0x00 nor 0xFF.
bool IsValidSensorId(const SensorId& id);

// Derives NumDT and NumDP of one tank from its IDs.
void RecountSensors(STankParams& tank);

// Brings every tank's simulated readings into their limits and makes Version 10 characters.
void NormaliseTanks(TankArray& tanks);

}  // namespace model

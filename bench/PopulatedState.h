#pragma once

#include "model/Settings.h"

// All 16 tanks filled as a site would have them: every reading, sensor height, ID, density
// correction, text and table name set, different from tank to tank.
model::SystemState PopulatedState();

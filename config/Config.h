#pragma once

#include <string>

#include "model/Settings.h"

// Reads Sondrix.ini into ComSettings, MeasurementSettings and Tanks (RecountSensors included).
// A missing file, section or key gives its default; nothing is reported.
void LoadConfig(const std::string& path, SystemState& state);

// Writes all settings and all 16 tanks, keeping every line it does not own. The new file
// replaces the old one whole or not at all. Returns an empty text on success, otherwise a
// message for the operator (Russian, UTF-8) that names the file and the reason.
std::string SaveConfig(const std::string& path, const SystemState& state);

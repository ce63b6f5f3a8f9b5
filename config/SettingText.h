#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "model/Settings.h"

namespace config {

// A setting of the "COM CONFIG" or "APP CONFIG" section as the program runs with it once
// LoadConfig has read Sondrix.ini into state: a number in decimal, an address as it stands.
// `sondrix --print-setting KEY` prints it, so that a script that needs a setting (start.sh, the
// port to make) asks the program rather than reading the file a second way. Nothing for a key
// that is none of these sections'.
std::optional<std::string> SettingText(const model::SystemState& state, std::string_view key);

}  // namespace config

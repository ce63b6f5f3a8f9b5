/*
 * Looks up one communication or measurement setting by exact, case-sensitive key. It gives the
 * value as decimal text, or the TCP address as stored; any other key gives nothing.
 */
#include "config/SettingText.h"

using namespace model;

namespace config {

std::optional<std::string> SettingText(const SystemState& state, std::string_view key) {
    const SComSettings& c = state.ComSettings;
    const SMeasurementSettings& m = state.MeasurementSettings;
    if (key == "ComPort") return std::to_string(c.ComPort);
    if (key == "ComBaudRate") return std::to_string(c.ComBaudRate);
    if (key == "ComBits") return std::to_string(c.ComBits);
    if (key == "ComParity") return std::to_string(c.ComParity);
    if (key == "ComStopbits") return std::to_string(c.ComStopbits);
    if (key == "TcpPort") return std::to_string(c.Tcp.port);
    if (key == "TcpAddress") return c.Tcp.address;
    if (key == "ConvertTime") return std::to_string(m.ConvertTime);
    if (key == "AutoCycle") return std::to_string(m.AutoCycle);
    return std::nullopt;
}

}  // namespace config

#pragma once

#include <cstdint>
#include <string>

#include "model/Limits.h"
#include "model/TankParams.h"
#include "model/TankProcess.h"

namespace model {

// A TCP port that stands in for the serial line: the host connects to it instead of opening
// COM N. Port 0 means the serial line. The address is the local one to listen on, as text
// (IPv4 or IPv6); only loopback by default, so that nothing is reachable from outside unasked.
struct TcpLine {
    std::string address = "127.0.0.1";
    std::uint16_t port = 0;

    bool operator==(const TcpLine&) const = default;
};

// Only ComPort (or Tcp) has an effect: the link always runs at 9600 8N1, whatever the others
// hold.
struct SComSettings {
    std::uint8_t ComPort = DefaultComPort;
    std::int32_t ComBaudRate = DefaultComBaudRate;
    std::uint8_t ComBits = DefaultComBits;
    std::uint8_t ComParity = DefaultComParity;
    std::uint8_t ComStopbits = DefaultComStopbits;
    // Keys of their own (TcpPort, TcpAddress), which readers that know only the serial keys pass
    // over.
    TcpLine Tcp;

    bool operator==(const SComSettings&) const = default;
};

// ms; ConvertTime MinConvertTime to MaxConvertTime, AutoCycle at least 2 x ConvertTime. Until
// Sondrix.ini is read they hold what a file without the keys gives.
struct SMeasurementSettings {
    std::int32_t ConvertTime = DefaultConvertTime;
    std::int32_t AutoCycle = LimitedAutoCycle(DefaultAutoCycle, DefaultConvertTime);

    bool operator==(const SMeasurementSettings&) const = default;
};

// The control API for test scripts; not a setting of the gauge system. Off while Listen is
// empty; Listen is "[ADDR:]PORT", TokenFile a file whose first line is the Bearer token.
struct SApiSettings {
    std::string Listen;
    std::string TokenFile;

    bool operator==(const SApiSettings&) const = default;
};

// The whole simulated measuring system. One instance lives for the program's run; everything in
// it is touched on the main thread only.
struct SystemState {
    TankArray Tanks;
    TankArray Measured;
    SComSettings ComSettings;
    SMeasurementSettings MeasurementSettings;
    SApiSettings ApiSettings;
    // Values that change on their own; kept in Sondrix.ini, always stopped when read back.
    TankProcessArray Processes;
    std::string IniPath;

    SystemState();
};

}  // namespace model

#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "hostlink/Commands.h"
#include "model/Settings.h"

namespace hostlink {

// What a responder is given: the tank records, the request's unit (a tank index 0..15), the
// parameter byte of the commands that carry one, within what the command table allows, and the
// data digits behind it.
struct ResponderInput {
    model::SystemState& state;
    std::uint8_t unit = 0;
    std::uint8_t param = 0;
    std::string_view valueDigits;
};

// Each responder builds one complete reply frame into reply (cleared first) and returns true, or
// returns false when the request gets no reply. One responder per command.
bool RespondVersion(std::string& reply, const ResponderInput& in);                  // 0x01
bool RespondCopyright(std::string& reply, const ResponderInput& in);                // 0x02
bool RespondParameter(std::string& reply, const ResponderInput& in);                // 0x03
bool RespondProductLevel(std::string& reply, const ResponderInput& in);             // 0x04
bool RespondWaterLevel(std::string& reply, const ResponderInput& in);               // 0x05
bool RespondAverageTemperature(std::string& reply, const ResponderInput& in);       // 0x06
bool RespondThermometer(std::string& reply, const ResponderInput& in);              // 0x07
bool RespondAverageDensity(std::string& reply, const ResponderInput& in);           // 0x08
bool RespondReducedDensity(std::string& reply, const ResponderInput& in);           // 0x09
bool RespondDensitometer(std::string& reply, const ResponderInput& in);             // 0x0A
bool RespondSensorConfiguration(std::string& reply, const ResponderInput& in);      // 0x0D
bool RespondLayer(std::string& reply, const ResponderInput& in);                    // 0x0E
bool RespondDensitometerTemperature(std::string& reply, const ResponderInput& in);  // 0x0F
bool RespondVolume(std::string& reply, const ResponderInput& in);                   // 0x10
bool RespondMass(std::string& reply, const ResponderInput& in);                     // 0x11
bool RespondWrite(std::string& reply, const ResponderInput& in);                    // 0x83

// Replies that the dispatcher itself gives: status 0x0C and the busy reply of the same code.
void BuildStatusReply(std::string& reply, std::uint8_t unit);
void BuildBusyReply(std::string& reply, std::uint8_t unit);

// The sensor height in the form the gauges report it: 8 x trunc(Hsens x 0.0064 / 8).
std::uint32_t ScaledSensorHeight(std::uint32_t hsens);

// Starts a reply body: "@", unit, command and length as hex pairs.
void BeginReply(std::string& reply, std::uint8_t unit, HostCommand command, std::uint8_t length);

}  // namespace hostlink

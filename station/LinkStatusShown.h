#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "serial/LinkStatus.h"

namespace station {

// What the main window's link status field shows, as the station keeps it: a report of the line,
// the address of the TCP line's host once a reply has reached it, a calibration table that did
// not load, or (set by the window) a port that did not open at start-up. The windows word it
// (ui/OperatorTexts.h). Two values are equal exactly when their texts are.
struct LinkStatusShown {
    enum class Kind : std::uint8_t { Line, HostAddress, TableNotLoaded, PortNotOpened };

    Kind kind = Kind::Line;
    serial::LinkStatus line = serial::LinkStatus::Opened;  // for Line
    std::string address;                                   // for HostAddress: "ADDR:PORT"
    unsigned number = 0;  // the tank index, or the port that did not open

    LinkStatusShown() = default;
    // Not explicit: a report of the line is shown as it is, wherever a value is expected.
    LinkStatusShown(serial::LinkStatus status) : line(status) {}

    // An empty address shows as the empty field of an open line, and is that.
    static LinkStatusShown HostAddress(std::string_view address) {
        LinkStatusShown shown;
        if (address.empty()) return shown;
        shown.kind = Kind::HostAddress;
        shown.address = address;
        return shown;
    }
    static LinkStatusShown TableNotLoaded(int tank) {
        LinkStatusShown shown;
        shown.kind = Kind::TableNotLoaded;
        shown.number = static_cast<unsigned>(tank);
        return shown;
    }
    static LinkStatusShown PortNotOpened(unsigned port) {
        LinkStatusShown shown;
        shown.kind = Kind::PortNotOpened;
        shown.number = port;
        return shown;
    }

    bool operator==(const LinkStatusShown&) const = default;
};

}  // namespace station

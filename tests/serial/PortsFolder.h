#pragma once

#include <string>

#include "support/TempFolder.h"

// A temporary program folder with a ports folder in it; removed with everything in it.
class PortsFolder {
public:
    PortsFolder();  // throws std::system_error
    PortsFolder(const PortsFolder&) = delete;
    PortsFolder& operator=(const PortsFolder&) = delete;

    const std::string& ProgramDir() const { return programDir_; }
    std::string PortPath(unsigned port) const;
    // Points ports/comN at target, replacing any earlier link in one step (as socat's link=
    // does when it starts again).
    void Link(unsigned port, const std::string& target);
    // The same for any path.
    static void Point(const std::string& path, const std::string& target);
    // Puts a regular file at ports/comN.
    void PlaceFile(unsigned port);

private:
    TempFolder folder_{"sondrix-serial"};
    std::string programDir_;
};

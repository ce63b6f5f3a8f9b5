#pragma once

#include "config/IniFile.h"
#include "model/TankProcess.h"

namespace config {

// The tanks' process settings in Sondrix.ini: a section [PROCESS n] for tank n (1..16), with keys
// of its own, so that readers of the gauge settings pass over it.
//
// Numbers are written with "." whatever the locale, and read back exactly; a target without a
// value is none. A missing or malformed key gives its default. Processes always come back
// stopped: a restart never sets a tank moving by itself.

// Every tank's settings, stopped; the defaults where the file says nothing.
void ReadProcesses(const IniFile& ini, model::TankProcessArray& processes);

// A section for every tank whose settings (running or not) differ from the defaults, and for
// every tank that has one already, so that settings put back to the defaults are not read
// again. A file of someone who never set a process stays as it was.
void WriteProcesses(IniFile& ini, const model::TankProcessArray& processes);

}  // namespace config

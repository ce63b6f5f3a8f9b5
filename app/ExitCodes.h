#pragma once

#include "ui/SondrixApplication.h"

namespace app {

// The program's exit statuses; the usage and unavailable ones are those of sondrix-host
// (sysexits.h), so scripts can treat both programs alike.
inline constexpr int ExitOk = 0;
// The settings could not be saved on the way out: the operator's changes are not on disk.
// The windows' own run ends with it too when a signal ended the program and its save failed.
inline constexpr int ExitSaveFailed = ui::SondrixApplication::FailedEndStatus;
inline constexpr int ExitUsage = 64;
// Another Sondrix holds the settings folder.
inline constexpr int ExitInstanceRunning = 69;
// Something the program did not expect ended a headless run.
inline constexpr int ExitSoftware = 70;

}  // namespace app

#pragma once

#include <QString>

#include <string>

#include "config/FileIo.h"
#include "serial/LinkStatus.h"
#include "station/LinkStatusShown.h"

namespace ui {

// The operator's texts, in one table: the layers below the windows report codes, and the
// windows, the headless log and the control API word them here.

// The measurement field: a word while a measurement runs, empty otherwise.
QString MeasurementFieldText(bool running);

// The link status field.
QString LinkStatusText(serial::LinkStatus status);
QString LinkStatusText(const station::LinkStatusShown& shown);
// "cannot open port No. N": the field's text when the port did not open at start-up.
QString PortNotOpenedText(unsigned port);
// "table No. N does not load", N being the tank index 0..15.
QString TableNotLoadedText(int tank);

// Why a file could not be read or written, in a few words.
QString FileErrorText(const config::FileStatus& status);
// A failed save of Sondrix.ini: the file and the reason.
QString SaveFailureText(const std::string& path, const config::FileStatus& status);
// A file the traffic monitor could not write.
QString FileNotWrittenText(const QString& path);
// A help document that is nowhere to be found, by its bare name.
QString HelpFileMissingText(const QString& fileName);

// A second Sondrix on a settings folder that another one holds.
QString FolderInUseText(const QString& folder, qint64 pid);

// The prompt of the control API's address, set from the settings menu.
QString ControlApiPromptText();

}  // namespace ui

#pragma once

#include <QString>
#include <QStringList>

#include <optional>

#include "model/Settings.h"

namespace app {

// What the command line asks for. Nothing given means the program as it always ran: windows,
// settings beside the program, the port from Sondrix.ini.
struct ProgramOptions {
    enum class Action { Run, Help, Version, PrintSetting, Error };
    Action action = Action::Run;
    bool headless = false;
    QString dir;                   // the folder of Sondrix.ini and ports/; empty: the program's
    std::optional<unsigned> port;  // COM N to open instead of ComPort
    std::optional<model::TcpLine> tcp;  // a TCP port to listen on instead of a COM port
    QString api;                        // --api [ADDR:]PORT, checked; empty: as Sondrix.ini says
    QString apiTokenFile;               // --api-token-file FILE
    QString scenario;                   // --scenario FILE, absolute; read at the start
    QString setting;                    // --print-setting KEY: the key to print
    QString text;                       // the usage, the version, or what is wrong
};

// args are the whole command line, the program's name first. dir stays empty unless --dir
// names a folder; the program's own folder is the default.
ProgramOptions ParseProgramOptions(const QStringList& args);

// "[ADDR:]PORT" (ADDR an IPv4 address or an IPv6 one in brackets, 127.0.0.1 when left out; PORT
// 1 to 65535), or nothing when the text is not one.
std::optional<model::TcpLine> ParseTcpLine(const QString& text);

// True when no display can be had: no X or Wayland display and no platform chosen by hand.
bool NoDisplay();

}  // namespace app

/*
 * Parses the program's arguments into ProgramOptions. Help, version and print-setting return at
 * once with their action, so later options are not checked. Any error returns Action::Error, with
 * the message followed by the usage text. The other options are checked in a fixed order and the
 * first failure wins. ParseTcpLine parses --tcp's value, and NoDisplay tells whether the
 * environment names any display platform.
 */
#include "app/CommandLine.h"

#include <QCommandLineParser>
#include <QFileInfo>

#include <arpa/inet.h>
#include <netinet/in.h>

#include "api/ApiEndpoint.h"
#include "model/Settings.h"

using namespace model;
using namespace api;

namespace app {

namespace {

const QString Description = QStringLiteral(
    "Sondrix: the host-communication interface of a tank level-gauge system, simulated.\n"
    "A host talks HostLink to it on COM N (ports/comN in the settings folder when that folder\n"
    "has ports/, otherwise /dev/ttyS(N-1)), or on a TCP port (--tcp) that stands in for it.\n\n"
    "Exit status: 0 settings saved, 64 usage (a bad --scenario file among them), 69 another\n"
    "Sondrix holds the folder, 70 an unexpected failure ended a headless run, 74 the settings\n"
    "could not be saved.");

}  // namespace

ProgramOptions ParseProgramOptions(const QStringList& args) {
    QCommandLineParser parser;
    parser.setApplicationDescription(Description);
    // With this mode, single-dash words are long options, so "-headless" means "--headless".
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    const QCommandLineOption help({QStringLiteral("h"), QStringLiteral("help")},
                                  QStringLiteral("Show this help and exit."));
    const QCommandLineOption version(QStringLiteral("version"),
                                     QStringLiteral("Show the version and exit."));
    const QCommandLineOption headless(
        QStringLiteral("headless"),
        QStringLiteral("Run without windows; status lines go to stderr. "
                       "SIGTERM, SIGINT and SIGHUP save and exit."));
    const QCommandLineOption dir(
        QStringLiteral("dir"),
        QStringLiteral("The folder that holds Sondrix.ini and ports/ (default: the program's)."),
        QStringLiteral("DIR"));
    const QCommandLineOption port(
        QStringLiteral("port"),
        QStringLiteral("Open COM N (1 to 255), as choosing it from the port menu does."),
        QStringLiteral("N"));
    const QCommandLineOption tcp(
        QStringLiteral("tcp"),
        QStringLiteral("Listen on TCP instead of a COM port, one host at a time; ADDR is "
                       "127.0.0.1 unless given (an IPv6 one in brackets). Kept in Sondrix.ini."),
        QStringLiteral("[ADDR:]PORT"));
    const QCommandLineOption api(
        QStringLiteral("api"),
        QStringLiteral("Serve the control API (HTTP/JSON under /api/v1) on [ADDR:]PORT; the "
                       "address is 127.0.0.1 unless given."),
        QStringLiteral("[ADDR:]PORT"));
    const QCommandLineOption apiToken(
        QStringLiteral("api-token-file"),
        QStringLiteral("The control API asks for the token in the first line of FILE "
                       "(Authorization: Bearer); an address other than loopback needs one."),
        QStringLiteral("FILE"));
    const QCommandLineOption scenario(
        QStringLiteral("scenario"),
        QStringLiteral("Load the scenario FILE (JSON: timed steps that set tank values and start "
                       "or stop processes) and start it once Sondrix has started. A file that is "
                       "not a scenario ends the run with status 64."),
        QStringLiteral("FILE"));
    const QCommandLineOption printSetting(
        QStringLiteral("print-setting"),
        QStringLiteral("Print the value that the program runs with for KEY of Sondrix.ini's "
                       "COM CONFIG or APP CONFIG (ComPort, ConvertTime, ...) and exit. A --dir "
                       "that does not exist holds no Sondrix.ini: the default is printed."),
        QStringLiteral("KEY"));
    parser.addOptions(
        {help, version, headless, dir, port, tcp, api, apiToken, scenario, printSetting});

    ProgramOptions options;
    // Without an application object the parser cannot know the program's name.
    const QString usage =
        parser.helpText().replace(QStringLiteral("<executable_name>"), QStringLiteral("sondrix"));
    // Returns a copy of options with its action set to Error and the usage appended.
    auto failure = [&](const QString& what) {
        options.action = ProgramOptions::Action::Error;
        options.text = QStringLiteral("sondrix: ") + what + QStringLiteral("\n\n") + usage;
        return options;
    };
    if (!parser.parse(args)) return failure(parser.errorText());
    // Sondrix takes no positional arguments, so the first one is reported.
    if (!parser.positionalArguments().isEmpty())
        return failure(QStringLiteral("Unexpected argument: ") +
                       parser.positionalArguments().first());
    if (parser.isSet(help)) {
        options.action = ProgramOptions::Action::Help;
        options.text = usage;
        return options;
    }
    if (parser.isSet(version)) {
        options.action = ProgramOptions::Action::Version;
        options.text = QStringLiteral("Sondrix " SONDRIX_VERSION "\n");
        return options;
    }
    options.headless = parser.isSet(headless);
    if (parser.isSet(dir)) {
        const QFileInfo folder(parser.value(dir));
        // With --print-setting a missing folder is allowed; its help text promises the default
        // then.
        if (!folder.isDir() && !parser.isSet(printSetting))
            return failure(QStringLiteral("No such folder: ") + parser.value(dir));
        options.dir = folder.absoluteFilePath();
    }
    // Returns before --port, --tcp, --api and --scenario are checked, so errors in those are not
    // reported.
    if (parser.isSet(printSetting)) {
        options.action = ProgramOptions::Action::PrintSetting;
        options.setting = parser.value(printSetting);
        return options;
    }
    if (parser.isSet(port)) {
        bool ok = false;
        const unsigned number = parser.value(port).toUInt(&ok);
        // toUInt fails on text such as "abc", and "0" is below the range.
        if (!ok || number < 1 || number > MaxComPort)
            return failure(QStringLiteral("--port takes a number from 1 to 255, not ") +
                           parser.value(port));
        options.port = number;
    }
    if (parser.isSet(tcp)) {
        // --port is parsed first, so giving both is caught here.
        if (options.port) return failure(QStringLiteral("--port and --tcp exclude each other"));
        options.tcp = ParseTcpLine(parser.value(tcp));
        if (!options.tcp)
            return failure(QStringLiteral("--tcp takes [ADDR:]PORT, PORT from 1 to 65535, not ") +
                           parser.value(tcp));
    }
    // The token file is recorded even without --api.
    if (parser.isSet(apiToken)) options.apiTokenFile = parser.value(apiToken);
    if (parser.isSet(api)) {
        std::optional<ApiEndpoint> endpoint = ParseApiListen(parser.value(api));
        if (!endpoint)
            return failure(QStringLiteral("--api takes [ADDR:]PORT (an IP address, a port from "
                                          "1 to 65535), not ") +
                           parser.value(api));
        // The token itself is read at the start; here only that there is to be one.
        if (!parser.isSet(apiToken) && !endpoint->address.isLoopback())
            return failure(ApiEndpointRefusal(*endpoint));
        options.api = parser.value(api);
    }
    if (parser.isSet(scenario)) {
        if (parser.value(scenario).isEmpty())
            return failure(QStringLiteral("--scenario takes a file"));
        // Made absolute against the current directory at parse time.
        options.scenario = QFileInfo(parser.value(scenario)).absoluteFilePath();
    }
    return options;
}

std::optional<TcpLine> ParseTcpLine(const QString& text) {
    TcpLine line;
    QString portText = text;
    int family = AF_INET;
    if (text.startsWith(QLatin1Char('['))) {
        const qsizetype end = text.indexOf(QStringLiteral("]:"));
        if (end < 0) return std::nullopt;
        line.address = text.mid(1, end - 1).toStdString();
        portText = text.mid(end + 2);
        family = AF_INET6;
    } else if (const qsizetype colon = text.lastIndexOf(QLatin1Char(':')); colon >= 0) {
        line.address = text.left(colon).toStdString();
        portText = text.mid(colon + 1);
    }
    // portText differs from text only when an address part was split off. A bare port leaves the
    // address as TcpLine sets it by default. ":5000" gives an empty address, which inet_pton
    // refuses.
    if (portText != text) {
        // Only an address as digits: a name would have to be looked up, and could be several.
        in6_addr parsed{};
        if (::inet_pton(family, line.address.c_str(), &parsed) != 1) return std::nullopt;
    }
    bool ok = false;
    const unsigned number = portText.toUInt(&ok);
    if (!ok || number < 1 || number > 65535 || !portText.at(0).isDigit()) return std::nullopt;
    line.port = static_cast<std::uint16_t>(number);
    return line;
}

bool NoDisplay() {
    auto unset = [](const char* name) { return qEnvironmentVariableIsEmpty(name); };
    // True only when all three variables are unset or empty, so a chosen Qt platform counts as a
    // display.
    return unset("QT_QPA_PLATFORM") && unset("DISPLAY") && unset("WAYLAND_DISPLAY");
}

}  // namespace app

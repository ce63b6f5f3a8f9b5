#include "config/Config.h"

#include <algorithm>
#include <optional>
#include <string_view>
#include <utility>

#include "config/FileIo.h"
#include "config/IniEncoding.h"
#include "config/IniFile.h"
#include "config/ProcessKeys.h"
#include "model/DecimalText.h"
#include "model/Limits.h"
#include "model/SensorIdText.h"
#include "model/TankRules.h"
#include "model/TextLines.h"

using namespace model;

namespace config {

namespace {

constexpr std::string_view ComSection = "COM CONFIG";
constexpr std::string_view AppSection = "APP CONFIG";
constexpr std::string_view ApiSection = "CONTROL API";

std::string TankSection(int index) {
    return "TANK" + std::to_string(index + 1);
}

// Calls visit(key, member) for every stored member of a tank, in the order the file holds them.
template <class Tank, class Visit>
void VisitTankKeys(Tank& t, Visit&& visit) {
    visit("Table", t.Table);
    visit("Version", t.Version);
    visit("Copyright", t.Copyright);
    visit("Hoil", t.Hoil);
    visit("Hh2o", t.Hh2o);
    visit("T", t.T);
    for (int j = 0; j < ThermometerCount; ++j) {
        const std::string n = std::to_string(j);
        visit("Tn" + n, t.Tn[j]);
        visit("HT" + n, t.HT[j]);
        visit("IDT" + n, t.IDT[j]);
    }
    visit("P", t.P);
    for (int k = 0; k < DensitometerCount; ++k)
        visit("Pn" + std::to_string(k), t.Pn[k]);
    visit("Hlay1", t.Hlay1);
    for (int k = 0; k < DensitometerCount; ++k) {
        const std::string n = std::to_string(k);
        visit("TPn" + n, t.TPn[k]);
        visit("HP" + n, t.HP[k]);
        visit("IDP" + n, t.IDP[k]);
    }
    visit("Hadd", t.Hadd);
    visit("Hsens", t.Hsens);
    for (int k = 0; k < DensitometerCount; ++k)
        visit("Padd" + std::to_string(k), t.Padd[k]);
}

// A text read from the file into a member; a text that is not valid leaves the member as it is
// (its default).
void FromText(std::string text, std::string& member) {
    member = std::move(text);
}
void FromText(const std::string& text, std::int32_t& member) {
    if (const auto v = ParseInteger(text)) member = *v;
}
// An unsigned member keeps a negative number as its two's-complement pattern.
void FromText(const std::string& text, std::uint32_t& member) {
    if (const auto v = ParseInteger(text)) member = static_cast<std::uint32_t>(*v);
}
void FromText(const std::string& text, SensorId& member) {
    member = ParseSensorId(text);
}

std::string ToText(const std::string& member) {
    return member;
}
std::string ToText(std::int32_t member) {
    return std::to_string(member);
}
// Written back as the signed number it was read from: 4294967291 goes out as -5.
std::string ToText(std::uint32_t member) {
    return std::to_string(static_cast<std::int32_t>(member));
}
std::string ToText(const SensorId& member) {
    return FormatSensorId(member);
}

std::int32_t ReadInt(const IniFile& ini, std::string_view section, std::string_view key,
                     std::int32_t fallback) {
    std::int32_t value = fallback;
    if (const auto text = ini.Get(section, key)) FromText(*text, value);
    return value;
}

std::uint8_t Low8(std::int32_t v) {
    return static_cast<std::uint8_t>(v & 0xFF);
}

// A text key without the blanks around it; missing or blank gives the fallback.
std::string TrimmedOr(const std::optional<std::string>& text, const std::string& fallback) {
    if (!text) return fallback;
    const auto first = text->find_first_not_of(" \t");
    if (first == std::string::npos) return fallback;
    const auto last = text->find_last_not_of(" \t");
    return text->substr(first, last - first + 1);
}

// The texts that go to the gauge, held in windows-1251 (the others, file names, are the file
// system's bytes).
bool IsGaugeText(std::string_view key) {
    return key == "Version" || key == "Copyright";
}

}  // namespace

IniRead ReadIni(const std::string& path) {
    FileReadResult file = ReadWholeFile(path, MaxIniBytes);
    if (file.status == FileReadResult::Status::Missing) return {IniText{}, {}};
    if (file.status == FileReadResult::Status::Failed) return {std::nullopt, file.failure};
    IniRead read{DecodeIni(file.bytes), {}};
    file.bytes.clear();
    if (!read.text) {
        read.failure = {FileError::UnknownEncoding};
    } else if (CountLines(read.text->text) > MaxIniLines) {
        read = {std::nullopt, {FileError::TooManyLines}};
    }
    return read;
}

void LoadConfig(const std::string& path, SystemState& state) {
    IniRead file = ReadIni(path);
    const bool unicode = file.text && file.text->encoding != IniEncoding::Bytes;
    const IniFile ini(file.text ? file.text->text : std::string());
    file.text.reset();

    SComSettings& c = state.ComSettings;
    const std::int32_t port = ReadInt(ini, ComSection, "ComPort", DefaultComPort);
    unsigned portNumber = port > 0 ? Low8(port) : 0;
    if (portNumber == 0) portNumber = DefaultComPort;
    c.ComPort = static_cast<std::uint8_t>(std::min(portNumber, MaxComPort));
    c.ComBaudRate = ReadInt(ini, ComSection, "ComBaudRate", DefaultComBaudRate);
    c.ComBits = Low8(ReadInt(ini, ComSection, "ComBits", DefaultComBits));
    c.ComParity = Low8(ReadInt(ini, ComSection, "ComParity", DefaultComParity));
    c.ComStopbits = Low8(ReadInt(ini, ComSection, "ComStopbits", DefaultComStopbits));
    // A port out of range is no TCP line: the serial line is used, as without the key.
    const std::int32_t tcpPort = ReadInt(ini, ComSection, "TcpPort", 0);
    c.Tcp.port = tcpPort > 0 && tcpPort <= 65535 ? static_cast<std::uint16_t>(tcpPort) : 0;
    c.Tcp.address = TrimmedOr(ini.Get(ComSection, "TcpAddress"), TcpLine{}.address);

    SMeasurementSettings& m = state.MeasurementSettings;
    m.ConvertTime = LimitedConvertTime(ReadInt(ini, AppSection, "ConvertTime", DefaultConvertTime));
    m.AutoCycle =
        LimitedAutoCycle(ReadInt(ini, AppSection, "AutoCycle", DefaultAutoCycle), m.ConvertTime);
    state.ApiSettings.Listen = ini.Get(ApiSection, "Listen").value_or(std::string());
    state.ApiSettings.TokenFile = ini.Get(ApiSection, "TokenFile").value_or(std::string());

    for (int i = 0; i < TankCount; ++i) {
        // A tank starts from the defaults; the members without a key are not used in Tanks.
        STankParams tank = DefaultTank();
        const std::string section = TankSection(i);
        VisitTankKeys(tank, [&](std::string_view key, auto& member) {
            auto text = ini.Get(section, key);
            if (!text) return;
            if (unicode && IsGaugeText(key)) *text = Utf8ToGaugeText(*text);
            FromText(std::move(*text), member);
        });
        RecountSensors(tank);
        state.Tanks[i] = std::move(tank);
    }
    ReadProcesses(ini, state.Processes);
}

FileStatus SaveConfig(const std::string& path, const SystemState& state) {
    // The lines the program does not own come from the file as it is now, and the file keeps
    // its encoding.
    const IniRead file = ReadIni(path);
    if (!file.text) return file.failure;
    const IniEncoding encoding = file.text->encoding;
    const bool unicode = encoding != IniEncoding::Bytes;
    IniFile ini(file.text->text);

    const SComSettings& c = state.ComSettings;
    ini.Set(ComSection, "ComPort", ToText(std::int32_t{c.ComPort}));
    ini.Set(ComSection, "ComBaudRate", ToText(c.ComBaudRate));
    ini.Set(ComSection, "ComBits", ToText(std::int32_t{c.ComBits}));
    ini.Set(ComSection, "ComParity", ToText(std::int32_t{c.ComParity}));
    ini.Set(ComSection, "ComStopbits", ToText(std::int32_t{c.ComStopbits}));
    // The TCP keys are written once a TCP line has been used, so that a file that never had one
    // stays as it was; a return to the serial line then writes TcpPort=0 and keeps the address.
    if (c.Tcp.port != 0 || ini.Get(ComSection, "TcpPort")) {
        ini.Set(ComSection, "TcpPort", ToText(std::int32_t{c.Tcp.port}));
        ini.Set(ComSection, "TcpAddress", c.Tcp.address);
    }
    ini.Set(AppSection, "ConvertTime", ToText(state.MeasurementSettings.ConvertTime));
    ini.Set(AppSection, "AutoCycle", ToText(state.MeasurementSettings.AutoCycle));
    // A file that never had the API on does not get its section.
    const auto setApiKey = [&ini](std::string_view key, const std::string& value) {
        if (!value.empty() || ini.Get(ApiSection, key)) ini.Set(ApiSection, key, value);
    };
    setApiKey("Listen", state.ApiSettings.Listen);
    setApiKey("TokenFile", state.ApiSettings.TokenFile);

    for (int i = 0; i < TankCount; ++i) {
        const std::string section = TankSection(i);
        VisitTankKeys(state.Tanks[i], [&](std::string_view key, const auto& member) {
            const std::string text = ToText(member);
            ini.Set(section, key, unicode && IsGaugeText(key) ? GaugeTextToUtf8(text) : text);
        });
    }
    WriteProcesses(ini, state.Processes);

    return ReplaceFileAtomically(path, EncodeIni(ini.Text(), encoding));
}

}  // namespace config

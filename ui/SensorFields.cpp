#include "ui/SensorFields.h"

#include <optional>

#include "config/IniValues.h"
#include "station/Cp1251.h"
#include "ui/LocaleNumbers.h"

namespace {

QString IdText(const SensorId& id) {
    return QString::fromLatin1(FormatSensorId(id));
}

bool IsHeightGroup(int group) {
    return group == ThermometerHeightGroup || group == DensitometerHeightGroup;
}

}  // namespace

QString SensorFieldText(const STankParams& tank, int tag) {
    if (!IsSensorField(tag)) return {};
    const int i = tag % 10;
    switch (tag / 10) {
        case ThermometerHeightGroup:
            return FormatInteger(tank.HT[i]);
        case ThermometerIdGroup:
            return IdText(tank.IDT[i]);
        case ThermometerTempGroup:
            return FormatTenths(tank.Tn[i]);
        case DensitometerHeightGroup:
            return FormatInteger(tank.HP[i]);
        case DensitometerIdGroup:
            return IdText(tank.IDP[i]);
        case DensityCorrectionGroup:
            return FormatTenths(tank.Padd[i]);
        case DensitometerTempGroup:
            return FormatTenths(tank.TPn[i]);
        case DensityGroup:
            return FormatTenths(tank.Pn[i]);
    }
    switch (tag) {
        case VersionTag:
            return Cp1251ToScreen(tank.Version);
        case CopyrightTag:
            return Cp1251ToScreen(tank.Copyright);
        case SensorHeightTag:
            return FormatTenths(tank.Hsens);
        case StandHeightTag:
            return FormatTenths(tank.Hadd);
    }
    return {};
}

bool StoreSensorField(STankParams& tank, int tag, const QString& text) {
    if (!IsSensorField(tag)) return false;
    const int i = tag % 10;
    switch (tag / 10) {
        case ThermometerIdGroup:
            tank.IDT[i] = ParseTypedSensorId(text);
            return true;
        case DensitometerIdGroup:
            tank.IDP[i] = ParseTypedSensorId(text);
            return true;
    }
    switch (tag) {
        case VersionTag:
            tank.Version = ScreenToCp1251(text);
            return true;
        case CopyrightTag:
            tank.Copyright = ScreenToCp1251(text);
            return true;
    }
    // The heights take whole numbers only, as the window's integer edits read them.
    if (IsHeightGroup(tag / 10)) {
        const std::optional<std::int32_t> whole = ParseInteger(text);
        return whole && StoreSensorNumber(tank, tag, *whole);
    }
    const std::optional<double> typed = ParseNumber(text);
    return typed && StoreSensorNumber(tank, tag, *typed);
}

SensorId ParseTypedSensorId(const QString& text) {
    return ParseSensorIdBytes(ScreenToCp1251(text));
}

/*
 * Maps a sensor window Tag to the text its edit shows, and a typed text back into the tank. The
 * model decides the field and its kind; texts and identifiers go through CP1251, numbers through
 * the locale's format.
 */
#include "ui/SensorFields.h"

#include <optional>

#include "model/SensorIdText.h"
#include "station/Cp1251.h"
#include "ui/LocaleNumbers.h"

using namespace model;
using namespace station;

namespace ui {

namespace {

QString IdText(const SensorId& id) {
    return QString::fromLatin1(FormatSensorId(id));
}

bool IsHeightGroup(int group) {
    return group == ThermometerHeightGroup || group == DensitometerHeightGroup;
}

}  // namespace

// The kind the model reports picks the format: whole numbers, tenths, an identifier as Latin-1, or
// a CP1251 text. None gives an empty string.
QString SensorFieldText(const STankParams& tank, int tag) {
    const SensorFieldValue value = ReadSensorField(tank, tag);
    switch (value.kind) {
        case SensorFieldValue::Kind::Whole:
            return FormatInteger(value.number);
        case SensorFieldValue::Kind::Tenths:
            return FormatTenths(value.number);
        case SensorFieldValue::Kind::Id:
            return IdText(*value.id);
        case SensorFieldValue::Kind::Text:
            return Cp1251ToScreen(*value.text);
        case SensorFieldValue::Kind::None:
            break;
    }
    return {};
}

bool StoreSensorField(STankParams& tank, int tag, const QString& text) {
    if (!IsSensorField(tag)) return false;
    // The ones digit of the Tag is the sensor's index within its group and the tens are the group,
    // so Tag 23 is index 3 of group 2.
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
        const std::optional<std::int32_t> whole = ParseLocaleInteger(text);
        return whole && StoreSensorNumber(tank, tag, *whole);
    }
    // Every other field reads a locale number; StoreSensorNumber may still refuse it, and then
    // false is returned.
    const std::optional<double> typed = ParseLocaleNumber(text);
    return typed && StoreSensorNumber(tank, tag, *typed);
}

SensorId ParseTypedSensorId(const QString& text) {
    return ParseSensorIdBytes(ScreenToCp1251(text));
}

}  // namespace ui

/*
 * Converts a tank's STankParams to the control API's JSON and applies PATCH bodies to it. The
 * tables here map JSON names to Reading values, sensor groups and tags. TankToJson and PatchTank
 * walk the same tables, so names read and written match. A sensor field's tag is its group times
 * ten plus the sensor's index. ReadSensorField reads it, and StoreField writes it through the
 * model's own conversions. PatchTank works on a copy and replaces the caller's tank only when the
 * whole body has passed.
 */
#include "api/TankJson.h"

#include <QFile>
#include <QJsonArray>

#include "model/SensorIdText.h"
#include "model/SensorRules.h"
#include "model/TankReadings.h"
#include "model/TankRules.h"
#include "station/Cp1251.h"

using namespace model;
using namespace station;

namespace api {

namespace {

struct ReadingName {
    const char* name;
    Reading reading;
};

// The JSON names of the five readings. ReadingsOf uses them for output and PatchTank for input.
constexpr ReadingName Readings[] = {{"level", Reading::ProductLevel},
                                    {"water", Reading::WaterLevel},
                                    {"temperature", Reading::Temperature},
                                    {"density", Reading::Density},
                                    {"layer", Reading::Layer}};

// The sensor fields of one thermometer or densitometer, by the group their Tag has.
struct SensorName {
    const char* name;
    // A sensor's tag is group * 10 + index. Thermometer 3's height, for example, is
    // ThermometerHeightGroup * 10 + 3.
    int group;
};

// Each entry becomes a key of every object in the "thermometers" list. StoreField recovers the
// index with tag % 10, so the scheme holds only for indices below ten.
constexpr SensorName ThermometerFields[] = {{"height", ThermometerHeightGroup},
                                            {"id", ThermometerIdGroup},
                                            {"temperature", ThermometerTempGroup}};
constexpr SensorName DensitometerFields[] = {{"height", DensitometerHeightGroup},
                                             {"id", DensitometerIdGroup},
                                             {"densityCorrection", DensityCorrectionGroup},
                                             {"temperature", DensitometerTempGroup},
                                             {"density", DensityGroup}};

struct TankField {
    const char* name;
    int tag;
};

// Whole tags, not groups: these fields belong to the tank, not to one sensor.
constexpr TankField TankFields[] = {{"version", VersionTag},
                                    {"copyright", CopyrightTag},
                                    {"sensorHeight", SensorHeightTag},
                                    {"standHeight", StandHeightTag}};

// The model keeps readings in tenths. 1234 becomes 123.4.
double Tenths(std::int64_t tenths) {
    return static_cast<double>(tenths) / 10.0;
}

QString Name(const char* name) {
    return QString::fromLatin1(name);
}

// The field's kind decides its JSON type. Whole gives a number, Tenths a number divided by ten, Id
// a hex string, Text a CP1251 string turned into screen text. None gives a default QJsonValue,
// which is null.
QJsonValue SensorValue(const STankParams& tank, int tag) {
    const SensorFieldValue value = ReadSensorField(tank, tag);
    switch (value.kind) {
        case SensorFieldValue::Kind::Whole:
            return static_cast<double>(value.number);
        case SensorFieldValue::Kind::Tenths:
            return Tenths(value.number);
        case SensorFieldValue::Kind::Id:
            return QString::fromLatin1(FormatSensorId(*value.id));
        case SensorFieldValue::Kind::Text:
            return Cp1251ToScreen(*value.text);
        case SensorFieldValue::Kind::None:
            break;
    }
    return {};
}

// The list always has count entries, one for every sensor slot, however many are fitted. The
// fitted counts are written separately.
template <std::size_t N>
QJsonArray SensorList(const STankParams& tank, const SensorName (&fields)[N], int count) {
    QJsonArray list;
    for (int i = 0; i < count; ++i) {
        QJsonObject sensor;
        for (const SensorName& field : fields)
            sensor.insert(Name(field.name), SensorValue(tank, field.group * 10 + i));
        list.append(sensor);
    }
    return list;
}

QJsonObject ReadingsOf(const STankParams& tank) {
    QJsonObject object;
    for (const ReadingName& r : Readings)
        object.insert(Name(r.name), Tenths(ReadingValue(tank, r.reading)));
    return object;
}

ApiRefusal StoreField(STankParams& tank, int tag, const QString& name, const QJsonValue& value) {
    const int group = tag / 10;
    if (group == ThermometerIdGroup || group == DensitometerIdGroup) {
        // A sensor ID is given as the sixteen hex digits the windows show.
        const std::optional<SensorId> parsed =
            value.isString() ? ParseSensorIdHex(value.toString().toStdString()) : std::nullopt;
        if (!parsed)
            return ApiRefusal::Invalid(name, QStringLiteral("sixteen hex digits expected"));
        const SensorId id = *parsed;
        // The sensor's index within its group, the same index PatchSensors and SensorList use.
        const auto i = static_cast<std::size_t>(tag % 10);
        if (group == ThermometerIdGroup) {
            tank.IDT[i] = id;
        } else {
            tank.IDP[i] = id;
        }
        return {};
    }
    if (tag == VersionTag || tag == CopyrightTag) {
        if (!value.isString()) return ApiRefusal::Invalid(name, QStringLiteral("text expected"));
        (tag == VersionTag ? tank.Version : tank.Copyright) = ScreenToCp1251(value.toString());
        return {};
    }
    if (!value.isDouble()) return ApiRefusal::Invalid(name, QStringLiteral("number expected"));
    if (!StoreSensorNumber(tank, tag, value.toDouble()))
        return ApiRefusal::Invalid(name, QStringLiteral("out of range or not a whole number"));
    return {};
}

// A list may be shorter than count; sensors past its end are left alone. A longer list is refused
// as a whole. For example, [null, {"height": ...}] changes only sensor 1's height. Field names in
// errors carry the index, as "sensors.thermometers[1].height".
template <std::size_t N>
ApiRefusal PatchSensors(STankParams& tank, const QJsonValue& value, const char* listName,
                        const SensorName (&fields)[N], int count) {
    const QString name = QStringLiteral("sensors.") + Name(listName);
    // The || stops before toArray() when the value is not an array.
    if (!value.isArray() || value.toArray().size() > count)
        return ApiRefusal::Invalid(name, QStringLiteral("an array of at most %1").arg(count));
    const QJsonArray list = value.toArray();
    for (int i = 0; i < list.size(); ++i) {
        if (list[i].isNull()) continue;  // a sensor left as it is
        const QString at = name + QStringLiteral("[%1]").arg(i);
        if (!list[i].isObject()) return ApiRefusal::Invalid(at, QStringLiteral("object expected"));
        const QJsonObject sensor = list[i].toObject();
        for (auto it = sensor.begin(); it != sensor.end(); ++it) {
            const SensorName* field = nullptr;
            for (const SensorName& f : fields)
                if (it.key() == Name(f.name)) field = &f;
            if (!field) return ApiRefusal::UnknownField(at + QLatin1Char('.') + it.key());
            const ApiRefusal refusal =
                StoreField(tank, field->group * 10 + i, at + QLatin1Char('.') + it.key(), *it);
            if (refusal.Refused()) return refusal;
        }
    }
    return {};
}

// Each key of "sensors" is either a tank field, "table", or one of the two sensor lists. Anything
// else is refused as unknown.
ApiRefusal PatchSensorObject(STankParams& tank, const QJsonValue& value) {
    if (!value.isObject()) return ApiRefusal::Invalid(QStringLiteral("sensors"), "object expected");
    const QJsonObject sensors = value.toObject();
    for (auto it = sensors.begin(); it != sensors.end(); ++it) {
        const QString& key = it.key();
        ApiRefusal refusal;
        const TankField* field = nullptr;
        for (const TankField& f : TankFields)
            if (key == Name(f.name)) field = &f;
        if (field) {
            refusal = StoreField(tank, field->tag, QStringLiteral("sensors.") + key, *it);
        } else if (key == QLatin1String("table")) {
            if (!it->isString())
                return ApiRefusal::Invalid(QStringLiteral("sensors.table"), "text expected");
            // The table's file name goes through QFile's local 8-bit encoding. TankToJson decodes
            // it with decodeName, so it reads back as given.
            tank.Table = QFile::encodeName(it->toString()).toStdString();
        } else if (key == QLatin1String("thermometers")) {
            refusal = PatchSensors(tank, *it, "thermometers", ThermometerFields, ThermometerCount);
        } else if (key == QLatin1String("densitometers")) {
            refusal =
                PatchSensors(tank, *it, "densitometers", DensitometerFields, DensitometerCount);
        } else {
            return ApiRefusal::UnknownField(QStringLiteral("sensors.") + key);
        }
        if (refusal.Refused()) return refusal;
    }
    // These run once, after every key has been stored, so they see the body's final values
    // whatever the key order.
    LimitSensorFields(tank);
    RecountSensors(tank);
    return {};
}

}  // namespace

// The top level shows the tank's own readings and sensor parameters. "measured" is built from the
// separate measured snapshot.
QJsonObject TankToJson(int number, const STankParams& tank, const STankParams& measured) {
    QJsonObject object = ReadingsOf(tank);
    object.insert(QStringLiteral("tank"), number);

    QJsonObject sensors;
    for (const TankField& field : TankFields)
        sensors.insert(Name(field.name), SensorValue(tank, field.tag));
    sensors.insert(QStringLiteral("table"),
                   QFile::decodeName(QByteArray::fromStdString(tank.Table)));
    sensors.insert(QStringLiteral("thermometers"),
                   SensorList(tank, ThermometerFields, ThermometerCount));
    sensors.insert(QStringLiteral("densitometers"),
                   SensorList(tank, DensitometerFields, DensitometerCount));
    // How many sensors are fitted. The lists above always hold every slot.
    sensors.insert(QStringLiteral("thermometersFitted"), tank.NumDT);
    sensors.insert(QStringLiteral("densitometersFitted"), tank.NumDP);
    object.insert(QStringLiteral("sensors"), sensors);

    QJsonObject snapshot = ReadingsOf(measured);
    // Reduced density is kept in tenths like the readings. Volume and mass are written as stored.
    snapshot.insert(QStringLiteral("reducedDensity"), static_cast<double>(measured.Preduced) / 10);
    snapshot.insert(QStringLiteral("volume"), static_cast<double>(measured.Voil));
    snapshot.insert(QStringLiteral("mass"), static_cast<double>(measured.Moil));
    object.insert(QStringLiteral("measured"), snapshot);
    return object;
}

// Only reading names and "sensors" are accepted. The "tank" and "measured" keys that TankToJson
// writes are refused as unknown, so a GET body cannot be sent back unchanged.
ApiRefusal PatchTank(STankParams& tank, const QJsonObject& body, bool& sensorsChanged) {
    STankParams patched = tank;
    sensorsChanged = false;
    // The sensor parameters first: the readings are limited by the sensor height they get.
    if (body.contains(QStringLiteral("sensors"))) {
        const ApiRefusal refusal =
            PatchSensorObject(patched, body.value(QStringLiteral("sensors")));
        if (refusal.Refused()) return refusal;
        sensorsChanged = true;
    }
    for (auto it = body.begin(); it != body.end(); ++it) {
        // Already applied in the step above.
        if (it.key() == QLatin1String("sensors")) continue;
        const ReadingName* reading = nullptr;
        for (const ReadingName& r : Readings)
            if (it.key() == Name(r.name)) reading = &r;
        if (!reading) return ApiRefusal::UnknownField(it.key());
        if (!it->isDouble()) return ApiRefusal::Invalid(it.key(), "number expected");
        if (!StoreTypedReading(patched, reading->reading, it->toDouble()))
            return ApiRefusal::Invalid(it.key(), "out of range");
    }
    // The caller's tank changes only here, after every field has passed.
    tank = std::move(patched);
    return {};
}

}  // namespace api

/*
 * Converts the monitor's fault settings to and from the control API's JSON. FaultsToJson writes
 * every field, with the two rates as nested objects from RateToJson. FaultsFromJson builds a fresh
 * FaultSettings, checks each field of the body for type and range, and sends the two rates through
 * RateFromJson, which names nested fields as "noReply.every". The caller's settings are written
 * only after the whole body has passed, so a refused body changes nothing.
 */
#include "api/FaultJson.h"

using namespace faults;

namespace api {

namespace {

// Both limits are inclusive. They appear in the refusal texts, such as "0 to 60000".
constexpr int MaxDelayMs = 60000;
constexpr int MaxEvery = 1000;

QJsonObject RateToJson(const FaultRate& rate) {
    return {{QStringLiteral("next"), rate.next}, {QStringLiteral("every"), rate.every}};
}

// Writes into rate field by field, so a refusal can leave it half changed. The caller passes a
// member of its local copy, so that never reaches the live settings. A field the body leaves out
// keeps the value rate already had.
ApiRefusal RateFromJson(const QString& name, const QJsonValue& value, FaultRate& rate) {
    if (!value.isObject()) return ApiRefusal::Invalid(name, QStringLiteral("object expected"));
    const QJsonObject object = value.toObject();
    for (auto it = object.begin(); it != object.end(); ++it) {
        const QString field = name + QLatin1Char('.') + it.key();
        if (it.key() == QLatin1String("next")) {
            if (!it->isBool()) return ApiRefusal::Invalid(field, QStringLiteral("true or false"));
            rate.next = it->toBool();
        } else if (it.key() == QLatin1String("every")) {
            const double every = it->toDouble(-1);
            if (!it->isDouble() || every != static_cast<int>(every) || every < 0 ||
                every > MaxEvery)
                return ApiRefusal::Invalid(field, QStringLiteral("0 to %1").arg(MaxEvery));
            rate.every = static_cast<int>(every);
        } else {
            return ApiRefusal::UnknownField(field);
        }
    }
    return {};
}

}  // namespace

QJsonObject FaultsToJson(const FaultSettings& s) {
    return {{QStringLiteral("delayMs"), s.delayMs},
            {QStringLiteral("randomDelay"), s.randomDelay},
            {QStringLiteral("noReply"), RateToJson(s.noReply)},
            {QStringLiteral("badFcs"), RateToJson(s.badFcs)},
            {QStringLiteral("forcedBusy"), s.forcedBusy},
            {QStringLiteral("silenced"), QString::fromStdString(FormatUnitSet(s.silenced))}};
}

ApiRefusal FaultsFromJson(const QJsonObject& body, FaultSettings& settings) {
    // Starting from a default FaultSettings rather than from settings makes a field the body
    // leaves out take its default, not its current value.
    FaultSettings s;
    for (auto it = body.begin(); it != body.end(); ++it) {
        const QString& key = it.key();
        // Only the rate branches fill this. The other branches return their refusal directly, and
        // the check after the chain catches the rest.
        ApiRefusal refusal;
        if (key == QLatin1String("delayMs")) {
            const double delay = it->toDouble(-1);
            if (!it->isDouble() || delay != static_cast<int>(delay) || delay < 0 ||
                delay > MaxDelayMs)
                return ApiRefusal::Invalid(key, QStringLiteral("0 to %1").arg(MaxDelayMs));
            s.delayMs = static_cast<int>(delay);
        } else if (key == QLatin1String("randomDelay") || key == QLatin1String("forcedBusy")) {
            if (!it->isBool()) return ApiRefusal::Invalid(key, QStringLiteral("true or false"));
            (key == QLatin1String("randomDelay") ? s.randomDelay : s.forcedBusy) = it->toBool();
        } else if (key == QLatin1String("noReply")) {
            refusal = RateFromJson(key, *it, s.noReply);
        } else if (key == QLatin1String("badFcs")) {
            refusal = RateFromJson(key, *it, s.badFcs);
        } else if (key == QLatin1String("silenced")) {
            // A value that is not a string goes the same way as text ParseUnitSet rejects, and
            // both get the one refusal.
            const auto units = it->isString()
                                   ? ParseUnitSet(it->toString().toLatin1().toStdString())
                                   : std::nullopt;
            if (!units)
                return ApiRefusal::Invalid(key, QStringLiteral("hex units such as \"00-03 0A\""));
            s.silenced = *units;
        } else {
            return ApiRefusal::UnknownField(key);
        }
        if (refusal.Refused()) return refusal;
    }
    // Reached only when every field passed.
    settings = s;
    return {};
}

}  // namespace api

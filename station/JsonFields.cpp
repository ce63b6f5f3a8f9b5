/*
 * Checks one JSON object key by key against the types and ranges a caller gives. Each reader
 * method returns at once when an error is already held or its key is absent, then checks the
 * value's type and range, and writes its target only after both pass. Fail keeps only the first
 * fault, so OnlyKnown, called before the reads, reports a stray key before any value check can.
 * The free functions word the values and ranges that the messages quote, and Number and
 * OptionalNumber share one range wording.
 */
#include "station/JsonFields.h"

#include <QByteArray>

#include <cmath>

namespace station {

namespace {

std::string Range(double minimum, double maximum) {
    return JsonNumberText(minimum) + " to " + JsonNumberText(maximum);
}

}  // namespace

JsonFields::JsonFields(const QJsonObject& object, std::string prefix)
    : object_(object), prefix_(std::move(prefix)) {}

// Only the first fault is kept, and a later Fail from a nested reader is dropped, so the message
// names the earliest wrong field.
void JsonFields::Fail(std::string field, std::string message) {
    if (!error_) error_ = JsonFieldError{std::move(field), std::move(message)};
}

void JsonFields::Fail(const JsonFieldError& error) {
    if (!error_) error_ = error;
}

// Stops at the first key that is not in known, comparing each known name as Latin-1 text against
// the object's keys.
void JsonFields::OnlyKnown(std::initializer_list<const char*> known) {
    if (error_) return;
    for (auto it = object_.begin(); it != object_.end(); ++it) {
        bool found = false;
        for (const char* key : known)
            found = found || it.key() == QLatin1String(key);
        if (found) continue;
        // The keys that would have been taken, since the usual fault is a misspelt one.
        std::string list;
        for (const char* key : known)
            list += (list.empty() ? "" : ", ") + std::string(key);
        Fail(prefix_ + it.key().toStdString(), "unknown field; known here: " + list);
        // Marks the error as a stray key rather than a wrong value, so a caller can tell the two
        // apart.
        error_->unknown = true;
        return;
    }
}

// Example with -100000 to 100000: the text "7" gives "a number from -100000 to 100000 expected,
// not text", and 200000 gives "200000 is out of range: -100000 to 100000". On any failure out is
// left as it was.
void JsonFields::Number(const char* key, double minimum, double maximum, double& out) {
    if (error_ || !Has(key)) return;
    const QJsonValue value = Value(key);
    if (!value.isDouble()) {
        Fail(Name(key), RangeMessage(value, minimum, maximum));
        return;
    }
    const double number = value.toDouble();
    // A number too large for a double reads as infinite; it is as out of range as any other.
    if (!std::isfinite(number) || number < minimum || number > maximum) {
        Fail(Name(key), RangeMessage(value, minimum, maximum));
        return;
    }
    out = number;
}

void JsonFields::OptionalNumber(const char* key, double minimum, double maximum,
                                std::optional<double>& out) {
    // A key that is present with the value null resets the optional, while an absent key leaves it
    // as it was, so null and absence mean different things.
    if (error_ || !Has(key)) return;
    if (Value(key).isNull()) {
        out.reset();
        return;
    }
    double number = 0.0;
    Number(key, minimum, maximum, number);
    // error_ was clear on entry, so any error here comes from this key, and the hint about null is
    // added to that message.
    if (error_) {
        error_->message += " (or null for none)";
        return;
    }
    out = number;
}

void JsonFields::Whole(const char* key, std::int64_t minimum, std::int64_t maximum,
                       std::int64_t& out) {
    if (error_ || !Has(key)) return;
    const QJsonValue value = Value(key);
    const double number = value.toDouble();
    const auto low = static_cast<double>(minimum);
    const auto high = static_cast<double>(maximum);
    // Example with 0 to 4294967295: 3.5 fails the trunc test, -1 fails against low, and text fails
    // isDouble.
    if (!value.isDouble() || !std::isfinite(number) || number != std::trunc(number) ||
        number < low || number > high) {
        Fail(Name(key), "a whole number from " + Range(low, high) + " expected, not " +
                            (value.isDouble() ? JsonNumberText(number) : JsonTypeName(value)));
        return;
    }
    out = static_cast<std::int64_t>(number);
}

void JsonFields::Bool(const char* key, bool& out) {
    if (error_ || !Has(key)) return;
    const QJsonValue value = Value(key);
    if (!value.isBool()) {
        Fail(Name(key), "true or false expected, not " + JsonTypeName(value));
        return;
    }
    out = value.toBool();
}

void JsonFields::Text(const char* key, std::string& out) {
    if (error_ || !Has(key)) return;
    const QJsonValue value = Value(key);
    if (!value.isString()) {
        Fail(Name(key), "text expected, not " + JsonTypeName(value));
        return;
    }
    out = value.toString().toStdString();
}

bool JsonFields::Object(const char* key, QJsonObject& out) {
    if (error_ || !Has(key)) return false;
    const QJsonValue value = Value(key);
    if (!value.isObject()) {
        Fail(Name(key), "an object expected, not " + JsonTypeName(value));
        return false;
    }
    out = value.toObject();
    return true;
}

// A Bool is named by its value, so a message says which one was given; Undefined, which a missing
// key reads as, falls through to "nothing".
std::string JsonTypeName(const QJsonValue& value) {
    switch (value.type()) {
        case QJsonValue::Null:
            return "null";
        case QJsonValue::Bool:
            return value.toBool() ? "true" : "false";
        case QJsonValue::Double:
            return "a number";
        case QJsonValue::String:
            return "text";
        case QJsonValue::Array:
            return "an array";
        case QJsonValue::Object:
            return "an object";
        case QJsonValue::Undefined:
            break;
    }
    return "nothing";
}

// 15 significant digits in 'g' form, so 0.1 prints as 0.1 and not with binary noise; an infinity,
// from a number too large to hold, gets its own wording.
std::string JsonNumberText(double value) {
    if (!std::isfinite(value)) return "a number too large";
    return QByteArray::number(value, 'g', 15).toStdString();
}

// A value of the wrong type is told which range it should have had, and a number outside the range
// is quoted together with that range.
std::string RangeMessage(const QJsonValue& value, double minimum, double maximum) {
    const std::string range = Range(minimum, maximum);
    if (!value.isDouble())
        return "a number from " + range + " expected, not " + JsonTypeName(value);
    return JsonNumberText(value.toDouble()) + " is out of range: " + range;
}

}  // namespace station

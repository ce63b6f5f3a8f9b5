#pragma once

#include <QJsonObject>
#include <QJsonValue>

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>

namespace station {

// A field of a JSON document that is wrong: where it is ("process.product.flowM3h", "tanks[2]")
// and what is wrong with it.
struct JsonFieldError {
    std::string field;
    std::string message;
    bool unknown = false;  // a key that is not known here, rather than a wrong value
};

// Reads the fields of one JSON object from outside the program (a file, a request body) with the
// checks such input needs: no key that is not known, the right type, a finite number within its
// range. The first fault is kept and every later read does nothing, so that a caller reads field
// after field and looks at Error() once. A field that is absent leaves its target as it is.
class JsonFields {
public:
    // prefix goes before the names in errors: "process.product." for a part of a step.
    JsonFields(const QJsonObject& object, std::string prefix);

    // Every key is one of known.
    void OnlyKnown(std::initializer_list<const char*> known);
    void Number(const char* key, double minimum, double maximum, double& out);
    // null clears out.
    void OptionalNumber(const char* key, double minimum, double maximum,
                        std::optional<double>& out);
    void Whole(const char* key, std::int64_t minimum, std::int64_t maximum, std::int64_t& out);
    void Bool(const char* key, bool& out);
    void Text(const char* key, std::string& out);
    // An object, or an error; false when absent or wrong.
    bool Object(const char* key, QJsonObject& out);

    bool Has(const char* key) const { return object_.contains(QLatin1String(key)); }
    QJsonValue Value(const char* key) const { return object_.value(QLatin1String(key)); }
    // The full name of a key, for errors raised by the caller.
    std::string Name(const char* key) const { return prefix_ + key; }

    void Fail(std::string field, std::string message);
    void Fail(const JsonFieldError& error);
    bool Failed() const { return error_.has_value(); }
    const std::optional<JsonFieldError>& Error() const { return error_; }

private:
    QJsonObject object_;  // shared, not copied
    std::string prefix_;
    std::optional<JsonFieldError> error_;
};

// "a number", "text", "an array", ...: what a value is, for messages.
std::string JsonTypeName(const QJsonValue& value);
// A number as the messages show it: 0.1, 429496729.5, 1e+300.
std::string JsonNumberText(double value);
// "must be a number from 1 to 16, not text": the standard complaint about a range.
std::string RangeMessage(const QJsonValue& value, double minimum, double maximum);

}  // namespace station

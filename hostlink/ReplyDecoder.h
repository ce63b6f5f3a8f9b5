#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace hostlink {

// One named value of a decoded frame, in human units.
struct DecodedField {
    std::string name;
    std::string value;
    std::string unit;
};

// A reply frame taken apart. Shared by everything that shows traffic to a person.
struct DecodedReply {
    bool frame = false;  // it has a sound header and FCS
    bool fcsOk = false;
    std::uint8_t expectedFcs = 0;
    std::uint8_t receivedFcs = 0;
    std::uint8_t unit = 0;
    std::uint8_t command = 0;
    bool busy = false;      // the busy reply 0C 84 03
    bool complete = false;  // every data byte that the command's layout needs was there
    std::vector<DecodedField> fields;
};

DecodedReply DecodeReply(std::string_view text);

// The data of a parameter write (0x83 request) or of a parameter read (0x03 reply): the parameter
// number, then its value in human units as a read of that parameter shows it. complete is false
// when the data stop short of the value the parameter needs.
std::vector<DecodedField> DecodeParameterData(std::string_view data, bool& complete);

// "name=value unit, ..." on one line.
std::string FormatFields(const std::vector<DecodedField>& fields);

}  // namespace hostlink

#pragma once

#include <string>
#include <string_view>

// A complete HostLink frame from its body ("@", unit, command, length, data): the body, the XOR
// of its characters as two upper-case hex digits, "*" and CR. Worked out here rather than by
// the codec, so that what a test expects does not come from the code it tests.
std::string Frame(std::string_view body);

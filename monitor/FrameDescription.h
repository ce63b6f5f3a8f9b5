#pragma once

#include <string>
#include <string_view>

#include "monitor/TrafficLog.h"

namespace monitor {

// The texts of a monitor row, made from its raw facts when the row is shown.

// A reply in Russian with its fields in human units: "0x04 уровень НП: 1503.5 мм". A reply
// whose data stop short of the command's layout says so; a text that is no frame gives "".
std::string DescribeReply(std::string_view text);

// A request: "0x04 уровень НП", with its data digits where it has any
// ("0x07 термометр, данные: 03"); a parameter write with its parameter and value in human units
// ("0x83 запись параметра, 0x90 высота подставки: 150.0 мм"); a text that is no frame gives "".
std::string DescribeRequest(std::string_view text);

// DescribeRequest for received rows, DescribeReply for sent ones.
std::string DescribeRow(const TrafficRow& row);

// The unit of a frame as "0x00", or "".
std::string UnitText(std::string_view text);

// The bytes as upper-case hex pairs separated by blanks (EscapedText, model/ByteText.h, gives
// them on one line as text).
std::string SpacedHexText(std::string_view text);

// Received rows: the dispatcher's outcome, with both check sums for a bad FCS. Sent rows:
// "отправлен" or "не отправлен". Either way followed by the faults injected into the row.
std::string ResultText(const TrafficRow& row);

// The injected faults of a row ("задержка 300 мс, неверная FCS"), or "".
std::string FaultText(unsigned faults, int delayMs);

}  // namespace monitor

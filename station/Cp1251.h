#pragma once

#include <QString>

#include <string>
#include <string_view>

namespace station {

// The sensor texts (Version, Copyright) are kept as the gauge's single-byte windows-1251 text;
// the screen works in Unicode. A character that windows-1251 cannot hold becomes "?".
QString Cp1251ToScreen(std::string_view bytes);
std::string ScreenToCp1251(const QString& text);

}  // namespace station

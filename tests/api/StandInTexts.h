#pragma once

#include <QString>

#include <string>

#include "api/ApiTexts.h"

// The program words the link status and a failed save with the windows' texts; here, with
// texts of the test's own that still tell the codes apart.
inline api::ApiTexts StandInTexts() {
    return {[](const station::LinkStatusShown& shown) {
                return QStringLiteral("link %1/%2/%3")
                    .arg(int(shown.kind))
                    .arg(int(shown.line))
                    .arg(shown.number);
            },
            [](const std::string& path, const config::FileStatus& why) {
                return QStringLiteral("save %1: %2")
                    .arg(QString::fromStdString(path))
                    .arg(int(why.error));
            }};
}

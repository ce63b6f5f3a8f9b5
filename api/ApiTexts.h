#pragma once

#include <QString>

#include <functional>
#include <string>

#include "config/FileIo.h"
#include "station/LinkStatusShown.h"

namespace api {

// How the control API words what the operator reads: the link status field and a failed save.
// The program hands it the windows' own texts (ui/OperatorTexts.h), so that a script reads what
// the operator would; the API itself knows only the codes.
struct ApiTexts {
    std::function<QString(const station::LinkStatusShown&)> linkStatus;
    std::function<QString(const std::string& path, const config::FileStatus&)> saveFailure;
};

}  // namespace api

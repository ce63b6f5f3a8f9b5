#pragma once

#include <QString>

#include "api/ApiTexts.h"

namespace api {
class ApiServer;
}
namespace model {
struct SApiSettings;
}

namespace app {

// The windows' own texts (ui/OperatorTexts.h), for the API to word what the operator reads.
api::ApiTexts OperatorApiTexts();

// Starts the control API on listen ("[ADDR:]PORT") with the token from tokenFile, if any.
// An empty text on success, otherwise why it did not start.
QString StartApi(api::ApiServer& server, const QString& listen, const QString& tokenFile);

// The API as Sondrix.ini asks for it, when --api did not: nothing to do (an empty text and
// started false) when its Listen key is empty.
QString StartApiFromSettings(api::ApiServer& server, const model::SApiSettings& settings,
                             bool& started);

}  // namespace app

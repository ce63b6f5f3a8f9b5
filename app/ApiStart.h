#pragma once

#include <QString>

#include "api/ApiTexts.h"

class ApiServer;
struct SApiSettings;

// The windows' own texts (ui/OperatorTexts.h), for the API to word what the operator reads.
ApiTexts OperatorApiTexts();

// Starts the control API on listen ("[ADDR:]PORT") with the token from tokenFile, if any.
// An empty text on success, otherwise why it did not start.
QString StartApi(ApiServer& server, const QString& listen, const QString& tokenFile);

// The API as Sondrix.ini asks for it, when --api did not: nothing to do (an empty text and
// started false) when its Listen key is empty.
QString StartApiFromSettings(ApiServer& server, const SApiSettings& settings, bool& started);

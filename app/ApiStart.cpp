/*
 * Links the control API to startup. It hands the API the windows' texts and starts it either from
 * a --api address or from the settings file.
 */
#include "app/ApiStart.h"

#include <QFile>

#include "api/ApiServer.h"
#include "model/Settings.h"
#include "ui/OperatorTexts.h"

using namespace model;
using namespace config;
using namespace serial;
using namespace station;
using namespace api;
using namespace ui;

namespace app {

ApiTexts OperatorApiTexts() {
    return {
        [](const LinkStatusShown& shown) { return LinkStatusText(shown); },
        [](const std::string& path, const FileStatus& why) { return SaveFailureText(path, why); }};
}

// The steps run in order: parse the address, read the token when a file is named, then start the
// server. The first failure returns its reason and the server is not started. A token file that
// gives an empty token counts as a failure.
QString StartApi(ApiServer& server, const QString& listen, const QString& tokenFile) {
    std::optional<ApiEndpoint> endpoint = ParseApiListen(listen);
    if (!endpoint) return QStringLiteral("the control API address is not [ADDR:]PORT: ") + listen;
    if (!tokenFile.isEmpty()) {
        QString reason;
        endpoint->token = ReadApiToken(tokenFile, reason);
        if (endpoint->token.isEmpty()) return QStringLiteral("the control API token: ") + reason;
    }
    return server.Start(*endpoint);
}

QString StartApiFromSettings(ApiServer& server, const SApiSettings& settings, bool& started) {
    started = false;
    // started is true once a Listen value exists, even if the start then fails, so the caller can
    // tell a failed start from none.
    if (settings.Listen.empty()) return {};
    started = true;
    return StartApi(server, QString::fromStdString(settings.Listen),
                    QFile::decodeName(QByteArray::fromStdString(settings.TokenFile)));
}

}  // namespace app

#pragma once

#include <QLibraryInfo>
#include <QString>

class QCoreApplication;

namespace ui {

// Qt's own texts (message-box buttons, the file chooser, the edit boxes' context menus) in
// Russian, the language of the rest of the program, whatever the system's language. The
// catalogue comes from folder (Qt's translations folder by default). Returns false when it is
// missing or unreadable: Qt's texts then stay English and the program runs on.
bool InstallQtTranslations(QCoreApplication& app, const QString& folder = QLibraryInfo::path(
                                                      QLibraryInfo::TranslationsPath));

}  // namespace ui

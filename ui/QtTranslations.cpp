#include "ui/QtTranslations.h"

#include <QCoreApplication>
#include <QTranslator>

namespace ui {

bool InstallQtTranslations(QCoreApplication& app, const QString& folder) {
    // qtbase alone: the program uses no other Qt module that has texts of its own.
    auto* translator = new QTranslator(&app);
    if (!translator->load(QStringLiteral("qtbase_ru"), folder) ||
        !QCoreApplication::installTranslator(translator)) {
        delete translator;
        return false;
    }
    return true;
}

}  // namespace ui

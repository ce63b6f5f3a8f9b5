#include "ui/SondrixApplication.h"

#include <QWidget>

#include <exception>

#include "ui/Messages.h"
#include "ui/QtTranslations.h"

namespace ui {

SondrixApplication::SondrixApplication(int& argc, char** argv) : QApplication(argc, argv) {
    setApplicationName(QStringLiteral("Sondrix"));
    InstallQtTranslations(*this);
}

bool SondrixApplication::notify(QObject* receiver, QEvent* event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception& e) {
        ShowMessage(activeWindow(), QString::fromUtf8(e.what()));
    } catch (...) {
        // Anything else that was thrown is shown like an exception without a message.
        ShowMessage(activeWindow(), QString());
    }
    return false;
}

void SondrixApplication::CloseProgram(QWidget& mainWindow) {
    BeginUnattended();
    // Bounded: a modal window that refuses to close must not hold the program in this loop.
    for (int tries = 0; tries < 8 && activeModalWidget(); ++tries)
        activeModalWidget()->close();
    if (mainWindow.isVisible()) mainWindow.close();
    quit();
}

int SondrixApplication::ExitStatus() {
    return FailedWhileUnattended() ? FailedEndStatus : 0;
}

}  // namespace ui

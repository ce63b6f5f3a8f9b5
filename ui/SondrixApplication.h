#pragma once

#include <QApplication>

// The application object, with Qt's own texts in Russian when their catalogue is installed. An
// exception that escapes an event handler is shown to the operator in a message box and the
// program goes on, instead of unwinding out of the event loop.
class SondrixApplication : public QApplication {
public:
    SondrixApplication(int& argc, char** argv);
    bool notify(QObject* receiver, QEvent* event) override;

    // Ends the program as the main window's close button does; a modal window open at that
    // moment is closed first, so that its own event loop does not hold the program open.
    static void CloseProgram(QWidget& mainWindow);
};

#pragma once

#include <QApplication>

namespace ui {

// The application object, with Qt's own texts in Russian when their catalogue is installed. An
// exception that escapes an event handler is shown to the operator in a message box and the
// program goes on, instead of unwinding out of the event loop.
class SondrixApplication : public QApplication {
public:
    SondrixApplication(int& argc, char** argv);
    bool notify(QObject* receiver, QEvent* event) override;

    // Ends the program on a signal as the main window's close button does; a modal window open
    // at that moment is closed first, so that its own event loop does not hold the program open.
    // Nobody may be at the screen, so the end is unattended (BeginUnattended): a failed save is
    // written to stderr and shown for a few seconds at most, and the program ends with
    // ExitStatus() non-zero. A main window that has closed already is not closed (and saved)
    // a second time.
    static void CloseProgram(QWidget& mainWindow);

    // The status the program ends with: 0, or FailedEndStatus when something failed while a
    // signal ended it.
    static int ExitStatus();
    static constexpr int FailedEndStatus = 74;  // EX_IOERR
};

}  // namespace ui

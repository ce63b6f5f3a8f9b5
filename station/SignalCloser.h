#pragma once

#include <QObject>

#include <functional>

class QSocketNotifier;

namespace station {

// Turns SIGTERM, SIGINT and SIGHUP into a call on the main thread, so that a logout or a kill
// closes the program the way its close button does and the settings are saved. The handler only
// writes one byte into a socket pair; all work happens when the main loop reads it. One closer
// exists at a time.
class SignalCloser : public QObject {
public:
    explicit SignalCloser(std::function<void()> onSignal);
    ~SignalCloser() override;
    SignalCloser(const SignalCloser&) = delete;
    SignalCloser& operator=(const SignalCloser&) = delete;

    // Holds the signals back until a closer catches them, so that one arriving while the
    // program is still starting is kept, not fatal. Call it first thing in main.
    static void HoldSignals();

    // Whether the signals are being caught (the socket pair could be made).
    bool Active() const { return notifier_ != nullptr; }

    // The program is ending: from now on the signals are ignored, until the process is gone, so
    // that one arriving after the settings were saved cannot turn a clean end into death by a
    // signal. The closer's destructor leaves them ignored.
    void Retire();

private:
    void Drain();

    std::function<void()> onSignal_;
    int readEnd_ = -1;
    bool retired_ = false;
    QSocketNotifier* notifier_ = nullptr;
};

}  // namespace station

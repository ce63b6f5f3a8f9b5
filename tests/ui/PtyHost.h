#pragma once

#include <QString>

#include <string>
#include <string_view>

#include "support/Frame.h"

// The host's end of a pseudo-terminal. The program opens the slave as its serial port; the test
// keeps the master and talks HostLink through it.
class PtyHost {
public:
    PtyHost();
    ~PtyHost();
    PtyHost(const PtyHost&) = delete;
    PtyHost& operator=(const PtyHost&) = delete;

    bool Valid() const { return master_ >= 0; }
    QString SlavePath() const { return slavePath_; }

    void Write(std::string_view text);

    // The next frame the program sends (up to and including its CR), or what has arrived when
    // timeoutMs runs out. Keeps the Qt event loop of this process turning while it waits, so that
    // an in-process program can answer.
    std::string ReadFrame(int timeoutMs);

    // Sends request and returns the reply frame.
    std::string Ask(std::string_view request, int timeoutMs = 3000);

    // Whether anything arrives within ms.
    bool Silent(int ms);

private:
    int master_ = -1;
    QString slavePath_;
    std::string pending_;
};

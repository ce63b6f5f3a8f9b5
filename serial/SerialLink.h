#pragma once

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "serial/LineLink.h"
#include "serial/LinkStatus.h"
#include "serial/MainThread.h"

namespace serial {

class PortSession;

// What the link calls, always on the main thread.
struct SerialLinkHooks {
    // One batch of received bytes, exactly as one read delivered it (the dispatcher).
    std::function<void(std::string_view)> DeliverRequest;
    // What the link status field is to show.
    std::function<void(LinkStatus)> ShowStatus;
};

// The serial link: one port at a time, a reader and a writer thread. All members are called on
// the main thread only, and all links of a program share that one main thread.
class SerialLink : public LineLink {
public:
    SerialLink(std::string programDir, MainThreadRunner& mainThread, SerialLinkHooks hooks);
    ~SerialLink() override;
    SerialLink(const SerialLink&) = delete;
    SerialLink& operator=(const SerialLink&) = delete;

    bool ComOpen(unsigned port);
    void ComClose() override;
    // Hands a reply (at most 999 bytes) to the writer and returns at once.
    void ComWrite(std::string_view reply) override;
    bool IsOpen() const override;

private:
    class SessionTarget;

    bool Serves(const SessionTarget& target) const;
    void DeliverRequest(const SessionTarget& from);
    void ShowWriteResult(const SessionTarget& from, bool WriteSucceeded);
    void ShowStatus(LinkStatus status);

    std::string programDir_;
    MainThreadRunner& mainThread_;
    SerialLinkHooks hooks_;
    // Reused for every batch and every reply: nothing on the reply path allocates.
    std::array<char, LinkBufferSize> ReceiveBuffer{};
    std::array<char, LinkBufferSize> TransmitBuffer{};
    std::unique_ptr<PortSession> session_;
    // Where the steps of session_ run; the steps hold it weakly, and it goes with the session.
    std::shared_ptr<SessionTarget> target_;
};

}  // namespace serial

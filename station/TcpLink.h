#pragma once

#include <QSocketNotifier>
#include <QTimer>

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "model/Settings.h"
#include "serial/LineLink.h"
#include "serial/LinkStatus.h"
#include "serial/ReadThread.h"
#include "station/LinkStatusShown.h"

namespace station {

// What happened to a host of the TCP line.
enum class TcpHostEvent { Connected, Disconnected, Refused };

// What the TCP line calls, always on the main thread.
struct TcpLinkHooks {
    // One text of the host, joined from its pieces as the serial line joins them.
    std::function<void(std::string_view)> DeliverRequest;
    // What the link status field is to show: a status of the link, or the connected host's
    // address once a reply has reached it.
    std::function<void(const LinkStatusShown&)> ShowStatus;
    // A host connected, left, or was turned away; address is "ADDR:PORT" of the host.
    std::function<void(TcpHostEvent, std::string_view address)> HostEvent;
};

// A TCP port as the serial line: it listens, serves one host at a time and passes that host's
// bytes on under the serial line's rules, so that nothing above the link can tell the two apart.
//
// It runs on the main thread's event loop (QSocketNotifier and QTimer over POSIX sockets) rather
// than with a reader and a writer thread as the serial link does. Those threads exist because a
// serial driver must be waited on (tcdrain, a device that hangs up and comes back); a socket
// needs none of that: reads and writes never block, the kernel buffers both ways, and a host
// that goes is seen as the end of its stream. On one thread the serial link's hand-over rules
// hold by construction: each text is delivered on the main thread, one at a time, and a closed
// line or a host that has gone posts nothing late, as its notifiers and timer go with it. The
// loop sleeps in poll() in every state, so nothing is busy.
//
// Replies are written without blocking. What the kernel does not take waits in a backlog of at
// most MaxBacklog bytes; a reply that does not fit is dropped whole (never cut) and reported as a
// failed write, so a host that stops reading costs bounded memory and never stalls the program.
class TcpLink : public serial::LineLink {
public:
    // The same silence as the serial line's: a request split by a longer pause is two texts.
    static constexpr int TextSilenceMs = serial::ReadThread::TextSilenceMs;
    static constexpr std::size_t MaxBacklog = 4 * serial::LinkBufferSize;
    // A short send queue: a host that stops reading is noticed (failed writes) after a few dozen
    // replies rather than after megabytes.
    static constexpr int SendBufferBytes = 16 * 1024;
    // A host that vanishes without a word (cable pulled, machine off) is found within
    // KeepIdleS + KeepCount * KeepIntervalS seconds, or UserTimeoutMs while a reply is unanswered.
    static constexpr int KeepIdleS = 10;
    static constexpr int KeepIntervalS = 5;
    static constexpr int KeepCount = 3;
    static constexpr int UserTimeoutMs = 25'000;
    // How long accepting rests when the process is out of descriptors.
    static constexpr int AcceptPauseMs = 200;

    explicit TcpLink(TcpLinkHooks hooks);
    ~TcpLink() override;
    TcpLink(const TcpLink&) = delete;
    TcpLink& operator=(const TcpLink&) = delete;

    // Listens on line.address:line.port (port 0: one the kernel picks, for tests). A line that
    // is open is closed first. False, with LinkStatus::CannotOpen shown, when the address is not
    // one or the port cannot be had.
    bool ComOpen(const model::TcpLine& line);
    // Stops listening and lets the host go.
    void ComClose() override;
    // Sends to the connected host; without one the reply is dropped, as bytes sent down a serial
    // line with nobody at the other end are.
    void ComWrite(std::string_view reply) override;
    // Listening.
    bool IsOpen() const override { return listener_ >= 0; }

    bool HasHost() const { return host_ >= 0; }
    // "ADDR:PORT" of the connected host; empty without one.
    const std::string& HostAddress() const { return hostAddress_; }
    // The port listened on; 0 when closed.
    std::uint16_t LocalPort() const;
    // Bytes of replies the kernel has not taken yet.
    std::size_t Backlog() const { return backlog_.size(); }
    // The host's socket, for tests that look at its options; -1 without a host.
    int HostDescriptor() const { return host_; }

private:
    void TakeConnections();
    void AttachHost(int fd, std::string address);
    void ReadHost();
    void SilenceEnded();
    void Deliver();
    void HostGone();
    void DropHost();
    void Flush();
    void ShowStatus(const LinkStatusShown& status);
    void Event(TcpHostEvent event, const std::string& address);
    void Retire(std::unique_ptr<QSocketNotifier>& notifier);

    TcpLinkHooks hooks_;
    int listener_ = -1;
    int host_ = -1;
    std::string hostAddress_;
    // What a reply that reached the host shows, made once per host: the reply path allocates
    // nothing.
    LinkStatusShown hostShown_;
    // Counts hosts, so that code that called out to a hook sees whether its host is still there.
    std::uint64_t session_ = 0;
    int callbacks_ = 0;  // notifier or timer calls under way
    bool delivering_ = false;
    std::unique_ptr<QSocketNotifier> accept_;
    std::unique_ptr<QSocketNotifier> read_;
    std::unique_ptr<QSocketNotifier> write_;
    QTimer silence_;
    QTimer acceptPause_;
    // Reused for every text and every reply: nothing on the reply path allocates.
    std::array<char, serial::LinkBufferSize> receive_{};
    std::array<char, serial::LinkBufferSize> delivery_{};
    std::size_t have_ = 0;
    std::string backlog_;
};

}  // namespace station

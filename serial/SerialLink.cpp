#include "serial/SerialLink.h"

#include <algorithm>
#include <cstring>
#include <exception>
#include <utility>

#include "model/Settings.h"
#include "serial/PortDevice.h"
#include "serial/PortSession.h"

namespace {

// The links that exist, so that a step finds its link by token and a step that outlives its
// link (or its session) finds nothing. Main thread only.
std::vector<SerialLink*>& LiveLinks() {
    static std::vector<SerialLink*> links;
    return links;
}

std::uint64_t NextToken() {
    static std::uint64_t last = 0;
    return ++last;
}

}  // namespace

void RunLinkStep(std::uint64_t token, LinkStep step, bool writeSucceeded) {
    for (SerialLink* link : LiveLinks()) {
        if (!link->Serves(token)) continue;
        if (step == LinkStep::DeliverRequest)
            link->DeliverRequest(token);
        else
            link->ShowWriteResult(token, writeSucceeded);
        return;
    }
}

SerialLink::SerialLink(std::string programDir, MainThreadRunner& mainThread, SerialLinkHooks hooks)
    : programDir_(std::move(programDir)), mainThread_(mainThread), hooks_(std::move(hooks)) {
    LiveLinks().push_back(this);
}

SerialLink::~SerialLink() {
    ComClose();
    auto& links = LiveLinks();
    links.erase(std::remove(links.begin(), links.end(), this), links.end());
}

bool SerialLink::ComOpen(unsigned port) {
    if (port == 0 || port > MaxComPort) return false;
    std::string path = ComDevicePath(programDir_, port);
    ComClose();

    const NameStamp name = StampOf(path);
    const OpenedPort opened = OpenPortDevice(path);
    if (opened.result != OpenResult::Opened) {
        ShowStatus(StatusOf(opened.result));
        return false;
    }
    ReceiveBuffer.fill(0);
    TransmitBuffer.fill(0);
    try {
        session_ =
            std::make_unique<PortSession>(NextToken(), std::move(path), name, opened.fd,
                                          mainThread_, ReceiveBuffer.data(), TransmitBuffer.data());
        session_->Start();
    } catch (const std::exception&) {
        // Out of descriptors or threads: the port cannot be served, which the operator sees
        // like any other port that would not open.
        if (session_)
            session_.reset();
        else
            ClosePortDevice(opened.fd);
        ShowStatus(LinkStatus::CannotOpen);
        return false;
    }
    ShowStatus(LinkStatus::Opened);
    return true;
}

void SerialLink::ComClose() {
    if (!session_) return;
    session_->Stop();
    session_.reset();
}

void SerialLink::ComWrite(std::string_view reply) {
    // Closed: there is no writer and nothing to report to.
    if (!session_) return;
    if (session_->Writer().Submit(reply)) ShowStatus(LinkStatus::WriteFailed);
}

bool SerialLink::IsOpen() const {
    return session_ != nullptr;
}

bool SerialLink::Serves(std::uint64_t token) const {
    return session_ && session_->Token() == token;
}

void SerialLink::DeliverRequest(std::uint64_t token) {
    // Whatever the hook does, even closing or reopening the link or throwing, the reader must
    // be let go; but a new session's reader may own the buffer by then, so only the session
    // that delivered is finished.
    struct Finish {
        SerialLink& link;
        std::uint64_t token;
        ~Finish() {
            if (!link.Serves(token)) return;
            link.ReceiveBuffer.fill(0);
            link.session_->Reader().Delivery().Complete();
        }
    } finish{*this, token};
    const std::string_view batch(ReceiveBuffer.data(),
                                 ::strnlen(ReceiveBuffer.data(), ReceiveBuffer.size()));
    if (hooks_.DeliverRequest) hooks_.DeliverRequest(batch);
}

void SerialLink::ShowWriteResult(std::uint64_t token, bool WriteSucceeded) {
    struct Finish {
        SerialLink& link;
        std::uint64_t token;
        ~Finish() {
            if (link.Serves(token)) link.session_->Writer().Report().Complete();
        }
    } finish{*this, token};
    ShowStatus(WriteSucceeded ? LinkStatus::Written : LinkStatus::WriteFailed);
}

void SerialLink::ShowStatus(LinkStatus status) {
    if (hooks_.ShowStatus) hooks_.ShowStatus(status);
}

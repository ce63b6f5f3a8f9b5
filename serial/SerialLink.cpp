#include "serial/SerialLink.h"

#include <cstring>
#include <exception>
#include <utility>

#include "model/Settings.h"
#include "serial/LinkStep.h"
#include "serial/PortDevice.h"
#include "serial/PortSession.h"

using namespace model;

namespace serial {

// Where one session's steps run: on the link that opened it. The link lets it go when the
// session ends, so a step that comes later finds nothing. A step that is running holds it, and
// learns from Serves whether its session is still the link's (the hook may close or reopen).
class SerialLink::SessionTarget final : public LinkStepTarget {
public:
    explicit SessionTarget(SerialLink& link) : link_(link) {}

    void RunStep(LinkStep step, bool writeSucceeded) override {
        if (step == LinkStep::DeliverRequest)
            link_.DeliverRequest(*this);
        else
            link_.ShowWriteResult(*this, writeSucceeded);
    }

private:
    SerialLink& link_;
};

SerialLink::SerialLink(std::string programDir, MainThreadRunner& mainThread, SerialLinkHooks hooks)
    : programDir_(std::move(programDir)), mainThread_(mainThread), hooks_(std::move(hooks)) {}

SerialLink::~SerialLink() {
    ComClose();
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
        target_ = std::make_shared<SessionTarget>(*this);
        session_ =
            std::make_unique<PortSession>(target_, std::move(path), name, opened.fd, mainThread_,
                                          ReceiveBuffer.data(), TransmitBuffer.data());
        session_->Start();
    } catch (const std::exception&) {
        // Out of memory, descriptors or threads: the port cannot be served, which the operator
        // sees like any other port that would not open.
        if (session_)
            session_.reset();
        else
            ClosePortDevice(opened.fd);
        target_.reset();
        ShowStatus(LinkStatus::CannotOpen);
        return false;
    }
    ShowStatus(LinkStatus::Opened);
    return true;
}

void SerialLink::ComClose() {
    if (!session_) return;
    // From here on, the session's steps still on their way find nothing.
    target_.reset();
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

bool SerialLink::Serves(const SessionTarget& target) const {
    // The running step keeps its target alive, so no later session's target can share its
    // address.
    return target_.get() == &target;
}

void SerialLink::DeliverRequest(const SessionTarget& from) {
    // Whatever the hook does, even closing or reopening the link or throwing, the reader must
    // be let go; but a new session's reader may own the buffer by then, so only the session
    // that delivered is finished.
    struct Finish {
        SerialLink& link;
        const SessionTarget& from;
        ~Finish() {
            if (!link.Serves(from)) return;
            link.ReceiveBuffer.fill(0);
            link.session_->Reader().Delivery().Complete();
        }
    } finish{*this, from};
    const std::string_view batch(ReceiveBuffer.data(),
                                 ::strnlen(ReceiveBuffer.data(), ReceiveBuffer.size()));
    if (hooks_.DeliverRequest) hooks_.DeliverRequest(batch);
}

void SerialLink::ShowWriteResult(const SessionTarget& from, bool WriteSucceeded) {
    struct Finish {
        SerialLink& link;
        const SessionTarget& from;
        ~Finish() {
            if (link.Serves(from)) link.session_->Writer().Report().Complete();
        }
    } finish{*this, from};
    ShowStatus(WriteSucceeded ? LinkStatus::Written : LinkStatus::WriteFailed);
}

void SerialLink::ShowStatus(LinkStatus status) {
    if (hooks_.ShowStatus) hooks_.ShowStatus(status);
}

}  // namespace serial

#include "LinkFixture.h"

using namespace serial;

LinkFixture::LinkFixture()
    : link(folder.ProgramDir(), mainThread,
           SerialLinkHooks{[this](std::string_view batch) {
                               batches.emplace_back(batch);
                               if (onBatch) {
                                   onBatch(batch);
                               } else if (auto reply = StandInReply(batch)) {
                                   link.ComWrite(*reply);
                               }
                           },
                           [this](LinkStatus status) {
                               statuses.push_back(status);
                               if (onStatus) onStatus(status);
                           }}) {
    folder.Link(1, peer.SlavePath());
    // Wakes the main thread whenever the peer collects bytes, so a RunUntil waiting on Collected()
    // checks again.
    peer.StartCollecting([this] { mainThread.Nudge(); });
}

LinkFixture::~LinkFixture() {
    link.ComClose();
    peer.StopCollecting();
}

std::optional<std::string> LinkFixture::StandInReply(std::string_view batch) {
    const auto end = batch.find("*\r");
    if (batch.empty() || batch.front() != '@' || end == std::string_view::npos) return std::nullopt;
    return "#" + std::string(batch.substr(1, end - 1)) + "*\r";
}

bool LinkFixture::WaitBatches(std::size_t count) {
    return mainThread.RunUntil([&] { return batches.size() >= count; }, Patience);
}

bool LinkFixture::WaitCollected(const std::string& text) {
    // Waits for as many bytes as expected, then compares exactly; extra or different bytes give
    // false.
    return mainThread.RunUntil([&] { return peer.Collected().size() >= text.size(); }, Patience) &&
           peer.Collected() == text;
}

bool LinkFixture::WaitStatuses(std::size_t count) {
    return mainThread.RunUntil([&] { return statuses.size() >= count; }, Patience);
}

bool LinkFixture::Exchange(const std::string& unit) {
    const std::string reply = "#" + unit + "*\r";
    const std::size_t before = peer.Collected().size();
    peer.Send("@" + unit + "*\r");
    // Bytes of an earlier reply may still come in ahead of it; that is not this exchange's
    // business.
    auto answered = [&] {
        const std::string now = peer.Collected();
        // Only the tail is compared, so bytes of an earlier reply arriving late don't fail the
        // exchange.
        return now.size() >= before + reply.size() &&
               now.compare(now.size() - reply.size(), reply.size(), reply) == 0;
    };
    return mainThread.RunUntil(answered, Patience);
}

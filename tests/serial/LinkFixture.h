#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "PortsFolder.h"
#include "PtyPeer.h"
#include "TestMainThread.h"
#include "serial/SerialLink.h"

using namespace std::chrono_literals;

// A link whose COM1 is a pty in a temporary ports folder. A stand-in for the dispatcher answers
// what the link delivers, and every hook call is recorded.
class LinkFixture : public ::testing::Test {
protected:
    static constexpr auto Patience = 3000ms;

    LinkFixture();
    ~LinkFixture() override;

    // The stand-in judges each batch on its own, like the dispatcher: a batch that starts with
    // "@" and holds "*\r" is a request, and only its first one is answered, with "#", the text
    // between "@" and "*", then "*\r".
    static std::optional<std::string> StandInReply(std::string_view batch);

    // Runs the main thread until the link has delivered count batches in all.
    bool WaitBatches(std::size_t count);
    // Runs the main thread until the peer has collected exactly text in all.
    bool WaitCollected(const std::string& text);
    // Runs the main thread until the link has shown count status texts in all.
    bool WaitStatuses(std::size_t count);
    // Sends a request and waits for its answer; true when it came.
    bool Exchange(const std::string& unit);

    PortsFolder folder;
    PtyPeer peer;
    TestMainThread mainThread;
    std::vector<std::string> batches;
    std::vector<serial::LinkStatus> statuses;
    // Replaces the stand-in when set.
    std::function<void(std::string_view)> onBatch;
    // Also told of every status when set.
    std::function<void(serial::LinkStatus)> onStatus;
    serial::SerialLink link;
};

/*
 * Gives each dispatcher test its own Dispatcher over a fresh SystemState and three ManualTimers on
 * one ManualClock, so time passes only through clock.Advance. The sinks record each reply sent in
 * sent, the last running flag, and a count of finished measurements. Send checks that a reply goes
 * out exactly once and matches ReplyText.
 */
#pragma once

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "hostlink/Codec.h"
#include "hostlink/Dispatcher.h"
#include "model/Settings.h"
#include "support/Frame.h"
#include "support/ManualClock.h"

// A dispatcher on a manual clock, recording everything it sends and shows.
class DispatcherFixture : public ::testing::Test {
protected:
    DispatcherFixture()
        : dispatcher(state, timer1, timer2, timer3,
                     hostlink::DispatcherSinks{[this](std::string_view r) { sent.emplace_back(r); },
                                               [this](bool r) { running = r; },
                                               [this] {
                                                   // The finished sink also clears running, so a test
                                                   // can check either the count or the end of the run.
                                                   ++finished;
                                                   running = false;
                                               },
                                               {}}) {}

    // Sends a text and returns what went out on the wire for it, if anything.
    std::optional<std::string> Send(std::string_view text) {
        const std::size_t before = sent.size();
        const auto reply = dispatcher.DispatchRequest(text);
        // A reply must add exactly one entry to sent, and no reply must add none.
        EXPECT_EQ(sent.size(), before + (reply ? 1 : 0));
        if (!reply) return std::nullopt;
        EXPECT_EQ(sent.back(), *reply);
        EXPECT_EQ(dispatcher.ReplyText(), *reply);
        return std::string(*reply);
    }

    model::SystemState state;
    ManualClock clock;
    ManualTimer timer1{clock};
    ManualTimer timer2{clock};
    ManualTimer timer3{clock};
    std::vector<std::string> sent;
    bool running = false;
    int finished = 0;
    // Declared last because members are built in declaration order, and the dispatcher's
    // constructor is handed the state, timers and sinks above, which must already exist.
    hostlink::Dispatcher dispatcher;
};

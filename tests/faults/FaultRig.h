#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "faults/FaultInjector.h"
#include "hostlink/Dispatcher.h"
#include "model/Settings.h"
#include "support/Frame.h"
#include "support/ManualClock.h"

// A dispatcher on a manual clock whose wire is a list, with the fault injector ready to be put
// between them. Two rigs side by side compare a run with faults against one without.
struct FaultRig {
    model::SystemState state;
    ManualClock clock;
    ManualTimer timer1{clock};
    ManualTimer timer2{clock};
    ManualTimer timer3{clock};
    ManualTimer delayTimer{clock};
    std::vector<std::string> wire;
    std::vector<std::int64_t> wireAt;  // clock time of each write
    int finished = 0;
    hostlink::Dispatcher dispatcher{state, timer1, timer2, timer3,
                                    hostlink::DispatcherSinks{[this](std::string_view text) {
                                                                  wire.emplace_back(text);
                                                                  wireAt.push_back(clock.Now());
                                                              },
                                                              {},
                                                              [this] { ++finished; },
                                                              {}}};
    faults::FaultInjector injector{delayTimer, [this] { return clock.Now(); },
                                   [this](std::string_view text) { dispatcher.WriteReply(text); }};
    std::vector<faults::WireReport::Kind> reports;
    std::vector<unsigned> reportedFaults;

    FaultRig() {
        injector.SetSeed(7);
        injector.SetReport([this](const faults::WireReport& r) {
            reports.push_back(r.kind);
            reportedFaults.push_back(r.faults);
        });
    }

    void Filter(const faults::FaultSettings& settings) {
        injector.SetSettings(settings);
        dispatcher.SetReplyFilter(&injector);
    }

    // What went on the wire during one dispatch.
    std::vector<std::string> Dispatch(std::string_view text) {
        const std::size_t before = wire.size();
        dispatcher.DispatchRequest(text);
        return {wire.begin() + static_cast<std::ptrdiff_t>(before), wire.end()};
    }
};

/*
 * Runs a HostPlan over an open HostPort and reports on standard output. Transact does one
 * exchange: it sends a frame, keeps reading within the timeout while setting aside frames that
 * IsReplyTo says answer some other request, and uses Classify to turn the reply into an exit
 * status. Single prints one exchange in full. Poll repeats the plan's frames each period until its
 * count is done or Stopped() holds, printing a timed line per request and ending with totals and
 * latency percentiles.
 */
#include "tools/HostSession.h"

#include <algorithm>
#include <cstdio>
#include <ctime>

#include "hostlink/Codec.h"
#include "hostlink/Commands.h"
#include "hostlink/ReplyDecoder.h"
#include "model/ByteText.h"

using namespace model;
using namespace hostlink;

namespace hosttool {

int Classify(const std::string& reply) {
    // The checks run in order, so a busy frame with a wrong checksum counts as bad FCS, and a
    // complete-looking frame whose data falls short counts as garbled.
    if (reply.empty()) return ExitNoReply;
    const DecodedReply d = DecodeReply(reply);
    if (!d.frame) return ExitGarbled;
    if (!d.fcsOk) return ExitBadFcs;
    if (d.busy) return ExitBusy;
    return d.complete ? ExitGood : ExitGarbled;
}

bool IsReplyTo(const std::string& request, const std::string& received) {
    const ParseResult sent = ParseRequestDetailed(request);
    // A sent frame that does not parse as a request, as a raw one may not, accepts any reply. So
    // does a reply that is not a frame or fails its FCS, so it is shown rather than skipped.
    if (sent.status == ParseStatus::NotARequest) return true;
    const DecodedReply d = DecodeReply(received);
    if (!d.frame || !d.fcsOk) return true;
    // A busy reply from the right unit counts as the answer whatever command it carries.
    return d.unit == sent.request.unit && (d.command == sent.request.command || d.busy);
}

namespace {

std::string Describe(const std::string& reply) {
    const DecodedReply d = DecodeReply(reply);
    if (!d.frame) return "not a HostLink frame";
    char head[96];
    const auto name = CommandName(d.command);
    std::snprintf(head, sizeof head, "unit %02X %s (0x%02X)", d.unit,
                  name.empty() ? "?" : std::string(name).c_str(), d.command);
    std::string s = head;
    // Fields are not decoded when the checksum is wrong; the expected and received FCS are shown
    // instead.
    if (!d.fcsOk) {
        char fcs[64];
        std::snprintf(fcs, sizeof fcs, ": BAD FCS, expected %02X, received %02X", d.expectedFcs,
                      d.receivedFcs);
        return s + fcs;
    }
    s += ": " + FormatFields(d.fields);
    if (!d.complete) s += " (data too short)";
    return s;
}

std::string Clock() {
    timespec ts{};
    clock_gettime(CLOCK_REALTIME, &ts);
    tm local{};
    // Local wall-clock time to the millisecond, used to prefix each poll line.
    localtime_r(&ts.tv_sec, &local);
    char buf[32];
    std::snprintf(buf, sizeof buf, "%02d:%02d:%02d.%03ld", local.tm_hour, local.tm_min,
                  local.tm_sec, ts.tv_nsec / 1000000);
    return buf;
}

// v is taken by value so sorting leaves the caller's list alone. The index is the nearest rank,
// rounded: with 5 samples, p 0.5 gives 2.5 and index 2 (the median), and p 0.99 gives 4.46 and
// index 4 (the maximum). An empty list gives 0.
double Percentile(std::vector<double> v, double p) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    const auto k = static_cast<std::size_t>(p * static_cast<double>(v.size() - 1) + 0.5);
    return v[std::min(k, v.size() - 1)];
}

}  // namespace

HostSession::Exchange HostSession::Transact(const std::string& frame, bool replyExpected) {
    Exchange e;
    const auto start = std::chrono::steady_clock::now();
    if (!port_.Send(frame)) {
        e.status = ExitDevice;
        return e;
    }
    // The deadline counts from before Send, so writing the frame uses part of the timeout, and one
    // budget covers every frame read.
    const auto deadline = start + options_.timeout;
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        // Each foreign frame is kept in skipped and reading goes on with the time left. When no
        // time is left, got is empty and the loop ends with no reply.
        std::string got = left.count() > 0 ? port_.Receive(left, e.interrupted) : std::string();
        if (got.empty() || e.interrupted || IsReplyTo(frame, got)) {
            e.reply = std::move(got);
            break;
        }
        e.skipped.push_back(std::move(got));
    }
    // ms spans the whole exchange, including the send and any skipped frames.
    e.ms =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    e.status = Classify(e.reply);
    // For a request that gets no answer, silence is success, while any reply that does come is
    // still classified.
    if (!replyExpected && e.status == ExitNoReply) e.status = ExitGood;
    return e;
}

int HostSession::Single(const std::string& frame, bool replyExpected) {
    std::printf("-> %s\n", EscapedText(frame).c_str());
    const Exchange e = Transact(frame, replyExpected);
    if (e.status == ExitDevice) {
        std::fprintf(stderr, "sondrix-host: the device does not take data\n");
        return ExitDevice;
    }
    for (const std::string& other : e.skipped)
        std::printf("<- %s  (not the reply to this request; skipped)\n",
                    EscapedText(other).c_str());
    if (e.reply.empty()) {
        std::printf(replyExpected ? "<- no reply within %lld ms\n"
                                  : "<- no reply within %lld ms (none expected)\n",
                    static_cast<long long>(options_.timeout.count()));
        return e.status;
    }
    std::printf("<- %s  (%.1f ms)\n   %s\n", EscapedText(e.reply).c_str(), e.ms,
                Describe(e.reply).c_str());
    return e.status;
}

int HostSession::Run(const HostPlan& plan) {
    if (plan.poll) return Poll(plan);
    // A plan that is not a poll holds exactly one frame when PlanFromWords succeeded.
    return Single(plan.frames.front(), plan.replyExpected);
}

int HostSession::Poll(const HostPlan& plan) {
    int counts[5] = {};  // by exit status 0..4
    std::vector<double> latencies;
    long sent = 0;
    // A count below zero repeats rounds until Stopped() holds.
    for (long cycle = 0; (plan.count < 0 || cycle < plan.count) && !Stopped(); ++cycle) {
        const auto cycleStart = std::chrono::steady_clock::now();
        for (const std::string& frame : plan.frames) {
            if (Stopped()) break;
            const Exchange e = Transact(frame, true);
            // A signal during a receive ends this round; the outer loop then checks Stopped().
            if (e.interrupted) break;
            if (e.status == ExitDevice) {
                std::fprintf(stderr, "sondrix-host: the device does not take data\n");
                return ExitDevice;
            }
            ++sent;
            ++counts[e.status];
            // Latencies come only from replies, so timeouts do not enter the percentiles.
            if (!e.reply.empty()) latencies.push_back(e.ms);
            std::printf("%s %s  %.1f ms\n", Clock().c_str(),
                        e.reply.empty() ? ("no reply to " + EscapedText(frame)).c_str()
                                        : Describe(e.reply).c_str(),
                        e.ms);
            std::fflush(stdout);
        }
        // Sleep out the rest of the period; Ctrl+C ends the wait at once.
        const auto next = cycleStart + std::chrono::milliseconds(plan.every);
        const auto left = next - std::chrono::steady_clock::now();
        if (!Stopped() && left.count() > 0) {
            const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(left).count();
            timespec pause{static_cast<time_t>(ns / 1000000000),
                           static_cast<long>(ns % 1000000000)};
            nanosleep(&pause, nullptr);
        }
    }
    std::printf(
        "requests %ld, good %d, busy %d, no reply %d, bad FCS %d, garbled %d; "
        "latency ms min %.1f p50 %.1f p99 %.1f max %.1f\n",
        sent, counts[ExitGood], counts[ExitBusy], counts[ExitNoReply], counts[ExitBadFcs],
        counts[ExitGarbled],
        latencies.empty() ? 0 : *std::min_element(latencies.begin(), latencies.end()),
        Percentile(latencies, 0.5), Percentile(latencies, 0.99),
        latencies.empty() ? 0 : *std::max_element(latencies.begin(), latencies.end()));
    // Success only when every request got a good reply; any other outcome is reported as
    // ExitNoReply. With nothing sent, 0 equals 0 and the result is ExitGood.
    return counts[ExitGood] == sent ? ExitGood : ExitNoReply;
}

}  // namespace hosttool

/*
 * Turns the host tool's argument list into a CommandLine. ParseCommandLine takes the leading
 * options and the device name, then hands the remaining words to PlanFromWords, which yields
 * either one encoded frame or, through PollPlan, the frames of a poll's round. Every failure comes
 * back as an error text, and an empty text means success. Request building and encoding are left
 * to HostRequest, so the frames in a plan can be written to the port as they stand.
 */
#include "tools/HostCommandLine.h"

#include <algorithm>
#include <cstdint>

#include "hostlink/Codec.h"
#include "hostlink/Commands.h"
#include "tools/HostRequest.h"

using namespace model;
using namespace hostlink;

namespace hosttool {

namespace {

constexpr auto WriteCommand = static_cast<std::uint8_t>(HostCommand::Write);
// Poll refuses this command along with WriteCommand, and a single request with it is sent
// expecting no reply.
constexpr auto StartCommand = static_cast<std::uint8_t>(HostCommand::Measure);

std::string PollPlan(const std::vector<std::string>& words, HostPlan& plan) {
    plan.poll = true;
    std::size_t i = 1;
    // Options come as flag-value pairs ahead of the units, each value in 1..86400000. The loop
    // stops at the first word not starting with "--" or when fewer than two words remain, so "poll
    // --every 500 1-2 status" reads one option.
    for (; i + 1 < words.size() && words[i].starts_with("--"); i += 2) {
        const auto v = ParseIntegerArgument(words[i + 1], 1, 86400000);
        if (!v || (words[i] != "--every" && words[i] != "--count"))
            return "poll takes --every MS and --count N";
        (words[i] == "--every" ? plan.every : plan.count) = *v;
    }
    // Exactly two words must remain after the options: the unit list and the command list.
    if (words.size() != i + 2) return "poll needs UNITS and COMMANDS";
    const auto units = ParseUnits(words[i]);
    if (!units) return "not a unit list: " + words[i];
    // Each command may carry its parameter after a colon: thermometer:3, param:0x91.
    for (std::uint8_t unit : *units) {
        std::size_t start = 0;
        const std::string& list = words[i + 1];
        // start can equal list.size() after a trailing comma, so an empty item is read and then
        // rejected as an unknown command.
        while (start <= list.size()) {
            const std::size_t comma = std::min(list.find(',', start), list.size());
            const std::string item = list.substr(start, comma - start);
            const std::size_t colon = item.find(':');
            const auto command = ParseCommand(item.substr(0, colon));
            std::vector<std::string> args;
            if (colon != std::string::npos) args.push_back(item.substr(colon + 1));
            // Only the text after the colon becomes an argument, so a command needing two words
            // cannot be built here. An unknown name yields a BuiltRequest with no request.
            const BuiltRequest b =
                command ? BuildRequest(*command, unit, args) : BuiltRequest{{}, "unknown command"};
            // !b.request is tested first, so *command is only read when ParseCommand found a
            // command.
            if (!b.request || *command == WriteCommand || *command == StartCommand)
                return "poll repeats reads only: " + item +
                       (b.error.empty() ? "" : " (" + b.error + ")");
            plan.frames.push_back(EncodeRequest(*b.request));
            start = comma + 1;
        }
    }
    return "";
}

}  // namespace

std::string PlanFromWords(const std::vector<std::string>& words, HostPlan& plan) {
    // Resetting first keeps frames or flags from an earlier use out of a plan that fails to parse.
    plan = HostPlan{};
    if (words.empty()) return "a device and a command are needed";
    const std::string& verb = words[0];
    // "raw" sends the unescaped text exactly. "frame" also gets the closing FinishReply adds, the
    // same one EncodeRequest puts on its frames.
    if (verb == "raw" || verb == "frame") {
        if (words.size() != 2) return verb + " takes one text";
        std::string frame = Unescape(words[1]);
        if (verb == "frame") FinishReply(frame);
        plan.frames.push_back(frame);
        return "";
    }
    if (verb == "poll") return PollPlan(words, plan);

    const auto command = ParseCommand(verb);
    if (!command) return "unknown command: " + verb;
    if (words.size() < 2) return "a unit is needed";
    const auto unit = ParseIntegerArgument(words[1], 0, 255);
    if (!unit) return "not a unit 0..255: " + words[1];
    const BuiltRequest built =
        BuildRequest(*command, static_cast<std::uint8_t>(*unit), {words.begin() + 2, words.end()});
    if (!built.request) return std::string(CommandName(*command)) + ": " + built.error;
    plan.frames.push_back(EncodeRequest(*built.request));
    // Only the Measure command is sent without waiting for a reply.
    plan.replyExpected = *command != StartCommand;
    return "";
}

CommandLine ParseCommandLine(const std::vector<std::string>& args) {
    CommandLine line;
    std::size_t i = 0;
    // A lone "-" has size 1 and is taken as the device. Any longer word with a leading dash is
    // read as an option until "--".
    for (; i < args.size() && args[i].size() > 1 && args[i][0] == '-'; ++i) {
        const std::string& option = args[i];
        if (option == "--") {
            ++i;
            break;
        }
        // Help and version return at once, so later words go unread; an unknown option placed
        // before them is reported instead.
        if (option == "-h" || option == "--help") {
            line.action = CommandLine::Action::Help;
            return line;
        }
        if (option == "--version") {
            line.action = CommandLine::Action::Version;
            return line;
        }
        std::string value;
        if (option.starts_with("--timeout=")) {
            value = option.substr(10);
        } else if (option == "--timeout" && i + 1 < args.size()) {
            value = args[++i];
        } else if (option != "--timeout") {
            line.error = "unknown option " + option;
            return line;
        }
        const auto ms = ParseIntegerArgument(value, 1, 600000);
        if (!ms) {
            line.error = "--timeout takes milliseconds, 1 to 600000";
            return line;
        }
        line.timeout = std::chrono::milliseconds(*ms);
    }
    if (i >= args.size()) {
        line.error = "a device and a command are needed";
        return line;
    }
    line.device = args[i];
    // Everything after the device goes to PlanFromWords, whose text becomes line.error and is
    // empty when the plan is valid.
    line.error =
        PlanFromWords({args.begin() + static_cast<std::ptrdiff_t>(i) + 1, args.end()}, line.plan);
    return line;
}

}  // namespace hosttool

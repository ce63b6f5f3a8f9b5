// sondrix-host: a HostLink host for the terminal, to check Sondrix, the wiring or a real gauge.
#include <csignal>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "tools/HostSession.h"

namespace {

const char Usage[] =
    "usage: sondrix-host [--timeout MS] DEVICE COMMAND UNIT [PARAM [VALUE]]\n"
    "       sondrix-host [--timeout MS] DEVICE raw 'TEXT'      (escapes \\r \\n \\xHH)\n"
    "       sondrix-host [--timeout MS] DEVICE frame '@UUCCLLDATA'   (FCS, * and CR added)\n"
    "       sondrix-host [--timeout MS] DEVICE poll [--every MS] [--count N] UNITS CMD[,CMD...]\n"
    "\n"
    "COMMAND is a name or a code: version copyright param level water temperature thermometer\n"
    "density reduced-density densitometer status sensors layer densitometer-temperature volume\n"
    "mass write start. UNITS: 3, 0x0F, 0-3 or 0,2,5. Numbers may be decimal or 0x hex.\n"
    "Examples: status 0 | level 3 | param 0 0x91 | write 1 0x01 500 | write 5 0x89 "
    "28FF000001020304\n"
    "          | start 0 | raw '@000C0033*\\r' | poll --every 500 0-1 level,temperature\n"
    "\n"
    "A frame that answers another request (a late reply, say) is shown and skipped.\n"
    "exit status: 0 good reply, 1 busy reply, 2 no reply, 3 bad FCS, 4 garbled reply,\n"
    "             64 usage, 69 device error\n";

volatile std::sig_atomic_t stopRequested = 0;
void OnSignal(int) {
    stopRequested = 1;
}

int UsageError(const std::string& why) {
    std::fprintf(stderr, "sondrix-host: %s\n(sondrix-host --help shows how to call it)\n",
                 why.c_str());
    return ExitUsage;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    SessionOptions options;
    if (!args.empty() && (args[0] == "-h" || args[0] == "--help")) {
        std::fputs(Usage, stdout);
        return 0;
    }
    if (args.size() >= 2 && args[0] == "--timeout") {
        const auto ms = ParseNumber(args[1], 1, 600000);
        if (!ms) return UsageError("--timeout takes milliseconds");
        options.timeout = std::chrono::milliseconds(*ms);
        args.erase(args.begin(), args.begin() + 2);
    }
    if (args.size() < 2) return UsageError("a device and a command are needed");

    // Ctrl+C ends a poll with its summary; the wait it interrupts is not restarted.
    struct sigaction sa {};
    sa.sa_handler = OnSignal;
    sigaction(SIGINT, &sa, nullptr);
    sigaction(SIGTERM, &sa, nullptr);
    options.stop = &stopRequested;

    HostSession session(options);
    const std::string error = session.Open(args[0]);
    if (!error.empty()) {
        std::fprintf(stderr, "sondrix-host: %s\n", error.c_str());
        return ExitDevice;
    }
    const std::vector<std::string> rest(args.begin() + 1, args.end());
    std::string usageError;
    const int status = session.Run(rest, usageError);
    if (!usageError.empty()) return UsageError(usageError);
    return status;
}

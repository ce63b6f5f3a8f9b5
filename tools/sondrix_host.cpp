// sondrix-host: a HostLink host for the terminal, to check Sondrix, the wiring or a real gauge.
#include <csignal>
#include <cstdio>
#include <cstring>
#include <string>

#include "tools/HostSession.h"

using namespace hosttool;

namespace {

const char Usage[] =
    "usage: sondrix-host [OPTIONS] DEVICE COMMAND UNIT [PARAM [VALUE]]\n"
    "       sondrix-host [OPTIONS] DEVICE raw 'TEXT'      (escapes \\r \\n \\xHH)\n"
    "       sondrix-host [OPTIONS] DEVICE frame '@UUCCLLDATA'   (FCS, * and CR added)\n"
    "       sondrix-host [OPTIONS] DEVICE poll [--every MS] [--count N] UNITS CMD[,CMD...]\n"
    "\n"
    "options (before the device; -- ends them):\n"
    "  --timeout MS   wait up to MS for a reply (1000)\n"
    "  -h, --help     show this text\n"
    "  --version      show the version\n"
    "\n"
    "COMMAND is a name or a code: version copyright param level water temperature thermometer\n"
    "density reduced-density densitometer status sensors layer densitometer-temperature volume\n"
    "mass write start. UNITS: 3, 0x0F, 0-3 or 0,2,5. Numbers may be decimal or 0x hex.\n"
    "Examples: status 0 | level 3 | param 0 0x91 | write 1 0x01 500 | write 5 0x89 "
    "28FF000001020304\n"
    "          | start 0 | raw '@000C0033*\\r' | poll --every 500 0-1 level,temperature\n"
    "\n"
    "A frame that answers another request (a late reply, say) is shown and skipped.\n"
    "The device is held for this program alone while it runs (flock and TIOCEXCL, as picocom\n"
    "does); a device that another program holds is refused.\n"
    "exit status: 0 good reply, 1 busy reply, 2 no reply, 3 bad FCS, 4 garbled reply,\n"
    "             64 usage, 69 device error or device in use\n";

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
    const CommandLine line = ParseCommandLine({argv + 1, argv + argc});
    if (!line.error.empty()) return UsageError(line.error);
    if (line.action == CommandLine::Action::Help) {
        std::fputs(Usage, stdout);
        return 0;
    }
    if (line.action == CommandLine::Action::Version) {
        std::printf("sondrix-host %s\n", SONDRIX_VERSION);
        return 0;
    }

    // Ctrl+C ends a poll with its summary; the wait it interrupts is not restarted.
    struct sigaction sa {};
    sa.sa_handler = OnSignal;
    sigaction(SIGINT, &sa, nullptr);
    sigaction(SIGTERM, &sa, nullptr);
    SessionOptions options;
    options.timeout = line.timeout;
    options.stop = &stopRequested;

    HostSession session(options);
    std::string error;
    if (session.Open(line.device, error) != HostPort::OpenStatus::Opened) {
        std::fprintf(stderr, "sondrix-host: %s\n", error.c_str());
        return ExitDevice;
    }
    return session.Run(line.plan);
}

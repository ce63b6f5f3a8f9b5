// The control API under load, the real program headless on a pseudo-terminal with the API on
// loopback. Two lines:
//  - GET /status on one kept-alive connection: the median answer time (goal <= 1 ms);
//  - the host's status turnaround with 100 clients polling GET /status at 10 Hz, against the
//    same program unpolled, in alternating blocks (goal: the median at most 10 % higher).
// Always exits 0.
//
//   api-load [--requests N] [--clients N]

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "BenchPty.h"
#include "Exchanges.h"
#include "ProgramRun.h"

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

// Host exchanges per side in each quiet/polled round, and also the lowest value --requests can
// take.
constexpr int Block = 250;

// A kept-alive HTTP/1.1 connection to the API: one GET at a time, its whole answer read.
class HttpConnection {
public:
    // If connect fails, fd_ is -1 and Valid is false. TCP_NODELAY sends each small GET at once
    // instead of holding it back.
    explicit HttpConnection(int port) {
        fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(static_cast<std::uint16_t>(port));
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (::connect(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
            ::close(fd_);
            fd_ = -1;
        }
        const int one = 1;
        if (fd_ >= 0) ::setsockopt(fd_, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    }
    ~HttpConnection() {
        if (fd_ >= 0) ::close(fd_);
    }
    HttpConnection(const HttpConnection&) = delete;
    HttpConnection& operator=(const HttpConnection&) = delete;

    bool Valid() const { return fd_ >= 0; }

    // The status code of the answer, or 0 when the connection failed.
    int Get(const char* path) {
        const std::string request =
            std::string("GET ") + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";
        if (::send(fd_, request.data(), request.size(), MSG_NOSIGNAL) !=
            static_cast<ssize_t>(request.size()))
            return 0;
        std::string data;
        char buffer[8192];
        std::size_t headEnd = std::string::npos;
        std::size_t length = 0;
        while (true) {
            if (headEnd == std::string::npos) {
                headEnd = data.find("\r\n\r\n");
                if (headEnd != std::string::npos) {
                    const std::size_t at = data.find("Content-Length: ");
                    length =
                        at == std::string::npos ? 0 : std::strtoul(&data[at + 16], nullptr, 10);
                }
            }
            // Example: blank line at offset 100 and length 50 means 154 bytes are needed.
            if (headEnd != std::string::npos && data.size() >= headEnd + 4 + length) break;
            const ssize_t n = ::recv(fd_, buffer, sizeof buffer, 0);
            // A closed connection or a receive error gives status 0.
            if (n <= 0) return 0;
            data.append(buffer, static_cast<std::size_t>(n));
        }
        // The code begins after the 9 bytes of "HTTP/1.1 ", so "HTTP/1.1 200 OK" gives 200.
        return std::atoi(data.c_str() + 9);
    }

private:
    int fd_ = -1;
};

// Binding to port 0 lets the kernel pick a free loopback port; the socket is closed so the program
// can listen on it.
int FreePort() {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
    socklen_t size = sizeof address;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size);
    ::close(fd);
    return ntohs(address.sin_port);
}

double SinceUs(Clock::time_point start) {
    return std::chrono::duration<double, std::micro>(Clock::now() - start).count();
}

// Sends requests + 200 GETs in sequence; the first 200 warm up and are not timed. Any answer other
// than 200 stops the loop.
void StatusLatency(int port, int requests) {
    HttpConnection connection(port);
    std::vector<double> us;
    for (int i = 0; i < requests + 200 && connection.Valid(); ++i) {
        const auto start = Clock::now();
        if (connection.Get("/api/v1/status") != 200) break;
        if (i >= 200) us.push_back(SinceUs(start));
    }
    // There are exactly requests samples only when every GET succeeded.
    if (us.size() != static_cast<std::size_t>(requests)) {
        std::printf("api GET /status: the API did not answer: NO VERDICT\n");
        return;
    }
    const double p50 = Percentile(us, 0.5);
    std::printf(
        "api GET /status (%d requests, loopback, kept alive): p50 %.0f us p99 %.0f us max "
        "%.0f us (goal p50 <= 1000 us): %s\n",
        requests, p50, Percentile(us, 0.99), Percentile(us, 1.0), p50 <= 1000 ? "PASS" : "MISS");
}

// Each poller thread keeps its own connection and wakes every 100 ms. It sends only while polling
// is set, so the same threads exist in both the quiet and the polled blocks. The host exchanges
// alternate a quiet block and a polled block, so any slow drift in the program falls on both sides
// alike.
void PolledTurnaround(int port, BenchPty& pty, int requests, int clients) {
    const std::string status = Frame("@000C00");
    const std::string idle = Frame("@000C020007");
    std::atomic<bool> polling{false};
    std::atomic<bool> done{false};
    std::atomic<long> polls{0};
    std::atomic<long> failures{0};
    std::vector<std::thread> pollers;
    for (int c = 0; c < clients; ++c) {
        pollers.emplace_back([&, c] {
            HttpConnection connection(port);
            // Spread over the period, as independent scripts would be.
            auto next = Clock::now() + std::chrono::milliseconds(c * 100 / clients);
            while (!done) {
                std::this_thread::sleep_until(next);
                next += 100ms;
                if (!polling) continue;
                if (connection.Get("/api/v1/status") == 200) {
                    ++polls;
                } else {
                    ++failures;
                }
            }
        });
    }
    std::vector<double> quiet;
    std::vector<double> polled;
    bool ok = true;
    // The 200 warm-up exchanges are checked but not recorded.
    for (int i = 0; i < 200 && ok; ++i)
        ok = Exchange(pty, status, idle) >= 0;  // warm-up
    double polledSeconds = 0;                   // while the pollers were on
    // Runs ceil(requests / Block) rounds: 2000 gives 8 rounds of 250 per side, and 300 gives 2
    // rounds, or 500 per side.
    for (int sent = 0; ok && sent < requests; sent += Block) {
        for (int side = 0; side < 2 && ok; ++side) {
            const auto blockStart = Clock::now();
            polling = side == 1;
            // 150 ms is longer than the 100 ms poll period, so every poller has seen the new flag
            // at least once.
            std::this_thread::sleep_for(150ms);  // every poller has started or stopped
            for (int i = 0; i < Block && ok; ++i) {
                const double us = Exchange(pty, status, idle);
                ok = us >= 0;
                (side == 1 ? polled : quiet).push_back(us);
            }
            // The polled time includes the 150 ms settle, so polls per second are measured over
            // the same span that the polls fall in.
            if (side == 1)
                polledSeconds += std::chrono::duration<double>(Clock::now() - blockStart).count();
        }
    }
    polling = false;
    // Each poller notices done at its next tick, within 100 ms, and join waits for that.
    done = true;
    for (std::thread& t : pollers)
        t.join();
    if (!ok || failures > 0) {
        std::printf("api polling: a host reply or a poll failed (%ld): NO VERDICT\n",
                    failures.load());
        return;
    }
    const double q50 = Percentile(quiet, 0.5);
    const double p50 = Percentile(polled, 0.5);
    // For example, 440 us polled over 400 us quiet gives 1.100, which is still a pass.
    const double ratio = p50 / q50;
    std::printf(
        "api polling (%d clients at 10 Hz, %.0f polls/s, %zu host requests each way): "
        "host turnaround p50 %.0f us p99 %.0f us polled | %.0f us p99 %.0f us unpolled | "
        "ratio p50 %.3f (goal <= 1.10): %s\n",
        clients, static_cast<double>(polls) / std::max(polledSeconds, 1e-9), polled.size(), p50,
        Percentile(polled, 0.99), q50, Percentile(quiet, 0.99), ratio,
        ratio <= 1.10 ? "PASS" : "MISS");
}

}  // namespace

int main(int argc, char** argv) {
    int requests = 2000;
    int clients = 100;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--requests") == 0 && i + 1 < argc) {
            // A missing or non-numeric value reads as 0 and is raised to 250.
            requests = std::max(Block, std::atoi(argv[++i]));
        } else if (std::strcmp(argv[i], "--clients") == 0 && i + 1 < argc) {
            clients = std::max(1, std::atoi(argv[++i]));
        } else {
            std::fprintf(stderr, "usage: api-load [--requests N] [--clients N]\n");
            // A bad argument prints the usage but still exits 0.
            return 0;
        }
    }
    const int port = FreePort();
    BenchPty pty;
    ProgramRun run(SONDRIX_BINARY, pty.SlavePath());
    // Writes the program's INI before Start, with CRLF line ends and the API listening on the port
    // FreePort found.
    run.WriteIni("[APP CONFIG]\r\nConvertTime=1000\r\n[CONTROL API]\r\nListen=127.0.0.1:" +
                 std::to_string(port) + "\r\n");
    run.Start(ProgramRun::Mode::Headless);
    // The program's first frame must match the start-up reply exactly, within 15 s.
    if (pty.ReadFrame(Clock::now() + 15s) != Frame("@0083029100")) {
        std::printf("api-load: the program sent no start-up reply: NO VERDICT\n");
        return 0;
    }
    // The start-up measurement ends; while the host talks no other one starts.
    const auto patience = Clock::now() + 10s;
    // Repeats a status exchange every 50 ms until one succeeds or 10 s pass; after that the loop
    // ends either way.
    while (Clock::now() < patience && Exchange(pty, Frame("@000C00"), Frame("@000C020007")) < 0)
        std::this_thread::sleep_for(50ms);
    // The plain latency runs first, on its own, before any pollers exist.
    StatusLatency(port, requests);
    PolledTurnaround(port, pty, requests, clients);
    return 0;
}

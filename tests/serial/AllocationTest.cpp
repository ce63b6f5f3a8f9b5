/*
 * Checks that the serial reply path allocates nothing once it is warmed up. Global operator new
 * and delete are replaced by ones that count every allocation in the process and use malloc and
 * free. A SerialLink talks to a pty peer, and its hook answers each request. After 20 warm-up
 * round trips, 200 more must leave the count unchanged. Under ThreadSanitizer or AddressSanitizer
 * the counting is compiled out and the test is skipped.
 */
#include <gtest/gtest.h>
#include <poll.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <string_view>

#include "PortsFolder.h"
#include "PtyPeer.h"
#include "TestMainThread.h"
#include "serial/LinkStatus.h"
#include "serial/SerialLink.h"

using namespace serial;

#if defined(__SANITIZE_THREAD__) || defined(__SANITIZE_ADDRESS__)
// The sanitizers supply their own allocator, so replacing operator new here is left out.
#define SONDRIX_COUNTS_ALLOCATIONS 0
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer) || __has_feature(address_sanitizer)
#define SONDRIX_COUNTS_ALLOCATIONS 0
#endif
#endif
#ifndef SONDRIX_COUNTS_ALLOCATIONS
#define SONDRIX_COUNTS_ALLOCATIONS 1
#endif

#if SONDRIX_COUNTS_ALLOCATIONS
namespace {
// Atomic because the reader and writer threads allocate too. Relaxed order is enough, since only
// the total is compared.
std::atomic<long> allocations{0};
}

// Counts every allocation of the process, on every thread.
void* operator new(std::size_t size) {
    allocations.fetch_add(1, std::memory_order_relaxed);
    // A zero-size request is raised to 1, so new still returns a distinct non-null pointer.
    if (void* memory = std::malloc(size == 0 ? 1 : size)) return memory;
    throw std::bad_alloc();
}
// Both deletes use free, to match the malloc in operator new.
void operator delete(void* memory) noexcept {
    std::free(memory);
}
void operator delete(void* memory, std::size_t) noexcept {
    std::free(memory);
}
#endif

namespace {

using namespace std::chrono_literals;

constexpr std::string_view Request = "@00AB*\r";
constexpr std::string_view Reply = "#00AB*\r";

TEST(ReplyPath, AllocatesNothingOnceRunning) {
#if !SONDRIX_COUNTS_ALLOCATIONS
    GTEST_SKIP() << "the sanitizer's allocator cannot be counted";
#else
    PortsFolder folder;
    PtyPeer peer;
    folder.Link(1, peer.SlavePath());
    TestMainThread mainThread;
    int delivered = 0;
    int written = 0;
    // The batch hook must call ComWrite on the link it is passed to at construction, so it reaches
    // the link through this pointer, set before ComOpen.
    SerialLink* self = nullptr;
    SerialLink link(folder.ProgramDir(), mainThread,
                    {[&](std::string_view batch) {
                         ++delivered;
                         // Only the exact request text is answered; anything else is counted but
                         // gets no reply.
                         if (batch == Request) self->ComWrite(Reply);
                     },
                     [&](LinkStatus status) {
                         if (status == LinkStatus::Written) ++written;
                     }});
    self = &link;
    ASSERT_TRUE(link.ComOpen(1));

    // Request in, batch to the main thread, reply handed to the writer, reply out, result back.
    auto roundTrip = [&] {
        // Waiting for one more delivery and one more Written status keeps round trips from
        // overlapping.
        const int target = delivered + 1;
        if (::write(peer.MasterFd(), Request.data(), Request.size()) !=
            static_cast<ssize_t>(Request.size()))
            return false;
        if (!mainThread.RunUntil([&] { return delivered == target && written == target; }, 3000ms))
            return false;
        char got[16];
        std::size_t have = 0;
        // The reply may come back in several reads; the loop gathers them until the reply's length
        // is in.
        while (have < Reply.size()) {
            pollfd watch{peer.MasterFd(), POLLIN, 0};
            if (::poll(&watch, 1, 3000) <= 0) return false;
            const ssize_t n = ::read(peer.MasterFd(), got + have, sizeof got - have);
            if (n <= 0) return false;
            have += static_cast<std::size_t>(n);
        }
        return std::string_view(got, have) == Reply;
    };
    // Warm-up lets one-time allocations happen before the count starts.
    for (int i = 0; i < 20; ++i)
        ASSERT_TRUE(roundTrip());
    const long before = allocations.load();
    int good = 0;
    for (int i = 0; i < 200; ++i)
        good += roundTrip() ? 1 : 0;
    const long used = allocations.load() - before;
    EXPECT_EQ(good, 200);
    EXPECT_EQ(used, 0) << "allocations in 200 round trips";
#endif
}

}  // namespace

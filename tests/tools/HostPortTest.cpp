// The host tool holds its device as serial tools do, over real pseudo-terminals.
#include <gtest/gtest.h>

#include "PortHolder.h"
#include "PtyPeer.h"
#include "tools/HostPort.h"

using namespace hosttool;

namespace {

struct HolderCase {
    const char* name;
    bool exclusiveMode;
    bool lock;
    friend void PrintTo(const HolderCase& c, std::ostream* os) { *os << c.name; }
};

class HeldDevice : public ::testing::TestWithParam<HolderCase> {};

TEST_P(HeldDevice, IsRefusedAsInUse) {
    // TIOCEXCL alone counts too: root passes it at open, and it is read back.
    PtyPeer peer;
    const HolderCase& c = GetParam();
    PortHolder holder(peer.SlavePath(), c.exclusiveMode, c.lock);
    ASSERT_TRUE(holder.Holding());
    HostPort port;
    std::string message;
    EXPECT_EQ(port.Open(peer.SlavePath(), message), HostPort::OpenStatus::InUse);
    EXPECT_EQ(message, peer.SlavePath() + " is in use by another program; end that one first");
}

INSTANTIATE_TEST_SUITE_P(Holders, HeldDevice,
                         ::testing::Values(HolderCase{"Lock", false, true},
                                           HolderCase{"ExclusiveModeAndLock", true, true},
                                           HolderCase{"ExclusiveModeOnly", true, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(HostPort, KeepsOthersOutUntilClosed) {
    PtyPeer peer;
    HostPort first;
    std::string message;
    ASSERT_EQ(first.Open(peer.SlavePath(), message), HostPort::OpenStatus::Opened) << message;
    // Ordinary programs meet TIOCEXCL; a second host tool, root or not, meets the lock.
    EXPECT_EQ(OpenAsOrdinaryUser(peer.SlavePath()), OtherOpen::Busy);
    HostPort second;
    EXPECT_EQ(second.Open(peer.SlavePath(), message), HostPort::OpenStatus::InUse);

    first.Close();
    // TIOCEXCL would stay on the pty slave while its master lives, were it not lifted.
    EXPECT_EQ(OpenAsOrdinaryUser(peer.SlavePath()), OtherOpen::Opened);
    EXPECT_EQ(second.Open(peer.SlavePath(), message), HostPort::OpenStatus::Opened) << message;
}

TEST(HostPort, LetsGoWhenDestroyed) {
    PtyPeer peer;
    std::string message;
    {
        HostPort scoped;
        ASSERT_EQ(scoped.Open(peer.SlavePath(), message), HostPort::OpenStatus::Opened);
    }
    EXPECT_EQ(OpenAsOrdinaryUser(peer.SlavePath()), OtherOpen::Opened);
    HostPort next;
    EXPECT_EQ(next.Open(peer.SlavePath(), message), HostPort::OpenStatus::Opened) << message;
}

TEST(HostPort, OtherFailuresAreNotInUse) {
    HostPort port;
    std::string message;
    EXPECT_EQ(port.Open("/nonexistent/tty", message), HostPort::OpenStatus::Failed);
    EXPECT_EQ(message, "cannot open /nonexistent/tty: No such file or directory");
    EXPECT_EQ(port.Open("/dev/null", message), HostPort::OpenStatus::Failed);
    EXPECT_EQ(message.rfind("/dev/null is not a serial line", 0), 0u) << message;
}

}  // namespace

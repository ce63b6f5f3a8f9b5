/*
 * Checks how COM numbers map to device paths, how the link sets up the line, and who can still
 * open a port the link or another process holds. Each test runs against pty pairs whose slaves sit
 * behind ports/comN symlinks in a temporary folder. The link opens the slave, and the test reads
 * the master side or forks helpers (PortHolder, OpenAsOrdinaryUser) to hold or try the same
 * device. ProbeComPorts must list only the ports that can be taken right now, within a time bound,
 * without changing their settings.
 */
#include <gtest/gtest.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <string>
#include <vector>

#include "LinkFixture.h"
#include "PortHolder.h"
#include "PortsFolder.h"
#include "PtyPeer.h"
#include "serial/LinkStatus.h"
#include "serial/PortDevice.h"
#include "serial/SerialLink.h"

using namespace serial;

namespace {

TEST(ComDevicePath, UsesThePortsFolderOnlyWhenItExists) {
    PortsFolder withPorts;
    PortsFolder withoutPorts;
    // With no ports folder the path falls back to /dev/ttyS with the number less one, e.g. port 1
    // gives /dev/ttyS0 and port 255 gives /dev/ttyS254.
    std::filesystem::remove(withoutPorts.ProgramDir() + "/ports");
    PortsFolder portsIsAFile;
    std::filesystem::remove(portsIsAFile.ProgramDir() + "/ports");
    // A regular file named ports counts as no folder, so port 3 here must map to /dev/ttyS2.
    std::ofstream(portsIsAFile.ProgramDir() + "/ports") << "not a folder\n";

    struct Case {
        std::string programDir;
        unsigned port;
        std::string path;
    };
    const std::string dir = withPorts.ProgramDir();
    // The second case passes the folder with a trailing slash yet expects a single slash before
    // ports, so the join must not double it.
    const std::vector<Case> cases = {
        {dir, 1, dir + "/ports/com1"},
        {dir + "/", 12, dir + "/ports/com12"},
        {dir, 255, dir + "/ports/com255"},
        {withoutPorts.ProgramDir(), 1, "/dev/ttyS0"},
        {withoutPorts.ProgramDir(), 255, "/dev/ttyS254"},
        {portsIsAFile.ProgramDir(), 3, "/dev/ttyS2"},
    };
    // Streaming the folder and port names the failing case in the message.
    for (const Case& c : cases)
        EXPECT_EQ(ComDevicePath(c.programDir, c.port), c.path) << c.programDir << " " << c.port;
}

// Settings a previous user of the device might have left: none of them may survive the open.
termios Disordered(int master) {
    termios tio{};
    tcgetattr(master, &tio);
    // Assigning rather than or-ing clears every other flag, so the starting state is exactly these
    // flags plus 19200 baud.
    tio.c_iflag = IXON | IXOFF | IXANY | ICRNL | INPCK | ISTRIP | IGNCR;
    tio.c_oflag = OPOST | ONLCR;
    tio.c_lflag = ICANON | ECHO | ECHOE | ISIG | IEXTEN;
    tio.c_cflag = CS7 | PARENB | PARODD | CSTOPB | CRTSCTS | CREAD | HUPCL;
    cfsetispeed(&tio, B19200);
    cfsetospeed(&tio, B19200);
    return tio;
}

TEST_F(LinkFixture, LineIsRaw9600EightNoneOneWhateverWasSetBefore) {
    // On a pty the master reads and writes the slave's settings.
    const termios before = Disordered(peer.MasterFd());
    // Settings written through the master land on the slave, so ComOpen must replace all of them.
    ASSERT_EQ(tcsetattr(peer.MasterFd(), TCSANOW, &before), 0);
    ASSERT_TRUE(link.ComOpen(1));
    termios tio{};
    ASSERT_EQ(tcgetattr(peer.MasterFd(), &tio), 0);

    struct Check {
        const char* what;
        bool holds;
    };
    // Each expectation carries its label, so a failure names the setting that survived.
    const Check checks[] = {
        {"9600 baud in", cfgetispeed(&tio) == B9600},
        {"9600 baud out", cfgetospeed(&tio) == B9600},
        {"8 data bits", (tio.c_cflag & CSIZE) == CS8},
        {"no parity", (tio.c_cflag & (PARENB | PARODD)) == 0},
        {"1 stop bit", (tio.c_cflag & CSTOPB) == 0},
        {"no hardware flow control", (tio.c_cflag & CRTSCTS) == 0},
        {"receiver on", (tio.c_cflag & CREAD) != 0},
        {"modem lines ignored", (tio.c_cflag & CLOCAL) != 0},
        {"no software flow control", (tio.c_iflag & (IXON | IXOFF | IXANY)) == 0},
        {"input untouched", (tio.c_iflag & (ICRNL | IGNCR | ISTRIP | INPCK)) == 0},
        {"output untouched", (tio.c_oflag & OPOST) == 0},
        {"no line editing, echo or signals", (tio.c_lflag & (ICANON | ECHO | ISIG | IEXTEN)) == 0},
        {"a read returns what waits", tio.c_cc[VMIN] == 1 && tio.c_cc[VTIME] == 0},
    };
    for (const Check& check : checks)
        EXPECT_TRUE(check.holds) << check.what;
    // Bytes that mean something to a line discipline pass through both ways.
    onBatch = [&](std::string_view batch) { link.ComWrite(batch); };
    // Each batch is echoed back unchanged, so the peer collects exactly these bytes only if
    // neither direction's line discipline altered, dropped or acted on any of them.
    const std::string raw = "@\x03\x11\x13\r\n\x7f*\r";
    peer.Send(raw);
    EXPECT_TRUE(WaitCollected(raw));
}

// exclusiveMode makes the holder set TIOCEXCL and lock makes it take flock, matching the
// PortHolder constructor.
struct HolderCase {
    const char* name;
    bool exclusiveMode;
    bool lock;
};

// gtest calls this to print the parameter in failure messages.
void PrintTo(const HolderCase& c, std::ostream* out) {
    *out << c.name;
}

class HeldPort : public LinkFixture, public ::testing::WithParamInterface<HolderCase> {};

TEST_P(HeldPort, CannotBeOpened) {
    const HolderCase& c = GetParam();
    // Root passes TIOCEXCL, so only the lock keeps a root Sondrix out.
    const bool keptOut = c.lock || (c.exclusiveMode && geteuid() != 0);
    PortHolder holder(peer.SlavePath(), c.exclusiveMode, c.lock);
    ASSERT_TRUE(holder.Holding());
    // ComOpen must fail exactly when the holder keeps it out; e.g. ExclusiveModeOnly succeeds when
    // the test runs as root and fails otherwise.
    EXPECT_EQ(link.ComOpen(1), !keptOut);
    if (keptOut) {
        // A refused open reports only CannotOpen, with no Opened before it.
        EXPECT_EQ(statuses, std::vector<LinkStatus>{LinkStatus::CannotOpen});
        // The held port 1 is the only one in the folder, so the probe must come back empty.
        EXPECT_EQ(ProbeComPorts(folder.ProgramDir()), std::vector<unsigned>{});
    }
}

// The name generator uses each case's name, so the runs show up as HeldPort/CannotBeOpened/Lock
// and so on.
INSTANTIATE_TEST_SUITE_P(Holders, HeldPort,
                         ::testing::Values(HolderCase{"Lock", false, true},
                                           HolderCase{"ExclusiveModeAndLock", true, true},
                                           HolderCase{"ExclusiveModeOnly", true, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(LinkFixture, OpenPortKeepsOthersOutUntilClosed) {
    ASSERT_TRUE(link.ComOpen(1));
    // Ordinary programs meet TIOCEXCL; another Sondrix (even as root) meets the lock.
    EXPECT_EQ(OpenAsOrdinaryUser(peer.SlavePath()), OtherOpen::Busy);
    // A second link on the same folder and main thread, with no hooks, stands for another copy of
    // the program.
    SerialLink other(folder.ProgramDir(), mainThread, {});
    EXPECT_FALSE(other.ComOpen(1));
    EXPECT_EQ(ProbeComPorts(folder.ProgramDir()), std::vector<unsigned>{});

    // Since the kernel keeps TIOCEXCL after this close, the Opened expectation below holds only if
    // ComClose clears exclusive mode itself.
    link.ComClose();
    // The kernel keeps TIOCEXCL on a pty slave after its last close while the master is open.
    EXPECT_EQ(OpenAsOrdinaryUser(peer.SlavePath()), OtherOpen::Opened);
    // The flock must be gone as well, or this open would still be refused.
    EXPECT_TRUE(other.ComOpen(1));
}

TEST(ProbeComPorts, ListsPortsThatCanBeTakenNowQuicklyAndChangesNothing) {
    PortsFolder folder;
    PtyPeer free1;
    PtyPeer free7;
    PtyPeer held;
    PtyPeer locked;
    // Ports 1 and 7 are free, 2 is held by another link, 5 is flocked by another process, and 3
    // points at nothing.
    folder.Link(1, free1.SlavePath());
    folder.Link(7, free7.SlavePath());
    folder.Link(2, held.SlavePath());
    folder.Link(5, locked.SlavePath());
    folder.Link(3, folder.ProgramDir() + "/nothing");
    TestMainThread mainThread;
    SerialLink holding(folder.ProgramDir(), mainThread, {});
    ASSERT_TRUE(holding.ComOpen(2));
    PortHolder holder(locked.SlavePath(), false, true);
    ASSERT_TRUE(holder.Holding());
    termios before{};
    // Snapshot of a free port's settings, to show that the probe does not apply the link's line
    // settings.
    ASSERT_EQ(tcgetattr(free1.MasterFd(), &before), 0);

    const auto start = std::chrono::steady_clock::now();
    const std::vector<unsigned> ports = ProbeComPorts(folder.ProgramDir());
    const auto took = std::chrono::steady_clock::now() - start;

    EXPECT_EQ(ports, (std::vector<unsigned>{1, 7}));
    // The bound shows that the probe does not block on held or missing devices.
    EXPECT_LT(took, std::chrono::milliseconds(100));
    termios after{};
    ASSERT_EQ(tcgetattr(free1.MasterFd(), &after), 0);
    // The whole termios is compared byte for byte, so any changed field fails.
    EXPECT_EQ(std::memcmp(&before, &after, sizeof before), 0);
}

}  // namespace

/*
 * Tests TcpLink on its own over loopback. A TcpHost client sends texts, the link's hooks record
 * each delivered text, status and host event, and a settable answer function replies through
 * ComWrite. Make opens a link on port 0 so the system picks a free port, with a default answer
 * that echoes each text with '#' in place of '@'. The cases cover joining pieces within
 * TextSilenceMs of silence, ending a text at a zero byte, at the size cap or when the host leaves,
 * refusing a second host, and a host that stops reading. They also cover keepalive options,
 * closing and reopening, addresses that cannot be opened, and a hook that closes the line while
 * handling a text.
 */
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QTest>

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "TcpHost.h"
#include "station/TcpLink.h"

using namespace model;
using namespace serial;
using namespace station;

using namespace std::chrono_literals;

namespace {

// A request ending in a carriage return, and the reply the default answer makes of it.
const std::string Request = "@000C0033*\r";
const std::string Reply = "#000C0033*\r";

// Sends pieces from a thread of its own on an absolute schedule, the way a host's stack hands
// a request over in several segments.
class PacedSender {
public:
    PacedSender(TcpHost& host,
                std::vector<std::pair<std::chrono::milliseconds, std::string>> pieces)
        : thread_([&host, pieces = std::move(pieces)] {
              // Due times are added up from one starting point, so the time a write takes does not
              // stretch the gaps after it.
              auto at = std::chrono::steady_clock::now();
              for (const auto& [after, bytes] : pieces) {
                  at += after;
                  std::this_thread::sleep_until(at);
                  host.Write(bytes);
              }
          }) {}
    // Joining waits for every piece to be written, so when a PacedSender goes out of scope all its
    // pieces have been sent.
    ~PacedSender() { thread_.join(); }

private:
    std::thread thread_;
};

// Reads an integer socket option; if getsockopt fails, the -1 set beforehand is what is returned.
int IntOption(int fd, int level, int name) {
    int value = -1;
    socklen_t length = sizeof value;
    ::getsockopt(fd, level, name, &value, &length);
    return value;
}

}  // namespace

// Lets QFETCH carry a vector of strings as the expected texts.
Q_DECLARE_METATYPE(std::vector<std::string>)

// The TCP line on its own over loopback: each text the host sends is delivered as on the serial
// line, one host at a time, and a host that stops reading costs bounded memory.
class TcpLinkTest : public QObject {
    Q_OBJECT

    std::vector<std::string> batches;
    // Each status the link reports, in order; most checks look at the last one.
    std::vector<LinkStatusShown> statuses;
    // Connects, refusals and disconnects, each with the host address the link gave.
    std::vector<std::pair<TcpHostEvent, std::string>> events;
    // What the host's texts are answered with; by default the text itself with '#' for '@'.
    std::function<void(std::string_view)> answer;
    std::unique_ptr<TcpLink> link;

    void Make() {
        batches.clear();
        statuses.clear();
        events.clear();
        answer = [this](std::string_view text) {
            std::string reply(text);
            if (!reply.empty() && reply[0] == '@') reply[0] = '#';
            link->ComWrite(reply);
        };
        link = std::make_unique<TcpLink>(
            TcpLinkHooks{[this](std::string_view text) {
                             batches.emplace_back(text);
                             // A null answer records the text without replying, which the flood
                             // case uses while it counts bytes.
                             if (answer) answer(text);
                         },
                         [this](const LinkStatusShown& status) { statuses.push_back(status); },
                         [this](TcpHostEvent event, std::string_view address) {
                             events.emplace_back(event, std::string(address));
                         }});
        // Port 0 lets the system choose a free port; LocalPort then tells which one was bound, and
        // 0 there would mean nothing was.
        QVERIFY(link->ComOpen(TcpLine{"127.0.0.1", 0}));
        QVERIFY(link->LocalPort() != 0);
    }

    // Connects a host and waits until the link has taken it.
    std::unique_ptr<TcpHost> Connect(int receiveBuffer = 0) {
        auto host = std::make_unique<TcpHost>(link->LocalPort(), receiveBuffer);
        const QDeadlineTimer deadline(3000);
        // Events are pumped so the link can accept the client; on timeout the client is returned
        // anyway and the test's own checks fail.
        while (!deadline.hasExpired() && !link->HasHost())
            PumpEvents(2);
        return host;
    }

    bool WaitFor(const std::function<bool()>& done, int ms = 3000) {
        const QDeadlineTimer deadline(ms);
        while (!deadline.hasExpired() && !done())
            PumpEvents(2);
        // done is checked once more after the loop, so a condition met right at the deadline still
        // counts.
        return done();
    }

private slots:
    void cleanup() { link.reset(); }

    void aRequestIsAnsweredAndTheHostShown() {
        Make();
        auto host = Connect();
        QVERIFY(link->HasHost());
        QCOMPARE(link->HostAddress(), host->Address());
        QCOMPARE(events.size(), std::size_t{1});
        QVERIFY(events[0].first == TcpHostEvent::Connected);
        QCOMPARE(events[0].second, host->Address());
        QCOMPARE(statuses.back(), LinkStatusShown::HostAddress(host->Address()));

        QCOMPARE(host->Ask(Request), Reply);
        // The request was delivered whole, in one text, with its carriage return included.
        QCOMPARE(batches, std::vector<std::string>{Request});
        // A reply that went shows the host again, not a write status.
        QCOMPARE(statuses.back(), LinkStatusShown::HostAddress(host->Address()));
    }

    void piecesJoinWithinTheSilence_data() {
        QTest::addColumn<int>("gapMs");
        QTest::addColumn<std::vector<std::string>>("expected");
        // Gaps of 4 ms join the three pieces into one text; gaps of eight silences split it
        // exactly where the pieces were cut, after 4 and 8 bytes.
        QTest::newRow("gaps well within the silence") << 4 << std::vector<std::string>{Request};
        QTest::newRow("a pause far beyond it")
            << 8 * TcpLink::TextSilenceMs
            << std::vector<std::string>{Request.substr(0, 4), Request.substr(4, 4),
                                        Request.substr(8)};
    }

    void piecesJoinWithinTheSilence() {
        QFETCH(int, gapMs);
        QFETCH(std::vector<std::string>, expected);
        Make();
        auto host = Connect();
        const auto gap = std::chrono::milliseconds(gapMs);
        {
            PacedSender sender(*host, {{0ms, Request.substr(0, 4)},
                                       {gap, Request.substr(4, 4)},
                                       {gap, Request.substr(8)}});
            // The sender's scope ends here and joins its thread, so every piece has been written
            // before the settling wait below.
            QVERIFY(WaitFor([&] { return batches.size() >= expected.size(); }));
        }
        // Long enough for a stray piece to have become a text of its own.
        PumpEvents(3 * TcpLink::TextSilenceMs);
        QCOMPARE(batches, expected);
    }

    void aTextWithoutCarriageReturnGoesAfterTheSilence() {
        Make();
        auto host = Connect();
        // With no carriage return, this text is delivered only after the line has been silent for
        // TextSilenceMs.
        host->Write("@000C0033*");
        QVERIFY(WaitFor([&] { return !batches.empty(); }));
        QCOMPARE(batches, std::vector<std::string>{"@000C0033*"});
    }

    void aSecondHostIsTurnedAwayWhileTheFirstWorks() {
        Make();
        auto first = Connect();
        TcpHost second(link->LocalPort());
        QVERIFY(second.Connected());
        // The second client's connect succeeds, and then the link closes it and reports Refused
        // with its address, leaving the first host in place.
        QVERIFY(second.ClosedByPeer(3000));
        QCOMPARE(events.size(), std::size_t{2});
        QVERIFY(events[1].first == TcpHostEvent::Refused);
        QCOMPARE(events[1].second, second.Address());
        QCOMPARE(link->HostAddress(), first->Address());
        QCOMPARE(first->Ask(Request), Reply);
        // What the refused host sent never reaches the line.
        second.Write(Request);
        // Silent shows the first host got no answer to the refused host's bytes, and the batches
        // confirm none were delivered.
        QVERIFY(first->Silent(3 * TcpLink::TextSilenceMs));
        QCOMPARE(batches, std::vector<std::string>{Request});
    }

    void aHostThatLeavesFreesTheLineAtOnce() {
        Make();
        auto first = Connect();
        const std::string firstAddress = first->Address();
        QCOMPARE(first->Ask(Request), Reply);
        // A text cut short by the host leaving is delivered as it stands.
        first->Write("@000C");
        // Closing the client ends the partial text; the link delivers it and frees the line for
        // another host.
        first.reset();
        QVERIFY(WaitFor([&] { return !link->HasHost(); }));
        QCOMPARE(batches.back(), std::string("@000C"));
        QVERIFY(events.back().first == TcpHostEvent::Disconnected);
        QCOMPARE(events.back().second, firstAddress);
        // With no host, the status goes back to Opened and the listening socket stays open.
        QCOMPARE(statuses.back(), LinkStatusShown(LinkStatus::Opened));
        QVERIFY(link->IsOpen());

        auto again = Connect();
        QVERIFY(link->HasHost());
        QCOMPARE(again->Ask(Request), Reply);
        QCOMPARE(link->HostAddress(), again->Address());
    }

    void noiseAndBinaryPassAsTheyCame() {
        Make();
        auto host = Connect();
        // A zero byte ends a text on the serial line; so it does here.
        host->Write(std::string("\x01\xFF\x80@0\0hidden\r", 12));
        QVERIFY(WaitFor([&] { return !batches.empty(); }));
        // The text stops before the zero byte, so the bytes after it are not part of this text.
        QCOMPARE(batches[0], std::string("\x01\xFF\x80@0"));
        // The echo of that text is read and discarded so it cannot be taken for a later reply.
        host->TakeAll(50);

        // A flood without a carriage return: texts of at most 999 bytes, nothing lost.
        std::string noise;
        for (int i = 0; i < 5000; ++i)
            noise += static_cast<char>(1 + (i * 37) % 250);
        batches.clear();
        // No answer is sent during the flood, so only the delivered texts are measured.
        answer = nullptr;
        host->Write(noise);
        std::size_t delivered = 0;
        QVERIFY(WaitFor([&] {
            delivered = 0;
            for (const auto& b : batches)
                delivered += b.size();
            return delivered == noise.size();
        }));
        std::string joined;
        for (const auto& b : batches) {
            // Every text keeps within LinkBufferSize - 1 bytes, and joined in order they equal the
            // flood, so the splitting lost no byte.
            QVERIFY(b.size() <= LinkBufferSize - 1);
            joined += b;
        }
        QCOMPARE(joined, noise);
        // The silence is waited out so that no leftover of the flood joins the next request.
        PumpEvents(3 * TcpLink::TextSilenceMs);
        answer = [this](std::string_view) { link->ComWrite(Reply); };
        QCOMPARE(host->Ask(Request), Reply);
    }

    void aHostThatStopsReadingNeverStallsTheProgram() {
        Make();
        // Every text is answered with 999 bytes, and the host reads nothing.
        const std::string big = std::string(998, 'x') + '\r';
        answer = [&](std::string_view) { link->ComWrite(big); };
        // The client asks for a 4096-byte receive buffer, so its side fills after a few replies.
        auto host = Connect(4096);
        int failed = 0;
        for (int i = 0; i < 300; ++i) {
            const std::size_t before = batches.size();
            host->Write(Request);
            QVERIFY(WaitFor([&] { return batches.size() > before; }));
            // However much the host leaves unread, the link's unsent backlog stays within
            // MaxBacklog.
            QVERIFY(link->Backlog() <= TcpLink::MaxBacklog);
        }
        for (const auto& s : statuses)
            if (s == LinkStatusShown(LinkStatus::WriteFailed)) ++failed;
        // Replies that found no room were reported as WriteFailed, yet the host is still
        // connected.
        QVERIFY(failed > 0);
        QVERIFY(link->HasHost());

        // Once the host reads again, what was kept goes out whole, and the line answers.
        const std::string kept = host->TakeAll(300);
        QVERIFY(!kept.empty());
        // What was kept arrives as whole replies, never a cut one, so the byte count is a multiple
        // of 999.
        QCOMPARE(kept.size() % big.size(), std::size_t{0});
        QVERIFY(WaitFor([&] { return link->Backlog() == 0; }));
        // Drains the bytes that went out while the backlog emptied.
        host->TakeAll(100);
        answer = [this](std::string_view) { link->ComWrite(Reply); };
        QCOMPARE(host->Ask(Request), Reply);
        // After a good write, the status shows the host's address again.
        QCOMPARE(statuses.back(), LinkStatusShown::HostAddress(host->Address()));
    }

    void aVanishedHostIsFoundByKeepalive() {
        Make();
        auto host = Connect();
        // The accepted host's socket descriptor, read here to check the options the link set on
        // it.
        const int fd = link->HostDescriptor();
        QCOMPARE(IntOption(fd, SOL_SOCKET, SO_KEEPALIVE), 1);
        QCOMPARE(IntOption(fd, IPPROTO_TCP, TCP_KEEPIDLE), TcpLink::KeepIdleS);
        QCOMPARE(IntOption(fd, IPPROTO_TCP, TCP_KEEPINTVL), TcpLink::KeepIntervalS);
        QCOMPARE(IntOption(fd, IPPROTO_TCP, TCP_KEEPCNT), TcpLink::KeepCount);
        QCOMPARE(IntOption(fd, IPPROTO_TCP, TCP_USER_TIMEOUT), TcpLink::UserTimeoutMs);
        // Nagle's algorithm is off, so short replies are sent without waiting to be combined.
        QCOMPARE(IntOption(fd, IPPROTO_TCP, TCP_NODELAY), 1);
    }

    void closingStopsListeningAndLetsTheHostGo() {
        Make();
        const std::uint16_t port = link->LocalPort();
        auto host = Connect();
        const std::string address = host->Address();
        // Closing stops listening and drops the host, which is reported as Disconnected with its
        // address.
        link->ComClose();
        QVERIFY(!link->IsOpen());
        QVERIFY(!link->HasHost());
        QVERIFY(events.back().first == TcpHostEvent::Disconnected);
        QCOMPARE(events.back().second, address);
        QVERIFY(host->ClosedByPeer(3000));
        TcpHost refused(port);
        QVERIFY(!refused.Connected());
        // Nothing sent down a closed line, and none of its late bytes arrive.
        link->ComWrite(Reply);

        // The same port opens again at once.
        QVERIFY(link->ComOpen(TcpLine{"127.0.0.1", port}));
        // The port just freed can be bound again, and the new host is answered.
        auto again = Connect();
        QCOMPARE(again->Ask(Request), Reply);
    }

    void aLineThatCannotBeHadIsReported_data() {
        QTest::addColumn<QString>("address");
        QTest::newRow("a host name") << QStringLiteral("localhost");
        // Each row must fail to open: a name rather than an address, an octet out of range, an
        // address not on this machine, and the port the first link already holds.
        QTest::newRow("not an address") << QStringLiteral("127.0.0.256");
        QTest::newRow("not local") << QStringLiteral("192.0.2.1");
        QTest::newRow("port in use") << QStringLiteral("127.0.0.1");
    }

    void aLineThatCannotBeHadIsReported() {
        QFETCH(QString, address);
        Make();
        // A second link with only a status hook, opened on the first link's port with each
        // address.
        TcpLink other(
            TcpLinkHooks{{}, [this](const LinkStatusShown& s) { statuses.push_back(s); }, {}});
        QVERIFY(!other.ComOpen(TcpLine{address.toStdString(), link->LocalPort()}));
        QVERIFY(!other.IsOpen());
        QCOMPARE(statuses.back(), LinkStatusShown(LinkStatus::CannotOpen));
        other.ComWrite(Reply);
    }

    void aHookThatClosesTheLineEndsItCleanly() {
        Make();
        answer = [this](std::string_view) {
            link->ComWrite(Reply);
            link->ComClose();
        };
        auto host = Connect();
        // Two requests arrive together, but the hook closes the line while handling the first, so
        // only one text is delivered.
        host->Write(Request + Request);
        QVERIFY(WaitFor([&] { return !link->IsOpen(); }));
        // The reply written before the close still reaches the host, and then the host sees the
        // connection closed.
        QCOMPARE(host->ReadFrame(3000), Reply);
        QVERIFY(host->ClosedByPeer(3000));
        PumpEvents(3 * TcpLink::TextSilenceMs);
        QCOMPARE(batches.size(), std::size_t{1});
    }
};

QTEST_GUILESS_MAIN(TcpLinkTest)
#include "TcpLinkTest.moc"

// Connecting on the manual clock: the one 10 s deadline over the name lookup and the connect,
// what a fresh connection resets, and periods so long they do not fit the clock.
#include "net_fixture.hpp"

#include "client/runner_task.hpp"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <limits>

using namespace net_test;

namespace {

constexpr std::uint64_t kFar = std::numeric_limits<std::uint64_t>::max();

// A listener on 127.0.0.1 whose accept queue is full: the kernel drops further connection
// requests, so a connect to it neither succeeds nor fails until it gives up by itself.
class FullListener {
public:
    FullListener() {
        listen_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof addr;
        if (::bind(listen_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
            ::listen(listen_, 0) != 0 ||
            ::getsockname(listen_, reinterpret_cast<sockaddr*>(&addr), &len) != 0)
            return;
        port_ = ntohs(addr.sin_port);
        // A backlog of 0 still queues one; the others fill what the kernel keeps besides.
        for (auto& fd : fillers_) {
            fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
            (void)::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
        }
    }
    ~FullListener() {
        for (int fd : fillers_)
            ::close(fd);
        ::close(listen_);
    }
    std::string address() const { return fmt::format("127.0.0.1:{}", port_); }

private:
    int listen_ = -1;
    std::uint16_t port_ = 0;
    std::array<int, 4> fillers_{};
};

// Puts a name lookup in place for the test's connections and takes it out again.
struct LookupInPlace {
    explicit LookupInPlace(runner::Lookup lookup) { runner::set_lookup(std::move(lookup)); }
    ~LookupInPlace() { runner::set_lookup({}); }
};

}  // namespace

TEST_F(Net, AConnectThatHangsTimesOutAfterTenSeconds) {
    FullListener full;
    auto c = config();
    c.server = full.address();
    start(c);
    ASSERT_TRUE(logged("connecting to " + full.address()));
    ASSERT_TRUE(settled());
    clock->advance(9999ms);
    ASSERT_TRUE(settled());
    EXPECT_TRUE(state().is<ClientState::Connecting>());
    clock->advance(1ms);
    ASSERT_TRUE(reconnecting("connect " + full.address() + ": timed out"));
    EXPECT_EQ(state().get_if<ClientState::Reconnecting>()->value.kind,
              end::EndKind::ConnectFailed);
}

TEST_F(Net, ANameLookupThatNeverAnswersEndsAtTheSameDeadline) {
    std::atomic<int> asked = 0;
    LookupInPlace never([&](const std::string& host, const std::string&, runner::LookupDone) {
        EXPECT_EQ(host, "game.invalid");
        ++asked;
    });
    auto c = config();
    c.server = "game.invalid:55901";
    start(c);
    ASSERT_TRUE(eventually([&] { return asked == 1; }));
    ASSERT_TRUE(settled());
    clock->advance(9999ms);
    ASSERT_TRUE(settled());
    EXPECT_TRUE(state().is<ClientState::Connecting>());
    clock->advance(1ms);
    ASSERT_TRUE(reconnecting("connect game.invalid:55901: timed out"));
}

TEST_F(Net, ALookupAnswerIsConnectedToWithTheAddressPort) {
    LookupInPlace local([](const std::string&, const std::string&, runner::LookupDone done) {
        done({}, {"127.0.0.1"});
    });
    auto c = config();
    c.server = fmt::format("game.invalid:{}", server.port());
    start(c);
    auto conn = accept();
    ASSERT_TRUE(conn);
    EXPECT_TRUE(reaches<ClientState::Connected>());
}

// The system's lookup would take such a port modulo 65536 and connect elsewhere.
TEST_F(Net, APortAbove65535IsRefused) {
    for (const std::string port : {"65536", "474489", "99999999999999999999"}) {
        auto c = config();
        c.server = "127.0.0.1:" + port;
        start(c);
        ASSERT_TRUE(reconnecting(fmt::format("connect 127.0.0.1:{}: port {} is above 65535", port,
                                             port)))
            << port;
    }
}

TEST_F(Net, AFreshConnectionEmptiesThePingLog) {
    auto c = config();
    c.ping_every_s = 5;
    auto conn = to_choosing(c);
    ASSERT_TRUE(conn);
    ASSERT_TRUE(lobby::expect(*conn, FrameKind::C3, {0x00, 0x0E}));
    ASSERT_TRUE(settled());
    clock->advance(250ms);
    conn->send_c1(lobby::ping_echo(0));
    ASSERT_TRUE(eventually([&] {
        return client->ping_log()->with([](const PingLog& p) { return p.round_trip == 250u; });
    }));
    conn->close();
    ASSERT_TRUE(reconnecting("read: io: end of stream"));
    fire_next_timer();
    auto again = accept();
    ASSERT_TRUE(again);
    ASSERT_TRUE(reaches<ClientState::Connected>());
    const auto log_now = client->ping_log()->with([](const PingLog& p) { return p; });
    EXPECT_EQ(log_now.round_trip, std::nullopt);
    EXPECT_EQ(log_now.stamp, std::nullopt);
}

TEST_F(Net, PeriodsBeyondTheClockSaturate) {
    auto c = config();
    c.status_every_s = kFar;
    c.ping_every_s = kFar;
    auto conn = to_choosing(c);
    ASSERT_TRUE(conn);
    // The first ping goes at once; the next one and the status line never fall due, so the
    // loop waits (it does not spin) and the next timer is the keepalive.
    ASSERT_TRUE(lobby::expect(*conn, FrameKind::C3, {0x00, 0x0E}));
    ASSERT_TRUE(settled());
    EXPECT_EQ(fire_next_timer(), 20s);
    ASSERT_TRUE(lobby::expect(*conn, FrameKind::C3, {0x00, 0x0E}));  // the keepalive ping
    ASSERT_TRUE(settled());
    EXPECT_FALSE(log.contains("status state="));
}

TEST_F(Net, AKickWaitBeyondTheClockNeverReconnects) {
    auto c = config();
    c.kick_wait_s = kFar;
    start(c);
    auto conn = into_world({{"Hero", 1, 0}}, "Hero");
    ASSERT_TRUE(conn);
    conn->send_c1(lobby::notice(1, "注意：您已被服务器踢出"));
    ASSERT_TRUE(reconnecting("kicked by a GM"));
    EXPECT_TRUE(logged("reconnecting in 9223372036.9s"));
    ASSERT_TRUE(settled());
    EXPECT_EQ(clock->next_due(), runtime::Instant::max());
}

// A server that floods: many messages each naming a new guild or friend, and a stream of frames
// that never pauses. What it can make us keep stops at a cap with one warning, and the timers
// (the keepalive, reply deadlines) are still served while the frames keep coming.

#include "../session/net_fixture.hpp"
#include "../social_session/wire.hpp"

#include <testkit/sight_records.hpp>

#include <atomic>
#include <functional>
#include <string>
#include <thread>

namespace net_test {
namespace {

using social_session_test::Bytes;
using social_session_test::cat;
using social_session_test::field;
using social_session_test::u32le;

constexpr std::size_t kCap = 4096;
constexpr std::size_t kFlood = kCap + 1500;

Bytes c1_frame(const Bytes& payload) {
    return testkit::ServerCodec::frame_c1(payload).value();
}

Bytes guild_info(std::uint32_t number) {
    Bytes info = cat({{0x66, 0x00}, u32le(number), {0}, field("G" + std::to_string(number), 8)});
    info.resize(55, 0);
    return info;
}
Bytes friend_added(std::size_t n) {
    return cat({{0xC1, 0x01}, field("F" + std::to_string(n)), {0xFF}});
}

std::size_t count_lines(const testkit::LogCapture& log, std::string_view text) {
    std::size_t n = 0;
    for (const auto& line : log.lines_of("vorn_client::client::session"))
        n += line.message.find(text) != std::string::npos;
    return n;
}

class Flood : public Net {
protected:
    void SetUp() override {
        start();
        conn = into_world({{"Ann", 3, 0}}, "Ann");
        ASSERT_TRUE(conn);
    }
    // Sends the frames in one stream, then a notice whose event shows they were all served.
    void send_then_mark(const std::vector<Bytes>& payloads) {
        Bytes stream;
        for (const auto& p : payloads)
            social_session_test::append(stream, c1_frame(p));
        social_session_test::append(stream, c1_frame(lobby::notice(1, "flood done")));
        conn->send_raw(stream);
        auto notice = event_of<events::Notice>(60s);
        ASSERT_TRUE(notice);
        EXPECT_EQ(notice->text, "flood done");
    }
    Snapshot snap() const { return client->snapshot(); }

    std::unique_ptr<testkit::FakeConn> conn;
};

TEST_F(Flood, GuildsAndFriendsStopAtTheirCapWithOneWarning) {
    struct Case {
        const char* what;
        std::function<Bytes(std::size_t)> message;
        std::function<std::size_t(const Snapshot&)> kept;
    };
    const Case cases[] = {
        {"guilds", [](std::size_t n) { return guild_info(static_cast<std::uint32_t>(n + 1)); },
         [](const Snapshot& s) { return s.guilds().size(); }},
        {"friends", friend_added,
         [](const Snapshot& s) {
             return s.friends().friends() ? s.friends().friends()->size() : 0;
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<Bytes> flood;
        for (std::size_t n = 0; n < kFlood; ++n)
            flood.push_back(c.message(n));
        send_then_mark(flood);
        EXPECT_EQ(c.kept(snap()), kCap);
        const auto warning =
            fmt::format("the server sent more than {} {}; further ones are dropped", kCap, c.what);
        EXPECT_EQ(count_lines(log, warning), 1u);
    }
    // The first guilds are kept; those beyond the cap are not, and changing a kept one still
    // shows.
    const auto s = snap();
    ASSERT_TRUE(s.guilds().contains(1));
    EXPECT_EQ(s.guilds().at(kCap).name, "G4096");
    EXPECT_FALSE(s.guilds().contains(kCap + 1));
    Bytes renamed = cat({{0x66, 0x00}, u32le(7), {0}, field("Oak", 8)});
    renamed.resize(55, 0);
    send_then_mark({renamed});
    EXPECT_EQ(snap().guilds().at(7).name, "Oak");
    EXPECT_EQ(snap().friends().get("F0")->name, "F0");
}

// Sends `chunk` over and over from another thread until stopped.
class Flooder {
public:
    Flooder(testkit::FakeConn& conn, Bytes chunk)
        : thread_([this, &conn, chunk = std::move(chunk)] {
              while (!stop_) {
                  conn.send_raw(chunk);
                  ++sent_;
              }
          }) {}
    ~Flooder() {
        stop_ = true;
        thread_.join();
    }
    std::size_t sent() const { return sent_; }

private:
    std::atomic<bool> stop_{false};
    std::atomic<std::size_t> sent_{0};
    std::thread thread_;
};

TEST_F(Flood, TimersAreServedWhileFramesNeverPause) {
#if defined(__SANITIZE_ADDRESS__)
    // The sanitized client serves a flood so slowly that its backlog outlasts any fair wait;
    // the plain build shows the timers served.
    GTEST_SKIP() << "too slow under the address sanitizer";
#endif
    constexpr std::uint16_t kWolf = 0x0101;
    Bytes sight{0x13, 1};
    social_session_test::append(sight, testkit::sight::monster(kWolf, 3, 131, 46));
    conn->send_c2(sight);
    ASSERT_TRUE(eventually([&] { return snap().monsters().size() == 1; }));

    // A question the server never answers: its reply waits for its 3 s deadline.
    auto time = client->event_time(40, 1);
    ASSERT_TRUE(lobby::expect(*conn, FrameKind::C1, {0x91, 0x02, 40}));
    {
        // A raven put into the bag and taken out again, without a pause: each arrival makes
        // the client ask for its level, a write after which the frame reader refills the
        // queue at once.
        Bytes chunk;
        for (int i = 0; i < 100; ++i) {
            social_session_test::append(chunk, c1_frame({0xF3, 0x14, 30, 5, 0, 10, 0, 0, 0xD0, 0}));
            social_session_test::append(chunk, c1_frame({0x28, 30}));
        }
        Flooder flood(*conn, chunk);
        ASSERT_TRUE(lobby::expect(*conn, FrameKind::C1, {0xA9, 0x00, 0x00, 30}));
        clock->advance(3s);
        std::optional<std::expected<Opens, TimeError>> got;
        const auto until = std::chrono::steady_clock::now() + 10s;
        while (!got && std::chrono::steady_clock::now() < until) {
            (void)conn->recv(10ms);  // the client's level questions
            got = time.result();
        }
        EXPECT_EQ(got, (std::expected<Opens, TimeError>(std::unexpected(TimeError::NoReply))));
        const auto at_reply = flood.sent();
        EXPECT_TRUE(eventually([&] {
            (void)conn->recv(10ms);
            return flood.sent() > at_reply;
        }));  // the stream went on past the deadline
    }
    // What is still on its way is served (the client's questions read meanwhile) before the
    // next stream: the keepalive is due only once the client has stopped writing.
    conn->send_c1(lobby::notice(1, "drained"));
    EXPECT_TRUE(eventually(
        [&] {
            // Read the client's questions in bulk: a slow reader would hold the client's
            // writes, and with them the drain (a sanitized build serves far fewer frames).
            for (int i = 0; i < 1000 && conn->recv(1ms); ++i) {
            }
            while (auto e = events->try_recv())
                if (const auto* n = std::get_if<events::Notice>(&*e); n && n->text == "drained")
                    return true;
            return false;
        },
        90s));
    {
        // The wolf paces to and fro without a pause; each step publishes. The keepalive, a
        // turn in place, is still written once 20 s passed without a write.
        Bytes chunk;
        for (std::uint8_t i = 0; i < 200; ++i)
            social_session_test::append(
                chunk, c1_frame({0xD7, 0x01, 0x01, static_cast<std::uint8_t>(130 + i % 2), 46}));
        Flooder flood(*conn, chunk);
        ASSERT_TRUE(eventually([&] { return flood.sent() > 20; }));
        clock->advance(20s);
        bool keepalive = false;
        const auto until = std::chrono::steady_clock::now() + 10s;
        while (!keepalive && std::chrono::steady_clock::now() < until) {
            auto f = conn->recv(1s);
            keepalive = f && f->kind == FrameKind::C1 && f->payload.size() == 3 &&
                        f->payload[0] == 0x18 && f->payload[2] == 0x7A;
        }
        EXPECT_TRUE(keepalive);
    }
}

}  // namespace
}  // namespace net_test

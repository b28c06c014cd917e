// The session loop and the runner against the fake server, on the manual clock: keepalive,
// phase deadlines, kick notices, reconnecting with the backoff, quitting, and bad input.
#include "net_fixture.hpp"

#include <vorn_client/proto/msg/text.hpp>

#include <regex>

using namespace net_test;

namespace {

// The wait of the last "reconnecting in" line, in seconds.
double logged_wait(const testkit::LogCapture& log) {
    static const std::regex re("reconnecting in ([0-9.]+)s$");
    double last = -1;
    for (const auto& line : log.lines()) {
        std::smatch m;
        if (std::regex_search(line.message, m, re))
            last = std::stod(m[1]);
    }
    return last;
}

// True once the session has served a whole pass at the clock's present time. The halt (which
// writes nothing outside a walk) wakes the session, which cancels its timers before serving
// it; timers are armed again only by a later pass that found nothing ready, after checking
// every timer at this time and writing whatever was due.
bool served_to_now(Client& client, const testkit::ManualClock& clock) {
    client.halt().wait();
    const auto limit = std::chrono::steady_clock::now() + 5s;
    while (clock.pending() == 0) {
        if (std::chrono::steady_clock::now() > limit)
            return false;
        std::this_thread::sleep_for(1ms);
    }
    return true;
}

}  // namespace

TEST_F(Net, KeepaliveTwentySecondsAfterTheLastWrite) {
    auto conn = to_choosing(config());
    ASSERT_TRUE(conn);
    ASSERT_TRUE(settled());

    // While choosing: the C3 ping, counting milliseconds since the session's start. A ping
    // written by 19 s would come first and carry its earlier time.
    clock->advance(19s);
    ASSERT_TRUE(served_to_now(*client, *clock));
    clock->advance(1s);
    auto ping = lobby::expect(*conn, FrameKind::C3, {0x00, 0x0E, 0x00});
    ASSERT_TRUE(ping) << ping.error();
    EXPECT_EQ(std::vector<std::uint8_t>(ping->payload.begin() + 3, ping->payload.begin() + 11),
              (std::vector<std::uint8_t>{0x20, 0x4E, 0x00, 0x00, 0xFF, 0xFF, 0xFF, 0xFF}));
    EXPECT_TRUE(logged("keepalive (ping)"));

    // In the world: the turn message with our facing.
    auto enter = client->enter_character("Ann");
    ASSERT_TRUE(lobby::place(*conn, "Ann", {0, 10, 10}, 5));
    ASSERT_TRUE(enter.wait());
    ASSERT_TRUE(reaches<ClientState::InWorld>());
    ASSERT_TRUE(settled());
    // Nothing by 19 s: the chat line asked for then is the first frame the server reads.
    clock->advance(19s);
    ASSERT_TRUE(served_to_now(*client, *clock));
    EXPECT_TRUE(client->command({'h', 'i'}).wait());
    auto said = conn->recv();
    ASSERT_TRUE(said) << said.error();
    EXPECT_EQ(said->kind, FrameKind::C1);
    EXPECT_EQ(said->payload.at(0), 0x00);
    // The chat line was the last write: the turn comes 20 s after it.
    ASSERT_TRUE(settled());
    clock->advance(20s);
    auto turn = lobby::expect(*conn, FrameKind::C1, {0x18, 0x05, 0x7A});
    ASSERT_TRUE(turn) << turn.error();
    ASSERT_TRUE(settled());
    clock->advance(20s);
    ASSERT_TRUE(lobby::expect(*conn, FrameKind::C1, {0x18, 0x05, 0x7A}));
}

TEST_F(Net, PingsAtTheirPeriodAndRecordsTheEcho) {
    auto c = config();
    c.ping_every_s = 5;
    auto conn = to_choosing(c);
    ASSERT_TRUE(conn);
    // The first ping is due at once, then every 5 s.
    auto first = lobby::expect(*conn, FrameKind::C3, {0x00, 0x0E});
    ASSERT_TRUE(first);
    ASSERT_TRUE(settled());  // the next ping time is set once the write is done
    EXPECT_TRUE(eventually([&] {
        return client->ping_log()->with([](const PingLog& p) { return p.stamp.has_value(); });
    }));
    clock->advance(250ms);
    conn->send_c1(lobby::ping_echo(0));
    EXPECT_TRUE(eventually([&] {
        return client->ping_log()->with([](const PingLog& p) { return p.round_trip == 250u; });
    }));
    // An echo more than a minute old is dropped.
    clock->advance(4750ms);
    ASSERT_TRUE(lobby::expect(*conn, FrameKind::C3, {0x00, 0x0E}));
    clock->advance(70s);
    conn->send_c1(lobby::ping_echo(0));
    EXPECT_TRUE(logged("ping echo 0 is 75000 ms old; dropped"));
    EXPECT_EQ(client->ping_log()->with([](const PingLog& p) { return p.round_trip; }), 250u);
}

TEST_F(Net, EachPhaseDeadlineEndsTheSession) {
    start();
    auto conn = accept();
    ASSERT_TRUE(logged("phase -> AwaitGreeting"));
    clock->advance(4999ms);
    clock->advance(1ms);
    ASSERT_TRUE(reconnecting("timed out in AwaitGreeting"));
    fire_next_timer();

    conn = accept();
    conn->send_c1(lobby::greeting(1));
    ASSERT_TRUE(lobby::expect(*conn, FrameKind::C3, {0x00, 0xF1, 0x01}));
    ASSERT_TRUE(logged("phase -> AwaitAuth"));
    clock->advance(10s);
    ASSERT_TRUE(reconnecting("timed out in AwaitAuth"));
    fire_next_timer();

    // Entering times out twice with a reconnect; the third time in a row gives up.
    for (int i = 1; i <= 3; ++i) {
        conn = accept();
        ASSERT_TRUE(lobby::log_in(*conn, 1, {{"Hero", 1, 0}}));
        ASSERT_TRUE(lobby::expect(*conn, FrameKind::C1, {0xF3, 0x03}));
        ASSERT_TRUE(eventually([&] { return log.contains("phase -> AwaitEnter"); }));
        log.clear();
        clock->advance(15s);
        if (i < 3) {
            ASSERT_TRUE(reconnecting("timed out in AwaitEnter"));
            fire_next_timer();
        }
    }
    auto reason = stopped_reason();
    ASSERT_TRUE(reason);
    EXPECT_EQ(reason->kind, end::EndKind::EnterTimedOut);
    EXPECT_EQ(reason->detail, "entering \"Hero\" timed out 3 times in a row");
}

TEST_F(Net, EnteringTheWorldResetsTheEnterTimeouts) {
    start();
    for (int i = 0; i < 2; ++i) {
        auto conn = accept();
        ASSERT_TRUE(lobby::log_in(*conn, 1, {{"Hero", 1, 0}}));
        ASSERT_TRUE(lobby::expect(*conn, FrameKind::C1, {0xF3, 0x03}));
        ASSERT_TRUE(eventually([&] { return log.contains("phase -> AwaitEnter"); }));
        log.clear();
        clock->advance(15s);
        ASSERT_TRUE(reconnecting("timed out in AwaitEnter")) << i << debug::form(state());
        fire_next_timer();
    }
    auto conn = into_world({{"Hero", 1, 0}}, "Hero");
    conn->close();
    ASSERT_TRUE(reconnecting("read: io: end of stream"));
    log.clear();
    fire_next_timer();
    conn = accept();
    ASSERT_TRUE(lobby::log_in(*conn, 1, {{"Hero", 1, 0}}));
    ASSERT_TRUE(lobby::expect(*conn, FrameKind::C1, {0xF3, 0x03}));
    ASSERT_TRUE(eventually([&] { return log.contains("phase -> AwaitEnter"); }));
    clock->advance(15s);
    ASSERT_TRUE(reconnecting("timed out in AwaitEnter")) << debug::form(state());
}

TEST_F(Net, AnEditingTimeoutAnswersTheEditNoReply) {
    auto conn = to_choosing(config());
    ASSERT_TRUE(conn);
    auto del = client->delete_character("Ann");
    ASSERT_TRUE(lobby::expect(*conn, FrameKind::C1, {0xF3, 0x02}));
    ASSERT_TRUE(logged("phase -> Editing"));
    clock->advance(10s);
    EXPECT_EQ(del.wait(), std::unexpected(DeleteError(DeleteError::NoReply{})));
    EXPECT_TRUE(reconnecting("timed out in Editing"));
}

TEST_F(Net, KickNoticesReconnectAfterTheKickWait) {
    struct Case {
        const char* text;
        end::EndKind kind;
        const char* detail;
    };
    const Case cases[] = {
        {"注意：您已被服务器踢出", end::EndKind::KickedByGm, "kicked by a GM"},
        {"您的账号在别处登录，本次连接断开", end::EndKind::LoggedInElsewhere,
         "account logged in elsewhere"},
    };
    start();
    for (const auto& k : cases) {
        SCOPED_TRACE(k.detail);
        log.clear();
        auto conn = into_world({{"Hero", 1, 0}}, "Hero");
        ASSERT_TRUE(conn);
        conn->send_c1(lobby::notice(1, k.text));
        ASSERT_TRUE(reconnecting(k.detail));
        const auto s = state();
        EXPECT_EQ(s.get_if<ClientState::Reconnecting>()->value.kind, k.kind);
        auto shown = event_of<events::Notice>();
        ASSERT_TRUE(shown);
        EXPECT_EQ(shown->text, k.text);
        EXPECT_TRUE(logged("reconnecting in 30.0s"));
        EXPECT_EQ(fire_next_timer(), 30s);
    }
}

TEST_F(Net, ARefusedPortIsRetriedWithTheBackoff) {
    server.stop_listening();
    start();
    const double table[] = {1, 2, 4, 8, 16, 32, 60, 60};
    std::size_t waits = 0;
    auto count_waits = [&] {
        std::size_t n = 0;
        for (const auto& line : log.lines())
            n += line.message.find("; reconnecting in ") != std::string::npos;
        return n;
    };
    for (double t : table) {
        ASSERT_TRUE(eventually(
            [&] { return count_waits() == waits + 1 && state().is<ClientState::Reconnecting>(); }));
        ++waits;
        const auto s = state();
        EXPECT_EQ(s.get_if<ClientState::Reconnecting>()->value.kind, end::EndKind::ConnectFailed);
        const double logged = logged_wait(log);
        const double waited = std::chrono::duration<double>(fire_next_timer()).count();
        EXPECT_GE(waited, 0.8 * t);
        EXPECT_LT(waited, 1.2 * t);
        EXPECT_NEAR(logged, waited, 0.051);
    }
    ASSERT_TRUE(eventually([&] { return count_waits() == waits + 1; }));
    EXPECT_EQ(event_of<events::Disconnected>()->reason.kind, end::EndKind::ConnectFailed);
    EXPECT_TRUE(log.contains(fmt::format(
        "session ended: connect {}: Connection refused; reconnecting in", server.address())));
    // A quit during the wait stops at once.
    client->quit().wait();
    EXPECT_EQ(stopped_reason(), std::nullopt);
}

TEST_F(Net, ALongStayInTheWorldResetsTheBackoff) {
    struct Case {
        std::chrono::seconds stay;
        double next;  // the nominal wait after the session
    };
    for (const Case k : {Case{299s, 2}, Case{300s, 1}}) {
        SCOPED_TRACE(k.stay.count());
        log.clear();
        start();
        // A first failure raises the backoff count.
        accept()->close();
        ASSERT_TRUE(reconnecting("read: io: end of stream"));
        fire_next_timer();
        auto conn = into_world({{"Hero", 1, 0}}, "Hero");
        ASSERT_TRUE(settled());
        clock->advance(k.stay);
        // Read the keepalives first: closing with unread bytes would reset the connection.
        ASSERT_TRUE(lobby::expect(*conn, FrameKind::C1, {0x18}));
        while (conn->recv(50ms)) {
        }
        conn->close();
        ASSERT_TRUE(reconnecting("read: io: end of stream"));
        ASSERT_TRUE(logged("reconnecting in"));
        // Read from the log: firing the wait would leave a connection behind for the next case.
        const double waited = logged_wait(log);
        EXPECT_GE(waited, 0.8 * k.next - 0.05);
        EXPECT_LT(waited, 1.2 * k.next + 0.05);
    }
}

TEST_F(Net, AlreadyConnectedWaitsAtLeastTenSeconds) {
    start();
    auto conn = accept();
    conn->send_c1(lobby::greeting(1));
    ASSERT_TRUE(lobby::expect(*conn, FrameKind::C3, {0x00, 0xF1, 0x01}));
    conn->send_c1(lobby::login_result(3));
    ASSERT_TRUE(reconnecting("account already connected"));
    EXPECT_EQ(fire_next_timer(), 10s);
    // Commands are answered during the wait as for a client not in the world.
    conn = accept();
    conn->send_c1(lobby::greeting(1));
    ASSERT_TRUE(lobby::expect(*conn, FrameKind::C3, {0x00, 0xF1, 0x01}));
    conn->send_c1(lobby::login_result(3));
    ASSERT_TRUE(reconnecting("account already connected"));
    EXPECT_EQ(client->enter_character("Hero").wait(), std::unexpected(ChooseError::NotChoosing));
    EXPECT_EQ(client->sell(3).wait(), std::unexpected(ShopError::NotInWorld));
    client->halt().wait();
    EXPECT_TRUE(state().is<ClientState::Reconnecting>());
}

TEST_F(Net, QuitGivesTheServerFiveSecondsToClose) {
    start();
    auto conn = into_world({{"Hero", 1, 0}}, "Hero");
    // In-world refusals send nothing: a sale with no shop open, gold with no trade open.
    EXPECT_EQ(client->sell(3).wait(), std::unexpected(ShopError::NotOpen));
    EXPECT_EQ(client->offer_gold(5).wait(), std::unexpected(TradeError::NotOpen));
    client->halt().wait();
    client->quit().wait();
    ASSERT_TRUE(lobby::expect(*conn, FrameKind::C3, {0x00, 0xF1, 0x02, 0x00}));
    ASSERT_TRUE(logged("quitting"));
    EXPECT_EQ(fire_next_timer(), 5s);
    EXPECT_EQ(stopped_reason(), std::nullopt);
    EXPECT_TRUE(log.contains("the server did not close the connection; leaving anyway"));
    EXPECT_TRUE(conn->wait_closed());
}

TEST_F(Net, QuitOutsideTheWorldSendsNothing) {
    auto conn = to_choosing(config());
    ASSERT_TRUE(conn);
    client->quit().wait();
    EXPECT_EQ(stopped_reason(), std::nullopt);
    EXPECT_TRUE(conn->wait_closed());  // closed without a leaving message in between
    EXPECT_FALSE(log.contains("quitting"));
}

TEST_F(Net, DroppingTheLastClientLeavesTheWorld) {
    start();
    auto conn = into_world({{"Hero", 1, 0}}, "Hero");
    auto watch = client->subscribe();
    client.reset();
    ASSERT_TRUE(lobby::expect(*conn, FrameKind::C3, {0x00, 0xF1, 0x02, 0x00}));
    conn->close();
    std::optional<Event> got;
    ASSERT_TRUE(eventually([&] {
        while (auto e = watch.try_recv())
            if (std::holds_alternative<events::Stopped>(*e))
                got = *e;
        return got.has_value();
    }));
    EXPECT_FALSE(std::get<events::Stopped>(*got).reason);
}

TEST_F(Net, BadInputEndsTheSessionAndReconnects) {
    struct Case {
        std::vector<std::uint8_t> bytes;
        bool close;
        std::string detail;  // a prefix
    };
    const Case cases[] = {
        {{0xC5, 0x01, 0x02}, false, "read: unknown frame lead byte 0xC5"},
        {{0xC1, 0x02}, false, "read: C1 frame with bad size 2"},
        {{0xC4, 0x00, 0x03}, false, "read: C4 frame with bad size 3"},
        {{0xC3, 0x07, 1, 2, 3, 4, 5}, false, "read: decrypt failed: "},
        {{0xC2, 0xFF, 0xFF, 0xF3, 0x00}, true, "read: io: end of stream in mid-frame"},
        {{}, true, "read: io: end of stream"},
    };
    start();
    for (const auto& k : cases) {
        SCOPED_TRACE(k.detail);
        auto conn = accept();
        ASSERT_TRUE(conn);
        ASSERT_TRUE(reaches<ClientState::Connected>());
        conn->send_raw(k.bytes);
        if (k.close)
            conn->close();
        ASSERT_TRUE(eventually([&] {
            const auto s = state();
            const auto* r = s.get_if<ClientState::Reconnecting>();
            return r && r->value.detail.rfind(k.detail, 0) == 0;
        }));
        fire_next_timer();
    }
    // Garbage in the middle of a lobby session ends it the same way.
    auto conn = accept();
    ASSERT_TRUE(lobby::log_in(*conn, 7, {}));  // no characters, creating off: gives up
    EXPECT_EQ(stopped_reason(),
              end::EndReason::other("account has no characters and creating is off"));
}

TEST_F(Net, StatusLinesKeepTheirCadence) {
    auto c = config();
    c.status_every_s = 60;
    auto conn = to_choosing(c);
    ASSERT_TRUE(conn);
    ASSERT_TRUE(settled());
    clock->advance(60s);
    // The keepalives of the minute may be served before or after the line.
    const std::regex line(
        R"(status state=ChoosingCharacter walk_packets=0 swings=0 chat_lines=0 keepalives=[0-3] )"
        R"(sessions=1 uptime=0h01m00s in=\[C1:F1=2 C1:F3=1\])");
    EXPECT_TRUE(eventually([&] {
        for (const auto& l : log.lines())
            if (std::regex_match(l.message, line))
                return true;
        return false;
    }));
}

TEST_F(Net, ALostReplyNamesTheCauseItsRequestGives) {
    // Each request is sent, then the server closes the connection: the session ends with the
    // reply unanswered while the runner goes on (it reconnects), so the reply reads as the
    // cause its request gives, never as `Stopped`.
    const std::vector<lobby::Listed> chars{{"Ann", 3, 0}, {"Bob", 1, 0}};
    auto c = config();
    c.terrain_reader = [](std::uint8_t) {  // every cell open
        return std::optional(std::vector<std::uint8_t>(terrain::file_header + terrain::grid_cells, 0));
    };
    auto conn = to_choosing(std::move(c), chars);
    ASSERT_TRUE(conn);
    const auto drop = [&] {
        conn->close();
        ASSERT_TRUE(reconnecting("read: io: end of stream"));
    };
    const auto again = [&] {
        fire_next_timer();
        conn = accept();
        ASSERT_TRUE(conn);
        auto in = lobby::log_in(*conn, 7, chars);
        ASSERT_TRUE(in) << in.error();
        ASSERT_TRUE(reaches<ClientState::Choosing>());
    };

    // Creating and deleting a character: no reply came.
    auto create = client->create_character("Eve", 0);
    ASSERT_TRUE(lobby::expect(*conn, FrameKind::C1, {0xF3, 0x01}));
    drop();
    EXPECT_EQ(create.wait(), std::unexpected(CreateError(CreateError::NoReply{})));
    again();
    auto remove = client->delete_character("Bob");
    ASSERT_TRUE(lobby::expect(*conn, FrameKind::C1, {0xF3, 0x02}));
    drop();
    EXPECT_EQ(remove.wait(), std::unexpected(DeleteError(DeleteError::NoReply{})));

    // In the world: a walk under way was cut off by the connection; a parked reply reads as
    // made outside the world.
    again();
    const auto into_world = [&] {
        auto entered = client->enter_character("Ann");
        ASSERT_TRUE(lobby::place(*conn, "Ann", {0, 130, 45}));
        ASSERT_TRUE(entered.wait());
        ASSERT_TRUE(reaches<ClientState::InWorld>());
    };
    into_world();
    auto walk = client->walk(std::nullopt, {proto::msg::Dir{3}, proto::msg::Dir{3}}, std::nullopt);
    ASSERT_TRUE(lobby::expect(*conn, FrameKind::C1, {0xD7}));
    auto time = client->event_time(1, 0);
    ASSERT_TRUE(lobby::expect(*conn, FrameKind::C1, {0x91, 0x01, 0x01}));
    drop();
    EXPECT_EQ(walk.wait(),
              std::unexpected(WalkError(WalkError::Interrupted{InterruptCause::Disconnected})));
    EXPECT_EQ(time.wait(), std::unexpected(TimeError::NotInWorld));
}

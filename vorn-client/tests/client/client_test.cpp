/*
 * Runs a real client against a local port where the connection is expected to be refused, and
 * checks what its callers see without a session. The fixture gives the runner an io_context with a
 * thread of its own, while the test body plays the application on the main thread. Because the two
 * run side by side, the tests either hold the runtime thread or poll with a limit. They cover the
 * first snapshot, events, requests made with no session or after the stop, and terrain read
 * through the configured reader.
 */
#include <vorn_client/client/client.hpp>
#include <vorn_client/runtime/await.hpp>
#include <vorn_client/runtime/io.hpp>

#include <testkit/log_capture.hpp>
#include <testkit/temp_dir.hpp>

#include <gtest/gtest.h>
#include <asio/co_spawn.hpp>
#include <asio/detached.hpp>
#include <asio/executor_work_guard.hpp>
#include <asio/io_context.hpp>
#include <asio/post.hpp>

#include <chrono>
#include <future>
#include <thread>

using namespace vorn_client;
using namespace vorn_client::client;

namespace {

// A runtime thread for the client's runner, like the application's.
class ClientTest : public ::testing::Test {
protected:
    // The guard exists before the thread starts. Without it run() could find no work and return at
    // once, and nothing posted later would be handled.
    ClientTest() : guard_(asio::make_work_guard(io_)), thread_([this] { io_.run(); }) {}
    // stop() makes run() return even if handlers are still pending. The join must come before the
    // members go, since destroying a joinable std::thread ends the process and the thread still
    // uses io_.
    ~ClientTest() override {
        guard_.reset();
        io_.stop();
        thread_.join();
    }

    // Valid as it stands, so a test changes just the field it is about. The password is a marker
    // text that the log check searches for.
    config::ClientConfig config() {
        config::ClientConfig c;
        c.server = "127.0.0.1:1";
        c.account = "acct";
        c.password = "pw-never-logged";
        c.data_dir = dir_.path();
        c.pause_ms = {0, 0};
        c.step_ms = 400;
        c.swing_ms = 600;
        c.packet_steps = 4;
        return c;
    }

    Client start() {
        auto c = Client::start(config(), io_);
        EXPECT_TRUE(c) << (c ? "" : c.error());
        return std::move(*c);
    }

    // Waits for the answer to quit, then polls for at least two seconds until the runner has
    // finished. ASSERT_TRUE returns from the function it stands in, which is why this one returns
    // void.
    static void stop(Client& c) {
        c.quit().wait();
        for (int i = 0; i < 2000 && !c.runner_finished(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        ASSERT_TRUE(c.runner_finished());
    }

    // Declared first and so destroyed last: the directory outlives io_ and the handlers still
    // stored in it.
    testkit::TempDir dir_;
    asio::io_context io_{runtime::io_concurrency_hint};
    asio::executor_work_guard<asio::io_context::executor_type> guard_;
    std::thread thread_;
};

}  // namespace

TEST_F(ClientTest, StartRefusesABadConfigurationWithItsMessage) {
    auto c = config();
    c.packet_steps = 0;
    auto client = Client::start(std::move(c), io_);
    ASSERT_FALSE(client);
    EXPECT_EQ(client.error(), "packet_steps 0 is outside 1..=15");
}

TEST_F(ClientTest, FirstSnapshotIsConnectingAndEmpty) {
    // The runtime's one thread is held until the first snapshot is read, so the runner cannot
    // have tried (and failed) to connect by then, however loaded the machine is.
    std::promise<void> hold;
    // Must be posted before start(), so that it is ahead of the runner in the queue. start() and
    // snapshot() therefore have to return without help from the runtime thread, or the test would
    // hang.
    asio::post(io_, [held = hold.get_future()] { held.wait(); });
    auto client = start();
    auto s = client.snapshot();
    hold.set_value();
    EXPECT_TRUE(s.state.is<ClientState::Connecting>());
    EXPECT_FALSE(s.me);
    EXPECT_TRUE(s.players().empty());
    EXPECT_TRUE(s.inventory().empty());
    EXPECT_EQ(s.fortress.state, 255);
    EXPECT_EQ(s.square.index, 0);
    EXPECT_EQ(client.hold()->load(), 0u);
}

TEST_F(ClientTest, EventsReachOnlyReceiversMadeBeforeThem) {
    auto client = start();
    auto before = client.subscribe();
    testkit::LogCapture log;
    stop(client);
    auto after = client.subscribe();

    // The refused connection may have come first: skip its `Disconnected`.
    auto got = before.try_recv();
    while (got && std::holds_alternative<events::Disconnected>(*got))
        got = before.try_recv();
    ASSERT_TRUE(got);
    ASSERT_TRUE(std::holds_alternative<events::Stopped>(*got));
    EXPECT_FALSE(std::get<events::Stopped>(*got).reason);
    // `Stopped` follows the state it announces.
    EXPECT_TRUE(client.snapshot().state.is<ClientState::Stopped>());
    // Empty, not Closed: the runner has finished, but the client is still held. The end of the
    // stream is seen in the test that drops the client.
    EXPECT_EQ(after.try_recv().error().kind, runtime::BroadcastRecvError::Empty);
    for (const auto& line : log.lines())
        EXPECT_EQ(line.message.find("pw-never-logged"), std::string::npos);
}

// A request made too late must be answered, not left waiting. Each kind reports its own Stopped
// value, while halt and a second quit just complete.
TEST_F(ClientTest, RequestsAfterTheRunnerStoppedAreStopped) {
    auto client = start();
    stop(client);
    EXPECT_EQ(client.walk(std::nullopt, {proto::msg::Dir{3}}, std::nullopt).wait(),
              std::unexpected(WalkError(WalkError::Stopped{})));
    EXPECT_EQ(client.attack(Aim{Aim::Swing{7}}).wait(), std::unexpected(AttackError::Stopped));
    EXPECT_EQ(client.command({'h', 'i'}).wait(),
              std::unexpected(SayError{SayError::Kind::Stopped}));
    EXPECT_EQ(client.enter_character("Hero").wait(), std::unexpected(ChooseError::Stopped));
    EXPECT_EQ(client.create_character("Hero", 0).wait(),
              std::unexpected(CreateError(CreateError::Stopped{})));
    EXPECT_EQ(client.update_chunk(1, 2).wait(),
              std::unexpected(update::UpdateError(update::UpdateError::Stopped{})));
    EXPECT_EQ(client.read_letter(3).wait(), std::unexpected(FriendError(FriendError::Stopped{})));
    client.halt().wait();
    client.quit().wait();
}

TEST_F(ClientTest, ARequestWithNoSessionIsAnsweredAsOutsideTheWorld) {
    auto client = start();
    // No session yet: the runner answers each command as for a client not in the world (the
    // first variant of its refusal; a halt with nothing to halt).
    EXPECT_EQ(client.walk(std::nullopt, {}, std::nullopt).wait(),
              std::unexpected(WalkError(WalkError::NotInWorld{})));
    EXPECT_EQ(client.enter_character("Hero").wait(), std::unexpected(ChooseError::NotChoosing));
    EXPECT_EQ(client.create_character("Hero", 0).wait(),
              std::unexpected(CreateError(CreateError::NotChoosing{})));
    EXPECT_EQ(client.whisper("Ann", {'x'}).wait(),
              std::unexpected(SayError{SayError::Kind::NotInWorld}));
    EXPECT_EQ(client.update_check({1, 2, 3}, "main").wait(),
              std::unexpected(update::UpdateError(update::UpdateError::NotLoggedIn{})));
    client.halt().wait();
    stop(client);
}

TEST_F(ClientTest, ARequestCanBeAwaitedInACoroutine) {
    auto client = start();
    std::promise<std::expected<void, MoveError>> done;
    // The coroutine runs on this second io_context, driven by the test's own thread, while the
    // runner answers from io_. The request has to carry its result across the two.
    asio::io_context app;
    asio::co_spawn(
        app,
        [&]() -> asio::awaitable<void> {
            auto request = client.chaos_move(1, 2, BoxMove::Put);
            // ready() waits for completion but hands over no value; the answer is then read from
            // result(), which is filled by that time.
            co_await runtime::ready(request);
            done.set_value(*request.result());
        },
        asio::detached);
    // Returns once the coroutine has ended, so the locals it captured by reference outlive it.
    // co_spawn is given the lambda uncalled and keeps it for as long as the coroutine runs.
    app.run();
    auto f = done.get_future();
    // detached discards an exception from the coroutine, which would leave the promise unset. The
    // time limit turns that into a failed test instead of a get() that blocks forever.
    ASSERT_EQ(f.wait_for(std::chrono::seconds(5)), std::future_status::ready);
    EXPECT_EQ(f.get(), std::unexpected(MoveError::NotInWorld));
    stop(client);
}

TEST_F(ClientTest, DroppingTheClientStopsTheRunner) {
    // The client is destroyed when this lambda returns, and just the receiver survives. No quit is
    // sent by the test.
    auto events = [&] {
        auto client = start();
        return client.subscribe();
    }();
    std::optional<Event> got;
    for (int i = 0; i < 2000 && !got; ++i) {
        if (auto e = events.try_recv()) {
            if (!std::holds_alternative<events::Disconnected>(*e))
                got = *e;
        } else
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_TRUE(got);
    EXPECT_TRUE(std::holds_alternative<events::Stopped>(*got));
    // Every sending side goes with the runner: the receiver then reads the end.
    bool closed = false;
    for (int i = 0; i < 2000 && !closed; ++i) {
        auto e = events.try_recv();
        // After Stopped no further event may come: a read gives Empty while the runner winds down,
        // then Closed.
        ASSERT_FALSE(e);
        closed = e.error().kind == runtime::BroadcastRecvError::Closed;
        if (!closed)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_TRUE(closed);
}

TEST_F(ClientTest, TerrainGridsComeFromTheConfiguredReader) {
    auto c = config();
    // Knows number 1 alone, while the test asks for get(0). A grid comes back only if the reader
    // is called with 1, one above the index asked for.
    c.terrain_reader = [](std::uint8_t n) -> std::optional<std::vector<std::uint8_t>> {
        if (n != 1)
            return std::nullopt;
        // All bytes are 2, so the cell read below does not depend on how the data is laid out.
        return std::vector<std::uint8_t>(3 + 65536, 2);
    };
    auto client = Client::start(std::move(c), io_);
    ASSERT_TRUE(client);
    auto grid = client->terrain()->with([](terrain::Terrain& t) { return t.get(0); });
    ASSERT_TRUE(grid);
    EXPECT_EQ(grid->at(4, 4), 2);
    stop(*client);
}

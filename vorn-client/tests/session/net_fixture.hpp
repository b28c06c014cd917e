/*
 * Runs a client inside the test process and lets a test steer both its ends: the server side
 * through accept() and scripted logins, and time through the manual clock. A client must be
 * started before the helpers that read its state or events; to_choosing() does that itself, while
 * into_world() expects an earlier start(). Client work runs on the pool threads and the test body
 * on its own thread, so the helpers poll until a condition holds instead of looking once. Client
 * timers follow the manual clock, whereas the polling limits follow the steady clock.
 */
#pragma once
// A client on a two-thread runtime against the fake server, on a manual clock with a seeded
// generator; helpers that wait (with a real-time limit) for states, events and log lines.

#include <vorn_client/client/client.hpp>
#include <vorn_client/monsters.hpp>
#include <vorn_client/runtime/io.hpp>
#include <vorn_client/proto/login.hpp>

#include <testkit/fake_server.hpp>
#include <testkit/keys.hpp>
#include <testkit/lobby_script.hpp>
#include <testkit/log_capture.hpp>
#include <testkit/manual_clock.hpp>
#include <testkit/temp_dir.hpp>

#include <gtest/gtest.h>
#include <asio/executor_work_guard.hpp>
#include <asio/io_context.hpp>

#include <chrono>
#include <optional>
#include <thread>

namespace net_test {

using namespace std::chrono_literals;
using namespace vorn_client;
using namespace vorn_client::client;
namespace lobby = testkit::lobby;
using proto::frame::FrameKind;
using proto::msg::Pos;

class Net : public ::testing::Test {
protected:
    // The threads start in the body, once all members exist. The guard must be in place by then,
    // as run() returns at once when the context has no work.
    Net() : guard_(asio::make_work_guard(io_)) {
        for (auto& t : threads_)
            t = std::thread([this] { io_.run(); });
    }
    // The client goes first, while the pool still runs and before io_ dies: io_ is declared after
    // client, so member destruction alone would take them in the wrong order. stop() makes run()
    // return even with handlers left, and the joins must finish because destroying a joinable
    // std::thread terminates the process.
    ~Net() override {
        client.reset();
        guard_.reset();
        io_.stop();
        for (auto& t : threads_)
            t.join();
    }

    // A fresh copy per call, already pointing at this fixture's server, directory and keys, so a
    // test can alter fields and hand it to start().
    config::ClientConfig config() {
        config::ClientConfig c;
        c.server = server.address();
        c.account = "acct";
        c.password = "secret-pw";
        c.data_dir = dir.path();
        c.pause_ms = {0, 0};
        c.step_ms = 400;
        c.swing_ms = 600;
        c.packet_steps = 4;
        c.kick_wait_s = 30;
        c.keys = keys.client;
        c.monster_book = std::make_shared<monsters::MonsterBook>();
        return c;
    }

    void start(config::ClientConfig c) {
        // Ends a running client before its successor starts; emplace() below would destroy the old
        // one only after both had existed together.
        client.reset();
        auto started = Client::start(std::move(c), io_, clock, 7);
        // A failed assertion returns from this function alone, with client left empty; the calling
        // test body carries on.
        ASSERT_TRUE(started) << started.error();
        client.emplace(std::move(*started));
        events.emplace(client->subscribe());
    }
    void start() { start(config()); }

    template <class P>
    static bool eventually(P pred, std::chrono::milliseconds limit = 5s) {
        const auto end = std::chrono::steady_clock::now() + limit;
        while (!pred()) {
            // Time is checked after a failed try, so the predicate runs at least once even with a
            // zero limit. A predicate that blocks is not interrupted.
            if (std::chrono::steady_clock::now() > end)
                return false;
            std::this_thread::sleep_for(1ms);
        }
        return true;
    }

    ClientState state() const { return client->snapshot().state; }
    // The character list while choosing; none in other states.
    std::optional<std::vector<proto::msg::CharEntry>> choosing() const {
        // Named so that the pointer from get_if() refers to a living object; state() returns a
        // temporary.
        const auto s = state();
        if (const auto* c = s.get_if<ClientState::Choosing>())
            return c->value;
        return std::nullopt;
    }
    template <class S>
    bool reaches() {
        // Samples the state between sleeps, so a state entered and left between two polls can be
        // missed.
        return eventually([&] { return state().is<S>(); });
    }
    // Waits for the reconnection wait whose reason has this detail.
    bool reconnecting(std::string_view detail) {
        return eventually([&] {
            const auto s = state();
            const auto* r = s.get_if<ClientState::Reconnecting>();
            return r && r->value.detail == detail;
        });
    }
    std::optional<end::EndReason> stopped_reason() {
        // On timeout a made-up reason comes back, so the caller's comparison fails with readable
        // text instead of dereferencing a missing state.
        if (!eventually([&] { return state().is<ClientState::Stopped>(); }))
            return end::EndReason::other("did not stop");
        return state().get_if<ClientState::Stopped>()->value;
    }

    // Moves the clock to the earliest timer once one is armed; the time moved.
    runtime::Duration fire_next_timer() {
        // With no timer armed within the limit, the clock stays put and a default duration is
        // returned.
        if (!eventually([&] { return clock->next_due().has_value(); }))
            return {};
        // With the clock at 100s and the earliest timer due at 102s, this advances by 2s and
        // returns 2s, which lets a test check the length of a wait.
        const auto step = *clock->next_due() - clock->now();
        clock->advance(step);
        return step;
    }

    // Waits until the session (or the runner) waits on the clock again.
    bool settled() {
        // One pending wait of whatever origin is enough, including one armed before this call.
        return eventually([&] { return clock->pending() > 0; });
    }

    // The next event that `pred` accepts, skipping others.
    template <class P>
    std::optional<Event> event(P pred, std::chrono::milliseconds limit = 5s) {
        std::optional<Event> got;
        eventually(
            [&] {
                // Drains what is queued on each poll and stops at the first match. Skipped events
                // are gone for later calls, so a test must ask for events in the order they
                // arrive; those behind the match stay queued.
                while (auto e = events->try_recv()) {
                    if (pred(*e)) {
                        got = std::move(*e);
                        return true;
                    }
                }
                return false;
            },
            limit);
        return got;
    }
    template <class E>
    std::optional<E> event_of(std::chrono::milliseconds limit = 5s) {
        auto e = event([](const Event& e) { return std::holds_alternative<E>(e); }, limit);
        if (!e)
            return std::nullopt;
        return std::get<E>(*e);
    }

    bool logged(std::string_view text) {
        return eventually([&] { return log.contains(text); });
    }

    std::unique_ptr<testkit::FakeConn> accept() {
        // May be null after a failed check, since EXPECT does not stop the test; callers test the
        // pointer before using it.
        auto conn = server.accept();
        EXPECT_TRUE(conn) << "no connection";
        return conn;
    }

    // Connects in ask-to-pick mode and logs in with `chars`: the player is to choose.
    std::unique_ptr<testkit::FakeConn> to_choosing(config::ClientConfig c,
                                                   const std::vector<lobby::Listed>& chars = {
                                                       {"Ann", 3, 0}}) {
        c.ask_pick = true;
        start(std::move(c));
        auto conn = accept();
        if (!conn)
            return conn;
        auto in = lobby::log_in(*conn, 7, chars);
        // The streamed message is evaluated only when the check fails, so error() is not called on
        // a success.
        EXPECT_TRUE(in) << in.error();
        EXPECT_TRUE(reaches<ClientState::Choosing>());
        return conn;
    }

    // Connects, logs in with `chars` and places `name` in the world.
    std::unique_ptr<testkit::FakeConn> into_world(const std::vector<lobby::Listed>& chars,
                                                  std::string_view name, Pos pos = {0, 130, 45}) {
        auto conn = accept();
        if (!conn)
            return conn;
        auto in = lobby::log_in(*conn, 0x1234, chars);
        EXPECT_TRUE(in) << in.error();
        auto placed = lobby::place(*conn, name, pos, 3, lobby::WorldStats{1234, 99, 50, 60});
        EXPECT_TRUE(placed) << placed.error();
        EXPECT_TRUE(reaches<ClientState::InWorld>());
        return conn;
    }

    testkit::LogCapture log{"trace"};
    // Must stay above server, whose initialiser reads these keys.
    testkit::GeneratedKeys keys = testkit::generate_keys(21);
    testkit::FakeServer server{testkit::ServerCodec(keys)};
    std::shared_ptr<testkit::ManualClock> clock = std::make_shared<testkit::ManualClock>();
    testkit::TempDir dir;
    std::optional<Client> client;
    std::optional<runtime::Broadcast<Event>::Receiver> events;

private:
    // Must stay above guard_, which the constructor builds from it.
    asio::io_context io_{runtime::io_concurrency_hint};
    asio::executor_work_guard<asio::io_context::executor_type> guard_;
    std::array<std::thread, runtime::worker_threads> threads_;
};

}  // namespace net_test

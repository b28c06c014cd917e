#pragma once
// A session started directly in the world with a prepared in-world state (inventory, open
// boxes), on a manual clock against the fake server: commands and frames are put on its queues
// and what it writes is read at the server's end.

#include "written.hpp"

#include <vorn_client/client/session/session.hpp>

#include <vorn_client/monsters.hpp>

#include <testkit/fake_server.hpp>
#include <testkit/keys.hpp>
#include <testkit/manual_clock.hpp>

#include <gtest/gtest.h>
#include <asio/co_spawn.hpp>
#include <asio/detached.hpp>
#include <asio/io_context.hpp>
#include <asio/strand.hpp>

#include <chrono>
#include <future>
#include <thread>

namespace events_test {

using namespace std::chrono_literals;
using namespace vorn_client;
using namespace vorn_client::client;
using proto::frame::Frame;
using proto::frame::FrameKind;
using Bytes = std::vector<std::uint8_t>;

class Direct : public ::testing::Test {
protected:
    Direct() {
        shared_.config.keys = keys_.client;
        shared_.keys = std::make_shared<const vorndec::keys::DecVorn>(keys_.client);
    }
    ~Direct() override {
        frames_.reset();  // the session ends as when its connection closes
        if (ended_.valid())
            ended_.wait_for(5s);
        io_.stop();
        if (thread_.joinable())
            thread_.join();
    }

    // Starts the session in the world with `world`.
    void start(session::World world) {
        auto socket = std::make_shared<session::Socket>(strand_);
        socket->connect({asio::ip::make_address("127.0.0.1"), server_.port()});
        conn = server_.accept();
        ASSERT_TRUE(conn);
        auto [frames, frames_rx] = session::FrameQueue::make(session::frame_slots);
        auto [commands, commands_rx] = session::CommandQueue::make(32);
        frames_.emplace(std::move(frames));
        commands_.emplace(std::move(commands));
        commands_rx_.emplace(std::move(commands_rx));
        session_ = std::make_unique<session::Session>(socket, std::move(frames_rx), *commands_rx_,
                                                      shared_);
        ended_ = done_.get_future();
        asio::co_spawn(
            strand_,
            [this, world = std::move(world)]() mutable -> asio::awaitable<void> {
                session_->set_phase(session::InWorld{std::move(world)});
                done_.set_value(co_await session_->serve());
            },
            asio::detached);
        thread_ = std::thread([this] { io_.run(); });
    }

    // Queues the command of kind `C` with these fields (its reply last) and gives the receiving
    // end of its reply.
    template <class C, class... A>
    typename runtime::OneShot<typename C::Result>::Receiver ask(A&&... fields) {
        auto [tx, rx] = runtime::OneShot<typename C::Result>::make();
        EXPECT_TRUE(commands_->try_send(C(std::forward<A>(fields)..., std::move(tx))));
        return std::move(rx);
    }

    // Hands the session a frame as the reader would.
    void frame(FrameKind kind, Bytes payload) {
        EXPECT_TRUE(frames_->try_send(Frame{kind, std::move(payload)}));
    }

    // The next frame the session wrote (see `written`).
    std::pair<FrameKind, Bytes> next(std::size_t c3_size = SIZE_MAX) {
        return written(*conn, c3_size);
    }

    // Waits (with a real-time limit) until the published snapshot passes `pred`.
    template <class P>
    bool shows(P pred) {
        const auto until = std::chrono::steady_clock::now() + 5s;
        while (!pred(*watch_.get())) {
            if (std::chrono::steady_clock::now() > until)
                return false;
            std::this_thread::sleep_for(1ms);
        }
        return true;
    }

    // Waits until the session waits on the clock again, then moves the clock on.
    void advance(runtime::Duration d) {
        const auto until = std::chrono::steady_clock::now() + 5s;
        while (clock->pending() == 0 && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(1ms);
        clock->advance(d);
    }

    std::shared_ptr<testkit::ManualClock> clock = std::make_shared<testkit::ManualClock>();
    std::unique_ptr<testkit::FakeConn> conn;

private:
    testkit::GeneratedKeys keys_ = testkit::generate_keys(5);
    testkit::FakeServer server_{testkit::ServerCodec(keys_)};
    runtime::Watch<Snapshot> watch_{Snapshot::empty(ClientState::Connecting{})};
    runtime::Broadcast<Event>::Sender events_ = runtime::Broadcast<Event>::make(64);
    runner::Shared shared_{
        config::ClientConfig{},
        clock,
        std::make_shared<runtime::Locked<terrain::Terrain>>(terrain::Terrain("maps")),
        std::make_shared<monsters::MonsterBook>(),
        std::make_shared<std::atomic<std::uint64_t>>(0),
        std::make_shared<runtime::Locked<PingLog>>(),
        watch_,
        events_,
        1};
    asio::io_context io_;
    asio::strand<asio::io_context::executor_type> strand_ = asio::make_strand(io_);
    std::optional<session::FrameQueue::Sender> frames_;
    std::optional<session::CommandQueue::Sender> commands_;
    std::optional<session::CommandQueue::Receiver> commands_rx_;
    std::unique_ptr<session::Session> session_;
    std::promise<end::SessionEnd> done_;
    std::future<end::SessionEnd> ended_;
    std::thread thread_;
};

// The reply once it came (waiting with a real-time limit); none when it did not.
template <class Rx>
auto reply_of(Rx& rx, std::chrono::milliseconds limit = 5s)
    -> std::optional<std::remove_cvref_t<decltype(*rx.try_get())>> {
    const auto until = std::chrono::steady_clock::now() + limit;
    for (;;) {
        auto got = rx.try_get();
        if (got)
            return std::move(*got);
        if (got.error() != runtime::ReplyState::Pending || std::chrono::steady_clock::now() > until)
            return std::nullopt;
        std::this_thread::sleep_for(1ms);
    }
}

}  // namespace events_test

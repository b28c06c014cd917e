// The phase deadline against another timer due at the same instant: the deadline is served
// first, so the session ends without writing what the other timer would have written.
#include "direct.hpp"

#include <vorn_client/client/session/session.hpp>

#include <vorn_client/monsters.hpp>

#include <testkit/fake_server.hpp>
#include <testkit/manual_clock.hpp>

#include <gtest/gtest.h>
#include <asio/co_spawn.hpp>
#include <asio/detached.hpp>
#include <asio/io_context.hpp>
#include <asio/strand.hpp>

#include <future>

using namespace vorn_client;
using namespace vorn_client::client;
using namespace std::chrono_literals;

TEST(Serve, APhaseDeadlineWinsOverAKeepaliveDueAtTheSameInstant) {
    direct_test::Direct d(5);
    ASSERT_TRUE(d.conn);
    auto& clock = d.clock;
    auto [frames, frames_rx] = session::FrameQueue::make(session::frame_slots);
    auto [commands, commands_rx] = session::CommandQueue::make(32);
    auto [reply, answer] = runtime::OneShot<commands::DeleteCharacter::Result>::make();

    // The session starts (its last write counts from here: keepalive due at 20 s); the edit
    // begins 10 s later, so its 10 s deadline falls on the same instant.
    session::Session s(d.socket, std::move(frames_rx), commands_rx, d.shared);
    clock->advance(10s);
    std::promise<end::SessionEnd> ended;
    asio::co_spawn(
        d.strand,
        [&]() -> asio::awaitable<void> {
            s.set_phase(session::Editing{{}, session::DeleteEdit{"Ann", std::move(reply)}, {}});
            ended.set_value(co_await s.serve());
        },
        asio::detached);
    std::thread runner([&] { d.io.run(); });

    for (int i = 0; i < 5000 && clock->pending() < 2; ++i)
        std::this_thread::sleep_for(1ms);
    ASSERT_EQ(clock->next_due(), clock->now() + 10s);
    clock->advance(10s);
    auto f = ended.get_future();
    ASSERT_EQ(f.wait_for(5s), std::future_status::ready);
    EXPECT_EQ(f.get(), end::SessionEnd(end::Reconnect{
                           end::EndReason::other("timed out in Editing"), {}}));
    EXPECT_EQ(answer.wait(), std::unexpected(DeleteError(DeleteError::NoReply{})));

    // Nothing was written: after our own close the server reads the end, not a keepalive.
    { auto closing = std::move(frames); }
    std::error_code ignored;
    d.socket->shutdown(session::Socket::shutdown_both, ignored);
    runner.join();
    auto got = d.conn->recv();
    ASSERT_FALSE(got);
    EXPECT_NE(got.error().find("closed"), std::string::npos) << got.error();
}

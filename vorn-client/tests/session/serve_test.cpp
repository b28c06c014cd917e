// The session loop driven directly: items put on its queues before it starts show the order in
// which it serves them.
#include "direct.hpp"

#include <vorn_client/client/session/session.hpp>

#include <vorn_client/monsters.hpp>
#include <vorn_client/runtime/await.hpp>

#include <testkit/fake_server.hpp>
#include <testkit/lobby_script.hpp>
#include <testkit/manual_clock.hpp>

#include <gtest/gtest.h>
#include <asio/co_spawn.hpp>
#include <asio/connect.hpp>
#include <asio/detached.hpp>
#include <asio/io_context.hpp>
#include <asio/strand.hpp>

#include <future>

using namespace vorn_client;
using namespace vorn_client::client;
using namespace std::chrono_literals;
namespace lobby = testkit::lobby;
using proto::frame::Frame;
using proto::frame::FrameKind;

TEST(Serve, ACommandReadyTogetherWithAFrameIsServedFirst) {
    direct_test::Direct d(3);
    auto seen = d.events.subscribe();
    auto& conn = d.conn;
    ASSERT_TRUE(conn);
    auto [frames, frames_rx] = session::FrameQueue::make(session::frame_slots);
    auto [commands, commands_rx] = session::CommandQueue::make(32);
    auto [reply, answer] = runtime::OneShot<commands::DeleteCharacter::Result>::make();

    // Both ready before the loop's first pass: a notice and a delete request.
    ASSERT_TRUE(frames.try_send(Frame{FrameKind::C1, lobby::notice(1, "hello")}));
    ASSERT_TRUE(commands.try_send(commands::DeleteCharacter{"Ann", std::move(reply)}));

    std::promise<end::SessionEnd> ended;
    session::Session s(d.socket, std::move(frames_rx), commands_rx, d.shared);
    asio::co_spawn(
        d.strand,
        [&]() -> asio::awaitable<void> {
            proto::msg::CharEntry ann;
            ann.name = "Ann";
            s.set_phase(session::ChoosingCharacter{{ann}});
            ended.set_value(co_await s.serve());
        },
        asio::detached);
    std::thread runner([&] { d.io.run(); });

    // The command went first, so the notice found the session editing and was kept.
    ASSERT_TRUE(lobby::expect(*conn, FrameKind::C1, {0xF3, 0x02}));
    ASSERT_TRUE(frames.try_send(Frame{FrameKind::C1, lobby::char_deleted(0)}));
    auto got = answer.wait();
    ASSERT_TRUE(got);
    EXPECT_EQ(*got, std::unexpected(DeleteError(DeleteError::Refused{"hello"})));

    // The frame queue closing ends the session.
    { auto closing = std::move(frames); }
    auto f = ended.get_future();
    ASSERT_EQ(f.wait_for(5s), std::future_status::ready);
    EXPECT_EQ(f.get(),
              end::SessionEnd(end::Reconnect{end::EndReason::other("connection closed"), {}}));
    runner.join();
    auto notice = seen.try_recv();
    ASSERT_TRUE(notice);
    EXPECT_EQ(*notice, Event(events::Notice{"hello"}));
}

// A death in sight is announced before the snapshot loses the creature: every snapshot that no
// longer shows a creature comes after its death event, so a reader never finds it gone without
// its death. Checked at each publish, on the session's own thread, in the moment it happens.
#include "direct.hpp"

#include <vorn_client/client/session/session.hpp>

#include <testkit/sight_records.hpp>

#include <gtest/gtest.h>
#include <asio/co_spawn.hpp>
#include <asio/detached.hpp>

#include <functional>
#include <future>
#include <set>

using namespace vorn_client;
using namespace vorn_client::client;
using namespace std::chrono_literals;
namespace sight = testkit::sight;
using proto::frame::Frame;
using proto::frame::FrameKind;
using Bytes = std::vector<std::uint8_t>;

namespace {

Bytes died(std::uint16_t id) {
    return {0x17, static_cast<std::uint8_t>(id >> 8), static_cast<std::uint8_t>(id & 0xFF)};
}

}  // namespace

TEST(DeathOrder, ACreatureLeavesTheSnapshotOnlyAfterItsDeathWasAnnounced) {
    direct_test::Direct d(5);
    auto seen = d.events.subscribe();
    auto [frames, frames_rx] = session::FrameQueue::make(session::frame_slots);
    auto [commands, commands_rx] = session::CommandQueue::make(32);

    // Rounds of a monster and a player coming into sight and dying, queued before the loop
    // starts so they are served as one run of frames.
    constexpr int rounds = 40;
    const Bytes chat{0x00, 'A', 'n', 'n', 0, 0, 0, 0, 0, 0, 0, 'h', 'i'};
    for (int i = 0; i < rounds; ++i) {
        const auto wolf = static_cast<std::uint16_t>(0x0100 + i);
        const auto ann = static_cast<std::uint16_t>(0x0200 + i);
        ASSERT_TRUE(frames.try_send(
            Frame{FrameKind::C2, sight::list(0x13, {sight::monster(wolf, 3, 130, 40)})}));
        ASSERT_TRUE(frames.try_send(
            Frame{FrameKind::C2, sight::list(0x12, {sight::player(ann, "Ann", 131, 40)})}));
        // A chat line ends the run of sight frames, so a snapshot shows both before they die.
        ASSERT_TRUE(frames.try_send(Frame{FrameKind::C1, chat}));
        ASSERT_TRUE(frames.try_send(Frame{FrameKind::C1, died(wolf)}));
        ASSERT_TRUE(frames.try_send(Frame{FrameKind::C1, died(ann)}));
    }

    // At every publish: each creature an earlier snapshot showed and this one does not must
    // have had its death event already.
    std::set<std::uint16_t> shown, announced, vanished_unannounced;
    std::function<void()> on_publish = [&] {
        for (auto e = seen.try_recv(); e; e = seen.try_recv()) {
            if (const auto* m = std::get_if<events::MonsterDied>(&*e))
                announced.insert(m->id);
            if (const auto* p = std::get_if<events::PlayerDied>(&*e))
                announced.insert(p->id);
        }
        const auto snap = d.watch.get();
        std::set<std::uint16_t> now;
        for (const auto& m : snap->monsters())
            now.insert(m.id);
        for (const auto& p : snap->players())
            now.insert(p.id);
        for (auto id : shown)
            if (!now.contains(id) && !announced.contains(id))
                vanished_unannounced.insert(id);
        shown.insert(now.begin(), now.end());
        d.watch.on_change(d.watch.version(), [&] { on_publish(); });
    };
    d.watch.on_change(d.watch.version(), [&] { on_publish(); });

    std::promise<end::SessionEnd> ended;
    session::Session s(d.socket, std::move(frames_rx), commands_rx, d.shared);
    asio::co_spawn(
        d.strand,
        [&]() -> asio::awaitable<void> {
            s.set_phase(session::InWorld{});
            ended.set_value(co_await s.serve());
        },
        asio::detached);
    std::thread runner([&] { d.io.run(); });
    { auto closing = std::move(frames); }
    auto f = ended.get_future();
    ASSERT_EQ(f.wait_for(10s), std::future_status::ready);
    runner.join();
    on_publish();

    EXPECT_EQ(shown.size(), 2u * rounds);
    EXPECT_EQ(announced.size(), 2u * rounds);
    EXPECT_TRUE(vanished_unannounced.empty())
        << vanished_unannounced.size() << " creatures left the snapshot before their death";
}

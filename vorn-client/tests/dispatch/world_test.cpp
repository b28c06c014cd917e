// The world's messages injected by the fake server after entering: each shows in the snapshot
// before its event arrives, but for a death, which comes while the creature is still shown.

#include "../session/net_fixture.hpp"

#include <testkit/sight_records.hpp>

#include <vorn_client/client/session/world.hpp>

namespace net_test {
namespace {

using Bytes = std::vector<std::uint8_t>;

using testkit::sight::monster;

TEST_F(Net, WorldMessagesChangeTheSnapshotBeforeTheirEvents) {
    start();
    auto conn = into_world({{"Hero", 12, 1}}, "Hero");
    ASSERT_TRUE(conn);
    const auto& me = [&] { return *client->snapshot().me; };

    // Two monsters come into sight, one moves.
    Bytes sight{0x13, 2};
    for (auto b : monster(0x0101, 3, 131, 46))
        sight.push_back(b);
    for (auto b : monster(0x0102, 4, 140, 50))
        sight.push_back(b);
    conn->send_c2(sight);
    ASSERT_TRUE(eventually([&] { return client->snapshot().monsters().size() == 2; }));
    conn->send_c1(Bytes{0xD7, 0x01, 0x01, 133, 47});
    ASSERT_TRUE(eventually([&] {
        const auto s = client->snapshot();
        return s.monsters().size() == 2 && s.monsters()[0].x == 133 && s.monsters()[0].y == 47;
    }));

    // A hit of 20 on us, then experience for the first monster and its death.
    conn->send_c1(Bytes{0xD9, 0x12, 0x34, 0x00, 20});
    ASSERT_TRUE(eventually([&] { return me().life == 30; }));
    conn->send_c3(Bytes{0x00, 0x16, 0x01, 0x01, 0x01, 0x00});
    ASSERT_TRUE(eventually([&] { return me().exp == 1234u + 256u; }));
    conn->send_c1(Bytes{0x17, 0x01, 0x01});
    auto died = event_of<events::MonsterDied>();
    ASSERT_TRUE(died);
    EXPECT_EQ(*died, (events::MonsterDied{0x0101, 3}));
    // The death is announced first; the snapshot loses the monster right after.
    EXPECT_TRUE(eventually([&] { return client->snapshot().monsters().size() == 1u; }));

    // A level up refills life and is announced after the snapshot shows it.
    conn->send_c1(Bytes{0xF3, 0x05, 13, 0, 5, 0, 80, 0, 40, 0});
    auto level = event_of<events::LevelUp>();
    ASSERT_TRUE(level);
    EXPECT_EQ(level->level, 13);
    EXPECT_EQ(me().level, 13);
    EXPECT_EQ(me().max_life, 80);
    EXPECT_EQ(me().life, 80);

    // A chat line.
    Bytes chat{0x00, 'A', 'n', 'n', 0, 0, 0, 0, 0, 0, 0, 'h', 'i'};
    conn->send_c1(chat);
    auto line = event_of<events::Chat>();
    ASSERT_TRUE(line);
    EXPECT_EQ(*line, (events::Chat{"Ann", "hi"}));
    EXPECT_TRUE(logged("chat Ann: \"hi\""));

    // A drink of 100 lasts 2,400 ticks of 40 ms; one with a nonzero flag does nothing.
    EXPECT_EQ(session::drink_ticks(100), 2400u);
    EXPECT_EQ(session::drink_ticks(3000), 72000u);  // past what 16 bits hold
    const auto at = clock->now();
    conn->send_c1(Bytes{0x29, 0x00, 100, 0});
    ASSERT_TRUE(eventually([&] { return me().drink_until.has_value(); }));
    EXPECT_EQ(*me().drink_until, at + std::chrono::milliseconds(2400 * 40));
    EXPECT_TRUE(logged("酒 for 2400 ticks"));

    // Our own death ends in the died event, after the snapshot shows no life.
    conn->send_c1(Bytes{0x17, 0x12, 0x34});
    ASSERT_TRUE(event_of<events::Died>());
    EXPECT_EQ(me().life, 0);
}

TEST_F(Net, SkillListsPercentAndTerrainChanges) {
    start();
    auto conn = into_world({{"Hero", 12, 1}}, "Hero");
    ASSERT_TRUE(conn);
    const auto& me = [&] { return *client->snapshot().me; };

    conn->send_c1(Bytes{0xF3, 0x11, 2, 0, 0, 0x0A, 0, 1, 0x01, 0});
    ASSERT_TRUE(eventually([&] { return me().skills == Bytes{0x0A, 0x01}; }));
    conn->send_c1(Bytes{0xF3, 0x11, 0xFE, 0, 0, 0x20});  // learned
    conn->send_c1(Bytes{0xF3, 0x11, 0xFF, 0, 0, 0x0A});  // removed
    ASSERT_TRUE(eventually([&] { return me().skills == Bytes{0x01, 0x20}; }));

    // The shown percentage stops at 100.
    conn->send_c1(Bytes{0xF3, 0x20, 150});
    ASSERT_TRUE(
        eventually([&] { return client->snapshot().percent == std::optional<std::uint8_t>(100); }));

    // A terrain change is published, then announced with the own map.
    conn->send_c1(Bytes{0x46, 0, 4, 1, 0});
    auto changed = event_of<events::TerrainChanged>();
    ASSERT_TRUE(changed);
    EXPECT_EQ(*changed, (events::TerrainChanged{{}, 1, 0, 0, 4}));
    EXPECT_TRUE(logged("terrain of map 0: attr 4 cleared over []"));
}

}  // namespace
}  // namespace net_test

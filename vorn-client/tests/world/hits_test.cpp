// Which creatures in view a cast reports as hit, and the server's casts made for us.

#include <vorn_client/client/session/world.hpp>

#include <testkit/manual_clock.hpp>

#include <gtest/gtest.h>

using namespace vorn_client;
using namespace vorn_client::client;
using namespace std::chrono_literals;
using proto::msg::Pos;
using Ids = std::optional<std::vector<std::uint16_t>>;

namespace {

constexpr std::uint8_t kEast = 64;  // a facing angle whose eight-way direction is east

// The character at (100,100) on map 1, creatures around it. 4 is an NPC, 5 a pet and 6 on
// another map: none of them is ever reported.
session::World synthetic() {
    session::World w;
    w.pos = Pos{1, 100, 100};
    auto add = [&](std::uint16_t id, std::uint8_t x, std::uint8_t y, std::uint8_t map = 1,
                   bool npc = false, std::optional<std::string> owner = std::nullopt) {
        Monster m;
        m.id = id;
        m.map = map;
        m.x = x;
        m.y = y;
        m.npc = npc;
        m.owner = std::move(owner);
        w.view.monsters.put(m);
    };
    add(1, 102, 100);  // east, 2 away
    add(2, 103, 102);  // south-east, 3 away
    add(3, 100, 97);   // north, 3 away
    add(4, 104, 100, 1, true);
    add(5, 101, 100, 1, false, "Cid");
    add(6, 102, 100, 2);
    add(7, 98, 100);   // west, 2 away
    add(9, 104, 101);  // east, 4 away, just off the straight ray
    return w;
}

skills::Skill shape(std::uint8_t kind, std::uint8_t range, std::uint8_t extra = 0) {
    skills::Skill s;
    s.kind = kind;
    s.range = range;
    s.extra = extra;
    return s;
}

}  // namespace

TEST(ReportedHits, EachAreaShapeOverTheView) {
    struct Case {
        const char* what;
        skills::Skill skill;
        bool has_target;
        std::uint16_t target;
        std::optional<Pos> position;
        Ids want;
    };
    const Case cases[] = {
        {"0: a single target", shape(0, 5), true, 1, std::nullopt, std::nullopt},
        {"1: the fan east, the target first", shape(1, 5), true, 7, std::nullopt,
         std::vector<std::uint16_t>{7, 1, 2, 9}},
        {"2: the fan east, without the target", shape(2, 5), true, 1, std::nullopt,
         std::vector<std::uint16_t>{2, 9}},
        {"3: three rays", shape(3, 5), false, 0, std::nullopt, std::vector<std::uint16_t>{1, 9}},
        {"4: around a cell", shape(4, 5, 2), true, 2, Pos{1, 103, 101},
         std::vector<std::uint16_t>{2, 1, 9}},
        {"4: without a cell", shape(4, 5, 2), true, 2, std::nullopt, std::nullopt},
        {"5: around the caster, nearest first", shape(5, 3), false, 0, std::nullopt,
         std::vector<std::uint16_t>{1, 7, 3}},
        {"5: the target first", shape(5, 3), true, 3, std::nullopt,
         std::vector<std::uint16_t>{3, 1, 7}},
    };
    const auto world = synthetic();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(session::reported_hits(world, c.skill, c.has_target, c.target, c.position, kEast),
                  c.want);
    }
}

TEST(CastForUs, OurOwnEchoReportsNothing) {
    testkit::ManualClock clock;
    auto w = synthetic();
    auto now = clock.now();
    const Ids around{std::vector<std::uint16_t>{1, 7, 3}};  // skill 9: around us, 3 cells

    w.recent_casts = {{10, now - 1s}, {9, now + 2s}, {9, now + 3s}};
    EXPECT_EQ(session::cast_for_us_hits(w, 9, kEast, now), std::nullopt);  // ours, sent 1 s ago
    ASSERT_EQ(w.recent_casts.size(), 1u);  // the expired entry and the matched one are gone
    EXPECT_EQ(w.recent_casts.front().second, now + 3s);

    EXPECT_EQ(session::cast_for_us_hits(w, 9, kEast, now + 4s), around);  // expired: the server's
    EXPECT_TRUE(w.recent_casts.empty());
    EXPECT_EQ(session::cast_for_us_hits(w, 9, kEast, now), around);
    EXPECT_EQ(session::cast_for_us_hits(w, 5, kEast, now), std::nullopt);  // not an area skill
}

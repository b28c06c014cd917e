#include <vorn_client/skills.hpp>

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <vector>

using namespace vorn_client;
using proto::msg::Pos;
using skills::Creature;
using skills::Skill;
using Ids = std::vector<std::uint16_t>;

namespace {

const Pos kCaster{3, 100, 100};

Creature at(std::uint16_t id, int x, int y) {
    return Creature{id, Pos{3, static_cast<std::uint8_t>(x), static_cast<std::uint8_t>(y)}};
}

Skill shaped(std::uint8_t kind, std::uint8_t range, std::uint8_t extra = 0) {
    return Skill{"test", 10, 10, 99, range, kind, extra};
}

std::optional<Ids> hits(const std::vector<Creature>& view, const Skill& skill, bool has_target,
                        std::uint16_t target, std::optional<Pos> position, std::uint8_t angle) {
    return skills::reported_hits(kCaster, view, skill, has_target, target, position, angle);
}

// Around the caster, facing east (angle 64): creatures east, north-east and south-east at
// various distances, and some that never count.
std::vector<Creature> fan_view() {
    auto npc = at(20, 101, 100);
    npc.npc = true;
    auto pet = at(21, 101, 100);
    pet.summon = true;
    auto away = at(22, 101, 100);
    away.pos.map = 4;
    return {at(10, 103, 100),
            at(11, 102, 98),
            at(12, 102, 103),
            at(13, 100, 97),
            at(17, 105, 100),
            at(18, 101, 100),
            at(9, 104, 100),
            at(14, 100, 100),
            npc,
            pet,
            away};
}

}  // namespace

TEST(ReportedHits, KindZeroReportsNothing) {
    EXPECT_EQ(hits(fan_view(), shaped(0, 6), true, 10, std::nullopt, 64), std::nullopt);
}

TEST(ReportedHits, FanTakesTheFacingAndItsNeighboursNearestFirst) {
    // East, north-east and south-east within 4; not north (13), not beyond (17), not the
    // caster's own cell (14), no NPC, summon or creature of another map; at most five ids.
    EXPECT_EQ(hits(fan_view(), shaped(1, 4), true, 99, std::nullopt, 64),
              (Ids{99, 18, 11, 10, 12}));
    EXPECT_EQ(hits(fan_view(), shaped(1, 4), false, 0, std::nullopt, 64), (Ids{18, 11, 10, 12, 9}));
    // A target in the fan is listed once, first.
    EXPECT_EQ(hits(fan_view(), shaped(1, 4), true, 10, std::nullopt, 64), (Ids{10, 18, 11, 12, 9}));
    // Kind 2 never lists the target.
    EXPECT_EQ(hits(fan_view(), shaped(2, 4), true, 10, std::nullopt, 64), (Ids{18, 11, 12, 9}));
    // Nothing in the fan still gives a list: an empty one.
    EXPECT_EQ(hits({}, shaped(2, 4), true, 10, std::nullopt, 64), Ids{});
}

TEST(ReportedHits, FanDirectionComesFromTheAngle) {
    // Angle 15 points north (fan north-west, north, north-east); 16 already north-east (fan
    // north, north-east, east).
    std::vector<Creature> view = {at(1, 99, 99), at(2, 100, 99), at(3, 101, 99), at(4, 101, 100)};
    EXPECT_EQ(hits(view, shaped(2, 3), false, 0, std::nullopt, 15), (Ids{1, 2, 3}));
    EXPECT_EQ(hits(view, shaped(2, 3), false, 0, std::nullopt, 16), (Ids{2, 3, 4}));
    EXPECT_EQ(hits(view, shaped(2, 3), false, 0, std::nullopt, 0), (Ids{1, 2, 3}));
    EXPECT_EQ(hits(view, shaped(2, 3), false, 0, std::nullopt, 255), (Ids{1, 2, 3}));
}

TEST(ReportedHits, ThreeRaysEachHitTheNearestCreatureOnThem) {
    // Aimed east at (105, 100): the middle ray hits 31 before 30; the rays 0.3 rad either side
    // hit 32 and 33.
    std::vector<Creature> view = {at(30, 103, 100), at(31, 102, 100), at(32, 103, 99),
                                  at(33, 103, 101), at(34, 96, 100)};
    const Pos east{3, 105, 100};
    EXPECT_EQ(hits(view, shaped(3, 7), false, 0, east, 0), (Ids{31, 32, 33}));
    // Without a position (or aimed at the caster's own cell) the angle gives the aim.
    EXPECT_EQ(hits(view, shaped(3, 7), false, 0, std::nullopt, 64), (Ids{31, 32, 33}));
    EXPECT_EQ(hits(view, shaped(3, 7), false, 0, kCaster, 64), (Ids{31, 32, 33}));
    // A ray with nothing on it adds nothing.
    view.pop_back();
    view.pop_back();
    EXPECT_EQ(hits(view, shaped(3, 7), false, 0, east, 0), (Ids{31, 32}));
    // Out of range: nothing.
    EXPECT_EQ(hits(view, shaped(3, 1), false, 0, east, 0), Ids{});
    // One creature close by lies on all three rays.
    EXPECT_EQ(hits({at(7, 101, 100)}, shaped(3, 7), false, 0, east, 0), (Ids{7, 7, 7}));
    // Equal distance along the ray: the lower id.
    EXPECT_EQ(hits({at(9, 102, 100), at(8, 102, 100)}, shaped(3, 7), false, 0, east, 0), (Ids{8}));
}

TEST(ReportedHits, AreaAroundACellNeedsThePosition) {
    // Range 6, radius 2 around (105, 100): reach from the caster is 8.
    std::vector<Creature> view = {at(50, 106, 101), at(51, 108, 100), at(52, 103, 100),
                                  at(53, 107, 100), at(54, 100, 100)};
    const Pos cell{3, 105, 100};
    EXPECT_EQ(hits(view, shaped(4, 6, 2), true, 77, cell, 0), (Ids{77, 52, 50, 53}));
    EXPECT_EQ(hits(view, shaped(4, 6, 2), true, 52, cell, 0), (Ids{52, 50, 53}));
    EXPECT_EQ(hits(view, shaped(4, 6, 2), true, 77, std::nullopt, 0), std::nullopt);
    // A reach that would pass 255 stays 255.
    EXPECT_EQ(hits(view, shaped(4, 255, 255), false, 0, cell, 0), (Ids{54, 52, 50, 53, 51}));
}

TEST(ReportedHits, AreaAroundTheCaster) {
    std::vector<Creature> view = {at(60, 101, 101), at(61, 100, 103), at(62, 102, 102),
                                  at(63, 103, 101)};
    EXPECT_EQ(hits(view, shaped(5, 3), false, 0, std::nullopt, 0), (Ids{60, 62, 61}));
    EXPECT_EQ(hits(view, shaped(5, 3), true, 62, std::nullopt, 0), (Ids{62, 60, 61}));
    EXPECT_EQ(hits(view, shaped(9, 3), true, 5, std::nullopt, 0), (Ids{5, 60, 62, 61}));
}

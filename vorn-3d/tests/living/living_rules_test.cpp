// The living world's small rules: poses, ground item words, strolls, aim words, the swing's
// damage kinds, the camera's return, the focus cell, footsteps, travel speed, map 30's music
// and the walk grid.

#include "scenes/world/living.hpp"

#include <gtest/gtest.h>

#include <cmath>

namespace {

namespace living = vorn_3d::scenes::world::living;
using vorn_3d::walk::Cell;

TEST(LivingPoses, ElvesHaveTheirOwnStandingActions) {
    struct Row {
        std::uint8_t pose;
        std::uint8_t class_byte;
        std::optional<std::uint32_t> action;
    };
    const Row rows[] = {
        {0, 2 << 5, 201}, {0, 0, 199},      {0, 1 << 5, 199}, {1, 2 << 5, 206}, {1, 3 << 5, 205},
        {2, 2 << 5, 204}, {2, 4 << 5, 203}, {255, 0, std::nullopt},           {3, 2 << 5, std::nullopt},
        // Only bits 5..7 name the class.
        {0, (2 << 5) | 0x1F, 201},
    };
    for (const Row& r : rows)
        EXPECT_EQ(living::pose_action(r.pose, r.class_byte), r.action)
            << "pose " << int(r.pose) << " class " << int(r.class_byte);
}

TEST(LivingGroundWords, ItemsAndGoldPackTheirFields) {
    // The item's option byte as it stands: +3 with luck (bit 2) and the skill (bit 7), and the
    // excellent option bits beside it.
    EXPECT_EQ(living::item_word(14, 13, 3 << 3 | 0x84, 0x22, 0x05),
              0x05'22'1C0DULL << 32 | 0x22'9C);  // code 7181 = 0x1C0D
    // Only the six option bits of the excellent byte go beside it; the byte stays whole above.
    EXPECT_EQ(living::item_word(0, 1, 0, 0xFF, 0), 0xFF'0001ULL << 32 | 0x3F'00);
    EXPECT_EQ(living::item_word(0, 1, 0, 0x40, 0), 0x40'0001ULL << 32);
    EXPECT_EQ(living::item_word(0, 1, 15 << 3, 0, 0), std::uint64_t{1} << 32 | 0x78);
    EXPECT_EQ(living::gold_word(5000), std::uint64_t{7183} << 32 | 5000);
    EXPECT_EQ(living::gold_word(0xFFFFFFFF), std::uint64_t{7183} << 32 | 0xFFFFFFFFULL);
}

TEST(LivingStrolls, StepTowardTheTargetUpToFifteenCells) {
    EXPECT_EQ(living::stroll_path(10, 10, 2, -1),
              (std::vector<Cell>{{10, 10}, {11, 9}, {12, 9}}));
    EXPECT_EQ(living::stroll_path(10, 10, 0, 0), (std::vector<Cell>{{10, 10}}));
    const auto far = living::stroll_path(100, 100, 40, 3);
    ASSERT_EQ(far.size(), 15u);
    EXPECT_EQ(far.back(), (Cell{114, 103}));
    // The target is held within the map.
    EXPECT_EQ(living::stroll_path(254, 1, 5, -5), (std::vector<Cell>{{254, 1}, {255, 0}}));
    EXPECT_EQ(living::stroll_path(0, 0, -3, -3), (std::vector<Cell>{{0, 0}}));
}

TEST(LivingAims, PlaceAimsCarryAngleCellAndBitZero) {
    // Facing 0 looks toward −y: three cells ahead of (50, 50) is (50, 47).
    EXPECT_EQ(living::aim_ahead(50, 50, 0.0f), living::place_aim(50, 47, 0));
    // Facing 90 looks toward +x; the angle byte is round(255·90/360) = 64.
    EXPECT_EQ(living::aim_ahead(50, 50, 90.0f), 64u << 24 | 50u << 16 | 53u << 8 | 1u);
    EXPECT_EQ(living::angle_byte(180.0f), 128);
    EXPECT_EQ(living::angle_byte(-90.0f), living::angle_byte(270.0f));
    EXPECT_EQ(living::angle_byte(720.0f), 0);
    // Near the map's edge the cell is held within 0..255.
    EXPECT_EQ((living::aim_ahead(1, 1, 0.0f) >> 16) & 0xFF, 0u);
    EXPECT_EQ((living::aim_ahead(254, 9, 90.0f) >> 8) & 0xFF, 255u);
    EXPECT_TRUE(living::aims_at_actor(1));
    EXPECT_TRUE(living::aims_at_actor(74));
    EXPECT_FALSE(living::aims_at_actor(9));
    EXPECT_FALSE(living::aims_at_actor(29));
}

TEST(LivingSwing, DamageKindsRepeatEverySeven) {
    const std::uint8_t want[] = {0, 0, 1, 2, 3, 4, 5, 0, 0, 1};
    for (std::size_t n = 0; n < std::size(want); ++n)
        EXPECT_EQ(living::swing_damage_kind(n), want[n]) << n;
}

TEST(LivingCamera, ReturnTakesTwoThirdsAcrossTheShortSide) {
    auto r = living::camera_return(350.0f, std::nullopt, 0, 1000.0f);
    EXPECT_NEAR(r.yaw, -6.6667f, 1e-3f);
    EXPECT_TRUE(r.returning);
    r = living::camera_return(0.14f, std::nullopt, 0, 1000.0f);
    EXPECT_EQ(r.yaw, 0.0f);
    EXPECT_FALSE(r.returning);
    r = living::camera_return(-0.14f, std::nullopt, 0, 1000.0f);
    EXPECT_FALSE(r.returning);
    // A pitch far from the default keeps the return going even with the yaw home.
    r = living::camera_return(0.0f, 80.0f, 0, 1000.0f);
    EXPECT_TRUE(r.returning);
    ASSERT_TRUE(r.pitch);
    const float goal = living::default_pitch(0, 1000.0f);
    EXPECT_NEAR(*r.pitch, 80.0f + (goal - 80.0f) / 3.0f, 1e-4f);
    r = living::camera_return(0.0f, goal + 0.05f, 0, 1000.0f);
    EXPECT_FALSE(r.returning);
    EXPECT_FALSE(r.pitch);
    // Map 30 returns to the pitch of distance 1100 whatever the distance.
    EXPECT_FLOAT_EQ(living::default_pitch(30, 500.0f), living::default_pitch(0, 1100.0f));
    EXPECT_NEAR(living::default_pitch(0, 1000.0f),
                std::atan2(850.0f, 1000.0f) * 57.29578f, 1e-3f);
}

TEST(LivingFocus, NegativeCoordinatesReadColumnZeroAndFarOnesNothing) {
    EXPECT_EQ(living::focus_cell({-250.0f, 150.0f, 0.0f}), std::optional<std::size_t>(256));
    EXPECT_EQ(living::focus_cell({350.0f, -1.0f, 0.0f}), std::optional<std::size_t>(3));
    EXPECT_EQ(living::focus_cell({25599.0f, 25599.0f, 0.0f}), std::optional<std::size_t>(65535));
    EXPECT_EQ(living::focus_cell({0.0f, 25600.0f, 0.0f}), std::nullopt);
    EXPECT_EQ(living::focus_cell({NAN, 1e30f, 0.0f}), std::nullopt);
}

TEST(LivingFootsteps, ClipByMapTileAndAttribute) {
    struct Row {
        std::uint8_t map, tile;
        std::uint16_t attribute;
        std::uint16_t clip;
    };
    const Row rows[] = {
        {0, 0, 0, 9},  {0, 1, 0, 8},  {3, 0, 0, 9},   {71, 2, 0, 8}, {2, 9, 0, 10}, {2, 10, 0, 8},
        {2, 3, 0, 8},  {2, 0, 0, 10}, {7, 0, 1, 8},   {7, 0, 0, 11}, {36, 0, 0, 11}, {26, 0, 1, 8},
        {29, 0, 2, 11}, {72, 5, 0, 11}, {72, 4, 0, 8}, {1, 0, 0, 8},  {30, 9, 0, 8},
    };
    for (const Row& r : rows)
        EXPECT_EQ(living::footstep_clip(r.map, r.tile, r.attribute), r.clip)
            << "map " << int(r.map) << " tile " << int(r.tile);
}

TEST(LivingSpeed, TravelSpeedInItsOrder) {
    using F = living::SpeedFacts;
    using I = std::pair<std::uint8_t, std::uint8_t>;
    EXPECT_EQ(living::travel_speed(F{20, false, 0, I{13, 4}, {}}), 15.0f);
    EXPECT_EQ(living::travel_speed(F{0, true, 39, I{13, 4}, {}}), 12.0f);
    EXPECT_EQ(living::travel_speed(F{0, true, 40, {}, {}}), 15.0f);
    EXPECT_EQ(living::travel_speed(F{0, false, 0, I{13, 4}, I{12, 5}}), 17.0f);
    EXPECT_EQ(living::travel_speed(F{0, false, 0, {}, I{12, 36}}), 16.0f);
    EXPECT_EQ(living::travel_speed(F{0, false, 0, {}, I{12, 0}}), 15.0f);
    EXPECT_EQ(living::travel_speed(F{0, false, 0, I{13, 3}, {}}), 15.0f);
    EXPECT_EQ(living::travel_speed(F{0, false, 10, {}, {}}), 12.0f);
}

TEST(LivingMusic, Map30RestartsAtOnceThenEveryHalfHour) {
    EXPECT_TRUE(living::music_due(30, std::nullopt, 5.0f));
    EXPECT_FALSE(living::music_due(30, 5.0f, 1'800'005.0f));
    EXPECT_TRUE(living::music_due(30, 5.0f, 1'800'200.0f));
    EXPECT_FALSE(living::music_due(29, std::nullopt, 5.0f));
}

TEST(LivingPaths, CappedKeepsFifteen) {
    std::vector<Cell> forty;
    for (std::uint8_t i = 0; i < 40; ++i)
        forty.emplace_back(i, i);
    const auto kept = living::capped(forty);
    ASSERT_EQ(kept.size(), 15u);
    EXPECT_EQ(kept.back(), (Cell{14, 14}));
    EXPECT_EQ(living::capped(std::vector<Cell>{{1, 1}}).size(), 1u);
}

TEST(LivingWalkGrid, ClearsBitOneThenMarksTheOccupied) {
    std::vector<std::uint16_t> attributes(65536, 0x0006);
    attributes[5] = 0x0001;
    std::vector<std::uint16_t> grid;
    const std::size_t occupied[] = {5, 700, 70000};  // the last is off the grid
    living::rebuild_walk_grid(grid, attributes, occupied);
    ASSERT_EQ(grid.size(), 65536u);
    EXPECT_EQ(grid[0], 0x0004);
    EXPECT_EQ(grid[5], 0x0003);
    EXPECT_EQ(grid[700], 0x0006);
    living::rebuild_walk_grid(grid, {}, occupied);
    EXPECT_TRUE(grid.empty());
}

}  // namespace

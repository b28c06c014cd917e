#include <vorn_client/debug.hpp>
#include <vorn_client/items.hpp>
#include <vorn_client/proto/msg.hpp>

#include <gtest/gtest.h>

#include <fmt/format.h>

#include <optional>
#include <vector>

namespace msg = vorn_client::proto::msg;
namespace dbg = vorn_client::debug;
using vorn_client::items::Item;

TEST(Pos, DirTo) {
    struct Case {
        msg::Pos to;
        std::optional<std::uint8_t> dir;
    };
    const msg::Pos from{3, 100, 100};
    const std::vector<Case> cases = {
        {{3, 101, 103}, 5},  // 1 across, 3 along: straight
        {{3, 102, 105}, 4},  // 2 across, 5 along: diagonal
        {{3, 100, 90}, 1},
        {{3, 90, 100}, 7},
        {{3, 95, 95}, 0},
        {{3, 105, 99}, 3},
        {{3, 105, 98}, 2},  // exactly two-fifths across: diagonal
        {{3, 98, 105}, 6},
        {{3, 103, 97}, 2},
        {{4, 101, 101}, std::nullopt},  // another map
        {{3, 100, 100}, std::nullopt},  // the same cell
    };
    for (const auto& c : cases) {
        auto d = from.dir_to(c.to);
        EXPECT_EQ(d ? std::optional<std::uint8_t>(d->value) : std::nullopt, c.dir)
            << dbg::form(c.to);
    }
}

TEST(Pos, AngleTo) {
    struct Case {
        msg::Pos to;
        std::optional<std::uint8_t> angle;
    };
    const msg::Pos from{0, 10, 10};
    const std::vector<Case> cases = {
        {{0, 10, 9}, 0},
        {{0, 11, 10}, 64},
        {{0, 10, 11}, 128},
        {{0, 9, 10}, 192},
        {{0, 11, 9}, 32},
        {{0, 9, 9}, 224},
        {{0, 12, 9}, 45},
        {{0, 10, 10}, std::nullopt},
        {{1, 10, 9}, std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(from.angle_to(c.to), c.angle) << dbg::form(c.to);
}

TEST(Pos, DebugForm) {
    EXPECT_EQ(dbg::form(msg::Pos{0, 130, 45}), "Pos { map: 0, x: 130, y: 45 }");
    EXPECT_EQ(dbg::form(std::optional<msg::Pos>{}), "None");
}

TEST(SmallTypes, StatPoseAndLevels) {
    EXPECT_EQ(fmt::format("{} {} {} {} {}", msg::Stat::Strength, msg::Stat::Agility,
                          msg::Stat::Vitality, msg::Stat::Energy, msg::Stat::Command),
              "str agi vit ene cmd");
    EXPECT_EQ(dbg::form(msg::Stat::Command), "Command");
    EXPECT_EQ(msg::pose_of_class(0x82), msg::Pose::Sit);
    EXPECT_EQ(msg::pose_of_class(0x13), msg::Pose::Lean);
    EXPECT_EQ(msg::pose_of_class(0x04), msg::Pose::Heal);
    EXPECT_EQ(msg::pose_of_class(0x05), std::nullopt);
    EXPECT_EQ(msg::pose_byte(std::nullopt), 255);
    EXPECT_EQ(msg::pose_byte(msg::Pose::Heal), 2);
    EXPECT_EQ(dbg::form(msg::Pose::Lean), "Lean");
    const std::vector<int> levels{0, 3, 5, 7, 9, 11, 12, 13, 0, 0, 0, 0, 0, 0, 0, 0};
    for (std::uint8_t code = 0; code < 16; ++code) {
        EXPECT_EQ(msg::level_of_code(code), levels[code]) << int{code};
    }
}

TEST(SmallTypes, ItemBytes) {
    std::array<std::uint8_t, 7> wire{0x0D, 0x18, 0x1E, 0x00, 0x00, 0xE0, 0x00};
    Item item = Item::decode(wire);
    EXPECT_EQ(item.group, 14);
    EXPECT_EQ(item.index, 13);
    EXPECT_EQ(item.level, 3);
    EXPECT_EQ(item.durability, 30);
    EXPECT_EQ(item.wire, wire);
    EXPECT_EQ(item.code(), 14 * 512 + 13);
    EXPECT_EQ(fmt::format("{}", item), "E-0D");
    EXPECT_EQ(vorn_client::items::display(Item::decode({{0x05, 0, 0, 0, 0, 0xD0, 0}})), "D-05");
    EXPECT_TRUE(Item::decode({{0x05, 0, 0, 0, 0, 0xD0, 0}}).is_raven());
    EXPECT_TRUE(Item::decode({{0x04, 0, 0, 0, 0, 0xD0, 0}}).is_steed());
    EXPECT_FALSE(Item::decode({{0x05, 0, 0, 0, 0, 0xC0, 0}}).is_raven());
    EXPECT_EQ(Item::decode({{0, 0xFF, 0, 0, 0, 0, 0}}).level, 15);  // four level bits only

    EXPECT_EQ(dbg::form(msg::Pickup{msg::PickupGold{5}}), "Gold { amount: 5 }");
    EXPECT_EQ(dbg::form(msg::Pickup{msg::PickupItem{3, item}}),
              "Item { slot: 3, item: Item { group: 14, index: 13, level: 3, durability: 30 } }");
    EXPECT_EQ(dbg::form(msg::Pickup{msg::PickupRefused{}}), "Refused");
}

TEST(Look, FromWear) {
    msg::Wear all_ff;
    all_ff.fill(0xFF);
    msg::Look none = msg::Look::from_wear(0, all_ff);
    msg::Look bare;
    bare.extra = true;
    EXPECT_EQ(none, bare);

    msg::Look zero = msg::Look::from_wear(0, msg::Wear{});
    auto plain = [](std::uint8_t group) { return msg::Gear{false, false, group, 0, 0}; };
    EXPECT_FALSE(zero.extra);
    EXPECT_EQ(zero.right_hand, plain(0));
    EXPECT_EQ(zero.left_hand, plain(0));
    EXPECT_EQ(zero.helm, plain(7));
    EXPECT_EQ(zero.armour, plain(8));
    EXPECT_EQ(zero.pants, plain(9));
    EXPECT_EQ(zero.gloves, plain(10));
    EXPECT_EQ(zero.boots, plain(11));

    // Each piece's index, level and flags from its scattered bits.
    msg::Wear w{};
    w[0] = 0x21;   // right-hand index
    w[1] = 0x05;   // left-hand index
    w[2] = 0xA3;   // helm index low 0xA, armour index low 0x3
    w[3] = 0x4C;   // pants low 0x4, gloves low 0xC
    w[4] = 0x70;   // boots low 0x7
    w[5] = 0x16;   // gloves level bits 0b10, boots level code 5
    w[6] = 0xA5;   // helm high level bit, armour code 2, pants code 2, gloves low bit
    w[7] = 0x8B;   // right code 3, left code 1, helm low level bits 0b10
    w[8] = 0xF8;   // fifth index bits of all five pieces
    w[9] = 0x86;   // excellent: helm, right, left
    w[10] = 0x41;  // extra: look, armour
    w[11] = 0x40;  // right group 2
    w[12] = 0xA2;  // left group 5, helm index high 2
    w[13] = 0x31;  // armour high 3, pants high 1
    w[14] = 0x70;  // gloves high 7, boots high 0
    msg::Look look = msg::Look::from_wear(0x82, w);
    EXPECT_TRUE(look.extra);
    EXPECT_EQ(look.right_hand, (msg::Gear{true, false, 2, 0x21, 7}));
    EXPECT_EQ(look.left_hand, (msg::Gear{true, false, 13, 5, 3}));  // the raven exception
    EXPECT_EQ(look.helm, (msg::Gear{true, false, 7, 0x1A | 2 << 5, 12}));
    EXPECT_EQ(look.armour, (msg::Gear{false, true, 8, 0x13 | 3 << 5, 5}));
    EXPECT_EQ(look.pants, (msg::Gear{false, false, 9, 0x14 | 1 << 5, 5}));
    EXPECT_EQ(look.gloves, (msg::Gear{false, false, 10, 0x1C | 7 << 5, 11}));
    EXPECT_EQ(look.boots, (msg::Gear{false, false, 11, 0x17, 11}));
}

// The item commands' checks: the four moves, use, jewel and pickup.

#include "fixture.hpp"

#include <vorn_client/client/items_rules.hpp>

#include <gtest/gtest.h>

using namespace itemstate;
using plan::MoveKey;
using proto::frame::FrameKind;

namespace {

struct Moves : Fixture, ::testing::Test {
    // A walk in progress with as little in it as possible, since the pickup test needs a walk to
    // be present and nothing more. The receiver is dropped on return, as no test waits for the
    // walk to end.
    session::Walking walking() {
        auto [tx, rx] = runtime::OneShot<std::expected<proto::msg::Pos, WalkError>>::make();
        return session::Walking{{}, {}, std::nullopt, {}, {}, {}, std::move(tx), 400, false};
    }
};

// Each call breaks several rules at once, and the error tells which is checked first. The order is
// not in world, dead, busy, empty source, occupied target: slot 50 is empty and slot 0 taken, and
// Empty wins.
TEST_F(Moves, MoveItemRefusalsInOrder) {
    using items_rules::move_item;
    EXPECT_EQ(move_item(nullptr, true, 50, 0).error(), MoveError::NotInWorld);
    EXPECT_EQ(move_item(&world, false, 12, 0).error(), MoveError::Occupied);
    EXPECT_EQ(move_item(&world, false, 50, 0).error(), MoveError::Empty);
    EXPECT_EQ(move_item(&world, true, 50, 0).error(), MoveError::Busy);
    world.alive = false;
    EXPECT_EQ(move_item(&world, true, 50, 0).error(), MoveError::Dead);
}

TEST_F(Moves, MoveItemIntoATakenBagSlotIsLeftToTheServer) {
    auto r = items_rules::move_item(&world, false, 12, 13);
    // Slot 13 is as full as slot 0 in the test above, but slot 0 is worn equipment and is refused
    // here, while a bag slot is sent on.
    ASSERT_TRUE(r);
    EXPECT_EQ(r->wait, (MoveKey{0, 12, 0, 13}));
    // The frame carries the source place and slot, the item's seven wire bytes, then the target
    // place and slot. The item must be read from the bag as it stands, since its bytes are part of
    // the request.
    const auto w = world.inventory->get(12)->wire;
    EXPECT_EQ(only_write(r->actions),
              plan::c3({0x00, 0x24, 0, 12, w[0], w[1], w[2], w[3], w[4], w[5], w[6], 0, 13}));
    EXPECT_EQ(lines(), Lines{"moving E-0D from slot 12 to 13"});
}

TEST_F(Moves, StoreAndWarehouseMoveRefusalsInOrder) {
    using items_rules::store;
    using items_rules::warehouse_move;
    EXPECT_EQ(store(nullptr, true, 50, 0).error(), MoveError::NotInWorld);
    EXPECT_EQ(store(&world, false, 50, 0).error(), MoveError::NotOpen);
    EXPECT_EQ(warehouse_move(&world, false, 50, 0, true).error(), MoveError::NotOpen);
    // Busy is checked before the closed warehouse, and the closed warehouse before the empty slot.
    EXPECT_EQ(store(&world, true, 50, 0).error(), MoveError::Busy);
    EXPECT_EQ(warehouse_move(&world, true, 50, 0, true).error(), MoveError::Busy);
    world.warehouse = items::WindowList{{7, item(5, 5)}};
    EXPECT_EQ(store(&world, false, 50, 0).error(), MoveError::Empty);
    EXPECT_EQ(warehouse_move(&world, false, 50, 0, true).error(), MoveError::Empty);

    EXPECT_EQ(store(&world, false, 12, 30)->wait, (MoveKey{0, 12, 2, 30}));
    EXPECT_EQ(warehouse_move(&world, false, 7, 20, true)->wait, (MoveKey{2, 7, 0, 20}));
    // The last argument chooses the target: true takes the item to the bag, place 0, and false
    // shifts it within the warehouse, place 2.
    EXPECT_EQ(warehouse_move(&world, false, 7, 9, false)->wait, (MoveKey{2, 7, 2, 9}));
    EXPECT_EQ(lines(), (Lines{"storing E-0D from slot 12 at warehouse 30",
                              "moving 5-05 from warehouse 7 to 20 (place 0)",
                              "moving 5-05 from warehouse 7 to 9 (place 2)"}));
    world.alive = false;
    EXPECT_EQ(store(&world, true, 50, 0).error(), MoveError::Dead);
}

TEST_F(Moves, ChaosMoveRefusalsInOrder) {
    using items_rules::chaos_move;
    EXPECT_EQ(chaos_move(nullptr, true, 50, 0, BoxMove::Put).error(), MoveError::NotInWorld);
    EXPECT_EQ(chaos_move(&world, true, 50, 0, BoxMove::Put).error(), MoveError::Busy);
    EXPECT_EQ(chaos_move(&world, false, 50, 0, BoxMove::Put).error(), MoveError::NotOpen);
    world.chaos_box = items::WindowList{{3, item(14, 41)}};
    EXPECT_EQ(chaos_move(&world, false, 50, 0, BoxMove::Put).error(), MoveError::Empty);
    // Take looks for its source in the box, which holds slot 3 and not 4; Put above looked in the
    // bag.
    EXPECT_EQ(chaos_move(&world, false, 4, 0, BoxMove::Take).error(), MoveError::Empty);
    world.mix_kind = 0;  // the harmony window that takes only (14, 41)
    // Slot 12 holds (14, 13), so the window's own rule refuses it before a frame is made.
    EXPECT_EQ(chaos_move(&world, false, 12, 0, BoxMove::Put).error(), MoveError::Refused);
    world.alive = false;
    EXPECT_EQ(chaos_move(&world, true, 50, 0, BoxMove::Put).error(), MoveError::Dead);
}

TEST_F(Moves, ChaosMovePlaces) {
    using items_rules::chaos_move;
    world.chaos_box = items::WindowList{{3, item(14, 41)}};
    EXPECT_EQ(chaos_move(&world, false, 12, 0, BoxMove::Put)->wait, (MoveKey{0, 12, 3, 0}));
    EXPECT_EQ(chaos_move(&world, false, 3, 20, BoxMove::Take)->wait, (MoveKey{3, 3, 0, 20}));
    world.mix_kind = 2;
    // With a mix kind set, the box's place is 6 + kind, here 8, instead of the kiln's 3. A shift
    // stays in the box, so both ends use it.
    EXPECT_EQ(chaos_move(&world, false, 3, 9, BoxMove::Shift)->wait, (MoveKey{8, 3, 8, 9}));
    EXPECT_EQ(lines(), (Lines{"moving E-0D from 12 (place 0) to 0 (place 3)",
                              "moving E-29 from 3 (place 3) to 20 (place 0)",
                              "moving E-29 from 3 (place 8) to 9 (place 8)"}));
}

TEST_F(Moves, UseAndJewelRefusalsInOrder) {
    using items_rules::apply_jewel;
    using items_rules::use_item;
    EXPECT_EQ(use_item(nullptr, true, 50).error(), UseError::NotInWorld);
    // Unlike the moves, use_item looks at the slot first: an empty slot gives Empty even while
    // busy, and further down even when dead.
    EXPECT_EQ(use_item(&world, true, 50).error(), UseError::Empty);
    EXPECT_EQ(use_item(&world, true, 12).error(), UseError::Busy);
    auto used = use_item(&world, false, 12);
    ASSERT_TRUE(used);
    EXPECT_EQ(used->wait, 12);
    EXPECT_EQ(only_write(used->actions).payload, (Bytes{0x00, 0x26, 12, 0x00}));

    EXPECT_EQ(apply_jewel(nullptr, true, 12, 12).error(), UseError::NotInWorld);
    EXPECT_EQ(apply_jewel(&world, true, 12, 12).error(), UseError::Busy);
    // A jewel cannot be its own target. Slot 12 holds an item, yet naming it twice counts as
    // Empty.
    EXPECT_EQ(apply_jewel(&world, false, 12, 12).error(), UseError::Empty);
    EXPECT_EQ(apply_jewel(&world, false, 12, 50).error(), UseError::Empty);
    EXPECT_EQ(apply_jewel(&world, false, 50, 12).error(), UseError::Empty);
    // The target may be worn equipment, here slot 0.
    auto jewel = apply_jewel(&world, false, 13, 0);
    ASSERT_TRUE(jewel);
    EXPECT_EQ(jewel->wait, (session::SlotPair{13, 0}));
    EXPECT_EQ(lines(),
              (Lines{"using E-0D in slot 12", "putting E-0E in slot 13 on 0-01 in slot 0"}));

    world.alive = false;
    EXPECT_EQ(use_item(&world, true, 50).error(), UseError::Empty);  // the slot comes first
    EXPECT_EQ(use_item(&world, true, 12).error(), UseError::Dead);
    EXPECT_EQ(apply_jewel(&world, true, 12, 12).error(), UseError::Dead);
}

TEST_F(Moves, PickUpRefusalsInOrder) {
    using items_rules::pick_up;
    EXPECT_EQ(pick_up(nullptr, true, 1).error(), PickupError::NotInWorld);
    EXPECT_EQ(pick_up(&world, true, 1).error(), PickupError::Busy);
    EXPECT_EQ(pick_up(&world, false, 1).error(), PickupError::Gone);
    // The reach is one cell per axis. Item 71 is at (102, 100), two away from (100, 100), while 70
    // at (101, 101) is one away on both axes.
    EXPECT_EQ(pick_up(&world, false, 71).error(), PickupError::TooFar);  // two cells off
    // Item 72 has the character's own coordinates, so it is the map, 3 against 2, that puts it out
    // of reach.
    EXPECT_EQ(pick_up(&world, false, 72).error(), PickupError::TooFar);  // another map
    auto r = pick_up(&world, false, 70);                                 // diagonal neighbour
    ASSERT_TRUE(r);
    // The ground id is kept as the thing waited for, because the server's answer does not name it.
    EXPECT_EQ(*r, plan::waiting(std::uint16_t{70}, plan::c3({0x00, 0x22, 0x00, 70})));
    world.walk = walking();
    // Id 1 does not exist and another pickup waits, yet Walking is reported, so it is checked
    // before both; Dead then comes before Walking.
    EXPECT_EQ(pick_up(&world, true, 1).error(), PickupError::Walking);
    world.alive = false;
    EXPECT_EQ(pick_up(&world, true, 1).error(), PickupError::Dead);
}

}  // namespace

// Talking to NPCs, their windows, buying, selling, repairing, the warehouse's money and mixing.

#include "fixture.hpp"

#include <vorn_client/client/npc.hpp>

#include <gtest/gtest.h>

using namespace itemstate;
using npc::Closer;
using npc::Opener;
using proto::frame::FrameKind;

namespace {

// GoogleTest constructs a new object for every TEST_F, so what the fixture holds as members starts
// over each time. A test can therefore kill the character or leave a window open without undoing
// it.
struct Npc : Fixture, ::testing::Test {};

// The calls walk the checks from last to first. Id 99 is refused as Gone, yet the busy flag turns
// the same call into Busy, and a dead character turns that into Dead. The order is thus Dead,
// Busy, Gone, and then the NPC and distance checks.
TEST_F(Npc, MayTalkChecksInOrder) {
    EXPECT_EQ(npc::may_talk(world, 40, false), std::nullopt);  // 3 cells diagonally
    EXPECT_EQ(npc::may_talk(world, 41, false), ShopError::TooFar);
    EXPECT_EQ(npc::may_talk(world, 43, false), ShopError::TooFar);  // another map, same cell
    EXPECT_EQ(npc::may_talk(world, 42, false), ShopError::NotNpc);
    EXPECT_EQ(npc::may_talk(world, 99, false), ShopError::Gone);
    EXPECT_EQ(npc::may_talk(world, 99, true), ShopError::Busy);
    world.alive = false;
    EXPECT_EQ(npc::may_talk(world, 99, true), ShopError::Dead);
}

TEST_F(Npc, OpenersClearTheirWindowAndSendTalk) {
    struct Case {
        Opener opener;
        bool shop, warehouse, box;  // what stays after the opener
    };
    // Talk drops the shop, OpenWarehouse the warehouse, and OpenChaos and OpenHarmony share the
    // mixing box. Speak drops none of the three.
    for (auto c : {Case{Opener::Talk, false, true, true}, Case{Opener::Speak, true, true, true},
                   Case{Opener::OpenWarehouse, true, false, true},
                   Case{Opener::OpenChaos, true, true, false},
                   Case{Opener::OpenHarmony, true, true, false}}) {
        // All three windows are filled again on every pass, because the previous opener has
        // emptied one of them and a stale gap would look like a clearing.
        world.shop = std::vector<ShopItem>{};
        world.warehouse = items::WindowList{};
        world.chaos_box = items::WindowList{};
        auto r = npc::open(&world, c.opener, 40, false);
        ASSERT_TRUE(r);
        EXPECT_EQ(r->wait, 40);
        // The four openers send the same talk packet: NPC id 40 is 0x0028, high byte first.
        EXPECT_EQ(only_write(r->actions), plan::c3({0x00, 0x30, 0x00, 0x28}));
        EXPECT_EQ(world.shop.has_value(), c.shop);
        EXPECT_EQ(world.warehouse.has_value(), c.warehouse);
        EXPECT_EQ(world.chaos_box.has_value(), c.box);
    }
}

TEST_F(Npc, RefusedOpenerChangesNothing) {
    // Talk would clear an open shop, so one is put in place to show that a refusal comes before
    // any clearing. A null world is reported as an error and not dereferenced.
    world.shop = std::vector<ShopItem>{};
    EXPECT_EQ(npc::open(nullptr, Opener::Talk, 40, false).error(), ShopError::NotInWorld);
    EXPECT_EQ(npc::open(&world, Opener::Talk, 40, true).error(), ShopError::Busy);
    EXPECT_EQ(npc::open(&world, Opener::Talk, 41, false).error(), ShopError::TooFar);
    EXPECT_TRUE(world.shop);
}

// Unlike the openers, close takes no busy flag and returns a plan directly, with no error to
// handle. Its plans wait for nothing, hence the nullopt.
TEST_F(Npc, ClosersClearAndSendInAnyPhase) {
    world.shop = std::vector<ShopItem>{};
    world.warehouse = items::WindowList{};
    EXPECT_EQ(npc::close(&world, Closer::CloseNpc), (plan::Plan<>{std::nullopt, {plan::c1({0x31})}}));
    EXPECT_FALSE(world.shop);
    // Closing the warehouse also publishes the changed state, and the plan lists that ahead of the
    // write.
    EXPECT_EQ(npc::close(&world, Closer::CloseWarehouse),
              (plan::Plan<>{std::nullopt, {plan::Publish{}, plan::c1({0x82})}}));
    EXPECT_FALSE(world.warehouse);
    // Without a world there is no window to clear, but the close packet is still planned.
    EXPECT_EQ(only_write(npc::close(nullptr, Closer::CloseChaos).actions).payload, Bytes{0x87});

    // An empty box closes silently. The log line appears only when items are inside, and it counts
    // the items, not the slot numbers: slots 0 and 4 give 2.
    world.chaos_box = items::WindowList{};
    npc::close(&world, Closer::CloseChaos);
    EXPECT_TRUE(lines().empty());
    world.chaos_box = items::WindowList{{0, item(1, 1)}, {4, item(1, 2)}};
    npc::close(&world, Closer::CloseChaos);
    EXPECT_FALSE(world.chaos_box);
    EXPECT_EQ(lines(), (Lines{"closing the fusion kiln with 2 item(s) in it; the server puts them "
                              "in the bag"}));
}

// Every refused call is chosen to break the rule under test and, where possible, a later one too,
// so the reported error shows which check runs first.
TEST_F(Npc, BuySellRepairChecksInOrder) {
    EXPECT_EQ(npc::buy(nullptr, false, 1).error(), ShopError::NotInWorld);
    EXPECT_EQ(npc::buy(&world, true, 1).error(), ShopError::NotOpen);
    EXPECT_EQ(npc::sell(&world, true, 12).error(), ShopError::NotOpen);
    // The stock holds slot 5 alone, so asking for slot 1 is NoSuchItem while slot 5 goes through
    // and becomes the value the plan waits on.
    world.shop = std::vector<ShopItem>{{5, item(14, 3)}};
    EXPECT_EQ(npc::buy(&world, true, 1).error(), ShopError::Busy);
    EXPECT_EQ(npc::buy(&world, false, 1).error(), ShopError::NoSuchItem);
    auto bought = npc::buy(&world, false, 5);
    ASSERT_TRUE(bought);
    EXPECT_EQ(bought->wait, 5);
    EXPECT_EQ(only_write(bought->actions).kind, FrameKind::C3);

    EXPECT_EQ(npc::sell(&world, true, 12).error(), ShopError::Busy);
    EXPECT_EQ(npc::sell(&world, false, 20).error(), ShopError::NoSuchItem);
    EXPECT_EQ(npc::sell(&world, false, 12)->wait, 12);

    // Repair does not look at the shop. Its last argument says whether repairing is possible, so
    // the calls below succeed with the shop gone.
    world.shop.reset();
    EXPECT_EQ(npc::repair(&world, false, true, 0, false).error(), ShopError::NotOpen);
    EXPECT_EQ(npc::repair(&world, true, true, 0, true).error(), ShopError::Busy);
    EXPECT_EQ(npc::repair(&world, false, false, 20, true).error(), ShopError::NoSuchItem);
    // With the repair-all flag set, the slot is not looked up: 20 was NoSuchItem just above, but
    // here it is ignored and 0xFF is sent in its place.
    auto all = npc::repair(&world, false, true, 20, true);
    ASSERT_TRUE(all);
    EXPECT_EQ(only_write(all->actions).payload, (Bytes{0x00, 0x34, 0xFF, 0x01}));
    auto one = npc::repair(&world, false, false, 12, true);
    EXPECT_EQ(one->wait, (session::SlotPair{12, 1}));
    EXPECT_EQ(only_write(one->actions).payload, (Bytes{0x00, 0x34, 12, 0x01}));
    world.alive = false;
    // This call is also busy and has no repair window, so Dead shows that the life check precedes
    // both.
    EXPECT_EQ(npc::repair(&world, true, true, 0, false).error(), ShopError::Dead);
}

// An amount must lie between 1 and 99,999,999, must not exceed what the giver has, and must leave
// the receiver below 2,120,000,000. In the last but one row a 32-bit sum would wrap to 99,999,703
// and look acceptable.
TEST(WarehouseMoney, LimitsAreComputedWithoutWrapping) {
    struct Case {
        std::uint32_t giver, receiver, amount;
        bool ok;
    };
    for (auto c : {
             Case{1000, 0, 0, false},
             Case{200'000'000, 0, 100'000'000, false},
             Case{200'000'000, 0, 99'999'999, true},
             Case{500, 0, 501, false},
             Case{500, 0, 500, true},
             Case{10, 2'119'999'990, 10, false},  // would reach 2,120,000,000
             Case{10, 2'119'999'989, 10, true},
             // 32-bit sums would wrap past 2^32 and pass.
             Case{99'999'999, 4'294'967'000, 99'999'999, false},
             Case{99'999'999, 4'294'967'295, 1, false},
         }) {
        EXPECT_EQ(npc::transfer_allowed(c.giver, c.receiver, c.amount), c.ok)
            << c.giver << " " << c.receiver << " " << c.amount;
    }
}

// The flag picks the sides: true moves gold from the character to the warehouse, false the other
// way. The same limits apply, with giver and receiver swapped.
TEST_F(Npc, WarehouseGoldSides) {
    world.stats.money = 5000;
    EXPECT_EQ(npc::warehouse_gold(nullptr, 10, true).error(), ShopError::NotInWorld);
    EXPECT_EQ(npc::warehouse_gold(&world, 10, true).error(), ShopError::NotOpen);
    world.warehouse = items::WindowList{};
    world.warehouse_money = 2'119'999'000;
    // 2,119,999,000 + 1000 reaches 2,120,000,000 exactly and is refused; 999 stays one below. In
    // the packet 999 is 0x03E7, low byte first, after 0x00 for a deposit or 0x01 for a withdrawal.
    EXPECT_EQ(npc::warehouse_gold(&world, 1000, true).error(), ShopError::Refused);
    auto deposit = npc::warehouse_gold(&world, 999, true);
    ASSERT_TRUE(deposit);
    EXPECT_EQ(*deposit, (plan::Plan<>{std::nullopt, {plan::c1({0x81, 0x00, 0xE7, 0x03, 0, 0})}}));
    EXPECT_EQ(only_write(npc::warehouse_gold(&world, 1000, false)->actions).payload,
              (Bytes{0x81, 0x01, 0xE8, 0x03, 0, 0}));
    world.warehouse_money = 10;
    EXPECT_EQ(npc::warehouse_gold(&world, 11, false).error(), ShopError::Refused);
    // Only the two accepted transfers are logged; the refusals leave no line.
    EXPECT_EQ(lines(), (Lines{"depositing 999 gold", "withdrawing 1000 gold"}));
}

TEST_F(Npc, ChaosMixChecksInOrder) {
    EXPECT_EQ(npc::chaos_mix(nullptr, false, 1).error(), ShopError::NotInWorld);
    EXPECT_EQ(npc::chaos_mix(&world, true, 1).error(), ShopError::NotOpen);
    // An empty box is enough to pass the window check, so the mix is planned without looking at
    // the contents.
    world.chaos_box = items::WindowList{};
    EXPECT_EQ(npc::chaos_mix(&world, true, 1).error(), ShopError::Busy);
    auto r = npc::chaos_mix(&world, false, 0x21);
    ASSERT_TRUE(r);
    // The wait value is the mix code itself, kept as a one-byte integer so that it matches the
    // type the plan holds.
    EXPECT_EQ(*r, plan::waiting(std::uint8_t{0x21}, plan::c1({0x86, 0x21})));
    EXPECT_EQ(lines(), Lines{"mixing (code 0x21)"});
    world.alive = false;
    EXPECT_EQ(npc::chaos_mix(&world, true, 1).error(), ShopError::Dead);
}

}  // namespace

// The server's answers about items: pickups, moves, removals and durability, purchases, sales.

#include "fixture.hpp"

#include <vorn_client/client/items_rules.hpp>

#include <gtest/gtest.h>

using namespace itemstate;
using plan::Actions;
using plan::MoveKey;
using plan::Publish;
namespace complete = plan::complete;
using proto::msg::Pickup;
using proto::msg::PickupGold;
using proto::msg::PickupItem;
using proto::msg::PickupRefused;

namespace {

struct Answers : Fixture, ::testing::Test {
    items::ItemNames names;

    // Plays a server answer that names exactly the place and slot the pending move asked for,
    // which is the accepting case. Tests of a differing answer call on_item_moved directly.
    Actions moved(MoveKey key) {
        return items_rules::on_item_moved(world, key, key.to_place, key.to_slot);
    }
};

// What an accepted move yields. Actions compare in order, so Publish has to stay ahead of the
// completion.
const Actions moved_ok{Publish{}, complete::Move{{}}};

// A refusal still publishes, although the bag is unchanged and item 70 stays on the ground.
TEST_F(Answers, RefusedPickupPublishesAndAnswers) {
    auto before = *world.inventory;
    auto out = items_rules::on_picked_up(world, Pickup{PickupRefused{}}, 70, names);
    EXPECT_EQ(out, (Actions{Publish{}, complete::PickUp{std::unexpected(PickupError::Refused)}}));
    EXPECT_EQ(*world.inventory, before);
    EXPECT_TRUE(world.view.ground_item(70));
    EXPECT_EQ(lines(), Lines{"pickup refused"});
}

TEST_F(Answers, ItemPickupFillsTheSlotAndClearsTheGround) {
    // The message names the bag slot, 20, but not the ground item. Which one to clear, 70, comes
    // from the pending pickup passed as the third argument.
    Pickup p = PickupItem{20, item(1, 2)};
    auto out = items_rules::on_picked_up(world, p, 70, names);
    EXPECT_EQ(out, (Actions{Publish{}, events::PickedUp{p}, complete::PickUp{p}}));
    EXPECT_EQ(world.inventory->get(20), item(1, 2));
    EXPECT_FALSE(world.view.ground_item(70));
    EXPECT_EQ(lines(), Lines{"picked up 1-02 into slot 20"});
}

TEST_F(Answers, MoneyPickupReportsTheGain) {
    // The message carries the new total, so the gain is the difference from the stored money: 150
    // - 100 = 50. For the second pickup 90 is below 150, and the gain is held at 0 instead of
    // wrapping around as an unsigned difference would.
    world.stats.money = 100;
    items_rules::on_picked_up(world, Pickup{PickupGold{150}}, 71, names);
    EXPECT_EQ(world.stats.money, 150u);
    EXPECT_FALSE(world.view.ground_item(71));
    // A total below the old money is a gain of 0.
    items_rules::on_picked_up(world, Pickup{PickupGold{90}}, 70, names);
    EXPECT_EQ(world.stats.money, 90u);
    // Without a pickup pending, the total is only noted; the ground stays.
    auto out = items_rules::on_picked_up(world, Pickup{PickupGold{95}}, std::nullopt, names);
    ASSERT_EQ(out.size(), 3u);
    EXPECT_EQ(out[1], plan::Action(Event(events::PickedUp{PickupGold{95}})));
    // Items 70 and 71 were cleared by the pickups above, so 72 is the last one that a wrong
    // removal could still hit.
    EXPECT_TRUE(world.view.ground_item(72));
    EXPECT_EQ(lines(),
              (Lines{"picked up 50 gold, total 150", "picked up 0 gold, total 90", "gold now 95"}));
}

TEST_F(Answers, MoveAnswerWithoutPendingMoveDoesNothing) {
    auto before = *world.inventory;
    EXPECT_TRUE(items_rules::on_item_moved(world, std::nullopt, 0, 13).empty());
    EXPECT_EQ(*world.inventory, before);
}

TEST_F(Answers, MoveAnswerToAnotherPlaceIsARefusal) {
    world.warehouse = items::WindowList{};
    auto before = *world.inventory;
    // The move asked for slot 5 and the answer says 6. The item is not put where the answer
    // points; the move ends as refused, and with nothing changed there is no Publish.
    auto out = items_rules::on_item_moved(world, MoveKey{0, 12, 2, 5}, 2, 6);
    EXPECT_EQ(out, (Actions{complete::Move{std::unexpected(MoveError::Refused)}}));
    EXPECT_EQ(*world.inventory, before);
    EXPECT_TRUE(world.warehouse->empty());
    EXPECT_EQ(lines(), Lines{"move of 12 (place 0) to 5 (place 2) refused"});
}

TEST_F(Answers, MovesBetweenTheLists) {
    world.warehouse = items::WindowList{};
    world.chaos_box = items::WindowList{};
    world.pet_box = items::WindowList{};
    world.trade = trade::Trade{};

    // One item, (14, 13), travels through all the lists, each move starting where the last one
    // ended. The places are 0 for the bag, 1 the trade box, 2 the warehouse, 3 the chaos box and 5
    // the pet box. A move that lost or copied the item would show in the checks at the end.
    EXPECT_EQ(moved({0, 12, 0, 20}), moved_ok);
    EXPECT_FALSE(world.inventory->get(12));
    EXPECT_EQ(world.inventory->get(20), item(14, 13));

    moved({0, 20, 2, 4});
    moved({2, 4, 2, 8});
    moved({2, 8, 0, 21});
    moved({0, 21, 3, 1});
    moved({3, 1, 3, 2});
    moved({3, 2, 0, 22});
    moved({0, 22, 5, 0});
    moved({5, 0, 0, 23});
    // Changing our side of the trade withdraws our agreement, both when an item is offered and
    // when it is taken back. The flag is set again before the second move because the first has
    // cleared it.
    world.trade->our_ok = true;
    moved({0, 23, 1, 6});
    EXPECT_FALSE(world.trade->our_ok);
    world.trade->our_ok = true;
    moved({1, 6, 0, 24});
    EXPECT_FALSE(world.trade->our_ok);

    EXPECT_EQ(world.inventory->get(24), item(14, 13));
    EXPECT_TRUE(world.warehouse->empty());
    EXPECT_TRUE(world.chaos_box->empty());
    EXPECT_TRUE(world.pet_box->empty());
    EXPECT_TRUE(world.trade->ours.empty());
    // Items are logged as group and index in hexadecimal, so (14, 13) reads E-0D.
    EXPECT_EQ(lines(), (Lines{
                           "moved E-0D from slot 12 to 20",
                           "stored E-0D from slot 20 at warehouse 4",
                           "moved E-0D in the warehouse from 4 to 8",
                           "took E-0D from warehouse 8 to slot 21",
                           "put E-0D from slot 21 in the chaos box at 1",
                           "moved E-0D in the chaos box from 1 to 2",
                           "took E-0D from the chaos box at 2 to slot 22",
                           "moved E-0D from 22 (place 0) to the pet box at 0",
                           "took E-0D from the pet box at 0 to slot 23",
                           "offered E-0D from slot 23 at trade box 6",
                           "took E-0D back from trade box 6 to slot 24",
                       }));
}

TEST_F(Answers, MovesIntoClosedOrFromMissingPlaces) {
    // Into the closed warehouse: the item leaves its slot and lands nowhere.
    EXPECT_EQ(moved({0, 12, 2, 4}), moved_ok);
    EXPECT_FALSE(world.inventory->get(12));
    // The answer does not open a warehouse that was closed.
    EXPECT_FALSE(world.warehouse);
    // From a closed kiln box: nothing moves, and the move is still done.
    EXPECT_EQ(moved({3, 1, 0, 30}), moved_ok);
    EXPECT_FALSE(world.inventory->get(30));
    // Two moves into one kiln slot leave two pairs for it.
    world.chaos_box = items::WindowList{};
    moved({0, 13, 3, 5});
    moved({0, 0, 3, 5});
    ASSERT_EQ(world.chaos_box->size(), 2u);
    // The box is a list of pairs kept in order of arrival, not a table indexed by slot, so the
    // item from bag slot 13 stands before the one from slot 0.
    EXPECT_EQ((*world.chaos_box)[0], (proto::msg::SlotItem{5, item(14, 14)}));
    EXPECT_EQ((*world.chaos_box)[1], (proto::msg::SlotItem{5, item(0, 1)}));
}

// After the slot, on_item_change takes the new durability, or nothing for a removal, then the slot
// of a pending use and the pair of a pending jewel, which is the jewel's slot and its target.
TEST_F(Answers, DurabilityAndRemovalAnswerUseAndJewel) {
    using items_rules::on_item_change;
    using session::SlotPair;
    // The same durability publishes nothing, but answers the use of that slot.
    EXPECT_EQ(on_item_change(world, 12, 10, 12, std::nullopt),
              (Actions{complete::UseItem{std::uint8_t{10}}}));
    // The pending use is of slot 13 and the change is to slot 12, so the change is published and
    // the use is left waiting.
    EXPECT_EQ(on_item_change(world, 12, 7, 13, std::nullopt), Actions{Publish{}});
    EXPECT_EQ(world.inventory->get(12)->wire[2], 7);

    // The jewel is used up: the improved item answers the jewel.
    const auto improved = *world.inventory->get(12);
    // Removing slot 13 matches both pending requests. The use is answered with durability 0, and
    // the jewel with whatever its target slot 12 holds at this moment.
    EXPECT_EQ(on_item_change(world, 13, std::nullopt, 13, SlotPair{13, 12}),
              (Actions{Publish{}, complete::UseItem{std::uint8_t{0}},
                       complete::ApplyJewel{improved}}));
    // Slot 13 is already empty, so nothing is published. The jewel request still ends, with Empty,
    // because its target slot 40 holds no item.
    EXPECT_EQ(on_item_change(world, 13, std::nullopt, std::nullopt, SlotPair{13, 40}),
              (Actions{complete::ApplyJewel{std::unexpected(UseError::Empty)}}));

    // Slot 255 refuses whatever is pending, and changes nothing.
    auto before = *world.inventory;
    EXPECT_TRUE(on_item_change(world, 255, std::nullopt, std::nullopt, std::nullopt).empty());
    // Neither pending request names slot 255, yet both are refused: the 255 stands for no slot of
    // its own.
    EXPECT_EQ(on_item_change(world, 255, std::nullopt, 12, SlotPair{0, 12}),
              (Actions{complete::UseItem{std::unexpected(UseError::Refused)},
                       complete::ApplyJewel{std::unexpected(UseError::Refused)}}));
    EXPECT_EQ(*world.inventory, before);
}

TEST_F(Answers, PurchaseAndSale) {
    const ShopItem bought{30, item(14, 3, 0, 5)};
    EXPECT_EQ(items_rules::on_bought(world, bought), (Actions{Publish{}, complete::Buy{bought}}));
    EXPECT_EQ(world.inventory->get(30), item(14, 3, 0, 5));
    EXPECT_EQ(items_rules::on_bought(world, std::nullopt),
              (Actions{complete::Buy{std::unexpected(ShopError::Refused)}}));

    world.stats.money = 100;
    auto before = *world.inventory;
    // The total of 0 that comes with the refusal is not stored, so the money stays at 100.
    EXPECT_EQ(items_rules::on_sold(world, false, 0, 30),
              (Actions{complete::Sell{std::unexpected(ShopError::Refused)}}));
    EXPECT_EQ(world.stats.money, 100u);
    EXPECT_EQ(*world.inventory, before);

    // 600 is the new total and replaces the 100; it is not added to it. The slot to empty is the
    // pending one, 30.
    EXPECT_EQ(items_rules::on_sold(world, true, 600, 30),
              (Actions{Publish{}, complete::Sell{600u}}));
    EXPECT_FALSE(world.inventory->get(30));
    // Without a pending sale the money is still stored.
    items_rules::on_sold(world, true, 700, std::nullopt);
    EXPECT_EQ(world.stats.money, 700u);
    // The refused sale and the money without a pending sale leave no line here. The 5 uses are the
    // item's durability.
    EXPECT_EQ(lines(), (Lines{"bought E-03 (5 uses) into slot 30", "purchase refused",
                              "sold E-03, gold now 600"}));
}

// The two low bits of wire byte 1 count steps of 4, and bit 0x40 of byte 3 adds 16. For 0x7B and
// 0x3F the low bits give 3 and bit 0x40 is clear, so 3 * 4 = 12; for 0x03 and 0x40 it is 12 + 16 =
// 28.
TEST(AdditionalOption, FourPerStepFromTwoWireBytes) {
    struct Case {
        std::uint8_t b1, b3, value;
    };
    for (auto c : {Case{0x00, 0x00, 0}, Case{0x01, 0x00, 4}, Case{0x7B, 0x3F, 12},
                   Case{0x00, 0x40, 16}, Case{0x03, 0x40, 28}}) {
        std::array<std::uint8_t, 7> w{1, c.b1, 10, c.b3, 0, 0, 0};
        EXPECT_EQ(items_rules::additional_option(items::Item::decode(w)), c.value)
            << int{c.b1} << " " << int{c.b3};
    }
}

}  // namespace

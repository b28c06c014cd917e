// The item pass: potion keys and slots, the vault's take into the bag with the item kept in
// hand, stat buttons, the wait for an item move's answer, and the small helpers.

#include "interface.hpp"

namespace iface_test {
namespace {

namespace act = ib::action;
using vorn_client::items::Item;

struct Items : Fixture {
    ib::inventory::Belongings bag;
    items::ItemTable table;
    ib::Status status;

    ib::ItemAction run(const input::FrameInput& in) {
        return ui.item_update(in, frame, bag, table, status, texts, sound);
    }
    static Item item(std::uint8_t g, std::uint8_t i, std::uint8_t level = 0) {
        Item it;
        it.group = g;
        it.index = i;
        it.level = level;
        it.durability = 1;
        return it;
    }
};

TEST_F(Items, QAndWTogetherUseTheFirstPotion) {
    bag.items = {{20, item(14, 0)}, {21, item(14, 4)}};
    const auto w = run(letters("WQ"));
    EXPECT_EQ(act::tag(w), 2);
    EXPECT_EQ(act::a(w), 20);
    EXPECT_EQ(sound.count(33), 1u);  // item 7168
    EXPECT_EQ(act::a(run(letters("W"))), 21);
    EXPECT_EQ(sound.count(32), 1u);
    EXPECT_EQ(act::tag(run(letters("E"))), act::NONE);  // nothing of (14, 8) in the bag
}

TEST_F(Items, APotionSlotPressWithTheVaultOpenQueues474) {
    bag.items = {{20, item(14, 0)}};
    ui.npc_window = ib::warehouse::Vault{};
    input::FrameInput in;
    in.mouse = {215, 460};
    in.right_pressed = true;
    EXPECT_EQ(act::tag(run(in)), act::NONE);
    EXPECT_EQ(ui.pending_texts, std::vector<std::uint64_t>{474});
    ui.npc_window.reset();
    EXPECT_EQ(act::tag(run(in)), 2);
}

TEST_F(Items, AVaultItemDroppedOnTheBagIsTakenAndStaysInHand) {
    ib::warehouse::Vault vault;
    vault.items = {{3, item(0, 1)}};
    ui.npc_window = vault;
    ui.windows.inventory = 1;
    ui.windows.npc_panel = 1;
    ui.carried = {ib::carry::Source::VAULT, 3, item(0, 1)};
    const auto w = run(press_at(470, 205));
    EXPECT_EQ(act::tag(w), 7);
    EXPECT_EQ(act::a(w), 3);
    EXPECT_EQ(act::b(w), 12);
    EXPECT_EQ(ui.carried.source, ib::carry::Source::VAULT);
    EXPECT_EQ(ui.awaiting, 1);
    // While the answer is awaited and the item is where it was, the pass does nothing.
    EXPECT_EQ(act::tag(run(press_at(470, 205))), act::NONE);
    EXPECT_EQ(ui.carried.source, ib::carry::Source::VAULT);
    EXPECT_EQ(ui.awaiting, 1);
    // The answer came: the hand is empty.
    ui.awaiting = 2;
    run({});
    EXPECT_FALSE(ui.carried.carrying());
    EXPECT_EQ(ui.awaiting, 0);
}

TEST_F(Items, AVaultItemIsLetGoOutsideTheInventory) {
    ib::warehouse::Vault vault;
    vault.items = {{3, item(0, 1)}};
    ui.npc_window = vault;
    ui.windows.inventory = 1;
    ui.carried = {ib::carry::Source::VAULT, 3, item(0, 1)};
    EXPECT_EQ(act::tag(run(press_at(100, 100))), act::NONE);
    EXPECT_FALSE(ui.carried.carrying());
    EXPECT_EQ(sound.count(29), 1u);  // let go while still in place
}

TEST_F(Items, StatRowFiveOnlyForClassFour) {
    ui.windows.character = 1;
    status.points = 3;
    const std::vector<std::pair<float, std::uint8_t>> rows{{120, 0}, {180, 1}, {240, 2}, {300, 3}};
    for (const auto& [y, stat] : rows) {
        const auto w = run(press_at(580, y));
        EXPECT_EQ(act::tag(w), 3);
        EXPECT_EQ(act::a(w), stat);
    }
    EXPECT_EQ(act::tag(run(press_at(580, 360))), act::NONE);
    status.class_ = 4;
    EXPECT_EQ(act::a(run(press_at(580, 360))), 4);
    status.points = 0;
    EXPECT_EQ(act::tag(run(press_at(580, 120))), act::NONE);
}

TEST_F(Items, TheTradeRequestAndTheBoxesAnswerTheirButtons) {
    ui.trade_request = "ann";
    auto w = run(press_at(240, 100));
    EXPECT_EQ(act::tag(w), 24);
    EXPECT_TRUE(act::flag(w));
    EXPECT_EQ(ui.trade_answered, "ann");
    ui.chaos_entry = ib::ChaosEntryBox{{"enter?"}, 30};
    w = run(press_at(304, 241));  // both edges count
    EXPECT_EQ(act::tag(w), 23);
    EXPECT_EQ(act::a(w), 30);
    EXPECT_EQ(ui.box_closed, 1);
    ui.notice_box = std::uint64_t{677};
    run(press_at(100, 100));
    EXPECT_FALSE(std::holds_alternative<std::monostate>(ui.notice_box));
    run(press_at(354, 221));
    EXPECT_TRUE(std::holds_alternative<std::monostate>(ui.notice_box));
}

TEST_F(Items, TrainerResults) {
    ui.npc_window = ib::trainer::Trainer{};
    EXPECT_EQ(act::tag(ui.trainer_result(act::pack(29), sound)), act::NONE);
    ui.trainer_result(act::pack(30, 2), sound);
    EXPECT_EQ(ui.windows.npc_panel, 1);
    EXPECT_EQ(ui.windows.inventory, 1);
    EXPECT_EQ(ui.trainer_result(act::pack(32, 14), sound), act::pack(16, 14));
    EXPECT_EQ(ui.trainer_result(act::pack(33), sound), act::pack(19, 3));
    EXPECT_FALSE(ui.npc_window);
    ui.npc_window = ib::trainer::Trainer{};
    EXPECT_EQ(ui.trainer_result(act::pack(31, 1), sound), act::pack(17, 0));
    EXPECT_EQ(ui.trainer_result(act::pack(5, 1, 2), sound), act::pack(5, 1, 2));
}

TEST_F(Items, TheChaosTicketAsksTheServerUnlessAnNpcWindowHoldsTheBag) {
    const Item ticket = item(13, 29, 3);
    ui.npc_window = ib::shop::Shop{};
    EXPECT_EQ(act::tag(ui.use_ticket(ticket, 20)), act::NONE);
    EXPECT_EQ(ui.ticket_asked, 0);
    ui.npc_window.reset();
    // Wherever the hero stands, the ticket asks for the run's time: the server judges the place.
    EXPECT_EQ(ui.use_ticket(ticket, 20), act::pack(22, 3));
    EXPECT_EQ(ui.ticket_asked, 1);
    EXPECT_EQ(ui.ticket_slot, 20);
    EXPECT_FALSE(ui.question);
}

TEST_F(Items, CarriedInPlaceFollowsTheSource) {
    EXPECT_TRUE(ui.carried_in_place(bag));
    ui.carried = {ib::carry::Source::INVENTORY, 20, item(0, 1)};
    EXPECT_FALSE(ui.carried_in_place(bag));
    bag.items = {{20, item(0, 1)}};
    EXPECT_TRUE(ui.carried_in_place(bag));
    bag.items = {{20, item(0, 2)}};
    EXPECT_FALSE(ui.carried_in_place(bag));
    ui.carried.source = ib::carry::Source::TRADE;  // no trade open
    EXPECT_FALSE(ui.carried_in_place(bag));
}

}  // namespace
}  // namespace iface_test

namespace iface_test {
namespace {

TEST_F(Items, ABoxInTheMiddleHoldsTheNpcWindowButNotTheBag) {
    ib::warehouse::Vault vault;
    vault.items = {{0, item(0, 1)}};
    ui.npc_window = vault;
    ui.windows.inventory = 1;
    bag.items = {{12, item(0, 2)}};
    ui.notice_box = std::uint64_t{677};
    EXPECT_EQ(act::tag(run(press_at(280, 55))), act::NONE);  // the vault's first cell
    EXPECT_FALSE(ui.carried.carrying());
    run(press_at(470, 205));  // the bag's first cell
    EXPECT_EQ(ui.carried.source, ib::carry::Source::INVENTORY);
    EXPECT_EQ(sound.count(29), 1u);  // picked up
    ui.notice_box = std::monostate{};
    ui.carried.drop();
    run(press_at(280, 55));
    EXPECT_EQ(ui.carried.source, ib::carry::Source::VAULT);
}

}  // namespace
}  // namespace iface_test

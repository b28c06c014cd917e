// NPC windows through the session: talking, the shop, buying, selling and repairing, the
// warehouse and its money, the fusion kiln and the harmony window with their mixes.

#include "items_fixture.hpp"

namespace items_test {
namespace {

// A request that fails a local check comes back with an error, and no server answer is scripted
// for it. An accepted one writes its frame, which sent() finds by its leading bytes and returns
// whole, and stays pending until conn plays the server's answer. So each answer() here needs the
// matching conn->send before it.
TEST_F(Items, ShopTalkBuySellRepair) {
    enter();
    creature(shop_npc, 133, 48);  // three cells off diagonally
    creature(0x41, 134, 45);      // four cells off
    inventory({{12, item(14, 13)}});

    // The reach is three cells counted per axis. The shop NPC's offset of (3, 3) passes although
    // the straight distance is about 4.2, while (4, 0) is too far.
    EXPECT_EQ(client->talk(0x41).wait(), std::unexpected(ShopError::TooFar));
    EXPECT_EQ(client->buy(1).wait(), std::unexpected(ShopError::NotOpen));
    auto talk = client->talk(shop_npc);
    sent(FrameKind::C3, {0x00, 0x30, 0x00, 0x40});
    // While a window request waits, every opener is busy.
    EXPECT_EQ(client->open_warehouse(shop_npc).wait(), std::unexpected(ShopError::Busy));
    const std::vector<SlotItem> offer{{5, item(14, 3)}, {6, item(14, 4)}};
    conn->send_c2(slot_items({0x31, 0x00}, offer));
    EXPECT_EQ(answer(talk), commands::Talk::Result(offer));
    EXPECT_TRUE(logged("shop open: 2 item(s)"));

    // The offer holds slots 5 and 6, so slot 9 fails against the stored list without an answer
    // from the server.
    EXPECT_EQ(client->buy(9).wait(), std::unexpected(ShopError::NoSuchItem));
    auto buy = client->buy(5);
    sent(FrameKind::C3, {0x00, 0x32, 5});
    EXPECT_EQ(client->sell(12).wait(), std::unexpected(ShopError::Busy));  // a purchase waits
    // The answer names the bag slot, 20, not the shop slot 5, and brings its own copy of the item.
    // The bag takes that copy, which differs from the offered entry in its last field.
    conn->send_c1(bytes(std::uint8_t{0x32}, std::uint8_t{20}, item(14, 3, 0, 5)));
    EXPECT_EQ(answer(buy), commands::Buy::Result(SlotItem{20, item(14, 3, 0, 5)}));
    EXPECT_EQ(client->snapshot().inventory().get(20), item(14, 3, 0, 5));
    auto refused = client->buy(6);
    sent(FrameKind::C3, {0x00, 0x32});
    // 0xFF where the bag slot would stand marks the refusal, and no item follows it.
    conn->send_c1(Bytes{0x32, 0xFF});
    EXPECT_EQ(answer(refused), commands::Buy::Result(std::unexpected(ShopError::Refused)));

    EXPECT_EQ(client->sell(40).wait(), std::unexpected(ShopError::NoSuchItem));
    auto sell = client->sell(12);
    sent(FrameKind::C3, {0x00, 0x33, 12});
    // 650 is the gold held after the sale, not the price, and it replaces me->gold. The answer
    // carries no slot, so the one to empty, 12, comes from the pending sale.
    conn->send_c1(bytes(std::uint8_t{0x33}, std::uint8_t{1}, u32le(650)));
    EXPECT_EQ(answer(sell), commands::Sell::Result(650u));
    const auto s = client->snapshot();
    EXPECT_EQ(s.me->gold, 650u);
    EXPECT_FALSE(s.inventory().get(12));
    EXPECT_TRUE(logged("sold E-0D, gold now 650"));

    // With the first argument true, the slot argument 0 is not what goes out: the frame carries
    // 0xFF in its place. The 600 in the answer is again the gold that remains, 50 less than after
    // the sale.
    auto repair = client->repair(true, 0, false);
    sent(FrameKind::C3, {0x00, 0x34, 0xFF, 0x00});
    EXPECT_EQ(client->repair(false, 20, false).wait(), std::unexpected(ShopError::Busy));
    conn->send_c1(bytes(std::uint8_t{0x34}, std::uint8_t{0}, u32le(600)));
    EXPECT_EQ(answer(repair), commands::Repair::Result(600u));
    EXPECT_EQ(client->snapshot().me->gold, 600u);

    // Closing the shop sends its message and ends the shop's list.
    EXPECT_TRUE(client->close_npc().wait());
    EXPECT_EQ(sent(FrameKind::C1, {0x31}), Bytes{0x31});
    // Slot 5 was on offer before, so NotOpen instead of NoSuchItem shows that the list went away
    // with the window.
    EXPECT_EQ(client->buy(5).wait(), std::unexpected(ShopError::NotOpen));
}

TEST_F(Items, WarehouseMoneyAtTheLimits) {
    enter();
    creature(shop_npc, 130, 45);
    EXPECT_EQ(client->warehouse_gold(10, true).wait(), std::unexpected(ShopError::NotOpen));
    auto open = client->open_warehouse(shop_npc);
    sent(FrameKind::C3, {0x00, 0x30});
    const std::vector<SlotItem> stored{{7, item(5, 5)}};
    // This is the same 0x31, 0x00 list that opens the shop in the test above; the request that
    // waits decides what it fills. The money stays 0 until the 0x81 message brings it.
    conn->send_c2(slot_items({0x31, 0x00}, stored));
    EXPECT_EQ(answer(open), commands::OpenWarehouse::Result(stored));
    EXPECT_EQ(client->snapshot().warehouse, (Warehouse{stored, 0}));

    conn->send_c1(bytes(std::uint8_t{0x81}, std::uint8_t{1}, u32le(2'119'999'000), u32le(5000)));
    // No request waits for the 0x81 message, so there is no answer to block on and the snapshot is
    // polled instead. Without this the limits below could be checked against a balance of 0.
    ASSERT_TRUE(eventually([&] {
        const auto s = client->snapshot();
        return s.warehouse && s.warehouse->money == 2'119'999'000u && s.me->gold == 5000u;
    }));
    struct Case {
        std::uint32_t amount;
        bool deposit;
        bool ok;
    };
    // A single transfer of 0 or of 100,000,000 fails, while 99,999,999 passes. A deposit must also
    // keep the warehouse below its limit: 2,119,999,000 + 1,000 reaches 2,120,000,000 and fails, +
    // 999 stops one short and passes. Withdrawing 5,001 passes too, so the 5,000 carried does not
    // bound a withdrawal.
    for (auto c : {Case{0, true, false}, Case{100'000'000, false, false},
                   Case{1000, true, false},  // the warehouse would reach 2,120,000,000
                   Case{5001, false, true}, Case{999, true, true},
                   Case{99'999'999, false, true}}) {
        auto r = client->warehouse_gold(c.amount, c.deposit).wait();
        ASSERT_EQ(r.has_value(), c.ok) << c.amount;
        // The byte after 0x81 is the direction, 0 for a deposit and 1 for a withdrawal, and the
        // amount follows with its low byte first.
        if (c.ok) {
            // Answered once its frame is written; nothing is awaited.
            EXPECT_EQ(sent(FrameKind::C1, {0x81}),
                      bytes(std::uint8_t{0x81}, std::uint8_t(c.deposit ? 0 : 1), u32le(c.amount)));
        } else {
            EXPECT_EQ(r.error(), ShopError::Refused);
        }
    }
    EXPECT_TRUE(logged("depositing 999 gold"));

    EXPECT_TRUE(client->close_warehouse().wait());
    EXPECT_EQ(sent(FrameKind::C1, {0x82}), Bytes{0x82});
    EXPECT_EQ(client->snapshot().warehouse, std::nullopt);
    EXPECT_EQ(client->warehouse_gold(10, true).wait(), std::unexpected(ShopError::NotOpen));
}

TEST_F(Items, KilnMixesAndHarmonyWindow) {
    enter();
    creature(shop_npc, 130, 45);
    const auto gear = item(0, 3, 2, 10, 0x12);  // a sword with a harmony option
    inventory({{12, item(14, 13)}, {13, gear}});

    auto open = client->open_chaos(shop_npc);
    sent(FrameKind::C3, {0x00, 0x30});
    conn->send_c3(Bytes{0x00, 0x30, 0x03});
    EXPECT_EQ(answer(open), commands::OpenChaos::Result{});
    // An empty list is an open box with nothing in it; std::nullopt would be no box at all, as the
    // speak test below expects.
    EXPECT_EQ(client->snapshot().chaos_box, items::WindowList{});

    // An item into the box, then a mix that succeeds.
    auto put = client->chaos_move(12, 0, BoxMove::Put);
    sent(FrameKind::C3, {0x00, 0x24, 0x00, 12});
    // The answer repeats the target that was asked for, place 3 and slot 0. That match is what
    // completes the move and puts the item in the box.
    conn->send_c3(Bytes{0x00, 0x24, 0x03, 0x00});
    EXPECT_EQ(answer(put), commands::ChaosMove::Result{});
    EXPECT_EQ(client->snapshot().chaos_box, (items::WindowList{{0, item(14, 13)}}));
    auto mix = client->chaos_mix(0x21);
    EXPECT_EQ(sent(FrameKind::C1, {0x86}), (Bytes{0x86, 0x21}));
    EXPECT_EQ(client->chaos_mix(0x21).wait(), std::unexpected(ShopError::Busy));
    // Code 1 is followed by the item made, which replaces the contents of the box: slot 0 held
    // (14, 13) and now holds (0, 5).
    conn->send_c1(bytes(std::uint8_t{0x86}, std::uint8_t{1}, item(0, 5, 7)));
    EXPECT_EQ(answer(mix), commands::ChaosMix::Result(Mixed{item(0, 5, 7)}));
    EXPECT_EQ(client->snapshot().chaos_box, (items::WindowList{{0, item(0, 5, 7)}}));
    EXPECT_TRUE(logged("mixed 0-05 +7 追0"));

    // A failed mix: the box as the server left it.
    auto failed = client->chaos_mix(0x21);
    sent(FrameKind::C1, {0x86});
    const std::vector<SlotItem> left{{4, item(14, 22)}};
    // The failure arrives as a list frame, marked 0x03 where the shop's list has 0x00. It
    // completes the mix with a value, Mixed holding the list, and not with an error.
    conn->send_c2(slot_items({0x31, 0x03}, left));
    EXPECT_EQ(answer(failed), commands::ChaosMix::Result(Mixed{left}));
    EXPECT_EQ(client->snapshot().chaos_box, left);
    // A code other than 1 is a refusal.
    auto other = client->chaos_mix(0x21);
    sent(FrameKind::C1, {0x86});
    conn->send_c1(bytes(std::uint8_t{0x86}, std::uint8_t{0}, item(0, 5)));
    EXPECT_EQ(answer(other), commands::ChaosMix::Result(std::unexpected(ShopError::Refused)));
    EXPECT_TRUE(logged("mix answered 0"));

    // Closing with an item in the box warns; the harmony window of kind 2 comes next.
    EXPECT_TRUE(client->close_chaos().wait());
    EXPECT_EQ(sent(FrameKind::C1, {0x87}), Bytes{0x87});
    // The one item is the (14, 22) that the failed mix left in slot 4; the refused mix after it
    // did not touch the box.
    EXPECT_TRUE(logged("closing the fusion kiln with 1 item(s) in it; the server puts them in "
                       "the bag"));
    auto harmony = client->open_harmony(shop_npc);
    sent(FrameKind::C3, {0x00, 0x30});
    conn->send_c3(Bytes{0x00, 0x30, 0x13, 1, 2, 3, 4, 5, 6});
    EXPECT_EQ(answer(harmony),
              commands::OpenHarmony::Result(harmony::Window{2, {1, 2, 3, 4, 5, 6}}));
    EXPECT_TRUE(logged("强化 window open: Restore, [1, 2, 3, 4, 5, 6]"));

    // A harmony mix of kind 2 with one entry in slot 5 leaves its result in slot 5.
    auto in = client->chaos_move(13, 5, BoxMove::Put);
    // Bytes 0 and 1 are the header, 2 and 3 the source place and slot, 4 to 10 the item's seven
    // bytes, so byte 11 is the target place: 6 + 2 = 8.
    EXPECT_EQ(sent(FrameKind::C3, {0x00, 0x24})[11], 8);  // place 6 + the kind
    conn->send_c3(Bytes{0x00, 0x24, 0x08, 0x05});
    EXPECT_EQ(answer(in), commands::ChaosMove::Result{});
    auto restore = client->chaos_mix(0x30);
    sent(FrameKind::C1, {0x86});
    const auto restored = item(0, 3, 2, 10, 0x13);
    conn->send_c1(bytes(std::uint8_t{0x86}, std::uint8_t{1}, restored));
    EXPECT_EQ(answer(restore), commands::ChaosMix::Result(Mixed{restored}));
    EXPECT_EQ(client->snapshot().chaos_box, (items::WindowList{{5, restored}}));
}

TEST_F(Items, SpeakAnswersWithTheWindowOrTheServerCommand) {
    enter();
    creature(shop_npc, 130, 45);
    auto speak = client->speak(shop_npc);
    sent(FrameKind::C3, {0x00, 0x30});
    // A kiln window without a kiln request answers the speak request; no box is made.
    conn->send_c3(Bytes{0x00, 0x30, 0x03});
    // The byte 0x03 is the same one that opens the kiln for open_chaos. Here it is handed back as
    // a plain window number, because the waiting request is a speak.
    EXPECT_EQ(answer(speak), commands::Speak::Result(Answer{Answer::Window{3}}));
    EXPECT_EQ(client->snapshot().chaos_box, std::nullopt);

    auto again = client->speak(shop_npc);
    sent(FrameKind::C3, {0x00, 0x30});
    conn->send_c1(Bytes{0xF3, 0x40, 2, 9});
    EXPECT_EQ(answer(again), commands::Speak::Result(Answer{Answer::ServerCommand{2, 9}}));
    // The command is delivered twice, as the answer to speak and as an event, so a listener that
    // did not ask learns of it too.
    EXPECT_EQ(event_of<events::ServerCommand>(), (events::ServerCommand{2, 9}));
}

}  // namespace
}  // namespace items_test

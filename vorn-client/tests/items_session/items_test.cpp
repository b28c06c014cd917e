// Item moves, uses, jewels and pickups through the session, with their refusals and deadlines.

#include "items_fixture.hpp"

namespace items_test {
namespace {

// Drives item requests through a client and a fake server, checking the frame written, the answer
// given and the inventory left behind. A request either ends locally with an error, or writes a
// frame and stays pending until a matching reply or its deadline. While one is pending, a second
// of its kind ends as Busy. The item is moved, used up or changed in the snapshot only when the
// server's reply says so, and each test builds on the slots its earlier steps left.
TEST_F(Items, MovesWithTheirRefusals) {
    enter();
    creature(shop_npc, 130, 45);
    inventory({{0, item(0, 1)}, {12, item(14, 13)}, {13, item(14, 14)}});

    struct Refusal {
        const char* what;
        std::function<Request<void, MoveError>()> ask;
        MoveError error;
    };
    // The slots are chosen so that only the named reason applies: 40 holds nothing, equipment slot
    // 0 is filled, and slot 12 has an item, so a closed window is not mistaken for an empty
    // source.
    const std::vector<Refusal> refusals{
        {"empty source", [&] { return client->move_item(40, 20); }, MoveError::Empty},
        {"taken equipment slot", [&] { return client->move_item(12, 0); }, MoveError::Occupied},
        {"warehouse closed", [&] { return client->store(12, 0); }, MoveError::NotOpen},
        {"warehouse closed", [&] { return client->warehouse_move(1, 20, true); },
         MoveError::NotOpen},
        {"kiln closed", [&] { return client->chaos_move(12, 0, BoxMove::Put); },
         MoveError::NotOpen},
    };
    // These waits end without any server reply, and no frame is written: the next one read below
    // is already the swap's.
    for (const auto& r : refusals)
        EXPECT_EQ(r.ask().wait(), std::unexpected(r.error)) << r.what;

    // Into a taken bag slot the move is sent, and the server decides.
    auto swap = client->move_item(12, 13);
    const auto w = item(14, 13).wire;
    // After the serial byte and 0x24 come the source place and slot (0, 12), the item's seven wire
    // bytes, then the target place and slot (0, 13).
    sent(FrameKind::C3, {0x00, 0x24, 0, 12, w[0], w[1], w[2], w[3], w[4], w[5], w[6], 0, 13});
    EXPECT_EQ(client->move_item(13, 20).wait(), std::unexpected(MoveError::Busy));
    // The server put it elsewhere: refused, nothing moves.
    conn->send_c3(Bytes{0x00, 0x24, 0x00, 14});
    EXPECT_EQ(answer(swap), commands::MoveItem::Result(std::unexpected(MoveError::Refused)));
    EXPECT_TRUE(logged("move of 12 (place 0) to 13 (place 0) refused"));

    // Slot 12 can be the source again because the refused swap left its item there.
    auto move = client->move_item(12, 20);
    sent(FrameKind::C3, {0x00, 0x24, 0, 12});
    // The reply names only the place and slot, not the item, so the item found in slot 20 is the
    // one the client already held.
    conn->send_c3(Bytes{0x00, 0x24, 0x00, 20});
    EXPECT_EQ(answer(move), commands::MoveItem::Result{});
    EXPECT_EQ(client->snapshot().inventory().get(20), item(14, 13));

    // Into the warehouse and back out.
    auto open = client->open_warehouse(shop_npc);
    sent(FrameKind::C3, {0x00, 0x30});
    conn->send_c2(slot_items({0x31, 0x00}, {}));
    ASSERT_TRUE(answer(open));
    // The warehouse is place 2 in move frames and the bag is place 0, so the reply's 0x02, 7 means
    // warehouse slot 7.
    auto store = client->store(20, 7);
    sent(FrameKind::C3, {0x00, 0x24, 0, 20});
    conn->send_c3(Bytes{0x00, 0x24, 0x02, 7});
    EXPECT_EQ(answer(store), commands::Store::Result{});
    EXPECT_EQ(client->snapshot().warehouse->items, (items::WindowList{{7, item(14, 13)}}));
    // With the warehouse open, an empty slot is reported as Empty; while it was closed the answer
    // was NotOpen.
    EXPECT_EQ(client->warehouse_move(8, 21, true).wait(), std::unexpected(MoveError::Empty));
    auto back = client->warehouse_move(7, 21, true);
    sent(FrameKind::C3, {0x00, 0x24, 2, 7});
    conn->send_c3(Bytes{0x00, 0x24, 0x00, 21});
    EXPECT_EQ(answer(back), commands::WarehouseMove::Result{});
    const auto s = client->snapshot();
    EXPECT_TRUE(s.warehouse->items.empty());
    EXPECT_EQ(s.inventory().get(21), item(14, 13));
    // E-0D is the item's group 14 and index 13 in hexadecimal.
    EXPECT_TRUE(logged("took E-0D from warehouse 7 to slot 21"));
}

TEST_F(Items, RequestsWithoutAnAnswerEndAtTheirDeadlines) {
    enter();
    creature(shop_npc, 130, 45);
    inventory({{12, item(14, 13)}, {13, item(14, 14)}});

    // The clock is moved by hand: the request must still wait after 1999 ms and end at 2000 ms.
    auto move = client->move_item(12, 20);
    sent(FrameKind::C3, {0x00, 0x24});
    EXPECT_EQ(at_deadline(move, 2s), commands::MoveItem::Result(std::unexpected(MoveError::NoReply)));

    // Slot 12 still holds its item, since a move that timed out changes nothing locally.
    auto use = client->use_item(12);
    sent(FrameKind::C3, {0x00, 0x26, 12});
    EXPECT_EQ(at_deadline(use, 2s), commands::UseItem::Result(std::unexpected(UseError::NoReply)));

    auto talk = client->talk(shop_npc);
    sent(FrameKind::C3, {0x00, 0x30});
    EXPECT_EQ(at_deadline(talk, 2s), commands::Talk::Result(std::unexpected(ShopError::NoReply)));

    auto open = client->open_chaos(shop_npc);
    sent(FrameKind::C3, {0x00, 0x30});
    conn->send_c3(Bytes{0x00, 0x30, 0x03});
    ASSERT_TRUE(answer(open));
    // The opening was answered, so the mix is the only request left waiting. Its deadline is 3 s,
    // where the others here have 2 s.
    auto mix = client->chaos_mix(1);
    sent(FrameKind::C1, {0x86, 1});
    EXPECT_EQ(at_deadline(mix, 3s),
              commands::ChaosMix::Result(std::unexpected(ShopError::NoReply)));
}

TEST_F(Items, UseAndJewel) {
    enter();
    inventory({{0, item(0, 1)}, {12, item(14, 13, 0, 3)}, {13, item(14, 14)}});

    EXPECT_EQ(client->use_item(40).wait(), std::unexpected(UseError::Empty));
    auto use = client->use_item(12);
    sent(FrameKind::C3, {0x00, 0x26, 12, 0x00});
    // Using an item and applying a jewel both write 0x26 and exclude each other, even for
    // different slots.
    EXPECT_EQ(client->apply_jewel(13, 0).wait(), std::unexpected(UseError::Busy));
    conn->send_c1(Bytes{0x2A, 12, 2});  // one use less
    // The answer is the number of uses left: the item began with durability 3 and the server
    // reports 2.
    EXPECT_EQ(answer(use), commands::UseItem::Result(2));
    EXPECT_EQ(client->snapshot().inventory().get(12)->durability, 2);

    auto last = client->use_item(12);
    sent(FrameKind::C3, {0x00, 0x26, 12});
    // The meaning of 0x28 depends on its slot byte: 12 removes the item and so answers the use
    // with 0, while 0xFF further down is a refusal.
    conn->send_c1(Bytes{0x28, 12});  // used up
    EXPECT_EQ(answer(last), commands::UseItem::Result(0));
    EXPECT_FALSE(client->snapshot().inventory().get(12));

    // Slot 13 is filled, yet a jewel aimed at its own slot ends as Empty.
    EXPECT_EQ(client->apply_jewel(13, 13).wait(), std::unexpected(UseError::Empty));
    auto refused = client->apply_jewel(13, 0);
    sent(FrameKind::C3, {0x00, 0x26, 13, 0});
    conn->send_c1(Bytes{0x28, 0xFF});  // the server refuses
    EXPECT_EQ(answer(refused), commands::ApplyJewel::Result(std::unexpected(UseError::Refused)));

    auto jewel = client->apply_jewel(13, 0);
    sent(FrameKind::C3, {0x00, 0x26, 13, 0});
    // The improved item comes first and the jewel's removal second; the request's answer is the
    // new item at level 1.
    conn->send_c1(bytes(std::uint8_t{0xF3}, std::uint8_t{0x14}, std::uint8_t{0}, item(0, 1, 1)));
    conn->send_c1(Bytes{0x28, 13});  // the jewel is gone: the improved item answers
    EXPECT_EQ(answer(jewel), commands::ApplyJewel::Result(item(0, 1, 1)));
    EXPECT_TRUE(logged("slot 0 is now 0-01 +1 追0"));
}

TEST_F(Items, PickupsOfItemsAndMoney) {
    enter();
    EXPECT_EQ(client->pick_up(0x70).wait(), std::unexpected(PickupError::Gone));

    // Answers without a request of ours still change the state.
    conn->send_c3(bytes(std::uint8_t{0}, std::uint8_t{0x22}, std::uint8_t{0xFE},
                        Bytes{0, 0, 0x01, 0x00}));
    ASSERT_TRUE(eventually([&] { return client->snapshot().me->gold == 256u; }));
    EXPECT_TRUE(logged("gold now 256"));
    conn->send_c3(bytes(std::uint8_t{0}, std::uint8_t{0x22}, std::uint8_t{20}, item(14, 13)));
    ASSERT_TRUE(eventually([&] { return client->snapshot().inventory().get(20) == item(14, 13); }));
    EXPECT_TRUE(logged("picked up E-0D into slot 20"));

    // Ground items in the next cell (diagonal) and two cells off.
    auto ground = [](std::uint16_t id, std::uint8_t x, std::uint8_t y) {
        return bytes(u16be(id), x, y, item(14, 15));
    };
    conn->send_c2(bytes(std::uint8_t{0x20}, std::uint8_t{2}, ground(0x70, 131, 46),
                        ground(0x71, 132, 45)));
    // The bag held one item before this, so the helper's wait for two can end only once this list
    // is served. A list of one item could pass too early and leave the ground check below to
    // chance.
    inventory({{20, item(14, 13)}, {21, item(1, 1)}});  // served after the ground items
    ASSERT_EQ(client->snapshot().ground().size(), 2u);
    // The hero stands at (130, 45): (132, 45) is two cells away and refused, while the diagonal
    // (131, 46) is within reach.
    EXPECT_EQ(client->pick_up(0x71).wait(), std::unexpected(PickupError::TooFar));
    auto pick = client->pick_up(0x70);
    sent(FrameKind::C3, {0x00, 0x22, 0x00, 0x70});
    EXPECT_EQ(client->pick_up(0x70).wait(), std::unexpected(PickupError::Busy));
    conn->send_c3(bytes(std::uint8_t{0}, std::uint8_t{0x22}, std::uint8_t{0xFE},
                        Bytes{0, 0, 0x01, 0x40}));
    // The frame carries the total 0x0140, which is 320; the amount logged is the difference from
    // the earlier total, 320 - 256 = 64.
    EXPECT_EQ(answer(pick), commands::PickUp::Result(proto::msg::PickupGold{320}));
    EXPECT_TRUE(logged("picked up 64 gold, total 320"));
    // The item picked up has left the ground list; 0x71, which was too far away, remains.
    EXPECT_EQ(client->snapshot().ground().size(), 1u);
}

}  // namespace
}  // namespace items_test

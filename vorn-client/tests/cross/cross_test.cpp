// Paths that run through two areas of the session: event entries and times answered by the
// server, the pet trainer with its box, an item moved into a trade from a real inventory, and
// the pet-level requests that follow the inventory.

#include "../items_session/items_fixture.hpp"
#include "../social_session/wire.hpp"

#include <vorn_client/debug.hpp>
#include <vorn_client/proto/msg/build.hpp>

#include <functional>
#include <string>

namespace items_test {
namespace {

namespace wire = social_session_test;

// A reply in the debug form: "Ok", "Ok(value)" or "Err(refusal)".
template <class T, class E>
std::string told(const std::optional<std::expected<T, E>>& r) {
    if (!r)
        return "no answer";
    if (!*r)
        return "Err(" + debug::form(r->error()) + ")";
    if constexpr (std::is_void_v<T>)
        return "Ok";
    else if constexpr (std::is_same_v<T, chaos::ChaosTime>)
        return fmt::format("Ok({}/{})", (*r)->time, (*r)->value);
    else
        return "Ok(" + debug::form(**r) + ")";
}

class Cross : public Items {
protected:
    static constexpr std::uint16_t trainer = 0x0105;
};

TEST_F(Cross, EventEntriesAndTimesAreAnsweredByTheServer) {
    enter({9, 130, 45});  // a square map: an entered square shows
    // Bag slots 8, 9 and 10: ticket slots count from the bag, inventory slot 12.
    inventory({{20, item(13, 18)}, {21, item(14, 19)}, {22, item(13, 29, 3)}});

    struct Case {
        const char* what;
        std::function<std::string()> run;
        std::string want;
    };
    // Makes a request with `ask`, checks what it wrote and answers it with `replies`.
    auto asked = [this](auto ask, Bytes request, std::vector<Bytes> replies) {
        return [this, ask, request, replies] {
            auto r = ask();
            EXPECT_TRUE(wire::wrote(*conn, FrameKind::C1, request));
            for (const auto& reply : replies)
                conn->send_c1(reply);
            return told(answer(r));
        };
    };
    auto castle = [&](std::uint8_t code) {
        return asked([this] { return client->enter_castle(1, 8); }, {0x9A, 0x01, 20},
                     {{0x9A, code}});
    };
    auto square = [&](std::uint8_t code) {
        return asked([this] { return client->enter_square(2, 9); }, {0x90, 0x01, 21},
                     {{0x90, code}});
    };
    auto chaos = [&](std::uint8_t code) {
        return asked([this] { return client->enter_chaos(10); }, {0xAF, 0x01, 0x03, 22},
                     {{0xAF, 0x01, code}});
    };
    // The event asked about is sent plus one; answers for another event are not ours.
    auto time = [&](std::vector<Bytes> replies) {
        return asked([this] { return client->event_time(40, 1); }, {0x91, 0x02, 40}, replies);
    };
    const std::vector<Case> cases{
        {"castle entered", castle(0), "Ok"},
        {"castle full", castle(5), "Err(Refused(Full))"},
        {"castle code 9", castle(9), "Err(Refused(Other(9)))"},
        {"square refused", square(3), "Err(Refused(TooHigh))"},
        {"square entered", square(0), "Ok"},
        {"chaos entered", chaos(0), "Ok"},
        {"chaos daily limit", chaos(6), "Err(Refused(DailyLimit))"},
        {"chaos no gold", chaos(7), "Err(Refused(NoGold))"},
        {"event opens in 5", time({{0x91, 0x02, 5}}), "Ok(Some(5))"},
        {"event open now", time({{0x91, 0x02, 0}}), "Ok(None)"},
        {"another event first", time({{0x91, 0x03, 9}, {0x91, 0x02, 7}}), "Ok(Some(7))"},
        {"no such event", time({{0x91, 0x00, 0}}), "Err(Unknown)"},
        {"chaos time",
         asked([this] { return client->chaos_time(7); }, {0x91, 0x04, 7},
               {{0x91, 0x04, 0x01, 9, 0x2C}}),
         "Ok(300/9)"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.run(), c.want) << c.what;
        if (std::string_view(c.what) == "square refused") {
            EXPECT_EQ(client->snapshot().square, SquareEntry{}) << "a refused entry shows none";
        }
    }
    EXPECT_EQ(client->snapshot().square, (SquareEntry{2, 9}));
}

TEST_F(Cross, ThePetTrainerOpensMovesRevivesAndCloses) {
    enter();
    creature(trainer, 131, 46);
    const auto horn = item(13, 31);
    inventory({{12, horn}});

    auto opened = client->open_trainer(trainer);
    sent(FrameKind::C3, {0x00, 0x30, 0x01, 0x05});
    conn->send_c3(Bytes{0x00, 0x30, 0x07});
    EXPECT_EQ(answer(opened), (std::expected<void, ShopError>{}));
    EXPECT_TRUE(logged("pet menu open"));
    EXPECT_EQ(client->snapshot().pet_box, std::optional<items::WindowList>(items::WindowList{}));
    // A box list with no warehouse or shop asked for leaves the pet box alone.
    conn->send_c2(slot_items({0x31, 0x00}, {{4, item(14, 13)}}));

    auto moved = client->pet_move(12, 0, BoxMove::Put);
    const auto w = horn.wire;
    sent(FrameKind::C3, {0x00, 0x24, 0, 12, w[0], w[1], w[2], w[3], w[4], w[5], w[6], 5, 0});
    conn->send_c3(Bytes{0x00, 0x24, 5, 0});
    EXPECT_EQ(answer(moved), (std::expected<void, MoveError>{}));
    auto snap = client->snapshot();
    EXPECT_EQ(snap.pet_box, std::optional<items::WindowList>(items::WindowList{{0, horn}}));
    EXPECT_TRUE(snap.inventory().empty());

    // A revival that fails hands back the box; one answered with another code is refused;
    // code 100 with an item succeeds and the box holds the item alone.
    auto failed = client->revive(0x21);
    sent(FrameKind::C1, {0x86, 0x21});
    conn->send_c2(slot_items({0x31, 0x05}, {{0, horn}, {1, item(14, 13)}}));
    EXPECT_EQ(answer(failed), (std::expected<Mixed, ShopError>(
                                  Mixed{std::vector<SlotItem>{{0, horn}, {1, item(14, 13)}}})));
    EXPECT_TRUE(logged("复活 failed; the box holds 2 item(s)"));
    EXPECT_EQ(client->snapshot().pet_box->size(), 2u);

    auto refused = client->revive(0x21);
    sent(FrameKind::C1, {0x86, 0x21});
    conn->send_c1(bytes(std::uint8_t{0x86}, std::uint8_t{1}, horn));
    EXPECT_EQ(answer(refused),
              (std::expected<Mixed, ShopError>(std::unexpected(ShopError::Refused))));
    EXPECT_TRUE(logged("复活 answered 1"));

    const auto revived_pet = item(13, 4, 0, 255);
    auto revived = client->revive(0x21);
    sent(FrameKind::C1, {0x86, 0x21});
    conn->send_c1(bytes(std::uint8_t{0x86}, std::uint8_t{100}, revived_pet));
    EXPECT_EQ(answer(revived), (std::expected<Mixed, ShopError>(Mixed{revived_pet})));
    EXPECT_EQ(client->snapshot().pet_box,
              std::optional<items::WindowList>(items::WindowList{{0, revived_pet}}));

    EXPECT_EQ(client->restore_pet(false).wait(), (std::expected<void, ShopError>{}));
    sent(FrameKind::C3, {0x00, 0x34, 0x01, 0x00});

    // Closing with the pet still in the box: the server puts it in the bag.
    EXPECT_EQ(client->close_trainer().wait(), (std::expected<void, ShopError>{}));
    sent(FrameKind::C1, {0x31});
    EXPECT_TRUE(
        logged("closing the pet menu with 1 item(s) in its box; the server puts them in the bag"));
    EXPECT_FALSE(client->snapshot().pet_box);
    EXPECT_EQ(client->restore_pet(false).wait(), std::unexpected(ShopError::NotOpen));
}

TEST_F(Cross, ItemsMoveIntoATradeAndBack) {
    enter();
    conn->send_c2(wire::players_in_sight({{7, "Bob"}}));
    ASSERT_TRUE(eventually([&] { return client->snapshot().players().size() == 1; }));
    const auto sword = item(0, 5, 3);
    const auto plus_ten = item(0, 6, 10);
    inventory({{12, sword}, {13, plus_ten}});

    EXPECT_TRUE(client->ask_trade(7).wait());
    EXPECT_TRUE(wire::wrote(*conn, FrameKind::C3, {0x00, 0x36, 0x00, 0x07}));
    conn->send_c1(wire::cat({{0x37, 0x01}, wire::field("Bob"), {50, 0}}));
    ASSERT_TRUE(event_of<events::TradeOpened>());
    ASSERT_TRUE(eventually([&] { return client->snapshot().trade.has_value(); }));

    EXPECT_EQ(client->trade_move(13, 0, true).wait(), std::unexpected(MoveError::Refused));

    auto in = client->trade_move(12, 0, true);
    EXPECT_TRUE(wire::wrote(*conn, FrameKind::C3, proto::msg::move_from(0, 12, sword, 1, 0)));
    conn->send_c3(Bytes{0x00, 0x24, 1, 0});
    EXPECT_EQ(answer(in), (std::expected<void, MoveError>{}));
    auto snap = client->snapshot();
    ASSERT_TRUE(snap.trade);
    EXPECT_EQ(snap.trade->ours, (items::WindowList{{0, sword}}));
    EXPECT_FALSE(snap.inventory().get(12));
    EXPECT_TRUE(snap.inventory().get(13));

    // An answer naming another place is a refusal: nothing moves.
    auto elsewhere = client->trade_move(0, 14, false);
    EXPECT_TRUE(wire::wrote(*conn, FrameKind::C3, proto::msg::move_from(1, 0, sword, 0, 14)));
    conn->send_c3(Bytes{0x00, 0x24, 0, 15});
    EXPECT_EQ(answer(elsewhere),
              (std::expected<void, MoveError>(std::unexpected(MoveError::Refused))));
    EXPECT_EQ(client->snapshot().trade->ours.size(), 1u);

    auto out = client->trade_move(0, 14, false);
    EXPECT_TRUE(wire::wrote(*conn, FrameKind::C3, proto::msg::move_from(1, 0, sword, 0, 14)));
    conn->send_c3(Bytes{0x00, 0x24, 0, 14});
    EXPECT_EQ(answer(out), (std::expected<void, MoveError>{}));
    snap = client->snapshot();
    EXPECT_TRUE(snap.trade->ours.empty());
    EXPECT_EQ(snap.inventory().get(14), std::optional<items::Item>(sword));
}

TEST_F(Cross, PetLevelsFollowTheInventoryAndAreAskedOnce) {
    enter();
    const auto raven = item(13, 5);
    const auto steed = item(13, 4);
    conn->send_c4(slot_items({0x00, 0xF3, 0x10}, {{20, raven}, {3, steed}}));
    // Ravens are asked for first, then steeds.
    EXPECT_TRUE(wire::wrote(*conn, FrameKind::C1, {0xA9, 0x00, 0x00, 20}));
    EXPECT_TRUE(wire::wrote(*conn, FrameKind::C1, {0xA9, 0x01, 0x00, 3}));

    // The answers: the raven's without a durability, the steed's with the one it has.
    conn->send_c1(Bytes{0xA9, 0x00, 0x00, 20, 7});
    conn->send_c1(Bytes{0xA9, 0x01, 0x00, 3, 12, 0, 0, 0, 0, 0, 10});
    ASSERT_TRUE(eventually([&] {
        auto s = client->snapshot();
        return s.ravens.inventory(20) == std::optional<std::uint8_t>(7) &&
               s.pets.inventory(3) == std::optional<std::uint8_t>(12);
    }));

    // The steed's durability changes with its level told again: its level stays known and
    // nothing is asked again, so the next write is the close.
    conn->send_c1(Bytes{0xA9, 0x01, 0x00, 3, 13, 0, 0, 0, 0, 0, 9});
    ASSERT_TRUE(eventually(
        [&] { return client->snapshot().pets.inventory(3) == std::optional<std::uint8_t>(13); }));
    EXPECT_EQ(client->snapshot().inventory().get(3)->durability, 9);
    EXPECT_TRUE(client->close_trainer().wait());
    EXPECT_TRUE(wire::wrote(*conn, FrameKind::C1, {0x31}));
    EXPECT_EQ(client->snapshot().pets.inventory(3), std::optional<std::uint8_t>(13));

    // The raven moves from slot 20 to 21: only the new place is asked about.
    conn->send_c4(slot_items({0x00, 0xF3, 0x10}, {{21, raven}, {3, item(13, 4, 0, 9)}}));
    EXPECT_TRUE(wire::wrote(*conn, FrameKind::C1, {0xA9, 0x00, 0x00, 21}));
    ASSERT_TRUE(eventually([&] { return !client->snapshot().ravens.entries.contains({0, 20}); }));
    EXPECT_TRUE(client->close_trainer().wait());
    EXPECT_TRUE(wire::wrote(*conn, FrameKind::C1, {0x31}));
}

}  // namespace
}  // namespace items_test

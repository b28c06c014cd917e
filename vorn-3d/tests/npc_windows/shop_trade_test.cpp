// The shop's presses and its sell confirmation, and the trade window's presses, money entry and
// drawing.

#include "../inventory/fixture.hpp"

#include "ui/interface/shop.hpp"
#include "ui/interface/trade.hpp"

using namespace inv_test;
namespace shop = vorn_3d::ui::interface::shop;
namespace trade = vorn_3d::ui::interface::trade;
namespace carry = vorn_3d::ui::interface::carry;
namespace act = vorn_3d::ui::interface::action;
using vorn_3d::ui::interface::ItemAction;

namespace {

// Works on its own copy of the item, so a case can pass the same base item again. Only wire bytes
// 3 and 4 are overwritten; the item's other fields keep what item() gave them.
Item with(Item it, std::uint8_t excellent, std::uint8_t set) {
    it.wire[3] = excellent;
    it.wire[4] = set;
    return it;
}

// The state one shop press works on. A new fixture is built for each test, so a flag or carried
// item left by one test can't reach the next. The item table holds just item 0,0 and the text
// table just entry 668.
struct ShopCase : ::testing::Test {
    shop::Shop s;
    bool repair = false;
    carry::Carried carried;
    items::ItemTable table = table_of({{{0, 0}, sized(1, 3)}});
    vorn_3d::ui::interface::notice::Notices notices;
    texts::Texts texts = ui_test::table({{668, "cannot sell"}});

    // A press changes the fixture's own members, so besides the returned action a test can check
    // what became of s, repair, carried and notices.
    ItemAction at(float x, float y) {
        return shop::press(s, repair, carried, table, notices, texts, x, y);
    }
    // The slot given here is the number a later SELL action must hand back, which is how the tests
    // tell that the right item is sold.
    void carry_item(Item it, std::uint8_t slot = 20) { carried = {0, slot, it}; }
};

}  // namespace

TEST_F(ShopCase, BuyingWaitsForItsAnswerAndRepairModeIgnoresGoods) {
    s.goods = {rec(9, item(0, 0))};
    EXPECT_EQ(at(275.0f + 25.0f, 50.0f + 30.0f), act::pack(act::BUY, 9));
    EXPECT_TRUE(s.buying);
    // The first press set buying, and while that stays set the same good can't be ordered twice.
    // The press doesn't clear the flag; the test does it by hand below in place of the shop's
    // answer.
    EXPECT_EQ(at(275.0f + 25.0f, 50.0f + 30.0f), act::pack(act::NOT_ON));
    s.buying = false;
    repair = true;
    EXPECT_EQ(at(275.0f + 25.0f, 50.0f + 30.0f), act::pack(act::NOT_ON));
    repair = false;
    EXPECT_EQ(at(275.0f + 65.0f, 50.0f + 30.0f), act::pack(act::NOT_ON));  // no good there
}

TEST_F(ShopCase, WhatSellsAtOnceAndWhatAsks) {
    struct Case {
        Item it;
        bool at_once;
    };
    // The rows sit on both sides of each limit. Level 6 sells at once and level 7 asks. For wire
    // byte 4 the low two bits decide: 1 & 3 is 1 and 6 & 3 is 2, so both ask, while 4 & 3 is 0 and
    // sells.
    const Case cases[] = {
        {item(0, 0, 6), true},
        {item(0, 0, 7), false},
        {with(item(0, 0, 2), 0x01, 0), false},
        {with(item(0, 0, 2), 0x40, 0), true},  // the additional option is no excellent option
        {with(item(0, 0, 2), 0, 1), false},
        {with(item(0, 0, 2), 0, 6), false},  // low bits 2: a set item
        {with(item(0, 0, 2), 0, 4), true},
        {item(14, 13), false},
        {item(12, 3), false},
        {item(12, 7, 9), true},  // groups from 12 on ignore the level
        {item(14, 41), false},
    };
    for (const Case& c : cases) {
        // Each row is checked twice: first through the plain rule, then through a real press
        // below, so the press can't drift away from the rule.
        EXPECT_EQ(shop::sells_at_once(c.it), c.at_once)
            << int(c.it.group) << "," << int(c.it.index) << " +" << int(c.it.level);
        // A question left open by the row before would take this row's press as its answer, so it
        // has to be closed first.
        s.asking = false;
        carry_item(c.it);
        const auto r = at(300.0f, 200.0f);
        if (c.at_once) {
            EXPECT_EQ(r, act::pack(act::SELL, 20));
            // A direct sale lets go of the item in the same press, without waiting for an answer.
            EXPECT_FALSE(carried.carrying());
        } else {
            EXPECT_EQ(r, act::pack(act::NONE));
            EXPECT_TRUE(s.asking);
            // The item stays in hand while the question is open, because its slot is still needed
            // if the answer is yes.
            EXPECT_TRUE(carried.carrying());
        }
    }
}

TEST_F(ShopCase, ConfirmationAnswers) {
    carry_item(item(14, 13), 30);
    at(300.0f, 200.0f);
    ASSERT_TRUE(s.asking);
    // An open question takes presses that hit neither answer too: the result is NONE and not
    // NOT_ON.
    EXPECT_EQ(at(250.0f, 150.0f), act::pack(act::NONE));  // elsewhere: nothing changes
    EXPECT_TRUE(s.asking);
    // Yes sends the sale with slot 30, the slot the item was picked up from. Both answers close
    // the question and empty the hand; they differ in whether SELL goes out.
    EXPECT_EQ(at(234.0f, 211.0f), act::pack(act::SELL, 30));
    EXPECT_FALSE(s.asking);
    EXPECT_FALSE(carried.carrying());

    carry_item(item(14, 13), 30);
    at(300.0f, 200.0f);
    EXPECT_EQ(at(403.0f, 190.0f), act::pack(act::NONE));
    EXPECT_FALSE(s.asking);
    EXPECT_FALSE(carried.carrying());  // back to its place
}

TEST_F(ShopCase, UnsellableAndOutsideTheSellArea) {
    // An item the shop refuses neither sells nor asks. The press adds one notice with the text of
    // entry 668 and leaves the item in hand.
    carry_item(item(14, 70));
    EXPECT_EQ(at(300.0f, 200.0f), act::pack(act::NONE));
    ASSERT_EQ(notices.lines.size(), 1u);
    EXPECT_EQ(notices.lines.back().text, "cannot sell");
    EXPECT_TRUE(carried.carrying());

    carry_item(item(0, 0));
    EXPECT_EQ(at(265.0f, 400.0f), act::pack(act::NONE));  // on the window, not the sell area
    // Outside the window the result is NOT_ON, which tells the caller that the shop did not take
    // the press. Neither of these two presses may lose the carried item.
    EXPECT_EQ(at(200.0f, 200.0f), act::pack(act::NOT_ON));
    EXPECT_TRUE(carried.carrying());
}

TEST_F(ShopCase, RepairButtons) {
    // repairs says whether the shop has the button row at all, while repair is the mode that the
    // row switches. s.mode follows it: 2 after the first press and 0 after the second.
    s.repairs = true;
    EXPECT_EQ(at(290.0f, 370.0f), act::pack(act::NONE));
    EXPECT_TRUE(repair);
    EXPECT_EQ(s.mode, 2);
    EXPECT_EQ(at(290.0f, 370.0f), act::pack(act::NONE));
    EXPECT_FALSE(repair);
    EXPECT_EQ(s.mode, 0);
    EXPECT_EQ(at(350.0f, 370.0f), act::pack(act::NONE));
    EXPECT_TRUE(repair);
    EXPECT_EQ(at(380.0f, 370.0f), act::pack(act::REPAIR));
    // Without repairs the row is ordinary window: nothing carried, no good there.
    s.repairs = false;
    // Repair mode would itself make the press return NOT_ON, so it is switched off to show that
    // the missing row is the cause.
    repair = false;
    EXPECT_EQ(at(290.0f, 370.0f), act::pack(act::NOT_ON));
}

TEST_F(ShopCase, Render) {
    shop::ShopWindow w{pic(1), pic(2), pic(3), pic(4), pic(5), pic(6), pic(7)};
    s.repairs = true;
    // A negative title value must be shown as 0, which the "value 0" check below proves.
    s.title_value = -5;
    testkit::FakeText text;
    auto f = frame_of(640, 480);
    const auto t = ui_test::table({{1623, "value %d"}});
    w.render(f, text, t, {}, {pic(8), pic(9)}, s, table, 380.0f, 370.0f, true, true, 150000, true);
    EXPECT_TRUE(text.find("value 0"));
    const auto* total = text.find("150,000");
    ASSERT_TRUE(total);
    // The expected colour comes from the same function the inventory uses for this amount, so the
    // total has to follow that rule and not a colour of its own.
    EXPECT_EQ(total->colour, vorn_3d::ui::interface::inventory::gold_colour(150000));
    EXPECT_TRUE(text.find("t237"));  // the repair-all tip
    std::size_t lit = 0;
    for (const auto& c : f.cmds)
        if (const auto* d = std::get_if<gfx::Draw>(&c); d && d->tex == 6)
            lit += (d->end - d->first) / 6;
    EXPECT_EQ(lit, 2u);  // repair mode on, and repair-all lit under the mouse
}

namespace {

// A trade press returns two things: the action to send and a reply saying how the press was taken.
// The box keeps its state between presses, so the order of the presses in a test matters.
struct TradeCase : ::testing::Test {
    trade::TradeBox box;
    carry::Carried carried;
    items::ItemTable table = table_of({{{0, 0}, sized(1, 1)}});

    std::pair<ItemAction, trade::Reply> at(float x, float y) {
        return box.press(carried, table, x, y);
    }
};

constexpr float ACCEPT_X = 360.0f, CLOSE_X = 400.0f, MONEY_X = 290.0f, ROW = 400.0f;

}  // namespace

TEST_F(TradeCase, AcceptWithdrawThenAsk) {
    // The press asks for the acceptance but does not set accepted itself, which is why the test
    // sets it by hand before the next press.
    EXPECT_EQ(at(ACCEPT_X, ROW), std::pair(act::pack(act::TRADE_CONFIRM, 1), trade::Reply::Click));
    box.accepted = true;  // the session reports the acceptance
    EXPECT_EQ(at(ACCEPT_X, ROW), std::pair(act::pack(act::TRADE_CONFIRM, 0), trade::Reply::Click));
    box.accepted = false;
    // After a withdrawal the same button no longer confirms directly. It opens the question, and
    // the confirmation goes out only with the yes answer below.
    EXPECT_EQ(at(ACCEPT_X, ROW), std::pair(act::pack(act::NONE), trade::Reply::Click));
    EXPECT_TRUE(box.asking);
    // A press beside both answers is taken but leaves the question open, so the next press can
    // still answer it.
    EXPECT_EQ(at(300.0f, 150.0f).second, trade::Reply::Handled);
    EXPECT_EQ(at(300.0f, 200.0f), std::pair(act::pack(act::TRADE_CONFIRM, 1), trade::Reply::Click));
    EXPECT_FALSE(box.asking);
    box.asking = true;
    EXPECT_EQ(at(350.0f, 200.0f), std::pair(act::pack(act::NONE), trade::Reply::Click));
    EXPECT_FALSE(box.asking);
}

TEST_F(TradeCase, PuttingLocksTheAcceptButton) {
    carried = {0, 30, item(0, 0)};
    const auto put = at(275.0f + 45.0f, 270.0f + 25.0f);
    // The action names both ends of the move: 30 is the slot the item came from and 10 the slot of
    // the own box under the mouse.
    EXPECT_EQ(put, std::pair(act::pack(act::TRADE_PUT, 30, 10), trade::Reply::Handled));
    EXPECT_EQ(box.lock, trade::LOCK_TICKS);
    // No tick runs between the two presses, so the lock is still at its full length here.
    EXPECT_EQ(at(ACCEPT_X, ROW).first, act::pack(act::NONE));  // dead while the lock runs

    // Drawn red while locked.
    trade::TradeWindow w{pic(1), pic(2), pic(3), pic(4), pic(5), pic(6)};
    testkit::FakeText text;
    auto f = frame_of(640, 480);
    w.render(f, text, ui_test::table({}), {}, {pic(8), pic(9)}, box, false, 0, 0, 0.0f, table,
             std::nullopt, "me");
    // One pure red vertex on the third picture is enough, whichever command or quad it ends up in.
    bool red = false;
    for (const auto& c : f.cmds)
        if (const auto* d = std::get_if<gfx::Draw>(&c); d && d->tex == 3)
            for (auto i = d->first; i < d->end; ++i)
                red |= f.vertices[i].color == glm::vec4{1.0f, 0.0f, 0.0f, 1.0f};
    EXPECT_TRUE(red);
}

TEST_F(TradeCase, OwnBoxPicksAndMoves) {
    box.own_items = {rec(0, item(0, 0))};
    box.accepted = true;
    // Picking up from the own box while accepted withdraws at once.
    EXPECT_EQ(at(285.0f, 280.0f).first, act::pack(act::TRADE_CONFIRM, 0));
    // The source marks the item as coming from the box. That is why putting it down inside the box
    // below is a mere move, while an item from elsewhere gives TRADE_PUT.
    EXPECT_EQ(carried.source, carry::Source::TRADE);
    // Moving inside the own box sends nothing.
    EXPECT_EQ(at(285.0f + 60.0f, 280.0f).first, act::pack(act::NONE));
    EXPECT_FALSE(carried.carrying());
    // With no acceptance standing there is nothing to withdraw, so the same press now gives NONE.
    box.accepted = false;
    EXPECT_EQ(at(285.0f, 280.0f).first, act::pack(act::NONE));
    EXPECT_EQ(box.lock, trade::LOCK_TICKS);
    // Outside the window.
    EXPECT_EQ(at(200.0f, 280.0f).second, trade::Reply::NotOn);
}

TEST_F(TradeCase, Closing) {
    // An item in hand blocks closing: the button still clicks, but CLOSE is sent only once the
    // hand is empty.
    carried = {0, 30, item(0, 0)};
    EXPECT_EQ(at(CLOSE_X, ROW), std::pair(act::pack(act::NONE), trade::Reply::Click));
    carried.drop();
    EXPECT_EQ(at(CLOSE_X, ROW), std::pair(act::pack(act::CLOSE, 5), trade::Reply::Click));
    EXPECT_TRUE(box.closing);
    // closing is already set, so a second press does not send CLOSE again.
    EXPECT_EQ(at(CLOSE_X, ROW), std::pair(act::pack(act::NONE), trade::Reply::Click));
}

TEST_F(TradeCase, MoneyEntry) {
    using K = input::Key;
    const std::vector<K> none, enter{K::named(K::Kind::Enter)}, back{K::named(K::Kind::Backspace)},
        esc{K::named(K::Kind::Escape)};
    EXPECT_EQ(at(MONEY_X, ROW).second, trade::Reply::Click);
    ASSERT_TRUE(box.entry);
    EXPECT_EQ(at(ACCEPT_X, ROW).first, act::pack(act::NONE));  // nothing else while open
    // Letters are dropped and the digits around them join up. The entry holds nine digits at most:
    // 1234 followed by 5678901 would make eleven, so the last two are lost.
    box.type_gold("12a34", none, 0);
    EXPECT_EQ(*box.entry, "1234");
    box.type_gold("5678901", none, 0);
    EXPECT_EQ(*box.entry, "123456789");
    box.type_gold("", back, 0);
    EXPECT_EQ(*box.entry, "12345678");
    box.type_gold("", esc, 0);
    EXPECT_FALSE(box.entry);

    box.entry.emplace();
    // An empty entry counts as 0. This offer leaves the lock at 0, unlike the offer of 100,000,000
    // at the end.
    EXPECT_EQ(box.type_gold("", enter, 0), act::pack(act::TRADE_MONEY, 0, 0, false, 0));
    EXPECT_EQ(box.lock, 0u);

    // One above the highest amount that can be offered. The 4,000,000,000 at hand would cover it,
    // so message 424 is about the limit and not about missing money.
    box.entry = "100000001";
    EXPECT_EQ(box.type_gold("", enter, 4'000'000'000u), act::pack(act::NONE));
    EXPECT_EQ(box.message, std::optional<std::uint64_t>{424});
    box.message.reset();
    // One more than the 500 at hand, with nothing offered yet, so this time the refusal is message
    // 423.
    box.entry = "501";
    EXPECT_EQ(box.type_gold("", enter, 500), act::pack(act::NONE));
    EXPECT_EQ(box.message, std::optional<std::uint64_t>{423});
    // The message's OK clears it.
    EXPECT_EQ(at(300.0f, 100.0f).second, trade::Reply::Click);
    EXPECT_FALSE(box.message);

    // Own offer and money summing past 2³² must not wrap into a refusal.
    box.own_gold = 4'000'000'000u;
    box.entry = "100000000";
    EXPECT_EQ(box.type_gold("", enter, 400'000'000u),
              act::pack(act::TRADE_MONEY, 0, 0, false, 100'000'000));
    EXPECT_EQ(box.lock, trade::LOCK_TICKS);
    // The amount has to survive packing whole, since the action is the only thing type_gold
    // returns.
    EXPECT_EQ(act::money(act::pack(act::TRADE_MONEY, 0, 0, false, 100'000'000)), 100'000'000u);
}

TEST_F(TradeCase, FollowReportsTheirChanges) {
    vorn_client::trade::Trade t;
    t.partner = "Ana";
    t.partner_level = 120;
    t.theirs = {{3, item(0, 0)}};
    t.their_ok = true;
    t.our_money = 70;
    EXPECT_EQ(box.follow(t), std::pair(true, true));
    EXPECT_EQ(box.partner, "Ana");
    EXPECT_EQ(box.own_gold, 70u);
    // follow compares with what it took over last time, so the same trade given again reports no
    // change.
    EXPECT_EQ(box.follow(t), std::pair(false, false));
    t.theirs[0].item.wire[5] = 1;
    // Slot, group and index are the same as before and one wire byte differs. That alone must
    // raise the first flag, and it leaves the second one down.
    EXPECT_EQ(box.follow(t), std::pair(true, false));
}

namespace {

// Keeps what it is asked to paint instead of painting it. Small boxes pile up in call order, while
// a later question replaces the one before.
struct RecordingPainter final : vorn_3d::ui::interface::boxes::Painter {
    std::vector<std::pair<std::vector<vorn_3d::ui::interface::boxes::BoxLine>, int>> small;
    std::vector<std::string> question;
    std::uint8_t question_layout = 0;
    void small_box(gfx::Frame&, ui::Writer&,
                   std::span<const vorn_3d::ui::interface::boxes::BoxLine> lines, int a, int, float,
                   float) override {
        // The span only borrows the caller's lines, so they are copied to be readable after the
        // call.
        small.push_back({{lines.begin(), lines.end()}, a});
    }
    void question_box(gfx::Frame&, ui::Writer&, std::span<const std::string> texts,
                      std::uint8_t layout, int, float, float, float) override {
        question = {texts.begin(), texts.end()};
        question_layout = layout;
    }
};

}  // namespace

TEST(TradeBoxes, MessageEntryQuestionAndRequest) {
    trade::TradeBox box;
    // All three boxes are open at once to fix their order: the message comes first and the money
    // entry second, with the question kept apart by the painter.
    box.message = 424;
    box.entry = "12";
    box.asking = true;
    RecordingPainter p;
    testkit::FakeText text;
    auto f = frame_of(640, 480);
    const auto t = ui_test::table({{418, "trade with %s?"}});
    trade::TradeWindow::render_boxes(f, text, t, p, box, 0, 0);
    ASSERT_EQ(p.small.size(), 2u);
    EXPECT_EQ(p.small[0].first[0].text, "t424");
    EXPECT_EQ(p.small[1].first[0].text, "t1267");
    // The painter writes no text itself, so the typed digits must have been written straight
    // through the text writer.
    EXPECT_TRUE(text.find("12"));
    EXPECT_EQ(p.question, (std::vector<std::string>{"t371", "t372", "t373", "t374"}));
    EXPECT_EQ(p.question_layout, 2);
    trade::render_request(f, text, t, p, "Bo", 0, 0);
    // The request comes third in the list, so back() picks it. The partner's name has already been
    // put in place of %s when the painter gets the line.
    EXPECT_EQ(p.small.back().first[0],
              (vorn_3d::ui::interface::boxes::BoxLine{"trade with Bo?", 64.0f, true}));
    EXPECT_EQ(p.small.back().second, 2);
}

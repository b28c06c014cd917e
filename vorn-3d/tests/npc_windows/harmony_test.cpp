// The harmony window: which house takes which item, the status line and its timing, the house
// button, the mix answers and what is drawn.

#include "../inventory/fixture.hpp"

#include "ui/interface/harmony.hpp"

using namespace inv_test;
namespace harmony = vorn_3d::ui::interface::harmony;
namespace carry = vorn_3d::ui::interface::carry;
namespace act = vorn_3d::ui::interface::action;

namespace {

// These tests follow a Harmony value through its life: accepts judges an item offered to the box,
// press_button starts a mix or says why not, mixed takes in the answer, and update ages the status
// line. They share the box's items, the state with the time it was set, and the busy mark. Time is
// passed in as milliseconds, so no test waits. The last tests turn cursor presses into packed
// actions and check what the window draws before and after a mix.
Item with_harmony(Item it, std::uint8_t harmony_byte, std::uint8_t set = 0) {
    it.wire[6] = harmony_byte;
    it.wire[4] = set;
    return it;
}

// A number not listed here comes out as "t" and the number. House names follow the house: 1 reads
// 2061, "Bright", and 2 reads 2062, which shows up as "t2062" in the render test.
const auto TEXTS = table({{2061, "Bright"},
                          {2075, "Welcome to %s"},
                          {2083, "weapons"},
                          {2091, "No %s with harmony"},
                          {2092, "Put an item in"},
                          {2094, "cost %d"},
                          {2106, "%s succeeded"},
                          {2107, "enjoy"},
                          {2105, "%s failed"},
                          {2218, "One item only"}},
                         2300);

}  // namespace

TEST(Harmony, SetItemsAndAFullBoxAreRefused) {
    for (std::uint8_t set : {1, 2, 5, 6}) {
        harmony::Harmony h;
        h.house = 1;
        // State and time get odd values beforehand, to prove that refusing a set item leaves the
        // status line as it was.
        h.state = 3;
        h.since = 10.0f;
        EXPECT_FALSE(h.accepts(with_harmony(item(0, 0), 0, set), 500.0f)) << int(set);
        EXPECT_EQ(h.state, 3);
        EXPECT_EQ(h.since, 10.0f);
    }
    // Of the values tried, those counted as sets have 1 or 2 in their low two bits: 5 is 4 + 1 and
    // 6 is 4 + 2, while 3 and 4 do not qualify.
    for (std::uint8_t set : {0, 3, 4})
        EXPECT_FALSE(harmony::set_item(with_harmony(item(0, 0), 0, set)));

    harmony::Harmony h;
    h.house = 1;
    h.items = {rec(0, item(0, 0))};
    EXPECT_FALSE(h.accepts(item(14, 41), 700.0f));
    EXPECT_EQ(h.state, harmony::State::FULL);
    // Unlike the refusal of a set item, a full box does replace the state and stamps it with the
    // time of the attempt.
    EXPECT_EQ(h.since, 700.0f);
    EXPECT_EQ(h.status_text(TEXTS), "One item only");
}

TEST(Harmony, HouseRules) {
    harmony::Harmony h;
    h.house = 1;
    EXPECT_FALSE(h.accepts(with_harmony(item(0, 3), 20), 100.0f));
    EXPECT_EQ(h.state, 2);
    EXPECT_EQ(h.status_text(TEXTS), "No weapons with harmony");
    // An accepted item also wipes the earlier refusal: the state returns to normal and its time to
    // 0.
    EXPECT_TRUE(h.accepts(with_harmony(item(14, 13), 20), 200.0f));
    EXPECT_EQ(h.state, harmony::State::NORMAL);
    EXPECT_EQ(h.since, 0.0f);

    EXPECT_TRUE(harmony::house_takes(0, item(14, 41)));
    EXPECT_FALSE(harmony::house_takes(0, item(14, 42)));
    // The harmony byte must reach its upper half: 16 is 0x10 and passes, 15 is 0x0F and fails.
    // Item (12, 2) is refused even with 16.
    EXPECT_TRUE(harmony::house_takes(2, with_harmony(item(11, 2), 16)));
    EXPECT_FALSE(harmony::house_takes(2, with_harmony(item(11, 2), 15)));
    EXPECT_FALSE(harmony::house_takes(2, with_harmony(item(12, 2), 16)));
}

TEST(Harmony, StatusLineTiming) {
    harmony::Harmony h;
    h.house = 1;
    // An empty box: the button says so, and that never times out.
    const auto b = h.press_button(TEXTS, 100.0f);
    EXPECT_EQ(b, (harmony::ButtonPress{harmony::ButtonPress::Kind::Text, 0, "Put an item in"}));
    h.update(100000.0f);
    EXPECT_EQ(h.state, harmony::State::EMPTY);

    // A refusal reverts once more than 3000 ms have passed.
    h.items = {rec(0, item(0, 0))};
    h.update(100001.0f);  // an item arrived: back to normal
    EXPECT_EQ(h.state, harmony::State::NORMAL);
    h.items.clear();
    // The refusal is stamped at 1000. At 4000 exactly 3000 ms have passed, which is not yet more
    // than 3000, so it stays. At 4000.5 it goes, and with nothing in the box the state falls back
    // to EMPTY.
    h.accepts(with_harmony(item(0, 3), 20), 1000.0f);
    EXPECT_EQ(h.state, 2);
    h.update(4000.0f);
    EXPECT_EQ(h.state, 2);
    h.update(4000.5f);
    EXPECT_EQ(h.state, harmony::State::EMPTY);
    EXPECT_EQ(h.since, 0.0f);
}

TEST(Harmony, ButtonMixesAndAnswers) {
    harmony::Harmony h;
    h.house = 1;
    h.items = {rec(3, with_harmony(item(0, 3), 20))};
    // The button applies the house rule again to what lies in the box, so an item that got there
    // some other way still cannot be mixed.
    EXPECT_EQ(h.press_button(TEXTS, 5.0f).text, "No weapons with harmony");
    h.items = {rec(3, item(0, 3))};
    EXPECT_EQ(h.press_button(TEXTS, 6.0f),
              (harmony::ButtonPress{harmony::ButtonPress::Kind::Mix, 34, ""}));
    // A started mix marks the window busy, and a second press does nothing, so one mix cannot be
    // sent twice.
    EXPECT_TRUE(h.busy);
    EXPECT_EQ(h.press_button(TEXTS, 7.0f).kind, harmony::ButtonPress::Kind::Nothing);

    // Answer 0 means failure, 1 success, and 2 yields no message. Only success adds the second
    // line.
    EXPECT_EQ(h.mixed(0, TEXTS), (std::vector<harmony::Message>{{"Bright failed", 2}}));
    EXPECT_TRUE(h.mixed(2, TEXTS).empty());
    EXPECT_EQ(h.mixed(1, TEXTS),
              (std::vector<harmony::Message>{{"Bright succeeded", 1}, {"enjoy", 1}}));
    EXPECT_TRUE(h.succeeded);
    EXPECT_EQ(h.status_text(TEXTS), "Bright succeeded");
}

TEST(Harmony, RatesShownByTheFirstItem) {
    harmony::Harmony h;
    h.house = 1;
    h.normal_rate = 40;
    h.excellent_rate = 20;
    auto exc = item(0, 3);
    exc.wire[3] = 1;
    // The excellent item comes second in the list but has the lower box position, 2 against 9, and
    // its rate of 20 is the one shown.
    h.items = {rec(9, item(0, 1)), rec(2, exc)};
    h.update(0.0f);
    EXPECT_EQ(h.shown_rate, 20);
    // Item (13, 37) carries the same mark in byte 3, yet it is given the normal rate.
    auto steed = item(13, 37);
    steed.wire[3] = 1;
    h.items = {rec(1, steed)};
    h.update(0.0f);
    EXPECT_EQ(h.shown_rate, 40);
}

TEST(Harmony, Presses) {
    const auto t = table_of({{{0, 3}, sized(1, 3)}});
    harmony::Harmony h;
    h.house = 1;
    carry::Carried c{0, 40, with_harmony(item(0, 3), 20)};
    EXPECT_EQ(harmony::press(h, c, t, 250.0f, 150.0f, 0.0f), act::pack(act::NOT_ON));
    // The press is on the box but the house refuses the item, so there is no action to send and
    // the item stays in hand. Outside the box the answer is NOT_ON instead.
    EXPECT_EQ(harmony::press(h, c, t, 285.0f, 140.0f, 0.0f), act::pack(act::NONE));
    EXPECT_TRUE(c.carrying());
    EXPECT_EQ(h.state, 2);
    c.item = item(0, 3);
    EXPECT_EQ(harmony::press(h, c, t, 285.0f, 140.0f, 0.0f), act::pack(act::KILN_PUT, 40, 0));
    h.items = {rec(0, item(0, 3))};
    // Picking up from the box is local, so the action is NONE and only the source changes to KILN.
    // That source makes the next press a shift within the box, from 0 to 1, where an item from
    // elsewhere gives KILN_PUT.
    EXPECT_EQ(harmony::press(h, c, t, 285.0f, 120.0f, 0.0f), act::pack(act::NONE));
    EXPECT_EQ(c.source, carry::Source::KILN);
    EXPECT_EQ(harmony::press(h, c, t, 305.0f, 140.0f, 0.0f), act::pack(act::KILN_SHIFT, 0, 1));
}

TEST(Harmony, RenderAfterTheMixAndRestoreCost) {
    harmony::HarmonyWindow w;
    w.button = pic(7);
    harmony::Harmony h;
    h.house = 2;
    h.items = {rec(0, item(0, 3))};
    testkit::FakeText text;
    auto f = frame_of(640, 480);
    w.render(f, text, TEXTS, {}, {pic(1), pic(2)}, h, false, 0, 0, table_of({}), std::nullopt);
    EXPECT_TRUE(text.find("cost 0"));
    EXPECT_TRUE(text.find("t2102"));
    const auto* status = text.find("Welcome to t2062");
    ASSERT_TRUE(status);
    EXPECT_EQ(status->colour, (glm::vec4{145.0f / 255.0f, 1.0f, 97.0f / 255.0f, 1.0f}));

    h.busy = true;
    testkit::FakeText after;
    auto g = frame_of(640, 480);
    w.render(g, after, TEXTS, {}, {pic(1), pic(2)}, h, false, 0, 0, table_of({}), std::nullopt);
    // While busy, the cost, the status line and the button are all left out, but the box cells are
    // still drawn.
    ASSERT_EQ(after.drawn.size(), 1u);  // the title alone
    EXPECT_EQ(after.drawn[0].text, "t2065");
    std::size_t buttons = 0;
    for (const auto& c : g.cmds)
        if (const auto* d = std::get_if<gfx::Draw>(&c); d && d->tex == 7)
            ++buttons;
    EXPECT_EQ(buttons, 0u);
    EXPECT_FALSE(draws(g, ui::state::PICTURE_ALPHA).empty());  // the box cells
}

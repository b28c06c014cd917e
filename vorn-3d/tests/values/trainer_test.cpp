// The pet trainer: restore prices, recipes, presses on its pages and what each page draws.

#include "fixture.hpp"

#include "ui/interface/trainer.hpp"

#include <testkit/fake_text.hpp>

#include <fmt/format.h>

using namespace values_test;
namespace tr = vorn_3d::ui::interface::trainer;
namespace carry = vorn_3d::ui::interface::carry;
namespace action = vorn_3d::ui::interface::action;
namespace inventory = vorn_3d::ui::interface::inventory;
using vorn_3d::ui::interface::grid::Record;

namespace {

// The steed (13, 4) and the raven (13, 5) with a base durability of 100.
ItemTable pets() {
    // Byte 45 is the base durability. Prices depend on what is left of it, so 50 means half worn.
    items_test::Table tb;
    tb.at(13, 4).u8(45, 100);
    tb.at(13, 5).u8(45, 100);
    return tb.build();
}

// Each record pairs a cell with an item. The low cells are worn slots: the steed is looked for in
// 8 and the raven in 1.
inventory::Belongings carrying(std::vector<Record> items, std::uint32_t gold = 0) {
    return inventory::Belongings{std::move(items), gold};
}

// Each kind is a group, an index and a count. The level goes to items of group 13 alone, because
// that is the ingredient whose level separates the two recipes.
std::vector<Record> box(std::initializer_list<std::tuple<std::uint8_t, std::uint8_t, int>> kinds,
                        std::uint8_t level = 0) {
    std::vector<Record> out;
    std::uint8_t cell = 0;
    // The cell number runs on across the kinds, so no two items share a cell. Every item takes
    // one, whatever its size.
    for (auto [g, i, n] : kinds)
        for (int k = 0; k < n; ++k)
            out.push_back({cell++, item(g, i, g == 13 ? level : 0, 5)});
    return out;
}

// Differs from the raven's box in the counts of (14, 13) and (14, 14), five each instead of two,
// and in the level of (13, 31), 0 instead of 1.
std::vector<Record> steed_box() {
    return box({{14, 22, 1}, {12, 15, 1}, {13, 31, 1}, {14, 13, 5}, {14, 14, 5}});
}

std::vector<Record> raven_box() {
    return box({{14, 22, 1}, {12, 15, 1}, {13, 31, 1}, {14, 13, 2}, {14, 14, 2}}, 1);
}

}  // namespace

TEST(TrainerRestorePrice, KnownAnswers) {
    const ItemTable t = pets();
    tr::Trainer w;
    // Level 0 (or no present byte) at half durability: truncate(1 + 1 × 0.5 × 0.05).
    EXPECT_EQ(w.restore_price(tr::STEED, carrying({{8, item(13, 4, 0, 50)}}), t),
              (tr::RestorePrice{true, 1}));
    // The level counts only once the matching present byte is set, so 90 leaves the price at 1.
    w.steed_level = 90;  // not present: level 0
    EXPECT_EQ(w.restore_price(tr::STEED, carrying({{8, item(13, 4, 0, 50)}}), t),
              (tr::RestorePrice{true, 1}));
    // A raven of level 100 at durability 0: 3,000,001 × 1.4 cut to 4,200,000, then doubled.
    w.raven_present = 1;
    // The level feeds the price together with raven_present; durability 0 brings in the factor 1.4
    // for a broken pet.
    w.raven_level = 100;
    EXPECT_EQ(w.restore_price(tr::RAVEN, carrying({{1, item(13, 5, 0, 0)}}), t),
              (tr::RestorePrice{true, 8'400'000}));
    // Whole: found and free.
    EXPECT_EQ(w.restore_price(tr::RAVEN, carrying({{1, item(13, 5, 0, 100)}}), t),
              (tr::RestorePrice{true, 0}));
    // Not in its slot, or the other pet in the slot: not found.
    EXPECT_EQ(w.restore_price(tr::STEED, carrying({{9, item(13, 4, 0, 50)}}), t),
              (tr::RestorePrice{}));
    // The slot alone is not enough, the item in it must be the right pet. "Not found" also differs
    // from a free restore, which is found with a price of 0.
    EXPECT_EQ(w.restore_price(tr::STEED, carrying({{8, item(13, 5, 0, 50)}}), t),
              (tr::RestorePrice{}));
    EXPECT_EQ(w.restore_price(tr::STEED, carrying({}), t), (tr::RestorePrice{}));
}

TEST(TrainerRecipe, CountsTheIngredients) {
    EXPECT_EQ(tr::recipe(steed_box()), tr::Recipe::Steed);
    EXPECT_EQ(tr::recipe(raven_box()), tr::Recipe::Raven);
    EXPECT_EQ(tr::recipe({}), tr::Recipe::None);
    auto two_feathers = steed_box();
    // Ingredients are counted exactly, so one too many spoils the recipe just as one too few does.
    two_feathers.push_back({40, item(12, 15, 0, 1)});
    EXPECT_EQ(tr::recipe(two_feathers), tr::Recipe::None);
    auto extra = raven_box();
    extra.push_back({40, item(0, 3, 0, 1)});  // other items do not matter
    EXPECT_EQ(tr::recipe(extra), tr::Recipe::Raven);
    EXPECT_EQ(tr::recipe(box({{14, 22, 1}, {12, 15, 1}, {13, 31, 1}, {14, 13, 4}, {14, 14, 5}})),
              tr::Recipe::None);
    // The rate: 60 plus the durability of each (14, 53), only with a recipe.
    extra.push_back({41, item(14, 53, 0, 7)});
    extra.push_back({42, item(14, 53, 0, 3)});
    // 60 + 7 + 3 = 70.
    EXPECT_EQ(tr::rate(extra), 70u);
    // These two have durability 5 each, yet without a recipe the rate is 0 rather than 10.
    EXPECT_EQ(tr::rate(box({{14, 53, 2}})), 0u);
}

TEST(TrainerPress, ChoiceAndRestorePages) {
    const ItemTable t = pets();
    carry::Carried hand;
    // Both pets are in their slots and the gold of 5 covers either price, so the refusals further
    // down come from the changed bags.
    const auto bag = carrying({{8, item(13, 4, 0, 50)}, {1, item(13, 5, 0, 0)}}, 5);
    tr::Trainer w;
    // Inside the window but on no button: the press is used up and nothing is sent.
    EXPECT_EQ(w.press(hand, bag, t, 300, 250), tr::TAKEN);
    EXPECT_EQ(w.press(hand, bag, t, 400, 270), tr::CLOSE_ASK);
    EXPECT_EQ(w.press(hand, bag, t, 220, 100), tr::TAKEN);
    // Just outside the left edge the press is left for others.
    EXPECT_EQ(w.press(hand, bag, t, 213, 290), action::NONE);
    EXPECT_EQ(w.press(hand, bag, t, 300, 190), action::pack(tr::PAGE, 1));
    // The page changes within the press itself, together with the value that reports it.
    EXPECT_EQ(w.page, 1);
    // The steed costs 1 and the money covers it; the raven (level 0, broken) costs 2 × 1.
    EXPECT_EQ(w.press(hand, bag, t, 300, 160), action::pack(tr::RESTORE, tr::STEED));
    EXPECT_EQ(w.press(hand, bag, t, 300, 220), action::pack(tr::RESTORE, tr::RAVEN));
    // Gold of 1 does not cover the raven's 2, so the press is used up without a request.
    EXPECT_EQ(w.press(hand, carrying(bag.items, 1), t, 300, 220), tr::TAKEN);
    // With the steed in cell 9 there is nothing to restore, however much gold there is.
    EXPECT_EQ(w.press(hand, carrying({{9, item(13, 4, 0, 50)}}, 99), t, 300, 160), tr::TAKEN);
    EXPECT_EQ(w.press(hand, bag, t, 300, 190), tr::TAKEN);  // between the bands, inside the box
    EXPECT_EQ(w.page, 1);
    // A fresh trainer, because w has left the choice page and the second option exists only there.
    tr::Trainer combine;
    EXPECT_EQ(combine.press(hand, bag, t, 378.9f, 231.9f), action::pack(tr::PAGE, 2));
    EXPECT_EQ(combine.page, 2);
}

TEST(TrainerPress, CombinePage) {
    // An empty table is enough here: recipes are told by group, index, level and count, not by
    // table values.
    const ItemTable t = items_test::Table{}.build();
    const auto bag = carrying({});
    tr::Trainer w;
    w.page = 2;
    carry::Carried hand;
    EXPECT_EQ(w.press(hand, bag, t, 340, 310), tr::TAKEN);  // an empty box is no recipe
    w.items = steed_box();
    // The same button sends 13 for the steed and 14 for the raven, depending on the box. The bag
    // has no gold, so the press itself does not check the cost.
    EXPECT_EQ(w.press(hand, bag, t, 340, 310), action::pack(tr::COMBINE, 13));
    w.items = raven_box();
    EXPECT_EQ(w.press(hand, bag, t, 378, 331), action::pack(tr::COMBINE, 14));
    EXPECT_EQ(w.press(hand, bag, t, 290, 400), tr::CLOSE_ASK);
    EXPECT_EQ(w.press(hand, bag, t, 100, 100), action::NONE);

    // Drops into the box: a refused item, an accepted one, a move inside the box.
    w.items = {{0, item(14, 13, 0, 1)}};
    hand = carry::Carried{carry::Source::INVENTORY, 20, item(0, 3, 0, 10)};
    // A refused item stays in the hand, so the press is used up without losing it.
    EXPECT_EQ(w.press(hand, bag, t, 300, 115), tr::TAKEN);
    EXPECT_TRUE(hand.carrying());
    hand = carry::Carried{carry::Source::INVENTORY, 20, item(14, 14, 0, 1)};
    // Sends the cell the item came from, 20, and the box cell under the mouse, 1.
    EXPECT_EQ(w.press(hand, bag, t, 300, 115), action::pack(tr::PET_PUT, 20, 1));
    hand = carry::Carried{carry::Source::TRAINER, 0, item(14, 13, 0, 1)};
    // Cells are 20 units wide, eight to a row: column 3 of row 1 is 8 + 3 = 11. The source tells a
    // move within the box from a drop out of the inventory.
    EXPECT_EQ(w.press(hand, bag, t, 345, 135), action::pack(tr::PET_SHIFT, 0, 11));
    // Picking a box item up sends nothing.
    hand = carry::Carried{};
    // The item is still in cell 0 after the move above, as a press sends the request without
    // changing the box.
    EXPECT_EQ(w.press(hand, bag, t, 280, 115), tr::TAKEN);
    EXPECT_EQ(hand.source, carry::Source::TRAINER);
}

TEST(TrainerRender, PageTexts) {
    const ItemTable t = pets();
    // Labels missing from this table are found by their id, such as "t1227".
    const texts::Texts texts = table({{1203, "Hello %s"},
                                      {1212, "pet"},
                                      {1213, "No %s"},
                                      {1231, "Need %s"},
                                      {1232, "Pay %s"},
                                      {584, "%s rate %d%%"},
                                      {1622, "%s or %s"}});
    const inventory::FramePics back;
    const inventory::InventoryWindow inv;
    const tr::TrainerWindow win;
    // Each call draws into a new frame and text, so counts from one page do not mix with
    // another's. The text is returned by value; results of find that are used later need a named
    // copy.
    const auto render = [&](const tr::Trainer& w, const inventory::Belongings& bag, float mx,
                            float my) {
        auto f = frame_of(640, 480);
        testkit::FakeText text;
        win.render(f, text, texts, {}, back, inv, t, w, mx, my, false, bag, carry::Carried{},
                   "Hero");
        return text;
    };
    tr::Trainer w;
    // The mouse is where the press test picks the first option, so that option is the hovered one.
    const auto choice = render(w, carrying({}), 300, 190);
    ASSERT_NE(choice.find("Hello Hero"), nullptr);
    EXPECT_EQ(choice.find("t1227")->colour, glm::vec4(0, 0, 0, 1));
    // The hovered option is bold (drawn twice without a bold face), the other once.
    const auto copies = [](const testkit::FakeText& text, std::string_view s) {
        return std::count_if(text.drawn.begin(), text.drawn.end(),
                             [&](const auto& d) { return d.text == s; });
    };
    EXPECT_EQ(copies(choice, "t1204"), 2);
    EXPECT_EQ(copies(choice, "t1205"), 1);

    w.page = 1;
    // The mouse at 0, 0 is over nothing, so no label is doubled. With no gold the whole price of 1
    // is missing.
    const auto restore = render(w, carrying({{8, item(13, 4, 0, 50)}}, 0), 0, 0);
    EXPECT_NE(restore.find("Need 1"), nullptr);
    EXPECT_EQ(restore.find("Need 1")->colour, glm::vec4(1, 1, 1, 1));
    ASSERT_NE(restore.find("t1229"), nullptr);  // no raven
    EXPECT_TRUE(same_colour(restore.find("t1214")->colour, bytes(255, 51, 25)));
    // Gold equal to the price is enough.
    EXPECT_NE(render(w, carrying({{8, item(13, 4, 0, 50)}}, 1), 0, 0).find("Pay 1"), nullptr);
    // A whole steed is found but has nothing to pay for, so a text of its own replaces the price.
    EXPECT_NE(render(w, carrying({{8, item(13, 4, 0, 100)}}, 1), 0, 0).find("t1230"), nullptr);
    // A grown steed's price: what is missing is a plain number, the price itself is grouped.
    w.steed_present = 1;
    w.steed_level = 5;
    const tr::RestorePrice price =
        w.restore_price(tr::STEED, carrying({{8, item(13, 4, 0, 50)}}), t);
    ASSERT_TRUE(price.found);
    // Above 1001 the missing amount still has four digits, so a grouped number would show a comma
    // and fail the plain check.
    ASSERT_GT(price.price, 1001u);
    const auto need = render(w, carrying({{8, item(13, 4, 0, 50)}}, 1), 0, 0);
    EXPECT_NE(need.find(fmt::format("Need {}", price.price - 1)), nullptr);
    const auto pay = render(w, carrying({{8, item(13, 4, 0, 50)}}, price.price), 0, 0);
    EXPECT_NE(pay.find("Pay " + inventory::gold_text(price.price)), nullptr);
    // Without a comma in the price the check before this could not tell grouped from plain.
    EXPECT_NE(inventory::gold_text(price.price).find(','), std::string::npos);

    w.page = 2;
    // A doubled ingredient and several absent ones: the box is not empty, yet it is no recipe.
    w.items = box({{14, 22, 1}, {12, 15, 2}});
    const auto none = render(w, carrying({}), 0, 0);
    ASSERT_NE(none.find("No pet"), nullptr);
    EXPECT_TRUE(same_colour(none.find("No pet")->colour, bytes(255, 48, 48)));
    EXPECT_NE(none.find("pet rate 0%"), nullptr);
    // The cost line depends on the recipe, so it must be missing here.
    EXPECT_EQ(none.find("5,000,000 or 5,000,000"), nullptr);
    w.items = steed_box();
    const auto steed = render(w, carrying({}), 0, 0);
    ASSERT_NE(steed.find("t1187 pet"), nullptr);
    EXPECT_TRUE(same_colour(steed.find("t1187 pet")->colour, bytes(255, 204, 25)));
    // The base rate alone, since the box holds no (14, 53).
    EXPECT_NE(steed.find("pet rate 60%"), nullptr);
    // The same amount fills both places of the text.
    EXPECT_NE(steed.find("5,000,000 or 5,000,000"), nullptr);
}

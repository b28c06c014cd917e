// The kiln's recipe panel and the fusion-kiln window: its mix button, confirmation, box presses
// and drawing, over a recipe table read from a written Mix.bmd.

#include "../inventory/fixture.hpp"

#include "character/player_models.hpp"
#include "data/data.hpp"
#include "ui/interface/chaos.hpp"
#include "ui/interface/recipe.hpp"
#include "ui/interface/render_item.hpp"

#include <testkit/log_capture.hpp>
#include <testkit/mix_writer.hpp>
#include <testkit/temp_dir.hpp>
#include <testkit/texture_writer.hpp>

using namespace inv_test;
namespace recipe = vorn_3d::ui::interface::recipe;
namespace chaos = vorn_3d::ui::interface::chaos;
namespace carry = vorn_3d::ui::interface::carry;
namespace act = vorn_3d::ui::interface::action;
namespace inventory = vorn_3d::ui::interface::inventory;
using vorn_3d::mix::Recipe;
using vorn_3d::mix::Slot;

namespace {

// The first tests check the recipe panel's text, colours and positions from hand-built recipes.
// The Kiln tests then load three recipes from a written file and walk the window through a mix:
// fill sets the box and rechecks it, the mix button tests the result and opens a confirmation, and
// the answer to that yields the code to send and marks the mix as running. Box presses and drawing
// depend on the same mixing state. The last two tests cover the choice of family that comes before
// all this.
Slot slot(std::int32_t code_low, std::int32_t code_high, std::int32_t fewest = 1,
          std::int32_t most = 1) {
    Slot s;
    s.code_low = code_low;
    s.code_high = code_high;
    s.level_high = 255;
    s.option_high = 255;
    s.durability_high = 255;
    s.fewest = fewest;
    s.most = most;
    return s;
}

const auto PANEL_TEXTS = table({{2334, "Near %s"},
                                {2336, "Weapons"},
                                {2341, "+up"},
                                {2342, "-down"},
                                {2343, "opt"},
                                {2344, "any"},
                                {2345, "pcs"},
                                {2346, "Put items"},
                                {601, "no recipe"}},
                               2400);

}  // namespace

TEST(RecipePanel, RangesAndNames) {
    const auto& t = PANEL_TEXTS;
    // A range from 0 to 255 has no limit on either side and gives no text. With one open side the
    // given limit is followed by the up or down text, and with equal limits the number stands
    // alone.
    EXPECT_FALSE(recipe::range_text(0, 255, "+", "", "", t));
    EXPECT_EQ(recipe::range_text(7, 9, "+", "", "", t), "+7~9");
    EXPECT_EQ(recipe::range_text(4, 255, "+", "opt", "", t), "+4opt+up");
    EXPECT_EQ(recipe::range_text(0, 3, "", "pcs", " ", t), "3pcs -down");
    EXPECT_EQ(recipe::range_text(1, 1, "", "pcs", " ", t), "1pcs");

    auto table_ = table_of({{{0, 1}, ItemKind{}}});
    auto s = slot(0, 6143);
    // Each part of the entry comes from one range: level 7 to 9 gives "+7~9", option 4 to 255
    // gives "+4opt+up", and a count of 1 to 1 gives "1pcs". The untouched durability range adds
    // nothing.
    s.level_low = 7;
    s.level_high = 9;
    s.option_low = 4;
    EXPECT_EQ(recipe::slot_entry(s, table_, t), "Weapons +7~9 +4opt+up 1pcs");

    const auto names = [] {
        auto k = [](std::string n) {
            ItemKind kind;
            kind.name = std::move(n);
            return kind;
        };
        return table_of({{{0, 1}, k("Sword")}, {{0, 2}, k("Axe +12")}, {{0, 3}, k("Mace +7")}});
    }();
    // A count from 0 to 255 is written as "(any)" instead of a number of pieces.
    EXPECT_EQ(recipe::slot_entry(slot(1, 1, 0, 255), names, t), "Sword (any)");
    // The name is taken from the lower code of the range, and its level suffix is cut off. Both
    // lengths are tried, the four characters of " +12" here and the three of " +7" below.
    auto trim4 = slot(2, 3);
    EXPECT_EQ(recipe::slot_entry(trim4, names, t), "Axe 1pcs");
    auto trim3 = slot(3, 4);
    EXPECT_EQ(recipe::slot_entry(trim3, names, t), "Mace 1pcs");
    auto fixed = slot(1, 1);
    // When both durability limits are equal, the value is put in brackets right after the name.
    fixed.durability_low = fixed.durability_high = 20;
    EXPECT_EQ(recipe::slot_entry(fixed, names, t), "Sword(20) 1pcs");

    Recipe r;
    // A zero ends the name, so the 9 behind it is never looked up. A negative number in third
    // place is dropped in the same way.
    r.name_texts = {2336, 0, 9};
    EXPECT_EQ(recipe::recipe_name(r, t), "Weapons");
    r.name_texts = {2336, 2344, 0};
    EXPECT_EQ(recipe::recipe_name(r, t), "Weapons any");
    r.name_texts = {2336, 2344, -3};
    EXPECT_EQ(recipe::recipe_name(r, t), "Weapons any");
    r.name_texts = {2336, 2344, 2345};
    EXPECT_EQ(recipe::recipe_name(r, t), "Weapons any pcs");
}

// The arguments are the slot with its fewest and most, the count still remaining, and a flag. With
// 3 of 3 remaining, a needed ingredient gives 1 and an optional one, whose fewest is 0, gives 2.
// With 1 remaining, a fewest of 1 already gives 3 but a fewest of 2 still gives 2. With the flag
// set, the remaining count is 0 and yet the class is 1 or 2, again by whether the ingredient is
// needed.
TEST(RecipePanel, ColourClasses) {
    EXPECT_EQ(recipe::colour_class(slot(0, 0, 1, 3), 1, false), 3);
    EXPECT_EQ(recipe::colour_class(slot(0, 0, 2, 3), 1, false), 2);
    EXPECT_EQ(recipe::colour_class(slot(0, 0, 2, 3), 0, false), 3);
    EXPECT_EQ(recipe::colour_class(slot(0, 0, 1, 3), 3, false), 1);
    EXPECT_EQ(recipe::colour_class(slot(0, 0, 0, 3), 3, false), 2);
    EXPECT_EQ(recipe::colour_class(slot(0, 0, 0, 3), 0, true), 2);
    EXPECT_EQ(recipe::colour_class(slot(0, 0, 1, 3), 0, true), 1);
}

TEST(RecipePanel, Lines) {
    testkit::FakeText text;
    const auto table_ = table_of({});
    recipe::Checked empty;
    auto lines = recipe::panel_lines(text, PANEL_TEXTS, table_, empty, {}, 640.0f);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0], (recipe::PanelLine{"Put items", 280.0f, 200.0f, recipe::RED}));
    // With items in the box but no nearest recipe, the header falls back to the "no recipe" text.
    empty.empty = false;
    EXPECT_EQ(recipe::panel_lines(text, PANEL_TEXTS, table_, empty, {}, 640.0f)[0].text,
              "Near no recipe");

    // A header wider than 150 units (25 characters of 6) goes on at (285, 215).
    Recipe r;
    // The header has 28 characters, or 168 units, so 25 stay on the first line and 3 move to the
    // second. That pushes the first ingredient down from 215 to 230.
    r.name_texts = {2336, 2336, 2336};
    r.slots = {slot(0, 6143)};
    // The hint is stored as a text number, here 2344 for "any".
    r.kept_values = {0, 0, 0, 2344, 0, 0};  // one hint
    const std::vector<Recipe> recipes{r};
    recipe::Checked near;
    near.nearest = 0;
    near.empty = false;
    near.remaining[0] = 1;
    lines = recipe::panel_lines(text, PANEL_TEXTS, table_, near, recipes, 640.0f);
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0].text + lines[1].text, "Near Weapons Weapons Weapons");
    EXPECT_EQ(lines[0].text.size(), 25u);
    EXPECT_EQ(lines[1].x, 285.0f);
    EXPECT_EQ(lines[1].y, 215.0f);
    EXPECT_EQ(lines[2], (recipe::PanelLine{"Weapons 1pcs", 275.0f, 230.0f, recipe::RED}));
    EXPECT_EQ(lines[3], (recipe::PanelLine{"any", 280.0f, 260.0f, recipe::RED}));

    // Matched: no header, the first ingredient at 215, in yellow when its count is met.
    recipe::Checked hit = near;
    hit.matched = 0;
    hit.remaining[0] = 0;
    lines = recipe::panel_lines(text, PANEL_TEXTS, table_, hit, recipes, 640.0f);
    // A single line also proves that the hint is gone once a recipe matches.
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0], (recipe::PanelLine{"Weapons 1pcs", 275.0f, 215.0f, recipe::YELLOW}));
}

namespace {

// Every test starts from the same three recipes, which differ in the item they take: code 0 is an
// ordinary mix, code 1 has a negative price, and code 2 has a mix code too large to send. The
// window reads them through a real file, so loading is covered as well.
struct Kiln : ::testing::Test {
    void SetUp() override {
        Recipe r;
        r.name_texts = {2336, 0, 0};
        r.slots = {slot(0, 0)};
        r.level = 50;
        // The first value is the mix code that ends up in the word sent, and 300 in the third
        // recipe is more than one byte can hold.
        r.kept_head = {33, 0};
        r.price_mode = 'A';
        r.price = 0;
        r.rate_cap = 100;
        Recipe dear = r;
        dear.slots = {slot(1, 1)};
        dear.price = -5;
        Recipe odd = r;
        odd.slots = {slot(2, 2)};
        odd.kept_head = {300, 0};
        std::array<std::vector<Recipe>, 8> lists;
        lists[0] = {r, dear, odd};
        // The file has to exist before the data directory is opened and the table loaded. It is
        // written with the default key because the loader is given no other.
        testkit::write_file(dir / "Local/Mix.bmd",
                            testkit::mix_file(lists, vorn_3d::data::default_table_key()));
        auto data = data::DataDir::open(dir.path());
        ASSERT_TRUE(data) << data.error();
        w.mix = mix::MixTable::load(*data);
        ASSERT_EQ(w.mix.recipes(0).size(), 3u);
        // A new Chaos starts with the family choice open. These tests begin after that choice.
        state.choosing = false;
    }

    void fill(std::vector<grid::Record> items) {
        state.items = std::move(items);
        // The match, the price and the rest of the result come from this check, so changing the
        // items without it would leave the old result in force.
        state.recheck(w, {table, rules});
    }
    chaos::MixPress mix(std::uint16_t level, std::uint32_t gold = 0, bool carrying = false) {
        inventory::Belongings b;
        b.gold = gold;
        // The cursor is fixed on the mix button, so the outcome depends on the level, the gold,
        // the carried item and the state.
        return state.mix_press(w, texts, table, b, level, carrying, 340.0f, 390.0f);
    }

    testkit::TempDir dir;
    chaos::ChaosWindow w;
    chaos::Chaos state;
    items::ItemTable table = table_of({{{0, 3}, ItemKind{}}});
    mix::check::ItemRules rules{[](const items::ItemTable&, std::uint8_t, std::uint8_t,
                                   std::uint32_t) { return mix::check::ItemFacts{}; },
                                [](const items::ItemTable&, const Item&) { return 100; }};
    texts::Texts texts = ui_test::table({{2336, "Blend"},
                                         {2347, "%s needs level %d"},
                                         {580, "no %s"},
                                         {591, "Mix"},
                                         {596, "no gold"}},
                                        2400);
};

}  // namespace

TEST_F(Kiln, MixButtonChecks) {
    fill({rec(0, item(0, 0))});
    // The first recipe takes code 0 only, so this one item is an exact match. The checks below
    // rely on it.
    ASSERT_EQ(state.result.matched, std::optional<std::size_t>{0});
    // The recipe asks for level 50, so 49 is one short and 50 is enough.
    EXPECT_EQ(mix(49),
              (chaos::MixPress{chaos::MixPress::Kind::Message, "Blend needs level 50", true}));
    EXPECT_FALSE(state.confirming);
    // Carrying: every test passes, but no confirmation opens.
    EXPECT_EQ(mix(50, 0, true), (chaos::MixPress{chaos::MixPress::Kind::Handled, "", true}));
    EXPECT_FALSE(state.confirming);
    // Price 0 with gold 0 passes.
    EXPECT_EQ(mix(50), (chaos::MixPress{chaos::MixPress::Kind::Handled, "", true}));
    EXPECT_TRUE(state.confirming);
    // Off the button.
    inventory::Belongings b;
    // Only x differs from the presses above, 379 against 340, so this point lies past the button's
    // right side.
    EXPECT_EQ(state.mix_press(w, texts, table, b, 50, false, 379.0f, 390.0f).kind,
              chaos::MixPress::Kind::NotOn);

    fill({rec(0, item(0, 1))});
    EXPECT_EQ(state.result.price, -5);
    // A negative price is refused however much gold there is. Read as an unsigned 32-bit number,
    // -5 is 4294967291, which is still above these 4000000000.
    EXPECT_EQ(mix(50, 4'000'000'000u),
              (chaos::MixPress{chaos::MixPress::Kind::Message, "no gold", false}));

    fill({});
    // With no recipe matched there is no name to show, so the message uses the general text 591.
    EXPECT_EQ(mix(50), (chaos::MixPress{chaos::MixPress::Kind::Message, "no Mix", true}));
}

TEST_F(Kiln, ConfirmationSendsTheMixCode) {
    fill({rec(0, item(0, 0))});
    state.confirming = true;
    // A press that hits neither button returns 0 and leaves the question open.
    EXPECT_EQ(state.answer(w, 300.0f, 150.0f), 0u);
    EXPECT_TRUE(state.confirming);
    const auto word = state.answer(w, 234.0f, 190.0f);
    // The low half of the word, 0x101, marks an answer with something to send, and the mix code
    // sits above it: 33 << 16 gives 0x210101 in all. A plain 1 means the press was used up with
    // nothing to send, and answer_action turns that into NONE.
    EXPECT_EQ(word, 0x101u | 33u << 16);
    EXPECT_EQ(chaos::answer_action(word), act::pack(act::MIX, 0, 33));
    EXPECT_EQ(chaos::answer_action(1), act::pack(act::NONE));
    EXPECT_EQ(state.mixing, 1);
    EXPECT_FALSE(state.confirming);
    // Once mixing, the button does not react.
    EXPECT_EQ(mix(50).kind, chaos::MixPress::Kind::NotOn);

    state.mixing = 0;
    fill({rec(0, item(0, 2))});
    state.confirming = true;
    // The capture has to exist before the answer is given, or the log line would not be caught.
    testkit::LogCapture log;
    EXPECT_EQ(state.answer(w, 250.0f, 200.0f), 1u);
    // Agreeing to a code that cannot be sent must not mark a mix as running, since the button
    // stops reacting while one is.
    EXPECT_EQ(state.mixing, 0);
    EXPECT_TRUE(log.contains("mix code 300"));
    state.confirming = true;
    // The second button only closes the question. It returns the same 1 as the refused code,
    // because nothing is sent either way.
    EXPECT_EQ(state.answer(w, 403.0f, 211.0f), 1u);
    EXPECT_FALSE(state.confirming);

    const auto lines = chaos::question_lines(w, texts, state);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].text, "Blend");
    EXPECT_EQ(lines[0].y, 125.0f);
    EXPECT_EQ(lines[1].y, 159.0f);
}

TEST_F(Kiln, BoxPresses) {
    carry::Carried c{0, 30, item(0, 0)};
    EXPECT_EQ(chaos::press(state, c, table, 200.0f, 100.0f), act::pack(act::NOT_ON));
    EXPECT_EQ(chaos::press(state, c, table, 285.0f, 120.0f), act::pack(act::KILN_PUT, 30, 0));
    state.items = {rec(0, item(0, 0))};
    EXPECT_EQ(chaos::press(state, c, table, 285.0f, 120.0f), act::pack(act::NONE));  // not carried
    EXPECT_EQ(c.source, carry::Source::KILN);
    // The press is 40 units right of and 20 below the one that hit cell 0. With cells of 20 units
    // in rows of 8 that is one row and two columns, 8 + 2 = 10.
    EXPECT_EQ(chaos::press(state, c, table, 325.0f, 140.0f), act::pack(act::KILN_SHIFT, 0, 10));
    // While a mix runs the box takes nothing, so the item must still be in hand after the press.
    state.mixing = 1;
    c = {0, 30, item(0, 0)};
    EXPECT_EQ(chaos::press(state, c, table, 345.0f, 120.0f), act::pack(act::NONE));
    EXPECT_TRUE(c.carrying());
}

TEST_F(Kiln, AfterTheAnswerOnlyBackGridTitlesAndSparkles) {
    fill({rec(0, item(0, 0)), rec(9, item(0, 0))});
    state.mixing = 2;
    w.shiny1 = pic(50);
    w.shiny2 = pic(51);
    w.flare = pic(52);
    w.button = pic(53);
    testkit::FakeText text;
    text.bold_face = true;
    auto f = frame_of(640, 480);
    chaos::render(w, f, text, texts, {pic(40), pic(41), pic(42)}, {pic(30), pic(31)}, state, false,
                  0, 0, table, std::nullopt);
    EXPECT_EQ(text.drawn.size(), 2u);  // the two title lines
    std::size_t button = 0;
    for (const auto& cmd : f.cmds)
        if (const auto* d = std::get_if<gfx::Draw>(&cmd); d && d->tex == 53)
            ++button;
    EXPECT_EQ(button, 0u);

    character::PlayerModels models;
    vorn_3d::ui::interface::item3d::SlotRenderer slots(models);
    std::uint32_t rng = 1;
    auto g = frame_of(640, 480);
    chaos::render_items(w, slots, g, state, table, rng, 1234.0f);
    // Sparkles are found by their blend state, and quads are counted because one draw may cover
    // several of them.
    const auto glow = draws(g, ui::state::GLOW);
    std::size_t quads = 0;
    for (const auto& d : glow)
        quads += (d.end - d.first) / 6;
    EXPECT_EQ(quads, 8u);  // four per box item
    // The generator is replayed from the same seed to learn how many numbers were used. Two items
    // at five steps each make ten, and any extra or skipped step would end on a different value.
    std::uint32_t expect = 1;
    for (int i = 0; i < 10; ++i)
        expect = expect * 214013u + 2531011u;
    EXPECT_EQ(rng, expect);  // five steps per item

    // Mixing 0: no sparkles.
    state.mixing = 0;
    auto h = frame_of(640, 480);
    chaos::render_items(w, slots, h, state, table, rng, 0.0f);
    EXPECT_TRUE(draws(h, ui::state::GLOW).empty());
}

TEST(KilnChoice, RowsAndHighlight) {
    testkit::FakeText text;
    auto f = frame_of(640, 480);
    chaos::render_choice(f, text, table({}, 2400), {pic(1), pic(2), pic(3), pic(4)}, 300.0f,
                         220.0f);
    // Three quads use the row picture, and the first vertex of each is enough to read its
    // brightness. The cursor at y 220 falls in the middle row.
    std::vector<float> brightness;
    for (const auto& c : f.cmds)
        if (const auto* d = std::get_if<gfx::Draw>(&c); d && d->tex == 4)
            for (std::uint32_t q = d->first; q < d->end; q += 6)
                brightness.push_back(f.vertices[q].color.r);
    EXPECT_EQ(brightness, (std::vector<float>{0.7f, 1.0f, 0.7f}));  // the row at 215 is lit
    EXPECT_TRUE(text.find("t735"));
    EXPECT_EQ(text.find("t2194")->y, 270.0f);
}

TEST(KilnChoice, PressBands) {
    struct Case {
        float x, y;
        bool chosen;
        std::uint64_t kind;
    };
    // Neighbouring points pin down the edges: x 245 is inside and 244 is not, y 325 still belongs
    // to the last row and 326 does not, and y 160 falls in the gap between the first two rows.
    const Case cases[] = {{245.0f, 120.0f, true, 0},  {395.0f, 155.0f, true, 0},
                          {300.0f, 160.0f, false, 0}, {300.0f, 205.0f, true, 1},
                          {300.0f, 325.0f, true, 2},  {244.0f, 300.0f, false, 0},
                          {300.0f, 326.0f, false, 0}};
    for (const Case& c : cases) {
        chaos::Chaos s;
        EXPECT_EQ(chaos::choose_family(s, c.x, c.y), c.chosen) << c.x << "," << c.y;
        EXPECT_EQ(s.kind, c.kind);
        // A hit closes the choice. A miss leaves it open and the kind at 0, which is also the
        // first family's number, so the returned value is what tells the two apart.
        EXPECT_EQ(s.choosing, !c.chosen);
    }
}

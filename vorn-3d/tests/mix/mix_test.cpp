// The mix recipe file and the mix check: parsing with its clamps, the formula, the matching of
// box contents to recipes, rate and price, and the hint.
#include "mix/check.hpp"
#include "mix/table.hpp"

#include <testkit/log_capture.hpp>
#include <testkit/mix_writer.hpp>
#include <testkit/table_writer.hpp>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <map>

using namespace vorn_3d::mix;
using vorn_3d::mix::check::BoxItem;
using vorn_3d::mix::check::evaluate;
using vorn_3d::mix::check::flag_excellent;
using vorn_3d::mix::check::flag_high_level;
using vorn_3d::mix::check::flag_set;
using vorn_3d::mix::check::Info;
using vorn_3d::mix::check::infos;
using vorn_3d::mix::check::ItemFacts;
using vorn_3d::mix::check::ItemRules;
using vorn_3d::mix::check::Outcome;
using vorn_3d::mix::check::Tables;
using vorn_3d::mix::check::Variables;
using vorn_client::items::Item;

namespace {

// Exercises two stages: reading recipe lists from a file into a MixTable, and checking a box of
// items against a list of recipes to get a match, a rate, a price and a hint. The parsing tests
// write records with a key and read them back with the same key. The check tests skip the file:
// they build recipes and boxes with the helpers below and hand them to run, with Fakes in place of
// the item rules. A test fills the maps of its Fakes before it runs the check, because the rules
// look a code up at the moment they are called.
const vorn_3d::data::TableKey key = testkit::test_table_key();

// Ranges that a test does not name are left wide: level up to 15, option and durability 0 to 255.
// The initializer has to follow the member order of Slot, so a new member goes in at its declared
// place.
Slot slot(std::int32_t code_low, std::int32_t code_high, std::int32_t fewest, std::int32_t most,
          std::int32_t level_low = 0, std::int32_t flags = 0) {
    return Slot{.code_low = code_low,
                .code_high = code_high,
                .level_low = level_low,
                .level_high = 15,
                .option_low = 0,
                .option_high = 255,
                .durability_low = 0,
                .durability_high = 255,
                .fewest = fewest,
                .most = most,
                .flags = flags};
}

Recipe recipe(std::vector<Slot> slots, std::vector<Token> tokens, std::int32_t cap = 100,
              std::uint8_t price_mode = 'A', std::int32_t price = 0, std::uint8_t bonus = 0) {
    Recipe r;
    r.slots = std::move(slots);
    r.tokens = std::move(tokens);
    r.rate_cap = cap;
    r.price_mode = price_mode;
    r.price = price;
    r.bonus_mode = bonus;
    return r;
}

// The spans borrow their elements, and many callers pass a temporary vector that is gone after the
// statement. What the tests read from the Outcome later are flags, indexes and numbers.
Outcome run(std::span<const Recipe> recipes, const Tables& tables, std::span<const BoxItem> box) {
    return vorn_3d::mix::check::check(recipes, tables, box);
}

Token num(float v) {
    return {0, v};
}
constexpr Token plus{1, 0}, minus{2, 0}, times{3, 0}, divide{4, 0}, open{5, 0}, close{6, 0},
    trunc_{7, 0};

// ---------------------------------------------------------------- parsing

TEST(MixTableParse, ShortFileGivesEmptyLists) {
    testkit::LogCapture log;
    // 31 bytes are one fewer than eight 32-bit counts take. Parsing has to give up quietly,
    // without a log line.
    const std::vector<std::uint8_t> bytes(31, 0xAB);
    const auto t = MixTable::parse(bytes, key);
    for (std::size_t k = 0; k < 8; ++k)
        EXPECT_TRUE(t.recipes(k).empty());
    // The lists run from 0 to 7; index 8 gives an empty list instead of reading past them.
    EXPECT_TRUE(t.recipes(8).empty());
    EXPECT_TRUE(log.lines().empty());
}

TEST(MixTableParse, RoundTripOfEveryField) {
    // Negative codes and values would show a lost sign. Token kind 99 has to come back with its
    // value as written: parsing keeps a kind that the formula does not know and reads as 0.
    Recipe a = recipe({slot(-5, 7181, 1, 3, 4, 5), slot(0, 511, 0, 2)},
                      {num(1.5f), plus, {33, 0}, {99, -2.25f}}, 77, 'B', 12345, 'A');
    a.kept_head = {1, -2};
    a.name_texts = {100, 200, 0};
    a.kept_values = {3, 4, 5, 6, 7, -8};
    a.result_code = 6159;
    a.result_value = 9;
    a.level = 150;
    a.kept_byte = 0xEE;
    Recipe b = recipe({}, {num(42)});
    b.result_code = -1;
    std::array<std::vector<Recipe>, 8> lists;
    lists[0] = {a, b};  // b starts at byte 688, where file and record positions disagree
    // Lists 1 to 4 stay empty, so list 5 comes back right only if an empty list takes nothing from
    // the records.
    lists[5] = {b};
    const auto t = MixTable::parse(testkit::mix_file(lists, key), key);
    ASSERT_EQ(t.recipes(0).size(), 2u);
    EXPECT_EQ(t.recipes(0)[0], a);
    EXPECT_EQ(t.recipes(0)[1], b);
    EXPECT_EQ(t.recipes(5).size(), 1u);
    EXPECT_EQ(t.recipes(5)[0], b);
}

TEST(MixTableParse, CountsAreClamped) {
    const Recipe r = recipe({slot(0, 1, 1, 1)}, {num(1)});
    // Record 0 stays as written and the others are patched: the token count sits at byte 64 of a
    // record, the slot count at byte 652.
    std::vector<testkit::Record> records(4, testkit::mix_record(r));
    records[1].i32(64, 40);   // 40 tokens: 32 read
    records[2].i32(652, -3);  // no slots
    records[3].i32(652, 9).i32(64, -1);
    // Kind 0 announces 3 records but the file holds the 4 written here; kind 2's −1 consumes
    // nothing, so kind 3 takes the fourth record directly.
    const auto t = MixTable::parse(testkit::mix_file({3, 0, -1, 1, 0, 0, 0, 0}, records, key), key);
    ASSERT_EQ(t.recipes(0).size(), 3u);
    EXPECT_EQ(t.recipes(0)[1].tokens.size(), 32u);
    EXPECT_TRUE(t.recipes(0)[2].slots.empty());
    EXPECT_TRUE(t.recipes(2).empty());
    ASSERT_EQ(t.recipes(3).size(), 1u);
    EXPECT_EQ(t.recipes(3)[0].slots.size(), 8u);
    EXPECT_TRUE(t.recipes(3)[0].tokens.empty());
}

TEST(MixTableParse, StopsAtTheFirstMissingRecord) {
    const Recipe r = recipe({}, {});
    std::vector<testkit::Record> records(3, testkit::mix_record(r));
    // Kind 1 announces 2 records that are not in the file, but its list is empty for an earlier
    // reason: parsing ends at the cut record of kind 0.
    auto bytes = testkit::mix_file({3, 2, 0, 0, 0, 0, 0, 0}, records, key);
    bytes.resize(bytes.size() - 1);  // the third record is cut
    const auto t = MixTable::parse(bytes, key);
    EXPECT_EQ(t.recipes(0).size(), 2u);
    EXPECT_TRUE(t.recipes(1).empty());
}

// ---------------------------------------------------------------- the formula

TEST(Formula, Evaluation) {
    // Token kinds 32 to 34 together read cap, total and low wings: 70 + 1000 + 2 = 1072. Kinds 35
    // to 38 and 64 together read excellent, gear, set, first level and luck: 3 + 4 + 5 + 9 + 25 =
    // 46.
    const Variables vars{.cap = 70,
                         .total = 1000,
                         .low_wings = 2,
                         .excellent = 3,
                         .gear = 4,
                         .set = 5,
                         .first_level = 9,
                         .luck = 25};
    const float inf = std::numeric_limits<float>::infinity();
    // Products bind tighter than sums: 2 + 3 × 4 = 14. Where two factors stand side by side, the
    // later one replaces the earlier within the running product: 2 × 3 4 × 5 becomes 2 × 4 × 5 =
    // 40, and 3 ÷ 4 5 becomes 3 ÷ 5 = 0.6. Truncation applies to its bracket before the product
    // goes on: 1000 ÷ 300 is cut to 3, then × 3 = 9. A missing operand counts as 0.
    const std::pair<std::vector<Token>, float> cases[] = {
        {{trunc_, open, num(10.7f), close}, 10},
        {{trunc_, open, num(-10.7f), close}, -10},
        {{num(10), divide, num(0)}, inf},
        {{num(2), plus, num(3), times, num(4)}, 14},
        {{num(2), minus, num(8), divide, num(4)}, 0},
        {{open, num(2), plus, num(3), close, times, num(4)}, 20},
        {{minus, num(5)}, -5},
        {{num(1), close, plus, num(5)}, 1},  // a closing bracket ends the formula
        // A factor directly followed by a factor is replaced by it, inside its product.
        {{num(3), num(4)}, 4},
        {{num(3), times, num(4), num(5)}, 15},
        {{num(3), divide, num(4), num(5)}, 0.6f},
        {{num(2), times, num(3), num(4), times, num(5)}, 40},
        {{num(2), times, open, num(1), close, num(7)}, 14},
        {{num(2), times, trunc_, open, num(3.5f), close, num(4)}, 8},
        {{num(2), times, num(4), trunc_, open, num(3.5f), close}, 6},
        {{num(1), plus, num(3), num(4), times, num(2)}, 9},
        {{{32, 0}, plus, {33, 0}, plus, {34, 0}}, 1072},
        {{{35, 0}, plus, {36, 0}, plus, {37, 0}, plus, {38, 0}, plus, {64, 0}}, 46},
        {{{99, 8}, plus, num(1)}, 1},  // unknown kinds read 0
        {{trunc_, open, {33, 0}, divide, num(300), close, times, num(3)}, 9},
        {{}, 0},
        {{num(4), plus}, 4},
        {{trunc_}, 0},
    };
    for (const auto& [tokens, want] : cases)
        EXPECT_EQ(evaluate(tokens, vars), want) << tokens.size();
    // Not-a-number is unequal to itself, so it cannot be a row of the table above.
    EXPECT_TRUE(std::isnan(evaluate(std::vector<Token>{num(0), divide, num(0)}, vars)));
}

// ---------------------------------------------------------------- the check

// The item rules as doubles: luck (bit 2 of the level-and-option byte) gives a "T" line, the
// option level (bits 0 and 1) a "P" line of 4 × level; the level figure and the value come
// from per-code tables (value 1,000 by default).
struct Fakes {
    // Both maps are keyed by item code, group × 512 + index: (12, 15) is 6159, (14, 13) is 7181
    // and (14, 50) is 7218.
    std::map<std::uint32_t, std::uint16_t> figures;
    std::map<std::uint32_t, std::int32_t> values;
    vorn_3d::items::ItemTable items;
    // The lambdas hold a pointer to this object. A copied Fakes would go on reading the maps of
    // the one it was copied from, so keep it as one local that outlives the check.
    ItemRules rules{
        .convert =
            [this](const vorn_3d::items::ItemTable&, std::uint8_t group, std::uint8_t index,
                   std::uint32_t options) {
                ItemFacts f;
                // The two parts are independent: options 7 gives a "T" line and a "P" line of 4 ×
                // 3 = 12, options 2 gives just a "P" line of 8.
                if (options & 4)
                    f.options.emplace_back('T', 0);
                if (options & 3)
                    f.options.emplace_back('P', static_cast<std::uint8_t>(4 * (options & 3)));
                const auto code = static_cast<std::uint32_t>(group * 512 + index);
                if (auto it = figures.find(code); it != figures.end())
                    f.level_figure = it->second;
                return f;
            },
        .value =
            [this](const vorn_3d::items::ItemTable&, const Item& item) {
                const auto it = values.find(item.code());
                return it == values.end() ? 1000 : it->second;
            },
    };
    Tables tables() const { return Tables{items, rules}; }
};

Item item(std::uint8_t group, std::uint8_t index, std::uint8_t level = 0,
          std::uint8_t durability = 1, std::uint8_t excellent = 0, std::uint8_t set = 0,
          std::uint8_t option_bits = 0) {
    // Byte 1 holds the level from bit 3 up and the option bits below it: level 7 with luck is 7 ×
    // 8 + 4 = 60. The group goes into the upper half of byte 5, so it has to stay below 16.
    const std::array<std::uint8_t, 7> wire = {
        index,      static_cast<std::uint8_t>((level << 3) | option_bits),
        durability, excellent,
        set,        static_cast<std::uint8_t>(group << 4),
        0};
    return Item::decode(wire);
}

std::vector<BoxItem> box(std::initializer_list<Item> items) {
    std::vector<BoxItem> out;
    std::uint8_t cell = 0;
    for (const Item& i : items)
        out.push_back({cell++, i});
    return out;
}

TEST(Infos, FactsOfAnItem) {
    Fakes fakes;
    fakes.figures[5] = 380;
    // 0x41 has bits 0 and 6 set, and bit 0 makes the item excellent. The figure 380 gives the
    // high-level flag and set byte 2 the set flag. Options 4 | 3 mean luck and an option of 12.
    // The value is the 777 passed in, not the 1,000 of the fake table.
    const Info info = Info::of(fakes.tables(), item(0, 5, 9, 44, 0x41, 2, 4 | 3), 777);
    EXPECT_EQ(info.code, 5u);
    EXPECT_EQ(info.level, 9u);
    EXPECT_EQ(info.durability, 44u);
    EXPECT_EQ(info.option, 12u);
    EXPECT_TRUE(info.luck);
    EXPECT_EQ(info.flags, flag_excellent | flag_high_level | flag_set);
    EXPECT_EQ(info.count, 1u);
    EXPECT_EQ(info.value, 777);
    EXPECT_TRUE(info.gear);
    EXPECT_FALSE(info.stackable);
    // Bit 6 of the excellent byte is no excellent mark; set byte 3 is no set item.
    EXPECT_EQ(Info::of(fakes.tables(), item(0, 6, 0, 1, 0x40, 3), 0).flags, 0u);
    const Info wings = Info::of(fakes.tables(), item(12, 2), 0);
    EXPECT_TRUE(wings.low_wings);
    EXPECT_FALSE(wings.gear);
    EXPECT_FALSE(Info::of(fakes.tables(), item(12, 3), 0).low_wings);
    // A stackable item counts by its durability, here 4, while the weapon above counts as 1 in
    // spite of durability 44.
    const Info bonus = Info::of(fakes.tables(), item(14, 53, 0, 4), 0);
    EXPECT_TRUE(bonus.bonus);
    EXPECT_TRUE(bonus.stackable);
    EXPECT_EQ(bonus.count, 4u);
}

TEST(Infos, MergingAndFixedValues) {
    Fakes fakes;
    fakes.values[7218] = 5;
    // Box slots out of order: the infos follow the box slots.
    const std::vector<BoxItem> b = {
        {9, item(14, 50, 0, 1)}, {2, item(14, 50, 0, 1)}, {4, item(14, 50, 0, 1)},
        {1, item(0, 3, 0, 20)},  {3, item(0, 3, 0, 21)},  {5, item(14, 13)},
        {6, item(14, 13)},       {7, item(14, 22)},       {8, item(14, 16)},
        {0, item(12, 15)},
    };
    // By box slot the items are (12, 15), (0, 3), (14, 50), (0, 3), (14, 50), two of (14, 13),
    // (14, 22), (14, 16) and the last (14, 50). Ten items become seven infos, and a merged info
    // stands where its first item stood.
    const auto list = infos(fakes.tables(), b);
    ASSERT_EQ(list.size(), 7u);
    EXPECT_EQ(list[0].code, 6159u);
    // This value is fixed, as are 100,000 for (14, 13), 450,000 for (14, 22) and 0 for (14, 16);
    // the fake table would have given 1,000 for them.
    EXPECT_EQ(list[0].value, 40'000);
    EXPECT_EQ(list[1].durability, 20u);  // differs only in durability: two infos
    EXPECT_EQ(list[3].durability, 21u);
    EXPECT_EQ(list[2].code, 7218u);  // three stackable jewels merge
    EXPECT_EQ(list[2].count, 3u);
    EXPECT_EQ(list[2].value, 15);
    EXPECT_EQ(list[4].count, 2u);
    EXPECT_EQ(list[4].value, 200'000);
    EXPECT_EQ(list[5].value, 450'000);
    EXPECT_EQ(list[6].value, 0);
}

TEST(Check, StackedJewelsAreTakenWhole) {
    Fakes fakes;
    const auto jewels = box({item(14, 50), item(14, 50), item(14, 50)});
    // The three jewels form one info with count 3. A slot for at most 1 cannot take a part of it,
    // so this recipe fails where the next one, taking 1 to 3, matches.
    const Recipe one = recipe({slot(7218, 7218, 1, 1)}, {num(50)});
    const Recipe three = recipe({slot(7218, 7218, 1, 3)}, {num(50)});
    EXPECT_FALSE(run(std::vector{one}, fakes.tables(), jewels).matched);
    const auto out = run(std::vector{one, three}, fakes.tables(), jewels);
    EXPECT_TRUE(out.matched);
    EXPECT_EQ(out.matched_index, 1u);
    EXPECT_EQ(out.rate, 50);
}

TEST(Check, ExtraItemsAndBonusItems) {
    Fakes fakes;
    const std::vector<Slot> slots = {slot(0, 511, 1, 1)};
    const auto plain = std::vector{recipe(slots, {num(40)}, 100, 'B', 10)};
    const auto bonus = std::vector{recipe(slots, {num(40)}, 100, 'B', 10, 'A')};
    // Durabilities 2 and 1 make 3 bonus items: the rate is 40 + 3 = 43 and the price, under mode
    // 'B', 10 × 43 = 430.
    const auto with_bonus = box({item(0, 1), item(14, 53, 0, 2), item(14, 53, 0, 1)});
    const auto with_other = box({item(0, 1), item(14, 13)});
    EXPECT_FALSE(run(plain, fakes.tables(), with_bonus).matched);
    const auto out = run(bonus, fakes.tables(), with_bonus);
    EXPECT_TRUE(out.matched);
    EXPECT_EQ(out.rate, 43);  // each bonus item adds 1
    EXPECT_EQ(out.price, 430);
    // Bonus mode excuses leftover bonus items; a leftover jewel still breaks the match.
    EXPECT_FALSE(run(bonus, fakes.tables(), with_other).matched);
}

TEST(Check, RateAndPrice) {
    Fakes fakes;
    const auto one = box({item(0, 1)});
    const std::vector<Slot> slots = {slot(0, 511, 1, 1)};
    struct Case {
        std::vector<Token> tokens;
        std::int32_t cap;
        std::uint8_t mode;
        std::int32_t rate;
        std::int64_t price;
    };
    // The recipe price is 500 in each row. Modes 'A' and 'C' charge it as it stands, 'B'
    // multiplies it by the final rate, as in 100 × 500 = 50,000 after 120 was cut to 100, and 'D'
    // charges nothing.
    const Case cases[] = {
        {{num(10), divide, num(0)}, 65, 'A', 65, 500},          // infinity: the cap
        {{num(0), divide, num(0)}, 65, 'C', 0, 500},            // not a number: 0
        {{num(0), minus, num(5)}, 65, 'B', -5, -2500},          // no lower bound
        {{num(120)}, 150, 'B', 100, 50'000},                    // never above 100
        {{num(-3e9f)}, 10, 'B', INT32_MIN, INT32_MIN * 500LL},  // saturating, priced wide
        {{num(30)}, 65, 'D', 30, 0},                            // no price mode
    };
    for (const Case& c : cases) {
        const auto out =
            run(std::vector{recipe(slots, c.tokens, c.cap, c.mode, 500)}, fakes.tables(), one);
        ASSERT_TRUE(out.matched);
        EXPECT_EQ(out.rate, c.rate);
        EXPECT_EQ(out.price, c.price);
    }
}

TEST(Check, SumsDoNotOverflow) {
    Fakes fakes;
    fakes.values[1] = 2'000'000'000;
    const auto b = box({item(0, 1), item(0, 1), item(0, 1)});
    // 6e9 / 1e8 = 60; the 32-bit sum would have wrapped.
    const auto r =
        recipe({slot(0, 511, 3, 3)}, {{33, 0}, divide, num(1e8f)}, 100, 'B', 2'000'000'000);
    const auto out = run(std::vector{r}, fakes.tables(), b);
    ASSERT_TRUE(out.matched);
    EXPECT_EQ(out.rate, 60);
    EXPECT_EQ(out.price, 120'000'000'000LL);
}

TEST(Check, FirstSlotLevelAndLuck) {
    Fakes fakes;
    // The formula is first level × 2 + luck, here 7 × 2 + 25. The second slot may stay unfilled,
    // since its fewest is 0.
    const auto r = recipe({slot(0, 511, 1, 2), slot(7181, 7181, 0, 1)},
                          {{38, 0}, times, num(2), plus, {64, 0}});
    const auto out =
        run(std::vector{r}, fakes.tables(), box({item(0, 1, 3), item(0, 2, 7, 1, 0, 0, 4)}));
    ASSERT_TRUE(out.matched);
    EXPECT_EQ(out.rate, 39);  // the last info slot 0 took has level 7; luck adds 25
}

TEST(Check, EmptyBox) {
    Fakes fakes;
    const auto with_slots = recipe({slot(0, 511, 1, 2), slot(7181, 7181, 0, 3)}, {num(5)});
    const auto no_slots = recipe({}, {num(5), plus, num(6)});
    auto out = run(std::vector{with_slots}, fakes.tables(), {});
    EXPECT_TRUE(out.empty);
    EXPECT_FALSE(out.matched);
    EXPECT_TRUE(out.shown);
    EXPECT_EQ(out.shown_index, 0u);
    // With nothing taken, a slot's hint is its full upper count, 3 even for the second slot, which
    // requires nothing. Places without a slot stay 0.
    EXPECT_EQ(out.hint, (std::array<std::int32_t, 8>{2, 3, 0, 0, 0, 0, 0, 0}));
    // A recipe without slots asks for nothing, so the empty box matches it at 5 + 6 = 11, and no
    // recipe is shown as a hint.
    out = run(std::vector{with_slots, no_slots}, fakes.tables(), {});
    EXPECT_TRUE(out.matched);
    EXPECT_EQ(out.matched_index, 1u);
    EXPECT_EQ(out.rate, 11);
    EXPECT_FALSE(out.shown);
}

// A kiln's recipes against a table of boxes.
TEST(Check, KilnBoxes) {
    Fakes fakes;
    const std::vector<Recipe> kiln = {
        // a weapon of level 4 or more and one jewel
        recipe({slot(0, 511, 1, 1, 4), slot(7181, 7181, 1, 1)}, {num(50)}, 80, 'A', 10'000),
        // three jewels and optionally one crest; the rate is the total value / 10,000
        recipe({slot(7181, 7181, 3, 3), slot(7190, 7190, 0, 1)},
               {trunc_, open, {33, 0}, divide, num(10'000), close}, 90, 'B', 1'000),
        // excellent low wings, luck adds 25, bonus items add 1 each
        recipe({slot(6144, 6146, 1, 1, 0, 1)}, {num(30), plus, {64, 0}}, 100, 'C', 200, 'A'),
    };
    struct Case {
        const char* what;
        std::vector<BoxItem> box;
        bool matched;
        std::size_t index;
        std::int32_t rate;
        std::int64_t price;
    };
    // A jewel is worth 100,000 and the crest 450,000. Three jewels give 300,000 / 10,000 = 30 and
    // a price of 30 × 1,000; with the crest the rate is 75, still below the cap of 90. Four jewels
    // merge to a count of 4, which a slot for 3 cannot take. Lucky wings reach 30 + 25 = 55, and
    // two bonus items give 30 + 2 = 32. Plain wings lack the excellent flag that their slot
    // demands.
    const Case cases[] = {
        {"weapon +5 and jewel", box({item(0, 3, 5), item(14, 13)}), true, 0, 50, 10'000},
        {"weapon +3 and jewel", box({item(0, 3, 3), item(14, 13)}), false, 0, 0, 0},
        {"weapon without jewel", box({item(0, 3, 5)}), false, 0, 0, 0},
        {"three jewels", box({item(14, 13), item(14, 13), item(14, 13)}), true, 1, 30, 30'000},
        {"three jewels and crest", box({item(14, 13), item(14, 22), item(14, 13), item(14, 13)}),
         true, 1, 75, 75'000},
        {"four jewels", box({item(14, 13), item(14, 13), item(14, 13), item(14, 13)}), false, 0, 0,
         0},
        {"lucky excellent wings", box({item(12, 1, 0, 1, 1, 0, 4)}), true, 2, 55, 200},
        {"wings and bonus items", box({item(12, 1, 0, 1, 1), item(14, 53, 0, 2)}), true, 2, 32,
         200},
        {"plain wings", box({item(12, 1)}), false, 0, 0, 0},
        {"weapon, jewel and wings", box({item(0, 3, 5), item(14, 13), item(12, 1, 0, 1, 1)}), false,
         0, 0, 0},
    };
    for (const Case& c : cases) {
        const auto out = run(kiln, fakes.tables(), c.box);
        EXPECT_EQ(out.matched, c.matched) << c.what;
        // The index is compared just for a match, while rate and price are compared either way and
        // have to be 0 without one.
        if (c.matched) {
            EXPECT_EQ(out.matched_index, c.index) << c.what;
        }
        EXPECT_EQ(out.rate, c.rate) << c.what;
        EXPECT_EQ(out.price, c.price) << c.what;
    }
}

TEST(Hint, ClosestRecipeAndWhatItsSlotsStillTake) {
    Fakes fakes;
    const std::vector<Recipe> list = {
        recipe({slot(7181, 7181, 1, 1), slot(7182, 7182, 1, 1)}, {num(10)}),
        recipe({slot(0, 511, 1, 1, 4), slot(7181, 7181, 1, 2), slot(7182, 7182, 1, 4)}, {num(10)}),
    };
    // A weapon alone scores 10 with the second recipe, the first recipe cannot take it.
    auto out = run(list, fakes.tables(), box({item(0, 3, 5)}));
    EXPECT_FALSE(out.matched);
    EXPECT_TRUE(out.shown);
    EXPECT_EQ(out.shown_index, 1u);
    EXPECT_EQ(out.hint, (std::array<std::int32_t, 8>{0, 2, 4, 0, 0, 0, 0, 0}));
    // A weapon and a jewel: 10 + 5 beats the first recipe's 10, which leaves the weapon over.
    out = run(list, fakes.tables(), box({item(14, 13), item(0, 3, 5)}));
    EXPECT_EQ(out.shown_index, 1u);
    // The jewel is code 7181 and goes to slot 1, which drops from 2 to 1. The weapon finds slot 0
    // although it comes second in the box.
    EXPECT_EQ(out.hint, (std::array<std::int32_t, 8>{0, 1, 4, 0, 0, 0, 0, 0}));
    // Nothing fits: nothing shown.
    out = run(list, fakes.tables(), box({item(5, 0)}));
    EXPECT_FALSE(out.shown);
}

TEST(Hint, RemainingGoesBelowZero) {
    Fakes fakes;
    // Two identical items against a slot that takes up to five: the remaining count drops to
    // −3, which is no leftover, so the recipe is shown.
    const auto list = std::vector{recipe({slot(0, 511, 5, 5)}, {num(10)}),
                                  recipe({slot(7181, 7181, 1, 1)}, {num(10)})};
    const auto out = run(list, fakes.tables(), box({item(0, 3), item(0, 3)}));
    EXPECT_FALSE(out.matched);
    EXPECT_TRUE(out.shown);
    EXPECT_EQ(out.shown_index, 0u);
    EXPECT_EQ(out.hint[0], 3);
}

TEST(Hint, ScoreOfOneAndTies) {
    Fakes fakes;
    const auto guardian = recipe({slot(6159, 6159, 1, 1), slot(7181, 7181, 1, 1)}, {num(10)});
    const auto other = recipe({slot(7190, 7190, 1, 1)}, {num(10)});
    const auto b = box({item(12, 15)});
    // Item (12, 15) scores 1, which counts only when the list has one recipe.
    EXPECT_TRUE(run(std::vector{guardian}, fakes.tables(), b).shown);
    // The box and the first recipe are the same as above; a second recipe that cannot take the
    // item is enough to hide the hint.
    EXPECT_FALSE(run(std::vector{guardian, other}, fakes.tables(), b).shown);

    // Equal scores: the matched recipe takes the place.
    const auto needs_jewel = recipe({slot(0, 511, 1, 1), slot(7181, 7181, 1, 1)}, {num(10)});
    const auto alone = recipe({slot(0, 511, 1, 1)}, {num(20)});
    const auto out = run(std::vector{needs_jewel, alone}, fakes.tables(), box({item(0, 3)}));
    EXPECT_TRUE(out.matched);
    // The item scores the same with both recipes, but the first one lacks its jewel. The match
    // breaks the tie, so index 1 is shown although index 0 comes earlier.
    EXPECT_EQ(out.matched_index, 1u);
    EXPECT_EQ(out.shown_index, 1u);
    EXPECT_EQ(out.rate, 20);
}

TEST(Check, FirstMatchingRecipeWins) {
    Fakes fakes;
    const auto a = recipe({slot(0, 511, 1, 1)}, {num(11)});
    const auto b = recipe({slot(0, 3, 1, 1)}, {num(22)});
    const auto out = run(std::vector{b, a}, fakes.tables(), box({item(0, 3)}));
    EXPECT_EQ(out.matched_index, 0u);
    EXPECT_EQ(out.rate, 22);
}

TEST(Check, SlotFlagsAndRanges) {
    Fakes fakes;
    // The figure 400 makes code 3 high-level, which is flag value 2 in a slot; 1 asks for
    // excellent and 4 for a set item.
    fakes.figures[3] = 400;
    const auto list = [](std::int32_t flags) {
        return std::vector{recipe({slot(0, 511, 1, 1, 0, flags)}, {num(1)})};
    };
    const auto high = box({item(0, 3)});
    EXPECT_TRUE(run(list(2), fakes.tables(), high).matched);
    EXPECT_FALSE(run(list(1), fakes.tables(), high).matched);
    EXPECT_FALSE(run(list(8), fakes.tables(), high).matched);  // bit 3 is never present
    EXPECT_TRUE(run(list(4), fakes.tables(), box({item(0, 3, 0, 1, 0, 1)})).matched);
    // Option value 12 (option level 3) against a slot taking 0..8.
    auto r = recipe({slot(0, 511, 1, 1)}, {num(1)});
    r.slots[0].option_high = 8;
    EXPECT_FALSE(run(std::vector{r}, fakes.tables(), box({item(0, 3, 0, 1, 0, 0, 3)})).matched);
    // The upper bound counts as inside: option level 2 gives 4 × 2 = 8 and is taken.
    EXPECT_TRUE(run(std::vector{r}, fakes.tables(), box({item(0, 3, 0, 1, 0, 0, 2)})).matched);
}

}  // namespace

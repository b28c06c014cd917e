// The record tables of the Local folder: the record step, text fields, the text, item and
// skill tables, the item sets and the built-in terrain lookup.
#include "data/data.hpp"
#include "items/sets.hpp"
#include "items/table.hpp"
#include "mix/table.hpp"
#include "tables/filter.hpp"
#include "tables/records.hpp"
#include "tables/skills.hpp"
#include "tables/texts.hpp"
#include "terrain/built_in_terrain.hpp"

#include <testkit/log_capture.hpp>
#include <testkit/mix_writer.hpp>
#include <testkit/table_writer.hpp>
#include <testkit/temp_dir.hpp>

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

using namespace vorn_3d;
using testkit::Record;

namespace {

// Test files are written with this key and decoded with it again, so both sides must use the same
// value; a loader called with another key would read scrambled records.
const data::TableKey key = testkit::test_table_key();

// The braces pick the vector's iterator-range constructor, so each char becomes one byte and no
// terminating zero is added.
std::vector<std::uint8_t> bytes_of(std::string_view s) {
    return {s.begin(), s.end()};
}

// ---------------------------------------------------------------- the record step and fields

TEST(RecordStep, XorsByPositionInRecord) {
    // The key wraps after its third byte, so position 5 takes 3 and position 6 takes 1: 0xFF ^ 3 =
    // 0xFC and 0x10 ^ 1 = 0x11. The zero bytes simply show the key itself.
    std::vector<std::uint8_t> b = {0, 0, 0, 0, 0, 0xFF, 0x10};
    records::record_step(b, data::TableKey{.key = {1, 2, 3}});
    EXPECT_EQ(b, (std::vector<std::uint8_t>{1, 2, 3, 1, 2, 0xFC, 0x11}));

    // Records of 5 bytes start the key afresh; the 2-byte tail is left as it is.
    std::vector<std::uint8_t> r(12, 0);
    // Twelve bytes hold two whole records of 5. The second starts at key byte 1 again, where a key
    // running on through the buffer would have given 3 at offset 5.
    records::records_step(r, 5, data::TableKey{.key = {1, 2, 3}});
    EXPECT_EQ(r, (std::vector<std::uint8_t>{1, 2, 3, 1, 2, 1, 2, 3, 1, 2, 0, 0}));
}

TEST(TextField, CutsAtZeroAndSniffsTheMark) {
    // The raw bytes are cut at the first zero, then a leading mark picks the encoding: EF BB BF
    // for UTF-8, FF FE and FE FF for the two UTF-16 byte orders. Without a mark the bytes are read
    // as GBK. In the last case the space after the lone lead byte must survive, so only the lead
    // byte turns into U+FFFD.
    const std::pair<std::vector<std::uint8_t>, std::string> cases[] = {
        {{}, ""},
        {{0, 'a'}, ""},
        {{'a', 'b', 0, 'c'}, "ab"},
        {{0xD6, 0xD0, 0xCE, 0xC4}, "中文"},
        {{0xEF, 0xBB, 0xBF, 0xE4, 0xB8, 0xAD, 0}, "中"},
        {{0xFF, 0xFE, 0x2D, 0x4E}, "中"},
        {{0xFE, 0xFF, 0x4E, 0x2D}, "中"},
        {{0xD6, ' ', 'x'}, "\xEF\xBF\xBD x"},  // a lead byte without its trail
    };
    for (const auto& [in, out] : cases)
        EXPECT_EQ(records::text_field(in), out);
}

// ---------------------------------------------------------------- texts

TEST(Texts, WholeRecordsOnly) {
    const std::string_view texts[] = {"one"};
    auto file = testkit::text_file(texts, key);
    // One text record is 300 bytes. The extra byte must neither add a second record nor disturb
    // the first, and at 299 bytes no whole record is left.
    file.push_back(0x41);  // 301 bytes
    EXPECT_EQ(texts::Texts::parse(file, key).size(), 1u);
    EXPECT_EQ(texts::Texts::parse(file, key).get(0), "one");
    file.resize(299);
    EXPECT_EQ(texts::Texts::parse(file, key).size(), 0u);
}

TEST(Texts, RecordContents) {
    std::vector<Record> recs(4, Record(300));
    // Writing from offset 1 leaves byte 0 at zero, so the field is empty whatever follows. The
    // next record is the opposite case: 300 characters with no terminator, which must stop at the
    // record's end.
    recs[0].text(1, "after a zero");
    recs[1].text(0, std::string(300, 'x'));
    recs[2].text(0, "\xEF\xBB\xBFutf-8 \xC3\xA9");
    recs[3].text(0, "\xC4\xE3\xBA\xC3");
    const auto t = texts::Texts::parse(testkit::table_file(recs, key), key);
    ASSERT_EQ(t.size(), 4u);
    EXPECT_EQ(t.get(0), "");
    EXPECT_EQ(t.get(1), std::string(300, 'x'));
    EXPECT_EQ(t.get(2), "utf-8 é");
    EXPECT_EQ(t.get(3), "你好");
    // An index past the end gives the same empty string as record 0 does, so only has() tells a
    // missing text from an empty one.
    EXPECT_EQ(t.get(4), "");
    EXPECT_FALSE(t.has(4));
}

// ---------------------------------------------------------------- items

TEST(ItemTable, RecordsByGroupAndIndex) {
    // A record's number is group × 512 + index: 7181 = 14 × 512 + 13, which is why it is read back
    // below as name(14, 13).
    std::map<std::size_t, Record> recs;
    recs.emplace(0, Record(84).text(0, "Dagger").u8(36, 1).u8(37, 2));
    recs.emplace(7181, Record(84).text(0, "\xD6\xD0").i32(64, 100000));
    recs.emplace(1 * 512 + 3, Record(84).text(0, std::string(40, 'n')));
    auto file = testkit::numbered_file(recs, 84, key);
    file.insert(file.end(), 40, 'm');  // a trailing piece of a record: no record
    testkit::TempDir dir;
    // The folder test further down stores the same table as item.bmd, so the lookup must not
    // depend on the case of the file name.
    testkit::write_file(dir / "Local" / "ITEM.bmd", file);
    const auto data = data::DataDir::open(dir.path());
    ASSERT_TRUE(data);
    const auto table = items::ItemTable::load(*data, key);

    // The 40 trailing bytes are dropped on loading, leaving records 0 to 7181.
    EXPECT_EQ(table.bytes().size(), 7182u * 84);
    EXPECT_EQ(table.name(0, 0), "Dagger");
    EXPECT_EQ(table.name(14, 13), "中");
    EXPECT_EQ(table.name(1, 3), std::string(30, 'n'));  // the name field is 30 bytes
    EXPECT_EQ(table.name(0, 1), "");
    EXPECT_EQ(table.name(15, 0), "");  // beyond the file
    EXPECT_EQ(table.record(0)[37], 2);
    EXPECT_EQ(records::i32_at(table.record(7181), 64), 100000);
    EXPECT_TRUE(table.record(7182).empty());  // the piece, which would read scrambled
    EXPECT_TRUE(table.record(7183).empty());
    // With the largest index, an end offset computed as (n + 1) × 84 wraps round to 0 and would
    // pass a plain comparison with the table's size.
    EXPECT_TRUE(table.record(SIZE_MAX).empty());
}

TEST(ItemTable, NameNeedsAllThirtyBytes) {
    // The constructor takes bytes that are already decoded and, unlike load, is given a partial
    // record here: record 1 has 29 bytes, one short of the name field, so its name is empty rather
    // than a 29-character piece.
    std::vector<std::uint8_t> plain(84 + 29, 'a');
    const items::ItemTable table(plain);
    EXPECT_EQ(table.name(0, 0), std::string(30, 'a'));
    EXPECT_EQ(table.name(0, 1), "");
}

// ---------------------------------------------------------------- skills

skills::SkillTable skill_table(const std::map<std::size_t, Record>& recs) {
    auto file = testkit::numbered_file(recs, 60, key);
    // The step is an XOR, so running it a second time with the same key undoes it. The constructor
    // expects plain bytes, while numbered_file returns encoded ones.
    vorn_3d::records::records_step(file, 60, key);
    return skills::SkillTable(std::move(file));
}

TEST(SkillTable, EnergyNeeded) {
    std::map<std::size_t, Record> recs;
    // Skills with a fixed cost get a filled record too, for which the formula would give 80; this
    // shows that the fixed cost wins over the record. Number 200 is the last record, which puts
    // 255 beyond the table.
    for (std::size_t n : {1, 17, 30, 36, 60, 75, 120, 200})
        recs.emplace(n, Record(60).u8(32, 50).u8(44, 30));
    const auto table = skill_table(recs);
    const std::pair<int, std::uint32_t> cases[] = {
        {1, 80},  // 20 + 50 × 30 / 25
        {17, 0},   {24, 0},   {41, 0},   {49, 0},  {51, 0},  {57, 0},  {62, 0},  {67, 0},
        {74, 0},   {79, 0},   {120, 0},  {123, 0}, {30, 30}, {31, 60}, {32, 90}, {33, 130},
        {34, 170}, {35, 210}, {36, 300}, {60, 15}, {75, 80},  // between the fixed ranges: the
                                                              // formula
        {200, 80}, {23, 20},                                  // a zero record
        {255, 20},                                            // beyond the table
    };
    for (const auto& [skill, energy] : cases)
        EXPECT_EQ(table.energy_needed(static_cast<std::uint8_t>(skill)), energy) << skill;
}

// The arguments after the skill are the energy and the level at hand. Being short of either one is
// enough for true, and having exactly the needed amount is not short.
TEST(SkillTable, ShortOf) {
    std::map<std::size_t, Record> recs;
    // Energy is 20 + 25 × 4 / 25 = 24, from bytes 32 and 44; the level is the 16-bit value at byte
    // 46.
    recs.emplace(5, Record(60).u8(32, 25).u8(44, 4).u16(46, 300));  // energy 24, level 300
    // The formula would give 20 for this zero record, but skill 36 has the fixed cost of 300, so
    // 299 is still short.
    recs.emplace(36, Record(60).u8(32, 0).u8(44, 0));
    const auto table = skill_table(recs);
    EXPECT_TRUE(table.short_of(5, 1000, 299));
    EXPECT_FALSE(table.short_of(5, 24, 300));
    EXPECT_TRUE(table.short_of(5, 23, 300));
    EXPECT_FALSE(table.short_of(5, 24, 0));  // level 0 skips the level test
    EXPECT_TRUE(table.short_of(36, 299, 0));
    EXPECT_FALSE(table.short_of(36, 300, 0));
}

TEST(SkillTable, ByteFortyFourBeyondTheTable) {
    // Skill 0's record is cut after byte 40: byte 44 reads as 0.
    std::vector<std::uint8_t> plain(41, 0);
    // Byte 32 is present and large, so any value but 0 read for the absent byte 44 would raise the
    // result: 20 + 200 × 0 / 25 = 20.
    plain[32] = 200;
    EXPECT_EQ(skills::SkillTable(plain).energy_needed(0), 20u);
}

// ---------------------------------------------------------------- item sets

class Sets : public ::testing::Test {
protected:
    // Set 1 "Storm" of size 5 and set 2 of size 0; set 3 lies beyond the option records.
    // Codes 10..19 belong to set 1 at level 1 and set 2 at level 2; codes 20..29 to set 3;
    // codes 30..39 to 255 (none); codes 40..47 to sets 4, 5, 6, 7 in pairs.
    void SetUp() override {
        // A type record is indexed by item code, and its bytes 0, 1 and 2 name the set for set
        // levels 1, 2 and 3. Records left untouched are zero and belong to no set.
        std::vector<Record> types(48, Record(4));
        for (std::size_t c = 10; c < 20; ++c)
            types[c].u8(0, 1).u8(1, 2).u8(2, 0);
        for (std::size_t c = 20; c < 30; ++c)
            types[c].u8(0, 3);
        for (std::size_t c = 30; c < 40; ++c)
            types[c].u8(0, 255);
        // Integer division pairs the codes: 40 and 41 give set 4, and 46 and 47 give set 7.
        for (std::size_t c = 40; c < 48; ++c)
            types[c].u8(0, static_cast<std::uint8_t>(4 + (c - 40) / 2));
        // Three records cover sets 0 to 2. The name starts at byte 0 and the size is byte 92; the
        // 40-character name overruns its 32-byte field on purpose, to show where reading stops.
        std::vector<Record> options(3, Record(108));
        options[1].text(0, "Storm").u8(92, 5);
        options[2].text(0, std::string(40, 'S')).u8(92, 0);
        sets = items::sets::ItemSets::parse(testkit::table_file(types, key),
                                            testkit::table_file(options, key), key);
    }

    static items::sets::WornGear gear(std::initializer_list<std::pair<int, int>> slot_codes,
                                      std::uint8_t set_byte = 1) {
        // Value-initialised, so slots that are not listed count as not worn.
        items::sets::WornGear g{};
        for (const auto& [slot, code] : slot_codes)
            g[static_cast<std::size_t>(slot)] = {true, static_cast<std::uint16_t>(code), set_byte};
        return g;
    }

    // Filled by SetUp for each test, since googletest builds a new fixture object every time.
    items::sets::ItemSets sets;
};

TEST_F(Sets, Lists) {
    ASSERT_EQ(sets.types().size(), 48u);
    // The three values are the sets for levels 1, 2 and 3, in the order of the record's bytes.
    EXPECT_EQ(sets.types()[10], (items::sets::ItemSets::Type{1, 2, 0}));
    ASSERT_EQ(sets.names().size(), 3u);
    EXPECT_EQ(sets.names()[1], "Storm");
    EXPECT_EQ(sets.names()[2], std::string(32, 'S'));
    EXPECT_EQ(sets.sizes()[1], 5);
}

// A set is whole at one piece less than its size byte, but never below two pieces. Slot order
// matters in the last case: slots 0, 2, 3 and 4 take the four tallies for sets 4 to 7, so the four
// pieces of set 1 after them, enough on their own for its threshold of 4, find no tally left.
TEST_F(Sets, WholeSetWorn) {
    // Size 5: whole with four pieces, not with three.
    EXPECT_TRUE(sets.whole_set_worn(gear({{2, 10}, {3, 11}, {4, 12}, {5, 13}})));
    EXPECT_FALSE(sets.whole_set_worn(gear({{2, 10}, {3, 11}, {4, 12}})));
    // Slots 7 and 8 never count.
    EXPECT_FALSE(sets.whole_set_worn(gear({{2, 10}, {3, 11}, {7, 12}, {8, 13}})));
    // The same ring on both fingers, or the same weapon in both hands, counts once.
    EXPECT_FALSE(sets.whole_set_worn(gear({{2, 10}, {3, 11}, {10, 12}, {11, 12}})));
    // Different codes on the two ring slots are two pieces, which brings the count to four.
    EXPECT_TRUE(sets.whole_set_worn(gear({{2, 10}, {3, 11}, {10, 12}, {11, 13}})));
    // Code 12 in both hands adds one piece, so the count stays at three.
    EXPECT_FALSE(sets.whole_set_worn(gear({{2, 10}, {3, 11}, {0, 12}, {1, 12}})));
    // Size 0 (set level 2 picks set 2): two pieces are whole, one never is.
    EXPECT_TRUE(sets.whole_set_worn(gear({{2, 10}, {3, 11}}, 2)));
    EXPECT_FALSE(sets.whole_set_worn(gear({{2, 10}}, 2)));
    // Set level 0 is no set item; level 3 picks the third byte, here none.
    EXPECT_FALSE(sets.whole_set_worn(gear({{2, 10}, {3, 11}}, 4)));
    EXPECT_FALSE(sets.whole_set_worn(gear({{2, 10}, {3, 11}}, 3)));
    // Set 3 has no size byte: the threshold is 254.
    EXPECT_FALSE(sets.whole_set_worn(
        gear({{0, 20}, {2, 21}, {3, 22}, {4, 23}, {5, 24}, {6, 25}, {9, 26}, {10, 27}, {11, 28}})));
    // 255 is no set, and codes beyond the set types are skipped.
    EXPECT_FALSE(sets.whole_set_worn(gear({{2, 30}, {3, 31}, {4, 32}})));
    EXPECT_FALSE(sets.whole_set_worn(gear({{2, 100}, {3, 100}})));
    // Four tallies at most: the pieces of a fifth set are not counted.
    EXPECT_FALSE(sets.whole_set_worn(
        gear({{0, 40}, {2, 42}, {3, 44}, {4, 46}, {5, 10}, {6, 11}, {9, 12}, {10, 13}})));
}

TEST(ItemSetsLimits, ClampedToTheirMaxima) {
    // Both inputs hold more whole records than the maximum, 8200 against 8192 and 70 against 64,
    // plus a partial one. Just the counts are checked, so the bytes need no encoding.
    const auto type_bytes = std::vector<std::uint8_t>(8200 * 4 + 3, 0);
    const auto option_bytes = std::vector<std::uint8_t>(70 * 108 + 100, 0);
    const auto sets = items::sets::ItemSets::parse(type_bytes, option_bytes, key);
    EXPECT_EQ(sets.types().size(), 8192u);
    EXPECT_EQ(sets.names().size(), 64u);
    EXPECT_EQ(sets.sizes().size(), 64u);
}

// ---------------------------------------------------------------- built-in terrain

TEST(BuiltInTerrain, Numbering) {
    int carried = 0;
    // The counter is an int because a std::uint8_t would wrap to 0 before reaching 256 and the
    // loop would not end.
    for (int n = 0; n < 256; ++n)
        carried += vorn_3d::carries_terrain(static_cast<std::uint8_t>(n)) ? 1 : 0;
    EXPECT_EQ(carried, 31);
    EXPECT_TRUE(vorn_3d::carries_terrain(33));
    EXPECT_TRUE(vorn_3d::carries_terrain(45));
    EXPECT_FALSE(vorn_3d::carries_terrain(7));
    for (const int n : {0, 7, 74, 255})
        EXPECT_FALSE(vorn_3d::built_in_terrain(static_cast<std::uint8_t>(n))) << n;
    // Every entry this build holds has the header and the full grid.
    for (int n = 1; n <= 73; ++n) {
        // A number may be carried and still have no entry in this build, so a missing entry is
        // skipped. The reverse is not allowed: an entry that exists must have a carried number.
        const auto entry = vorn_3d::built_in_terrain(static_cast<std::uint8_t>(n));
        if (!entry)
            continue;
        EXPECT_TRUE(vorn_3d::carries_terrain(static_cast<std::uint8_t>(n)));
        // Stops the test here on a short entry, before the three header bytes are read.
        ASSERT_GE(entry->size(), 3u);
        EXPECT_EQ((*entry)[0], 0);
        EXPECT_EQ((*entry)[1], 255);
        EXPECT_EQ((*entry)[2], 255);
        // Three header bytes and a 256 × 256 grid of one byte a cell make 3 + 65536 = 65539; entry
        // 45 is one byte longer.
        EXPECT_EQ(entry->size(), n == 45 ? 65540u : 65539u);
    }
}

// ---------------------------------------------------------------- a whole Local folder

TEST(LocalFolder, EveryTableLoads) {
    testkit::TempDir dir;
    const auto local = dir.path() / "Local";
    const std::string_view text_list[] = {"zero", "one", "two"};
    testkit::write_file(local / "Text.bmd", testkit::text_file(text_list, key));
    std::map<std::size_t, Record> item_recs;
    item_recs.emplace(7181, Record(84).text(0, "Jewel"));
    testkit::write_file(local / "item.bmd", testkit::numbered_file(item_recs, 84, key));
    std::map<std::size_t, Record> skill_recs;
    // Expected energy is 20 + 10 × 10 / 25 = 24.
    skill_recs.emplace(3, Record(60).u8(32, 10).u8(44, 10).u16(46, 5));
    testkit::write_file(local / "skill.bmd", testkit::numbered_file(skill_recs, 60, key));
    std::vector<Record> types(2, Record(4));
    types[1].u8(0, 1);
    testkit::write_file(local / "ItemSetType.bmd", testkit::table_file(types, key));
    std::vector<Record> options(2, Record(108));
    options[1].text(0, "Gale").u8(92, 2);
    testkit::write_file(local / "ItemSetOption.bmd", testkit::table_file(options, key));
    std::array<std::vector<mix::Recipe>, 8> lists;
    mix::Recipe recipe;
    recipe.price_mode = 'A';
    recipe.price = 5000;
    lists[3].push_back(recipe);
    testkit::write_file(local / "Mix.bmd", testkit::mix_file(lists, key));
    const std::string_view names[] = {"bad"};
    const std::string_view words[] = {"worse", "worst"};
    testkit::write_file(local / "FilterName.bmd", testkit::word_file(names, key));
    testkit::write_file(local / "Filter.bmd", testkit::word_file(words, key));

    const auto data = data::DataDir::open(dir.path());
    ASSERT_TRUE(data);
    // Starts capturing before the first load, so the check at the end covers every loader called
    // here.
    testkit::LogCapture log;
    const auto texts = texts::Texts::load(*data, key);
    EXPECT_EQ(texts.size(), 3u);
    EXPECT_EQ(texts.get(2), "two");
    EXPECT_EQ(items::ItemTable::load(*data, key).name(14, 13), "Jewel");
    const auto skills = skills::SkillTable::load(*data, key);
    EXPECT_EQ(skills.energy_needed(3), 24u);
    EXPECT_EQ(skills.u16(3, 46), 5);
    const auto sets = items::sets::ItemSets::load(*data, key);
    EXPECT_EQ(sets.names()[1], "Gale");
    EXPECT_EQ(sets.types()[1][0], 1);
    const auto mix = mix::MixTable::load(*data, key);
    ASSERT_EQ(mix.recipes(3).size(), 1u);
    EXPECT_EQ(mix.recipes(3)[0].price, 5000);
    const auto filters = filter::Filters::load(*data, key);
    EXPECT_EQ(filters.names().size(), 1u);
    EXPECT_EQ(filters.words().size(), 2u);
    // "badly" merely contains the listed name "bad" and matches neither filter word, so a match
    // inside a longer text is enough and the name list is consulted as well.
    EXPECT_TRUE(filters.forbidden(bytes_of("badly"), texts));
    EXPECT_FALSE(filters.forbidden(bytes_of("good"), texts));
    EXPECT_TRUE(log.lines().empty());
}

TEST(LocalFolder, MissingFilesGiveEmptyTables) {
    testkit::TempDir dir;
    // Opening succeeds although the folder is empty and has no Local folder in it; absence shows
    // up later, in each table's load.
    const auto data = data::DataDir::open(dir.path());
    ASSERT_TRUE(data);
    testkit::LogCapture log;
    EXPECT_EQ(texts::Texts::load(*data).size(), 0u);
    EXPECT_TRUE(items::ItemTable::load(*data).bytes().empty());
    EXPECT_TRUE(skills::SkillTable::load(*data).bytes().empty());
    EXPECT_TRUE(items::sets::ItemSets::load(*data).types().empty());
    EXPECT_TRUE(filter::Filters::load(*data).names().empty());
    // Must run before the mix table is loaded, which logs a warning.
    EXPECT_TRUE(log.lines().empty());  // all silent but the mix table
    const auto mix = mix::MixTable::load(*data);
    // All eight recipe lists stay readable after a failed load and are simply empty.
    for (std::size_t k = 0; k < 8; ++k)
        EXPECT_TRUE(mix.recipes(k).empty());
    const auto lines = log.lines_of("vorn_3d::mix");
    // Stops the test before lines[0] is read if nothing was logged; it also requires that the
    // failure is reported just once.
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].level, spdlog::level::warn);
    EXPECT_EQ(lines[0].message, "Local\\Mix.bmd: no such data file: Local\\Mix.bmd");
}

}  // namespace

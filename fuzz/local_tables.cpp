// Fuzz target: the record tables of the Local folder (texts, items, skills, item sets, word
// lists and the forbidden-word check) on hostile files. The first byte picks the table; for the
// item sets the next two split the rest into the two files. Readers never fail: they give what
// whole records hold, and every lookup stays inside the table.
#include "fuzz.hpp"
#include "support.hpp"

#include "data/keys.hpp"
#include "items/sets.hpp"
#include "items/table.hpp"
#include "tables/filter.hpp"
#include "tables/records.hpp"
#include "tables/skills.hpp"
#include "tables/texts.hpp"

#include <testkit/table_writer.hpp>
#include <vorn_client/text/unicode.hpp>

#include <cstdlib>
#include <map>
#include <span>
#include <string_view>

using namespace vorn_3d;

namespace {

// Shared by the item and skill readers and by the seed writers. Both sides must use the same key,
// or the seeds would decode to noise.
const data::TableKey key = data::default_table_key();

void check_utf8(std::string_view s) {
    if (!vorn_client::text::is_utf8(s))
        std::abort();
}

// Reads the same bytes both as a text table and as a word list, so one selector value serves both
// kinds of file. The raw bytes then act as the message to check against the words they gave, once
// whole and once cut to 40 bytes. The lookup at texts.size() is one past the last text.
void texts_and_words(std::span<const std::uint8_t> bytes) {
    const auto texts = texts::Texts::parse({bytes.begin(), bytes.end()});
    for (const auto& t : texts.all())
        check_utf8(t);
    (void)texts.get(texts.size());
    const auto words = filter::parse_word_list(bytes, filter::Filters::max_words);
    if (words.size() > filter::Filters::max_words)
        std::abort();
    const filter::Filters filters(words, words);
    (void)filters.forbidden(bytes, texts);
    (void)filters.forbidden(bytes.first(std::min<std::size_t>(bytes.size(), 40)), texts);
}

// The record step works in place, so it runs on a copy of the input, which the table then takes
// over.
void item_table(std::span<const std::uint8_t> bytes) {
    std::vector<std::uint8_t> plain(bytes.begin(), bytes.end());
    records::records_step(plain, items::ItemTable::record_length, key);
    const items::ItemTable table(std::move(plain));
    // Goes past the end on purpose: with 3 whole records the codes are 0 to 4, and 3 and 4 have no
    // whole record behind them. The loop stops at 8192 codes, 16 groups of 512, however large the
    // input is.
    const std::size_t codes = bytes.size() / items::ItemTable::record_length + 2;
    for (std::size_t code = 0; code < codes && code < 16 * 512; ++code) {
        const auto group = static_cast<std::uint8_t>(code / 512);
        const auto index = static_cast<std::uint8_t>(code % 512);
        check_utf8(table.name(group, index));
        if (table.record(code).size() > items::ItemTable::record_length)
            std::abort();
    }
}

// Asks for all 256 skill numbers however few records the file holds, so most lookups on a small
// file miss. The counter is an int because an 8-bit one would wrap to 0 and never end the loop.
void skill_table(std::span<const std::uint8_t> bytes) {
    std::vector<std::uint8_t> plain(bytes.begin(), bytes.end());
    records::records_step(plain, skills::SkillTable::record_length, key);
    const skills::SkillTable table(std::move(plain));
    for (int s = 0; s < 256; ++s) {
        const auto skill = static_cast<std::uint8_t>(s);
        (void)table.byte(skill, 59);
        (void)table.u16(skill, 58);
        (void)table.short_of(skill, table.energy_needed(skill), 400);
    }
}

void item_sets(std::span<const std::uint8_t> bytes) {
    if (bytes.size() < 2)
        return;
    // The size of the first file, low byte first, clamped to what is left. With 10 bytes that
    // start 0xFF 0xFF, 65535 becomes 8: the first file takes all the rest and the second is empty.
    // The check above keeps the subtraction from wrapping.
    const std::size_t cut = std::min<std::size_t>(bytes[0] | (bytes[1] << 8), bytes.size() - 2);
    const auto rest = bytes.subspan(2);
    const auto sets = items::sets::ItemSets::parse({rest.begin(), rest.begin() + static_cast<long>(cut)},
                                                   {rest.begin() + static_cast<long>(cut), rest.end()});
    if (sets.types().size() > items::sets::ItemSets::max_types ||
        sets.names().size() > items::sets::ItemSets::max_options)
        std::abort();
    for (const auto& n : sets.names())
        check_utf8(n);
    items::sets::WornGear worn{};
    for (std::size_t i = 0; i < worn.size(); ++i) {
        // Fixed gear that does not depend on the input: place 2 gets 74 and 3, and the last value
        // cycles through 1, 2, 3.
        worn[i] = {true, static_cast<std::uint16_t>(i * 37 % 8200), static_cast<std::uint8_t>(1 + i % 3)};
    }
    (void)sets.whole_set_worn(worn);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz_support::quiet_logs();
    if (size == 0)
        return 0;
    const std::span<const std::uint8_t> rest(data + 1, size - 1);
    // The remainder gives each byte value a table, so 7 reads item sets just as 3 does.
    switch (data[0] % 4) {
        case 0: texts_and_words(rest); break;
        case 1: item_table(rest); break;
        case 2: skill_table(rest); break;
        case 3: item_sets(rest); break;
    }
    return 0;
}

std::vector<std::vector<std::uint8_t>> vorn_fuzz_seeds() {
    using testkit::Record;
    // The byte put in front must match the case in the switch that reads this kind of file.
    const auto tagged = [](std::uint8_t table, std::vector<std::uint8_t> file) {
        file.insert(file.begin(), table);
        return file;
    };
    // The second text is not valid UTF-8 and the third opens with a UTF-8 byte order mark, so the
    // reader meets both encodings while its output must be UTF-8 throughout.
    const std::string_view texts[] = {"Storm", "\xd6\xd0\xce\xc4", "\xef\xbb\xbfUTF-8 text"};
    const std::string_view words[] = {"bad", "\xb2\xbb\xba\xc3"};
    // Keys are record numbers; 1 and 5 leave gaps between filled records.
    std::map<std::size_t, Record> items;
    items.emplace(1, Record(items::ItemTable::record_length).text(0, "Short Sword").u8(30, 1).u8(31, 3));
    items.emplace(5, Record(items::ItemTable::record_length).text(0, "\xb3\xa4\xbd\xa3").u16(40, 20));
    std::map<std::size_t, Record> skills;
    skills.emplace(3, Record(skills::SkillTable::record_length).text(0, "Fire").u16(32, 40).u16(34, 12));
    std::vector<Record> types(12, Record(4));
    types[5].u8(0, 1).u8(1, 2);
    std::vector<Record> options(2, Record(108));
    options[1].text(0, "Storm").u8(92, 5);
    const auto type_file = testkit::table_file(types, key);
    auto sets = type_file;
    // The two size bytes that item_sets reads, low byte first. The high byte is fixed at 0, so the
    // type file must stay under 256 bytes; the 12 records of 4 bytes come to 48. The size is taken
    // from type_file, as sets grows here.
    sets.insert(sets.begin(), {static_cast<std::uint8_t>(type_file.size()), 0});
    const auto option_file = testkit::table_file(options, key);
    sets.insert(sets.end(), option_file.begin(), option_file.end());
    return {tagged(0, testkit::text_file(texts, key)), tagged(0, testkit::word_file(words, key)),
            tagged(1, testkit::numbered_file(items, items::ItemTable::record_length, key)),
            tagged(2, testkit::numbered_file(skills, skills::SkillTable::record_length, key)),
            tagged(3, sets)};
}

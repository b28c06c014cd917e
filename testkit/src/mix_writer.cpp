/*
 * Turns mix recipes into the bytes of a mix table file. mix_record lays out one recipe at fixed
 * offsets, and the mix_file overloads put a header of eight counts before the records. The
 * overload that takes recipe lists works out the counts itself; the other takes them as given, so
 * a test can make them disagree with the records.
 */
#include <testkit/mix_writer.hpp>

namespace testkit {

using vorn_3d::mix::Recipe;

Record mix_record(const Recipe& recipe) {
    Record r(Recipe::record_length);
    for (std::size_t i = 0; i < 2; ++i)
        r.i32(4 * i, recipe.kept_head[i]);
    for (std::size_t i = 0; i < 3; ++i)
        r.i32(8 + 4 * i, recipe.name_texts[i]);
    for (std::size_t i = 0; i < 6; ++i)
        r.i32(20 + 4 * i, recipe.kept_values[i]);
    r.i32(44, recipe.result_code).i32(48, recipe.result_value).i32(52, recipe.level);
    r.u8(56, recipe.price_mode).i32(60, recipe.price);
    // The count is the real number of tokens, even above max_tokens, while the loop below stops at
    // the limit. Such a record claims more than it holds.
    r.i32(64, static_cast<std::int32_t>(recipe.tokens.size()));
    // Pairs of 8 bytes start at 68, and the next field at 324 leaves room for 32.
    for (std::size_t i = 0; i < recipe.tokens.size() && i < Recipe::max_tokens; ++i)
        r.i32(68 + 8 * i, recipe.tokens[i].kind).f32(72 + 8 * i, recipe.tokens[i].value);
    r.i32(324, recipe.rate_cap).u8(328, recipe.kept_byte).u8(329, recipe.bonus_mode);
    for (std::size_t i = 0; i < recipe.slots.size() && i < Recipe::max_slots; ++i) {
        const auto& s = recipe.slots[i];
        // Slots take 40 bytes each, so the eighth ends at 652, where the slot count sits.
        const std::size_t at = 332 + 40 * i;
        r.u16(at, static_cast<std::uint16_t>(s.code_low))
            .u16(at + 2, static_cast<std::uint16_t>(s.code_high))
            .i32(at + 4, s.level_low)
            .i32(at + 8, s.level_high)
            .i32(at + 12, s.option_low)
            .i32(at + 16, s.option_high)
            .i32(at + 20, s.durability_low)
            .i32(at + 24, s.durability_high)
            .i32(at + 28, s.fewest)
            .i32(at + 32, s.most)
            .i32(at + 36, s.flags);
    }
    r.i32(652, static_cast<std::int32_t>(recipe.slots.size()));
    return r;
}

std::vector<std::uint8_t> mix_file(const std::array<std::int32_t, 8>& counts,
                                   std::span<const Record> records,
                                   const vorn_3d::data::TableKey& key) {
    Record header(vorn_3d::mix::MixTable::header_length);
    for (std::size_t k = 0; k < counts.size(); ++k)
        header.i32(4 * k, counts[k]);
    // The header is passed through table_file as a table of one record, apart from the recipes
    // that follow it.
    std::vector<std::uint8_t> out = table_file(std::span<const Record>(&header, 1), key);
    const auto body = table_file(records, key);
    out.insert(out.end(), body.begin(), body.end());
    return out;
}

std::vector<std::uint8_t> mix_file(const std::array<std::vector<Recipe>, 8>& lists,
                                   const vorn_3d::data::TableKey& key) {
    std::array<std::int32_t, 8> counts{};
    std::vector<Record> records;
    for (std::size_t k = 0; k < lists.size(); ++k) {
        counts[k] = static_cast<std::int32_t>(lists[k].size());
        // Records carry no list number, so their order must follow the counts: with counts 2, 0, 3
        // the third list starts at record 2.
        for (const Recipe& recipe : lists[k])
            records.push_back(mix_record(recipe));
    }
    return mix_file(counts, records, key);
}

}  // namespace testkit

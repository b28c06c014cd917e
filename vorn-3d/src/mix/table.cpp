/*
 * Reads the mix recipe table from bytes into one recipe list per mix kind. `load` fetches the file
 * and hands it to `parse`, which unscrambles the header, then walks the records kind by kind with
 * one running offset and passes each unscrambled record to `parse_recipe`. Input that stops early
 * ends the walk and keeps the recipes read so far.
 */
#include "mix/table.hpp"

#include "tables/records.hpp"

#include <vorn_client/log.hpp>

#include <algorithm>

namespace vorn_3d::mix {

namespace {

// The sign is tested before the cast, which would turn a negative count into a huge one: -1 gives
// 0, and 40 with a maximum of 32 gives 32.
std::size_t clamped_count(std::int32_t count, std::size_t max) {
    return count <= 0 ? 0 : std::min(static_cast<std::size_t>(count), max);
}

}  // namespace

Recipe parse_recipe(std::span<const std::uint8_t, Recipe::record_length> fixed) {
    const std::span<const std::uint8_t> r(fixed);
    using records::i32_at;
    Recipe recipe;
    for (std::size_t i = 0; i < 2; ++i)
        recipe.kept_head[i] = i32_at(r, 4 * i);
    for (std::size_t i = 0; i < 3; ++i)
        recipe.name_texts[i] = i32_at(r, 8 + 4 * i);
    for (std::size_t i = 0; i < 6; ++i)
        recipe.kept_values[i] = i32_at(r, 20 + 4 * i);
    recipe.result_code = i32_at(r, 44);
    recipe.result_value = i32_at(r, 48);
    recipe.level = i32_at(r, 52);
    recipe.price_mode = r[56];
    recipe.price = i32_at(r, 60);

    // The 32 tokens of 8 bytes from byte 68 end at 324, where the rate cap lies; without the clamp
    // a larger count would read other fields as tokens.
    const std::size_t tokens = clamped_count(i32_at(r, 64), Recipe::max_tokens);
    recipe.tokens.reserve(tokens);
    for (std::size_t i = 0; i < tokens; ++i) {
        const std::size_t at = 68 + 8 * i;
        recipe.tokens.push_back(Token{i32_at(r, at), records::f32_at(r, at + 4)});
    }
    recipe.rate_cap = i32_at(r, 324);
    recipe.kept_byte = r[328];
    recipe.bonus_mode = r[329];

    // The count lies behind its array: 8 slots of 40 bytes from byte 332 end at 652.
    const std::size_t slots = clamped_count(i32_at(r, 652), Recipe::max_slots);
    recipe.slots.reserve(slots);
    for (std::size_t i = 0; i < slots; ++i) {
        const std::size_t at = 332 + 40 * i;
        recipe.slots.push_back(Slot{
            .code_low = records::i16_at(r, at),
            .code_high = records::i16_at(r, at + 2),
            .level_low = i32_at(r, at + 4),
            .level_high = i32_at(r, at + 8),
            .option_low = i32_at(r, at + 12),
            .option_high = i32_at(r, at + 16),
            .durability_low = i32_at(r, at + 20),
            .durability_high = i32_at(r, at + 24),
            .fewest = i32_at(r, at + 28),
            .most = i32_at(r, at + 32),
            .flags = i32_at(r, at + 36),
        });
    }
    return recipe;
}

MixTable MixTable::parse(std::span<const std::uint8_t> bytes, const data::TableKey& key) {
    std::array<std::vector<Recipe>, kinds> lists;
    if (bytes.size() < header_length)
        return MixTable(std::move(lists));

    std::array<std::uint8_t, header_length> header{};
    std::copy_n(bytes.begin(), header_length, header.begin());
    records::record_step(header, key);

    std::size_t at = header_length;
    std::array<std::uint8_t, Recipe::record_length> record{};
    for (std::size_t kind = 0; kind < kinds; ++kind) {
        const std::int32_t count = records::i32_at(header, 4 * kind);
        for (std::int32_t n = 0; n < count; ++n) {
            // `at` never passes the end, so the subtraction cannot wrap. With header counts 3 and
            // 1 but only two whole records, kind 0 gets two recipes and kind 1 none.
            if (bytes.size() - at < Recipe::record_length)
                return MixTable(std::move(lists));
            std::copy_n(bytes.begin() + static_cast<std::ptrdiff_t>(at), record.size(),
                        record.begin());
            records::record_step(record, key);
            lists[kind].push_back(parse_recipe(record));
            at += Recipe::record_length;
        }
    }
    return MixTable(std::move(lists));
}

MixTable MixTable::load(const data::DataDir& data, const data::TableKey& key) {
    constexpr const char* name = "Local\\Mix.bmd";
    const auto bytes = data.read(name);
    if (!bytes) {
        vorn_client::log::logger("vorn_3d::mix").warn("{}: {}", name, bytes.error().message);
        return MixTable();
    }
    return parse(*bytes, key);
}

// The span points into the table's own lists and must not outlive the table.
std::span<const Recipe> MixTable::recipes(std::size_t kind) const {
    if (kind >= kinds)
        return {};
    return lists_[kind];
}

}  // namespace vorn_3d::mix

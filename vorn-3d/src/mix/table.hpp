#pragma once
// The mix recipes of "Local\Mix.bmd": a 32-byte header of eight recipe counts (i32, one per mix
// kind), then the 656-byte records of kind 0, kind 1 and so on. Every record, the header
// included, is unscrambled on its own by the table record step.

#include "data/data.hpp"
#include "data/keys.hpp"

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace vorn_3d::mix {

// One formula token: a kind and its value.
struct Token {
    std::int32_t kind = 0;
    float value = 0;
    friend bool operator==(const Token&, const Token&) = default;
};

// What an ingredient slot takes; codes are group × 512 + index.
struct Slot {
    std::int32_t code_low = 0;
    std::int32_t code_high = 0;
    std::int32_t level_low = 0;
    std::int32_t level_high = 0;
    std::int32_t option_low = 0;
    std::int32_t option_high = 0;
    std::int32_t durability_low = 0;
    std::int32_t durability_high = 0;
    std::int32_t fewest = 0;  // items in the slot
    std::int32_t most = 0;
    // bit 0 excellent, bit 1 level figure of 380 or more, bit 2 set item, bit 3 never present
    std::int32_t flags = 0;
    friend bool operator==(const Slot&, const Slot&) = default;
};

struct Recipe {
    static constexpr std::size_t record_length = 656;
    static constexpr std::size_t max_tokens = 32;
    static constexpr std::size_t max_slots = 8;

    std::array<std::int32_t, 2> kept_head{};    // bytes 0..7
    std::array<std::int32_t, 3> name_texts{};   // text numbers; the second and third 0 for none
    std::array<std::int32_t, 6> kept_values{};  // bytes 20..43
    std::int32_t result_code = -1;
    std::int32_t result_value = 0;
    std::int32_t level = 0;       // the character level the mix requires
    std::uint8_t price_mode = 0;  // 'A', 'B' or 'C'; anything else has no price
    std::int32_t price = 0;
    std::vector<Token> tokens;
    std::int32_t rate_cap = 0;
    std::uint8_t kept_byte = 0;   // byte 328
    std::uint8_t bonus_mode = 0;  // 'A': bonus items may stay in the box and raise the rate
    std::vector<Slot> slots;

    friend bool operator==(const Recipe&, const Recipe&) = default;
};

class MixTable {
public:
    static constexpr std::size_t kinds = 8;
    static constexpr std::size_t header_length = 32;

    MixTable() = default;
    explicit MixTable(std::array<std::vector<Recipe>, kinds> lists) : lists_(std::move(lists)) {}

    // Reads "Local\Mix.bmd"; a file that cannot be read logs a warning and gives eight empty
    // lists.
    static MixTable load(const data::DataDir& data, const data::TableKey& key);
    static MixTable load(const data::DataDir& data) { return load(data, data.keys().table); }
    // Never fails: a short file gives its whole records, and counts are clamped.
    static MixTable parse(std::span<const std::uint8_t> bytes,
                          const data::TableKey& key = data::default_table_key());

    // The recipes of mix kind 0..7 in file order; empty for any other kind.
    std::span<const Recipe> recipes(std::size_t kind) const;

private:
    std::array<std::vector<Recipe>, kinds> lists_;
};

// One record's fields from its unscrambled bytes (exactly 656).
Recipe parse_recipe(std::span<const std::uint8_t, Recipe::record_length> record);

}  // namespace vorn_3d::mix

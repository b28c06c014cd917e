#pragma once
// The item sets: which set an item belongs to at each set level ("Local\ItemSetType.bmd"), and
// each set's name and size ("Local\ItemSetOption.bmd").

#include "data/data.hpp"
#include "data/keys.hpp"

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace vorn_3d::items::sets {

// One worn slot: whether it holds an item, the item code and the item's set byte (its low two
// bits are the set level, 0 for an item that is not a set item).
struct Worn {
    bool present = false;
    std::uint16_t code = 0;
    std::uint8_t set = 0;
};

// The 12 worn slots in the game's order.
using WornGear = std::array<Worn, 12>;

class ItemSets {
public:
    static constexpr std::size_t type_record_length = 4;
    static constexpr std::size_t max_types = 8192;
    static constexpr std::size_t option_record_length = 108;
    static constexpr std::size_t max_options = 64;

    // The set numbers of one item code at set levels 1, 2 and 3; 1..254 is a set, 0 and 255
    // none.
    using Type = std::array<std::uint8_t, 3>;

    ItemSets() = default;
    ItemSets(std::vector<Type> types, std::vector<std::string> names,
             std::vector<std::uint8_t> sizes)
        : types_(std::move(types)), names_(std::move(names)), sizes_(std::move(sizes)) {}

    // Reads both files; a file that cannot be read gives empty lists.
    static ItemSets load(const data::DataDir& data, const data::TableKey& key);
    static ItemSets load(const data::DataDir& data) { return load(data, data.keys().table); }
    // From the scrambled bytes of the two files.
    static ItemSets parse(std::vector<std::uint8_t> type_bytes,
                          std::vector<std::uint8_t> option_bytes,
                          const data::TableKey& key = data::default_table_key());

    std::span<const Type> types() const { return types_; }
    std::span<const std::string> names() const { return names_; }
    std::span<const std::uint8_t> sizes() const { return sizes_; }

    // Whether the worn items complete a set.
    bool whole_set_worn(const WornGear& worn) const;

private:
    std::vector<Type> types_;
    std::vector<std::string> names_;
    std::vector<std::uint8_t> sizes_;
};

}  // namespace vorn_3d::items::sets

#pragma once
// The item table: the whole 84-byte records of "Local\item.bmd" after the record step.
// Each group has room for 512 records: item (group, index) is record group × 512 + index.
//
// Fields (little-endian): 0 name (30-byte text field), 36/37 width/height in inventory cells,
// 43 the speed byte, 64 (i32) the fixed value in gold; the other bytes belong to the item
// option rules, which read them where they stand.

#include "data/data.hpp"
#include "data/keys.hpp"

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace vorn_3d::items {

class ItemTable {
public:
    static constexpr std::size_t record_length = 84;
    static constexpr std::size_t per_group = 512;
    static constexpr std::size_t name_length = 30;

    ItemTable() = default;
    // Takes bytes that are already unscrambled.
    explicit ItemTable(std::vector<std::uint8_t> bytes) : bytes_(std::move(bytes)) {}

    // Reads "Local\item.bmd" cut to whole records; a file that cannot be read gives an empty
    // table, silently like the other tables.
    static ItemTable load(const data::DataDir& data, const data::TableKey& key);
    static ItemTable load(const data::DataDir& data) { return load(data, data.keys().table); }

    // The record offset of an item code (group × 512 + index).
    static constexpr std::size_t offset_of(std::size_t code) { return code * record_length; }
    static constexpr std::size_t code_of(std::uint8_t group, std::uint8_t index) {
        return std::size_t{group} * per_group + index;
    }

    // The decoded name; empty when the table is too short to hold the 30 name bytes.
    std::string name(std::uint8_t group, std::uint8_t index) const;

    // The record of an item code, cut short (or empty) where the table ends.
    std::span<const std::uint8_t> record(std::size_t code) const;

    std::span<const std::uint8_t> bytes() const { return bytes_; }

private:
    std::vector<std::uint8_t> bytes_;
};

}  // namespace vorn_3d::items

#pragma once
// Item tables built record by record, and items with their option bytes.

#include "items/table.hpp"

#include <testkit/table_writer.hpp>
#include <vorn_client/items.hpp>

#include <cstdint>
#include <map>
#include <vector>

namespace items_test {

using vorn_3d::items::ItemTable;

inline std::size_t code(std::uint8_t group, std::uint8_t index) {
    return ItemTable::code_of(group, index);
}

// A table whose records are zero but for the given ones; it ends with the highest record.
struct Table {
    std::map<std::size_t, testkit::Record> records;

    testkit::Record& at(std::uint8_t group, std::uint8_t index) {
        return records.try_emplace(code(group, index), ItemTable::record_length).first->second;
    }
    ItemTable build() const {
        std::vector<std::uint8_t> bytes;
        for (const auto& [c, r] : records) {
            bytes.resize((c + 1) * ItemTable::record_length);
            std::copy(r.bytes().begin(), r.bytes().end(),
                      bytes.begin() + static_cast<std::ptrdiff_t>(c * ItemTable::record_length));
        }
        return ItemTable(std::move(bytes));
    }
};

// The options word of an item: level byte | excellent byte << 8 | set byte << 16.
inline std::uint32_t flags(std::uint8_t level, std::uint8_t level_low = 0,
                           std::uint8_t excellent = 0, std::uint8_t set = 0) {
    return std::uint32_t(level << 3 | level_low) | std::uint32_t(excellent) << 8 |
           std::uint32_t(set) << 16;
}

inline vorn_client::items::Item item(std::uint8_t group, std::uint8_t index, std::uint8_t level,
                                     std::uint8_t durability, std::uint8_t excellent = 0,
                                     std::uint8_t set = 0, std::uint8_t level_low = 0) {
    vorn_client::items::Item it;
    it.group = group;
    it.index = index;
    it.level = level;
    it.durability = durability;
    it.wire = {index,      static_cast<std::uint8_t>(level << 3 | level_low),
               durability, excellent,
               set,        static_cast<std::uint8_t>(group << 4),
               0};
    return it;
}

}  // namespace items_test

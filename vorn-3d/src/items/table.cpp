/*
 * Loads the item records into one unscrambled byte block and hands out views and names from it by
 * item code. Group 13, index 19 is code 6675, for example, and its record starts at byte 560700.
 */
#include "items/table.hpp"

#include "tables/records.hpp"

#include <algorithm>

namespace vorn_3d::items {

ItemTable ItemTable::load(const data::DataDir& data, const data::TableKey& key) {
    // A piece after the last whole record would stay scrambled: it is no record, so it goes.
    std::vector<std::uint8_t> bytes = records::read_or_empty(data, "Local\\item.bmd");
    bytes.resize(bytes.size() / record_length * record_length);
    records::records_step(bytes, record_length, key);
    return ItemTable(std::move(bytes));
}

std::string ItemTable::name(std::uint8_t group, std::uint8_t index) const {
    const auto rec = record(code_of(group, index));
    if (rec.size() < name_length)
        return {};
    return records::text_field(rec.first(name_length));
}

// The view points into the table's own bytes, so it must not outlive the table. The first test
// bounds the code before it is multiplied into an offset; the second catches a code just past the
// last record.
std::span<const std::uint8_t> ItemTable::record(std::size_t code) const {
    if (code > bytes_.size() / record_length)
        return {};
    const std::size_t at = offset_of(code);
    if (at >= bytes_.size())
        return {};
    return std::span<const std::uint8_t>(bytes_).subspan(at).first(
        std::min(record_length, bytes_.size() - at));
}

}  // namespace vorn_3d::items

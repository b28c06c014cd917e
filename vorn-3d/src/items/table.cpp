#include "items/table.hpp"

#include "tables/records.hpp"

#include <algorithm>

namespace vorn_3d::items {

ItemTable ItemTable::load(const data::DataDir& data, const data::TableKey& key) {
    return ItemTable(records::read_records(data, "Local\\item.bmd", record_length, key));
}

std::string ItemTable::name(std::uint8_t group, std::uint8_t index) const {
    const auto rec = record(code_of(group, index));
    if (rec.size() < name_length)
        return {};
    return records::text_field(rec.first(name_length));
}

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

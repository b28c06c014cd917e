/*
 * Loads item names and sizes from a text table and labels items by group and index. The file is
 * read by load(), turned into entries by parse(), and searched by get() and label() through one
 * combined key.
 */
#include <vorn_client/item_names.hpp>

#include <vorn_client/debug.hpp>
#include <vorn_client/log.hpp>
#include <vorn_client/text_table.hpp>

#include <fmt/format.h>

namespace vorn_client::items {

namespace {

// The item name is taken from the last of these fields, f[15].
constexpr std::size_t kFields = 16;

// Group in the high byte, index in the low one, so pairs never collide: group 14 with index 20
// gives 0x0E14.
std::uint16_t key(std::uint8_t group, std::uint8_t index) {
    return static_cast<std::uint16_t>(group << 8 | index);
}

}  // namespace

std::string debug_form(const ItemEntry& entry) {
    return debug::record("ItemEntry", {{"name", debug::form(entry.name)},
                                       {"width", debug::form(entry.width)},
                                       {"height", debug::form(entry.height)}});
}

// The first field is group and index in hexadecimal around a dash, as in E-14; width and height
// are decimal. A record with a malformed or oversized number is dropped, and a repeated item
// replaces the earlier one.
ItemNames ItemNames::parse(std::string_view text) {
    using text_table::parse_unsigned;
    ItemNames table;
    text_table::for_each_record(text, kFields, [&](std::span<const std::string_view> f) {
        auto dash = f[0].find('-');
        if (dash == std::string_view::npos)
            return;
        auto group = parse_unsigned(f[0].substr(0, dash), 16, 0xFF);
        auto index = parse_unsigned(f[0].substr(dash + 1), 16, 0xFF);
        auto width = parse_unsigned(f[1], 10, 0xFF);
        auto height = parse_unsigned(f[2], 10, 0xFF);
        if (!group || !index || !width || !height)
            return;
        table.entries_[key(static_cast<std::uint8_t>(*group), static_cast<std::uint8_t>(*index))] =
            ItemEntry{std::string(f[15]), static_cast<std::uint8_t>(*width),
                      static_cast<std::uint8_t>(*height)};
    });
    return table;
}

// An unreadable file is not fatal: it is logged, and the empty table makes label() fall back to
// bare ids.
ItemNames ItemNames::load(const std::filesystem::path& data_dir) {
    std::filesystem::path path;
    auto text = text_table::read_utf8(data_dir, "ItemAttrs.txt", &path);
    if (!text) {
        log::logger("vorn_client::items").warn("cannot read {}: {}", path.string(), text.error());
        return {};
    }
    return parse(*text);
}

// Returns a pointer into the table, or null for an unknown item; it must not outlive the table.
const ItemEntry* ItemNames::get(std::uint8_t group, std::uint8_t index) const {
    auto it = entries_.find(key(group, index));
    return it == entries_.end() ? nullptr : &it->second;
}

std::string ItemNames::label(std::uint8_t group, std::uint8_t index) const {
    auto id = fmt::format("{:X}-{:02X}", group, index);
    if (const auto* entry = get(group, index))
        return fmt::format("{} ({})", entry->name, id);
    return id;
}

}  // namespace vorn_client::items

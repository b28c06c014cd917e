#pragma once
// The item attribute table: each item identity (group, index) with its display name and its
// size in inventory cells, read once from `ItemAttrs.txt` and shared read-only.

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <unordered_map>

namespace vorn_client::items {

struct ItemEntry {
    std::string name;
    std::uint8_t width = 0;   // cells
    std::uint8_t height = 0;  // cells
    friend bool operator==(const ItemEntry&, const ItemEntry&) = default;
};

// ItemEntry { name: "Blade", width: 2, height: 3 }
std::string debug_form(const ItemEntry& entry);

class ItemNames {
public:
    // The records of a table's text (16 fields a line: id, w, h, twelve unread columns, name;
    // the id is group and index in hexadecimal joined by "-"). Bad lines are skipped; a later
    // record for the same id replaces the earlier one.
    static ItemNames parse(std::string_view text);

    // Reads `ItemAttrs.txt` in the data folder. When it cannot be read, logs a warning under
    // `vorn_client::items` and gives an empty table, so every label falls back to the identity.
    static ItemNames load(const std::filesystem::path& data_dir);

    // The entry of an identity, or null.
    const ItemEntry* get(std::uint8_t group, std::uint8_t index) const;

    // "Blade (7-0A)" with an entry, "7-0A" without.
    std::string label(std::uint8_t group, std::uint8_t index) const;
    template <class Item>
    requires requires(const Item& i) {
        i.group;
        i.index;
    }
    std::string label(const Item& item) const {
        return label(static_cast<std::uint8_t>(item.group), static_cast<std::uint8_t>(item.index));
    }

    std::size_t size() const { return entries_.size(); }
    bool empty() const { return entries_.empty(); }

private:
    std::unordered_map<std::uint16_t, ItemEntry> entries_;  // key: group << 8 | index
};

}  // namespace vorn_client::items

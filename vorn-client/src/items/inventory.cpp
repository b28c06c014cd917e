/*
 * Keeps items by slot and tracks which item levels are known. Inventory hands out copies, so
 * changes must go through its methods. LevelMap separately records levels for entries that already
 * exist.
 */
#include <vorn_client/items/inventory.hpp>

#include <algorithm>

namespace vorn_client::items {

std::optional<Item> Inventory::get(std::uint8_t slot) const {
    auto it = slots_.find(slot);
    if (it == slots_.end())
        return std::nullopt;
    return it->second;
}

void Inventory::put(std::uint8_t slot, const Item& item) {
    slots_[slot] = item;
}

// Drops everything held before; if a slot is listed twice, its last item stays.
void Inventory::replace(const std::vector<proto::msg::SlotItem>& items) {
    slots_.clear();
    for (const auto& [slot, item] : items)
        slots_[slot] = item;
}

// Returns true only for a real change. The wire copy is updated along with the field, because
// Item::decode reads durability from byte 2.
bool Inventory::set_durability(std::uint8_t slot, std::uint8_t durability) {
    auto it = slots_.find(slot);
    if (it == slots_.end() || it->second.durability == durability)
        return false;
    it->second.durability = durability;
    it->second.wire[2] = durability;
    return true;
}

std::optional<Item> Inventory::remove(std::uint8_t slot) {
    auto it = slots_.find(slot);
    if (it == slots_.end())
        return std::nullopt;
    Item item = it->second;
    slots_.erase(it);
    return item;
}

// Removes and returns the item; an absent list and a missing slot both give nothing.
std::optional<Item> take_from(std::optional<WindowList>& list, std::uint8_t slot) {
    if (!list)
        return std::nullopt;
    auto it = std::ranges::find(*list, slot, &proto::msg::SlotItem::slot);
    if (it == list->end())
        return std::nullopt;
    Item item = it->item;
    list->erase(it);
    return item;
}

// Fills in the level of an existing entry and never creates one.
bool LevelMap::told(std::uint8_t box, std::uint8_t slot, std::uint8_t level) {
    auto it = entries.find({box, slot});
    if (it == entries.end())
        return false;
    it->second.known = true;
    it->second.level = level;
    return true;
}

// Box 0 stands for the inventory here.
std::optional<std::uint8_t> LevelMap::inventory(std::uint8_t slot) const {
    auto it = entries.find({0, slot});
    if (it == entries.end() || !it->second.known)
        return std::nullopt;
    return it->second.level;
}

}  // namespace vorn_client::items

#pragma once
// The own inventory, the item lists of the open windows, and what is known of the pets'
// levels.

#include <vorn_client/items.hpp>
#include <vorn_client/proto/msg/records.hpp>

#include <cstdint>
#include <map>
#include <optional>
#include <utility>
#include <vector>

namespace vorn_client::items {

// Inventory slot to item, in ascending slot order.
class Inventory {
public:
    using Map = std::map<std::uint8_t, Item>;

    std::optional<Item> get(std::uint8_t slot) const;
    // Stores the item, replacing one already in the slot.
    void put(std::uint8_t slot, const Item& item);
    // The inventory becomes exactly the listed pairs; a slot listed twice keeps the later one.
    void replace(const std::vector<proto::msg::SlotItem>& items);
    // Sets the durability (and the item's third wire byte) when the slot holds an item whose
    // durability differs; whether it changed.
    bool set_durability(std::uint8_t slot, std::uint8_t durability);
    // Takes the item out of the slot.
    std::optional<Item> remove(std::uint8_t slot);

    const Map& slots() const { return slots_; }
    Map::const_iterator begin() const { return slots_.begin(); }
    Map::const_iterator end() const { return slots_.end(); }
    std::size_t size() const { return slots_.size(); }
    bool empty() const { return slots_.empty(); }

    bool operator==(const Inventory&) const = default;

private:
    Map slots_;
};

// The items of an open window (warehouse, fusion kiln box, pet box, our side of a trade), in
// the order they arrived.
using WindowList = std::vector<proto::msg::SlotItem>;

// Removes the first pair with that slot and gives its item; none when the window is closed
// (`list` absent) or holds nothing there.
std::optional<Item> take_from(std::optional<WindowList>& list, std::uint8_t slot);

// What is known of one pet item's level.
struct LevelEntry {
    Item item;
    bool known = false;
    std::uint8_t level = 0;
    bool operator==(const LevelEntry&) const = default;
};

// (box, slot) to the pet item there and its level as last told.
class LevelMap {
public:
    using Key = std::pair<std::uint8_t, std::uint8_t>;
    using Map = std::map<Key, LevelEntry>;

    // Records the told level for an existing key; false when the key is not there.
    bool told(std::uint8_t box, std::uint8_t slot, std::uint8_t level);
    // The known level of the item in inventory slot `slot` (box 0).
    std::optional<std::uint8_t> inventory(std::uint8_t slot) const;

    Map entries;
    bool operator==(const LevelMap&) const = default;
};

// The ashen steed items' levels.
struct PetLevels : LevelMap {};
// The raven items' levels.
struct Ravens : LevelMap {};

}  // namespace vorn_client::items

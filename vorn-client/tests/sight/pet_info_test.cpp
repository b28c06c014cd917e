// The server's word on a pet item: its level at a place and slot, and its durability while it
// lies in the inventory.

#include <vorn_client/client/session/world.hpp>

#include <gtest/gtest.h>

namespace {

using namespace vorn_client;

items::Item pet_item(std::uint8_t index, std::uint8_t durability) {
    items::Item item;
    item.group = 13;
    item.index = index;
    item.durability = durability;
    return item;
}

TEST(PetInfo, SetsTheLevelOfAKnownPetAndTheDurabilityInTheInventory) {
    client::session::World w;
    const auto raven = pet_item(5, 200);
    const auto steed = pet_item(4, 100);
    w.inventory.edit().put(12, raven);
    w.ravens.entries[{0, 12}] = items::LevelEntry{raven, false, 0};
    w.pets.entries[{1, 4}] = items::LevelEntry{steed, false, 0};

    // The raven in the inventory: its level and its durability.
    EXPECT_TRUE(w.on_pet_info(0, 0, 12, 3, 150));
    EXPECT_EQ(w.ravens.inventory(12), 3);
    EXPECT_EQ(w.inventory->get(12)->durability, 150);

    // The steed in the warehouse: the level only; a durability there is not the inventory's.
    EXPECT_TRUE(w.on_pet_info(1, 1, 4, 7, 10));
    EXPECT_TRUE(w.pets.entries.at({1, 4}).known);
    EXPECT_EQ(w.pets.entries.at({1, 4}).level, 7);

    // Kind 0 looks in the raven record only: the steed's key is not there.
    EXPECT_FALSE(w.on_pet_info(0, 1, 4, 9, std::nullopt));
    EXPECT_EQ(w.pets.entries.at({1, 4}).level, 7);

    // A slot the record does not know, without a durability: nothing.
    EXPECT_FALSE(w.on_pet_info(0, 0, 30, 1, std::nullopt));
    // A durability for an inventory slot the record lacks still counts.
    w.inventory.edit().put(20, pet_item(5, 80));
    EXPECT_TRUE(w.on_pet_info(0, 0, 20, 1, 60));
    EXPECT_EQ(w.inventory->get(20)->durability, 60);
    EXPECT_FALSE(w.ravens.entries.contains({0, 20}));
}

}  // namespace

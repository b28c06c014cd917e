/*
 * Decodes an item from its seven wire bytes, which it also keeps unchanged beside the decoded
 * fields, and formats items as text.
 */
#include <vorn_client/items.hpp>

#include <vorn_client/debug.hpp>

namespace vorn_client::items {

Item Item::decode(std::span<const std::uint8_t, 7> w) {
    Item item;
    item.group = w[5] >> 4;
    item.index = w[0];
    // The level sits in bits 3 to 6: 0x58 >> 3 is 11, and the mask drops bit 7.
    item.level = (w[1] >> 3) & 0x0F;
    item.durability = w[2];
    std::copy(w.begin(), w.end(), item.wire.begin());
    return item;
}

std::string display(const Item& item) {
    return fmt::format("{:X}-{:02X}", item.group, item.index);
}

std::string debug_form(const Item& item) {
    return debug::record("Item", {{"group", debug::form(item.group)},
                                  {"index", debug::form(item.index)},
                                  {"level", debug::form(item.level)},
                                  {"durability", debug::form(item.durability)}});
}

}  // namespace vorn_client::items

/*
 * Tracks the items both sides have placed in a trade, with at most one entry per slot after a put.
 * Changes on either side clear our_ok, so an earlier agreement does not carry over to altered
 * contents.
 */
#include <vorn_client/trade.hpp>

#include <algorithm>

namespace vorn_client::trade {

namespace {
void drop_slot(items::WindowList& list, std::uint8_t slot) {
    std::erase_if(list, [slot](const proto::msg::SlotItem& e) { return e.slot == slot; });
}
}  // namespace

void Trade::we_put(std::uint8_t slot, const items::Item& item) {
    drop_slot(ours, slot);
    ours.push_back({slot, item});
    our_ok = false;
}

std::optional<items::Item> Trade::we_took(std::uint8_t slot) {
    auto it = std::ranges::find(ours, slot, &proto::msg::SlotItem::slot);
    // Nothing was removed, so our_ok is left alone.
    if (it == ours.end())
        return std::nullopt;
    // Copied out first, because erase invalidates the iterator.
    items::Item item = it->item;
    ours.erase(it);
    our_ok = false;
    return item;
}

void Trade::they_put(std::uint8_t slot, const items::Item& item) {
    drop_slot(theirs, slot);
    theirs.push_back({slot, item});
    our_ok = false;
}

void Trade::they_took(std::uint8_t slot) {
    drop_slot(theirs, slot);
    our_ok = false;
}

}  // namespace vorn_client::trade

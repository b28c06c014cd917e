#pragma once
// An open trade with another player.

#include <vorn_client/items/inventory.hpp>

#include <cstdint>
#include <optional>
#include <string>

namespace vorn_client::trade {

struct Trade {
    std::string partner;
    items::WindowList ours;
    items::WindowList theirs;
    std::uint32_t our_money = 0;  // our accepted money offer
    std::uint32_t their_money = 0;
    std::uint16_t partner_level = 0;
    bool our_ok = false;  // our confirmation
    bool their_ok = false;

    // Each change of an offer clears our confirmation: it must be given again.
    void we_put(std::uint8_t slot, const items::Item& item);
    std::optional<items::Item> we_took(std::uint8_t slot);
    void they_put(std::uint8_t slot, const items::Item& item);
    void they_took(std::uint8_t slot);

    bool operator==(const Trade&) const = default;
};

}  // namespace vorn_client::trade

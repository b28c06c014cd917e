#pragma once
// Success values that NPC windows, mixing and event-time questions answer with.

#include <vorn_client/items.hpp>
#include <vorn_client/proto/msg/records.hpp>

#include <cstdint>
#include <optional>
#include <variant>
#include <vector>

namespace vorn_client::client {

// One entry of a shop's offer: the shop slot and the item.
using ShopItem = proto::msg::SlotItem;

// What an NPC opened when spoken to.
struct Answer {
    struct Window {  // a window of a kind
        std::uint8_t kind = 0;
        bool operator==(const Window&) const = default;
    };
    struct ServerCommand {
        std::uint8_t kind = 0;
        std::uint8_t arg = 0;
        bool operator==(const ServerCommand&) const = default;
    };
    struct GuildMaster {  // the guild master's window
        bool operator==(const GuildMaster&) const = default;
    };
    std::variant<Window, ServerCommand, GuildMaster> what;
    bool operator==(const Answer&) const = default;
};

// What a mix or a revival gave: the item made, or the box's contents after a failure.
struct Mixed {
    std::variant<items::Item, std::vector<proto::msg::SlotItem>> what;
    bool operator==(const Mixed&) const = default;
};

// The server's time value for an event; none when the server gives 0.
using Opens = std::optional<std::uint8_t>;

}  // namespace vorn_client::client

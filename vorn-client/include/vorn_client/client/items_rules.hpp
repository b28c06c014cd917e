#pragma once
// The item commands' rules and the item answers' state changes: the four item moves, using an
// item, applying a jewel and picking up (checks in the order that decides the refusal), and the
// server's answers to a pickup, a move, a removal or durability change, a purchase and a sale.
//
// Checks take the in-world state (null outside the world) and whether their pending reply is
// occupied. Answer handlers take the key of the pending reply they complete (none when it is
// empty), change the world and give what to publish, emit and answer.

#include <vorn_client/client/command.hpp>
#include <vorn_client/client/errors.hpp>
#include <vorn_client/client/request.hpp>
#include <vorn_client/client/session/world.hpp>
#include <vorn_client/item_names.hpp>
#include <vorn_client/proto/msg/types.hpp>

#include <cstdint>
#include <expected>
#include <optional>
#include <utility>

namespace vorn_client::client::items_rules {

// The place bytes of item moves.
namespace place {
inline constexpr std::uint8_t inventory = 0;
inline constexpr std::uint8_t trade = 1;
inline constexpr std::uint8_t warehouse = 2;
inline constexpr std::uint8_t kiln = 3;  // 6 + the mix kind while a harmony window is open
inline constexpr std::uint8_t pet_box = 5;
}  // namespace place

// Which list a place byte names; any unknown number is the inventory.
enum class Box : std::uint8_t { Inventory, Trade, Warehouse, Kiln, PetBox };
Box box_of(std::uint8_t place);

// The kiln's place byte for the open mixing window.
std::uint8_t kiln_place(std::uint8_t mix_kind);

// The pending item move: where from and where to.
struct MoveKey {
    std::uint8_t from_place = 0;
    std::uint8_t from_slot = 0;
    std::uint8_t to_place = 0;
    std::uint8_t to_slot = 0;
    bool operator==(const MoveKey&) const = default;
};

// `busy` in the four moves: an item move is pending.
std::expected<Request<MoveKey>, MoveError> move_item(const session::World* world, bool busy,
                                                     std::uint8_t from, std::uint8_t to);
std::expected<Request<MoveKey>, MoveError> store(const session::World* world, bool busy,
                                                 std::uint8_t slot, std::uint8_t warehouse_slot);
std::expected<Request<MoveKey>, MoveError> warehouse_move(const session::World* world, bool busy,
                                                          std::uint8_t from, std::uint8_t to,
                                                          bool to_inventory);
std::expected<Request<MoveKey>, MoveError> chaos_move(const session::World* world, bool busy,
                                                      std::uint8_t from, std::uint8_t to,
                                                      BoxMove how);

// `busy`: a use or a jewel reply is pending. Keyed by the slot used.
std::expected<Request<std::uint8_t>, UseError> use_item(const session::World* world, bool busy,
                                                        std::uint8_t slot);

// The pending jewel: the jewel's slot and the target's.
struct JewelKey {
    std::uint8_t jewel = 0;
    std::uint8_t target = 0;
    bool operator==(const JewelKey&) const = default;
};

// `busy`: a use or a jewel reply is pending.
std::expected<Request<JewelKey>, UseError> apply_jewel(const session::World* world, bool busy,
                                                       std::uint8_t jewel_slot,
                                                       std::uint8_t target_slot);

// `busy`: a pickup reply is pending. Keyed by the ground item's id.
std::expected<Request<std::uint16_t>, PickupError> pick_up(const session::World* world, bool busy,
                                                           std::uint16_t ground_id);

// ---- answers

// The server's answer to a pickup; `pending`: the ground id the pending pickup named. A refusal
// publishes and answers without a change; an item or money changes the inventory or the money,
// takes the picked-up entry out of the view, publishes and emits `PickedUp`.
Outcome<commands::PickUp::Result> on_picked_up(session::World& world,
                                               const proto::msg::Pickup& pickup,
                                               std::optional<std::uint16_t> pending,
                                               const items::ItemNames& names);

// Where the server put the moved item. Without a pending move nothing happens; another place
// than the pending destination refuses it; otherwise the item moves from its source list to
// its destination list (each only while open).
Outcome<commands::MoveItem::Result> on_item_moved(session::World& world,
                                                  std::optional<MoveKey> pending, std::uint8_t box,
                                                  std::uint8_t slot);

// A slot's item was removed (`durability` none; slot 255 refuses a use or a jewel) or its
// durability changed. `use` and `jewel` are the keys of the pending use and jewel replies.
struct ItemChange {
    bool publish = false;
    std::optional<commands::UseItem::Result> use;
    std::optional<commands::ApplyJewel::Result> jewel;
    bool operator==(const ItemChange&) const = default;
};
ItemChange on_item_change(session::World& world, std::uint8_t slot,
                          std::optional<std::uint8_t> durability, std::optional<std::uint8_t> use,
                          std::optional<JewelKey> jewel);

// The answer to a purchase: the slot and item bought, or none when refused.
Outcome<commands::Buy::Result> on_bought(session::World& world,
                                         const std::optional<proto::msg::SlotItem>& bought);

// The answer to a sale; `pending`: the slot of the pending sale. The money is stored also
// without a pending sale.
Outcome<commands::Sell::Result> on_sold(session::World& world, bool ok, std::uint32_t money,
                                        std::optional<std::uint8_t> pending);

}  // namespace vorn_client::client::items_rules

#pragma once
// The item commands' rules and the item answers' state changes: the four item moves, using an
// item, applying a jewel and picking up (checks in the order that decides the refusal), and the
// server's answers to a pickup, a move, a removal or durability change, a purchase and a sale.
//
// Checks take the in-world state (null outside the world) and whether their pending reply is
// occupied, and give the first refusal or the `Plan` the session carries out (plan.hpp).
// Answer handlers take the key of the pending reply they complete (none when it is empty),
// change the world and give the actions that publish, emit and answer.

#include <vorn_client/client/command.hpp>
#include <vorn_client/client/errors.hpp>
#include <vorn_client/client/plan.hpp>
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

using plan::MoveKey;
using plan::Plan;
using session::SlotPair;

// `busy` in the four moves: an item move is pending.
std::expected<Plan<MoveKey>, MoveError> move_item(const session::World* world, bool busy,
                                                  std::uint8_t from, std::uint8_t to);
std::expected<Plan<MoveKey>, MoveError> store(const session::World* world, bool busy,
                                              std::uint8_t slot, std::uint8_t warehouse_slot);
std::expected<Plan<MoveKey>, MoveError> warehouse_move(const session::World* world, bool busy,
                                                       std::uint8_t from, std::uint8_t to,
                                                       bool to_inventory);
std::expected<Plan<MoveKey>, MoveError> chaos_move(const session::World* world, bool busy,
                                                   std::uint8_t from, std::uint8_t to,
                                                   BoxMove how);

// `busy`: a use or a jewel reply is pending. Keyed by the slot used.
std::expected<Plan<std::uint8_t>, UseError> use_item(const session::World* world, bool busy,
                                                     std::uint8_t slot);

// `busy`: a use or a jewel reply is pending. Keyed by the jewel's slot (a) and the target's (b).
std::expected<Plan<SlotPair>, UseError> apply_jewel(const session::World* world, bool busy,
                                                    std::uint8_t jewel_slot,
                                                    std::uint8_t target_slot);

// `busy`: a pickup reply is pending. Keyed by the ground item's id.
std::expected<Plan<std::uint16_t>, PickupError> pick_up(const session::World* world, bool busy,
                                                        std::uint16_t ground_id);

// ---- answers
// Each changes the world and gives the actions that follow in order: publish, emit, complete
// the pending reply the answer is for (a completion of an empty slot drops the value).

// The additional option of an item as the log lines show it: four per option step, 0 to 28
// (the two low bits of wire byte 1 and bit 6 of wire byte 3 make the step).
std::uint8_t additional_option(const items::Item& item);

// The server's answer to a pickup; `pending`: the ground id the pending pickup named. A refusal
// publishes and answers without a change; an item or money changes the inventory or the money,
// takes the picked-up entry out of the view, publishes and emits `PickedUp`.
plan::Actions on_picked_up(session::World& world, const proto::msg::Pickup& pickup,
                           std::optional<std::uint16_t> pending, const items::ItemNames& names);

// Where the server put the moved item. Without a pending move nothing happens; another place
// than the pending destination refuses it; otherwise the item moves from its source list to
// its destination list (each only while open).
plan::Actions on_item_moved(session::World& world, std::optional<MoveKey> pending,
                            std::uint8_t box, std::uint8_t slot);

// A slot's item was removed (`durability` none; slot 255 refuses a use or a jewel) or its
// durability changed. `use` and `jewel` are the keys of the pending use and jewel replies.
plan::Actions on_item_change(session::World& world, std::uint8_t slot,
                             std::optional<std::uint8_t> durability,
                             std::optional<std::uint8_t> use, std::optional<SlotPair> jewel);

// The answer to a purchase: the slot and item bought, or none when refused.
plan::Actions on_bought(session::World& world, const std::optional<proto::msg::SlotItem>& bought);

// The answer to a sale; `pending`: the slot of the pending sale. The money is stored also
// without a pending sale.
plan::Actions on_sold(session::World& world, bool ok, std::uint32_t money,
                      std::optional<std::uint8_t> pending);

}  // namespace vorn_client::client::items_rules

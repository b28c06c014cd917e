#pragma once
// The rules of the commands that talk to NPCs and use their windows: whether we may talk to an
// NPC, the openers and closers of the shop, warehouse, fusion kiln and harmony windows, buying,
// selling, repairing, the warehouse's money and mixing.
//
// Each check takes the in-world state (null outside the world) and whether the pending replies
// that make the command busy are occupied, and gives the first refusal or the `Plan` the session
// carries out (see plan.hpp): a command that waits for the server waits under the key its
// reply is parked with, in the slot whose deadline applies. A refusal changes nothing.

#include <vorn_client/client/errors.hpp>
#include <vorn_client/client/plan.hpp>
#include <vorn_client/client/session/world.hpp>

#include <cstdint>
#include <expected>
#include <optional>

namespace vorn_client::client::npc {

// Whether we may talk to the NPC now: none, else the refusal (Dead, Busy, Gone, NotNpc,
// TooFar). `window_pending`: any of the talk, speak, warehouse-opening, buy, kiln-opening,
// trainer-opening or harmony-opening replies is pending.
std::optional<ShopError> may_talk(const session::World& world, std::uint16_t npc,
                                  bool window_pending);

// The commands that open an NPC's window by talking to it.
enum class Opener : std::uint8_t { Talk, Speak, OpenWarehouse, OpenChaos, OpenHarmony };

// Checks an opener; when it may go, clears the state the window will fill (the shop list, the
// warehouse items, the kiln box) and gives the talk request keyed by the NPC id.
std::expected<plan::Plan<std::uint16_t>, ShopError> open(session::World* world, Opener opener,
                                                         std::uint16_t npc, bool window_pending);

// The commands that close a window; never refused.
enum class Closer : std::uint8_t { CloseNpc, CloseWarehouse, CloseChaos };

// In the world, clears the window's state (closing a kiln box that holds items warns that the
// server puts them in the bag), publishing when the snapshot showed it; gives the close
// message, sent in any phase.
plan::Plan<> close(session::World* world, Closer closer);

// `busy`: a talk or a buy reply is pending. Keyed by the shop slot.
std::expected<plan::Plan<std::uint8_t>, ShopError> buy(const session::World* world, bool busy,
                                                       std::uint8_t shop_slot);

// `busy`: a sell, talk or buy reply is pending. Keyed by the inventory slot.
std::expected<plan::Plan<std::uint8_t>, ShopError> sell(const session::World* world, bool busy,
                                                        std::uint8_t slot);

// `busy`: a repair reply is pending. `by_self` repairs without a shop NPC. Keyed by the slot
// byte sent (0xFF for everything) and the by-oneself flag.
std::expected<plan::Plan<session::SlotPair>, ShopError> repair(const session::World* world,
                                                               bool busy, bool all,
                                                               std::uint8_t slot, bool by_self);

// The most money that moves in one warehouse transfer, and the bound that neither side may
// reach.
inline constexpr std::uint32_t max_transfer = 99'999'999;
inline constexpr std::uint64_t money_bound = 2'120'000'000;

// Whether a transfer may go: 1 ≤ amount ≤ 99,999,999, the receiving side stays below
// 2,120,000,000 and the giving side holds the amount. Computed in 64 bits, so no sum wraps.
bool transfer_allowed(std::uint32_t giver, std::uint32_t receiver, std::uint32_t amount);

// A deposit (we give, the warehouse receives) or a withdrawal. Nothing is awaited from the
// server: the handler answers success once the frame is written, and a failed write fails it.
std::expected<plan::Plan<>, ShopError> warehouse_gold(const session::World* world,
                                                      std::uint32_t amount, bool deposit);

// `busy`: a mix reply is pending. Keyed by the mix code.
std::expected<plan::Plan<std::uint8_t>, ShopError> chaos_mix(const session::World* world,
                                                             bool busy, std::uint8_t code);

}  // namespace vorn_client::client::npc

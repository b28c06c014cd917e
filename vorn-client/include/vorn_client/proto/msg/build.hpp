#pragma once
// One builder per request the client sends. Each returns the payload; the session frames it
// (C1 or C3) or, for the letter, passes it to the C4 encoder.
//
// Object ids are written big-endian. Directions are masked with 7. Names are the 10-byte name
// field; texts given as bytes are already GBK.

#include <vorn_client/items.hpp>
#include <vorn_client/proto/msg/types.hpp>

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace vorn_client::proto::msg {

using Payload = std::vector<std::uint8_t>;

// The most directions one walk request carries.
inline constexpr std::size_t max_walk_steps = 15;
// The longest letter text, in GBK bytes.
inline constexpr std::size_t max_letter_bytes = 1000;
// The longest name an update check sends, in bytes.
inline constexpr std::size_t max_update_name_bytes = 64;

// ---- C1

Payload char_list();
Payload create_char(std::string_view name, std::uint8_t class_number);
Payload delete_char(std::string_view name);
Payload enter(std::string_view name);
Payload add_point(Stat stat);
// D7, x, y, the step byte (first direction × 16 + n), then the first n ≤ 15 directions two to
// a byte.
Payload walk(std::uint8_t x, std::uint8_t y, std::span<const std::uint8_t> dirs);
Payload stand_at(std::uint8_t x, std::uint8_t y, std::uint8_t dir);
Payload attack(std::uint16_t target, std::uint8_t dir);
Payload turn(std::uint8_t dir);
Payload pose(std::uint8_t dir, std::uint8_t action);
Payload chat(std::string_view speaker, std::span<const std::uint8_t> text);
Payload whisper(std::string_view target, std::span<const std::uint8_t> text);
Payload ask_guild(std::uint16_t master);
Payload guild_master(std::uint8_t choice);
// The name in 8 bytes (8 zero bytes when GBK cannot encode it) and the packed mark.
Payload create_guild(std::string_view name, const std::array<std::uint8_t, 32>& mark);
Payload guild_info(std::uint32_t guild);
Payload warehouse_gold(std::uint8_t direction, std::uint32_t amount);
Payload offer_gold(std::uint32_t amount);
Payload chaos_mix(std::uint8_t code);
Payload enter_square(std::uint8_t square, std::uint8_t ticket_slot);  // square counts from 1
Payload enter_castle(std::uint8_t castle, std::uint8_t ticket_slot);
Payload enter_chaos(std::uint8_t index, std::uint8_t ticket_slot);
// The target goes out only with stance 3 (attack a target); else FF FF.
Payload raven_stance(std::uint8_t stance, std::optional<std::uint16_t> target);
Payload friend_list();
Payload add_friend(std::string_view name);
Payload answer_friend(bool yes, std::string_view name);
Payload delete_friend(std::string_view name);
Payload inbox();
// The three version numbers, then n = min(name length, 64) as one byte and n name bytes.
Payload update_check(std::uint16_t a, std::uint16_t b, std::uint16_t c,
                     std::span<const std::uint8_t> text);
Payload update_chunk(std::uint32_t file, std::uint32_t offset);

// ---- C3 (the serial byte 00 comes first)

Payload ping(std::uint32_t tick_ms);
Payload cast(std::uint8_t skill, std::uint16_t target);
Payload gate_move(std::uint8_t gate);
// At most 255 ids: the count is one byte.
Payload multi_hit(std::uint8_t skill, std::uint8_t x, std::uint8_t y,
                  std::span<const std::uint16_t> targets);
Payload area_cast(std::uint8_t skill, std::uint8_t x, std::uint8_t y, std::uint8_t heading,
                  std::optional<std::uint16_t> target);
Payload pickup(std::uint16_t ground_id);
Payload move_from(std::uint8_t from_box, std::uint8_t from_slot, const items::Item& item,
                  std::uint8_t to_box, std::uint8_t to_slot);
Payload use_item(std::uint8_t slot);
Payload apply_jewel(std::uint8_t jewel_slot, std::uint8_t target_slot);
Payload buy(std::uint8_t shop_slot);
Payload sell(std::uint8_t slot);
Payload repair(std::uint8_t slot, std::uint8_t flag);  // slot FF repairs everything
Payload ask_trade(std::uint16_t player);
Payload trade_ok(std::uint8_t flag);

// ---- C4

// The subject is cut or zero-padded to 32 bytes, the text cut to 1000 bytes; either is empty
// when GBK cannot encode it.
Payload letter(std::uint32_t number, std::string_view recipient, std::string_view subject,
               std::uint8_t b1, std::uint8_t b2, std::string_view text);

}  // namespace vorn_client::proto::msg

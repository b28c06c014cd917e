/*
 * Builds fresh worlds, items, letters and packets, so each test can change its own copy freely.
 * trading() builds on world(), which fills its view through player(). Items go through the
 * client's wire decoder and packets through its own plan functions, so expected values compare
 * equal to what the code under test makes.
 */
#pragma once
// A small in-world state for the social, event and pet tests.

#include <vorn_client/client/plan.hpp>
#include <vorn_client/client/session/world.hpp>
#include <vorn_client/items.hpp>

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace social_test {

using namespace vorn_client;
using namespace vorn_client::client;
using plan::Action;
using plan::Actions;
using plan::Publish;
using plan::Write;
using session::World;

// An item as the wire gives it: index, level, durability, group.
inline items::Item item(std::uint8_t group, std::uint8_t index, std::uint8_t level = 0,
                        std::uint8_t durability = 20) {
    // The level sits above the low three bits and the group in the high four: level 3 becomes 24
    // and group 13 becomes 208. Levels above 31 or groups above 15 would lose bits in the cast.
    std::array<std::uint8_t, 7> wire{index, static_cast<std::uint8_t>(level << 3), durability, 0,
                                     0,     static_cast<std::uint8_t>(group << 4), 0};
    return items::Item::decode(wire);
}

inline view::Player player(std::uint16_t id, std::string name,
                           std::optional<guild::Membership> guild = std::nullopt) {
    view::Player p;
    p.id = id;
    p.name = std::move(name);
    p.guild = guild;
    return p;
}

// "Ann", alive with 1000 money; Bob (7) in view, a guild master Cid (8) in view.
inline World world() {
    World w;
    w.name = "Ann";
    w.stats.money = 1000;
    w.view.players.put(player(7, "Bob"));
    w.view.players.put(player(8, "Cid", guild::Membership{42, true}));
    return w;
}

// The offer is set only in the trade record: trading(200) still has 1000 money in hand, as if 1200
// had been held before.
inline World trading(std::uint32_t our_money = 0) {
    World w = world();
    w.trade.emplace();
    w.trade->partner = "Bob";
    w.trade->our_money = our_money;
    return w;
}

inline Write c1(std::vector<std::uint8_t> p) {
    return plan::c1(std::move(p));
}
inline Write c3(std::vector<std::uint8_t> p) {
    return plan::c3(std::move(p));
}

inline friends::Letter letter(std::uint16_t number, bool is_new = false) {
    friends::Letter l;
    l.from = "Bob";
    l.subject = "hi";
    l.number = number;
    l.is_new = is_new;
    return l;
}

// The default of 10 matters to the party test, which sends 10 again as an unchanged life.
inline proto::msg::PartyMember member(std::string name, std::uint8_t tenths = 10) {
    proto::msg::PartyMember m;
    m.name = std::move(name);
    m.tenths = tenths;
    return m;
}

}  // namespace social_test

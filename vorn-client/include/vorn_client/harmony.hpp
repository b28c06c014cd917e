#pragma once
// Harmony: the window an NPC opened, the option table that prices a restore, and the three
// harmony NPC houses.

#include <vorn_client/client/errors.hpp>
#include <vorn_client/items.hpp>

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

namespace vorn_client::harmony {

// The window's kind (0 to 2, `WindowKind`'s ordinal) and its six further bytes as received.
struct Window {
    std::uint8_t kind = 0;
    std::array<std::uint8_t, 6> bytes{};
    bool operator==(const Window&) const = default;
};

// The option pool of an item, by its group.
enum class Pool : std::uint8_t { Physical, Wizardry, Defense };

std::string_view debug_name(Pool pool);

// The pool of an item group: 0..4 physical, 5 wizardry, 6..11 defense; none for others.
std::optional<Pool> pool_of_group(std::uint8_t group);

inline constexpr std::size_t levels = 14;  // harmony levels 0..13

// One harmony option.
struct Def {
    std::string name;
    std::array<std::uint32_t, levels> costs{};   // the money a restore costs, per level
    std::array<std::uint16_t, levels> values{};  // what the option grants, per level

    bool operator==(const Def&) const = default;
};

// The harmony option table, keyed by pool and option number.
class Options {
public:
    // Reads the table's rows, one a line:
    //   opt <physical|wizardry|defense> <option> <14 values> <14 costs> <name...>
    // where values and costs are comma-separated with no spaces and the name (the remaining
    // fields joined by single spaces) is not empty. Other lines, and rows with a field out of
    // form, are skipped; a later row for the same pool and option replaces the earlier one.
    static Options parse(std::string_view text);

    // What restoring the item's harmony option costs: its option's cost at its level, read
    // from wire byte b6 (option number in the high four bits, level in the low four). 0 for an
    // item with no option, no pool, an unknown option or a level above 13.
    std::uint32_t restore_cost(const items::Item& item) const;

    const Def* get(Pool pool, std::uint8_t option) const;
    std::size_t size() const { return defs_.size(); }
    bool empty() const { return defs_.empty(); }

private:
    static std::uint16_t key(Pool pool, std::uint8_t option) {
        return static_cast<std::uint16_t>(static_cast<unsigned>(pool) << 8 | option);
    }
    std::unordered_map<std::uint16_t, Def> defs_;
};

// One of the three harmony NPC houses, 0, 1 and 2.
struct House {
    std::uint8_t number = 0;

    // 368 → 0, 369 → 1, 370 → 2; none for other NPCs.
    static std::optional<House> of_npc(std::uint16_t npc);

    bool operator==(const House&) const = default;
};

// House(1)
std::string debug_form(const House& house);

}  // namespace vorn_client::harmony

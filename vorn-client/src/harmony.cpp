/*
 * Reads a text table of item options and looks up what an item's option costs to restore.
 * Options::parse() files each definition under its pool and option number; restore_cost() derives
 * the same pair from the item's group and wire bytes. House maps a small range of NPC numbers to
 * house numbers.
 */
#include <vorn_client/harmony.hpp>

#include <vorn_client/debug.hpp>
#include <vorn_client/text_table.hpp>

#include <vector>

namespace vorn_client::harmony {

namespace {

std::optional<Pool> pool_named(std::string_view word) {
    if (word == "physical")
        return Pool::Physical;
    if (word == "wizardry")
        return Pool::Wizardry;
    if (word == "defense")
        return Pool::Defense;
    return std::nullopt;
}

// A plain decimal number (digits only) no larger than `max`.
std::optional<std::uint64_t> decimal(std::string_view text, std::uint64_t max) {
    // Testing the first character here rules out a leading sign or space before parse_unsigned is
    // called.
    if (text.empty() || text.front() < '0' || text.front() > '9')
        return std::nullopt;
    return text_table::parse_unsigned(text, 10, max);
}

// Exactly `levels` numbers separated by single commas.
template <class T>
std::optional<std::array<T, levels>> number_list(std::string_view text, std::uint64_t max) {
    std::array<T, levels> out{};
    std::size_t count = 0;
    while (true) {
        auto comma = text.find(',');
        auto piece = text.substr(0, comma);
        auto value = decimal(piece, max);
        // The count is tested before the write, so a surplus number is refused and never stored
        // past the array. An empty piece fails too, which rules out doubled and trailing commas.
        if (!value || count == levels)
            return std::nullopt;
        out[count++] = static_cast<T>(*value);
        if (comma == std::string_view::npos)
            break;
        text.remove_prefix(comma + 1);
    }
    if (count != levels)
        return std::nullopt;
    return out;
}

}  // namespace

std::string_view debug_name(Pool pool) {
    switch (pool) {
        case Pool::Physical:
            return "Physical";
        case Pool::Wizardry:
            return "Wizardry";
        case Pool::Defense:
            return "Defense";
    }
    return "";
}

// Groups 0 to 4 are Physical, 5 is Wizardry and 6 to 11 Defense; higher groups have no pool and
// hence no options.
std::optional<Pool> pool_of_group(std::uint8_t group) {
    if (group <= 4)
        return Pool::Physical;
    if (group == 5)
        return Pool::Wizardry;
    if (group <= 11)
        return Pool::Defense;
    return std::nullopt;
}

// Lines that are not `opt` records, or have a field that doesn't parse, are skipped without a
// report. If a pool and option number appear twice, the later line wins.
Options Options::parse(std::string_view text) {
    Options table;
    while (!text.empty()) {
        auto end = text.find('\n');
        auto line = text.substr(0, end);
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);

        auto f = text_table::fields(line);
        if (f.size() < 6 || f[0] != "opt")
            continue;
        auto pool = pool_named(f[1]);
        auto option = decimal(f[2], 0xFF);
        auto values = number_list<std::uint16_t>(f[3], 0xFFFF);
        auto costs = number_list<std::uint32_t>(f[4], 0xFFFF'FFFF);
        if (!pool || !option || !values || !costs)
            continue;
        // The name is the rest of the line: fields from the sixth on are joined again with single
        // spaces.
        std::string name(f[5]);
        for (std::size_t i = 6; i < f.size(); ++i) {
            name += ' ';
            name += f[i];
        }
        table.defs_[key(*pool, static_cast<std::uint8_t>(*option))] =
            Def{std::move(name), *costs, *values};
    }
    return table;
}

const Def* Options::get(Pool pool, std::uint8_t option) const {
    auto it = defs_.find(key(pool, option));
    return it == defs_.end() ? nullptr : &it->second;
}

// Byte 6 holds the option in its high half and the level in its low half: 0x35 is option 3 at
// level 5, costing costs[5]. Below 16 the option is 0, which means none. A result of 0 also covers
// an unknown group, option or level.
std::uint32_t Options::restore_cost(const items::Item& item) const {
    auto pool = pool_of_group(item.group);
    std::uint8_t b6 = item.wire[6];
    if (!pool || b6 < 16)
        return 0;
    const Def* def = get(*pool, static_cast<std::uint8_t>(b6 >> 4));
    std::uint8_t level = b6 & 15;
    if (!def || level >= levels)
        return 0;
    return def->costs[level];
}

// Numbers 368 to 370 become houses 0 to 2.
std::optional<House> House::of_npc(std::uint16_t npc) {
    if (npc >= 368 && npc <= 370)
        return House{static_cast<std::uint8_t>(npc - 368)};
    return std::nullopt;
}

std::string debug_form(const House& house) {
    return debug::tuple("House", {debug::form(house.number)});
}

}  // namespace vorn_client::harmony

/*
 * Turns the monster table's text into a map from monster number to name and level, and tells which
 * numbers are NPCs. load reads the table from the data directory and hands its text to parse, and
 * get then looks kinds up in the finished book. The NPC test stands apart: it searches a fixed
 * list and works without a loaded table.
 */
#include <vorn_client/monsters.hpp>

#include <vorn_client/debug.hpp>
#include <vorn_client/log.hpp>
#include <vorn_client/text_table.hpp>

#include <algorithm>
#include <array>

namespace vorn_client::monsters {

namespace {

constexpr std::size_t kFields = 16;

// Sorted, for the binary search.
constexpr std::array<std::uint16_t, 23> kNpcs = {226, 230, 232, 233, 237, 238, 240, 241,
                                                 242, 243, 244, 245, 246, 248, 250, 251,
                                                 253, 254, 255, 256, 368, 369, 370};

}  // namespace

std::string debug_form(const MonsterKind& kind) {
    return debug::record("MonsterKind",
                         {{"name", debug::form(kind.name)}, {"level", debug::form(kind.level)}});
}

MonsterBook MonsterBook::parse(std::string_view text) {
    using text_table::parse_unsigned;
    MonsterBook book;
    text_table::for_each_record(text, kFields, [&](std::span<const std::string_view> f) {
        // A record whose number or level fails to parse within 0xFFFF is skipped alone, so the
        // casts below lose nothing. A repeated number replaces the earlier kind.
        auto number = parse_unsigned(f[0], 10, 0xFFFF);
        auto level = parse_unsigned(f[2], 10, 0xFFFF);
        if (!number || !level)
            return;
        book.kinds_[static_cast<std::uint16_t>(*number)] =
            MonsterKind{std::string(f[1]), static_cast<std::uint16_t>(*level)};
    });
    return book;
}

MonsterBook MonsterBook::load(const std::filesystem::path& data_dir) {
    std::filesystem::path path;
    auto text = text_table::read_utf8(data_dir, "Monster.txt", &path);
    if (!text) {
        log::logger("vorn_client::monsters")
            .warn("cannot read {}: {}", path.string(), text.error());
        // An unreadable table gives an empty book, not an error, so callers see missing kinds.
        return {};
    }
    return parse(*text);
}

// The pointer leads into the book's own map and must not outlive the book; an unknown number gives
// null.
const MonsterKind* MonsterBook::get(std::uint16_t number) const {
    auto it = kinds_.find(number);
    return it == kinds_.end() ? nullptr : &it->second;
}

bool MonsterBook::is_npc(std::uint16_t number) {
    return std::binary_search(kNpcs.begin(), kNpcs.end(), number);
}

}  // namespace vorn_client::monsters

#pragma once
// The monster book: each monster or NPC number with its name and level, read once from
// `Monster.txt` and shared read-only; and which numbers are NPCs.

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <unordered_map>

namespace vorn_client::monsters {

struct MonsterKind {
    std::string name;
    std::uint16_t level = 0;  // NPC rows carry 999
    friend bool operator==(const MonsterKind&, const MonsterKind&) = default;
};

// MonsterKind { name: "Spider", level: 52 }
std::string debug_form(const MonsterKind& kind);

class MonsterBook {
public:
    // The records of a table's text (16 fields a line: number, name, level, thirteen unread
    // columns). Bad lines are skipped; a later record for the same number replaces the earlier.
    static MonsterBook parse(std::string_view text);

    // Reads `Monster.txt` in the data folder. When it cannot be read, logs a warning under
    // `vorn_client::monsters` and gives an empty book.
    static MonsterBook load(const std::filesystem::path& data_dir);

    // The kind of a number, or null.
    const MonsterKind* get(std::uint16_t number) const;

    // Whether the number is one of the fixed NPC numbers (the table is not consulted).
    static bool is_npc(std::uint16_t number);

    std::size_t size() const { return kinds_.size(); }
    bool empty() const { return kinds_.empty(); }

private:
    std::unordered_map<std::uint16_t, MonsterKind> kinds_;
};

}  // namespace vorn_client::monsters

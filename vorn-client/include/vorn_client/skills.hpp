#pragma once
// The built-in skill, buff and summon definitions, the list of skills the own character knows,
// and which creatures a cast reports as hit.

#include <vorn_client/proto/msg/types.hpp>

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <variant>
#include <vector>

namespace vorn_client::skills {

// A character's class: its class byte shifted right by 5.
constexpr std::uint8_t class_of(std::uint8_t class_byte) {
    return class_byte >> 5;
}

// A skill that is cast at a creature, around the caster or toward a cell.
struct Skill {
    std::string name;  // the game's display name
    std::uint16_t damage = 0;
    std::uint16_t mana = 0;   // the mana a cast needs
    std::uint8_t number = 0;  // the skill number on the wire
    std::uint8_t range = 0;   // cells
    // The shape of the effect: 0 a single target; 1 and 2 a fan over the cast direction and its
    // two neighbours (with 2 the target is cast at separately); 3 three rays; 4 an area around
    // a cell; 5 an area around the caster.
    std::uint8_t kind = 0;
    std::uint8_t extra = 0;  // the radius of a kind-4 area

    // The target-skill table's entry for 1..65, else none.
    static std::optional<Skill> target(std::uint8_t skill);
    // The area-skill table's entry for 9..41, else none.
    static std::optional<Skill> area(std::uint8_t skill);
    // What a cast toward a cell uses: the area entry for 9, 10, 14, 40 and 41, else the target
    // entry when its kind is 1 to 4, else none.
    static std::optional<Skill> ground(std::uint8_t skill);

    bool operator==(const Skill&) const = default;
};

// Skill { name: "...", damage: 30, mana: 12, number: 5, range: 6, kind: 4, extra: 2 }
std::string debug_form(const Skill& skill);

// A support skill and the class that may cast it.
struct Buff {
    std::string name;
    std::uint16_t mana = 0;
    std::uint8_t skill = 0;
    std::uint8_t class_ = 0;

    // The entry for the skill when the character's class (from its class byte) may cast it.
    static std::optional<Buff> of(std::uint8_t skill, std::uint8_t class_byte);

    bool operator==(const Buff&) const = default;
};

std::string debug_form(const Buff& buff);

// A summoning skill and the creature it calls.
struct Summon {
    std::string name;        // the skill's display name
    std::string creature;    // the summoned creature's name
    std::uint16_t kind = 0;  // the creature's monster number
    std::uint16_t mana = 0;
    std::uint16_t energy = 0;  // the energy the summon needs (the server checks it)
    std::uint8_t skill = 0;

    // The entry for 30..36, else none.
    static std::optional<Summon> of(std::uint8_t skill);

    bool operator==(const Summon&) const = default;
};

std::string debug_form(const Summon& summon);

// A change to the list of known skills, as the server's skill messages bring them.
struct Replace {
    std::vector<std::uint8_t> skills;
};
struct Add {
    std::uint8_t skill = 0;
};
struct Remove {
    std::uint8_t skill = 0;
};
using SkillChange = std::variant<Replace, Add, Remove>;

// Applies a change to the known skills (kept in the server's order): a replace takes the given
// list, an add appends a skill not yet known, a remove takes out every occurrence. When the list
// differs afterwards, logs it ("skills: [01, 0A]") at info under the session's target and
// returns true, so the caller publishes; otherwise returns false and logs nothing.
bool update_skills(std::vector<std::uint8_t>& known, const SkillChange& change);

// A creature in view as a cast sees it.
struct Creature {
    std::uint16_t id = 0;
    proto::msg::Pos pos;
    bool npc = false;
    bool summon = false;  // has an owner
};

// Which further creatures a cast of `skill` by a character standing on `caster` reports as hit,
// by the skill's kind. Only creatures on the caster's map that are neither NPCs nor summons
// count. `position` is the aimed cell or the target's cell when the cast has one; `angle` the
// facing in 256ths of a turn. None for kind 0 and for kind 4 without a position; otherwise the
// list, possibly empty (which sends nothing).
std::optional<std::vector<std::uint16_t>> reported_hits(proto::msg::Pos caster,
                                                        std::span<const Creature> creatures,
                                                        const Skill& skill, bool has_target,
                                                        std::uint16_t target,
                                                        std::optional<proto::msg::Pos> position,
                                                        std::uint8_t angle);

}  // namespace vorn_client::skills

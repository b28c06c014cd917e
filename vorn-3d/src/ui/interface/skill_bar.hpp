#pragma once
// The skill in hand in the middle of the bottom bar and, when opened, the list of the hero's
// skills above it with their digit keys and the four command icons.

#include "ui/draw.hpp"
#include "ui/interface/status.hpp"

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace vorn_3d {
class Ctx;
namespace skills {
class SkillTable;
}
}  // namespace vorn_3d

namespace vorn_3d::ui::interface::skill_bar {

// What lies under the mouse.
struct Hit {
    enum class Kind : std::uint8_t { Nothing, Hand, Slot, Command };
    Kind kind = Kind::Nothing;
    std::uint64_t value = 0;  // the list position of a slot, the skill number of a command

    friend bool operator==(const Hit&, const Hit&) = default;
};

// A shown list position and its point.
struct Place {
    std::size_t position = 0;
    glm::vec2 at{0.0f};
};

// A listed skill's slot number and its layout point.
struct ListPlace {
    std::size_t slot = 0;
    float x = 0.0f;
    float y = 0.0f;

    friend bool operator==(const ListPlace&, const ListPlace&) = default;
};

// Whether a skill slot carries a digit key, and which.
struct KeyMark {
    bool marked = false;
    std::uint8_t key = 0;

    friend bool operator==(const KeyMark&, const KeyMark&) = default;
};

// The learned skills the list shows (of the first 64 slots: not 0, not 67..72, and not marked
// hidden by byte 49 of the skill record) with their points: rows of 20 centred on x 320, the
// first at y 370, the next `row_step` higher (continuing to the right past 40).
std::vector<ListPlace> list_places(std::span<const std::uint8_t> slots,
                                   const skills::SkillTable& table, float row_step);
// Per slot, the digit key bound to it: the first slot holding a hot key's skill; a later key
// replaces an earlier one on the same slot.
std::vector<KeyMark> key_marks(std::span<const std::uint8_t> slots,
                               const std::array<std::uint8_t, 10>& hot_keys);

inline constexpr float DRAW_STEP = 46.0f;
inline constexpr float HIT_STEP = 52.0f;

struct SkillBar {
    // The skill in hand: a list position below 120, a command skill number from 120 on.
    std::uint64_t chosen = 0;
    // Icons of skills 1..56, of 57..119 and 124..255, the numeral strip, the command icons.
    std::array<gfx::Pic, 4> pics{};
    bool list_open = false;

    static SkillBar load(Ctx& ctx);

    // The list positions shown, in list order.
    static std::vector<std::size_t> shown(const HeroSkills& hero, const skills::SkillTable& table);
    // Each shown position with its point: rows of 20 centred on x 320, the first at y 370, the
    // second `row_step` higher (and continuing to the right past 40).
    static std::vector<Place> places(const HeroSkills& hero, const skills::SkillTable& table,
                                     float row_step);
    // Per list position the digit bound to it: the first position holding a digit's skill;
    // a later digit overrides an earlier one.
    static std::vector<std::optional<std::uint8_t>> key_pairs(const HeroSkills& hero);

    void render(gfx::Frame& frame, const HeroSkills& hero, const skills::SkillTable& table) const;
    void render_icon(gfx::Frame& frame, const skills::SkillTable& table, const HeroSkills& hero,
                     std::uint8_t skill, glm::vec4 colour, float x, float y) const;
    void number_key(std::uint8_t digit, const HeroSkills& hero);
    Hit under_mouse(const HeroSkills& hero, const skills::SkillTable& table, float x,
                    float y) const;
};

}  // namespace vorn_3d::ui::interface::skill_bar

#pragma once
// The bottom bar of the world screen: its back, the experience bar, the AG and SD columns, the
// life and mana orbs, the lit window buttons with their tooltips, the cell and quick-slot
// numbers, and the skill bar in its middle. Everything lays out in the 640 × 480 space.

#include "ui/draw.hpp"
#include "ui/interface/skill_bar.hpp"
#include "ui/interface/status.hpp"

#include <array>
#include <cstdint>

namespace vorn_3d::ui::interface::bar {

// The experience at which `level` begins; 0 for levels 0 and 1.
std::uint64_t exp_at_level(std::uint16_t level);

struct Bar {
    // In load order: bar left, middle, right, ornaments, red, blue and green orbs, the lit
    // party, character, inventory and fourth window buttons, the guild button, the AG and SD
    // columns, the numeral strip.
    std::array<gfx::Pic, 15> pics{};

    static Bar load(Ctx& ctx);

    void render_back(gfx::Frame& frame) const;
    void render_exp(Writer& writer, const texts::Texts& texts, gfx::Frame& frame,
                    const Status& status, float mouse_x, float mouse_y) const;
    void render_ag(Writer& writer, const texts::Texts& texts, gfx::Frame& frame,
                   const Status& status, float mouse_x, float mouse_y) const;
    void render_sd(Writer& writer, const texts::Texts& texts, gfx::Frame& frame,
                   const Status& status, float mouse_x, float mouse_y) const;
    // `windows`: byte k for the party, character, inventory, fourth and guild windows; bit 0
    // set while open, the value 2 when the button is not offered.
    void render_orbs(Writer& writer, const texts::Texts& texts, gfx::Frame& frame,
                     const Status& status, std::uint64_t windows,
                     std::array<std::uint32_t, 3> quick, const skill_bar::SkillBar& skill_bar,
                     const HeroSkills& hero, const skills::SkillTable& table, float mouse_x,
                     float mouse_y) const;
};

}  // namespace vorn_3d::ui::interface::bar

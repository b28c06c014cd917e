#pragma once
// The hero's facts the bottom bar and the skill bar read each frame, built by the world scene.

#include <array>
#include <cstdint>
#include <vector>

namespace vorn_3d::ui::interface {

// The own character's gauge values.
struct Status {
    std::uint64_t next_exp = 0;  // the experience at which the next level begins
    std::uint32_t exp = 0;
    std::uint16_t level = 0;
    std::uint16_t life = 0, max_life = 0;
    std::uint16_t mana = 0, max_mana = 0;
    std::uint16_t sd = 0, max_sd = 0;
    std::uint16_t ag = 0, max_ag = 0;
    std::uint8_t x = 0, y = 0;  // the own cell, clamped to 255
    std::uint8_t green_life = 0;
};

// The own character's skill state.
struct HeroSkills {
    std::vector<std::uint8_t> skills;      // in the order the server gave them
    std::uint32_t energy = 0;
    std::array<std::uint8_t, 10> hot_keys{};  // byte k: the skill bound to digit k, 0 for none
    std::uint16_t level = 0;
    bool commands = false;    // the four command icons are offered
    bool restricted = false;  // skills 49, 62 and 120..123 are shown unusable
};

}  // namespace vorn_3d::ui::interface

#pragma once
// The hero's facts the bottom bar and the skill bar read each frame, built by the world scene.

#include <array>
#include <cstdint>
#include <vector>

namespace vorn_client::client {
struct Me;
}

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
    // What the character window, the wearing rules and the item pass read.
    std::uint16_t strength = 0, agility = 0, vitality = 0, energy = 0, command = 0;
    std::uint16_t points = 0;  // level-up points to add
    std::uint16_t extra = 0;   // shown with text 64; 0 when the record has none
    std::uint8_t class_ = 0;   // 0..4
    std::uint8_t stage = 1;    // 1..3
    std::uint16_t look = 0;    // the life orb's other look when not 0

    // The gauges of the own character record at the cell (x, y); SD and AG are not in it and
    // stay 0.
    static Status of(const vorn_client::client::Me& me, std::uint8_t x, std::uint8_t y);
};

// The experience at which the level after `level` begins: L² × (10 L + 90) up to 255, plus
// (L − 255)² × (1000 L − 246000) from 256 on, with L = min(level, 65534); 0 for level 0.
std::uint64_t next_level_exp(std::uint16_t level);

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

#pragma once
// The character window: the own name, class, level and experience, the five stats with the
// values derived from them, the points still free and a plus button per stat. It only draws;
// the interface root handles its buttons.

#include "ui/draw.hpp"
#include "ui/interface/inventory.hpp"

#include <array>
#include <cstdint>
#include <string_view>

namespace vorn_3d::ui::interface::character_window {

// The own character's facts the window shows.
struct Stats {
    std::uint64_t next_exp = 0;
    std::uint32_t exp = 0;
    std::uint16_t level = 0;
    std::array<std::uint16_t, 2> first_pair{};   // under vitality
    std::array<std::uint16_t, 2> second_pair{};  // under energy
    std::uint16_t strength = 0, agility = 0, vitality = 0, energy = 0, command = 0;
    std::uint16_t free_points = 0;
    std::uint16_t extra = 0;  // under agility
    std::uint8_t class_ = 0;  // 0..4
    std::uint8_t tier = 1;    // 1..3
};

// The pairs the interface root derives from the stats and the gear.
struct Derived {
    std::array<std::uint16_t, 2> a{};  // under strength
    std::array<std::uint16_t, 2> b{};  // under energy, classes 0 and 3
    std::array<std::uint16_t, 2> c{};  // under agility
};

// The text number of the class name.
std::size_t class_text(std::uint8_t class_, std::uint8_t tier);

// The class line fades with sin(-0.001 t), t the interface clock in milliseconds: once round in
// this many milliseconds.
inline constexpr double CLASS_FADE_PERIOD_MS = 2000.0 * 3.14159265358979323846;

struct CharacterWindow {
    gfx::Pic close, level_box, plus, plus_pressed;

    static CharacterWindow load(Ctx& ctx);
    void render(gfx::Frame& frame, Writer& writer, const texts::Texts& texts,
                const inventory::FramePics& back, bool pressed, const Stats& stats,
                std::string_view own_name, float wx, float mx, float my, float t,
                const Derived& derived) const;
};

}  // namespace vorn_3d::ui::interface::character_window

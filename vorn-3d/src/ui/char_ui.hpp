#pragma once
// The character selection screen's 2D layer: four buttons along the bottom on a dark strip, a
// corner picture, and a balloon over each listed character with its name, class and level.

#include "base/input.hpp"
#include "ui/button.hpp"

#include <cstdint>
#include <span>
#include <string>

namespace vorn_3d::ui::char_win {

enum class CharChoice : std::uint8_t { None = 0, Connect = 1, Menu = 2, Create = 3, Delete = 4 };

struct BalloonLabel {
    std::string name;
    std::int32_t anchor_x = 0;  // the point above the figure, 640 × 480 units
    std::int32_t anchor_y = 0;
    std::uint16_t level = 0;
    std::uint8_t class_ = 0;  // the packed class byte of the character list
};

// The game text number naming a packed class byte.
std::size_t class_text(std::uint8_t class_byte);

class CharUi {
public:
    CharUi();
    explicit CharUi(Ctx& ctx);

    CharChoice update(const input::FrameInput& input, Player& sound, float w, float h);
    void draw(const input::FrameInput& input, gfx::Frame& frame) const;
    void draw_balloons(Writer& writer, const texts::Texts& texts, gfx::Frame& frame,
                       std::span<const BalloonLabel> labels) const;

    gfx::Pic deco;
    gfx::Pic balloon;
    Button create, menu, connect, delete_;
};

}  // namespace vorn_3d::ui::char_win

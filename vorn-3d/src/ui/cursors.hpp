#pragma once
// The mouse cursor, drawn last in every frame in one of ten kinds: the nine cursor pictures,
// the talk cursor's four-frame sheet, and the repair cursor swinging between two poses.

#include "ui/draw.hpp"

#include <array>
#include <cstdint>
#include <string_view>

namespace vorn_3d::ui::cursors {

// The cursor pictures, slot by slot.
inline constexpr std::array<std::string_view, 9> FILES = {
    "Interface\\Cursor.tga",           "Interface\\CursorPush.tga",
    "Interface\\CursorAttack.tga",     "Interface\\CursorGet.tga",
    "Interface\\CursorTalk.tga",       "Interface\\CursorRepair.tga",
    "Interface\\CursorLeanAgainst.tga", "Interface\\CursorSitDown.tga",
    "Interface\\CursorDontMove.tga",
};

inline constexpr std::uint8_t TALK = 4;
inline constexpr std::uint8_t REPAIR = 5;
inline constexpr std::uint8_t SWINGING_REPAIR = 9;

struct Cursors {
    std::array<gfx::Pic, 9> slots{};

    static Cursors load(Ctx& ctx);

    // Draws cursor `kind` (0..9) for a mouse point in the frame's points at game-clock time
    // `time_ms`. Nothing is drawn for a kind past 9, a slot without a picture, or a frame
    // without an area.
    void draw(gfx::Frame& frame, std::uint8_t kind, float mouse_x, float mouse_y,
              double time_ms) const;
};

// The corner (u, v) of the talk sheet's quarter shown at `time_ms`: a new frame every 100 ms,
// six frames to a round.
glm::vec2 talk_corner(float time_ms);
inline constexpr double TALK_PERIOD_MS = 600.0;
// Whether the swinging repair cursor stands upright at `time_ms`: sin(0.02 t) > 0.
bool repair_upright(float time_ms);
inline constexpr double REPAIR_PERIOD_MS = 100.0 * 3.14159265358979323846;

}  // namespace vorn_3d::ui::cursors

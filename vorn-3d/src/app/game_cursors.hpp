#pragma once
// The mouse cursor pictures. Picture n belongs to cursor kind n; a picture that did not load
// leaves its cursor out.

#include "ctx.hpp"
#include "gfx/frame.hpp"

#include <glm/vec2.hpp>

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace vorn_3d::ui::cursor {

// The cursor files, in kind order.
inline constexpr std::array<std::string_view, 9> FILES = {
    "Interface\\Cursor.tga",         "Interface\\CursorPush.tga",
    "Interface\\CursorAttack.tga",   "Interface\\CursorGet.tga",
    "Interface\\CursorTalk.tga",     "Interface\\CursorRepair.tga",
    "Interface\\CursorLeanAgainst.tga", "Interface\\CursorSitDown.tga",
    "Interface\\CursorDontMove.tga",
};

struct Picture {
    gfx::TexId tex = gfx::WHITE;
    std::uint32_t width = 0;  // storage size
    std::uint32_t height = 0;
    std::uint32_t used_width = 0;  // the picture inside it
    std::uint32_t used_height = 0;
};

class Cursors {
public:
    // Loads each file through the texture cache (nearest filter, clamped).
    static Cursors load(std::span<const std::string_view> files, Ctx& ctx);

    // Draws the picture of `kind` (kind 9: picture 5) with its top-left corner at the mouse, in
    // the 640 × 480 layout; an absent picture draws nothing.
    void draw(gfx::Frame& frame, std::uint8_t kind, glm::vec2 mouse, float clock) const;

    std::array<std::optional<Picture>, 9> pictures;
};

}  // namespace vorn_3d::ui::cursor

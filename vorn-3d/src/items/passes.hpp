#pragma once
// The extra texture passes of item models: five textures loaded once through the texture cache.

#include "gfx/frame.hpp"

#include <array>
#include <cstdint>

namespace vorn_3d {
class Ctx;
}

namespace vorn_3d::items::passes {

// The alpha byte of a pass whose texture failed to load; its id is then the white texture.
inline constexpr std::uint8_t NOT_LOADED = 2;

struct Pass {
    gfx::TexId id = gfx::WHITE;
    // The texture's alpha flag (0 or 1), or NOT_LOADED.
    std::uint8_t alpha = NOT_LOADED;

    bool loaded() const { return alpha != NOT_LOADED; }
};

struct ItemMaps {
    // In load order: bab2, msword01_r, Chrome07, energy01, Lava.
    std::array<Pass, 5> passes;

    static ItemMaps load(Ctx& ctx);
};

}  // namespace vorn_3d::items::passes

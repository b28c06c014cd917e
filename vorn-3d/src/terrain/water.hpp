#pragma once
// The rippling water surface of the water maps (24 to 29 and 36): 256 × 256 water points, 50
// world units apart, holding a ripple height that spreads and fades like a wave equation, plus
// two grids of slow sine swells computed around the hero. Stepped once a tick, drawn as a
// 42 × 42-point patch around the hero. Main thread only.

#include "gfx/frame.hpp"

#include <glm/glm.hpp>

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

namespace vorn_3d {
class Ctx;
}

namespace vorn_3d::water {

inline constexpr std::size_t SIDE = 256;
inline constexpr std::size_t POINTS = SIDE * SIDE;

class Water {
public:
    std::array<std::vector<std::int32_t>, 2> ripple;  // index Y·256 + X
    std::size_t current = 0;                          // the buffer holding the latest step
    std::vector<std::int32_t> swell_a;                // amplitude about ±100
    std::vector<std::int32_t> swell_b;                // amplitude about ±50
    std::optional<gfx::TexId> shine;
    std::optional<gfx::TexId> tint;

    // All grids zero, no textures.
    Water();

    // A water for maps 24 to 29 and 36 with its two textures; none for every other map.
    static std::optional<Water> load(Ctx& ctx, std::uint8_t map);

    // One tick: every 40th tick a wave near the hero, one ripple step, the swell around the
    // hero's cell (hero_x, hero_y) at `time` milliseconds.
    void update(std::int32_t tick, std::int32_t hero_x, std::int32_t hero_y, std::uint32_t& rng,
                float time);
    // Draws the patch around the hero's cell, in two passes.
    void render(gfx::Frame& frame, std::int32_t hero_x, std::int32_t hero_y) const;
    // Raises the ripple in an ellipse-like area around water point (x, y); a negative x or y
    // picks a random position clear of the border by the radius.
    void add_wave(std::uint32_t& rng, std::int32_t x, std::int32_t y, std::int32_t rx,
                  std::int32_t ry, std::int32_t strength);
    // (ripple + 350, swell_a + 350, swell_b + 350) at min(index, 65,535).
    glm::vec3 height_at(std::size_t index) const;
};

}  // namespace vorn_3d::water

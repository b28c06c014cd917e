#pragma once
// The minimap: a 256 × 256 picture of the map's cells built once per map from the terrain
// attributes and the gate entrances, drawn turned by 45° as a diamond in a top corner with the
// hero's marker and the outline of the ground the camera shows.

#include "assets/texture.hpp"
#include "tables/gates.hpp"
#include "ui/draw.hpp"

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace vorn_3d::ui::interface::minimap {

inline constexpr std::uint32_t SIDE = 256;
inline constexpr std::string_view PICTURE_NAME = "vorn-3d minimap";

struct Area {
    std::uint8_t x1 = 0, y1 = 0, x2 = 0, y2 = 0;  // bounds included
    friend bool operator==(const Area&, const Area&) = default;
};

// The areas of the entrances (kind 1) on `map`, in order.
std::vector<Area> gate_areas(std::span<const gates::Gate> gates, std::uint8_t map);

// The map picture: row y holds cells (0, y) .. (255, y); cells beyond `attributes` count as
// outside the map.
texture::Image image(std::uint8_t map, std::span<const std::uint16_t> attributes,
                     std::span<const gates::Gate> gates);

// Clips the segment a–b to the map square 0..256 in cell units; none when nothing is left.
std::optional<std::array<glm::vec2, 2>> clip(glm::vec2 a, glm::vec2 b);

struct MiniMap {
    std::optional<gfx::TexId> picture;
    bool shown = false;
    bool left = false;  // the diamond's box starts at the screen's left edge

    // Builds the map picture and registers it with the texture cache.
    void make(Ctx& ctx, std::uint8_t map, std::span<const std::uint16_t> attributes,
              std::span<const gates::Gate> gates);

    // `outline`: the ground corners the camera shows, in cells; `right_edge` in layout units;
    // the hero's position in cells.
    void render(gfx::Frame& frame, const std::optional<std::array<glm::vec2, 4>>& outline,
                float right_edge, float hero_x, float hero_y) const;
};

}  // namespace vorn_3d::ui::interface::minimap

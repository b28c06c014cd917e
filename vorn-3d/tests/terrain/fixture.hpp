#pragma once
// Terrains built in memory for the query and drawing tests, and a frustum that lets every
// cell through.

#include "terrain/terrain.hpp"

namespace terrain_test {

using vorn_3d::terrain::Terrain;

// Flat ground at height 0, white light, no tiles; layers 0, weights 0.
inline Terrain flat(std::uint8_t map = 1) {
    Terrain t;
    const std::size_t n = vorn_3d::terrain::POINTS;
    t.heights.assign(n, 0.0f);
    t.base_light.assign(n, glm::vec3(1.0f));
    t.light = t.base_light;
    t.normals.assign(n, glm::vec3(0, 0, 1));
    t.layer1.assign(n, 0);
    t.layer2.assign(n, 0);
    t.alpha.assign(n, 0.0f);
    t.jitter.assign(n, 0.0f);
    t.attributes.assign(n, 0);
    t.tile_sizes.fill({1.0f, 1.0f});
    t.map = map;
    return t;
}

inline std::size_t at(int x, int y) {
    return static_cast<std::size_t>(y) * 256 + static_cast<std::size_t>(x);
}

// The ground quad from (x0, y0) to (x1, y1) cells, clockwise seen from above.
inline vorn_3d::terrain::Frustum2D area(float x0, float y0, float x1, float y1) {
    vorn_3d::terrain::Frustum2D f;
    f.quad_x = {x0, x1, x1, x0};
    f.quad_y = {y1, y1, y0, y0};
    return f;
}
inline vorn_3d::terrain::Frustum2D everything() {
    return area(-1.0f, -1.0f, 257.0f, 257.0f);
}

}  // namespace terrain_test

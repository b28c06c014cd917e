// Heights, light, dynamic light, sight lines and mouse picks over the loaded grids.
#include "terrain/terrain.hpp"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdlib>
#include <utility>

namespace vorn_3d::terrain {

namespace {

// Non-negative remainder modulo 256.
std::size_t wrap(std::int64_t v) {
    // C++ `%` keeps the dividend's sign, so −1 first gives −1; adding 256 and reducing again makes
    // it 255.
    return static_cast<std::size_t>(((v % 256) + 256) % 256);
}

// trunc(v) for a finite v, saturated to ±2^40 (far outside every grid).
std::int64_t trunc_cells(float v) {
    constexpr float LIMIT = 1099511627776.0f;
    // Clamping comes before the cast because converting a float beyond the int64 range is
    // undefined; at 2^40, r · 256 + c still fits.
    return static_cast<std::int64_t>(std::trunc(std::clamp(v, -LIMIT, LIMIT)));
}

}  // namespace

float Terrain::height(float x, float y) const {
    if (!(x >= 0.0f) || !(y >= 0.0f))
        return 0.0f;  // also NaN
    const std::int64_t c = trunc_cells(x / 100.0f), r = trunc_cells(y / 100.0f);
    // Not clamped: a column of 256 or more runs into the following row.
    const std::int64_t i = r * 256 + c;
    if (i >= static_cast<std::int64_t>(POINTS))
        return RAISED_HEIGHT;
    if (attributes[static_cast<std::size_t>(i)] & RAISED)
        return RAISED_HEIGHT;
    // At column 255 the right-hand neighbour is column 0 of the same row, so every height read
    // stays inside the grid.
    const std::size_t c0 = wrap(c), c1 = wrap(c + 1), r0 = wrap(r), r1 = wrap(r + 1);
    const float h00 = heights[r0 * SIDE + c0], h01 = heights[r1 * SIDE + c0];
    const float h10 = heights[r0 * SIDE + c1], h11 = heights[r1 * SIDE + c1];
    const float fx = x / 100.0f - static_cast<float>(c), fy = y / 100.0f - static_cast<float>(r);
    // Bilinear blend: along y on the left and right edges, then along x between them. At (250,
    // 130) the cell is (2, 1), fx is 0.5 and fy 0.3, so a is 70% h00 and 30% h01.
    const float a = h00 + fy * (h01 - h00);
    const float b = h10 + fy * (h11 - h10);
    return a + fx * (b - a);
}

glm::vec3 Terrain::light_at(float x, float y) const {
    if (!std::isfinite(x) || !std::isfinite(y))
        return glm::vec3(0.0f);
    const std::int64_t c = trunc_cells(x / 100.0f), r = trunc_cells(y / 100.0f);
    // Nothing wraps here, so all four corners must exist: the last accepted cell, (254, 254),
    // reads up to i + 257 = 65,535.
    if (c < 0 || c >= 255 || r < 0 || r >= 255)
        return glm::vec3(0.0f);
    const std::size_t i = static_cast<std::size_t>(r * 256 + c);
    const glm::vec3 l00 = light[i], l10 = light[i + 1], l01 = light[i + 256], l11 = light[i + 257];
    const float fx = x / 100.0f - static_cast<float>(c), fy = y / 100.0f - static_cast<float>(r);
    const glm::vec3 a = l00 + (l01 - l00) * fy;
    const glm::vec3 b = l10 + (l11 - l10) * fy;
    return a + (b - a) * fx;
}

void Terrain::add_light(glm::vec3 colour, std::int32_t range, float x, float y) {
    // A range of 0 reaches nowhere (its weights would be 0 / 0).
    if (range <= 0 || !std::isfinite(x) || !std::isfinite(y))
        return;
    const std::int64_t cx = trunc_cells(x / 100.0f), cy = trunc_cells(y / 100.0f);
    const float px = x / 100.0f, py = y / 100.0f;
    const float fr = static_cast<float>(range);
    // r and c stay unwrapped for the distance and are wrapped only to index, so a light at the
    // border continues on the opposite side.
    for (std::int64_t r = cy - range; r <= cy + range; ++r) {
        const std::size_t row = wrap(r);
        for (std::int64_t c = cx - range; c <= cx + range; ++c) {
            const float dy = py - static_cast<float>(r), dx = px - static_cast<float>(c);
            // The weight falls linearly from 1 at the light to 0 at `range` cells: with range 3, a
            // point one cell away gets 2/3.
            const float w = (fr - std::sqrt(dy * dy + dx * dx)) / fr;
            if (!(w > 0.0f))
                continue;
            const std::size_t column = wrap(c);
            glm::vec3& l = light[row * SIDE + column];
            l = glm::max(l + colour * w, glm::vec3(0.0f));
            // Without this mark restore_light would leave the change in place. Column 37 sets bit
            // 2.
            lit_blocks_[row] |= static_cast<std::uint16_t>(1u << (column / LIT_BLOCK));
        }
    }
}

void Terrain::restore_light() {
    if (light.size() != base_light.size())
        return;
    // The marks cover only what add_light wrote to a full-sized grid, so the first call, or
    // another grid size, copies everything.
    if (lit_all_ || light.size() != POINTS) {
        std::copy(base_light.begin(), base_light.end(), light.begin());
        lit_blocks_.fill(0);
        lit_all_ = false;
        return;
    }
    for (std::size_t row = 0; row < SIDE; ++row) {
        // The exchange clears the row's marks while reading them, and each round drops the lowest
        // set bit: 0b100100 restores columns 32–47 and 80–95.
        for (unsigned blocks = std::exchange(lit_blocks_[row], 0); blocks != 0;
             blocks &= blocks - 1) {
            const std::size_t at = row * SIDE + LIT_BLOCK * std::countr_zero(blocks);
            std::copy_n(base_light.begin() + static_cast<std::ptrdiff_t>(at), LIT_BLOCK,
                        light.begin() + static_cast<std::ptrdiff_t>(at));
        }
    }
}

// Integer line stepping: one cell along the longer axis per round, and one along the shorter
// whenever the accumulated error exceeds half. (0, 0) to (4, 2) tests (0, 0), (1, 0), (2, 1), (3,
// 1), (4, 2). Swapping the ends can test other cells, since ties round by direction.
bool Terrain::clear_line(std::uint8_t x1, std::uint8_t y1, std::uint8_t x2, std::uint8_t y2) const {
    int dx = x2 - x1, dy = y2 - y1;
    const int sx = dx < 0 ? -1 : 1, sy = dy < 0 ? -1 : 1;
    dx = std::abs(dx);
    dy = std::abs(dy);
    const int longer = std::max(dx, dy), shorter = std::min(dx, dy), half = longer / 2;
    int error = 0, x = x1, y = y1;
    for (int k = 0; k <= longer; ++k) {
        const std::uint16_t a = attributes[wrap(y) * SIDE + wrap(x)];
        // Any of the bits 0xE0 lets sight through whatever else is set: 0x08 blocks, 0x28 does
        // not.
        if ((a & 0xE0) == 0 && a >= 4)
            return false;
        error += shorter;
        if (dy < dx) {
            if (error > half) {
                y += sy;
                error -= dx;
            }
            x += sx;
        } else {
            if (error > half) {
                x += sx;
                error -= dy;
            }
            y += sy;
        }
    }
    return true;
}

std::optional<std::pair<std::uint8_t, std::uint8_t>> Terrain::pick(const Frustum2D& frustum,
                                                                   const pick::Ray& ray) const {
    std::optional<std::pair<std::uint8_t, std::uint8_t>> best;
    float best_t = 0.0f;
    const glm::vec3 d = ray.end - ray.origin;
    // Where along the segment the hit lies; the triangle test has already said it is hit.
    const auto fraction = [&](glm::vec3 a, glm::vec3 b, glm::vec3 c) {
        const glm::vec3 n = glm::cross(b - a, c - a);
        // Intersects the ray with the triangle's plane: from z = 1000 down to z = 0, flat ground
        // at 250 gives 0.75.
        return (glm::dot(n, a) - glm::dot(n, ray.origin)) / glm::dot(n, d);
    };
    visit_cells(frustum, [&](int x, int y) {
        const std::size_t i = static_cast<std::size_t>(y) * SIDE + static_cast<std::size_t>(x);
        const float fx = 100.0f * static_cast<float>(x), fy = 100.0f * static_cast<float>(y);
        const glm::vec3 p00(fx, fy, corner_height(i));
        // The modulo keeps the corners of the last row and column inside the arrays.
        const glm::vec3 p10(fx + 100.0f, fy, corner_height((i + 1) % POINTS));
        const glm::vec3 p11(fx + 100.0f, fy + 100.0f, corner_height((i + 257) % POINTS));
        const glm::vec3 p01(fx, fy + 100.0f, corner_height((i + 256) % POINTS));
        std::optional<float> t;
        // The cell is split along the p00–p11 diagonal, and the second half is tested only when
        // the first is missed.
        if (ray.hits_triangle(p00, p10, p11))
            t = fraction(p00, p10, p11);
        else if (ray.hits_triangle(p00, p11, p01))
            t = fraction(p00, p11, p01);
        // Cells come in block order, not by distance, so each hit is compared; on a tie the
        // earlier cell stays.
        if (t && (!best || *t < best_t)) {
            best = std::pair{static_cast<std::uint8_t>(x), static_cast<std::uint8_t>(y)};
            best_t = *t;
        }
    });
    return best;
}

}  // namespace vorn_3d::terrain

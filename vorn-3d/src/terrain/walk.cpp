/*
 * Steers a walker along a smoothed curve through the centres of its path cells and supplies the
 * angle arithmetic for it. Each tick `move_path` computes one target point on the curve, advances
 * step and path index once the walker is near it, and turns `facing` towards it. It does not move
 * the walker forward; apart from the final snap, the position must be advanced elsewhere between
 * calls. `line` builds a straight cell list of the kind `path` holds.
 */
#include "terrain/walk.hpp"

#include <algorithm>
#include <array>
#include <cmath>

namespace vorn_3d::walk {

namespace {

// Catmull-Rom weights of P, C, N, Q at a quarter, half and three quarters of the way, then N.
constexpr std::array<std::array<float, 4>, 4> CURVE{{
    {-0.0703125f, 0.8671875f, 0.2265625f, -0.0234375f},
    {-0.0625f, 0.5625f, 0.5625f, -0.0625f},
    {-0.0234375f, 0.2265625f, 0.8671875f, -0.0703125f},
    {0.0f, 0.0f, 1.0f, 0.0f},
}};

glm::vec2 centre(Cell c) {
    return {(static_cast<float>(c.first) + 0.5f) * 100.0f, (static_cast<float>(c.second) + 0.5f) * 100.0f};
}

int sign(int v) {
    return (v > 0) - (v < 0);
}

}  // namespace

bool Walker::move_path() {
    const std::size_t n = path.size(), i = path_index;
    if (i >= n)
        return true;
    const std::size_t last = n - 1;
    // Indices are clamped at both ends, so the first and last cells stand in for missing
    // neighbours and even a one-cell path has four control points.
    const Cell p = path[std::min(i == 0 ? 0 : i - 1, last)];
    const Cell c = path[std::min(i, last)];
    const Cell nx = path[std::min(i + 1, last)];
    const Cell q = path[std::min(i + 2, last)];
    if (step == 0)
        cell = nx;
    const auto& w = CURVE[std::min<std::size_t>(step, 3)];
    // Each row of weights sums to 1. For centres at 50, 150, 250 and 350 the first row gives 175,
    // a quarter of the way from 150 to 250.
    const glm::vec2 target = centre(p) * w[0] + centre(c) * w[1] + centre(nx) * w[2] + centre(q) * w[3];

    const float dx = target.x - position.x, dy = target.y - position.y;
    // Within 20 units the point counts as reached. The turn below still uses this tick's target;
    // the next one is computed on the next call.
    if (std::sqrt(dx * dx + dy * dy) <= 20.0f) {
        ++step;
        if (step >= 4) {
            step = 0;
            path_index = i + 1;
            if (i + 1 >= last) {
                path_index = last;
                cell = path[last];
                position.x = target.x;
                position.y = target.y;
                return true;
            }
        }
    }

    const float d = create_angle(position.x, position.y, target.x, target.y);
    const float e = facing < 0.0f ? facing + 360.0f : facing;
    const float f = d < 0.0f ? d + 360.0f : d;
    float h;
    // h is the angle between e and f the shorter way round: 350 and 10 give 20.
    if (e < 180.0f)
        h = f < e + 180.0f ? std::abs(f - e) : std::abs(e + 360.0f - f);
    else
        h = f < e - 180.0f ? std::abs(f + 360.0f - e) : std::abs(f - e);
    // A gap of 45 degrees or more snaps at once; a smaller one is halved each tick, so 350 heading
    // for 10 becomes 0, then 5.
    facing = h >= 45.0f ? d : turn_angle(e, f, h / 2.0f);
    return false;
}

float turn_angle(float a, float b, float c) {
    if (a < 0.0f)
        a += 360.0f;
    if (b < 0.0f)
        b += 360.0f;
    // The cases split on which way is shorter and whether the step crosses 0/360. When `b` lies
    // within the step, `b` itself is returned, so the turn never overshoots: from 10 towards 350,
    // a step of 15 gives 355 and a step of 20 gives 350. Exact opposites turn towards smaller
    // angles.
    if (a < 180.0f) {
        if (a + c <= b && b < a + 180.0f)
            return a + c;
        if (a - c >= 0.0f)
            return (b < a - c || b >= a + 180.0f) ? a - c : b;
        return (a + 180.0f <= b && b < a - c + 360.0f) ? a - c + 360.0f : b;
    }
    if (a - 180.0f <= b && b < a - c)
        return a - c;
    if (a + c < 360.0f)
        return (b >= a + c || b < a - 180.0f) ? a + c : b;
    return (a + c - 360.0f <= b && b < a - 180.0f) ? a + c - 360.0f : b;
}

float create_angle(float x1, float y1, float x2, float y2) {
    const float dx = x2 - x1, dy = y2 - y1;
    if (std::abs(dx) < 0.0001f)
        return dy < 0.0f ? 0.0f : 180.0f;
    if (std::abs(dy) < 0.0001f)
        return dx < 0.0f ? 270.0f : 90.0f;
    // atan covers only half a circle, so a negative dx adds 180: (1, 1) gives 135 and (−1, 1)
    // gives 225. The near-zero cases above keep the division away from dx = 0.
    float angle = std::atan(dy / dx) * 180.0f / 3.1415927f + 90.0f;
    if (dx < 0.0f)
        angle += 180.0f;
    return angle;
}

std::vector<Cell> line(std::uint8_t x1, std::uint8_t y1, std::uint8_t x2, std::uint8_t y2) {
    std::vector<Cell> cells{{x1, y1}};
    int x = x1, y = y1;
    // Both axes close in together until one is level: (0, 0) to (5, 2) goes (1, 1), (2, 2), (3,
    // 2), (4, 2), (5, 2). The limit counts the start, so a distant goal is not reached.
    while ((x != x2 || y != y2) && cells.size() < 15) {
        x += sign(x2 - x);
        y += sign(y2 - y);
        cells.emplace_back(static_cast<std::uint8_t>(x), static_cast<std::uint8_t>(y));
    }
    return cells;
}

}  // namespace vorn_3d::walk

/*
 * Simulates and draws a moving water surface on a grid with points 50 world units apart, two for
 * each step of hx or hy. Ripples live in two height buffers that swap roles every `update`, with
 * `current` naming the newest; `add_wave` pushes into that buffer, and two sine swells are kept
 * beside it. `update` refreshes the swells only around (hx, hy), so `render` should follow an
 * `update` with the same position. `render` blends the three heights into a patch of triangles and
 * draws it twice.
 */
#include "terrain/water.hpp"

#include "assets/ctx.hpp"
#include "base/game_random.hpp"

#include <algorithm>
#include <cmath>

namespace vorn_3d::water {

namespace {

std::int32_t narrow(std::int64_t v) {
    return static_cast<std::int32_t>(v);  // wraps like the 32-bit grid it is stored in
}

}  // namespace

Water::Water()
    : ripple{std::vector<std::int32_t>(POINTS, 0), std::vector<std::int32_t>(POINTS, 0)},
      swell_a(POINTS, 0),
      swell_b(POINTS, 0) {}

std::optional<Water> Water::load(Ctx& ctx, std::uint8_t map) {
    // Other maps get no water object, and no textures are loaded for them.
    if (!((map >= 24 && map <= 29) || map == 36))
        return std::nullopt;
    Water w;
    w.shine = ctx.textures.load(ctx.gfx, ctx.data, "Object25\\water1.tga", gfx::Filter::Linear,
                                gfx::Wrap::Repeat);
    w.tint = ctx.textures.load(ctx.gfx, ctx.data, "Object25\\water2.jpg", gfx::Filter::Nearest,
                               gfx::Wrap::Clamp);
    return w;
}

void Water::add_wave(std::uint32_t& rng, std::int32_t x_in, std::int32_t y_in, std::int32_t rx,
                     std::int32_t ry, std::int32_t strength) {
    std::int64_t x = x_in, y = y_in;
    if (x < 0) {
        // A negative coordinate asks for a random one that keeps the whole footprint off the
        // border. With rx = 20 the span is 215, so a non-negative draw gives x from 21 to 235.
        const std::int64_t span = 255 - 2 * std::int64_t{rx};
        if (span <= 0)
            return;  // no position lies clear of the border
        x = rx + vorn_3d::draw(rng) % span + 1;
    }
    if (y < 0) {
        const std::int64_t span = 255 - 2 * std::int64_t{ry};
        if (span <= 0)
            return;
        y = ry + vorn_3d::draw(rng) % span + 1;
    }
    // The upper bounds are exclusive, so only columns and rows 1 to 254 are written, the same ones
    // `update` computes; the border stays at rest. A radius of zero or less leaves the range empty
    // and returns before the division by rx.
    const std::int64_t dx_lo = std::max<std::int64_t>(-rx, 1 - x), dx_hi = std::min<std::int64_t>(rx, 255 - x);
    const std::int64_t dy_lo = std::max<std::int64_t>(-ry, 1 - y), dy_hi = std::min<std::int64_t>(ry, 255 - y);
    if (dx_lo >= dx_hi || dy_lo >= dy_hi)
        return;
    const std::int64_t area = std::int64_t{rx} * ry;
    const float scale = 1024.0f / static_cast<float>(rx);  // rx > 0: the offset range is not empty
    auto& buf = ripple[current];
    for (std::int64_t dy = dy_lo; dy < dy_hi; ++dy) {
        for (std::int64_t dx = dx_lo; dx < dx_hi; ++dx) {
            const std::int64_t r2 = dy * dy + dx * dx;
            // The footprint is a disc of squared radius rx · ry cut by the rx by ry box: 20 by 2
            // reaches 6 points sideways, not 20.
            if (r2 >= area)
                continue;
            const std::int64_t i = (y + dy) * 256 + (x + dx);
            if (i < 0 || i >= static_cast<std::int64_t>(POINTS))
                continue;
            const float root = std::sqrt(static_cast<float>(r2) * (scale * scale));
            const double raised = (std::cos(static_cast<double>(root)) + 65535.0) * strength;
            // The cosine hardly counts beside 65535, so the push is nearly flat at about strength
            // / 8: strength 2000 adds 250 at the centre and 249 around it. The shift rounds down,
            // also for negative values.
            const std::int64_t add = static_cast<std::int64_t>(std::trunc(raised)) >> 19;
            buf[static_cast<std::size_t>(i)] = narrow(std::int64_t{buf[static_cast<std::size_t>(i)]} + add);
        }
    }
}

void Water::update(std::int32_t tick, std::int32_t hx, std::int32_t hy, std::uint32_t& rng, float time) {
    // The wave goes into the current buffer before the swap below, so this same tick already
    // spreads it. The draw order matters to whatever shares `rng`; a negative position makes
    // add_wave draw again.
    if (tick % 40 == 0) {
        const std::int32_t r = vorn_3d::draw(rng);
        add_wave(rng, narrow(2 * std::int64_t{hx} + r % 30 - 15), narrow(2 * std::int64_t{hy} + 25), 20, 2,
                 2000);
    }

    const std::size_t old = current;
    current = 1 - old;
    const auto& src = ripple[old];
    auto& dst = ripple[1 - old];
    // Wave step: half the sum of the four neighbours minus the point's value from two steps ago,
    // which `dst` still holds, less a sixteenth as damping. A lone 250 in `src` over a zero `dst`
    // gives each neighbour 125 − 7 = 118. Neighbours are read from `src` only, so overwriting
    // `dst` in place is fine.
    for (std::size_t y = 1; y <= 254; ++y) {
        for (std::size_t x = 1; x <= 254; ++x) {
            const std::size_t i = y * SIDE + x;
            const std::int64_t sum = std::int64_t{src[i - SIDE]} + src[i - 1] + src[i + 1] + src[i + SIDE];
            const std::int64_t w = narrow((sum >> 1) - dst[i]);
            dst[i] = narrow(w - (w >> 4));
        }
    }

    const double t = static_cast<double>(time);
    // These are float literals widened to double; writing them as double literals would slightly
    // change the swells.
    const double k005 = 0.005f, k003 = 0.003f, k002 = 0.002f, k001 = 0.001f;
    const double k1 = 0.1f, k3 = 0.3f, k5 = 0.5f;
    // Only points within 50 of the centre are refreshed, which covers the patch `render` draws;
    // the rest keep their older swell.
    const std::int64_t y_lo = std::max<std::int64_t>(2 * std::int64_t{hy} - 50, 0);
    const std::int64_t y_hi = std::min<std::int64_t>(2 * std::int64_t{hy} + 50, 256);
    const std::int64_t x_lo = std::max<std::int64_t>(2 * std::int64_t{hx} - 50, 0);
    const std::int64_t x_hi = std::min<std::int64_t>(2 * std::int64_t{hx} + 50, 256);
    const auto to_int = [](double v) {
        // A non-finite time makes the sines NaN, and casting that to an integer would be
        // undefined, so it becomes 0.
        return std::isfinite(v) ? static_cast<std::int32_t>(std::trunc(v)) : 0;
    };
    for (std::int64_t y = y_lo; y < y_hi; ++y) {
        for (std::int64_t x = x_lo; x < x_hi; ++x) {
            const double fx = static_cast<double>(x), fy = static_cast<double>(y);
            const std::size_t i = static_cast<std::size_t>(y * 256 + x);
            // The first sine is truncated before the subtraction and the difference again after
            // it: 10.7 and 0.5 give 9, not 10.
            swell_a[i] = to_int(std::trunc(50 * std::sin(k005 * t + k1 * fy + k1 * fx)) -
                                50 * std::sin(k003 * t + k1 * fx + k5 * fy));
            swell_b[i] = to_int(std::trunc(25 * std::sin(k001 * t + k5 * fy + k5 * fx)) -
                                25 * std::sin(k002 * t + fx + k3 * fy));
        }
    }
}

glm::vec3 Water::height_at(std::size_t index) const {
    // The result is three separate heights around the rest level 350, not a position; an index
    // past the end reads the last point.
    const std::size_t i = std::min(index, POINTS - 1);
    return {static_cast<float>(ripple[current][i] + 350), static_cast<float>(swell_a[i] + 350),
            static_cast<float>(swell_b[i] + 350)};
}

void Water::render(gfx::Frame& frame, std::int32_t hx, std::int32_t hy) const {
    constexpr int N = 42;
    std::array<glm::vec3, N * N> pos{};
    for (int k = 0; k < N; ++k) {
        for (int j = 0; j < N; ++j) {
            const std::int64_t X = 2 * std::int64_t{hx} - 25 + j, Y = 2 * std::int64_t{hy} - 15 + k;
            float z = 350.0f;
            // Points off the grid lie flat at 350, so the patch keeps its full size at the map's
            // edge.
            if (X >= 0 && X <= 255 && Y >= 0 && Y <= 255) {
                const std::size_t i = std::min<std::size_t>(static_cast<std::size_t>(256 * Y + X), POINTS - 1);
                const float r = static_cast<float>(ripple[current][i]) + 350.0f;
                const float a = static_cast<float>(swell_a[i]) + 350.0f;
                const float b = static_cast<float>(swell_b[i]) + 350.0f;
                // The ripple counts for half and each swell for a quarter: 468, 370 and 360 give
                // 416.5.
                z = (r + (a + b) * 0.5f) * 0.5f;
            }
            pos[static_cast<std::size_t>(N * k + j)] =
                glm::vec3(50.0f * static_cast<float>(X), 50.0f * static_cast<float>(Y), z);
        }
    }

    std::vector<std::uint16_t> corners;
    corners.reserve(41 * 41 * 6);
    for (int k = 0; k <= 40; ++k) {
        for (int j = 0; j <= 40; ++j) {
            const auto u = static_cast<std::uint16_t>(N * k + j);
            // The diagonal alternates like a chessboard so that the folds do not all run one way.
            // The offsets 42 and 43 are N and N + 1, and the loop bounds 40 are N − 2; all must
            // change together with N.
            if ((j + k) % 2 == 0)
                corners.insert(corners.end(), {u, static_cast<std::uint16_t>(u + 1), static_cast<std::uint16_t>(u + 43),
                                               u, static_cast<std::uint16_t>(u + 43), static_cast<std::uint16_t>(u + 42)});
            else
                corners.insert(corners.end(),
                               {u, static_cast<std::uint16_t>(u + 1), static_cast<std::uint16_t>(u + 42),
                                static_cast<std::uint16_t>(u + 1), static_cast<std::uint16_t>(u + 43),
                                static_cast<std::uint16_t>(u + 42)});
        }
    }

    const auto unit = [](glm::vec3 v) {
        const float len = glm::length(v);
        return (len > 0.0f && std::isfinite(len)) ? v / len : glm::vec3(0.0f);
    };
    std::array<glm::vec3, N * N> sum{};
    std::array<int, N * N> count{};
    for (std::size_t t = 0; t < corners.size(); t += 3) {
        const glm::vec3 a = pos[corners[t]], b = pos[corners[t + 1]], c = pos[corners[t + 2]];
        // Each triangle adds a unit normal, so its size does not weigh in the average; a
        // degenerate one adds zero instead of NaN.
        const glm::vec3 n = unit(glm::cross(b - a, c - a));
        for (std::size_t m = 0; m < 3; ++m) {
            sum[corners[t + m]] += n;
            ++count[corners[t + m]];
        }
    }
    std::array<glm::vec3, N * N> normal{};
    for (std::size_t v = 0; v < normal.size(); ++v)
        normal[v] = count[v] == 0 ? glm::vec3(0.0f) : unit(sum[v] / static_cast<float>(count[v]));

    std::vector<gfx::Vertex> first, second;
    first.reserve(corners.size());
    second.reserve(corners.size());
    for (const std::uint16_t v : corners) {
        const glm::vec3 n = normal[v];
        // Texture coordinates come from the normal, so the image shifts as the surface tilts. Flat
        // water has normal (0, 0, 1) and samples (0.5, 0.6).
        const glm::vec2 uv(0.5f * n.y + 0.5f, 0.5f * n.z + 0.1f);
        first.push_back({pos[v], uv, {0.2f, 0.5f, 0.65f, 1.0f}});
        // Flat water gives c = 0, a black second layer; only tilted parts get a colour there,
        // strongest in blue.
        const float c = 1.0f - (n.x - n.y + n.z);
        second.push_back({pos[v], uv, {c, 2.5f * c, 3.0f * c, 1.0f}});
    }
    // Both layers use the same triangles, the blended one first; a texture that is absent is
    // replaced by WHITE.
    frame.draw(shine.value_or(gfx::WHITE), {true, false, false, false, gfx::state::BLEND_ALPHA}, first);
    frame.draw(tint.value_or(gfx::WHITE), {false, true, false, false, gfx::state::BLEND_ADD}, second);
}

}  // namespace vorn_3d::water

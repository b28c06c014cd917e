// Blur trails: ageing and drawing. Creation (`Effects::create_blur`) appends a pair a tick
// while the owner swings; `move_blurs` drops one pair a tick (two once the life has run out),
// so a trail follows its owner for as long as it is fed and collapses when it is not.

#include "effects/effects.hpp"

#include <array>
#include <limits>

namespace vorn_3d::effects {

namespace {

// v − d, held at the bottom of the range (a record written from outside may hold anything).
std::int32_t less(std::int32_t v, std::int32_t d) {
    const std::int64_t r = std::int64_t{v} - d;
    return r < std::numeric_limits<std::int32_t>::min() ? std::numeric_limits<std::int32_t>::min()
                                                        : static_cast<std::int32_t>(r);
}

}  // namespace

namespace blurs {

void shift(Blur& trail, std::int32_t m) {
    if (m < 1 || m > MAX_COUNT)
        return;
    for (std::int32_t i = m; i >= 1; --i) {
        trail.a[static_cast<std::size_t>(i)] = trail.a[static_cast<std::size_t>(i - 1)];
        trail.b[static_cast<std::size_t>(i)] = trail.b[static_cast<std::size_t>(i - 1)];
    }
}

std::uint32_t bitmap_of(std::int32_t kind) {
    if (kind == 3)
        return 2098;
    return static_cast<std::uint32_t>(std::int64_t{kind} + 1972);
}

}  // namespace blurs

void Effects::move_blurs() {
    for (blurs::Blur& t : blurs) {
        if (t.live == 0)
            continue;
        const std::int32_t old = t.count;
        t.life = less(t.life, 1);
        const std::int32_t n = less(old, 1);
        t.count = n;
        // The newest pair then fills places 0 and 1; the two oldest are gone.
        if (n >= 1 && n <= blurs::MAX_COUNT)
            blurs::shift(t, n - 1);
        if (t.life < 1) {
            t.count = less(old, 2);
            if (t.count < 1)
                t.live = 0;
        }
    }
}

void Effects::render_blurs(gfx::Frame& frame) const {
    for (const blurs::Blur& t : blurs) {
        const std::int32_t c = t.count;
        if (t.live == 0 || c < 2 || c > blurs::PAIRS)
            continue;
        const Bitmap* bm = bitmap(blurs::bitmap_of(t.kind));
        if (!bm)
            continue;
        const bool constant = t.dark != 0 || t.kind > 3;
        // No alpha test: a trail's faint texels still add their light.
        const gfx::state::State state{false, true, false, false,
                                      constant ? gfx::state::BLEND_DARKEN : gfx::state::BLEND_ADD};
        const float cf = static_cast<float>(c);
        const auto colour = [&](std::int32_t i) {
            const glm::vec3 rgb = constant ? t.colour : t.colour * (static_cast<float>(c - i) / cf);
            return glm::vec4(rgb, 1.0f);
        };
        for (std::int32_t k = 0; k + 1 < c; ++k) {
            const auto i = static_cast<std::size_t>(k);
            const float u0 = static_cast<float>(k) / cf;
            const float u1 = static_cast<float>(k + 1) / cf;
            const gfx::Vertex a0{t.a[i], {u0, 1.0f}, colour(k)};
            const gfx::Vertex b0{t.b[i], {u0, 0.0f}, colour(k)};
            const gfx::Vertex b1{t.b[i + 1], {u1, 0.0f}, colour(k + 1)};
            const gfx::Vertex a1{t.a[i + 1], {u1, 1.0f}, colour(k + 1)};
            const std::array<gfx::Vertex, 6> quad{a0, b0, b1, a0, b1, a1};
            frame.draw(bm->tex, state, quad);
        }
    }
}

}  // namespace vorn_3d::effects

#pragma once
// What a player placed at (130, 45) on the sample map sees, probed in a picture of any size:
// places are given in points of a 640 × 480 window and scaled. The ground fills the view, the
// hero stands in the blue of his clothes just above its middle, and the bottom bar runs across
// the foot of the window with the red life orb at its left and the blue mana orb at its right.

#include <testkit/picture_fixture.hpp>
#include <testkit/render.hpp>

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>

namespace e2e_test {

// A rectangle of a 640 × 480 window and the share of its pixels that must show one colour.
struct Probe {
    std::string what;
    std::uint32_t x0, x1, y0, y1;
    std::function<bool(testkit::Rgba)> test;
    double share;
};

inline void expect_world_seen(const testkit::Picture& pic) {
    ASSERT_GT(pic.width, 0u);
    const auto sx = [&](std::uint32_t x) { return x * pic.width / 640; };
    const auto sy = [&](std::uint32_t y) { return y * pic.height / 480; };
    const auto lit = [](testkit::Rgba c) { return testkit::brightness(c) > 30; };
    const auto cloth = [](testkit::Rgba c) { return c[2] > c[0] + 40 && c[2] > c[1] + 20; };
    // The bar's grey-brown: red ≥ green ≥ blue, a little warmer than grey.
    const auto bar = [](testkit::Rgba c) {
        return c[0] >= 40 && c[0] <= 130 && c[0] >= c[1] && c[1] >= c[2] && c[0] - c[2] >= 5 &&
               c[0] - c[2] <= 40;
    };
    const auto life = [](testkit::Rgba c) { return c[0] > 170 && c[1] < 70 && c[2] < 70; };
    const auto mana = [](testkit::Rgba c) { return c[2] > 170 && c[0] < 90 && c[1] < 130; };
    const Probe probes[] = {
        {"the ground over the view", 0, 640, 0, 420, lit, 0.99},
        {"the hero above the middle", 290, 350, 110, 230, cloth, 0.03},
        {"the bottom bar", 160, 480, 440, 478, bar, 0.9},
        {"the life orb", 95, 150, 440, 478, life, 0.5},
        {"the mana orb", 490, 545, 440, 478, mana, 0.4},
    };
    for (const Probe& p : probes) {
        const auto x0 = sx(p.x0), x1 = sx(p.x1), y0 = sy(p.y0), y1 = sy(p.y1);
        const int seen = testkit::count_pixels(pic, x0, x1, y0, y1, p.test);
        EXPECT_GE(seen, p.share * (x1 - x0) * (y1 - y0)) << p.what;
    }
}

}  // namespace e2e_test

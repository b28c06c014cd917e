// The water surface: waves, the ripple step, the swell window, heights and the drawn patch.
#include "terrain/water.hpp"

#include <gtest/gtest.h>

#include <cmath>

using vorn_3d::water::Water;

namespace {

// Grids are flat and row by row, so (100, 100) is 100 × 256 + 100 = 25700. Nothing checks the
// range: a negative coordinate becomes a huge unsigned index.
std::size_t at(int x, int y) {
    return static_cast<std::size_t>(y) * 256 + static_cast<std::size_t>(x);
}

TEST(Water, AddWaveRaisesTheEllipse) {
    Water w;
    std::uint32_t rng = 5;
    w.add_wave(rng, 100, 100, 20, 2, 2000);
    EXPECT_EQ(rng, 5u);  // a given position draws nothing
    const auto& r = w.ripple[w.current];
    for (int y = 96; y <= 104; ++y) {
        int raised = 0;
        for (int x = 70; x <= 130; ++x) {
            const int v = r[at(x, y)];
            if (v == 0)
                continue;
            ++raised;
            EXPECT_EQ(v, (x == 100 && y == 100) ? 250 : 249) << x << "," << y;
        }
        // The raised rows are not symmetric about the centre: 98 counts but 102 does not. Rows
        // with want 0 also check that nothing spills above or below.
        const int want = y == 98 ? 11 : (y >= 99 && y <= 101) ? 13 : 0;
        EXPECT_EQ(raised, want) << "row " << y;
    }
}

TEST(Water, RandomPositionsAndBorders) {
    Water w;
    std::uint32_t rng = 1;
    w.add_wave(rng, -1, -1, 20, 2, 2000);
    EXPECT_NE(rng, 1u);
    long total = 0;
    // The position is drawn from rng, so the test only asks that something was raised, not where.
    for (int v : w.ripple[w.current])
        total += v;
    EXPECT_GT(total, 0);
    // At the border only points 1 to 254 are touched; radii too wide for a random position
    // draw no wave.
    Water edge;
    // The centre itself lies on the border and stays 0, while its diagonal neighbour still gets
    // the usual one less than the peak.
    edge.add_wave(rng, 0, 0, 3, 3, 2000);
    EXPECT_EQ(edge.ripple[edge.current][at(0, 0)], 0);
    EXPECT_EQ(edge.ripple[edge.current][at(1, 1)], 250 - 1);
    Water wide;
    wide.add_wave(rng, -1, 10, 200, 2, 2000);
    for (int v : wide.ripple[wide.current])
        ASSERT_EQ(v, 0);
}

TEST(Water, RippleSpreadsAndShrinks) {
    Water w;
    std::uint32_t rng = 7;
    w.update(1, 50, 50, rng, 0.0f);
    for (int v : w.ripple[w.current])
        ASSERT_EQ(v, 0);

    w.ripple[w.current][at(100, 100)] = 1600;
    w.update(1, 50, 50, rng, 0.0f);
    // Look up current again after each update, as the newest step is not in the grid that was
    // written by hand above.
    const auto& r = w.ripple[w.current];
    // (1600 >> 1) − 0 = 800, less a sixteenth.
    EXPECT_EQ(r[at(101, 100)], 750);
    EXPECT_EQ(r[at(100, 99)], 750);
    EXPECT_EQ(r[at(101, 101)], 0);
    EXPECT_EQ(r[at(100, 100)], 0);
    // This step needs both grids: the four neighbours of 750 come from the last step, the 1600
    // from the one before. Rounding the sixteenth towards zero would give −6 and so −94.
    w.update(2, 50, 50, rng, 0.0f);
    // The centre: (4 × 750 >> 1) − 1600 = −100, less a sixteenth (arithmetic shift: −7).
    EXPECT_EQ(w.ripple[w.current][at(100, 100)], -93);
    EXPECT_EQ(w.height_at(at(100, 100)).x, -93.0f + 350.0f);
}

TEST(Water, TickFortyThrowsAWaveNearTheHero) {
    Water w;
    std::uint32_t rng = 3;
    w.update(40, 50, 60, rng, 0.0f);
    // The wave lands on row 2 × 60 + 25 = 145 (then one ripple step spreads it).
    long row = 0;
    // The column depends on rng, so the whole row is summed, with abs so that troughs cannot
    // cancel crests.
    for (int x = 0; x < 256; ++x)
        row += std::abs(w.ripple[1 - w.current][at(x, 145)]);
    EXPECT_GT(row, 0);
}

TEST(Water, SwellWindowAndHeights) {
    Water w;
    std::uint32_t rng = 1;
    w.update(1, 10, 10, rng, 1234.0f);
    // Window: columns and rows max(2·10 − 50, 0) = 0 to 69.
    const double t = 1234.0;
    // The first sine is truncated before the subtraction and the difference again after it: 18 +
    // 38.57 gives 56, where a single truncation of 18.86 + 38.57 would give 57. The factors are
    // floats widened to double, not double literals.
    const double a = std::trunc(50 * std::sin(double(0.005f) * t + double(0.1f) * 3 + double(0.1f) * 2)) -
                     50 * std::sin(double(0.003f) * t + double(0.1f) * 2 + double(0.5f) * 3);
    EXPECT_EQ(w.swell_a[at(2, 3)], static_cast<int>(std::trunc(a)));
    int outside = 0;
    for (int x = 70; x < 256; ++x)
        outside |= w.swell_a[at(x, 5)] | w.swell_b[at(x, 5)];
    EXPECT_EQ(outside, 0);
    // An index past the 65536 points must give the same heights as the last point.
    const glm::vec3 h = w.height_at(1u << 30);
    EXPECT_EQ(h, glm::vec3(350.0f + w.ripple[w.current][65535], 350.0f + w.swell_a[65535],
                           350.0f + w.swell_b[65535]));
}

TEST(Water, PatchInTwoPasses) {
    Water w;
    vorn_3d::gfx::Frame f;
    w.render(f, 10, 10);
    ASSERT_EQ(f.cmds.size(), 2u);
    // Each pass has 41 × 41 cells of two triangles, 41 × 41 × 6 = 10086 vertices, so the second
    // pass starts at vertex 10086.
    ASSERT_EQ(f.vertices.size(), 2u * 10086u);
    const auto& first = std::get<vorn_3d::gfx::Draw>(f.cmds[0]);
    const auto& second = std::get<vorn_3d::gfx::Draw>(f.cmds[1]);
    EXPECT_EQ(first.state, (vorn_3d::gfx::state::State{true, false, false, false, 1}));
    EXPECT_EQ(second.state, (vorn_3d::gfx::state::State{false, true, false, false, 2}));
    float lo = 1e9f, hi = -1e9f;
    for (std::size_t k = 0; k < 10086; ++k) {
        lo = std::min(lo, f.vertices[k].pos.x);
        hi = std::max(hi, f.vertices[k].pos.x);
        EXPECT_EQ(f.vertices[k].pos.z, 350.0f);  // a still surface
        EXPECT_EQ(f.vertices[k].color, glm::vec4(0.2f, 0.5f, 0.65f, 1.0f));
    }
    EXPECT_EQ(lo, 50.0f * -5);  // columns −5 to 36
    EXPECT_EQ(hi, 50.0f * 36);
    // A flat surface's normals are (0, 0, 1): c = 1 − 1 = 0 in the second pass.
    EXPECT_EQ(f.vertices[10086].color, glm::vec4(0, 0, 0, 1));
    EXPECT_EQ(f.vertices[0].uv, glm::vec2(0.5f, 0.6f));
}

}  // namespace

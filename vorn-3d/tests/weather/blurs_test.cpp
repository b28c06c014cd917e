// Blur trails: finding the owner's trail, growing while fed, collapsing when not, and the
// ribbon they draw on a CPU frame.
#include "../effects/fixture.hpp"

#include <gtest/gtest.h>

#include <limits>

using namespace vorn_3d;
using effects::Effects;
using effects::blurs::Blur;
namespace st = gfx::state;

namespace {

struct Trails {
    testkit::FakeTextures textures;
    Effects fx;

    Trails() : fx(make()) {}
    Effects make() {
        textures.add("Effect\\motion_blur.jpg", 64, 16);
        textures.add("Effect\\blur02.jpg", 64, 16);
        textures.add("Effect\\blur_a.jpg", 64, 16);
        textures.add("Effect\\blur_c.jpg", 64, 16);
        return Effects::load(textures, 1);
    }
    // `n` pairs for `owner`, the i-th at x = base + i.
    void feed(std::uint64_t owner, int n, float base = 0.0f, bool short_life = false,
              std::int32_t key = 0, std::int32_t kind = 1) {
        for (int i = 0; i < n; ++i) {
            const float x = base + static_cast<float>(i);
            fx.create_blur(owner, 0, {x, 0, 0}, {x, 0, 10}, {1, 0.5f, 0.25f}, kind, short_life,
                           key);
        }
    }
    const Blur& trail(std::size_t i = 0) const { return fx.blurs[i]; }
    // Segments drawn (a frame joins draws of one texture and state into one command).
    std::size_t drawn() const {
        gfx::Frame frame;
        fx.render_blurs(frame);
        return frame.vertices.size() / 6;
    }
};

}  // namespace

TEST(Blurs, OnePairATickNeverGrowsNorDraws) {
    Trails t;
    for (int tick = 1; tick <= 29; ++tick) {
        t.feed(7, 1);
        EXPECT_EQ(t.trail().count, 1);
        EXPECT_EQ(t.drawn(), 0u);
        t.fx.move_blurs();
        EXPECT_EQ(t.trail().count, 0);
        EXPECT_EQ(t.trail().live, 1);
    }
    // Once its life has run out the trail ends, although it is still fed.
    t.feed(7, 1);
    t.fx.move_blurs();
    EXPECT_EQ(t.trail().live, 0);
}

TEST(Blurs, ThreePairsATickGrowByTwoTo29) {
    Trails t;
    std::vector<std::int32_t> after;
    for (int tick = 1; tick <= 16; ++tick) {
        t.feed(7, 3, static_cast<float>(tick * 10));
        EXPECT_LE(t.trail().count, 29);
        t.fx.move_blurs();
        after.push_back(t.trail().count);
    }
    const std::vector<std::int32_t> want{2,  4,  6,  8,  10, 12, 14, 16,
                                         18, 20, 22, 24, 26, 28, 28, 28};
    EXPECT_EQ(after, want);
    t.feed(7, 3, 500.0f);
    EXPECT_EQ(t.trail().count, 29);
    // The newest pair is first.
    EXPECT_EQ(t.trail().a[0].x, 502.0f);
    EXPECT_EQ(t.trail().a[1].x, 501.0f);
}

TEST(Blurs, ShortLifeCollapsesFromTick15) {
    for (const bool short_life : {true, false}) {
        Trails t;
        std::vector<std::int32_t> after;
        for (int tick = 1; tick <= 20; ++tick) {
            t.feed(3, 2, 0.0f, short_life);
            t.fx.move_blurs();
            after.push_back(t.trail().count);
        }
        std::vector<std::int32_t> want;
        for (int tick = 1; tick <= 20; ++tick)
            want.push_back(short_life && tick >= 15 ? 14 : tick);
        EXPECT_EQ(after, want) << short_life;
        EXPECT_EQ(t.trail().life, short_life ? -5 : 10);
    }
}

TEST(Blurs, OwnerAndKeyFindTheTrail) {
    Trails t;
    t.feed(0x10005, 1, 0.0f, false, 1);  // owner 5 (only the low 16 bits count), key 1
    t.feed(6, 1, 0.0f, false, 1);        // another owner, same key
    t.feed(5, 1, 0.0f, false, 2);        // owner 5, key 2
    t.feed(5, 1, 0.0f, false, 0);        // key 0: the owner's first trail
    t.feed(5, 1, 0.0f, false, -3);       // as key 0
    t.feed(5, 1, 0.0f, false, 1);
    EXPECT_EQ(t.trail(0).owner, 5u);
    EXPECT_EQ(t.trail(0).count, 4);
    EXPECT_EQ(t.trail(1).owner, 6u);
    EXPECT_EQ(t.trail(1).count, 1);
    EXPECT_EQ(t.trail(2).key, 2);
    EXPECT_EQ(t.trail(2).count, 1);
    EXPECT_EQ(t.trail(3).live, 0);
}

TEST(Blurs, FullPoolDropsNewTrails) {
    Trails t;
    for (std::uint64_t owner = 0; owner < effects::BLURS; ++owner)
        t.feed(owner, 1);
    t.feed(1000, 1);
    for (const Blur& b : t.fx.blurs)
        EXPECT_NE(b.owner, 1000u);
}

TEST(Blurs, KindsDrawWithTheirBitmapOnceLoaded) {
    Trails t;
    t.feed(1, 3, 0.0f, false, 0, 0);
    t.feed(2, 3, 0.0f, false, 0, 2);
    t.feed(3, 3, 0.0f, false, 0, 3);
    t.feed(4, 3, 0.0f, false, 0, 1);
    EXPECT_EQ(t.drawn(), 4u);  // kinds 3 (2098) and 1 (1973), two segments each
    ASSERT_TRUE(t.fx.add_bitmap(t.textures, 1972, "Effect\\blur_a.jpg", true));
    EXPECT_EQ(t.drawn(), 6u);
    ASSERT_TRUE(t.fx.add_bitmap(t.textures, 1974, "Effect\\blur_c.jpg", true));
    EXPECT_EQ(t.drawn(), 8u);
    EXPECT_EQ(effects::blurs::bitmap_of(3), 2098u);
    EXPECT_EQ(effects::blurs::bitmap_of(5), 1977u);
}

TEST(Blurs, RibbonOfScriptedPointsOnACpuFrame) {
    Trails t;
    // Three ticks of a swing, two pairs each: after the ticks the trail holds three pairs.
    for (int tick = 0; tick < 3; ++tick) {
        const auto x = static_cast<float>(tick * 100);
        t.fx.create_blur(9, 0, {x, 0, 0}, {x, 0, 50}, {1, 0.5f, 0.25f}, 1, false, 0);
        t.fx.create_blur(9, 0, {x + 50, 0, 0}, {x + 50, 0, 50}, {1, 0.5f, 0.25f}, 1, false, 0);
        t.fx.move_blurs();
    }
    const Blur& b = t.trail();
    ASSERT_EQ(b.count, 3);
    EXPECT_EQ(b.a[0].x, 250.0f);
    EXPECT_EQ(b.a[1].x, 250.0f);
    EXPECT_EQ(b.a[2].x, 200.0f);
    gfx::Frame frame;
    t.fx.render_blurs(frame);
    ASSERT_FALSE(frame.cmds.empty());
    ASSERT_EQ(frame.vertices.size(), 12u);
    const auto& cmd = std::get<gfx::Draw>(frame.cmds[0]);
    EXPECT_EQ(cmd.tex, t.fx.bitmap(1973)->tex);
    EXPECT_EQ(cmd.state, (st::State{false, true, false, false, st::BLEND_ADD}));  // no alpha test
    // Segment 1: a[1], b[1], b[2], a[1], b[2], a[2].
    const gfx::Vertex* v = &frame.vertices[6];
    EXPECT_EQ(v[0].pos, b.a[1]);
    EXPECT_EQ(v[1].pos, b.b[1]);
    EXPECT_EQ(v[2].pos, b.b[2]);
    EXPECT_EQ(v[5].pos, b.a[2]);
    EXPECT_EQ(v[0].uv, glm::vec2(1.0f / 3.0f, 1.0f));
    EXPECT_EQ(v[2].uv, glm::vec2(2.0f / 3.0f, 0.0f));
    // The colour fades toward the tail: pair i has colour × (3 − i) / 3.
    EXPECT_EQ(frame.vertices[0].color, glm::vec4(1.0f, 0.5f, 0.25f, 1.0f));
    EXPECT_EQ(v[0].color, glm::vec4(glm::vec3(1.0f, 0.5f, 0.25f) * (2.0f / 3.0f), 1.0f));
    EXPECT_EQ(v[2].color, glm::vec4(glm::vec3(1.0f, 0.5f, 0.25f) * (1.0f / 3.0f), 1.0f));

    // Dark trails and kinds above 3 keep their colour and darken.
    for (const auto& [dark, kind] : {std::pair<std::int16_t, std::int32_t>{1, 1}, {0, 5}}) {
        Trails d;
        d.fx.add_bitmap(d.textures, 1977, "Effect\\blur_a.jpg", true);
        for (int i = 0; i < 3; ++i)
            d.fx.create_blur(1, dark, {0, 0, 0}, {0, 0, 1}, {0.4f, 0.4f, 0.4f}, kind, false, 0);
        gfx::Frame f;
        d.fx.render_blurs(f);
        ASSERT_EQ(f.vertices.size(), 12u);
        EXPECT_EQ(std::get<gfx::Draw>(f.cmds[0]).state.blend, st::BLEND_DARKEN);
        for (const gfx::Vertex& vx : f.vertices)
            EXPECT_EQ(vx.color, glm::vec4(0.4f, 0.4f, 0.4f, 1.0f));
    }
}

TEST(Blurs, UnfedTrailEndsInsideItsArrays) {
    for (const int fed : {1, 2, 29}) {
        Trails t;
        t.feed(4, fed);
        int ticks = 0;
        while (t.trail().live != 0 && ticks < 100) {
            t.fx.move_blurs();
            const std::int32_t c = t.trail().count;
            EXPECT_EQ(t.drawn(),
                      t.trail().live != 0 && c >= 2 ? static_cast<std::size_t>(c - 1) : 0u);
            ++ticks;
        }
        EXPECT_EQ(t.trail().live, 0) << fed;
        EXPECT_EQ(ticks, 30) << fed;
    }
    // Counts that no ageing reaches (a record written by hand) are neither shifted nor drawn,
    // and a starved trail fed again starts from one pair.
    Trails t;
    t.feed(4, 1);
    Blur& b = t.fx.blurs[0];
    for (const std::int32_t count : {-5, 31, 1000, std::numeric_limits<std::int32_t>::min()}) {
        for (const std::int32_t life : {10, 0}) {
            b.count = count;
            b.life = life;
            b.live = 1;
            t.fx.move_blurs();
            EXPECT_LE(t.drawn(), 29u);  // at most the 30 points of each edge
            if (count != 31) {
                EXPECT_EQ(t.drawn(), 0u) << count << " " << life;
            }
        }
    }
    b.count = -7;
    t.feed(4, 1, 42.0f);
    EXPECT_EQ(b.count, 1);
    EXPECT_EQ(b.a[0].x, 42.0f);
}

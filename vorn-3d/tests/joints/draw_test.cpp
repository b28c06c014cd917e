// Joints drawn on a CPU frame: which joints draw, their strips' corners, texture coordinates,
// colours and draw states.
#include "fixture.hpp"

#include <testkit/frame_listing.hpp>

#include <vector>

using namespace joint_test;
namespace fx = vorn_3d::effects;
namespace gfx = vorn_3d::gfx;
namespace st = gfx::state;

namespace {

struct Drawn {
    Scene s;
    gfx::Frame frame;

    // A joint of `trail_used` sections one unit apart along x, laid by hand.
    Joint& laid(std::uint32_t bitmap, std::uint32_t sub, std::int32_t used) {
        Joint& j = s.at(s.make(bitmap, sub));
        j.trail_used = used;
        for (std::int32_t i = 0; i <= used; ++i) {
            const float x = float(i);
            j.trail[i].corners = {glm::vec3(x, -1, 0), glm::vec3(x, 1, 0), glm::vec3(x, 0, -1),
                                  glm::vec3(x, 0, 1)};
        }
        return j;
    }
    void draw(float clock = 0.0f) {
        frame = gfx::Frame{};
        s.fx.render_joints(frame, clock);
        // The triangles as the GPU draws them, six corners a segment.
        drawn.clear();
        for (std::size_t k = 0; k < testkit::commands(frame).size(); ++k) {
            const auto run = testkit::command_vertices(frame, k);
            drawn.insert(drawn.end(), run.begin(), run.end());
        }
    }
    std::size_t runs() const { return drawn.size() / 6; }
    const gfx::Vertex& v(std::size_t run, std::size_t i) const { return drawn.at(run * 6 + i); }

    std::vector<gfx::Vertex> drawn;
};

}  // namespace

TEST(JointDraw, WhatIsNotDrawn) {
    Drawn d;
    d.laid(2061, 0, 0).strips = 3;        // no segment yet
    d.laid(2060, 7, 3);                   // strips 0
    Joint& missing = d.laid(2065, 0, 3);  // texture absent
    missing.texture = 4242;
    Joint& dead = d.laid(2061, 0, 3);
    dead.alive = false;
    d.draw();
    EXPECT_EQ(d.runs(), 0u);

    // A joint with one section of trail never gets a segment, however long it lives.
    Scene s;
    const auto slot = s.make(2060, 14);
    for (int t = 0; t < 5; ++t)
        s.tick();
    EXPECT_EQ(s.at(slot).trail_used, 0);
}

TEST(JointDraw, StripsCornersAndCoordinates) {
    Drawn d;
    Joint& j = d.laid(2060, 8, 2);  // trail_len 15, mode 3, both strips
    j.colour = {0.2f, 0.4f, 0.6f};
    d.draw();
    ASSERT_EQ(d.runs(), 4u);  // two segments, A then B each
    // Strip A, segment 0: c2(0), c3(0), c3(1) and c2(0), c3(1), c2(1).
    EXPECT_EQ(d.v(0, 0).pos, glm::vec3(0, 0, -1));
    EXPECT_EQ(d.v(0, 1).pos, glm::vec3(0, 0, 1));
    EXPECT_EQ(d.v(0, 2).pos, glm::vec3(1, 0, 1));
    EXPECT_EQ(d.v(0, 5).pos, glm::vec3(1, 0, -1));
    const float L = 14.0f;
    EXPECT_EQ(d.v(0, 0).uv, glm::vec2(2 / L, 1));
    EXPECT_EQ(d.v(0, 1).uv, glm::vec2(2 / L, 0));
    EXPECT_EQ(d.v(0, 2).uv, glm::vec2(1 / L, 0));
    EXPECT_EQ(d.v(0, 5).uv, glm::vec2(1 / L, 1));
    // Strip B through corners 0 and 1, v the other way up.
    EXPECT_EQ(d.v(1, 0).pos, glm::vec3(0, -1, 0));
    EXPECT_EQ(d.v(1, 0).uv, glm::vec2(2 / L, 0));
    EXPECT_EQ(d.v(1, 1).uv, glm::vec2(2 / L, 1));
    EXPECT_EQ(d.v(1, 0).color, glm::vec4(0.2f, 0.4f, 0.6f, 1.0f));
    // All four runs share texture and state: one command.
    ASSERT_EQ(d.frame.cmds.size(), 1u);
    const auto& cmd = std::get<gfx::Draw>(d.frame.cmds[0]);
    // Written indexed: a segment takes the far corners of the one before it on its strip, so
    // two segments of two strips write six corners each, where quads take eight.
    EXPECT_TRUE(cmd.indexed);
    EXPECT_EQ(d.frame.vertices.size(), 12u);
    EXPECT_EQ(d.frame.indices.size(), 24u);
    EXPECT_EQ(cmd.state, (st::State{false, true, false, false, st::BLEND_DARKEN}));
    EXPECT_EQ(cmd.tex, d.s.fx.bitmap(2060)->tex);
}

TEST(JointDraw, ModesGiveTheirStates) {
    const struct {
        std::uint8_t mode;
        st::State state;
    } cases[] = {
        {0, {false, true, false, false, st::BLEND_ADD}},
        {1, {false, true, false, false, st::BLEND_ADD}},
        {2, {true, true, true, false, st::BLEND_ADD}},
        {3, {false, true, false, false, st::BLEND_DARKEN}},
        {4, {false, true, false, false, st::BLEND_BRIGHTEN}},
        {7, {false, true, false, false, st::BLEND_ADD}},
    };
    for (const auto& c : cases) {
        Drawn d;
        d.laid(2061, 0, 1).mode = c.mode;
        d.draw();
        ASSERT_EQ(d.frame.cmds.size(), 1u);
        EXPECT_EQ(std::get<gfx::Draw>(d.frame.cmds[0]).state, c.state) << int(c.mode);
    }
    Drawn d;
    d.laid(2066, 8, 1).mode = 2;  // the fast flare: no depth test
    d.draw();
    EXPECT_EQ(std::get<gfx::Draw>(d.frame.cmds[0]).state,
              (st::State{true, false, false, false, st::BLEND_ADD}));
}

TEST(JointDraw, ScrollingWrapsEachSecond) {
    Drawn d;
    d.laid(2068, 0, 1);  // scrolls; u0 = 1 × 0.125 − 2V
    for (const auto& [clock, V] : {std::pair{0.0f, 0.0f},
                                   {250.0f, 0.25f},
                                   {1250.9f, 0.25f},
                                   {999.0f, 0.999f},
                                   {1000.0f, 0.0f}}) {
        d.draw(clock);
        EXPECT_NEAR(d.v(0, 0).uv.x, 0.125f - 2 * V, 1e-5f) << clock;
        EXPECT_NEAR(d.v(0, 2).uv.x, 0.0f - 2 * V, 1e-5f) << clock;
    }
    // Lightning runs its two strips the opposite ways.
    Drawn t;
    t.laid(2061, 0, 1);  // not scrolling: u0 = 1 / 49
    t.draw(250.0f);
    EXPECT_NEAR(t.v(0, 0).uv.x, 2.0f / 49.0f - 0.25f, 1e-5f);
    EXPECT_NEAR(t.v(1, 0).uv.x, 2.0f / 49.0f + 0.25f, 1e-5f);
}

TEST(JointDraw, KindColours) {
    {  // An aura at life 5: a quarter of its colour.
        Drawn d;
        Joint& j = d.laid(300, 0, 1);
        j.life = 5;
        j.colour = {0.8f, 0.4f, 1.0f};
        d.draw();
        EXPECT_NEAR(glm::length(glm::vec3(d.v(0, 0).color) - glm::vec3(0.2f, 0.1f, 0.25f)), 0.0f,
                    1e-6f);
    }
    {  // The bolt's counter 12.5: segments 0 to 11 at 0.7, 12 at 0.5, later black.
        Drawn d;
        Joint& j = d.laid(2062, 0, 20);
        j.colour.b = 12.5f;
        d.draw();
        ASSERT_EQ(d.runs(), 40u);
        for (std::size_t i = 0; i < 20; ++i) {
            const float want = i < 12 ? 0.7f : i == 12 ? 0.5f : 0.0f;
            EXPECT_EQ(d.v(2 * i, 0).color, glm::vec4(want, want, want, 1)) << i;
            EXPECT_EQ(d.v(2 * i + 1, 0).color, glm::vec4(want, want, want, 1)) << i;
        }
    }
    {  // The sweep: strip B only, grey falling along the trail.
        Drawn d;
        Joint& j = d.laid(2069, 0, 2);
        j.colour = glm::vec3(0.3f);
        d.draw();
        ASSERT_EQ(d.runs(), 2u);
        EXPECT_EQ(d.v(0, 0).pos, glm::vec3(0, -1, 0));
        EXPECT_FLOAT_EQ(d.v(0, 0).color.r, 18.0f / 18.0f * 2 * 0.3f);
        EXPECT_FLOAT_EQ(d.v(1, 0).color.r, 17.0f / 18.0f * 2 * 0.3f);
        // Each segment has a colour of its own: none shares its corners with the one before.
        EXPECT_EQ(d.frame.vertices.size(), 8u);
    }
    {  // The spiral brightens toward its head.
        Drawn d;
        Joint& j = d.laid(2085, 3, 2);
        d.draw(0.0f);
        const glm::vec3 c = j.colour;
        EXPECT_FLOAT_EQ(d.v(0, 0).color.r, c.r * (1.0f / 30.0f * 2));  // segment 0: d1 = 1
        EXPECT_FLOAT_EQ(d.v(0, 0).uv.x, 2.0f / 14.0f);
    }
    {  // The ring leaves its last segment out.
        Drawn d;
        d.laid(2066, 9, 3);
        d.draw();
        EXPECT_EQ(d.runs(), 4u);
    }
}

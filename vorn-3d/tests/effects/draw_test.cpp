// Particles, sprites and ground marks on a CPU frame: which records draw, with which texture,
// state, corners, texture coordinates and vertex alpha.
#include "fixture.hpp"

#include <gtest/gtest.h>

#include <glm/gtc/matrix_transform.hpp>

using namespace vorn_3d;
using effects::Effects;
namespace st = gfx::state;

namespace {

// With an identity view the camera basis is plain x and y, so the billboards lie flat in the xy
// plane and corner differences can be read directly as width and height.
const glm::mat4 IDENTITY{1.0f};

// One set of fake textures, the pools loaded over it for map 1, and the frame the passes append
// to. `textures` must stay declared before `fx`, because members initialise in declaration order
// and `fx` loads from it.
struct Scene {
    testkit::FakeTextures textures = fx_test::common_textures();
    Effects fx = Effects::load(textures, 1);
    std::uint32_t rng = 7;
    gfx::Frame frame;

    // Returns the pool record itself, so a test can overwrite fields after creation and before the
    // render pass reads them.
    effects::Particle& make(std::uint32_t type, std::uint32_t kind, glm::vec3 pos = {0, 0, 0}) {
        const auto [ok, slot] =
            fx.create_particle(rng, type, pos, {0, 0, 0}, {0.3f, 0.2f, 0.1f}, kind, 0, 1);
        EXPECT_TRUE(ok);
        return fx.particles[slot];
    }
    // A billboard is two triangles, six vertices. Counting vertices rather than commands gives the
    // number of quads even when neighbours were merged into one draw.
    std::size_t quads() const { return frame.vertices.size() / 6; }
    // Throws, and so fails the test, when `i` is past the last command or the command is not a
    // `Draw`.
    const gfx::Draw& cmd(std::size_t i) const { return std::get<gfx::Draw>(frame.cmds.at(i)); }
};

}  // namespace

// Calls `draw_billboard` directly with right = x and up = z. A 4 × 2 quad reaches 2 and 1 from its
// centre, so around (10, 20, 30) x runs from 8 to 12 and z from 29 to 31, while y stays 20.
TEST(EffectsDraw, BillboardCornersRotationAndAlpha) {
    gfx::Frame frame;
    const effects::Basis basis{{1, 0, 0}, {0, 0, 1}};
    const st::State state{false, true, false, false, st::BLEND_ADD};
    effects::draw_billboard(basis, frame, 5, 0, state, {10, 20, 30}, {0.25f, 0.5f, 1.0f},
                            {0.1f, 0.2f, 0.3f, 0.4f}, 4, 2, 0);
    ASSERT_EQ(frame.vertices.size(), 6u);
    const auto& v = frame.vertices;
    // Triangles (0, 1, 2) and (0, 2, 3).
    EXPECT_EQ(v[0].pos, glm::vec3(8, 20, 29));
    EXPECT_EQ(v[1].pos, glm::vec3(12, 20, 29));
    EXPECT_EQ(v[2].pos, glm::vec3(12, 20, 31));
    EXPECT_EQ(v[3].pos, v[0].pos);
    EXPECT_EQ(v[4].pos, v[2].pos);
    EXPECT_EQ(v[5].pos, glm::vec3(8, 20, 31));
    EXPECT_NEAR(v[0].uv.x, 0.1f, 1e-6f);
    // The rectangle is origin plus size, and v grows downwards: the lower corners get 0.2 + 0.4 =
    // 0.6 and the upper ones 0.2.
    EXPECT_NEAR(v[0].uv.y, 0.6f, 1e-6f);
    EXPECT_NEAR(v[1].uv.x, 0.4f, 1e-6f);
    EXPECT_NEAR(v[2].uv.y, 0.2f, 1e-6f);
    EXPECT_NEAR(v[5].uv.x, 0.1f, 1e-6f);
    EXPECT_EQ(v[0].color, glm::vec4(0.25f, 0.5f, 1.0f, 0.25f));  // alpha = red
    EXPECT_EQ(std::get<gfx::Draw>(frame.cmds[0]).tex, 5u);
    EXPECT_EQ(std::get<gfx::Draw>(frame.cmds[0]).state, state);

    // A quarter turn carries corner 0 (−w, −h) to (h, −w); additive gives alpha 1.
    effects::draw_billboard(basis, frame, 5, 1, state, {0, 0, 0}, {0.25f, 0.5f, 1.0f}, {0, 0, 1, 1},
                            4, 2, 90);
    EXPECT_NEAR(frame.vertices[6].pos.x, 1.0f, 1e-4f);
    EXPECT_NEAR(frame.vertices[6].pos.z, -2.0f, 1e-4f);
    EXPECT_EQ(frame.vertices[6].color.a, 1.0f);
    // The additive argument differs between the two calls, but it only ends up in the vertex
    // alpha, so it does not split the draw.
    EXPECT_EQ(frame.cmds.size(), 1u);  // same texture and state: merged
}

TEST(EffectsDraw, CameraBasisIsTheViewRows) {
    const glm::mat4 view = glm::lookAt(glm::vec3(0, -500, 0), glm::vec3(0), glm::vec3(0, 0, 1));
    const auto b = effects::camera_basis(view);
    EXPECT_NEAR(b.right.x, 1.0f, 1e-5f);
    EXPECT_NEAR(b.up.z, 1.0f, 1e-5f);
}

TEST(EffectsDraw, HighPassDrawsOnlyAbove300) {
    Scene s;
    // Exactly 300 is the boundary and must stay out of pass 2: the comparison is strict.
    s.make(1958, 7, {0, 0, 300.0f});
    s.make(1958, 7, {0, 0, 300.5f});
    s.fx.render_particles_pass(s.frame, IDENTITY, 2, 0);
    ASSERT_EQ(s.quads(), 1u);
    EXPECT_FLOAT_EQ(s.frame.vertices[0].pos.z, 300.5f);
    // Passes append to the frame, so it is emptied before the same particles are counted again in
    // pass 0.
    s.frame = {};
    s.fx.render_particles_pass(s.frame, IDENTITY, 0, 0);
    EXPECT_EQ(s.quads(), 2u);
    EXPECT_EQ(s.frame.cmds.size(), 1u);
}

// Creation succeeds whether or not a bitmap is loaded, as `make` checks; the particle is left out
// only when drawing. What counts is `drawn`, not `type`: 1958 is loaded, yet its kind 3 record
// yields no quad.
TEST(EffectsDraw, AbsentDrawnBitmapIsSkipped) {
    Scene s;
    auto& p = s.make(1958, 3);  // drawn with 2038, which is not loaded
    ASSERT_EQ(p.drawn, 2038u);
    s.make(1987, 5);  // no texture row needed: 1987 is loaded
    s.make(2003, 0);  // 2003 is not loaded at all
    s.fx.render_particles_pass(s.frame, IDENTITY, 0, 0);
    EXPECT_EQ(s.quads(), 1u);
}

TEST(EffectsDraw, StateAndAlphaFollowTheTexture) {
    Scene s;
    s.make(1958, 7);
    // White would give alpha 1 here as well. A red of 0.3 makes the alpha taken from red
    // distinguishable from the fixed 1 of the additive texture.
    s.make(2049, 0).colour = {0.3f, 0.2f, 0.1f};  // a flower starts white
    s.fx.render_particles_pass(s.frame, IDENTITY, 0, 0);
    ASSERT_EQ(s.frame.cmds.size(), 2u);
    EXPECT_EQ(s.cmd(0).state, (st::State{false, true, false, false, st::BLEND_ADD}));
    EXPECT_EQ(s.cmd(1).state, (st::State{true, true, false, false, st::BLEND_ALPHA}));
    EXPECT_EQ(s.frame.vertices[0].color.a, 1.0f);
    // Vertex 6 is the first one of the second quad, the flower.
    EXPECT_FLOAT_EQ(s.frame.vertices[6].color.a, 0.3f);
    EXPECT_EQ(s.cmd(0).tex, *s.textures.id_of("Object9\\Impack03.jpg"));
    EXPECT_EQ(s.cmd(1).tex, *s.textures.id_of("Skill\\flower1.tga"));
}

TEST(EffectsDraw, FireStripAndAtlasCells) {
    Scene s;
    auto& fire = s.make(2002, 0);
    // Frame 5 lies past the four cells of the strip, so the cell has to wrap around. Scale and
    // angle are fixed so that the quad size follows from the 64 × 32 texture alone.
    fire.frame = 5;
    fire.scale = 1.0f;
    fire.angles.x = 0;
    auto& boom = s.make(2022, 0);
    boom.frame = 6;
    s.fx.render_particles_pass(s.frame, IDENTITY, 0, 0);
    ASSERT_EQ(s.quads(), 2u);
    const auto& v = s.frame.vertices;
    EXPECT_FLOAT_EQ(v[0].uv.x, 0.25f);  // 5 % 4 = 1: the second quarter
    EXPECT_FLOAT_EQ(v[1].uv.x, 0.5f);
    // The quad is as wide as one cell, 64 / 4 = 16, but keeps the full texture height of 32.
    EXPECT_FLOAT_EQ(v[1].pos.x - v[0].pos.x, 64.0f * 0.25f);
    EXPECT_FLOAT_EQ(v[2].pos.y - v[1].pos.y, 32.0f);
    // Explosion frame 6: column 2, row 1 of the 4 × 4 atlas, unrotated.
    EXPECT_FLOAT_EQ(v[6 + 5].uv.x, 0.505f);
    // Cells are 0.25 wide and inset by 0.005 on each side: row 1 spans 0.25 to 0.5, so v runs from
    // 0.255 at the top to 0.495 at the bottom.
    EXPECT_FLOAT_EQ(v[6 + 5].uv.y, 0.255f);
    EXPECT_FLOAT_EQ(v[6 + 0].uv.y, 0.495f);
    EXPECT_FLOAT_EQ(v[6 + 1].pos.x - v[6 + 0].pos.x, 64.0f);
}

TEST(EffectsDraw, KindRulesOfTheTable) {
    Scene s;
    s.make(1957, 0);                // kind 0 flares are not drawn
    s.make(1957, 1);                // kind 1 is
    auto& flare = s.make(2056, 0);  // life 60: not drawn yet
    ASSERT_EQ(flare.life, 60);
    s.make(2027, 2);  // smoke kind 2 darkens
    s.fx.render_particles_pass(s.frame, IDENTITY, 0, 0);
    ASSERT_EQ(s.quads(), 2u);
    // Particles are drawn in slot order, so the last command belongs to the smoke, which was
    // created last.
    EXPECT_EQ(s.cmd(s.frame.cmds.size() - 1).state.blend, st::BLEND_DARKEN);
    // One tick below 60 is enough to make it visible, which brings the count from two to three.
    flare.life = 59;
    s.frame = {};
    s.fx.render_particles_pass(s.frame, IDENTITY, 0, 0);
    EXPECT_EQ(s.quads(), 3u);
}

TEST(EffectsDraw, CloudsSpinOppositeWaysByIndex) {
    Scene s;
    for (int i = 0; i < 2; ++i) {
        auto& p = s.make(2075, 0);
        // Both clouds get the same values, so that only their slot, 0 or 1, can make them turn
        // differently.
        p.base_colour.r = 1.0f;
        p.origin.y = 0.0f;
        p.scale = 1.0f;
    }
    s.fx.render_particles_pass(s.frame, IDENTITY, 0, 4500.0f);  // ±90 degrees
    ASSERT_EQ(s.quads(), 2u);
    // Corner 0 (−32, −16) turned by +90 is (16, −32), by −90 (−16, 32).
    EXPECT_NEAR(s.frame.vertices[0].pos.x - s.fx.particles[0].position.x, 16.0f, 1e-3f);
    // The quad is centred on the particle's position; subtracting it leaves the bare corner
    // offset.
    EXPECT_NEAR(s.frame.vertices[6].pos.x - s.fx.particles[1].position.x, -16.0f, 1e-3f);
}

// Sprites last for one render: drawing clears `live`, so they have to be added again for each
// frame. The four share a texture but differ in blend, which keeps them as four commands in the
// order they were added.
TEST(EffectsDraw, SpritesDrawOnceWithTheirBlend) {
    Scene s;
    const std::pair<std::uint32_t, std::uint8_t> blends[] = {
        {1, st::BLEND_DARKEN}, {2, st::BLEND_ALPHA}, {3, st::BLEND_BRIGHTEN}, {0, st::BLEND_ADD}};
    for (auto [blend, _] : blends)
        EXPECT_TRUE(s.fx.add_sprite(1958, blend, 0.5f, {0, 0, 0}, {1, 1, 1}, 0));
    EXPECT_TRUE(s.fx.add_sprite(4444, 0, 1, {0, 0, 0}, {1, 1, 1}, 0));  // no such bitmap
    s.fx.render_sprites(s.frame, IDENTITY);
    ASSERT_EQ(s.frame.cmds.size(), 4u);
    for (std::size_t i = 0; i < 4; ++i)
        EXPECT_EQ(s.cmd(i).state.blend, blends[i].second);
    EXPECT_TRUE(s.cmd(1).state.depth_write);
    // 64 texels × scale 0.5 = 32.
    EXPECT_FLOAT_EQ(s.frame.vertices[1].pos.x - s.frame.vertices[0].pos.x, 32.0f);
    // The sprite without a bitmap drew nothing, but its slot is released as well.
    EXPECT_TRUE(std::ranges::none_of(s.fx.sprites, [](auto& x) { return x.live; }));
    const auto n = s.frame.vertices.size();
    s.fx.render_sprites(s.frame, IDENTITY);
    EXPECT_EQ(s.frame.vertices.size(), n);

    // A full list drops the sprite.
    for (auto& sp : s.fx.sprites)
        sp.live = 1;
    EXPECT_FALSE(s.fx.add_sprite(1958, 0, 1, {0, 0, 0}, {1, 1, 1}, 0));
}

// A tick lowers `life` first and works out alpha from the new value: below 50 it is life × 0.02,
// whatever it was before. That is why 0.7 is followed by 49 × 0.02 = 0.98.
TEST(EffectsDraw, GroundMarkFadesOverItsLastFiftyTicks) {
    Effects fx = fx_test::loaded();
    testkit::FakeGround ground;
    ground.colour = {0.2f, 0.4f, 0.6f};
    auto& m = fx.pointers[3];
    // The last three values are alpha 0.7, life 52 and the live flag.
    m = {2012, 1.0f, {100, 100, 0}, 0, {0, 0, 0}, 0.7f, 52, 1};
    auto& other = fx.pointers[4];
    other = {2099, 1.0f, {0, 0, 0}, 0, {0, 0, 0}, 0.7f, 3, 1};
    std::vector<float> alphas;
    while (m.live) {
        fx.move_pointers(&ground);
        alphas.push_back(m.alpha);
    }
    ASSERT_EQ(alphas.size(), 52u);
    EXPECT_FLOAT_EQ(alphas[0], 0.7f);   // life 51
    EXPECT_FLOAT_EQ(alphas[1], 0.7f);   // life 50
    EXPECT_FLOAT_EQ(alphas[2], 0.98f);  // life 49
    EXPECT_FLOAT_EQ(alphas[50], 0.02f);
    EXPECT_FLOAT_EQ(alphas[51], 0.0f);  // life 0 ends it
    EXPECT_EQ(m.life, 0);
    EXPECT_EQ(m.light, ground.colour);
    // Growth is 0.004 a tick and includes the tick that ends the mark: 1 + 52 × 0.004 = 1.208.
    EXPECT_NEAR(m.scale, 1.0f + 52 * 0.004f, 1e-5f);
    // Other bitmaps only count down, and live on.
    EXPECT_EQ(other.life, 3 - 52);
    EXPECT_EQ(other.live, 1);
    EXPECT_FLOAT_EQ(other.alpha, 0.7f);

    // Without terrain the light keeps its value.
    fx.pointers[5] = {2013, 1.0f, {0, 0, 0}, 0, {0.9f, 0.9f, 0.9f}, 1.0f, 10, 1};
    // Bitmap 2013 fades by the same rule: life goes from 10 to 9, so alpha becomes 0.18.
    fx.move_pointers(nullptr);
    EXPECT_EQ(fx.pointers[5].light, glm::vec3(0.9f));
    EXPECT_FLOAT_EQ(fx.pointers[5].alpha, 9 * 0.02f);
}

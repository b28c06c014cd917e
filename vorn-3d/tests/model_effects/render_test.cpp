// Drawing the pool into a CPU frame: the ground decals and light cylinders, the order and
// states of the body passes, carried items, and the fields drawing changes per frame.

#include "render_fixture.hpp"

#include <glm/gtc/matrix_transform.hpp>

#include <cmath>

using namespace me_test;
using testkit::Command;
using testkit::st;

namespace {

namespace blend = vorn_3d::gfx::state;

// Plain bodies are expected in OPAQUE, shaded and fading ones in DARK, the 2095 decal in BLENDED,
// and the other decals, the light cylinder, chrome and shine in ADD. Neighbouring draws with the
// same texture and state count as one command, so a state also decides how the expected lists
// group.
const auto ADD = st(false, true, false, false, blend::BLEND_ADD);
const auto BLENDED = st(true, true, true, false, blend::BLEND_ALPHA);
const auto OPAQUE = st(false, true, true, true, blend::BLEND_NONE);
const auto DARK = st(false, true, false, false, blend::BLEND_DARKEN);

// Six faces of two triangles, with three vertices to a triangle.
constexpr std::uint32_t BOX = 36;  // vertices of a drawn box

// The vertices `render_bitmap` lays for a decal of that size away from the map's edges.
std::uint32_t decal(float size) {
    // The cells reach k to each side of the middle one, six vertices per cell: size 2.55 gives k =
    // 3, so 7 × 7 cells and 294 vertices. Sizes with the same whole part give the same count, so
    // 1.0 and 1.5 cannot be told apart by it.
    const auto k = static_cast<std::uint32_t>(size) + 1;
    return 6 * (2 * k + 1) * (2 * k + 1);
}

// Drops alpha; a check that needs it compares the whole colour instead.
glm::vec3 rgb(const vorn_3d::gfx::Vertex& v) { return glm::vec3(v.color); }

// Neighbouring floats around 5000 lie about 0.0005 apart, more than this tolerance, so x and y
// values there must come out as the very same float. Colours and small heights have real slack.
void expect_near(glm::vec3 got, glm::vec3 want) {
    EXPECT_NEAR(got.x, want.x, 1e-4f);
    EXPECT_NEAR(got.y, want.y, 1e-4f);
    EXPECT_NEAR(got.z, want.z, 1e-4f);
}

// The lowest and highest z of the vertices of a command.
std::pair<float, float> z_range(const std::vector<vorn_3d::gfx::Vertex>& vs) {
    // `at` throws on an empty list, so a command without vertices fails the test instead of
    // yielding a range.
    float lo = vs.at(0).pos.z, hi = lo;
    for (const auto& v : vs) {
        lo = std::min(lo, v.pos.z);
        hi = std::max(hi, v.pos.z);
    }
    return {lo, hi};
}

}  // namespace

TEST(ModelEffectsGround, DecalsByKind) {
    struct Case {
        std::uint16_t kind;
        std::int32_t sub;
        std::int32_t life;
        float scale;
        std::vector<Command> want;
        glm::vec3 colour;  // of the last command's first vertex
    };
    const glm::vec3 light{0.2f, 0.1f, 0.0f};
    // The rows with `light` show the slot's own colour passed through unchanged. 2071/4 keeps its
    // size but at life 2 has four fifths of its colour at life 60: 0.4 against 0.5 in red. 2072/0
    // lays its cylinder before its decal, and 2017/1 puts 20 decals in one command. An empty list
    // means nothing in the ground pass; 2017/0, 378 and 218 are drawn by `render` instead.
    const std::vector<Case> cases = {
        {2296, 0, 10, 2.0f, {{96, ADD, decal(2.0f)}}, light},
        {2095, 0, 10, 1.0f, {{95, BLENDED, decal(3.0f)}}, light},
        {2071, 0, 10, 1.0f, {{71, ADD, decal(1.5f)}}, {0.4f, 0.6f, 1.0f}},
        {2071, 1, 10, 1.0f, {{71, ADD, decal(1.5f)}}, {0.4f, 0.6f, 1.0f}},
        {2071, 2, 3, 1.0f, {{71, ADD, decal(2.55f)}}, {0.24f, 0.6f, 0.36f}},
        {2071, 3, 12, 1.0f, {{71, ADD, decal(1.2f)}}, {1.0f, 0.6f, 0.4f}},
        {2071, 4, 60, 2.0f, {{71, ADD, decal(2.0f)}}, {0.5f, 0.25f, 0.05f}},
        {2071, 4, 2, 2.0f, {{71, ADD, decal(2.0f)}}, {0.4f, 0.2f, 0.04f}},
        {2071, 5, 10, 1.0f, {}, {}},
        {2072, 0, 10, 1.0f, {{72, ADD, 144}, {71, ADD, decal(1.5f)}}, {1.0f, 0.4f, 0.2f}},
        {2072, 2, 10, 1.0f, {}, {}},
        {2017, 1, 10, 1.0f, {{27, ADD, 20 * decal(4.0f)}}, {0.2f, 0.0f, 0.0f}},
        {2017, 0, 10, 1.0f, {}, {}},
        {378, 0, 10, 1.0f, {}, {}},
        {218, 0, 10, 1.0f, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.kind << "/" << c.sub << " life " << c.life);
        Drawing d;
        // The texture is the last two digits of the bitmap id, so 2071 shows up as texture 71 in
        // the expected commands.
        for (const std::uint32_t id : {2071u, 2072u, 2027u, 2095u, 2296u})
            d.bitmap(id, id % 100);
        MadeSlot m = live_slot(c.kind, c.sub);
        m.life = c.life;
        m.scale = c.scale;
        m.point_a = {3.0f, 1.0f, 0.0f};
        m.angles.z = 30.0f;
        d.pool.slots[3] = m;
        d.render_ground();
        const auto got = d.listing();
        EXPECT_EQ(got, c.want);
        // Besides having no vertex to check, an empty listing would make `got.size() - 1` wrap
        // around to a huge index.
        if (!c.want.empty() && !got.empty()) {
            const auto vs = testkit::command_vertices(d.frame, got.size() - 1);
            expect_near(rgb(vs.at(0)), c.colour);
            // The slot stands at z 100 and the terrain at 0, so a height of 5 shows that the decal
            // follows the ground and not the slot.
            EXPECT_FLOAT_EQ(vs.at(0).pos.z, 5.0f);  // lifted above the ground
        }
    }
}

TEST(ModelEffectsGround, LightCylinderVertices) {
    Drawing d;
    d.bitmap(2072, 72);
    d.pool.slots[0] = live_slot(2072, 0, {5000.0f, 6000.0f, 40.0f});
    d.render_ground(12345.6f);  // t = (12345 mod 3600) × 0.1 = 154.5 degrees
    const auto got = d.listing();
    ASSERT_EQ(got, (std::vector<Command>{{72, ADD, 144}}));  // no 2071 texture: no decal
    const auto vs = testkit::command_vertices(d.frame, 0);
    // A point on a ring around the slot: 0 degrees lies along +y and growing angles turn towards
    // −x. The rounded degree factor matters, since a finer one can land on a neighbouring float
    // and miss the tolerance of `expect_near`.
    const auto p = [](float degrees, float r, float z) {
        const float a = degrees * 0.0174533f;
        return glm::vec3(5000.0f - r * std::sin(a), 6000.0f + r * std::cos(a), z);
    };
    // The first quad of each ring: ground corners white at v 1, top corners black at v 0.
    for (const auto& [first, a0, a1] :
         {std::tuple{0u, 154.5f, 184.5f}, std::tuple{72u, -154.5f, -124.5f}}) {
        // Each ring has 12 quads of 30 degrees, so the second starts at vertex 72 and one quad
        // spans 1/12 of the texture. The rings start at t and −t and so turn opposite ways as the
        // clock runs. Both widen from radius 90 at the slot's height to 130 at 200 units above it.
        expect_near(vs[first].pos, p(a0, 90.0f, 40.0f));
        expect_near(vs[first + 1].pos, p(a1, 90.0f, 40.0f));
        expect_near(vs[first + 2].pos, p(a1, 130.0f, 240.0f));
        expect_near(vs[first + 5].pos, p(a0, 130.0f, 240.0f));
        EXPECT_EQ(vs[first].uv, glm::vec2(0.0f, 1.0f));
        EXPECT_EQ(vs[first + 2].uv, glm::vec2(0.083333336f, 0.0f));
        EXPECT_EQ(vs[first].color, glm::vec4(1.0f));
        EXPECT_EQ(vs[first + 2].color, glm::vec4(0.0f, 0.0f, 0.0f, 1.0f));
    }
    // The last quad of the second ring ends at 360 − t.
    expect_near(vs[143].pos, p(330.0f - 154.5f, 130.0f, 240.0f));
}

TEST(ModelEffectsGround, OnlySlotsInViewAreDrawn) {
    Drawing d;
    d.bitmap(2296, 96);
    // A view straight down on x and y 0 to 2000: a slot 400 units past its edge still counts.
    d.frustum.clip = glm::ortho(0.0f, 2000.0f, 0.0f, 2000.0f, -10000.0f, 10000.0f);
    // With the 400-unit margin the limit is x = 2400: 2390 is drawn and 2410 is not. The third
    // slot is well inside the view but not alive. A second decal would join the same command and
    // show as a doubled vertex count.
    d.pool.slots[0] = live_slot(2296, 0, {2390.0f, 1000.0f, 0.0f});
    d.pool.slots[1] = live_slot(2296, 0, {2410.0f, 1000.0f, 0.0f});
    d.pool.slots[2] = live_slot(2296, 0, {1000.0f, 1000.0f, 0.0f});
    d.pool.slots[2].alive = 0;
    d.render_ground();
    EXPECT_EQ(d.listing(), (std::vector<Command>{{96, ADD, decal(1.0f)}}));

    // The body pass keeps the same limit. A drawn 312 takes two random numbers for its eyes, so
    // the unchanged seed shows that the slot is skipped before any are drawn.
    d.pool.slots[0] = live_slot(312, 0, {2410.0f, 1000.0f, 0.0f});
    d.pool.models.push_back({312, box_model(12, 4)});
    // The frame still holds the decal from the ground pass, which would otherwise appear in the
    // next listing.
    d.frame = {};
    d.render();
    EXPECT_TRUE(d.listing().empty());
    EXPECT_TRUE(d.sprites().empty());
    EXPECT_EQ(d.rng, 7u);
}

TEST(ModelEffectsRender, WithoutModelsOnlyCarriedItemsAreDrawn) {
    Drawing d;
    d.pool = ModelEffects::without_models();
    const model::Model sword = box_model(40);
    const Item item{0, 1};
    MadeSlot slash = live_slot(272);
    slash.item = item;
    slash.angles = {10.0f, 0.0f, 20.0f};
    MadeSlot strike = live_slot(279, 0, {7000.0f, 5000.0f, 100.0f});
    strike.item = item;
    // The strike's item is drawn at life 11 and gone at 10, so these two slots pin the limit from
    // both sides. The same strike with mode 1 draws no item either.
    strike.life = 11;
    MadeSlot late = strike;
    late.life = 10;  // its item is no longer drawn
    MadeSlot thrown = strike;
    thrown.mode = 1;
    MadeSlot bare = live_slot(272);  // no item
    d.pool.slots[0] = slash;
    d.pool.slots[1] = strike;
    d.pool.slots[2] = late;
    d.pool.slots[3] = thrown;
    d.pool.slots[4] = bare;
    // These kinds draw a body when the pool has a model for them. Without one they leave neither a
    // command nor a sprite, so 312 and 324 lose their eyes too.
    d.pool.slots[5] = live_slot(218);
    d.pool.slots[6] = live_slot(312);
    d.pool.slots[7] = live_slot(324);

    d.render();  // no item models yet
    EXPECT_TRUE(d.listing().empty());
    // The spin goes down by 30 on each render, whether or not an item model is found; slot 4,
    // which carries no item, turns as well.
    EXPECT_EQ(d.pool.slots[0].spin, -30.0f);

    d.item = &sword;
    d.render();
    // Both items use texture 40 in the same state, so they share a command, with the slash's 36
    // vertices first because its slot comes first.
    EXPECT_EQ(d.listing(), (std::vector<Command>{{40, OPAQUE, 2 * BOX}}));
    EXPECT_EQ(d.pool.slots[0].spin, -60.0f);
    EXPECT_EQ(d.pool.slots[4].spin, -60.0f);
    EXPECT_TRUE(d.sprites().empty());
    // The slash's item is drawn 100 units up at the item's own scale of 0.8, turned 90 degrees
    // about y, so the box's 20-unit length lies level; the strike's item stands upright.
    const auto vs = testkit::command_vertices(d.frame, 0);
    const auto [slash_lo, slash_hi] = z_range({vs.begin(), vs.begin() + BOX});
    // Lying level, the box shows its width in z: ±10 × 0.8 around 100 + 100 gives 192 to 208. The
    // upright strike shows its length, 20 × 0.8 = 16 units up from 100.
    EXPECT_NEAR(slash_lo, 192.0f, 1e-3f);
    EXPECT_NEAR(slash_hi, 208.0f, 1e-3f);
    const auto [strike_lo, strike_hi] = z_range({vs.begin() + BOX, vs.end()});
    EXPECT_NEAR(strike_lo, 100.0f, 1e-3f);
    EXPECT_NEAR(strike_hi, 116.0f, 1e-3f);
}

TEST(ModelEffectsRender, BodyPassesInOrder) {
    Drawing d;
    // 322 puts its eyes on bones 3 and 4, so its model needs at least five bones. The other kinds
    // here manage with one.
    d.pool.models = {{218, box_model(18)}, {295, box_model(95)}, {322, box_model(22, 5)},
                     {338, box_model(38)}};
    // Four distinct ids let the listing tell which shine entry a pass used: 91 is entry 0 and 94
    // is entry 3.
    d.pool.shine = {91, 92, 93, 94};
    d.pool.slots[0] = live_slot(218);
    d.pool.slots[1] = live_slot(295, 0);
    d.pool.slots[2] = live_slot(295, 2);
    d.pool.slots[3] = live_slot(322);
    d.pool.slots[4] = live_slot(338);
    d.pool.slots[5] = live_slot(218);
    d.pool.slots[5].shade = 1;
    d.pool.slots[6] = live_slot(218);
    // This slot, the one with alpha 0.005 and the one of kind 220 are all alive yet must add no
    // command.
    d.pool.slots[6].hidden_mesh = -2;
    d.pool.slots[7] = live_slot(218);
    d.pool.slots[7].alpha = 0.005f;
    d.pool.slots[8] = live_slot(220);  // no model
    d.render();
    EXPECT_EQ(d.listing(), (std::vector<Command>{
                               {18, OPAQUE, BOX},      // the standard body
                               {95, OPAQUE, BOX},      // 295: lit body,
                               {91, ADD, BOX},         // chrome,
                               {94, ADD, BOX},         // shine
                               {91, ADD, BOX},         // 295/2: one chrome pass
                               {22, OPAQUE, BOX},      // 322
                               {38, OPAQUE, 2 * BOX},  // 338 twice
                               {18, DARK, BOX},        // shade 1
                           }));
    // Unlit colours: the slot's light plus a tenth of the light (1, 1, 1) of no terrain.
    expect_near(rgb(testkit::command_vertices(d.frame, 0).at(0)), {0.3f, 0.2f, 0.1f});
    // Commands 4 and 5, the chrome of 295/2 and the body of 322, do not follow that sum.
    expect_near(rgb(testkit::command_vertices(d.frame, 4).at(0)), {0.1f, 0.3f, 0.6f});
    expect_near(rgb(testkit::command_vertices(d.frame, 5).at(0)), glm::vec3(0.3f));
    // 322's eyes at bones 3 and 4, 30 and 40 units along x.
    const auto eyes = d.sprites();
    ASSERT_EQ(eyes.size(), 4u);
    const float g = 0.8f;  // sin 0 × 0.2 + 0.8
    // Each eye is two sprites, 1987 and then 2038 on top of it at the same point, so indices 0 and
    // 1 belong to bone 3 and indices 2 and 3 to bone 4.
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(eyes[i].bitmap, i % 2 == 0 ? 1987u : 2038u);
        EXPECT_FLOAT_EQ(eyes[i].scale, i % 2 == 0 ? 0.2f : 0.5f);
        expect_near(eyes[i].colour, {g, 0.2f * g, 0.1f * g});
        expect_near(eyes[i].position, {i < 2 ? 5030.0f : 5040.0f, 5000.0f, 100.0f});
    }

    // Without its shine textures a chrome pass draws nothing.
    Drawing bare;
    // The body of 295/0 does not need the shine textures and stays. 295/3 adds no command here, so
    // it has no plain body to fall back on.
    bare.pool.models = {{295, box_model(95)}};
    bare.pool.slots[0] = live_slot(295, 0);
    bare.pool.slots[1] = live_slot(295, 3);
    bare.render();
    EXPECT_EQ(bare.listing(), (std::vector<Command>{{95, OPAQUE, BOX}}));
}

TEST(ModelEffectsRender, TowerGateMirroredAboutItsBase) {
    Drawing d;
    d.pool.models = {{338, box_model(38)}};
    MadeSlot gate = live_slot(338, 0, {5000.0f, 5000.0f, 150.0f});
    gate.point_a = {5000.0f, 5000.0f, 0.0f};
    d.pool.slots[0] = gate;
    d.render();
    // Drawing changes the slot: each render swaps z for its mirror image, so the second one brings
    // back 400 − 250 = 150. A caller that renders twice without a tick in between sees the gate
    // return to its old height.
    EXPECT_EQ(d.pool.slots[0].position.z, 250.0f);  // 2 · 0 + 400 − 150, kept in the slot
    const auto vs = testkit::command_vertices(d.frame, 0);
    ASSERT_EQ(vs.size(), 2 * BOX);
    // The first body is drawn at the old height and the second at the mirrored one. Only the
    // position is mirrored: the second box still rises from 250 to 270 and does not hang down from
    // 250.
    EXPECT_EQ(z_range({vs.begin(), vs.begin() + BOX}), std::pair(150.0f, 170.0f));
    EXPECT_EQ(z_range({vs.begin() + BOX, vs.end()}), std::pair(250.0f, 270.0f));
    d.render();
    EXPECT_EQ(d.pool.slots[0].position.z, 150.0f);
}

TEST(ModelEffectsRender, TerrainLightAndTheAuraDecal) {
    for (const bool with_terrain : {false, true}) {
        SCOPED_TRACE(with_terrain);
        Drawing d;
        if (with_terrain)
            d.ground = half_lit_terrain();
        d.bitmap(1983, 83);
        d.bitmap(2075, 75);
        d.pool.models = {{218, box_model(18)}, {312, box_model(12)}, {363, box_model(63)}};
        MadeSlot lit = live_slot(218);
        lit.lit = 1;
        lit.light = {0.1f, 0.0f, 0.0f};
        d.pool.slots[0] = live_slot(218);
        d.pool.slots[1] = lit;
        d.pool.slots[2] = live_slot(312);
        d.pool.slots[3] = live_slot(363, 1);
        // The four sub-kinds together give three decals on a terrain, one with bitmap 1983 and two
        // with 2075. Without a terrain none of them draws anything.
        for (std::int32_t sub = 0; sub < 4; ++sub) {
            MadeSlot aura = live_slot(378, sub);
            aura.scale = 1.0f;
            aura.alpha = 0.5f;
            aura.angles.x = 40.0f;
            d.pool.slots[static_cast<std::size_t>(4 + sub)] = aura;
        }
        d.render();
        const auto got = d.listing();
        // The terrain light a body stands in: full white when there is no terrain, otherwise the
        // half-bright value of the test terrain.
        const float l = with_terrain ? 0.5f : 1.0f;
        // The two 218 bodies differ only in colour, so their draws make one command.
        std::vector<Command> want = {{18, OPAQUE, 2 * BOX}, {12, OPAQUE, BOX}, {63, OPAQUE, BOX}};
        if (with_terrain) {
            want.push_back({83, ADD, decal(1.0f)});
            want.push_back({75, ADD, 2 * decal(1.0f)});
        }
        EXPECT_EQ(got, want);
        const auto bodies = testkit::command_vertices(d.frame, 0);
        expect_near(rgb(bodies.at(0)), glm::vec3(0.2f, 0.1f, 0.0f) + 0.1f * l);
        const auto skull = testkit::command_vertices(d.frame, 1);
        // The skull's colour is the same with and without a terrain, and 363/1 below shows the
        // slot's light without the added tenth. Only the 218 body changes between the two runs.
        expect_near(rgb(skull.at(0)), {1.0f, 0.6f, 0.3f});
        expect_near(rgb(testkit::command_vertices(d.frame, 2).at(0)), {0.2f, 0.1f, 0.0f});
        if (with_terrain) {
            const auto aura = testkit::command_vertices(d.frame, 3);
            // Alpha is compared here as well, since the decal carries the slot's 0.5 in its
            // vertices.
            EXPECT_EQ(aura.at(0).color, glm::vec4(0.2f, 0.1f, 0.0f, 0.5f));
        }
    }
}

TEST(ModelEffectsRender, FadingBodyFadesByTicksFromFrameThree) {
    struct Case {
        float frame;
        std::uint32_t ticks;
        float alpha_before;
        float alpha_after;
    };
    // The fade takes 0.02 per tick and needs a frame above 3, so exactly 3.0 leaves alpha alone.
    // Three ticks give 1 − 0.06 = 0.94. Each tick checks that alpha is still above 0.2: from 0.21
    // the first tick gives 0.19 and the second does nothing, and a start at 0.2 never fades.
    for (const Case c : {Case{3.0f, 2, 1.0f, 1.0f}, Case{3.5f, 0, 1.0f, 1.0f},
                         Case{3.5f, 3, 1.0f, 0.94f}, Case{8.0f, 2, 0.21f, 0.19f},
                         Case{8.0f, 5, 0.2f, 0.2f}}) {
        SCOPED_TRACE(testing::Message() << c.frame << " " << c.ticks << " " << c.alpha_before);
        Drawing d;
        d.pool.models = {{324, box_model(24, 10)}};
        d.pool.shine = {91, 92, 93, 94};
        MadeSlot ghost = live_slot(324);
        ghost.anim.frame = c.frame;
        ghost.alpha = c.alpha_before;
        d.pool.slots[0] = ghost;
        d.render(c.ticks, 1000.0f);
        EXPECT_NEAR(d.pool.slots[0].alpha, c.alpha_after, 1e-5f);

        const auto got = d.listing();
        ASSERT_EQ(got.size(), 2u);
        EXPECT_EQ(got[0].tex, 24u);  // the darkened body twice
        EXPECT_EQ(got[0].state, DARK);
        EXPECT_EQ(got[0].vertices, 2 * BOX);
        EXPECT_EQ(got[1].tex, vorn_3d::gfx::WHITE);  // the shrunken flat pass in black
        EXPECT_EQ(got[1].vertices, BOX);
        const auto flat = testkit::command_vertices(d.frame, 1);
        EXPECT_EQ(rgb(flat.at(0)), glm::vec3(0.0f));
        // The flat pass is shrunk to at most 0.7 of the body, so the 20-unit box standing at 100
        // must end by 114.
        EXPECT_LT(z_range(flat).second, 100.0f + 20.0f * 0.7f + 1e-3f);

        // Eyes at bones 8 and 9; one fire particle per tick at bone 6's point (2, 10, 0).
        const auto eyes = d.sprites();
        ASSERT_EQ(eyes.size(), 4u);
        EXPECT_FLOAT_EQ(eyes[0].position.x, 5080.0f);
        EXPECT_FLOAT_EQ(eyes[2].position.x, 5090.0f);
        const auto fire = d.fx.recording.of<rec::Particle>();
        // Fire follows the ticks and not the renders: a frame with no tick adds none. It does not
        // wait for the fade, as the case at frame 3.0 emits two as well.
        ASSERT_EQ(fire.size(), c.ticks);
        for (const auto& p : fire) {
            EXPECT_EQ(p.type, 2027u);
            EXPECT_EQ(p.kind, 17u);
            // Bone 6 stands 60 units along x, and the point (2, 10, 0) in its space makes 5062 and
            // 5010.
            expect_near(p.position, {5062.0f, 5010.0f, 100.0f});
            EXPECT_EQ(p.clock, 1000.0f);
        }
    }
}

TEST(ModelEffectsRender, SkullEyesFollowTheBonesItHas) {
    for (const std::size_t bones : {std::size_t{1}, std::size_t{3}, std::size_t{4}}) {
        SCOPED_TRACE(bones);
        Drawing d;
        d.pool.models = {{312, box_model(12, bones)}};
        MadeSlot skull = live_slot(312);
        skull.scale = 2.0f;
        // Points far from any bone, so a value that was kept can be told from one that was
        // computed.
        skull.point_b = {1.0f, 2.0f, 3.0f};
        skull.point_c = {4.0f, 5.0f, 6.0f};
        d.pool.slots[0] = skull;
        std::uint32_t expected_rng = d.rng;
        // Two draws are taken from a copy of the seed in advance. The render must use exactly
        // these two, in this order, however many bones the model has.
        const std::int32_t r1 = vorn_3d::draw(expected_rng);
        const std::int32_t r2 = vorn_3d::draw(expected_rng);
        d.render();
        EXPECT_EQ(d.rng, expected_rng);
        // Point b comes from bone 2 and point c from bone 3, each written back to the slot. At
        // scale 2 they lie 2 × 10 × 2 = 40 and 3 × 10 × 2 = 60 units along x. With three bones b
        // moves while c keeps its old value.
        const glm::vec3 b = bones > 2 ? glm::vec3(5040.0f, 5000.0f, 100.0f) : skull.point_b;
        const glm::vec3 c = bones > 3 ? glm::vec3(5060.0f, 5000.0f, 100.0f) : skull.point_c;
        expect_near(d.pool.slots[0].point_b, b);
        expect_near(d.pool.slots[0].point_c, c);
        const auto s = d.sprites();
        ASSERT_EQ(s.size(), 4u);
        EXPECT_EQ(s[0].bitmap, 1957u);
        expect_near(s[0].position, b);
        expect_near(s[1].position, c);
        expect_near(s[0].colour, {1.0f, 0.0f, 0.0f});
        EXPECT_EQ(s[2].bitmap, 2038u);
        expect_near(s[2].position, b);
        expect_near(s[3].position, c);
        // The first draw turns the sprite at b and the second the one at c, so swapping the two
        // draws would show here.
        EXPECT_EQ(s[2].rotation, static_cast<float>(r1 % 360));
        EXPECT_EQ(s[3].rotation, static_cast<float>(r2 % 360));
    }
}

TEST(ModelEffectsRender, SpriteTrailsAreAddedEachFrame) {
    Drawing d;
    MadeSlot trail = live_slot(2017, 0);
    trail.velocity = {10.0f, 0.0f, 0.0f};
    d.pool.slots[0] = trail;
    d.render();
    const auto s = d.sprites();
    ASSERT_EQ(s.size(), 20u);
    EXPECT_EQ(s[0].bitmap, 1983u);
    // The sprites are one velocity step apart, starting at the slot: the last of the 20 sits at
    // 5000 + 19 × 10.
    EXPECT_FLOAT_EQ(s[19].position.x, 5190.0f);
    EXPECT_TRUE(d.listing().empty());
}
